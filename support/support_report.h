// What a player sends when asking for help: the support file's text from a
// snapshot of facts, the user's own name and profile path taken out of it,
// and the "Report a problem" address with a title and summary filled in.
// Nothing here reads the machine or sends anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/machine_facts.h"

// A crash report found in support\: its file name and text.
struct CrashReportFile {
    std::string name, text;
};

struct SupportFacts {
    std::string written_at;  // "2026-12-17 22:31:05 (UTC+01:00)", the first line after the title
    std::vector<CrashReportFile> crash_reports;
    std::string launcher_version, mode;
    bool game_built = false, disc_in_baserom = false, setup_script_present = false;
    MachineFacts machine;  // Windows, Wine, processor, memory, free space, the user to take out
    std::string graphics_card, feature_level;
    std::string chosen_disc, chosen_disc_check;    // path, and the disc check's line
    std::string chosen_disc_sha1, baserom_disc_sha1;  // the whole image's, when the check made it
    std::string baserom_disc, baserom_disc_check;
    std::string chosen_disc_id, baserom_disc_id;   // the header's first six bytes
    uint64_t chosen_disc_size = 0, baserom_disc_size = 0;
    std::vector<std::string> controllers;
    std::vector<std::string> log_lines;  // the launcher's log
    std::string setup_log, settings_ini, controls_ini, mods_ini;  // whole texts
    std::string port_folder;          // redacted with the rest
    std::string last_setup_command;   // build\launcher\last_setup.txt: kept across restarts
    int window_width = 0, window_height = 0;
    std::string save_backups;  // how many, the newest's time and reason, the space: never their contents
    std::string kept_version;  // the version an update kept for "Go back" (empty: none)
    float ui_scale = 1.0f;
};

// "crash-20261217-223105.txt: 2026-12-17 22:31:05, 0xC0000005 (an access
// violation)": the time from the name, the code from the text's line.
std::string crash_report_summary(const CrashReportFile& report);

// The support file, UTF-8 with CRLF line ends: the time it was written, the
// facts by section, the crash reports in support\, the
// last 500 log lines, the last 200 lines of setup.log and the three
// configuration files, then redacted with the machine's profile and user name.
std::string support_text(const SupportFacts& facts);

// Every spelling of the profile folder (any letter case, "/" for "\") as
// %USERPROFILE%, then the user name and any account folder's name as
// <user>, as whole words in any letter case (see redaction.h).
std::string redact_user(const std::string& text, const std::string& profile, const std::string& user);
// What the support file and the problem address take out for these facts:
// the profile and its short form, the user name and the Linux logins.
struct PersonalNames;
PersonalNames personal_names_of(const MachineFacts& facts);

// The last `count` lines of a text (LF or CRLF), without their line ends.
std::vector<std::string> last_lines(const std::string& text, size_t count);

// "support-20261217-091500.txt" from the stamp "20261217-091500".
std::string support_file_name(const std::string& stamp);

// The release host's new-issue page with title and body filled in, each
// URL-encoded; the body is cut (at a whole character) so the address stays
// within `max_length` characters.
std::string problem_report_address(const std::string& new_issue_page, const std::string& title,
                                   const std::string& body, size_t max_length = 6000);
// The summary it carries: version, mode, Windows or Wine version, the last
// failing lines of the log, and the reminder to attach the support file.
std::string problem_summary(const SupportFacts& facts, size_t failing_lines = 10);
