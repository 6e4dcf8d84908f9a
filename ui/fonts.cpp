#include "ui/fonts.h"

#include <cstdio>

#include "core/launcher_state.h"
#include "imgui.h"
#include "imgui_internal.h"

static bool file_present(const std::string& path) {
    // ImGui's own file layer takes UTF-8 paths on every platform.
    ImFileHandle file = ImFileOpen(path.c_str(), "rb");
    if (!file)
        return false;
    ImFileClose(file);
    return true;
}

ImFont* load_font(const std::string& fonts_folder, const char* name, bool merge, float ui_scale) {
    std::string path = fonts_folder + name;
    if (!file_present(path))
        return nullptr;
    ImGuiIO& io = ImGui::GetIO();
    float size = 20.0f * ui_scale;
    ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), size);
    if (font && merge) {
        std::string symbols = fonts_folder + "seguisym.ttf";
        if (file_present(symbols)) {
            ImFontConfig config;
            config.MergeMode = true;
            io.Fonts->AddFontFromFileTTF(symbols.c_str(), size, &config);
        }
    }
    return font;
}

static ImFont* load_font_bytes(const FontBytes& bytes, float ui_scale) {
    if (!bytes.data || bytes.size == 0)
        return nullptr;
    ImFontConfig config;
    // The bytes are the exe's own resource, never to be freed: the atlas
    // takes its own copy in memory of data it does not own. Nothing touches disk.
    config.FontDataOwnedByAtlas = false;
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<void*>(bytes.data), (int)bytes.size,
                                                      20.0f * ui_scale, &config);
}

void load_launcher_fonts(const std::string& fonts_folder, float ui_scale, const FallbackFonts& fallback) {
    ImGuiIO& io = ImGui::GetIO();
    g_state.fallback_fonts_in_use = false;
    g_state.font_regular = load_font(fonts_folder, "segoeui.ttf", true, ui_scale);
    ImFont* fallback_bold = nullptr;
    if (!g_state.font_regular) {
        g_state.font_regular = load_font_bytes(fallback.regular, ui_scale);
        if (g_state.font_regular) {
            g_state.fallback_fonts_in_use = true;
            fallback_bold = load_font_bytes(fallback.bold, ui_scale);
        }
    }
    if (!g_state.font_regular) {
        ImFontConfig config;
        config.SizePixels = 20.0f * ui_scale;
        g_state.font_regular = io.Fonts->AddFontDefault(&config);
    }
    g_state.font_semibold = load_font(fonts_folder, "seguisb.ttf", true, ui_scale);
    if (!g_state.font_semibold)
        g_state.font_semibold = fallback_bold ? fallback_bold : g_state.font_regular;
    g_state.font_bold = load_font(fonts_folder, "segoeuib.ttf", false, ui_scale);
    if (!g_state.font_bold)
        g_state.font_bold = fallback_bold ? fallback_bold : g_state.font_semibold;
    g_state.font_subtitle = g_state.font_regular;
    io.FontDefault = g_state.font_regular;
}

const char* licences_line(bool fallback_fonts_in_use) {
    return fallback_fonts_in_use ? "Launcher: Dear ImGui (MIT). Fonts: DejaVu Sans (Bitstream Vera license)."
                                 : "Launcher: Dear ImGui (MIT). Fonts: Windows' Segoe UI.";
}
