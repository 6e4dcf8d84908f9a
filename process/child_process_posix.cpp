// Stand-in backend for native builds, where no Windows programs can run:
// every start fails, exactly like a missing program would.
#include "process/child_process.h"

bool run_child(ChildProcess&, const std::wstring&, const EnvironmentList&, bool, bool, LineHandler) { return false; }

void terminate_child(ChildProcess&) {}
