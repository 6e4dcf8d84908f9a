// The four UI fonts: the system's Segoe UI files first; where Windows' fonts
// are missing (a Wine or Proton prefix), DejaVu Sans compiled into the exe.
#pragma once

#include <cstddef>
#include <string>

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

// Adds fonts folder + name at 20 x ui_scale pixels; with merge, seguisym.ttf
// fills the gaps. Returns null when the file is missing.
ImFont* load_font(const std::string& fonts_folder, const char* name, bool merge, float ui_scale);

// Sets font_regular, font_semibold, font_bold, font_subtitle, the default font
// and fallback_fonts_in_use. Without segoeui.ttf the regular face is DejaVu
// Sans, and the missing semibold and bold faces are DejaVu Sans Bold; without
// those bytes too, Dear ImGui's built-in bitmap font.
void load_launcher_fonts(const std::string& fonts_folder, float ui_scale, const FallbackFonts& fallback);

// The licences line of the About page for the fonts in use.
const char* licences_line(bool fallback_fonts_in_use);
