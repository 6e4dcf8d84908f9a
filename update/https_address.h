// The release host's addresses taken apart for WinHTTP: only https counts.
#pragma once

#include <cstdint>
#include <string>

// "https://host[:port][/path]" (scheme in any case). Any other scheme, a user
// part, an empty host or a bad port is refused.
struct HttpsAddress {
    std::string host;
    uint16_t port = 443;
    std::string path;  // at least "/"; the query stays in it
};
bool split_https_address(const std::string& address, HttpsAddress* out);
bool has_https_scheme(const std::string& address);
// "host" or "host:port" (the API host setting); the port defaults to 443.
bool split_host_port(const std::string& text, std::string* host, uint16_t* port);
