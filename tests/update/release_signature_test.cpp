// Release signatures against the real minisign tool: a key pair made for the
// run signs a package, and the launcher's check takes exactly the good one
// for the release it asked for. Folders with a blank, non-ASCII letters and [ ].
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/platform.h"
#include "tests/helpers/minisign_fixture.h"
#include "tests/helpers/test_folder.h"
#include "update/release_signature.h"

namespace {

namespace fs = std::filesystem;

// Runs the launcher's signature check on signatures made by the minisign tool. SetUp writes a
// package of a little over 3 MiB, makes two key pairs and puts just one of them in the trusted
// list. Tests then sign the package and pass the text to verdict_of, which parses it, hashes the
// package on disk and compares key, version and file name. The package file is the shared state:
// whatever a test writes to it changes later verdicts.
struct ReleaseSignature : testing::Test {
    fs::path folder = fresh_test_folder("zb signed [\xC3\xA9t\xC3\xA9] \xE6\x97\xA5");
    fs::path package = folder / "ZarvelBrimlet-PC-Setup-v1.5.0.zip";
    MinisignKeyPair key, other_key;
    std::vector<ReleaseKey> trusted;
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "minisign runs natively";
#endif
        // A fatal failure here keeps the test body from running, so no test goes on without keys.
        ASSERT_EQ(std::system("minisign -v >/dev/null 2>&1"), 0) << "minisign is missing (scripts/bootstrap.sh installs it)";
        // The unnamed stream closes at the end of this statement, so the whole package is on disk
        // before anything signs or hashes it.
        std::ofstream(package, std::ios::binary) << std::string(3 << 20, 'z') << "the package's tail";
        key = minisign_key(folder, "release");
        other_key = minisign_key(folder, "someone else");
        ASSERT_FALSE(key.public_line.empty());
        ASSERT_TRUE(read_release_keys("# the port's release keys\n" + key.public_line + "\n", &trusted));
        ASSERT_EQ(trusted.size(), 1u);
    }
    // Runs after a skipped or failed SetUp too; remove_all does not mind a folder that is already
    // gone.
    void TearDown() override { fs::remove_all(folder); }
    // Hashes the file anew on each call, without caching, so a package changed after signing shows
    // in the next verdict.
    std::string prehash() {
        std::string digest;
        EXPECT_TRUE(package_prehash(utf8_to_utf16(package.string()), &digest));
        return digest;
    }
    SignatureVerdict verdict_of(const std::string& minisig, const std::string& tag = "v1.5.0",
                                const std::string& file = "ZarvelBrimlet-PC-Setup-v1.5.0.zip") {
        Minisig signature;
        // Text that does not parse ends here and never reaches check_signature.
        if (!read_minisig(minisig, &signature))
            return SignatureVerdict::unreadable;
        return check_signature(signature, trusted, prehash(), tag, file);
    }
};

}  // namespace

TEST_F(ReleaseSignature, OnlyAGoodSignatureByATrustedKeyForThisReleaseAndPackageIsTaken) {
    const std::string comment = "version:v1.5.0 file:ZarvelBrimlet-PC-Setup-v1.5.0.zip";
    std::string good = minisign_sign(key, package, comment);
    ASSERT_FALSE(good.empty());
    EXPECT_EQ(verdict_of(good), SignatureVerdict::good);
    // The prehash over bytes in memory is the file's.
    std::string digest;
    ASSERT_TRUE(bytes_prehash(std::string(3 << 20, 'z') + "the package's tail", &digest));
    EXPECT_TRUE(digest == prehash());

    struct Case {
        const char* what;
        std::string minisig;
        SignatureVerdict expected;
        // Defaults matching the good signature, so a row names a tag or file only when it asks for
        // another.
        std::string tag = "v1.5.0", file = "ZarvelBrimlet-PC-Setup-v1.5.0.zip";
    };
    std::string changed_comment = good;
    // Same length, first match only: the version word becomes v9.9.9. That is also the wrong
    // version, yet bad_comment_signature is expected, so the comment's signature must be judged
    // before its words.
    changed_comment.replace(changed_comment.find("v1.5.0"), 6, "v9.9.9");
    // Every signature is made while this list is built, before the package is altered below.
    std::vector<Case> cases = {
        {"another key", minisign_sign(other_key, package, comment), SignatureVerdict::unknown_key},
        {"an old signed release served as a newer one", minisign_sign(key, package, "version:v1.4.0 file:ZarvelBrimlet-PC-Setup-v1.5.0.zip"),
         SignatureVerdict::other_version},
        {"the Switch package served as the PC one", minisign_sign(key, package, "version:v1.5.0 file:ZarvelBrimlet-Switch-Setup-v1.5.0.zip"),
         SignatureVerdict::other_file},
        {"no words of ours in the comment", minisign_sign(key, package, "timestamp:1800000000"), SignatureVerdict::other_version},
        {"a trusted comment changed after signing", changed_comment, SignatureVerdict::bad_comment_signature},
        {"not a signature", "untrusted comment: x\nnothing\n", SignatureVerdict::unreadable},
        {"asked for another tag", good, SignatureVerdict::other_version, "v1.5.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdict_of(c.minisig, c.tag, c.file), c.expected) << c.what;

    // The package changed after signing.
    std::ofstream(package, std::ios::binary | std::ios::app) << "!";
    // Must stay last: the appended byte makes every earlier signature wrong for this package.
    EXPECT_EQ(verdict_of(good), SignatureVerdict::bad_signature);
}

TEST_F(ReleaseSignature, TheRefusalsSayWhichAndTheKeysFileIsReadStrictly) {
    Minisig signature;
    // Reading needs no trusted key. One signature serves all three refusals because the verdict is
    // handed in, not worked out.
    ASSERT_TRUE(read_minisig(minisign_sign(other_key, package, "version:v1.4.0 file:x.zip"), &signature));
    std::string other_pub = minisign_read(other_key.public_file);
    // 11 is the length of "public key ", so this lands on the id's first digit.
    size_t id_at = other_pub.find("public key ") + 11;
    std::string shown_id = other_pub.substr(id_at, other_pub.find('\n') - id_at);  // as minisign names it
    // A 15-digit id gets one zero in front, a full one none.
    shown_id.insert(0, 16 - shown_id.size(), '0');  // in 16 digits (0.11 leaves out leading zeros)
    EXPECT_EQ(signature_refusal(SignatureVerdict::unknown_key, signature, "v1.5.0", "p.zip"),
              "it is signed with key " + shown_id + ", which is not one of this port's release keys");
    EXPECT_EQ(signature_refusal(SignatureVerdict::other_version, signature, "v1.5.0", "p.zip"),
              "it is signed for version v1.4.0, not v1.5.0");
    EXPECT_EQ(signature_refusal(SignatureVerdict::other_file, signature, "v1.5.0", "p.zip"),
              "it is signed for the package x.zip, not p.zip");

    // Always 16 digits, a leading zero too (minisign 0.11 would print 55321ED83BC71B1).
    EXPECT_EQ(key_id_text(std::string("\xB1\x71\xBC\x83\xED\x21\x53\x05", 8)), "055321ED83BC71B1");

    // A whole .pub file, comments and blank lines are read; a stray line is refused by its number.
    std::vector<ReleaseKey> keys;
    ASSERT_TRUE(read_release_keys(minisign_read(key.public_file) + "\r\n# next year's key\r\n\r\n" + other_key.public_line, &keys));
    EXPECT_EQ(keys.size(), 2u);
    int bad = 0;
    EXPECT_FALSE(read_release_keys("# keys\n" + key.public_line + "\nnot a key\n", &keys, &bad));
    EXPECT_EQ(bad, 3);
    EXPECT_EQ(keys.size(), 2u) << "a refused file changes nothing";
}
