// The settings parser and writer, with the exact bytes of the file.
#include <gtest/gtest.h>

#include <random>

#include "base/text_lines.h"
#include "config/settings_file.h"
#include "state/saved_files.h"

namespace {
const std::string default_text =
    "screen=0\nshow_fps=0\nglimmerstone_shop=0\nfullscreen=0\nframerate=1\npc_fps=0\nhud_stretch=0\nfov=100\n"
    "pad_background=1\nsharpness=0\n";
}

TEST(SplitLines, CutsAtLfDropsOneCrKeepsEmptyLines) {
    using Lines = std::vector<std::string>;
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"a\r\r\n", {"a\r"}},
        {"a\rb", {"a\rb"}},
        {"x\n\r", {"x", ""}},  // a lone CR after the last LF is a line, then loses its CR
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_lines(c.first), c.second) << c.first;
}

TEST(ParseInt, ReadsLikeAtoi) {
    const std::pair<const char*, int32_t> cases[] = {
        {"90", 90}, {"  -5", -5}, {"+7x", 7}, {"abc", 0}, {"", 0}, {"12 34", 12}, {"\t3", 3},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_int(c.first), c.second) << c.first;
}

TEST(Settings, EmptyTextGivesTheDefaultsAndTheTenLines) {
    GameSettings settings = parse_settings("");
    const int32_t expected[] = {0, 0, 0, 1, 0, 0, 100, 0, 1, 0};  // field order
    const int32_t actual[] = {settings.screen, settings.show_fps, settings.fullscreen, settings.framerate,
                              settings.pc_fps, settings.hud_stretch, settings.fov, settings.glimmerstone_shop,
                              settings.pad_background, settings.sharpness};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
    EXPECT_TRUE(settings.extra_entries.empty());
    EXPECT_EQ(settings_text(settings), default_text);
}

TEST(Settings, ValuesClampsAndExtraLines) {
    struct Case {
        std::string text;
        std::string key;
        int32_t value;
    };
    const Case cases[] = {
        {"fov=200\n", "fov", 130},
        {"fov=abc\n", "fov", 80},
        {"fov=79\n", "fov", 80},
        {"sharpness=-5\n", "sharpness", 0},
        {"sharpness=101\n", "sharpness", 100},
        {"screen=2\n", "screen", 1},
        {"screen=7\n", "screen", 7},
        {"Fov=90\n", "fov", 100},
        {"fov = 90\n", "fov", 100},
        {"fov=90\nfov=110\n", "fov", 110},
        {"fov=90\r\nshow_fps=1\r\n", "show_fps", 1},
        {"pc_fps=60", "pc_fps", 60},            // no final newline
        {"framerate=-3\n", "framerate", -3},    // only three fields are checked
    };
    for (const Case& c : cases) {
        GameSettings settings = parse_settings(c.text);
        const int32_t* value = find_setting(settings, c.key);
        ASSERT_NE(value, nullptr) << c.key;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(Settings, UnknownLinesAreWrittenBackAfterTheTenInOrder) {
    GameSettings settings = parse_settings(
        "# a comment without equals\nFov=90\nfov = 90\n# a=b\nupdate_check=0\nmod=x\nmod=y\n=empty key\nk=\n"
        "fov=90\nfov=110\n");
    std::string expected = default_text;
    expected.replace(expected.find("fov=100"), 7, "fov=110");
    expected += "Fov=90\nfov = 90\n# a=b\nupdate_check=0\nmod=x\nmod=y\n=empty key\nk=\n";
    EXPECT_EQ(settings_text(settings), expected);
    ASSERT_EQ(settings.extra_entries.size(), 8u);
    EXPECT_EQ(settings.extra_entries[2], std::make_pair(std::string("# a"), std::string("b")));
}

TEST(Settings, ExtraBytesSurviveUnchanged) {
    // Invalid UTF-8, a lone CR inside a value, a NUL: kept byte for byte.
    std::string odd = std::string("k\xff=v\rw\0z", 8);
    GameSettings settings = parse_settings(odd + "\n");
    EXPECT_EQ(settings_text(settings), default_text + odd + "\n");
}

TEST(Settings, FindSettingIsExactAndCaseSensitive) {
    GameSettings settings;
    EXPECT_EQ(find_setting(settings, "fov"), &settings.fov);
    EXPECT_EQ(find_setting(settings, "glimmerstone_shop"), &settings.glimmerstone_shop);
    EXPECT_EQ(find_setting(settings, "FOV"), nullptr);
    EXPECT_EQ(find_setting(settings, "fov "), nullptr);
    EXPECT_EQ(find_setting(settings, "extra_entries"), nullptr);
}

namespace {
// A line ending in two CRs keeps one at load (the CR LF rule) and loses it at
// the next save and load, since the file is written with LF alone: such a
// value cannot round-trip through the format.
bool has_line_ending_in_two_crs(const std::string& text) {
    for (const std::string& line : split_lines(text + "\n"))
        if (!line.empty() && line.back() == '\r')
            return true;
    return false;
}
}  // namespace

// Saving after loading and loading again gives the same record, for every
// text whose record the format can hold.
TEST(Settings, RoundTripOverGeneratedTexts) {
    const char* const pieces[] = {"fov", "screen", "sharpness", "pc_fps", "x", "=", "=", "\n", "\n", "\r\n", "\r",
                                  "-", "2", "200", "abc", " ", "#", "\xff", "\xc3\xa9", "(NUL)"};
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int length = random() % 40;
        for (int i = 0; i < length; ++i) {
            size_t pick = random() % (sizeof(pieces) / sizeof(pieces[0]));
            text += pick == 19 ? std::string(1, '\0') : std::string(pieces[pick]);
        }
        if (has_line_ending_in_two_crs(text))
            continue;
        GameSettings first = parse_settings(text);
        std::string written = settings_text(first);
        GameSettings second = parse_settings(written);
        std::string shown;
        for (char c : text)
            shown += (c >= 32 && c < 127) ? std::string(1, c) : "\\x" + std::to_string((unsigned char)c);
        ASSERT_TRUE(first == second) << "text: " << shown;
        ASSERT_EQ(settings_text(second), written);
    }
}
