/*
 * Runs the launcher's pages without a real window or renderer, so tests can act on what was drawn.
 * Each frame queues input, calls draw_ui and lets Dear ImGui's item hooks record rectangles,
 * labels and disabled flags in the active driver's items map. The lookups read that map, and the
 * click and key helpers turn a result into input events and further frames. Page state lives in
 * the global g_state, which outlives a driver, so reset_ui_state has to run between tests.
 */
#include "tests/ui/pages/ui_driver.h"
#include "base/paths.h"

#include "disc/disc_check.h"
#include "support/support_file.h"
#include "ui/finder.h"
#include "ui/focus_road.h"
#include "ui/outside_windows.h"
#include "ui/saves_section.h"

#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/platform.h"
#include "state/disc_choice.h"
#include "state/launcher_state.h"
#include "ui/fonts.h"
#include "ui/pad_navigation.h"
#include "ui/page_shell.h"
#include "ui/theme.h"

// The hooks are free functions with no argument for the driver, so they reach it through this
// pointer. Only one driver may be alive at a time.
static UiDriver* active_driver = nullptr;

void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* data) {
    if (!active_driver || id == 0)
        return;
    // Entries are never erased. The frame stamp set here tells an item drawn now from one left by
    // an earlier page.
    SeenItem& item = active_driver->items[id];
    item.rect = bb;
    item.frame = active_driver->frame_number;
    item.disabled = data && (data->ItemFlags & ImGuiItemFlags_Disabled);
    item.window = GImGui->CurrentWindow ? GImGui->CurrentWindow->ID : 0;
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
    if (!active_driver || !label)
        return;
    std::string text = label;
    active_driver->items[id].raw_label = text;
    // "Restore##card" gets the label "Restore", while "##box" gets an empty one and can only be
    // found by its raw label.
    size_t hashes = text.find("##");
    active_driver->items[id].label = hashes == std::string::npos ? text : text.substr(0, hashes);
}

// Dear ImGui built with its test-engine hooks refers to these two as well, so they must exist for
// the link.
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}
const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }

void reset_ui_state() {
    g_state.problem_address.clear();
    // Well before the clock's start at 0, so a new test does not begin with an address that counts
    // as just copied.
    g_state.problem_address_copied_at = -100.0;
    close_finder();
    wait_for_support_file();  // another test's writer, joined as the launcher's exit joins it
    stop_disc_checks();
    reset_focus_road();
    g_state.mode = Launcher;
    g_state.page = Page::play;
    g_state.status_text.clear();
    // Times of another test's Dear ImGui clock, and its crash notice.
    g_state.log_copied_at = -100.0;
    g_state.crash_notice = false;
    reset_outside_window_note();
    reset_saves_section();
    g_state.backup_note.clear();
    g_state.backup_failed = false;
    g_state.failed_build_discs.clear();
    g_state.phone_check = PhoneCheck();
    g_state.question = LauncherState::Question::none;
    g_state.setup_stop_asked = false;
    g_state.setup_state = Idle;
    g_state.game_built = g_state.disc_in_baserom = g_state.save_card_present = false;
    g_state.setup_script_present = true;
    g_state.disc_image_path.clear();
    g_state.disc_check = DiscCheck();
    g_state.baserom_check = DiscCheck();
    g_state.sd_root.clear();
    g_state.sd_candidates.clear();
    g_state.copy_disc_to_sd = true;
    g_state.install_on_phone = true;
    g_state.accept_android_license = false;
    g_state.use_own_icon = g_state.home_icon = false;
    g_state.icon_path.clear();
    g_state.prod_keys_path.clear();
    g_state.baserom_disc_path.clear();
    g_state.game_settings = GameSettings();
    g_state.settings_dirty = g_state.mods_dirty = g_state.controls_dirty = false;
    // A null handle with finished set means nothing runs. Tests fake a running process with a
    // non-null handle and finished false.
    g_state.game_process.handle = nullptr;
    g_state.game_process.finished = true;
    g_state.setup_process.handle = nullptr;
    g_state.setup_process.finished = true;
    set_port_folder(L"/nonexistent-port");
    g_state.gpu_name = "Test Adapter";
    {
        // The inner block releases this mutex before the log's is taken, so the two are never held
        // together.
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.latest_version.clear();
    }
    std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
    g_state.log.lines.clear();
    g_state.log.step = 0;
}

UiDriver::UiDriver() {
    active_driver = this;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No imgui.ini is read or written, so window places cannot carry over from one run to the
    // next.
    io.IniFilename = nullptr;
    // Lets Dear ImGui create glyphs on demand, so no font atlas has to be built before the first
    // frame.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    ImFontConfig config;
    config.SizePixels = 20.0f;
    g_state.font_regular = g_state.font_semibold = g_state.font_bold = g_state.font_subtitle =
        io.Fonts->AddFontDefault(&config);
    g_state.fallback_fonts_in_use = false;
    apply_theme(ImGui::GetStyle(), 1.0f);
    enable_navigation();
    reset_pad_navigation();
    GImGui->TestEngineHookItems = true;
}

namespace {
std::string read_font_file(const char* name) {
    // The name is appended directly, so ZB_TEST_FONT_DIR must end with a separator.
    return read_whole_file(utf8_to_utf16(std::string(ZB_TEST_FONT_DIR) + name));
}
}  // namespace

bool UiDriver::use_fallback_fonts(float scale) {
    // Read once and kept, as the exe's resources are.
    static const std::string regular = read_font_file("DejaVuSans.ttf");
    static const std::string bold = read_font_file("DejaVuSans-Bold.ttf");
    // Returns before the atlas is touched, so the default font stays usable. The statics keep a
    // failed read too, so later calls also return false.
    if (regular.empty() || bold.empty())
        return false;
    ImGui::GetIO().Fonts->Clear();
    FallbackFonts fonts;
    fonts.regular = {regular.data(), regular.size()};
    fonts.bold = {bold.data(), bold.size()};
    load_launcher_fonts("/nonexistent-fonts/", scale, fonts);
    return g_state.fallback_fonts_in_use;
}

UiDriver::~UiDriver() {
    ImGui::DestroyContext();
    active_driver = nullptr;
}

void UiDriver::frame() {
    // A disc chosen in the last frame is looked at off the UI thread; the
    // frames a real look takes pass here (a hash still waits for its frames).
    if (wait_for_disc_looks_first) {
        wait_for_disc_looks(30);
        // Bounded at 30000 sleeps of at least 1 ms, so a stuck listing cannot hang the test run
        // forever.
        for (int i = 0; i < 30000 && finder_listing_in_progress(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    // A fixed step makes UI time depend on frames alone: 130 frames are about 2.17 s, however long
    // they really take.
    io.DeltaTime = 1.0f / 60.0f;
    time += io.DeltaTime;
    // Raised before drawing, so the hooks stamp this frame's items with the number the lookups
    // compare against.
    ++frame_number;
    feed_pad_navigation(time, window_active);
    show_focus_on_first_press();
    ImGui::NewFrame();
    GImGui->TestEngineHookItems = true;
    if (capture_text)
        ImGui::LogToBuffer();
    draw_ui(width, height);
    if (capture_text) {
        // Copied before LogFinish, which empties the buffer. With capture off, text keeps the last
        // captured frame.
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
    }
    ImGui::Render();
}

// If several items share the label, the lowest ID wins, not the topmost. The pointer stays valid,
// but later frames rewrite what it points to.
const SeenItem* UiDriver::find(const std::string& label) const {
    for (const auto& entry : items)
        if (entry.second.frame == frame_number && entry.second.label == label)
            return &entry.second;
    return nullptr;
}

std::vector<const SeenItem*> UiDriver::find_all_raw(const std::string& raw_label) const {
    std::vector<const SeenItem*> found;
    for (const auto& entry : items)
        if (entry.second.frame == frame_number && entry.second.raw_label == raw_label)
            found.push_back(&entry.second);
    // The map is ordered by ID, which says nothing about position; tests index the result by place
    // on the page.
    std::sort(found.begin(), found.end(), [](const SeenItem* a, const SeenItem* b) { return a->rect.Min.y < b->rect.Min.y; });
    return found;
}

// A disc chosen in the last frame is looked at off the UI thread: one more
// frame shows its verdict, as the launcher's next frames do.
void UiDriver::frame_after_a_disc_look() {
    if (wait_for_disc_looks_first && slot_is_looking(chosen_disc_slot) || slot_is_looking(baserom_disc_slot))
        frame();
}

void UiDriver::click_at(ImVec2 point) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(point.x, point.y);
    // The move gets its own frame so the item is hovered before the press. Press and release are
    // separate frames because ordinary buttons act on release.
    frame();
    io.AddMouseButtonEvent(0, true);
    frame();
    io.AddMouseButtonEvent(0, false);
    frame();
    frame_after_a_disc_look();
}

int UiDriver::disabled(const std::string& label) const {
    const SeenItem* item = find(label);
    if (!item) {
        ADD_FAILURE() << "no item labelled \"" << label << "\" in the latest frame";
        return -1;
    }
    return item->disabled ? 1 : 0;
}

bool UiDriver::click(const std::string& label, float x_fraction) {
    const SeenItem* item = find(label);
    if (!item) {
        // A click on nothing must not pass for "nothing happened".
        ADD_FAILURE() << "no item labelled \"" << label << "\" in the latest frame";
        return false;
    }
    // Copied because the frames run by click_at rewrite the item. For a rect from x 100 to 300, a
    // fraction of 0.8 clicks at 260. A disabled item is clicked too, so true does not mean it
    // reacted.
    ImRect rect = item->rect;
    click_at(ImVec2(rect.Min.x + (rect.Max.x - rect.Min.x) * x_fraction, (rect.Min.y + rect.Max.y) / 2));
    return true;
}

void UiDriver::press_key(ImGuiKey key) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(key, true);
    frame();
    io.AddKeyEvent(key, false);
    frame();
    frame_after_a_disc_look();
}
