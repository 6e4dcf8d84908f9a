/*
 * Fills Dear ImGui's font atlas with the launcher's faces and leaves them in g_state for the
 * pages. cjk_font_candidates lists files by group, map_cjk_fonts maps at most one file of each
 * group, and load_launcher_fonts merges those mappings into the faces it loads. Faces come from
 * the fonts folder first; gaps are filled from embedded bytes, ImGui's default font or a face
 * already loaded. The mappings must stay valid as long as the atlas does, since glyphs are read
 * from them when first drawn.
 */
#include "ui/fonts.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "state/launcher_state.h"

// Opens the file and closes it again, so one that exists but cannot be read counts as missing.
// AddFontFromFileTTF treats a failed open as the caller's error, hence the question beforehand.
static bool file_present(const std::string& path) {
    // ImGui's own file layer takes UTF-8 paths on every platform.
    ImFileHandle file = ImFileOpen(path.c_str(), "rb");
    if (!file)
        return false;
    ImFileClose(file);
    return true;
}

// Dear ImGui's stb_truetype loader, except that a source's bytes are a
// mapping of the system's: the atlas makes no copy of them (a CJK font is
// 5-20 MB) and never frees them.
static bool mapped_source_init(ImFontAtlas* atlas, ImFontConfig* source) {
    source->FontDataOwnedByAtlas = false;
    return ImFontAtlasGetFontLoaderForStbTruetype()->FontSrcInit(atlas, source);
}

// The loader is static because the atlas keeps the pointer it is given; a local one would dangle
// after the return. Only the name and the source initialiser differ from the stb_truetype loader.
static const ImFontLoader* mapped_font_loader() {
    static const ImFontLoader loader = [] {
        ImFontLoader made = *ImFontAtlasGetFontLoaderForStbTruetype();
        made.Name = "mapped stb_truetype";
        made.FontSrcInit = mapped_source_init;
        return made;
    }();
    return &loader;
}

// A face index past a collection's count would fail the source: the first face then.
static int face_in(const FontBytes& bytes, int face) {
    const unsigned char* b = (const unsigned char*)bytes.data;
    if (bytes.size < 12 || memcmp(b, "ttcf", 4) != 0)
        return 0;
    // A collection's header holds its face count big-endian in bytes 8 to 11, so anything under 12
    // bytes is treated as a single face. With 0, 0, 0, 2 there, face 1 is kept, while face 2 or a
    // negative one becomes 0.
    uint32_t count = (uint32_t)b[8] << 24 | (uint32_t)b[9] << 16 | (uint32_t)b[10] << 8 | b[11];
    return face >= 0 && (uint32_t)face < count ? face : 0;
}

// Must run right after a face is added, because MergeMode extends the font added last. Where two
// sources have the same letter the earlier one wins: the face's own glyphs first, then the CJK
// fonts in list order.
static void merge_cjk(const std::vector<MappedFont>& cjk, float size) {
    for (const MappedFont& font : cjk) {
        ImFontConfig config;
        config.MergeMode = true;
        config.SizePixels = size;
        config.FontData = const_cast<void*>(font.bytes.data);
        config.FontDataSize = (int)font.bytes.size;
        config.FontNo = face_in(font.bytes, font.face);
        // True here only so that AddFont takes no copy; the loader sets it
        // false before anything could free the mapping.
        config.FontDataOwnedByAtlas = true;
        config.FontLoader = mapped_font_loader();
        ImGui::GetIO().Fonts->AddFont(&config);
    }
}

// Adds the base face, then symbols, then CJK, so earlier sources keep their glyphs. `merge`
// governs only the symbols file; the CJK fonts are added either way. A ui_scale of 1.5 gives 30
// pixels.
ImFont* load_font(const std::string& fonts_folder, const char* name, bool merge, float ui_scale,
                  const std::vector<MappedFont>& cjk) {
    // Plain joining: the folder must already end with its separator.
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
    if (font)
        merge_cjk(cjk, size);
    return font;
}

static ImFont* load_font_bytes(const FontBytes& bytes, float ui_scale, const std::vector<MappedFont>& cjk) {
    if (!bytes.data || bytes.size == 0)
        return nullptr;
    ImFontConfig config;
    // The bytes are the exe's own resource, never to be freed: the atlas
    // takes its own copy in memory of data it does not own. Nothing touches disk.
    config.FontDataOwnedByAtlas = false;
    ImFont* font = ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<void*>(bytes.data), (int)bytes.size,
                                                              20.0f * ui_scale, &config);
    if (font)
        merge_cjk(cjk, 20.0f * ui_scale);
    return font;
}

// Files of one group must stand next to each other, the preferred one first, because map_cjk_fonts
// remembers only the last group it finished.
std::vector<FontFileName> cjk_font_candidates(const std::string& fonts_folder, bool under_wine) {
    std::vector<FontFileName> names = {
        {fonts_folder + "YuGothR.ttc", 1, 0},  // Yu Gothic UI
        {fonts_folder + "meiryo.ttc", 0, 0},
        {fonts_folder + "msyh.ttc", 1, 1},  // Microsoft YaHei UI
        {fonts_folder + "msyh.ttf", 0, 1},  // Windows 7's
        {fonts_folder + "malgun.ttf", 0, 2},
    };
    if (under_wine) {
        // The host's, through Z: (Debian and Ubuntu, Arch, Fedora).
        for (const char* path : {"Z:\\usr\\share\\fonts\\opentype\\noto\\NotoSansCJK-Regular.ttc",
                                 "Z:\\usr\\share\\fonts\\noto-cjk\\NotoSansCJK-Regular.ttc",
                                 "Z:\\usr\\share\\fonts\\google-noto-sans-cjk-vf-fonts\\NotoSansCJK-VF.ttc",
                                 "Z:\\usr\\share\\fonts\\truetype\\droid\\DroidSansFallbackFull.ttf",
                                 "Z:\\usr\\share\\fonts\\google-droid-sans-fonts\\DroidSansFallbackFull.ttf"})
            names.push_back({path, 0, 3});
    }
    return names;
}

std::vector<MappedFont> map_cjk_fonts(const std::vector<FontFileName>& candidates) {
    std::vector<MappedFont> mapped;
    // No group is -1, as they count from 0. Once YuGothR.ttc is mapped, meiryo.ttc is skipped;
    // when msyh.ttc cannot be mapped, msyh.ttf of the same group gets its turn.
    int group_done = -1;
    for (const FontFileName& name : candidates) {
        if (name.group == group_done)
            continue;
        MappedFont font;
        font.face = name.face;
        if (map_file_for_good(utf8_to_utf16(name.path), &font.bytes.data, &font.bytes.size)) {
            mapped.push_back(font);
            group_done = name.group;
        }
    }
    return mapped;
}

void load_launcher_fonts(const std::string& fonts_folder, float ui_scale, const FallbackFonts& fallback,
                         const std::vector<MappedFont>& cjk) {
    ImGuiIO& io = ImGui::GetIO();
    g_state.fallback_fonts_in_use = false;
    g_state.font_regular = load_font(fonts_folder, "segoeui.ttf", true, ui_scale, cjk);
    // Stays null when segoeui.ttf loads: a missing semibold then borrows the regular face, and a
    // missing bold borrows the semibold.
    ImFont* fallback_bold = nullptr;
    if (!g_state.font_regular) {
        g_state.font_regular = load_font_bytes(fallback.regular, ui_scale, cjk);
        if (g_state.font_regular) {
            g_state.fallback_fonts_in_use = true;
            fallback_bold = load_font_bytes(fallback.bold, ui_scale, cjk);
        }
    }
    // The last resort for the regular face, which the semibold, bold and subtitle faces below fall
    // back on.
    if (!g_state.font_regular) {
        ImFontConfig config;
        config.SizePixels = 20.0f * ui_scale;
        g_state.font_regular = io.Fonts->AddFontDefault(&config);
        merge_cjk(cjk, config.SizePixels);
    }
    g_state.font_semibold = load_font(fonts_folder, "seguisb.ttf", true, ui_scale, cjk);
    if (!g_state.font_semibold)
        g_state.font_semibold = fallback_bold ? fallback_bold : g_state.font_regular;
    g_state.font_bold = load_font(fonts_folder, "segoeuib.ttf", false, ui_scale, cjk);
    if (!g_state.font_bold)
        g_state.font_bold = fallback_bold ? fallback_bold : g_state.font_semibold;
    g_state.font_subtitle = g_state.font_regular;
    io.FontDefault = g_state.font_regular;
}

const char* licences_line(bool fallback_fonts_in_use) {
    return fallback_fonts_in_use ? "Launcher: Dear ImGui (MIT). Fonts: DejaVu Sans (Bitstream Vera license)."
                                 : "Launcher: Dear ImGui (MIT). Fonts: Windows' Segoe UI.";
}
