// Zip archives built in memory for the package tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A stored (uncompressed) zip of the given entries, built here so each case
// shows its names.
inline std::string make_zip(const std::vector<std::string>& names) {
    auto u16 = [](uint32_t v) { return std::string{(char)(v & 255), (char)(v >> 8)}; };
    auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    std::string local, central;
    for (const std::string& name : names) {
        uint32_t offset = (uint32_t)local.size();
        std::string data = name.back() == '/' ? "" : "x";
        local += u32(0x04034b50) + u16(20) + u16(0) + u16(0) + u32(0) + u32(0) + u32((uint32_t)data.size()) +
                 u32((uint32_t)data.size()) + u16((uint32_t)name.size()) + u16(0) + name + data;
        central += u32(0x02014b50) + u16(20) + u16(20) + u16(0) + u16(0) + u32(0) + u32(0) +
                   u32((uint32_t)data.size()) + u32((uint32_t)data.size()) + u16((uint32_t)name.size()) + u16(0) +
                   u16(0) + u16(0) + u16(0) + u32(0) + u32(offset) + name;
    }
    return local + central + u32(0x06054b50) + u16(0) + u16(0) + u16((uint32_t)names.size()) +
           u16((uint32_t)names.size()) + u32((uint32_t)central.size()) + u32((uint32_t)local.size()) + u16(0);
}

