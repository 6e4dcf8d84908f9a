// A fresh folder under the system's temporary folder for one test: a name no
// earlier run used (a crashed run may have left its folder behind), emptied
// before use all the same.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

inline std::filesystem::path fresh_test_folder(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    static const unsigned run = std::random_device{}();
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   (prefix + " " + std::to_string(run) + "_" + std::to_string(ticks) + "_" +
                                    std::to_string(++counter));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}
