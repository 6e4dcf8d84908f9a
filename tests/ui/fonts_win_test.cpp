// The TrueType path of the font set-up under Wine, with DejaVu files copied
// under the Windows file names, the fonts built into the exe, and the
// fallbacks when files are missing.
#include <gtest/gtest.h>

#include <cstring>

#include "base/platform.h"
#include "imgui.h"
#include "state/launcher_state.h"
#include "tests/helpers/temp_folder.h"
#include "ui/fonts.h"

namespace {
const wchar_t* const dejavu = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\";

struct FontContext {
    FontContext() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the working folder
    }
    ~FontContext() { ImGui::DestroyContext(); }
};

bool copy_font(const std::wstring& from, const std::wstring& to) {
    return CopyFileW((std::wstring(dejavu) + from).c_str(), to.c_str(), FALSE) != 0;
}
}  // namespace

TEST(Fonts, TrueTypeFilesWithSymbolMerge) {
    TempFolder fonts;
    if (!copy_font(L"DejaVuSans.ttf", fonts / L"segoeui.ttf"))
        GTEST_FAIL() << "fonts-dejavu-core is needed (scripts/bootstrap.sh installs it)";
    ASSERT_TRUE(copy_font(L"DejaVuSans-Bold.ttf", fonts / L"segoeuib.ttf"));
    ASSERT_TRUE(copy_font(L"DejaVuSans.ttf", fonts / L"seguisym.ttf"));
    FontContext context;
    std::string folder = utf16_to_utf8(fonts.path) + "\\";
    load_launcher_fonts(folder, 1.5f, embedded_fallback_fonts());
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_NE(g_state.font_regular, nullptr);
    EXPECT_EQ(io.FontDefault, g_state.font_regular);
    EXPECT_EQ(g_state.font_semibold, g_state.font_regular);  // no seguisb.ttf
    EXPECT_NE(g_state.font_bold, g_state.font_regular);      // segoeuib.ttf loaded
    EXPECT_EQ(g_state.font_subtitle, g_state.font_regular);
    // regular + merged symbols, bold: three sources in the atlas.
    ASSERT_EQ(io.Fonts->Sources.Size, 3);
    EXPECT_FLOAT_EQ(io.Fonts->Sources[0].SizePixels, 30.0f);
    EXPECT_TRUE(io.Fonts->Sources[1].MergeMode);
    EXPECT_FALSE(g_state.fallback_fonts_in_use);  // the Windows file comes first
}

TEST(Fonts, EmbeddedDejaVuWhenSegoeIsMissing) {
    FallbackFonts embedded = embedded_fallback_fonts();
    ASSERT_NE(embedded.regular.data, nullptr);
    ASSERT_NE(embedded.bold.data, nullptr);
    EXPECT_GT(embedded.regular.size, 100000u);
    TempFolder empty;
    FontContext context;
    load_launcher_fonts(utf16_to_utf8(empty.path) + "\\", 1.0f, embedded);
    ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(g_state.fallback_fonts_in_use);
    ASSERT_EQ(io.Fonts->Sources.Size, 2);
    // From the exe's memory: the atlas holds a copy of those very bytes, and
    // the resource itself is never handed over to be freed.
    ASSERT_EQ((size_t)io.Fonts->Sources[0].FontDataSize, embedded.regular.size);
    EXPECT_NE(io.Fonts->Sources[0].FontData, embedded.regular.data);
    EXPECT_EQ(memcmp(io.Fonts->Sources[0].FontData, embedded.regular.data, embedded.regular.size), 0);
    EXPECT_EQ(g_state.font_semibold, g_state.font_bold);
    EXPECT_NE(g_state.font_bold, g_state.font_regular);
    // check mark, ballot x, down triangle, middle dot, black circle
    for (ImWchar symbol : {0x2713, 0x2717, 0x25BE, 0x00B7, 0x25CF})
        EXPECT_TRUE(g_state.font_regular->IsGlyphInFont(symbol)) << std::hex << symbol;
}

TEST(Fonts, BuiltInFontWhenNothingIsThere) {
    TempFolder empty;
    FontContext context;
    load_launcher_fonts(utf16_to_utf8(empty.path) + "\\", 1.0f, FallbackFonts());
    ASSERT_NE(g_state.font_regular, nullptr);
    EXPECT_FALSE(g_state.fallback_fonts_in_use);
    EXPECT_EQ(g_state.font_semibold, g_state.font_regular);
    EXPECT_EQ(g_state.font_bold, g_state.font_regular);
    EXPECT_EQ(ImGui::GetIO().Fonts->Sources.Size, 1);
    EXPECT_EQ(load_font(utf16_to_utf8(empty.path) + "\\", "segoeui.ttf", true, 1.0f), nullptr);
}

namespace {
const char* const droid_fallback = "Z:\\usr\\share\\fonts\\truetype\\droid\\DroidSansFallbackFull.ttf";

// The glyph the font draws for `c` at the UI size, made on first use as in a
// frame; null when only the replacement glyph would be drawn.
const ImFontGlyph* drawn_glyph(ImFont* font, ImWchar c) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    ImGui::NewFrame();
    const ImFontGlyph* glyph = font->GetFontBaked(20.0f)->FindGlyphNoFallback(c);
    ImGui::EndFrame();
    return glyph;
}
}  // namespace

// Japanese, Chinese and Korean names in the finder and the disc path: a CJK
// font of the system is merged into every face, read from its mapping.
TEST(Fonts, ACjkFontFillsInJapaneseChineseAndKorean) {
    // Only the host's font through Z: is there (the prefix has none of Windows' CJK faces).
    std::vector<FontFileName> candidates = cjk_font_candidates("C:\\nowhere\\", true);
    bool listed = false;
    for (const FontFileName& name : candidates)
        listed |= name.path == droid_fallback;
    ASSERT_TRUE(listed) << "the host's Droid Sans Fallback is a candidate under Wine";
    std::vector<MappedFont> cjk = map_cjk_fonts(candidates);
    if (cjk.empty())
        GTEST_FAIL() << "fonts-droid-fallback is needed (scripts/bootstrap.sh installs it)";
    ASSERT_EQ(cjk.size(), 1u) << "one font a group";
    TempFolder empty;
    FontContext context;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures;  // glyphs made as first drawn
    load_launcher_fonts(utf16_to_utf8(empty.path) + "\\", 1.0f, embedded_fallback_fonts(), cjk);
    // Regular and bold DejaVu, each with the CJK font merged: no copy of its bytes.
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_EQ(io.Fonts->Sources.Size, 4);
    EXPECT_TRUE(io.Fonts->Sources[1].MergeMode);
    EXPECT_EQ(io.Fonts->Sources[1].FontData, cjk[0].bytes.data) << "read from the mapping, not copied";
    EXPECT_FALSE(io.Fonts->Sources[1].FontDataOwnedByAtlas);
    // 日本 (Japanese), 中文 (Chinese), kana, and 가 (Droid Sans Fallback's one
    // Hangul syllable: Korean names need Malgun Gothic or the host's Noto Sans
    // CJK); Latin still from DejaVu.
    for (ImWchar c : {0x65E5, 0x672C, 0x4E2D, 0x6587, 0x30B2, 0x3042, 0xAC00}) {
        const ImFontGlyph* glyph = drawn_glyph(g_state.font_regular, c);
        ASSERT_NE(glyph, nullptr) << std::hex << c;
        EXPECT_EQ(glyph->SourceIdx, 1) << std::hex << c;
        EXPECT_TRUE(glyph->Visible) << std::hex << c;
        EXPECT_NE(drawn_glyph(g_state.font_bold, c), nullptr) << std::hex << c;
    }
    const ImFontGlyph* latin = drawn_glyph(g_state.font_regular, 'A');
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->SourceIdx, 0);
}

TEST(Fonts, WithoutACjkFontNothingFails) {
    EXPECT_TRUE(map_cjk_fonts({{"C:\\nowhere\\YuGothR.ttc", 1, 0}, {"Z:\\nowhere\\x.ttc", 0, 3}}).empty());
    TempFolder empty;
    FontContext context;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    load_launcher_fonts(utf16_to_utf8(empty.path) + "\\", 1.0f, embedded_fallback_fonts(), {});
    EXPECT_EQ(ImGui::GetIO().Fonts->Sources.Size, 2);
    EXPECT_EQ(drawn_glyph(g_state.font_regular, 0x65E5), nullptr);  // the replacement glyph, as before
    EXPECT_NE(drawn_glyph(g_state.font_regular, 'A'), nullptr);
}
