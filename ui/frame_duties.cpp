/*
 * Refreshes the status before a frame, even one skipped while minimised, runs auto-saving after
 * presenting, and saves dirty files at exit.
 */
#include "ui/frame_duties.h"

#include "config/save_policy.h"
#include "core/folder_status.h"
#include "core/launcher_state.h"
#include "imgui.h"

void before_frame() { refresh_status(); }

void before_frame_while_minimised() { refresh_status(); }

bool run_automation_duties() { return false; }

void after_present() { auto_save_pass(ImGui::GetTime()); }

void at_exit_before_shutdown() { save_dirty_files(); }
