// The four UI fonts from the system's Segoe UI files, with fallbacks.
#pragma once

#include <string>

struct ImFont;

// Adds fonts folder + name at 20 x ui_scale pixels; with merge, seguisym.ttf
// fills the gaps. Returns null when the file is missing.
ImFont* load_font(const std::string& fonts_folder, const char* name, bool merge, float ui_scale);

// Sets font_regular, font_semibold, font_bold, font_subtitle and the default font.
void load_launcher_fonts(const std::string& fonts_folder, float ui_scale);
