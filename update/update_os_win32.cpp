// WinHTTP and program-start calls of the self-update.
#include "update/update_os.h"

#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/background_work.h"
#include "base/platform.h"
#include "update/download_failures.h"

// Each request runs synchronously on a thread of its own, which makes every
// WinHTTP call of it and closes its handles itself (Windows does not allow a
// handle closed under a call still to be made). The caller only waits for
// what that thread publishes (the answer, then the body's bytes in a ring),
// in short slices: a Cancel or the exit ends the wait at once, while a call
// of the request's thread that waits for a silent host runs on to WinHTTP's
// own time-out (Wine does not end it when the handle closes) and the thread
// ends then. Synchronous reads keep a TLS record on one thread: WinHTTP's
// asynchronous reads under Wine passed every record (about 16 KiB) through a
// worker of its own and back, which held the download to about 0.65 of a
// bare read loop.
namespace {

const size_t ring_size = 1 << 20;
const DWORD read_size = 65536;
// A waiting reader is woken once this much has come (or the body ended), or
// after `gather_ms` with whatever is there: a wake for every 64 KiB rather
// than for every TLS record.
const size_t wake_bytes = 65536;
const DWORD gather_ms = 10;
const DWORD slice_ms = 50;  // how soon a waiting caller sees a Cancel

// Shared by the caller and the request's thread; the last of the two frees it.
struct Exchange {
    std::atomic<int> owners{2};
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    // Under `lock`:
    bool stopped = false;        // the caller gave up, or is done: the thread makes no further call
    bool answered = false;       // status and length below are set
    bool failed = false;         // no answer, or the body broke off
    bool body_ended = false;     // a read of 0: everything is in the ring
    bool request_open = false;   // the thread's request handle
    bool reader_waiting = false; // the caller sleeps for `reader_wants` bytes
    bool writer_waiting = false; // the thread sleeps for room in the ring
    size_t reader_wants = 0;
    uint32_t status = 0;
    std::string content_length;
    std::string why;  // why there is no answer, or why the body broke off
    std::unique_ptr<char[]> ring{new char[ring_size]};  // not cleared: only what was read is ever copied out
    size_t ring_start = 0, ring_filled = 0;
    // The request, copied: the thread may outlive the caller's own record.
    std::wstring host, path, user_agent, extra_headers;
    bool has_extra_headers = false;
    bool follow_every_redirect = false;
    bool left_https = false;  // under `lock`: a redirect went to an address that is not https
    uint16_t port = 443;
    int resolve_ms = 0, connect_ms = 0, send_ms = 0, receive_ms = 0;
};

void release(Exchange* exchange) {
    if (exchange->owners.fetch_sub(1) == 1)
        delete exchange;
}

struct Locked {
    explicit Locked(Exchange* e) : exchange(e) { AcquireSRWLockExclusive(&e->lock); }
    ~Locked() { ReleaseSRWLockExclusive(&exchange->lock); }
    // Up to `milliseconds`; false when the time ran out.
    bool sleep(DWORD milliseconds) {
        return SleepConditionVariableSRW(&exchange->changed, &exchange->lock, milliseconds, 0) != 0;
    }
    Exchange* exchange;
};

void wake(Exchange* exchange) { WakeAllConditionVariable(&exchange->changed); }

bool stopped(Exchange* exchange) {
    Locked hold(exchange);
    return exchange->stopped;
}

bool is_https_address(const wchar_t* address) { return address && _wcsnicmp(address, L"https://", 8) == 0; }

// Every redirect's address, as WinHTTP follows it (on the request's own
// thread, inside its call): one that is not https is never accepted, whatever
// the redirect policy let through.
void CALLBACK on_redirect(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD) {
    if (status != WINHTTP_CALLBACK_STATUS_REDIRECT || !context)
        return;
    Exchange* x = reinterpret_cast<Exchange*>(context);
    if (!is_https_address(static_cast<const wchar_t*>(information))) {
        Locked hold(x);
        x->left_https = true;
    }
}

// The address the answer came from, as WinHTTP reports it after redirects.
bool final_address_is_https(HINTERNET request) {
    DWORD size = 0;
    WinHttpQueryOption(request, WINHTTP_OPTION_URL, nullptr, &size);
    if (size == 0)
        return true;  // not reported (the redirects' own addresses were looked at)
    std::wstring address(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_URL, &address[0], &size))
        return true;
    return is_https_address(address.c_str());
}

// The answer came over TLS: a redirect that left HTTPS would have no server
// certificate. (Under Wine 8 this alone did not tell a plain answer apart:
// the redirects' addresses and the final one are looked at too.)
bool answered_over_tls(HINTERNET request) {
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof(certificate);
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) || !certificate)
        return false;
    CertFreeCertificateContext(certificate);
    return true;
}

// Sends the request and waits for its answer; on success the status and the
// Content-Length text are in `x` (not yet published).
bool send_and_receive(Exchange* x, HINTERNET request) {
    // WinHTTP's default, stated: a redirect from HTTPS to HTTP is never followed.
    DWORD policy = x->follow_every_redirect ? WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS
                                            : WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(x);
    WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
    WinHttpSetStatusCallback(request, on_redirect, WINHTTP_CALLBACK_FLAG_REDIRECT, 0);
    // Waiting for the answer's headers has its own limit (90 s by default).
    DWORD response_ms = (DWORD)x->receive_ms;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms, sizeof(response_ms));
    const wchar_t* headers = x->has_extra_headers ? x->extra_headers.c_str() : WINHTTP_NO_ADDITIONAL_HEADERS;
    DWORD headers_length = x->has_extra_headers ? (DWORD)-1L : 0;
    DWORD code = 0;
    DWORD code_size = sizeof(code);
    if (!WinHttpSendRequest(request, headers, headers_length, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr) ||
        !WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &code_size, WINHTTP_NO_HEADER_INDEX)) {
        std::string why = winhttp_error_text(GetLastError());
        Locked hold(x);
        x->why = why;
        return false;
    }
    bool left_https;
    {
        Locked hold(x);
        left_https = x->left_https;
    }
    if (left_https || !final_address_is_https(request)) {
        Locked hold(x);
        x->why = "a redirect led to an address that is not https";
        return false;
    }
    if (!answered_over_tls(request)) {
        Locked hold(x);
        x->why = "the answer did not come over TLS";
        return false;
    }
    x->status = code;
    wchar_t length_text[64] = {};
    DWORD length_size = sizeof(length_text);
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length_text,
                            &length_size, WINHTTP_NO_HEADER_INDEX))
        x->content_length = utf16_to_utf8(std::wstring(length_text, length_size / sizeof(wchar_t)));
    return true;
}

// Room in the ring for the next read, as one piece at the end of what is
// there; 0 once the caller stopped.
size_t wait_for_room(Exchange* x, size_t* at) {
    Locked hold(x);
    while (!x->stopped && x->ring_filled == ring_size) {
        x->writer_waiting = true;
        hold.sleep(INFINITE);
        x->writer_waiting = false;
    }
    if (x->stopped)
        return 0;
    *at = (x->ring_start + x->ring_filled) % ring_size;
    size_t free_end = x->ring_start + x->ring_filled < ring_size ? ring_size - *at : x->ring_start - *at;
    return std::min(free_end, ring_size - x->ring_filled);
}

// The body into the ring, as fast as it comes and while there is room.
void read_body(Exchange* x, HINTERNET request) {
    for (;;) {
        size_t at = 0;
        size_t room = wait_for_room(x, &at);
        if (room == 0)
            return;
        // Only what has arrived: a read of more would wait to fill its buffer.
        DWORD available = 0;
        DWORD got = 0;
        bool ok = WinHttpQueryDataAvailable(request, &available);
        if (ok && available > 0)
            ok = WinHttpReadData(request, &x->ring[at], (DWORD)std::min<size_t>({room, available, read_size}), &got);
        std::string why = ok ? std::string() : winhttp_error_text(GetLastError());
        Locked hold(x);
        if (!ok)
            x->why = why;
        if (x->stopped)
            return;
        x->failed = !ok;
        x->body_ended = ok && got == 0;
        x->ring_filled += got;
        if (x->reader_waiting && (x->failed || x->body_ended || x->ring_filled >= x->reader_wants))
            wake(x);
        if (!ok || got == 0)
            return;
    }
}

void run_request(Exchange* x) {
    HINTERNET session = WinHttpOpen(x->user_agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)  // systems before Windows 8.1 know only the default proxy
        session = WinHttpOpen(x->user_agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = nullptr, request = nullptr;
    if (session) {
        // TLS 1.2 and 1.3 by name: where 1.2 is off by default (older Windows)
        // the release host is still reached. A system that does not know 1.3
        // refuses the pair; then 1.2 alone.
        DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
        if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols))) {
            protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
            WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols));
        }
        WinHttpSetTimeouts(session, x->resolve_ms, x->connect_ms, x->send_ms, x->receive_ms);
        connection = WinHttpConnect(session, x->host.c_str(), x->port, 0);
    }
    if (connection)
        request = WinHttpOpenRequest(connection, L"GET", x->path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (!request) {
        std::string why = winhttp_error_text(GetLastError());
        Locked hold(x);
        x->why = why;
    }
    if (request) {
        Locked hold(x);
        x->request_open = true;
    }
    bool answered = request && !stopped(x) && send_and_receive(x, request);
    {
        Locked hold(x);
        x->answered = answered;
        x->failed = !answered;
        wake(x);
    }
    if (answered)
        read_body(x, request);
    if (request)
        WinHttpCloseHandle(request);
    if (connection)
        WinHttpCloseHandle(connection);
    if (session)
        WinHttpCloseHandle(session);
    {
        Locked hold(x);
        x->request_open = false;
        x->failed = x->failed || !x->body_ended;
        wake(x);
    }
    release(x);
}

// The caller's cancel flag, looked at between slices of a wait.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

}  // namespace

struct HttpsResponse {
    Exchange* exchange = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

void https_abort(HttpsResponse* response) {
    if (!response)
        return;
    Locked hold(response->exchange);
    response->exchange->stopped = true;
    wake(response->exchange);
}

bool https_reader_waiting(const HttpsResponse* response) {
    if (!response)
        return false;
    Locked hold(response->exchange);
    return response->exchange->reader_waiting;
}

bool https_request_open(const HttpsResponse* response) {
    if (!response)
        return false;
    Locked hold(response->exchange);
    return response->exchange->request_open;
}

void https_close(HttpsResponse* response) {
    if (!response)
        return;
    https_abort(response);
    release(response->exchange);
    delete response;
}

HttpsResponse* https_get(const HttpsGet& get, uint32_t* status, std::string* content_length, std::string* why) {
    Exchange* x = new Exchange;
    x->host = utf8_to_utf16(get.host);
    x->port = get.port;
    x->path = utf8_to_utf16(get.path);
    x->user_agent = get.user_agent ? get.user_agent : L"";
    x->has_extra_headers = get.extra_headers != nullptr;
    x->extra_headers = get.extra_headers ? get.extra_headers : L"";
    x->resolve_ms = get.resolve_ms;
    x->connect_ms = get.connect_ms;
    x->send_ms = get.send_ms;
    x->receive_ms = get.receive_ms;
    x->follow_every_redirect = get.follow_every_redirect_for_test;
    HttpsResponse* response = new HttpsResponse;
    response->exchange = x;
    response->cancel = get.cancel;
    run_in_background([x] { run_request(x); });
    bool answered;
    {
        Locked hold(x);
        while (!x->answered && !x->failed && !x->stopped && !cancelled(get.cancel))
            hold.sleep(slice_ms);
        answered = x->answered && !x->stopped && !cancelled(get.cancel);
        if (answered) {
            *status = x->status;
            *content_length = x->content_length;
        } else if (why) {
            *why = x->why;
        }
    }
    if (!answered) {
        https_close(response);
        return nullptr;
    }
    return response;
}

std::string https_failure(HttpsResponse* response) {
    if (!response)
        return "";
    Locked hold(response->exchange);
    return response->exchange->why;
}

bool https_read(HttpsResponse* response, char* buffer, size_t capacity, size_t* got) {
    Exchange* x = response->exchange;
    Locked hold(x);
    bool waited = false;
    for (;;) {
        if (!x->stopped && cancelled(response->cancel))
            x->stopped = true;  // the thread makes no further call
        if (x->stopped)
            return false;
        size_t wanted = std::min(capacity, wake_bytes);
        // What has come, once it is enough, or all there will be, or has waited.
        if (x->ring_filled > 0 && (x->ring_filled >= wanted || x->body_ended || x->failed || waited))
            break;
        if (x->ring_filled == 0 && (x->body_ended || x->failed)) {
            *got = 0;
            return x->body_ended;  // the end of the body, or a read that broke off
        }
        x->reader_waiting = true;
        x->reader_wants = wanted;
        waited = !hold.sleep(x->ring_filled > 0 ? gather_ms : slice_ms) && x->ring_filled > 0;
        x->reader_waiting = false;
    }
    size_t taken = std::min(capacity, x->ring_filled);
    size_t first = std::min(taken, ring_size - x->ring_start);
    memcpy(buffer, &x->ring[x->ring_start], first);
    memcpy(buffer + first, &x->ring[0], taken - first);
    x->ring_start = (x->ring_start + taken) % ring_size;
    x->ring_filled -= taken;
    if (x->writer_waiting)
        wake(x);
    *got = taken;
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
