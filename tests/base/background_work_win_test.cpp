// Threads let go at once must not disturb the identity of any other thread:
// a thread whose first pthread call comes after such a start (the launcher's
// main thread at its first join) keeps its own id, and a join of a new
// thread works.
#include <windows.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "base/background_work.h"

namespace {

// The short thread's exit is slowed before pthreads' own exit hook (the
// callbacks run in section order, and pthreads' is in .CRT$XLF), which
// widens the moment between its work's return and its full end.
std::atomic<DWORD> slow_exit_thread{0};

void NTAPI slow_thread_exit(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_DETACH && GetCurrentThreadId() == slow_exit_thread.load())
        Sleep(40);
}

extern "C" __attribute__((section(".CRT$XLE"), used)) const PIMAGE_TLS_CALLBACK slow_exit_callback =
    slow_thread_exit;

// A thread pthreads has not seen yet, like the main thread before its first
// join: lets go of a short thread once that thread's work has returned,
// asks for its own id, starts and joins another thread, and asks again.
// (With std::thread(work) let go after the first Sleep, as the launcher did,
// the join fails with "Resource deadlock avoided" in the first round.)
DWORD WINAPI fresh_thread(void* argument) {
    std::string& problem = *static_cast<std::string*>(argument);
    std::atomic<bool> returned{false};
    run_in_background([&returned] {
        slow_exit_thread = GetCurrentThreadId();
        returned = true;
    });
    while (!returned)
        Sleep(1);
    Sleep(10);  // its work has returned and it is in its slowed exit
    pthread_t before = pthread_self();
    Sleep(60);  // the short thread has exited meanwhile
    std::thread other([] {});
    try {
        other.join();
    } catch (const std::system_error& e) {
        problem = std::string("join: ") + e.what();
        other.detach();
        return 0;
    }
    if (pthread_self() != before)
        problem = "the thread's id changed";
    return 0;
}

std::string first_problem(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        std::string problem;
        HANDLE thread = CreateThread(nullptr, 0, fresh_thread, &problem, 0, nullptr);
        if (!thread)
            return "CreateThread failed";
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        if (!problem.empty())
            return problem + " in round " + std::to_string(i + 1);
    }
    return "";
}

}  // namespace

TEST(BackgroundWork, RunsItsWork) {
    std::atomic<int> done{0};
    for (int i = 0; i < 20; ++i)
        run_in_background([&done] { done.fetch_add(1); });
    for (int waited = 0; done.load() < 20 && waited < 10000; waited += 10)
        Sleep(10);
    EXPECT_EQ(done.load(), 20);
}

// In a process of its own (a death test starts the tests' exe again), where
// pthreads keeps as few spare thread records as the launcher does at its
// start: in a process that has run other tests first, the record handed back
// twice is not the next one given out, and the fault does not show.
TEST(BackgroundWork, LeavesEveryOtherThreadItsIdentity) {
    EXPECT_EXIT(
        {
            std::string problem = first_problem(20);
            fprintf(stderr, "%s\n", problem.c_str());
            fflush(stderr);
            _exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
