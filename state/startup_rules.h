// Pure rules of the start-up: where the port folder is, which version and
// mode this run has, which page opens first.
#pragma once

#include <functional>
#include <string>

#include "state/launcher_state.h"

// The first folder, from the executable's folder upwards, that holds
// setup\setup.ps1; the executable's folder when none does.
std::wstring find_root_dir(const std::wstring& exe_path, const std::function<bool(const std::wstring&)>& exists);

// First line of VERSION: up to the first CR or LF, nothing trimmed.
std::string version_from_text(const std::string& text);

// "switch" wins over "android"; the name is compared lower-cased.
LauncherMode mode_from_name(const std::string& name);

// ZB_LAUNCHER_PAGE read like atoi, clamped to the seven pages.
Page page_from_text(const std::string& text);

// x.exe -> x.exe.old, the name the self-update leaves the replaced exe under.
std::wstring old_exe_path(const std::wstring& exe_path);

// ZB_BENCH_LEAVE_OUT (scripts/bench.sh): a comma-separated list of the parts
// a measured start goes without ("banner", "cjk_font", "controllers"), to
// show what each one costs. True when `part` is one of them.
bool bench_leaves_out(const std::string& list, const std::string& part);
// The same for this run's ZB_BENCH_LEAVE_OUT.
bool bench_leaves_out(const std::string& part);
