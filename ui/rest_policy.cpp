/*
 * Computes how long the frame loop may wait from plain facts, and reads the launcher's state to
 * tell whether something is moving.
 */
#include "ui/rest_policy.h"

#include "imgui.h"
#include "state/launcher_state.h"
#include "ui/finder.h"
#include "ui/page_shell.h"

// With the last input at 10.0 s, a call at 10.5 gives 0 and one at 10.7 gives 250.
int rest_wait_ms(const RestFacts& facts) {
    if (facts.never_rest || facts.animating || facts.now - facts.last_input < settle_seconds)
        return 0;
    return idle_wait_ms;
}

bool launcher_animating(double now) {
    if (update_in_progress() || g_state.disc_check.status == DiscStatus::checking)
        return true;
    if (g_state.page == Page::update && g_state.release_check.load() == ReleaseCheck::checking)
        return true;
    if (finder_open() && (finder_listing_in_progress() || finder_search_running()))
        return true;
    if (g_state.banner_pending || now - g_state.banner_arrived_at < banner_fade_seconds + 0.1)
        return true;
    return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
}
