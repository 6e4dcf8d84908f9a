// libFuzzer target: the release-text extractor and the zip check never crash
// or read outside their input, and what they accept keeps its promises: a
// package address ends in "/<name>" and fits 511 bytes, a tag is 1-31 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/download_length.h"
#include "update/https_address.h"
#include "update/package_checks.h"
#include "update/release_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int32_t mode = 0; mode < 3; ++mode) {
        ReleaseFindings found = read_release(text, mode, "0.0.1");
        if (found.newer && (found.tag.empty() || found.tag.size() > 31))
            abort();
        const std::string& url = found.package.url;
        std::string suffix = "/" + package_name(mode, found.tag);
        if (!url.empty() && (url.size() > 511 || url.size() < suffix.size() ||
                             url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0))
            abort();
        if (!found.package.sha256_hex.empty() && found.package.sha256_hex.size() != 64)
            abort();
    }
    is_release_zip(text.size(), [&](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > text.size() || count > text.size() - offset)
            return false;
        *bytes = text.substr((size_t)offset, count);
        return true;
    });
    HttpsAddress address;
    split_https_address(text, &address);
    parse_content_length(text);
    return 0;
}
