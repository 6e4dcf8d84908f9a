// When the frame loop rests: only with nothing new, nothing moving and no
// run that counts frames; and what counts as moving by itself.
#include <gtest/gtest.h>

#include "state/launcher_state.h"
#include "ui/rest_policy.h"

// Checks how long the frame loop may wait and what keeps it awake. rest_wait_ms turns a set of
// facts into a wait, and launcher_animating tells from g_state whether something moves. Both get
// the time passed in, so no test has to sleep.
TEST(RestPolicy, TheLoopRestsOnlyWhenNothingIsNewOrMoving) {
    struct Case {
        const char* what;
        RestFacts facts;
        int wait;
    };
    const Case cases[] = {
        {"nothing for a while", {10.0, 5.0, false, false}, idle_wait_ms},
        {"input just now: hover and tooltips settle", {10.0, 9.8, false, false}, 0},
        {"input just past the settling time", {10.0, 10.0 - settle_seconds - 0.01, false, false}, idle_wait_ms},
        {"something moves by itself", {10.0, 5.0, true, false}, 0},
        {"a run that counts frames", {10.0, 5.0, false, true}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rest_wait_ms(c.facts), c.wait) << c.what;
}

TEST(RestPolicy, ADownloadADiscCheckOrTheBannersFadeMoveByThemselves) {
    const double now = 100;
    // Starts with nothing moving, then switches on one thing at a time. An arrival at -1e9 lies so
    // far back that the banner's fade is long over.
    g_state.banner_pending = false;
    g_state.banner_arrived_at = -1e9;
    g_state.update_state = UpdateState::idle;
    g_state.disc_check.status = DiscStatus::none;
    EXPECT_FALSE(launcher_animating(now));
    g_state.update_state = UpdateState::downloading;
    EXPECT_TRUE(launcher_animating(now));
    g_state.update_state = UpdateState::applying;
    EXPECT_TRUE(launcher_animating(now));
    g_state.update_state = UpdateState::idle;
    g_state.disc_check.status = DiscStatus::checking;
    EXPECT_TRUE(launcher_animating(now));
    g_state.disc_check.status = DiscStatus::none;
    g_state.banner_pending = true;
    EXPECT_TRUE(launcher_animating(now));
    g_state.banner_pending = false;
    g_state.banner_arrived_at = now - 0.1;  // fading in
    EXPECT_TRUE(launcher_animating(now));
    // Two seconds after the arrival the fade has ended, so the loop may rest again.
    g_state.banner_arrived_at = now - 2;
    EXPECT_FALSE(launcher_animating(now));
}
