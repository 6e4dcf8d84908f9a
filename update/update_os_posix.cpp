// Native test builds: no HTTPS client (every request fails, as with no
// network), and no program starts.
#include "update/update_os.h"


HttpsResponse* https_get(const HttpsGet&, uint32_t*, std::string*, std::string* why) {
    if (why)
        *why = "this build has no HTTPS client";
    return nullptr;
}
std::string https_failure(HttpsResponse*) { return ""; }
bool https_read(HttpsResponse*, char*, size_t, size_t*) { return false; }
void https_close(HttpsResponse*) {}
void https_abort(HttpsResponse*) {}
bool https_request_open(const HttpsResponse*) { return false; }
bool https_reader_waiting(const HttpsResponse*) { return false; }

bool start_program(const std::wstring&, const std::wstring&) { return false; }
