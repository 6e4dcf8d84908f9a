// "Save a support file" (About page): a snapshot of the launcher's state
// taken on the UI thread, the machine's facts and the files read on a thread
// of its own, and support\support-<date>-<time>.txt written whole.
#pragma once

#include <string>

// Starts a save unless one is under way.
void start_support_file();
// At exit: a support file being written is finished first.
void wait_for_support_file();

// What the About page shows: the outcome's line (empty before the first
// save), and whether the last save wrote its file.
struct SupportFileOutcome {
    bool busy = false;
    bool written = false;
    std::string line;
};
SupportFileOutcome support_file_outcome();

// The support folder (support\ in the port's folder), made when missing.
std::wstring support_folder();

// The new-issue page with the title and the short summary filled in.
std::string problem_report_url();

// "20261217-091500", local time.
std::string file_time_stamp();
