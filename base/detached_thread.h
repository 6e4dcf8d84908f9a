// Work on a thread nobody waits for (a release check, a download, a support
// file, a file delete with retries).
#pragma once

#include <functional>

// Starts `work` on a new thread that is let go before the work begins. A
// thread let go only after it has ended hands its bookkeeping back twice
// under MinGW's pthreads (once when let go, once as it finishes exiting), and
// the next thread started then shares another thread's identity: a join
// fails with "Resource deadlock avoided", seen at the launcher's exit.
void start_detached_thread(std::function<void()> work);
