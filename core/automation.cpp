/*
 * Decides when the screenshot run may take its picture and whether an automated run was requested.
 */
#include "core/automation.h"

#include "core/launcher_state.h"

bool screenshot_due(int32_t frame_count, bool release_check_done) {
    // While the release check is still running, frame 599 is refused and frame 600 accepted.
    return frame_count >= 20 && (release_check_done || frame_count >= 600);
}

bool automation_requested() {
    return g_state.shot_request.set || g_state.test_request.set || g_state.install_request.set ||
           g_state.update_test_request.set;
}
