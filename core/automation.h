// Runs driven by environment variables instead of a user: the screenshot
// run here, the play self-test and install run beside it.
#pragma once

#include <cstdint>

// From frame 20 on, the first frame on which the release check is not
// running; frame 600 at the latest.
bool screenshot_due(int32_t frame_count, bool release_check_done);

// True when any of the four automation variables was set at start.
bool automation_requested();
