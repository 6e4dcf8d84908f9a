// The disc check's speed under Wine: a whole image checked as a chosen one is
// (read, hashed against a list naming its size), and the SHA-1 block
// functions it could use on one buffer in memory: the SHA instructions, the
// portable code, and BCrypt as Windows (or Wine) provides it.
//   disc_check_bench.exe <image> <port folder with launcher\discs.txt>
// prints "quick <milliseconds>" (the look before any hash: container and
// structure, median of 21), "check <seconds> <sha1> <verdict>", "read_only
// <seconds>" and one "rate <name> <MB/s>" line each.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/platform.h"
#include "base/read_ahead.h"
#include "disc/disc_check.h"
#include "hashes/sha1.h"
#include "state/disc_choice.h"
#include "state/launcher_state.h"

namespace {

double now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

uint64_t image_size_of(const std::wstring& path) {
    uint64_t size = 0;
    int64_t modified = 0;
    file_size_and_time(path, &size, &modified);
    return size;
}

const size_t buffer_size = 256 * 1024 * 1024;

double rate_of(void (*blocks)(uint32_t*, const unsigned char*, size_t), const std::vector<unsigned char>& data) {
    uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    double start = now();
    blocks(state, data.data(), data.size() / 64);
    return data.size() / 1e6 / (now() - start);
}

double bcrypt_rate(const std::vector<unsigned char>& data) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) != 0)
        return 0;
    BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    double start = now();
    for (size_t at = 0; at < data.size(); at += 4 * 1024 * 1024)
        BCryptHashData(hash, (PUCHAR)data.data() + at, 4 * 1024 * 1024, 0);
    unsigned char digest[20];
    BCryptFinishHash(hash, digest, sizeof digest, 0);
    double seconds = now() - start;
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return data.size() / 1e6 / seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: disc_check_bench.exe <image> <port folder>\n");
        return 2;
    }
    set_port_folder(argv[2]);
    std::vector<double> looks;
    for (int i = 0; i < 21; ++i) {
        double at = now();
        DiscCheck look = quick_disc_check(argv[1]);
        looks.push_back((now() - at) * 1000);
        if (look.status != DiscStatus::fine)
            return 1;
    }
    std::sort(looks.begin(), looks.end());
    printf("quick %.3f\n", looks[looks.size() / 2]);
    delete_file(port_folder() + L"\\saves\\disc_checks.txt");  // nothing kept: the whole image is hashed
    double start = now();
    choose_disc_image(argv[1]);
    if (!wait_for_disc_checks(600))
        return 1;
    double seconds = now() - start;
    printf("check %.3f %s %s\n", seconds, g_state.disc_check.sha1.c_str(), g_state.disc_check.line.c_str());

    // The same image only read (ahead, as the check reads it, nothing
    // hashed): the reads' share of the check.
    start = now();
    read_ahead(argv[1], 0, image_size_of(argv[1]), 4 * 1024 * 1024, [](const char*, size_t) { return true; });
    printf("read_only %.3f\n", now() - start);

    std::vector<unsigned char> data(buffer_size);
    uint32_t x = 12345;
    for (unsigned char& c : data)
        c = (unsigned char)((x = x * 1103515245u + 12345u) >> 24);
    if (sha1_instructions_present())
        printf("rate sha_instructions %.0f\n", rate_of(sha1_blocks_instructions, data));
    printf("rate portable %.0f\n", rate_of(sha1_blocks_portable, data));
    printf("rate bcrypt %.0f\n", bcrypt_rate(data));
    return 0;
}
