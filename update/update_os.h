// The operating-system half of the self-update: HTTPS requests (WinHTTP)
// and the new launcher's start. The build picks update_os_win32.cpp, or
// update_os_posix.cpp for native test builds, where no request ever succeeds.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct HttpsGet {
    std::string host;
    uint16_t port = 443;
    std::string path;
    const wchar_t* user_agent = L"";
    const wchar_t* extra_headers = nullptr;  // "Name: value\r\n" lines, or none
    int resolve_ms = 0, connect_ms = 0, send_ms = 0, receive_ms = 0;
    // Looked at while any call of the request waits: once true, the call
    // gives up within moments and fails.
    const std::atomic<bool>* cancel = nullptr;
    // Tests only: WinHTTP's own refusal of a redirect from https to http is
    // switched off, so that the launcher's own look at every address the
    // request went to is what refuses it.
    bool follow_every_redirect_for_test = false;
};

// An answered request; `status` and `content_length` (the header's raw text,
// empty when absent) are filled. Redirects are followed except to plain HTTP,
// and an answer that arrived over anything but TLS is refused.
struct HttpsResponse;
// `why`, when given, says why there is no answer ("a TLS failure (WinHTTP
// error 12175)", "the answer did not come over TLS").
HttpsResponse* https_get(const HttpsGet& request, uint32_t* status, std::string* content_length,
                         std::string* why = nullptr);
// Why the body's reading failed, in the same words; empty when it did not.
std::string https_failure(HttpsResponse* response);
// What has arrived of the body, up to `capacity` (0 bytes: the end). The
// request runs on a thread of its own that reads ahead into a ring of 1 MiB.
bool https_read(HttpsResponse* response, char* buffer, size_t capacity, size_t* got);
void https_close(HttpsResponse* response);
// From another thread while a call waits (the user's Cancel, the exit): the
// waiting call returns at once with a failure, and so does every later one.
// The request's own thread makes no further WinHTTP call and closes the
// handles itself once the call it is in has returned (a handle is closed
// only by the thread that uses it). https_close then frees the caller's part.
void https_abort(HttpsResponse* response);
// For the tests: whether the request's own handle is still open, and
// whether a caller waits inside https_read for data.
bool https_request_open(const HttpsResponse* response);
bool https_reader_waiting(const HttpsResponse* response);

// A program started with no handles inherited and the given working folder;
// its handles are closed at once.
bool start_program(const std::wstring& command_line, const std::wstring& folder);
