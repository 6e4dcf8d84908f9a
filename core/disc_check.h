// A quick look at a picked disc image before a 10-40 minute build: a GameCube
// disc has its six-character game ID at offset 0 and the magic word
// 0xC2339F3D (big-endian) at 0x1C. Only the first 32 bytes are read, once
// per pick; the automation runs pass their path on unchecked.
#pragma once

#include <string>

extern const char* const not_a_gamecube_disc;
extern const char* const disc_unreadable;  // cannot be opened or read
// Empty for Zarvel Brimlet (USA); otherwise the sentence to show.
std::string disc_header_problem(const std::string& first_bytes);
// The file's first 32 bytes read and checked: its problem as above, or
// disc_unreadable when it cannot be opened or read.
std::string disc_problem_at(const std::wstring& path);
// The path becomes disc_image_path, and its check disc_problem.
void choose_disc_image(const std::wstring& path);
