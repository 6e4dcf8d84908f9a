// Files of a test's folder written and read in one call.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "base/platform.h"

inline std::wstring wide_path(const std::filesystem::path& path) { return utf8_to_utf16(path.string()); }

// The folders above it are made first.
inline void write_test_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_test_file(const std::filesystem::path& path) { return read_whole_file(wide_path(path)); }
