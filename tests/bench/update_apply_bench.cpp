// The update's own apply and signature check, natively on one disk, as
// ratios against the tools that do the same work plainly (medians of 5,
// interleaved):
// - applying a 200 MB package (40 files, half of them incompressible) over
//   a port holding the version before, against `cp -r` of the same files to
//   a fresh folder on the same disk (target: at most 1.5); stored, and
//   deflated as release tools write it;
// - checking its signature (BLAKE2b of the package and Ed25519), against
//   `minisign -V` on the same file (target: at most 1.2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "base/platform.h"
#include "tests/helpers/minisign_fixture.h"
#include "tests/helpers/zip_fixture.h"
#include "update/package_apply.h"
#include "update/release_signature.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Wall-clock time, not processor time, so waiting on the disk and on a child process counts. Both
// sides of each ratio are measured with it.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty. With the
// five values of a full run it returns index 2, the true middle; an even count would give the
// upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The index seeds the generator, so the same index and size give the same bytes on each run. Even
// indexes give random bytes, odd ones repetitive text, which makes 20 of the 40 files
// compressible.
std::string file_bytes(int index, size_t size) {
    std::mt19937_64 random(index);
    std::string bytes(size, '\0');
    if (index % 2 == 0) {  // incompressible
        // Writes whole 8-byte words only. The size used here, 5,242,880, divides by 8, so no tail
        // is left as zeros.
        for (size_t i = 0; i + 8 <= size; i += 8) {
            uint64_t v = random();
            memcpy(&bytes[i], &v, 8);
        }
    } else {  // text-like
        static const char* words[] = {"texture ", "mesh ", "level ", "sound ", "script ", "zarvel ", "brimlet "};
        for (size_t i = 0; i < size; ++i)
            bytes[i] = words[(i / 8 + random() % 3) % 7][i % 8];
    }
    return bytes;
}

// A zip of the given files, each entry deflated (raw) as 7-Zip or bsdtar would.
std::string deflated_zip(const std::vector<ZipInput>& inputs) {
    std::vector<ZipSpec> specs;
    for (const ZipInput& input : inputs) {
        ZipSpec spec;
        spec.name = input.path;
        spec.data = input.bytes;
        // 8 is the ZIP format's number for deflate.
        spec.method = 8;
        specs.push_back(spec);
    }
    return make_zip_of(specs);
}

// Goes through the shell, so paths with spaces, as in the default work folder, must arrive already
// quoted. Only exit status 0 counts as success, and the shell's own start-up falls inside the
// caller's timing.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zb update bench";
    // Whatever folder the argument names is erased here and again at the end, so it must hold
    // nothing worth keeping. Erasing first also clears what a run that returned early left behind.
    fs::remove_all(work);
    fs::create_directories(work);
    const int files = 40;
    // 5 << 20 is 5,242,880 bytes; times 40 files that is 209,715,200, the roughly 200 MB of the
    // package.
    const size_t size = 5 << 20;
    std::vector<ZipInput> inputs;
    fs::path tree = work / "release" / "Port v1.5.0";
    for (int i = 0; i < files; ++i) {
        std::string name = "data/part " + std::to_string(i) + ".pak";
        // The same bytes go into the package and into the plain tree, so the apply and cp -r have
        // the same files to write.
        inputs.push_back({"Port v1.5.0/" + name, file_bytes(i, size)});
        fs::create_directories((tree / name).parent_path());
        std::ofstream(tree / name, std::ios::binary) << inputs.back().bytes;
    }
    inputs.push_back({"Port v1.5.0/setup/setup.ps1", "# 1.5.0"});
    fs::create_directories(tree / "setup");
    std::ofstream(tree / "setup" / "setup.ps1") << "# 1.5.0";

    struct Package {
        const char* what;
        fs::path path;
    };
    std::vector<Package> packages = {{"stored", work / "stored.zip"}, {"deflated", work / "deflated.zip"}};
    {
        // Each temporary stream closes at the end of its statement, so the packages are fully
        // written before their size is read below.
        std::ofstream(packages[0].path, std::ios::binary) << zip_archive(inputs, 1800000000);
        std::ofstream(packages[1].path, std::ios::binary) << deflated_zip(inputs);
    }
    // Clearing frees about 210 MB of file contents before anything is timed; both packages and the
    // tree are on disk by now.
    inputs.clear();
    inputs.shrink_to_fit();

    printf("The update's apply and signature check, natively (medians of 5):\n");
    for (const Package& package : packages) {
        std::wstring zip_path = utf8_to_utf16(package.path.string());
        uint64_t zip_size = 0;
        file_size(zip_path, &zip_size);
        std::vector<double> applies, copies;
        for (int round = 0; round < 5; ++round) {
            // The port as it was: the version before, the same names.
            fs::path port = work / "port";
            // Rebuilt each round, outside the timing, because the apply changes the port: without
            // this, later rounds would start from files already updated. The old files have the
            // same names and size but are filled with one repeated byte.
            fs::remove_all(port);
            fs::create_directories(port / "data");
            for (int i = 0; i < files; ++i)
                std::ofstream(port / "data" / ("part " + std::to_string(i) + ".pak"), std::ios::binary)
                    << std::string(size, (char)i);
            std::vector<ZipItem> items;
            ReadStream* stream = open_read_stream(zip_path);
            // Holds only the stream's pointer, so the stream must stay open until apply_package
            // has returned. A short read still returns true, with the string cut to the bytes that
            // arrived; false means the read itself failed.
            ReadAt read_at = [stream](uint64_t offset, size_t count, std::string* bytes) {
                bytes->resize(count);
                size_t got = 0;
                if (!read_stream_at(stream, offset, &(*bytes)[0], count, &got))
                    return false;
                bytes->resize(got);
                return true;
            };
            // Fills the item list that apply_package works from. It runs before the clock starts,
            // so its cost is not in the apply's figure.
            if (!read_checked_zip(zip_size, read_at, &items)) {
                printf("  the %s package does not pass the check\n", package.what);
                return 1;
            }
            ApplyPlaces places{utf8_to_utf16(port.string()), utf8_to_utf16((port / "launcher.exe").string())};
            auto start = Clock::now();
            ApplyOutcome outcome = apply_package(places, items, read_at, "1.4.2", [](const std::string&) {});
            // Taken before the stream is closed and the outcome examined, so neither adds to the
            // figure.
            applies.push_back(seconds_since(start));
            close_read_stream(stream);
            if (!outcome.done) {
                printf("  the apply failed: %s\n", outcome.failure.c_str());
                return 1;
            }
            fs::path copy = work / "copy";
            // cp -r into an existing folder would put the tree inside it instead of creating it
            // under this name, so the last round's copy goes first, before the clock starts.
            fs::remove_all(copy);
            start = Clock::now();
            if (!run("cp -r '" + tree.string() + "' '" + copy.string() + "'")) {
                printf("  cp -r failed\n");
                return 1;
            }
            copies.push_back(seconds_since(start));
        }
        double apply = median(applies), copy = median(copies);
        // The size is the zip's own, in millions of bytes. For the deflated package it is
        // therefore smaller than what the apply writes out.
        printf("  apply of a %.0f MB %s package over the version before: %.3f s; cp -r of its files: %.3f s; "
               "ratio %.2f (target <= 1.5)\n",
               zip_size / 1e6, package.what, apply, copy, apply / copy);
    }

    // The signature of the stored package, by a key made for this run.
    MinisignKeyPair key = minisign_key(work, "bench");
    // One string serves as the file's name, as part of the signed comment and as the name
    // check_signature is given, so the three stay in step.
    const std::string name = "ZarvelBrimlet-PC-Setup-v1.5.0.zip";
    fs::path signed_package = work / name;
    fs::copy_file(packages[0].path, signed_package, fs::copy_options::overwrite_existing);
    std::string minisig = minisign_sign(key, signed_package, "version:v1.5.0 file:" + name);
    std::vector<ReleaseKey> keys;
    Minisig signature;
    // The order matters: the key and signature texts are tested for being empty before they are
    // parsed. Parsing happens once, ahead of the rounds, and is in neither timing.
    if (key.public_line.empty() || minisig.empty() || !read_release_keys(key.public_line, &keys) ||
        !read_minisig(minisig, &signature)) {
        printf("  minisign is missing or failed: no signature figures\n");
        return 1;
    }
    std::vector<double> ours, theirs;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        std::string prehash;
        // The whole package is hashed anew each round, and the signature is checked only if that
        // succeeded. Both steps are timed, as minisign also has to read the file and verify it.
        bool good = package_prehash(utf8_to_utf16(signed_package.string()), &prehash) &&
                    check_signature(signature, keys, prehash, "v1.5.0", name) == SignatureVerdict::good;
        ours.push_back(seconds_since(start));
        if (!good) {
            printf("  the launcher's check refused a good signature\n");
            return 1;
        }
        start = Clock::now();
        if (!run("minisign -V -q -p '" + key.public_file.string() + "' -m '" + signed_package.string() + "'")) {
            printf("  minisign -V refused it\n");
            return 1;
        }
        theirs.push_back(seconds_since(start));
    }
    // The ratio is between the two medians, not a median of per-round ratios, so one slow round on
    // either side does not shift it.
    printf("  signature check of the %.0f MB package: %.3f s; minisign -V: %.3f s; ratio %.2f (target <= 1.2)\n",
           fs::file_size(signed_package) / 1e6, median(ours), median(theirs), median(ours) / median(theirs));
    fs::remove_all(work);
    return 0;
}
