// Every page at a Steam Deck's 1280 x 800, at the smallest window (900 x
// 620) and at 1920 x 1080 at 144 DPI, in DejaVu Sans: no control outside the
// window or past the page's right edge, none on top of another, nothing drawn
// past the page's width; and at 1280 x 800 the Play page's road, its quick
// settings and the footer fit without scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "base/platform.h"
#include "state/launcher_state.h"
#include "tests/helpers/test_folder.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/page_shell.h"
#include "ui/theme.h"

namespace {

// The size is in pixels. The scale goes to both the fonts and the theme.
struct Size {
    float width, height, scale;
    const char* name;
};
// 144 DPI is 1.5 times the usual 96, hence the scale of the last entry.
const Size sizes[] = {{1280, 800, 1.0f, "1280x800"}, {900, 620, 1.0f, "900x620"}, {1920, 1080, 1.5f, "1920x1080@144dpi"}};

// A page and the state to show it in. The setup step is a plain function pointer, so its lambdas
// cannot capture anything, and two of them can be compared, which the test uses to recognise one
// entry.
struct Arrangement {
    const char* name;
    LauncherMode mode;
    Page page;
    void (*arrange)();
};

void built() { g_state.game_built = g_state.disc_in_baserom = true; }
// Fills the log with far more than a page can hold: 200 long lines and a longer error at the end.
// The lock is held while the lines are replaced, as for any use of the shared log.
void with_log(int32_t state) {
    g_state.setup_state = state;
    std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
    g_state.log.lines.clear();
    for (int i = 0; i < 200; ++i)
        g_state.log.lines.push_back("== " + std::to_string(1 + i % 7) + "/7 A long line of the setup's output, "
                                    "C:\\Users\\player\\Games\\Zarvel Brimlet [PC]\\build\\tools\\" + std::to_string(i));
    g_state.log.lines.push_back("ERROR: the files could not be extracted from C:\\users\\dechamps\\Downloads\\Zarvel "
                                "Brimlet (USA).iso: the image is cut short");
    g_state.log.step_text = "3/7 Extracting the disc";
    g_state.log.step = 3;
}

// The order matters in one place: the test finds "updated, rebuild offered" by its index, 7.
// Entries that write files put them in the port folder, so they may only run once that folder is
// set.
const Arrangement arrangements[] = {
    {"first time", Launcher, Page::play, [] {}},
    {"first time, a disc chosen", Launcher, Page::play,
     [] { g_state.disc_image_path = L"C:\\Users\\player\\Downloads\\\u30bc\u30eb\u30c0 [USA] (En,Fr).iso"; }},
    {"building", Launcher, Page::play, [] { with_log(Running); }},
    {"failed build", Launcher, Page::play, [] { with_log(Failed); }},
    {"failed build, a disc chosen", Launcher, Page::play, [] {
         with_log(Failed);
         write_file_replacing(root_path(L"setup.log"), "== 3/7 Extracting the disc\n");  // "Open setup.log" too
         g_state.disc_image_path = L"C:\\Users\\player\\Downloads\\Zarvel Brimlet [USA] \u00e9.iso";
     }},
    {"ready check", Launcher, Page::play, [] {
         built();
         g_state.baserom_disc_path = L"C:\\Games\\Zarvel Brimlet [PC]\\baserom\\Zarvel Brimlet (USA).iso";
     }},
    {"crash notice", Launcher, Page::play, [] { built(); g_state.crash_notice = true; }},
    {"updated, rebuild offered", Launcher, Page::play, [] {
         built();
         std::ofstream(std::filesystem::path(utf16_to_utf8(port_folder())) / "build" / "launcher" /
                       "rebuild_after_update")
             << "";
     }},
    {"graphics", Launcher, Page::graphics, built},
    {"game", Launcher, Page::game, built},
    {"mods", Launcher, Page::mods, [] {
         g_state.mod_list = {{"hd", "HD textures for every track and every kart in the game, made by the community",
                              true},
                             {"fast", "Fast karts", false}};
     }},
    {"controls", Launcher, Page::controls, [] {}},
    {"about", Launcher, Page::about, built},
    {"update", Launcher, Page::update, [] {
         std::lock_guard<std::mutex> lock(g_state.release_mutex);
         g_state.latest_version = "v1.5.0";
         g_state.release_notes = "* Faster builds\n* A page that fits a Steam Deck";
         g_state.download_url = "https://h.test/ZarvelBrimlet.zip";
     }},
    {"switch install", SwitchInstaller, Page::play, [] {
         g_state.sd_candidates = {L"E:\\"};
         g_state.sd_root = L"E:\\";
         g_state.use_own_icon = g_state.home_icon = true;
     }},
    {"android install", AndroidInstaller, Page::play, [] {}},
    {"android build failed", AndroidInstaller, Page::play, [] { with_log(Failed); }},
};

// Windows are recorded too, under names with a slash in them such as "##root/page", so a slash
// marks an item as no control. A widget whose label contains a slash is left out of the checks for
// the same reason.
bool is_control(const SeenItem& item) {
    return !item.raw_label.empty() && item.raw_label.find('/') == std::string::npos;
}

bool overlap(const ImRect& a, const ImRect& b) {
    return a.Min.x < b.Max.x - 1 && b.Min.x < a.Max.x - 1 && a.Min.y < b.Max.y - 1 && b.Min.y < a.Max.y - 1;
}

// Dear ImGui adds an ID to the name of a child window, so only the start of the name is compared.
// Null if the page has not been drawn yet.
ImGuiWindow* page_window() {
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).rfind("##root/page", 0) == 0)
            return window;
    return nullptr;
}

}  // namespace

// Every arrangement is drawn at every size from a clean state, then measured from the rectangles
// that the driver recorded.
TEST(LayoutFit, EveryPageFitsTheWindowAtEachSize) {
    for (const Size& size : sizes) {
        for (const Arrangement& a : arrangements) {
            SCOPED_TRACE(std::string(a.name) + " at " + size.name);
            reset_ui_state();
            // A new folder for each combination, since some arrangements leave a log or a marker
            // file that would change the next page. The brackets and the accented letter try out
            // awkward paths as well.
            std::filesystem::path port = fresh_test_folder("zb layout [\xC3\xA9]");
            std::filesystem::create_directories(port / "build" / "launcher");
            set_port_folder(utf8_to_utf16(port.string()));
            UiDriver ui;
            ASSERT_TRUE(ui.use_fallback_fonts(size.scale));
            g_state.ui_scale = size.scale;
            apply_theme(ImGui::GetStyle(), size.scale);
            ui.width = size.width;
            ui.height = size.height;
            g_state.mode = a.mode;
            g_state.page = a.page;
            // Runs after the reset and the folder change, which would otherwise undo its state or
            // send its files elsewhere.
            a.arrange();
            // Dear ImGui works out content sizes and scroll ranges from the frame before, so one
            // frame is not enough for the layout to settle.
            for (int i = 0; i < 4; ++i)
                ui.frame();
            ImGuiWindow* page = page_window();
            ASSERT_NE(page, nullptr);
            ImRect visible = page->InnerClipRect;
            std::vector<const SeenItem*> shown;
            for (const auto& entry : ui.items) {
                const SeenItem& item = entry.second;
                // The driver keeps items from earlier frames, so only those of the last frame
                // count. Entries whose ID belongs to a window are skipped too.
                if (item.frame != ui.frame_number || !is_control(item) || ImGui::FindWindowByID(entry.first))
                    continue;
                // The page's controls scroll with it: those out of its sight are not drawn.
                bool in_page = item.window == page->ID;
                // Checked before the visibility test below, which would skip a control that sticks
                // out to the right and so hide the very mistake looked for.
                if (in_page)
                    EXPECT_LE(item.rect.Max.x, visible.Max.x + 0.5f) << item.raw_label << " is cut at the page's right edge";
                if (in_page && !visible.Contains(item.rect))
                    continue;
                EXPECT_TRUE(item.rect.Min.x >= -0.5f && item.rect.Min.y >= -0.5f && item.rect.Max.x <= size.width + 0.5f &&
                            item.rect.Max.y <= size.height + 0.5f)
                    << item.raw_label << " leaves the window";
                // Pointers into the driver's items, usable here because no further frame is drawn
                // before they are compared.
                shown.push_back(&item);
            }
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(overlap(shown[i]->rect, shown[j]->rect))
                        << shown[i]->raw_label << " and " << shown[j]->raw_label << " overlap";
            // Nothing (texts included) drawn past the page's width: it never scrolls sideways.
            EXPECT_LE(page->ContentSize.x, page->Size.x - page->WindowPadding.x * 2 + 1.0f) << "page content width";
            if (size.width == 1280 && a.page == Page::play && a.mode == Launcher)
                EXPECT_EQ(page->ScrollMax.y, 0.0f) << "the Play page scrolls";
            if (std::string(a.name) == "failed build, a disc chosen" && size.width == 1280) {
                // In the left column three buttons leave too little room
                // beside them: the path goes below, whole, not wrapped letter
                // by letter beside them (at 900 the column is the page's width).
                size_t button = ui.text.find("Select disc... ]");
                ASSERT_NE(button, std::string::npos);
                // "Select disc... ]" is 16 characters long, so this reads the one right after it.
                // A line break there means that the path starts on its own line.
                EXPECT_EQ(ui.text.substr(button + 16, 1), "\n") << ui.text.substr(button, 60);
            }
            // Recognises the entry by its function. The index has to be changed if an entry is
            // added or removed before it.
            if (a.arrange == arrangements[7].arrange)
                EXPECT_TRUE(ui.shows("UPDATED")) << "the marker was not seen";
            std::filesystem::remove_all(port);
        }
    }
    // Put back for the tests that run later in the same process, which expect normal scale and no
    // mods.
    g_state.ui_scale = 1.0f;
    g_state.mod_list.clear();
    reset_ui_state();
}
