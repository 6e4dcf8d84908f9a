// Download and apply: the package is streamed to build\update on a detached
// thread, checked (size, digest, the zip's rules, and its signature where the
// port has release keys), then laid over the port folder on the same thread
// by the reader that checked it (package_apply). The UI thread polls
// update_state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/https_address.h"
#include "update/package_checks.h"

extern const char* const download_failed_message;     // no internet, a bad status, a short body
extern const char* const download_cancelled_message;
extern const char* const insecure_address_message;    // not an https address
extern const char* const not_a_release_zip_message;
// The Update page's muted line when the port has no launcher\release_keys.txt.
extern const char* const unsigned_release_hint;
// A release refused for its signature (the reason goes under it); names the release page.
std::string signature_refused_message();
std::wstring release_keys_path();
// The size or SHA-256 differs from the release text's; names the release page.
std::string package_mismatch_message();
// The release gives a digest that is not "sha256:" and 64 hex digits: nothing
// is downloaded; names the release page.
std::string unreadable_digest_message();
// The Update page's muted line for a release that gives no digest at all
// (older releases): applied as before, checked as a release zip only.
extern const char* const no_digest_hint;

// The downloaded package's zip check; it looks at `cancel` before each of
// its reads, so a Cancel ends it with the next one.
enum class PackageCheck { release_zip, not_a_release_zip, cancelled };
PackageCheck check_package(const std::wstring& path, const std::atomic<int32_t>& cancel, ReleaseZipFacts* facts);

// What one download needs, copied under release_mutex at its start.
struct DownloadJob {
    std::string url;
    int64_t asset_size = -1;
    std::string sha256_hex;
    bool digest_unreadable = false;
    std::string tag;            // the release asked for
    std::string package_name;   // its package's file name, which a signature names
    std::string signature_url;  // its .minisig asset (empty: none)
};

// Where the package comes from: one GET, then reads until 0 bytes. The real
// one is WinHTTP over TLS; tests put their own in.
struct PackageSource {
    std::function<bool(const HttpsAddress& address, uint32_t* status, std::string* content_length)> open;
    std::function<bool(char* buffer, size_t capacity, size_t* got)> read;
    // Why the last open or read failed, in words (optional).
    std::function<std::string()> failure;
    std::function<void()> close;
    // From the UI thread (Cancel, the exit): a read that waits returns at once.
    std::function<void()> abort;
};
PackageSource https_package_source();

// Does nothing without an address; otherwise state 1 and the thread starts.
void start_download();
// Streams and checks the package into update_download_path(); false with
// update_message set (and no file left) when it fails.
bool download_to_temporary(const DownloadJob& job, const PackageSource& source,
                           const PackageSource& signature_source = https_package_source(),
                           std::vector<ZipItem>* items = nullptr);
// The UI's Cancel: state 4 with the cancelled message at once, even while
// the thread still waits for a read; no apply starts after it.
void cancel_download();
// At exit, before the child waiters are let go: no apply starts from now on,
// and a running download is cancelled. True when no download thread is left
// after waiting up to `wait_ms`.
bool stop_update_for_exit(int wait_ms);
// Tests start again after an exit or a Cancel.
void reset_update_gate();
// A download thread is still running (waiting for the network).
bool download_thread_alive();
// At start: a package left by an earlier run (a crash mid-download, a failed
// apply) is deleted.
void remove_left_over_packages();
// The thread's body: the download, the checks, then the apply (state 2);
// finish_update turns its end into state 3 or 4.
void run_download(const DownloadJob& job, const PackageSource& source = https_package_source(),
                  const PackageSource& signature_source = https_package_source());
// UI thread, once per drawn frame: the end of this download's apply (or of
// going back) becomes state 3 (with the rebuild marker in PC mode) or 4.
void finish_update();
// The version an update left in build\update\previous ("" when none).
std::string kept_version();
// "Go back to <version>": the kept version laid back on a thread of its own,
// through the same states as an update (no network).
void start_going_back();
// The text of state 4 after a failed apply run: the newest non-empty line.
std::string apply_failure_message(const std::string& last_line);
// Writes the dirty configuration files, then starts the launcher's own exe
// again in the port folder. The caller quits whether or not it started.
bool restart_launcher();

std::wstring update_zip_path();
std::wstring update_download_path();  // the temporary name beside update.zip
