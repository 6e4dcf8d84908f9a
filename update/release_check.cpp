#include "update/release_check.h"

#include <thread>

#include "core/addresses.h"
#include "core/launcher_state.h"
#include "core/paths.h"
#include "core/platform.h"
#include "update/package_checks.h"
#include "update/release_text.h"
#include "update/update_os.h"
#include "update/version.h"

namespace {

const size_t response_limit = 1048576;  // a longer answer is cut here

// The body of a 200 answer, or false.
bool fetch_latest_release(std::string* body) {
    HttpsGet get;
    if (!split_host_port(release_api_host(), &get.host, &get.port))
        return false;
    get.path = "/repos/tarnwick/zarvel-brimlet-recomp/releases/latest";
    get.user_agent = L"zarvel-brimlet-recomp-update-check";
    get.extra_headers = L"Accept: application/vnd.github+json\r\n";
    get.resolve_ms = get.connect_ms = get.send_ms = get.receive_ms = 5000;
    uint32_t status = 0;
    std::string content_length;
    HttpsResponse* response = https_get(get, &status, &content_length);
    if (!response)
        return false;
    bool ok = status == 200;
    if (ok) {
        body->assign(response_limit, '\0');
        size_t used = 0;
        while (used < response_limit) {
            size_t got = 0;
            if (!https_read(response, &(*body)[used], response_limit - used, &got) || got == 0)
                break;
            used += got;
        }
        body->resize(used);
    }
    https_close(response);
    return ok;
}

}  // namespace

bool release_check_wanted(const std::string& settings_text, const std::string& launcher_version) {
    if (settings_text.find("update_check=0") != std::string::npos)
        return false;
    Version version;
    return parse_version(launcher_version, &version);
}

void start_release_check() {
    if (!release_check_wanted(read_whole_file(root_path(L"saves\\settings.ini")), g_state.launcher_version))
        return;
    g_state.release_check_done.exchange(false);
    std::thread(check_for_release).detach();
}

void check_for_release() {
    std::string body;
    if (fetch_latest_release(&body)) {
        ReleaseFindings found = read_release(body, g_state.mode, g_state.launcher_version);
        if (found.newer) {
            std::lock_guard<std::mutex> lock(g_state.release_mutex);
            g_state.latest_version = found.tag;
            g_state.release_notes = found.notes;
            g_state.download_url = found.package.url;
            g_state.download_size = found.package.size;
            g_state.download_sha256 = found.package.sha256_hex;
        }
    }
    // After the lock is released: a reader who sees true sees the final values.
    g_state.release_check_done.exchange(true);
}
