/*
 * Reads and writes the game settings as key=value lines. One table pairs each known key with its
 * field, and comparison, lookup and writing all walk it, so a new setting needs one row there.
 * Keys not in the table are kept as text pairs and written after the known ones, so they survive a
 * read and a write.
 */
#include "config/settings_file.h"

#include <cstdio>

#include "base/paths.h"
#include "base/platform.h"
#include "base/text_lines.h"

namespace {

struct SettingKey {
    const char* key;
    int32_t GameSettings::*field;
};

// The file order, which differs from the record's field order.
const SettingKey setting_keys[] = {
    {"screen", &GameSettings::screen},
    {"show_fps", &GameSettings::show_fps},
    {"glimmerstone_shop", &GameSettings::glimmerstone_shop},
    {"fullscreen", &GameSettings::fullscreen},
    {"framerate", &GameSettings::framerate},
    {"pc_fps", &GameSettings::pc_fps},
    {"hud_stretch", &GameSettings::hud_stretch},
    {"fov", &GameSettings::fov},
    {"pad_background", &GameSettings::pad_background},
    {"sharpness", &GameSettings::sharpness},
};

int32_t clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

bool operator==(const GameSettings& a, const GameSettings& b) {
    for (const SettingKey& entry : setting_keys)
        if (a.*entry.field != b.*entry.field)
            return false;
    // The extra pairs are compared in order, so the same pairs in another order count as a
    // difference.
    return a.extra_entries == b.extra_entries;
}

// The pointer leads into the caller's record and is valid only as long as that record; an unknown
// key gives null.
int32_t* find_setting(GameSettings& settings, const std::string& key) {
    for (const SettingKey& entry : setting_keys)
        if (key == entry.key)
            return &(settings.*entry.field);
    return nullptr;
}

GameSettings parse_settings(const std::string& text) {
    GameSettings settings;
    for (const std::string& line : split_lines(text)) {
        size_t equals = line.find('=');
        // A line without "=" is dropped and will be missing from the next text written.
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // For a known key the last line wins, while repeated unknown keys are all kept.
        if (int32_t* field = find_setting(settings, key))
            *field = parse_int(value);
        else
            settings.extra_entries.emplace_back(key, value);
    }
    if (settings.screen == 2)  // the old widescreen value
        settings.screen = 1;
    // Limits apply after the whole text is read, so they hold for the defaults too. "fov=200"
    // becomes 130; "fov=abc" reads as 0 and becomes 80.
    settings.fov = clamp(settings.fov, 80, 130);
    settings.sharpness = clamp(settings.sharpness, 0, 100);
    return settings;
}

std::string settings_text(const GameSettings& settings) {
    std::string text;
    for (const SettingKey& entry : setting_keys)
        text += std::string(entry.key) + "=" + std::to_string(settings.*entry.field) + "\n";
    for (const auto& pair : settings.extra_entries)
        text += pair.first + "=" + pair.second + "\n";
    return text;
}

GameSettings read_settings_file() { return parse_settings(read_whole_file(root_path(L"saves\\settings.ini"))); }

bool write_settings_file(const GameSettings& settings) {
    // The folder must exist before the write; the value returned speaks for the file alone.
    create_folder(root_path(L"saves"));
    return write_file_replacing(root_path(L"saves\\settings.ini"), settings_text(settings));
}
