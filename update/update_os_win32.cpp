// WinHTTP and program-start calls of the self-update.
#include "update/update_os.h"

#include <windows.h>

#include <atomic>
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/platform.h"

// WinHTTP runs asynchronously: a call hands its outcome to on_status, and
// the calling thread waits for that in short slices, so a Cancel ends the
// wait at once even where closing the request does not end WinHTTP's own
// read (Wine's keeps reading until its time-out). The wait is a slim lock
// and condition variable, not a kernel event: a download makes two calls
// per TLS record, and an event cost each a trip to the system (under Wine to
// its server), which halved the download's speed.
namespace {

const DWORD read_size = 65536;

// Shared by the request's caller and WinHTTP's callbacks. A read still
// pending after a Cancel lands in `buffer` here, never in the caller's
// memory; the last of the two owners frees it (WinHTTP's is let go when it
// reports the request's handle closing).
struct Completion {
    std::atomic<int> owners{2};
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    bool done = false;  // under `lock`, as are the two below
    bool ok = false;
    DWORD bytes = 0;
    char buffer[read_size];
};

void release(Completion* completion) {
    if (completion->owners.fetch_sub(1) == 1)
        delete completion;
}

// Hands the call's outcome to its waiting caller (an abort: a failure).
void finish(Completion* completion, bool ok, DWORD bytes) {
    AcquireSRWLockExclusive(&completion->lock);
    completion->done = true;
    completion->ok = ok;
    completion->bytes = bytes;
    ReleaseSRWLockExclusive(&completion->lock);
    WakeAllConditionVariable(&completion->changed);
}

// Up to `milliseconds` for the call's outcome; true once it came (and is
// taken, so the next call waits for its own).
bool take_outcome(Completion* completion, DWORD milliseconds, bool* ok, DWORD* bytes) {
    AcquireSRWLockExclusive(&completion->lock);
    if (!completion->done)
        SleepConditionVariableSRW(&completion->changed, &completion->lock, milliseconds, 0);
    bool came = completion->done;
    completion->done = false;
    *ok = completion->ok;
    *bytes = completion->bytes;
    ReleaseSRWLockExclusive(&completion->lock);
    return came;
}

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    Completion* completion = (Completion*)context;
    if (!completion)
        return;  // the session's and connection's own notices
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        finish(completion, true, 0);
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        finish(completion, true, *(DWORD*)info);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        finish(completion, true, length);
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        finish(completion, false, 0);
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        release(completion);
        break;
    }
}

}  // namespace

struct HttpsResponse {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    // Closed only by the thread that uses it (the one that waits on it):
    // Windows does not allow a handle closed under a call still to be made.
    std::atomic<HINTERNET> request{nullptr};
    Completion* completion = new Completion;
    bool completion_handed_over = false;  // WinHTTP holds its share
    std::atomic<bool> aborted{false};
    const std::atomic<bool>* cancel = nullptr;
};

// Any thread (Cancel, the exit): only asks. The request's own thread sees
// the flag as its wait returns, and closes the handle itself.
void https_abort(HttpsResponse* response) {
    if (!response)
        return;
    response->aborted.store(true);
    finish(response->completion, false, 0);  // the waiting call returns now
}

bool https_request_open(const HttpsResponse* response) { return response && response->request.load() != nullptr; }

// The request's own thread only.
static void close_request(HttpsResponse* response) {
    if (HINTERNET request = response->request.exchange(nullptr))
        WinHttpCloseHandle(request);
}

void https_close(HttpsResponse* response) {
    if (!response)
        return;
    response->aborted.store(true);
    close_request(response);
    if (response->connection)
        WinHttpCloseHandle(response->connection);
    if (response->session)
        WinHttpCloseHandle(response->session);
    if (!response->completion_handed_over)
        release(response->completion);
    release(response->completion);
    delete response;
}

// Waits for the outcome of the call just started, unless aborted or cancelled;
// `bytes`: the count it reported (available, or read).
static bool await_completion(HttpsResponse* r, DWORD* bytes = nullptr) {
    for (;;) {
        bool given_up = r->aborted.load() || (r->cancel && r->cancel->load());
        if (given_up) {
            r->aborted.store(true);
            close_request(r);  // on this thread, which makes the calls
            return false;
        }
        bool ok = false;
        DWORD count = 0;
        if (take_outcome(r->completion, 50, &ok, &count)) {
            if (r->aborted.load()) {
                close_request(r);
                return false;
            }
            if (bytes)
                *bytes = count;
            return ok;
        }
    }
}

// The answer came over TLS: a redirect that left HTTPS would have no server
// certificate. (WinHTTP can report the final URL too, but Wine cannot.)
static bool answered_over_tls(HINTERNET request) {
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof(certificate);
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) || !certificate)
        return false;
    CertFreeCertificateContext(certificate);
    return true;
}

HttpsResponse* https_get(const HttpsGet& get, uint32_t* status, std::string* content_length) {
    HttpsResponse* r = new HttpsResponse;
    r->cancel = get.cancel;
    r->session = WinHttpOpen(get.user_agent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (!r->session)  // systems before Windows 8.1 know only the default proxy
        r->session = WinHttpOpen(get.user_agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (!r->session ||
        WinHttpSetStatusCallback(r->session, on_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        https_close(r);
        return nullptr;
    }
    // TLS 1.2 and 1.3 by name: where 1.2 is off by default (older Windows)
    // the release host is still reached. A system that does not know 1.3
    // refuses the pair; then 1.2 alone.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(r->session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols))) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(r->session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols));
    }
    WinHttpSetTimeouts(r->session, get.resolve_ms, get.connect_ms, get.send_ms, get.receive_ms);
    r->connection = WinHttpConnect(r->session, utf8_to_utf16(get.host).c_str(), get.port, 0);
    if (r->connection)
        r->request = WinHttpOpenRequest(r->connection, L"GET", utf8_to_utf16(get.path).c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    HINTERNET request = r->request.load();
    if (!request) {
        https_close(r);
        return nullptr;
    }
    // From here WinHTTP owns a share of the completion until the handle closes.
    DWORD_PTR context = (DWORD_PTR)r->completion;
    r->completion_handed_over = WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
    // WinHTTP's default, stated: a redirect from HTTPS to HTTP is never followed.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    // Waiting for the answer's headers has its own limit (90 s by default).
    DWORD response_ms = (DWORD)get.receive_ms;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms, sizeof(response_ms));
    const wchar_t* headers = get.extra_headers ? get.extra_headers : WINHTTP_NO_ADDITIONAL_HEADERS;
    DWORD headers_length = get.extra_headers ? (DWORD)-1L : 0;
    DWORD code = 0;
    DWORD code_size = sizeof(code);
    if (!r->completion_handed_over ||
        !WinHttpSendRequest(request, headers, headers_length, WINHTTP_NO_REQUEST_DATA, 0, 0, context) ||
        !await_completion(r) || !WinHttpReceiveResponse(request, nullptr) || !await_completion(r) ||
        !WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &code_size, WINHTTP_NO_HEADER_INDEX) ||
        !answered_over_tls(request)) {
        https_close(r);
        return nullptr;
    }
    *status = code;
    wchar_t length_text[64] = {};
    DWORD length_size = sizeof(length_text);
    content_length->clear();
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length_text,
                            &length_size, WINHTTP_NO_HEADER_INDEX))
        *content_length = utf16_to_utf8(std::wstring(length_text, length_size / sizeof(wchar_t)));
    return r;
}

bool https_read(HttpsResponse* response, char* buffer, size_t capacity, size_t* got) {
    HINTERNET request = response->request.load();
    // Only what has arrived: a read of more would wait to fill its buffer, and
    // a host that trickles a byte now and then would never be seen as stalled.
    DWORD available = 0;
    if (!request || !WinHttpQueryDataAvailable(request, nullptr) || !await_completion(response, &available))
        return false;
    if (available == 0) {
        *got = 0;  // the end of the body
        return true;
    }
    DWORD wanted = (DWORD)std::min<size_t>({capacity, available, read_size});
    DWORD read = 0;
    if (!WinHttpReadData(request, response->completion->buffer, wanted, nullptr) || !await_completion(response, &read))
        return false;
    memcpy(buffer, response->completion->buffer, read);
    *got = read;
    return true;
}

bool start_program(const std::wstring& command_line, const std::wstring& folder) {
    std::vector<wchar_t> writable(command_line.begin(), command_line.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}
