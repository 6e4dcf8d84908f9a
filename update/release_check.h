// Once per launcher start, a background thread asks the release host for the
// latest release; a newer one is stored for the pages. Every failure simply
// means no update is offered.
#pragma once

#include <string>

// The gate: no check when the raw settings text holds "update_check=0"
// anywhere (a plain byte search) or the launcher's version does not parse.
bool release_check_wanted(const std::string& settings_text, const std::string& launcher_version);

// Start-up: reads saves\settings.ini, and when the check is wanted marks
// release_check_done false and starts the detached check thread.
void start_release_check();
// The thread's body: one request, then the findings under release_mutex and
// release_check_done set true last.
void check_for_release();

// A request the check gave up on may still be closing on its own thread.
bool release_fetch_alive();
