// The four UI fonts: the system's Segoe UI files first; where Windows' fonts
// are missing (a Wine or Proton prefix), DejaVu Sans compiled into the exe.
// A CJK font of the system fills in Japanese, Chinese and Korean letters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ImFont;

// A TrueType file in memory, such as an exe resource; the atlas copies it.
struct FontBytes {
    const void* data = nullptr;
    size_t size = 0;
};

struct FallbackFonts {
    FontBytes regular;  // DejaVu Sans
    FontBytes bold;     // DejaVu Sans Bold
};

// The fonts built into the exe; empty where the platform has none.
FallbackFonts embedded_fallback_fonts();

// A font file mapped into memory for good (only the pages read count), and
// the face to use in it.
struct MappedFont {
    FontBytes bytes;
    int face = 0;
};

// Where CJK fonts are looked for, by group; the first file of a group that
// is there is merged, groups in this order: Windows' Japanese (Yu Gothic UI,
// Meiryo), Chinese (Microsoft YaHei UI) and Korean (Malgun Gothic) faces,
// then under Wine the host's Noto Sans CJK or Droid Sans Fallback through Z:.
struct FontFileName {
    std::string path;
    int face;
    int group;
};
std::vector<FontFileName> cjk_font_candidates(const std::string& fonts_folder, bool under_wine);
// The candidates that exist, mapped: at most one a group.
std::vector<MappedFont> map_cjk_fonts(const std::vector<FontFileName>& candidates);

// Adds fonts folder + name at 20 x ui_scale pixels; with merge, seguisym.ttf
// and the CJK fonts fill the gaps. Returns null when the file is missing.
ImFont* load_font(const std::string& fonts_folder, const char* name, bool merge, float ui_scale,
                  const std::vector<MappedFont>& cjk = {});

// Sets font_regular, font_semibold, font_bold, font_subtitle, the default font
// and fallback_fonts_in_use. Without segoeui.ttf the regular face is DejaVu
// Sans, and the missing semibold and bold faces are DejaVu Sans Bold; without
// those bytes too, Dear ImGui's built-in bitmap font. Each face gets the CJK
// fonts merged in, read straight from their mappings: a glyph is made when
// it is first drawn, so nothing of them is read before it is needed.
void load_launcher_fonts(const std::string& fonts_folder, float ui_scale, const FallbackFonts& fallback,
                         const std::vector<MappedFont>& cjk = {});

// The licences line of the About page for the fonts in use.
const char* licences_line(bool fallback_fonts_in_use);
