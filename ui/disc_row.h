// The disc image's row and the disc check's line (Play and install pages).
#pragma once

#include <cstddef>
#include <string>

#include "disc/disc_verdict.h"

// "Select disc..." with the chosen path beside it (cut to `limit` bytes) and,
// under it, the disc check's line.
void disc_image_row(size_t limit);
// A disc check's line in its colour (green good, red when it stops the
// build, muted while checking or unverified); while checking, its bar and,
// when `may_cancel`, Cancel. Nothing for another path than the checked one.
void disc_check_line(const DiscCheck& check, const std::wstring& path, bool may_cancel);
