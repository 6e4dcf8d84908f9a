// libFuzzer target: the release host's addresses and the Content-Length
// header. What is accepted keeps its promises: an https address gives a host
// without '@' or a blank and a path that starts with '/', a port from 1 to
// 65535; a Content-Length is the digits' value or 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/download_length.h"
#include "update/https_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    HttpsAddress address;
    if (split_https_address(text, &address)) {
        if (address.host.empty() || address.host.find_first_of("@ /\\") != std::string::npos ||
            address.path.empty() || address.path[0] != '/' || address.port == 0 || !has_https_scheme(text))
            abort();
    }
    std::string host;
    uint16_t port = 0;
    if (split_host_port(text, &host, &port) && (host.empty() || port == 0))
        abort();
    int64_t length = parse_content_length(text);
    bool digits = !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
    if (length < 0 || (digits && length != std::stoll(text)) || (!digits && text.size() <= 18 && length != 0))
        abort();
    float share = download_fraction(length, (int64_t)size);
    if (!(share >= 0.0f && share <= 1.0f))
        abort();
    return 0;
}
