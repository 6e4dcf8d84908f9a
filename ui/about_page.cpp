// Page 5: version, update notice, help links, the rebuild, licences.
#include "ui/about_page.h"

#include <string>

#include "base/addresses.h"
#include "base/paths.h"
#include "base/platform.h"
#include "imgui.h"
#include "process/setup_commands.h"
#include "state/launcher_state.h"
#include "state/setup_run.h"
#include "support/support_file.h"
#include "ui/fonts.h"
#include "base/text.h"
#include "ui/outside_windows.h"
#include "ui/shell_actions.h"
#include "ui/page_shell.h"
#include "ui/update_page.h"
#include "ui/widgets.h"

// Draws from the current state anew each frame, so the notices and buttons come and go with the
// values read here. The width is left unnamed because nothing in the body needs it.
void draw_about_page(float) {
    section_header("ZARVEL BRIMLET NATIVE PORT");
    ImGui::Text("Version: %s",
                g_state.launcher_version.empty() ? "development build" : g_state.launcher_version.c_str());
    // An empty string means no notice; one copy is both tested and drawn, so the two see the same
    // version.
    std::string latest = copy_latest_version();
    if (!latest.empty()) {
        ImGui::TextColored(colours::accent, "Update available: %s", latest.c_str());
        ImGui::SameLine();
        if (ImGui::Button("See what's new"))
            open_page_by_button(Page::update);
    }
    const std::string& kept = version_to_go_back_to();
    if (!kept.empty()) {
        // Reached from here too: the Update page is in the sidebar only while a newer release is known.
        ImGui::TextColored(colours::muted, "The version before the last update, %s, is kept.", visible_text(kept).c_str());
        ImGui::SameLine();
        if (ImGui::Button(("Go back to " + visible_text(kept) + "...").c_str()))
            open_page_by_button(Page::update);
    }
    ImGui::TextWrapped("A fan-made native port, built on your PC from your own disc. Not affiliated with VARNEK or "
                       "Nintendo. This launcher contains no game code or data.");
    ImGui::Spacing();

    section_header("HELP");
    if (ImGui::Button("Project page"))
        open_outside(utf8_to_utf16(project_page_url()));
    ImGui::SameLine();
    report_problem_button();
    ImGui::SameLine();
    if (ImGui::Button("Open the game folder"))
        open_outside(port_folder());
    problem_address_line();
    // One copy serves the whole block, so the button, the line and its colour agree within a
    // frame. A save started below shows from the next frame on.
    SupportFileOutcome support = support_file_outcome();
    ImGui::BeginDisabled(support.busy);
    if (ImGui::Button("Save a support file"))
        start_support_file();
    // Closes the BeginDisabled above, which was pushed even with `busy` false, so this call takes
    // no condition.
    ImGui::EndDisabled();
    if (!support.line.empty()) {
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        // The line goes through "%s" so that a percent sign in it is printed, not read as a
        // format.
        ImGui::TextColored(support.written ? colours::ok : colours::error, "%s", support.line.c_str());
        if (support.written && ImGui::Button("Open the support folder"))
            open_outside(support_folder());
    }
    hint_text("For a bug report, save a support file and attach it: it holds the launcher's log, setup.log, your "
              "settings and this PC's facts, with your user name taken out. From the game, attach "
              "zarvelbrimlet.log from the game folder (or use F1 > About > Save a bug report in the game).");
    ImGui::Spacing();

    // The rebuild is a PC build; an installer's build is its own BUILD AND INSTALL.
    if (g_state.mode == Launcher) {
        section_header("REBUILD");
        hint_text("Builds the game again from the disc image in baserom\\ (after an update of the port).");
        // All three must hold: an image in baserom, a launcher that isn't busy and no update. With
        // an image there but an update under way, !(true && true && false) is true and the button
        // is greyed.
        ImGui::BeginDisabled(!(g_state.disc_in_baserom && !launcher_busy() && !update_in_progress()));
        if (ImGui::Button("Rebuild the game")) {
            g_state.page = Page::play;  // where the progress shows
            // The rest of this page is still drawn in this frame, so the EndDisabled below is
            // reached after a press too.
            rebuild_from_baserom();
        }
        ImGui::EndDisabled();
        ImGui::Spacing();
    }

    section_header("LICENSES");
    hint_text(licences_line(g_state.fallback_fonts_in_use));
}
