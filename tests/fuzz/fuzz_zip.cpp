// libFuzzer target: the release zip check on archives built from the input,
// so the layout rules (names, folders, methods, extras, attributes) are
// reached and not only the end record. An archive it accepts lists exactly
// what its directory says: the count it hands the apply script is the
// number of files the directory puts in the one top folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/helpers/zip_fixture.h"
#include "update/package_checks.h"

namespace {

struct Input {
    const uint8_t* at;
    size_t left;
    uint8_t byte() { return left ? (--left, *at++) : 0; }
    std::string bytes(size_t count) {
        count = count < left ? count : left;
        std::string out(reinterpret_cast<const char*>(at), count);
        at += count, left -= count;
        return out;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    std::vector<ZipSpec> specs = {{"Port/setup/setup.ps1"}};
    while (in.left > 0 && specs.size() < 40) {
        uint8_t shape = in.byte();
        ZipSpec spec;
        spec.name = "Port/" + in.bytes(in.byte() % 24);
        if (shape & 1)
            spec.name = in.bytes(in.byte() % 24);  // anywhere, not only in Port/
        spec.data = in.bytes(in.byte() % 64);
        spec.method = (shape & 2) ? 8 : 0;
        if (shape & 4)
            spec.flags = in.byte() | (in.byte() << 8);
        if (shape & 8)
            spec.extra = in.bytes(in.byte() % 16);
        if (shape & 16)
            spec.made_by = (uint16_t)(in.byte() << 8 | 20);
        if (shape & 32)
            spec.external = (uint32_t)in.byte() << 24 | (uint32_t)in.byte() << 16;
        if (shape & 64)
            spec.needed = in.byte();
        specs.push_back(spec);
    }
    std::string zip = make_zip_of(specs);
    ReleaseZipFacts facts;
    bool accepted = is_release_zip(zip.size(), [&](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > zip.size() || count > zip.size() - offset)
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    }, &facts);
    if (!accepted)
        return 0;
    uint32_t files = 0;
    for (const ZipSpec& spec : specs) {
        bool folder = !spec.name.empty() && (spec.name.back() == '/' || spec.name.back() == '\\');
        if (!folder && spec.name.find_first_of("/\\") != std::string::npos)
            files += 1;
    }
    if (facts.file_count != files)
        abort();
    return 0;
}
