// WinHTTP, BCrypt and file calls of the self-update.
#include "update/update_os.h"

#include <windows.h>

#include <atomic>
#include <bcrypt.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <vector>

#include "core/platform.h"

struct HttpsResponse {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    // Closed by whichever comes first: the reader's close or a Cancel's abort.
    std::atomic<HINTERNET> request{nullptr};
};

void https_abort(HttpsResponse* response) {
    if (!response)
        return;
    if (HINTERNET request = response->request.exchange(nullptr))
        WinHttpCloseHandle(request);  // a synchronous read on it returns now
}

void https_close(HttpsResponse* response) {
    if (!response)
        return;
    https_abort(response);
    if (response->connection)
        WinHttpCloseHandle(response->connection);
    if (response->session)
        WinHttpCloseHandle(response->session);
    delete response;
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
    r->session = WinHttpOpen(get.user_agent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
    if (!r->session)  // systems before Windows 8.1 know only the default proxy
        r->session = WinHttpOpen(get.user_agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0);
    if (!r->session) {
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
    if (!r->request) {
        https_close(r);
        return nullptr;
    }
    // WinHTTP's default, stated: a redirect from HTTPS to HTTP is never followed.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption(r->request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    // Waiting for the answer's headers has its own limit (90 s by default).
    DWORD response_ms = (DWORD)get.receive_ms;
    WinHttpSetOption(r->request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms, sizeof(response_ms));
    const wchar_t* headers = get.extra_headers ? get.extra_headers : WINHTTP_NO_ADDITIONAL_HEADERS;
    DWORD headers_length = get.extra_headers ? (DWORD)-1L : 0;
    DWORD code = 0;
    DWORD code_size = sizeof(code);
    if (!WinHttpSendRequest(r->request, headers, headers_length, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(r->request, nullptr) ||
        !WinHttpQueryHeaders(r->request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &code_size, WINHTTP_NO_HEADER_INDEX) ||
        !answered_over_tls(r->request)) {
        https_close(r);
        return nullptr;
    }
    *status = code;
    wchar_t length_text[64] = {};
    DWORD length_size = sizeof(length_text);
    content_length->clear();
    if (WinHttpQueryHeaders(r->request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length_text,
                            &length_size, WINHTTP_NO_HEADER_INDEX))
        *content_length = utf16_to_utf8(std::wstring(length_text, length_size / sizeof(wchar_t)));
    return r;
}

bool https_read(HttpsResponse* response, char* buffer, size_t capacity, size_t* got) {
    DWORD read = 0;
    HINTERNET request = response->request.load();
    // Only what has arrived: a read of more would wait to fill its buffer, and
    // a host that trickles a byte now and then would never be seen as stalled.
    DWORD available = 0;
    if (!request || !WinHttpQueryDataAvailable(request, &available))
        return false;
    if (available == 0) {
        *got = 0;  // the end of the body
        return true;
    }
    if (available < capacity)
        capacity = available;
    if (!WinHttpReadData(request, buffer, (DWORD)capacity, &read))
        return false;
    *got = read;
    return true;
}

struct Sha256 {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256* sha256_begin() {
    Sha256* h = new Sha256;
    if (BCryptOpenAlgorithmProvider(&h->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
        BCryptCreateHash(h->algorithm, &h->hash, nullptr, 0, nullptr, 0, 0) != 0)
        h->hash = nullptr;
    return h;
}

void sha256_add(Sha256* h, const char* bytes, size_t count) {
    if (h->hash)
        BCryptHashData(h->hash, (PUCHAR)bytes, (ULONG)count, 0);
}

std::string sha256_finish(Sha256* h) {
    std::string hex;
    unsigned char digest[32];
    if (h->hash && BCryptFinishHash(h->hash, digest, sizeof(digest), 0) == 0)
        for (unsigned char byte : digest) {
            hex.push_back("0123456789abcdef"[byte >> 4]);
            hex.push_back("0123456789abcdef"[byte & 15]);
        }
    if (h->hash)
        BCryptDestroyHash(h->hash);
    if (h->algorithm)
        BCryptCloseAlgorithmProvider(h->algorithm, 0);
    delete h;
    return hex;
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
