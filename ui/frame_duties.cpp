#include "ui/frame_duties.h"

#include "config/save_policy.h"
#include "core/launcher_state.h"
#include "imgui.h"

void before_frame() {}

void before_frame_while_minimised() {}

bool run_automation_duties() { return false; }

void after_present() { auto_save_pass(ImGui::GetTime()); }

void at_exit_before_shutdown() { save_dirty_files(); }
