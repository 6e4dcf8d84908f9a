#include "update/download_apply.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "base/addresses.h"
#include "base/background_work.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"
#include "hashes/sha256.h"
#include "process/setup_commands.h"
#include "state/launcher_state.h"
#include "state/save_policy.h"
#include "state/setup_run.h"
#include "update/download_failures.h"
#include "update/download_length.h"
#include "update/https_address.h"
#include "update/package_checks.h"
#include "update/package_apply.h"
#include "update/package_stream.h"
#include "update/release_signature.h"
#include "update/release_text.h"
#include "update/version.h"
#include "update/update_os.h"

const char* const download_failed_message = "The download failed (no internet, or GitHub did not answer).";
const char* const download_cancelled_message = "Download cancelled.";
const char* const insecure_address_message =
    "The download address is not an https address; get the update from the release page.";
const char* const not_a_release_zip_message = "The download is not a release zip.";
const char* const no_digest_hint = "The release gives no checksum of this package: it is checked only as a release zip.";
const char* const unsigned_release_hint = "This release is not signed.";

std::string package_mismatch_message() {
    return "The download does not match the release (size or checksum); get the update from the release page: " +
           latest_release_page_url();
}

std::string unreadable_digest_message() {
    return "The release gives a checksum of this package that the launcher cannot read, so it is not applied; get the "
           "update from the release page: " +
           latest_release_page_url();
}

std::string signature_refused_message() {
    return "The release is not signed as this port's releases must be (launcher\\release_keys.txt), so it is not "
           "applied; get the update from the release page: " +
           latest_release_page_url();
}

std::wstring release_keys_path() { return root_path(L"launcher\\release_keys.txt"); }

std::wstring update_zip_path() { return root_path(L"build\\update\\update.zip"); }
std::wstring update_download_path() { return root_path(L"build\\update\\update.zip.download"); }

namespace {

const size_t chunk_size = 262144;
const size_t signature_limit = 4096;  // a minisign signature is about 400 bytes

// The download thread and the UI thread meet here: a Cancel the UI has
// already shown, and the exit, which must find no apply run starting.
struct UpdateGate {
    std::mutex mutex;
    bool cancel_shown = false;   // the UI published "Download cancelled."
    bool shutting_down = false;  // the launcher is closing: no apply starts
    std::atomic<bool> thread_alive{false};
    std::function<void()> abort;  // the running download's, under the mutex
    bool start_pending = false;    // pressed while a cancelled thread still ended: UI thread only
    // The launcher's own apply (or going back) on the download thread:
    // 0 running, 1 done, 2 failed with apply_failure; read by finish_update.
    std::atomic<int> apply_result{0};
    std::string apply_failure;      // written before apply_result
    std::string applied_version;    // the version now in place, written before apply_result
};

UpdateGate& gate() {
    static UpdateGate instance;
    return instance;
}

void fail_locked(const std::string& message, const std::string& reason = "") {
    if (gate().cancel_shown)
        return;  // the UI told the outcome already, and reads the message now
    if (!reason.empty())
        append_log_line(g_state.log, "The update failed: " + reason + ".");
    g_state.update_reason = reason;
    g_state.update_message = message;  // before the state, which publishes it
    g_state.update_state.store(UpdateState::failed);
}

void fail(const std::string& message, const std::string& reason = "") {
    std::lock_guard<std::mutex> lock(gate().mutex);
    fail_locked(message, reason);
}

// A failed download leaves no package behind, nor one of an earlier run.
void remove_packages() {
    delete_file(update_download_path());
    delete_file(update_zip_path());
}

void fail_transfer(const std::string& reason) {
    if (g_state.download_cancel.load())
        fail(download_cancelled_message);
    else
        fail(download_failed_message, reason);
}

}  // namespace

PackageSource https_package_source() {
    // The download thread opens, reads and closes; a Cancel on the UI thread
    // aborts, and whatever the thread waits for fails within moments. The
    // lock keeps an abort off a response being freed.
    struct Shared {
        std::mutex lock;
        HttpsResponse* response = nullptr;
        std::atomic<bool> aborted{false};  // also ends a wait for the answer
        std::string open_failure;          // why the request got no answer
    };
    auto shared = std::make_shared<Shared>();
    PackageSource source;
    source.open = [shared](const HttpsAddress& address, uint32_t* status, std::string* content_length) {
        HttpsGet get;
        get.host = address.host;
        get.port = address.port;
        get.path = address.path;
        get.user_agent = L"zarvel-brimlet-recomp-update";
        get.resolve_ms = 10000;
        get.connect_ms = 10000;
        get.send_ms = 15000;
        get.receive_ms = 30000;
        get.cancel = &shared->aborted;
        std::string why;
        HttpsResponse* response = https_get(get, status, content_length, &why);
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->response = response;
        shared->open_failure = why;
        return response != nullptr;
    };
    source.failure = [shared] {
        std::lock_guard<std::mutex> hold(shared->lock);
        return shared->response ? https_failure(shared->response) : shared->open_failure;
    };
    source.read = [shared](char* buffer, size_t capacity, size_t* got) {
        return https_read(shared->response, buffer, capacity, got);
    };
    source.close = [shared] {
        std::lock_guard<std::mutex> hold(shared->lock);
        https_close(shared->response);
        shared->response = nullptr;
    };
    source.abort = [shared] {
        shared->aborted.store(true);
        std::lock_guard<std::mutex> hold(shared->lock);
        https_abort(shared->response);
    };
    return source;
}

StreamLimits stream_limits(const DownloadJob& job) {
    StreamLimits limits;
    limits.max_bytes = job.asset_size >= 0 ? job.asset_size : unstated_size_limit;
    return limits;
}

PackageCheck check_package(const std::wstring& path, const std::atomic<int32_t>& cancel, ReleaseZipFacts* facts) {
    uint64_t size = 0;
    if (!file_size(path, &size))
        return PackageCheck::not_a_release_zip;
    // Every read of the check looks at Cancel first: a long check (every
    // entry is inflated) ends with the next read, and a new press of
    // DOWNLOAD AND INSTALL starts a new download at once.
    bool zip = is_release_zip(size, [&](uint64_t offset, size_t count, std::string* bytes) {
        return !cancel.load() && read_file_at(path, offset, count, bytes);
    }, facts);
    if (cancel.load())
        return PackageCheck::cancelled;
    return zip ? PackageCheck::release_zip : PackageCheck::not_a_release_zip;
}

namespace {

// The small .minisig asset, read whole into memory (never past signature_limit).
bool fetch_signature(const std::string& url, const PackageSource& source, std::string* text, std::string* why) {
    HttpsAddress address;
    if (!split_https_address(url, &address)) {
        *why = "the address of its signature is not an https address";
        return false;
    }
    uint32_t status = 0;
    std::string length;
    if (!source.open(address, &status, &length)) {
        *why = "its signature could not be downloaded" +
               (source.failure && !source.failure().empty() ? " (" + source.failure() + ")" : std::string());
        return false;
    }
    bool ok = status == 200;
    if (!ok)
        *why = "the host answered with status " + std::to_string(status) + " for its signature";
    char buffer[1024];
    while (ok) {
        size_t got = 0;
        if (!source.read(buffer, sizeof buffer, &got)) {
            *why = "its signature could not be downloaded";
            ok = false;
        } else if (got == 0) {
            break;
        } else if (text->size() + got > signature_limit) {
            *why = "its signature is longer than any minisign signature";
            ok = false;
        } else {
            text->append(buffer, got);
        }
    }
    source.close();
    return ok;
}

// With launcher\release_keys.txt in the port, only a package with a good
// signature by one of its keys, for this release's tag and package name and
// newer than this launcher, goes on; `why` says what is wrong. Without the
// file, every package goes on (its digest and the zip rules still hold).
bool signature_allows(const DownloadJob& job, const PackageSource& signature_source, std::string* message,
                      std::string* why) {
    if (!path_exists(release_keys_path()))
        return true;
    *message = signature_refused_message();
    std::vector<ReleaseKey> keys;
    int bad_line = 0;
    if (!read_release_keys(read_whole_file(release_keys_path()), &keys, &bad_line) || keys.empty()) {
        *why = bad_line > 0 ? "line " + std::to_string(bad_line) + " of launcher\\release_keys.txt is not a minisign public key"
                            : "launcher\\release_keys.txt holds no key";
        return false;
    }
    if (job.signature_url.empty()) {
        *why = "the release has no signature (" + job.package_name + ".minisig)";
        return false;
    }
    std::string text;
    if (!fetch_signature(job.signature_url, signature_source, &text, why))
        return false;
    Minisig signature;
    if (!read_minisig(text, &signature)) {
        *why = signature_refusal(SignatureVerdict::unreadable, signature, job.tag, job.package_name);
        return false;
    }
    std::string prehash;
    if (!package_prehash(update_download_path(), &prehash)) {
        *why = "the package could not be read back";
        return false;
    }
    SignatureVerdict verdict = check_signature(signature, keys, prehash, job.tag, job.package_name);
    if (verdict != SignatureVerdict::good) {
        *why = signature_refusal(verdict, signature, job.tag, job.package_name);
        return false;
    }
    Version signed_version, current;
    if (!parse_version(job.tag, &signed_version) || !parse_version(g_state.launcher_version, &current) ||
        !version_newer(signed_version, current)) {
        *why = "it is signed for version " + visible_text(job.tag) + ", which is not newer than this launcher's " +
               visible_text(g_state.launcher_version);
        return false;
    }
    return true;
}

}  // namespace

bool download_to_temporary(const DownloadJob& job, const PackageSource& source, const PackageSource& signature_source,
                           std::vector<ZipItem>* items) {
    HttpsAddress address;
    if (!split_https_address(job.url, &address)) {
        fail(has_https_scheme(job.url) ? download_failed_message : insecure_address_message);
        return false;
    }
    uint32_t status = 0;
    std::string length_text;
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        gate().abort = source.abort;
    }
    auto forget_abort = [] {
        std::lock_guard<std::mutex> lock(gate().mutex);
        gate().abort = nullptr;
    };
    bool opened = source.open(address, &status, &length_text);
    // A Cancel that came as the open ended: looked at once more here.
    if (!opened || g_state.download_cancel.load()) {
        forget_abort();
        if (opened)
            source.close();
        remove_packages();
        fail_transfer(!opened && source.failure ? source.failure() : "");
        return false;
    }
    int64_t content_length = parse_content_length(length_text);
    g_state.download_total.store(content_length);
    // Longer than the release says (or past 2 GiB): not a byte of it is read.
    bool acceptable = content_length_acceptable(content_length, job.asset_size);
    WriteStream* file = status == 200 && acceptable ? open_write_stream(update_download_path()) : nullptr;
    if (!file) {
        forget_abort();
        source.close();
        remove_packages();
        std::string why = status != 200   ? "the host answered with status " + std::to_string(status)
                          : !acceptable   ? "the host announced " + std::to_string(content_length) + " bytes, " +
                                              (job.asset_size >= 0 ? "more than the " + std::to_string(job.asset_size) +
                                                                         " the release states"
                                                                   : std::string("past the 2 GiB bound"))
                                          : "build\\update\\update.zip.download could not be made";
        fail_transfer(why);
        return false;
    }
    Sha256 hash;
    StreamEnd end = stream_body(
        source.read,
        [&](const char* bytes, size_t count) {
            sha256_update(hash, bytes, count);
            return write_stream(file, bytes, count);
        },
        content_length, g_state.download_bytes, g_state.download_cancel, chunk_size, stream_limits(job));
    forget_abort();
    source.close();
    bool closed = close_write_stream(file);
    std::string actual = sha256_hex(hash);
    if (end != StreamEnd::complete || !closed) {
        remove_packages();
        std::string why = end == StreamEnd::read_failed && source.failure ? source.failure() : "";
        if (why.empty())
            why = end != StreamEnd::complete
                      ? stream_end_reason(end, g_state.download_bytes.load(), content_length, job.asset_size)
                      : stream_end_reason(StreamEnd::write_failed, 0, 0, 0);
        fail_transfer(why);
        return false;
    }
    int64_t length = g_state.download_bytes.load();
    if (!package_matches(length, content_length, job.asset_size, job.sha256_hex, actual)) {
        remove_packages();
        std::string why = job.asset_size >= 0 && length != job.asset_size
                              ? "the package is " + std::to_string(length) + " bytes; the release states " +
                                    std::to_string(job.asset_size)
                          : content_length > 0 && length != content_length
                              ? "the package is " + std::to_string(length) + " bytes; the host announced " +
                                    std::to_string(content_length)
                              : "its SHA-256 is " + actual + "; the release gives " + job.sha256_hex;
        fail(package_mismatch_message(), why);
        return false;
    }
    ReleaseZipFacts facts;
    PackageCheck checked = check_package(update_download_path(), g_state.download_cancel, &facts);
    if (checked != PackageCheck::release_zip) {
        remove_packages();
        if (checked == PackageCheck::cancelled)
            fail(download_cancelled_message);
        else
            fail(not_a_release_zip_message, facts.refused);
        return false;
    }
    std::string message, why;
    if (!signature_allows(job, signature_source, &message, &why)) {
        remove_packages();
        if (g_state.download_cancel.load())
            fail(download_cancelled_message);
        else
            fail(message, why);
        return false;
    }
    if (items)
        *items = std::move(facts.items);
    return true;
}

void start_download() {
    DownloadJob job;
    {
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        job.url = g_state.download_url;
        job.asset_size = g_state.download_size;
        job.sha256_hex = g_state.download_sha256;
        job.digest_unreadable = g_state.download_digest_unreadable;
        job.tag = g_state.latest_version;
        job.package_name = package_name(g_state.mode, g_state.latest_version);
        job.signature_url = g_state.download_signature_url;
    }
    if (job.url.empty())
        return;
    if (job.digest_unreadable) {
        fail(unreadable_digest_message());  // nothing is downloaded that cannot be checked
        return;
    }
    // A cancelled download's thread ends within moments of its abort; a press
    // meanwhile is kept and carried out when it has (finish_update).
    if (gate().thread_alive.load()) {
        gate().start_pending = true;
        return;
    }
    gate().start_pending = false;
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        if (gate().shutting_down)
            return;
        gate().cancel_shown = false;
    }
    create_folder(root_path(L"build"));
    create_folder(root_path(L"build\\update"));
    g_state.download_total.store(0);
    g_state.download_bytes.store(0);
    g_state.update_reason.clear();
    g_state.download_cancel.store(0);
    g_state.went_back = false;
    g_state.update_state.store(UpdateState::downloading);
    gate().thread_alive.store(true);
    run_in_background([job] {
        run_download(job);
        gate().thread_alive.store(false);
    });
}

void cancel_download() {
    std::function<void()> abort;
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        g_state.download_cancel.store(1);
        // Shown at once; the read that waits is aborted below, so the thread
        // cleans up within moments and changes nothing shown.
        if (g_state.update_state.load() == UpdateState::downloading && !gate().cancel_shown) {
            g_state.update_message = download_cancelled_message;
            g_state.update_state.store(UpdateState::failed);
            gate().cancel_shown = true;
        }
        abort = gate().abort;
    }
    if (abort)
        abort();
}

bool stop_update_for_exit(int wait_ms) {
    std::function<void()> abort;
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        gate().shutting_down = true;
        g_state.download_cancel.store(1);
        abort = gate().abort;
    }
    if (abort)
        abort();
    for (int waited = 0; gate().thread_alive.load() && waited < wait_ms; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !gate().thread_alive.load();
}

bool download_thread_alive() { return gate().thread_alive.load(); }

void reset_update_gate() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().shutting_down = false;
    gate().cancel_shown = false;
    gate().start_pending = false;
}

void remove_left_over_packages() {
    remove_packages();
    // What an apply cut short by a crash left in build\update (never the kept version).
    delete_folder_tree(root_path(L"build\\update\\unpacked"));
    delete_folder_tree(root_path(L"build\\update\\previous.new"));
    delete_folder_tree(root_path(L"build\\update\\going away"));
}

namespace {

ApplyPlaces port_places() { return ApplyPlaces{port_folder(), module_path()}; }

void log_line(const std::string& line) { append_log_line(g_state.log, line); }

// The apply's end, for finish_update on the UI thread.
void publish_apply(const ApplyOutcome& outcome, const std::string& version) {
    if (!outcome.done)
        log_line(outcome.failure);
    gate().apply_failure = outcome.failure;
    gate().applied_version = version;
    gate().apply_result.store(outcome.done ? 1 : 2);
}

}  // namespace

void run_download(const DownloadJob& job, const PackageSource& source, const PackageSource& signature_source) {
    std::vector<ZipItem> items;
    if (!download_to_temporary(job, source, signature_source, &items))
        return;
    {
        // From here to the apply's start, under the gate: a Cancel or the
        // exit either comes first and nothing is unpacked or written, or
        // finds the apply under way (state 2, which Cancel leaves alone).
        std::lock_guard<std::mutex> lock(gate().mutex);
        if (gate().shutting_down || g_state.download_cancel.load()) {
            remove_packages();
            fail_locked(download_cancelled_message);
            return;
        }
        // Checked: only now does the package take its final name.
        if (!move_file_replacing(update_download_path(), update_zip_path())) {
            delete_file(update_download_path());
            fail_locked(download_failed_message);
            return;
        }
        clear_log(g_state.log);
        gate().apply_result.store(0);
        g_state.update_state.store(UpdateState::applying);
    }
    // Unpacked by the reader that checked it, from the file it checked.
    ReadStream* package = open_read_stream(update_zip_path());
    ReadAt read_at = [package](uint64_t offset, size_t count, std::string* bytes) {
        bytes->resize(count);
        size_t got = 0;
        if (!package || !read_stream_at(package, offset, &(*bytes)[0], count, &got))
            return false;
        bytes->resize(got);
        return true;
    };
    ApplyOutcome outcome = apply_package(port_places(), items, read_at, g_state.launcher_version, log_line);
    if (package)
        close_read_stream(package);
    delete_file(update_zip_path());
    publish_apply(outcome, job.tag);
}

std::string apply_failure_message(const std::string& last_line) {
    std::string message = "Unpacking the update failed";
    if (!last_line.empty())
        message += ": " + last_line;
    return message;
}

std::string kept_version() {
    PreviousVersion previous;
    return kept_previous_version(port_places(), &previous) ? previous.version : "";
}

void start_going_back() {
    if (gate().thread_alive.load() || update_in_progress())
        return;
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        if (gate().shutting_down)
            return;
        gate().cancel_shown = false;
        gate().apply_result.store(0);
    }
    clear_log(g_state.log);
    g_state.update_reason.clear();
    g_state.went_back = true;
    g_state.update_state.store(UpdateState::applying);
    gate().thread_alive.store(true);
    run_in_background([] {
        std::string version = kept_version();
        publish_apply(go_back_to_previous(port_places(), log_line), version);
        gate().thread_alive.store(false);
    });
}

void finish_update() {
    if (gate().start_pending && !gate().thread_alive.load())
        start_download();
    if (g_state.update_state.load() != UpdateState::applying)
        return;
    int result = gate().apply_result.load();
    if (result == 0)
        return;
    if (result == 2) {
        g_state.update_message = g_state.went_back ? gate().apply_failure : apply_failure_message(gate().apply_failure);
        g_state.update_state.store(UpdateState::failed);
        return;
    }
    if (g_state.mode == Launcher) {
        create_folder(root_path(L"build"));
        create_folder(root_path(L"build\\launcher"));
        // The version now in place, to be built (unwritable: no rebuild prompt).
        write_file_replacing(rebuild_marker_path(), gate().applied_version + "\n");
    }
    g_state.applied_version = gate().applied_version;
    g_state.update_state.store(UpdateState::applied);
}

bool restart_launcher() {
    // The new launcher reads the files at its start; they are final first.
    save_dirty_files();
    return start_program(L"\"" + module_path() + L"\"", port_folder());
}
