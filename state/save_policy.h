// When the three configuration files are written: batched by the auto-save
// pass, all of them before the game starts and at exit.
#pragma once

// The pure decision of the auto-save pass: something is dirty and more than
// half a second of UI time has passed since the last pass.
bool auto_save_due(bool any_dirty, double now, double last_save_time);

// Once per frame after Present. The settings wait while the game runs.
void auto_save_pass(double now);
// Before the game starts and at exit: every dirty file, settings first.
void save_dirty_files();
