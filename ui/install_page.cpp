// Page 0 of the Switch and Android installers: the numbered form (disc, SD
// card or phone, icon), the build's progress, and what to do next.
#include "ui/install_page.h"

#include <algorithm>
#include <string>

#include "base/addresses.h"
#include "base/platform.h"
#include "imgui.h"
#include "process/sd_cards.h"
#include "state/launcher_state.h"
#include "state/phone_watch.h"
#include "state/setup_run.h"
#include "ui/disc_row.h"
#include "ui/finder.h"
#include "ui/outside_windows.h"
#include "ui/reading_order.h"
#include "ui/focus_road.h"
#include "ui/page_shell.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

namespace {

// Shown both as the closed combo's text and as its last entry, so the two cannot drift apart.
const char* const dont_copy = "Don't copy (keep it in build\\switch\\)";

// A file picker's row: the button, then the chosen path (shortened) or `none`.
void path_row(const char* button, FinderKind kind, std::wstring& path, size_t limit, const char* none) {
    picker_button(button, kind, &path);
    // Called straight after each control, before anything else is drawn, so that it is the button
    // that gets a place in the order and not the path text beside it.
    reading_order_item();
    ImGui::SameLine();
    // The shortened string is a temporary that lives until the end of this statement, long enough
    // for ImGui to read it. Keeping its c_str() in a variable would leave a dangling pointer.
    ImGui::TextUnformatted(path.empty() ? none : shorten_path(path, limit).c_str());
}

void disc_block() {
    section_header("1. YOUR DISC IMAGE");
    ImGui::TextWrapped("Zarvel Brimlet (USA), K4WM2T (.iso). The game is built on this PC from it: 10-40 minutes the "
                       "first time.");
    disc_image_row(34);
    ImGui::Spacing();
}

// Runs on every frame while the form is shown, so it drives the phone check as well as drawing it:
// start once, poll each frame, then show the result.
void phone_block() {
    section_header("2. YOUR PHONE");
    ImGui::TextWrapped("64-bit Android 11 or newer with Vulkan. Turn on USB debugging (Settings > About phone > tap "
                       "Build number 7 times; then Developer options > USB debugging), connect the phone by USB and "
                       "tap Allow when it asks.");
    // Looked at as the page opens and on "Look again": the build takes long,
    // the player should know before it whether it can install.
    double now = ImGui::GetTime();
    // Only the not_checked state starts a look by itself. Later ones come from the button, so an
    // unsuccessful look is not repeated on every frame.
    if (g_state.phone_check.seen == PhoneSeen::not_checked)
        start_phone_check(now);
    poll_phone_check(now);
    const PhoneCheck& phone = g_state.phone_check;
    ImGui::PushStyleColor(ImGuiCol_Text, phone.seen == PhoneSeen::connected ? colours::ok : colours::accent);
    ImGui::TextWrapped("%s", phone_line(phone, g_state.install_on_phone).c_str());
    ImGui::PopStyleColor();
    // Greyed out during a check, so the button cannot start a second one on top of it.
    ImGui::BeginDisabled(phone.seen == PhoneSeen::checking);
    if (ImGui::Button("Look again"))
        start_phone_check(now);
    ImGui::EndDisabled();
    reading_order_item();
    ImGui::Checkbox("Install on the connected phone", &g_state.install_on_phone);
    reading_order_item();
    hint_text("Also copies your disc image to the phone (about a minute over USB).");
    // Checkbox returns true on any change, so the second test limits the jump to ticking.
    // Unticking leaves the focus where it is.
    if (ImGui::Checkbox("I accept the Android SDK License", &g_state.accept_android_license) &&
        g_state.accept_android_license)
        ask_focus(FocusStep::main_button);
    reading_order_item();
    // Has to stand before "Read it" is drawn, since the focus goes to the item drawn last.
    focus_if_asked(FocusStep::licence);
    ImGui::SameLine();
    if (ImGui::SmallButton("Read it"))
        open_outside(utf8_to_utf16(android_license_url()));
    reading_order_item();
    hint_text("The first build downloads about 1.1 GB of Android tools (8 GB free space needed).");
}

// An empty sd_root stands for not copying to a card. The combo, the warning and the disc checkbox
// below all read it that way, as does next_steps after the build.
void sd_card_block(float column) {
    section_header("2. SD CARD");
    ImGui::TextWrapped("Put your Switch's SD card in this PC. The game goes to /switch/zarvelbrimlet/.");
    const ImGuiStyle& style = ImGui::GetStyle();
    // Room for the two buttons to the right of the combo: both labels, padding on both sides of
    // each, and the two gaps. Labels of 55 and 60 with padding and spacing of 8 take 163, which
    // leaves 337 of a 500 column. A narrow column still gives the combo 80.
    float buttons = ImGui::CalcTextSize("Refresh").x + ImGui::CalcTextSize("Other...").x + 4 * style.FramePadding.x +
                    2 * style.ItemSpacing.x;
    ImGui::SetNextItemWidth(std::max(80.0f, column - buttons));
    std::string preview = g_state.sd_root.empty() ? dont_copy : utf16_to_utf8(g_state.sd_root);
    // The entries are drawn only while the list is open, and EndCombo may be called only when
    // BeginCombo returned true.
    if (ImGui::BeginCombo("##sd", preview.c_str())) {
        for (const std::wstring& root : g_state.sd_candidates) {
            std::string label = utf16_to_utf8(root) + "  (Switch SD card)";
            if (ImGui::Selectable(label.c_str(), root == g_state.sd_root))
                g_state.sd_root = root;
        }
        if (ImGui::Selectable(dont_copy, g_state.sd_root.empty()))
            g_state.sd_root.clear();
        ImGui::EndCombo();
    }
    reading_order_item();
    ImGui::SameLine();
    if (ImGui::Button("Refresh"))
        scan_sd_cards();
    reading_order_item();
    ImGui::SameLine();
    picker_button("Other...", FinderKind::sd_folder);
    reading_order_item();
    // The item drawn last is "Other...", so that button takes the focus for the SD card step, not
    // the combo.
    focus_if_asked(FocusStep::sd_card);
    // The warning needs both to be empty: a root that is already set silences it even when the
    // scan lists no card.
    if (g_state.sd_candidates.empty() && g_state.sd_root.empty())
        ImGui::TextColored(colours::error, "No Switch SD card found. Insert it and press Refresh.");
    // The choice is hidden without a card but keeps its value, so it comes back as it was when a
    // card is picked again.
    if (!g_state.sd_root.empty()) {
        ImGui::Checkbox("Copy the disc image too", &g_state.copy_disc_to_sd);
        reading_order_item();
        hint_text("1.4 GB; needed once (skipped if it is already on the card).");
    }
}

void next_steps() {
    section_header("NEXT");
    if (g_state.mode == SwitchInstaller) {
        // Without a card nothing was copied there, so the copying by hand comes before the
        // numbered steps.
        if (g_state.sd_root.empty())
            ImGui::TextWrapped("Copy build\\switch\\zarvelbrimlet.nro and your disc image to /switch/zarvelbrimlet/ on "
                               "the SD card.");
        ImGui::TextWrapped("1. Eject the SD card and put it in the Switch.");
        ImGui::TextWrapped("2. Hold R while starting any game to open the Homebrew Menu, then start Zarvel Brimlet.");
        if (g_state.home_icon)
            ImGui::TextWrapped("3. HOME-screen icon: install NSP\\ZarvelBrimlet-HOME-icon.nsp with DBI or Goldleaf.");
        hint_text("In game: hold Minus for the settings menu.");
    } else {
        ImGui::TextWrapped("%s", g_state.install_on_phone
                                     ? "Start Zarvel Brimlet from the phone's app list (if the log above says it was "
                                       "installed)."
                                     : "Install the APK from build\\android\\ with adb, or run this again with the "
                                       "phone connected.");
        hint_text("Touch controls on screen or any controller. The top-left button opens the settings menu.");
    }
}

// Takes the state draw_install_page has read instead of loading it again, so both columns show the
// same stage of the build.
void icon_block(int32_t state) {
    section_header("3. ICON (OPTIONAL)");
    // The icon choices can be changed only before a build. The block ends above "Try again", which
    // has to stay pressable after a failure or a stop.
    ImGui::BeginDisabled(state != Idle);
    ImGui::Checkbox("Use my own picture", &g_state.use_own_icon);
    reading_order_item();
    // Unticking hides the row but keeps the picked path, and the footer asks for a picture only
    // while the box is ticked.
    if (g_state.use_own_icon)
        path_row("Pick picture...", FinderKind::picture, g_state.icon_path, 30, "none");
    hint_text("Otherwise the game's memory card picture. Square pictures of 256 x 256 or more look best.");
    if (g_state.mode == SwitchInstaller) {
        ImGui::Spacing();
        ImGui::Checkbox("Make a HOME-screen icon", &g_state.home_icon);
        reading_order_item();
        hint_text("Starts the game from the HOME menu, without holding R.");
        if (g_state.home_icon) {
            path_row("Pick prod.keys...", FinderKind::prod_keys, g_state.prod_keys_path, 30, "none");
            hint_text("Needs your console's prod.keys (dumped with Lockpick_RCM; read on this PC only, never copied), "
                      "and DBI or Goldleaf plus up-to-date sigpatches to install the icon on the console.");
        }
    }
    ImGui::EndDisabled();
    if (state == Failed || state == Stopped) {
        ImGui::Spacing();
        if (state == Failed)
            ImGui::TextColored(colours::error, "Something went wrong: the messages on the left say what. setup.log in "
                                               "this folder has all of them (attach it to a bug report).");
        else
            ImGui::TextColored(colours::muted, "The build was stopped. Its messages so far are on the left.");
        if (ImGui::Button("Try again")) {
            // Both resets are needed: the footer returns to its checks and "Ready to build" only
            // when the state is Idle and the status text is empty. The form itself comes back on
            // the next frame, as this one goes on with the state it has read.
            g_state.setup_state = Idle;  // the choices stay; so does the failed run's log
            g_state.status_text.clear();
        }
        reading_order_item();
    }
}

}  // namespace

// The left column holds the form or the build's progress, the right one the icon choices or the
// next steps. Each group, wrap position and reading order opened here is closed again on every
// path.
void draw_install_page(float available_width) {
    bool two_columns = page_has_two_columns(available_width, g_state.ui_scale);
    // The 40 is the gap between the columns: a width of 1040 gives two columns of 500.
    float column = two_columns ? (available_width - 40) / 2 : available_width;
    int32_t state = g_state.setup_state.load();
    reading_order_begin();
    ImGui::BeginGroup();
    // The wrap position counts from the window's edge, not from the cursor, so each column adds
    // its own start to its width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    crash_notice_line();
    // A finished, failed or stopped build keeps its panel too, so its messages stay readable until
    // the state is Idle again.
    if (state != Idle) {
        progress_panel(column, "BUILDING");
    } else {
        disc_block();
        if (g_state.mode == AndroidInstaller)
            phone_block();
        else
            sd_card_block(column);
    }
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    if (two_columns)
        ImGui::SameLine(0, 40);
    else
        ImGui::Spacing();  // a narrow page: the right column under the left
    // Controls from here on belong to the second column, also on a narrow page where it is drawn
    // below the first.
    reading_order_column(1);
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    if (state == Succeeded)
        next_steps();
    else
        icon_block(state);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    reading_order_end();
}
