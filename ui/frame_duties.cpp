#include "ui/frame_duties.h"

#include "core/launcher_state.h"

void before_frame() {}

void before_frame_while_minimised() {}

bool run_automation_duties() { return false; }

void after_present() {}

void at_exit_before_shutdown() {}
