/*
 * Splits an address into host, port and path by plain text search. The outputs are written only
 * once the whole input is accepted, so a refused one leaves them as they were.
 */
#include "update/https_address.h"

#include "base/text.h"

bool split_host_port(const std::string& text, std::string* host, uint16_t* port) {
    // The first colon ends the name: "user:pw@host" fails because "pw@host" is no number,
    // "user@host" because of the @ in its name.
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    if (name.empty() || name.find_first_of("/@?# \\") != std::string::npos)
        return false;
    uint32_t number = 443;
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        uint64_t read = 0;
        if (!all_digits(digits, 5) || !parse_unsigned(digits, &read))
            return false;
        number = (uint32_t)read;
        if (number == 0 || number > 65535)
            return false;
    }
    *host = name;
    *port = (uint16_t)number;
    return true;
}

bool has_https_scheme(const std::string& address) { return lower_ascii(address.substr(0, 8)) == "https://"; }

bool split_https_address(const std::string& address, HttpsAddress* out) {
    const std::string scheme = "https://";
    if (!has_https_scheme(address))
        return false;
    std::string rest = address.substr(scheme.size());
    size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    HttpsAddress split;
    if (!split_host_port(authority, &split.host, &split.port))
        return false;
    split.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (split.path[0] != '/')
        split.path = "/" + split.path;
    size_t fragment = split.path.find('#');
    if (fragment != std::string::npos)
        split.path.resize(fragment);
    *out = split;
    return true;
}
