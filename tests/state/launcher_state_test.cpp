// The rules of the launcher state itself: what holds the build and the game
// back while an update is under way.
#include <gtest/gtest.h>

#include "state/launcher_state.h"

TEST(LauncherState, AnUpdateUnderWayHoldsTheBuildAndTheGameBack) {
    const struct {
        UpdateState state;
        bool in_progress;
    } cases[] = {
        {UpdateState::idle, false},        {UpdateState::downloading, true}, {UpdateState::applying, true},
        {UpdateState::applied, false},     {UpdateState::failed, false},
    };
    for (const auto& c : cases) {
        g_state.update_state = c.state;
        EXPECT_EQ(update_in_progress(), c.in_progress) << (int)c.state;
    }
    g_state.update_state = UpdateState::idle;
}
