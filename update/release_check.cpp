#include "update/release_check.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/addresses.h"
#include "base/background_work.h"
#include "base/paths.h"
#include "base/platform.h"
#include "state/launcher_state.h"
#include "update/https_address.h"
#include "update/package_checks.h"
#include "update/release_text.h"
#include "update/update_os.h"
#include "update/version.h"

namespace {

const size_t response_limit = 1048576;  // a longer answer is cut here
const int check_limit_seconds = 30;     // the whole check, whatever the host does

// One request's outcome, shared by the waiting check and the worker that
// talks to the host: a worker still reading when the check gives up stops
// at its next read and frees this alone.
struct Fetch {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    bool ok = false;
    std::string body;
    std::atomic<bool> abandoned{false};
};

std::atomic<int> fetches_alive{0};

// The body of a 200 answer into fetch->body. Touches nothing but *fetch.
void fetch_latest_release(const std::shared_ptr<Fetch>& fetch, HttpsGet get) {
    get.cancel = &fetch->abandoned;  // a check given up on stops its request too
    uint32_t status = 0;
    std::string content_length;
    std::string body;
    HttpsResponse* response = https_get(get, &status, &content_length);
    bool ok = response && status == 200;
    if (ok) {
        body.assign(response_limit, '\0');
        size_t used = 0;
        while (used < response_limit && !fetch->abandoned.load()) {
            size_t got = 0;
            if (!https_read(response, &body[used], response_limit - used, &got) || got == 0)
                break;
            used += got;
        }
        body.resize(used);
    }
    https_close(response);
    std::lock_guard<std::mutex> lock(fetch->mutex);
    fetch->ok = ok;
    fetch->body = std::move(body);
    fetch->done = true;
    fetch->done_signal.notify_all();
    fetches_alive.fetch_sub(1);
}

// The body of a 200 answer within the check's time limit, or false.
bool fetch_within_limit(std::string* body) {
    HttpsGet get;
    if (!split_host_port(release_api_host(), &get.host, &get.port))
        return false;
    get.path = "/repos/tarnwick/zarvel-brimlet-recomp/releases/latest";
    get.user_agent = L"zarvel-brimlet-recomp-update-check";
    get.extra_headers = L"Accept: application/vnd.github+json\r\n";
    get.resolve_ms = get.connect_ms = get.send_ms = get.receive_ms = 5000;
    // Each wait of WinHTTP has its limit, but a host that sends a byte now
    // and then never meets one: the worker is watched by the clock instead.
    auto fetch = std::make_shared<Fetch>();
    fetches_alive.fetch_add(1);
    run_in_background([fetch, get] { fetch_latest_release(fetch, get); });
    std::unique_lock<std::mutex> lock(fetch->mutex);
    if (!fetch->done_signal.wait_for(lock, std::chrono::seconds(check_limit_seconds), [&] { return fetch->done; })) {
        fetch->abandoned.store(true);
        return false;
    }
    *body = std::move(fetch->body);
    return fetch->ok;
}

}  // namespace

bool release_fetch_alive() { return fetches_alive.load() > 0; }

bool release_check_wanted(const std::string& settings_text, const std::string& launcher_version) {
    if (settings_text.find("update_check=0") != std::string::npos)
        return false;
    Version version;
    return parse_version(launcher_version, &version);
}

void start_release_check() {
    if (!g_state.release_check_done.load())
        return;  // one check at a time ("Check again" while one runs)
    if (!release_check_wanted(read_whole_file(root_path(L"saves\\settings.ini")), g_state.launcher_version)) {
        g_state.release_check = ReleaseCheck::switched_off;
        return;
    }
    g_state.release_check = ReleaseCheck::checking;
    g_state.release_check_done.exchange(false);
    run_in_background(check_for_release);
}

void check_for_release() {
    std::string body;
    ReleaseCheck outcome = ReleaseCheck::unreachable;
    if (fetch_within_limit(&body)) {
        ReleaseFindings found = read_release(body, g_state.mode, g_state.launcher_version);
        outcome = found.newer ? ReleaseCheck::newer : ReleaseCheck::newest;
        if (found.newer) {
            std::lock_guard<std::mutex> lock(g_state.release_mutex);
            g_state.latest_version = found.tag;
            g_state.release_notes = found.notes;
            g_state.download_url = found.package.url;
            g_state.download_size = found.package.size;
            g_state.download_sha256 = found.package.sha256_hex;
            g_state.download_digest_unreadable = found.package.digest_unreadable;
            g_state.download_signature_url = found.signature_url;
        }
    }
    g_state.release_check = outcome;
    // After the lock is released: a reader who sees true sees the final values.
    g_state.release_check_done.exchange(true);
}
