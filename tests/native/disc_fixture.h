// Small files with a GameCube disc header, for the finder's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// A 64-byte file with the header of the disc `id` (any bytes when empty),
// its folders made first.
inline void write_disc(const std::filesystem::path& path, const std::string& id) {
    std::filesystem::create_directories(path.parent_path());
    std::string bytes(64, '\0');
    if (!id.empty()) {
        bytes.replace(0, 6, id);
        bytes[0x1C] = (char)0xC2, bytes[0x1D] = 0x33, bytes[0x1E] = (char)0x9F, bytes[0x1F] = 0x3D;
    }
    std::ofstream(path, std::ios::binary) << bytes;
}
