// Native test builds: no crash handler.
#include "support/crash_handler.h"
#include "support/crash_report.h"

void install_crash_handler() {}
void uninstall_crash_handler() {}
bool crash_handler_filter_is_ours() { return false; }
