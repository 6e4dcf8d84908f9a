// Sizes as the player reads them, on every page, in the finder, the support
// file and the reports: binary units as Windows Explorer counts them
// (1 MB = 1,048,576 bytes) named MB and GB, the larger one the size
// reaches, one decimal below 100 of it and none from 100 on; below 1 MB the
// bytes themselves; thousands separators. 1,459,978,240 bytes: "1.4 GB";
// 851,443,712: "812 MB"; 43,008: "43,008 bytes".
#pragma once

#include <cstdint>
#include <string>

std::string size_text(uint64_t bytes);
// Two sizes in the unit of the larger: "5.0 / 10.0 MB" (progress; MB at the least).
std::string size_pair_text(uint64_t part, uint64_t whole);
// 1459978240 -> "1,459,978,240".
std::string with_separators(uint64_t number);
