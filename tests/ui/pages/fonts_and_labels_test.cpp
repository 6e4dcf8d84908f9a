// The fallback font and the labels: the About page names the font in use;
// with the widest button labels in the bitmap font and in DejaVu Sans, a big
// button grows to fit its label, the footer's buttons never overlap each
// other, and a long status line stops short of "Stop".
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "state/launcher_state.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/footer.h"
#include "ui/widgets.h"

namespace {

struct LabelCase {
    const char* label;
    bool in_footer;
    std::function<void()> arrange;
};

void with_update() {
    g_state.page = Page::update;
    std::lock_guard<std::mutex> lock(g_state.release_mutex);
    g_state.latest_version = "v9.9.9";
    g_state.download_url = "https://example.invalid/ZarvelBrimlet-pc.zip";
}

float label_width(const char* label) {
    return g_state.font_semibold->CalcTextSizeA(20.0f, FLT_MAX, 0.0f, label).x;
}

}  // namespace

TEST(LabelsFit, WidestLabelsInBothFonts) {
    const LabelCase cases[] = {
        {"INSTALL AND PLAY", true, [] {}},
        {"BUILD AND INSTALL", true, [] { g_state.mode = SwitchInstaller; }},
        {"BUILD AND INSTALL", true, [] { g_state.mode = AndroidInstaller; }},
        {"DOWNLOAD AND INSTALL", false, with_update},
    };
    for (bool dejavu : {false, true}) {
        for (float window_width : {900.0f, 1280.0f}) {
            for (const LabelCase& c : cases) {
                SCOPED_TRACE(std::string(c.label) + (dejavu ? " in DejaVu Sans" : " in the bitmap font") + " at " +
                             std::to_string((int)window_width));
                reset_ui_state();
                UiDriver ui;
                if (dejavu)
                    ASSERT_TRUE(ui.use_fallback_fonts());
                ui.width = window_width;
                c.arrange();
                ui.frame();
                const SeenItem* button = ui.find(c.label);
                ASSERT_NE(button, nullptr);
                float padding = ImGui::GetStyle().FramePadding.x;
                EXPECT_GE(button->rect.GetWidth() + 0.5f, label_width(c.label) + 2 * padding);
                if (c.in_footer) {
                    const SeenItem* stop = ui.find("Stop");
                    ASSERT_NE(stop, nullptr);
                    EXPECT_NEAR(button->rect.Max.x, window_width - 30, 0.5f);
                    EXPECT_NEAR(button->rect.Min.x - stop->rect.Max.x, 10.0f, 0.5f);
                    EXPECT_GE(stop->rect.GetWidth() + 0.5f, label_width("Stop") + 2 * padding);
                }
            }
        }
    }
    reset_ui_state();
}

TEST(LabelsFit, ALongStatusLineStopsBeforeStop) {
    for (bool dejavu : {false, true}) {
        reset_ui_state();
        UiDriver ui;
        if (dejavu)
            ASSERT_TRUE(ui.use_fallback_fonts());
        ui.width = 900;
        g_state.setup_state = Failed;  // drawn in the error colour, which nothing else in the footer uses
        g_state.status_text = "Setup failed: " + std::string(40, 'W') + " and more words that cannot fit the footer";
        ui.frame();
        EXPECT_TRUE(ui.shows(g_state.status_text));  // whole in the log (and the tooltip)
        const SeenItem* stop = ui.find("Stop");
        ASSERT_NE(stop, nullptr);
        ImU32 error = ImGui::GetColorU32(colours::error);
        float rightmost = 0;
        int vertices = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (const ImDrawList* list : data->CmdLists)
            for (const ImDrawVert& vertex : list->VtxBuffer)
                if (vertex.col == error && vertex.pos.y > ui.height - 64) {
                    rightmost = std::max(rightmost, vertex.pos.x);
                    ++vertices;
                }
        EXPECT_GT(vertices, 0);
        EXPECT_LE(rightmost, stop->rect.Min.x - 10 + 0.5f) << (dejavu ? "DejaVu Sans" : "bitmap font");
    }
    reset_ui_state();
}

TEST(LabelsFit, FooterLayoutFromTheRightEdge) {
    struct Case {
        float width, scale, stop, main;
        FooterLayout expected;
    } cases[] = {
        // The sizes the footer has always had: Stop at W - 310, main at W - 220.
        {1280, 1, 80, 190, {970, 80, 1060, 190, 960}},
        {1920, 1.5f, 120, 285, {1455, 120, 1590, 285, 1440}},
        // A wider main button pushes Stop and the end of the status line left.
        {900, 1, 80, 240, {540, 80, 630, 240, 530}},
        {900, 1, 95, 190, {575, 95, 680, 190, 565}},
    };
    for (const Case& c : cases) {
        FooterLayout got = footer_layout(c.width, c.scale, c.stop, c.main);
        EXPECT_FLOAT_EQ(got.stop_x, c.expected.stop_x);
        EXPECT_FLOAT_EQ(got.stop_width, c.expected.stop_width);
        EXPECT_FLOAT_EQ(got.main_x, c.expected.main_x);
        EXPECT_FLOAT_EQ(got.main_width, c.expected.main_width);
        EXPECT_FLOAT_EQ(got.status_right, c.expected.status_right);
    }
    EXPECT_FLOAT_EQ(fitted_width(190, 150, 10), 190);
    EXPECT_FLOAT_EQ(fitted_width(190, 180, 10), 200);
}

TEST(Fonts, AboutNamesTheFontInUse) {
    for (bool dejavu : {false, true}) {
        reset_ui_state();
        UiDriver ui;
        if (dejavu)
            ASSERT_TRUE(ui.use_fallback_fonts());
        g_state.page = Page::about;
        ui.frame();
        EXPECT_EQ(ui.shows("Fonts: DejaVu Sans (Bitstream Vera license)."), dejavu);
        EXPECT_EQ(ui.shows("Fonts: Windows' Segoe UI."), !dejavu);
        // DejaVu holds the symbols the pages use; the bitmap font only the middle dot.
        for (ImWchar symbol : {0x2713, 0x2717, 0x25BE, 0x25CF})
            EXPECT_EQ(g_state.font_regular->IsGlyphInFont(symbol), dejavu) << std::hex << symbol;
        EXPECT_TRUE(g_state.font_regular->IsGlyphInFont(0x00B7));
        EXPECT_EQ(g_state.font_bold != g_state.font_regular, dejavu);  // DejaVu Sans Bold for the bold faces
    }
    reset_ui_state();
}
