// The release check's text rules: versions, the extractor, the notes'
// markdown, the package entry on compact and pretty-printed answers.
#include <gtest/gtest.h>

#include <chrono>

#include "update/release_check.h"
#include "update/release_text.h"
#include "update/version.h"

namespace {

std::string sha(char digit) { return std::string(64, digit); }

// Shaped like the host's real answer: pretty-printed, several assets each with
// an uploader object, size, digest and the download address last.
std::string pretty_release(const std::string& tag, const std::string& pc_digest_json) {
    auto asset = [&tag](const std::string& name, const std::string& digest_json, int size) {
        return "    {\n"
               "      \"url\": \"https://api.example/assets/1\",\n"
               "      \"id\": 1,\n"
               "      \"name\": \"" + name + "\",\n"
               "      \"label\": \"\",\n"
               "      \"uploader\": {\n"
               "        \"login\": \"tarnwick\",\n"
               "        \"id\": 7,\n"
               "        \"type\": \"User\"\n"
               "      },\n"
               "      \"content_type\": \"application/zip\",\n"
               "      \"state\": \"uploaded\",\n"
               "      \"size\": " + std::to_string(size) + ",\n"
               "      \"digest\": " + digest_json + ",\n"
               "      \"download_count\": 3,\n"
               "      \"browser_download_url\": \"https://example.test/releases/download/" + tag + "/" + name + "\"\n"
               "    }";
    };
    return "{\n  \"url\": \"https://api.example/releases/9\",\n  \"tag_name\": \"" + tag +
           "\",\n  \"name\": \"Release " + tag + "\",\n  \"assets\": [\n" +
           asset("ZarvelBrimlet-Android-Setup-" + tag + ".zip", "\"sha256:" + sha('a') + "\"", 100) + ",\n" +
           asset("ZarvelBrimlet-PC-Setup-" + tag + ".zip", pc_digest_json, 2048) + ",\n" +
           asset("ZarvelBrimlet-Switch-Setup-" + tag + ".zip", "\"sha256:" + sha('c') + "\"", 300) +
           "\n  ],\n  \"body\": \"## What's new\\r\\n- **Faster** builds\"\n}\n";
}

}  // namespace

TEST(ParseVersion, Rules) {
    struct Case {
        const char* text;
        bool ok;
        Version v;
    };
    const Case cases[] = {
        {"v1.2.3-beta", true, {1, 2, 3}}, {"2", true, {2, 0, 0}},       {"v1.2", true, {1, 2, 0}},
        {"  V1.4.0", true, {1, 4, 0}},    {"1.", true, {1, 0, 0}},      {"1.2.", true, {1, 2, 0}},
        {"1.x.3", true, {1, 0, 0}},       {"release-5", false, {}},     {"", false, {}},
        {"v", false, {}},                 {"\t1.0", false, {}},         {"vv1", false, {}},
        // beyond 32 bits: saturated, not wrapped
        {"99999999999.1", true, {2147483647, 1, 0}}, {"1.4294967297.0", true, {1, 2147483647, 0}},
    };
    for (const Case& c : cases) {
        Version v{9, 9, 9};
        EXPECT_EQ(parse_version(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.major, c.v.major) << c.text;
            EXPECT_EQ(v.minor, c.v.minor) << c.text;
            EXPECT_EQ(v.patch, c.v.patch) << c.text;
        }
    }
}

TEST(ReadRelease, NewerOnlyWhenTheTagIsGreater) {
    struct Case {
        const char* launcher;
        const char* tag;
        bool newer;
    };
    const Case cases[] = {
        {"1.4.0", "v1.4.0", false},   {"v1.4", "v1.4.1", true},       {"1.9.9", "v2.0.0-rc1", true},
        {"1.4.0", "release-5", false}, {"2.0.0", "v1.9.9", false},    {"1.4.0", "v1.3.99", false},
        {"", "v9.0.0", false},         {"1.0.0", "v99999999999", true},
    };
    for (const Case& c : cases) {
        std::string body = std::string("{\"tag_name\":\"") + c.tag + "\"}";
        EXPECT_EQ(read_release(body, 0, c.launcher).newer, c.newer) << c.launcher << " vs " << c.tag;
    }
}

TEST(ReleaseTag, LengthAndClosingQuote) {
    std::string tag;
    EXPECT_TRUE(release_tag("{\"tag_name\": \"v1.5.0\"}", &tag));  // colon and blank skipped
    EXPECT_EQ(tag, "v1.5.0");
    EXPECT_TRUE(release_tag("\"tag_name\":\"" + std::string(31, '1') + "\"", &tag));
    EXPECT_FALSE(release_tag("\"tag_name\":\"" + std::string(32, '1') + "\"", &tag));
    EXPECT_FALSE(release_tag("\"tag_name\":\"\"", &tag));
    EXPECT_FALSE(release_tag("\"tag_name\":\"v1.0", &tag));  // not closed
    EXPECT_FALSE(release_tag("\"tag_name\": 5", &tag));
    EXPECT_FALSE(release_tag("{\"name\":\"v1\"}", &tag));
}

TEST(JsonStringValue, EscapesAndEdges) {
    struct Case {
        std::string text;
        bool found;
        std::string value;
    };
    const Case cases[] = {
        {"{\"body\":\"a\\nb\"}", true, "a\nb"},
        {"{\"body\":\"a\\tb\"}", true, "a b"},           // tab becomes a blank
        {"{\"body\":\"a\\r\\nb\"}", true, "a\nb"},       // CR dropped
        {"{\"body\":\"caf\\u00e9\"}", true, "caf\xC3\xA9"},
        {"{\"body\":\"\\u20ac\"}", true, "\xE2\x82\xAC"},
        {"{\"body\":\"\\u0041\"}", true, "A"},
        {"{\"body\":\"\\u00zz!\"}", true, "u00zz!"},     // not four hex digits: the letter stays
        {"{\"body\":\"\\u12", true, "u12"},               // the end within the four bytes
        {"{\"body\":\"q\\\"x\\\\y\\/z\\b\"}", true, "q\"x\\y/zb"},
        {"{\"body\":\"end\\", true, "end\\"},             // a backslash as the last byte
        {"{\"body\":null,\"next\":\"x\"}", true, "next"}, // a non-string value: the next string
        {"{\"body\":\"open", true, "open"},
        {"{\"bod\":\"x\"}", false, ""},
        {"{\"body\":5}", false, ""},
    };
    for (const Case& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(json_string_value(c.text, "body", &value), c.found) << c.text;
        if (c.found)
            EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReduceMarkdown, PairsBackticksAndLinks) {
    EXPECT_EQ(reduce_markdown("* **Faster** builds with `ninja`, see [the notes](https://x.test/n)."),
              "* Faster builds with ninja, see the notes.");
    EXPECT_EQ(reduce_markdown("a [b] (c) [d](e"), "a [b] (c) [d](e");  // not links
    EXPECT_EQ(reduce_markdown("***x"), "*x");
    EXPECT_EQ(reduce_markdown("[]()tail"), "tail");
    EXPECT_EQ(reduce_markdown("["), "[");
}

TEST(FindPackageAsset, CompactAndPrettyAnswers) {
    const std::string name = "ZarvelBrimlet-PC-Setup-v1.4.0.zip";
    // Compact, no digest (an older release): the size alone.
    std::string compact = "{\"assets\":[{\"name\":\"" + name + "\",\"size\":77,\"browser_download_url\":"
                          "\"https://h.test/d/v1.4.0/" + name + "\"}]}";
    PackageAsset a = find_package_asset(compact, name);
    EXPECT_EQ(a.url, "https://h.test/d/v1.4.0/" + name);
    EXPECT_EQ(a.size, 77);
    EXPECT_EQ(a.sha256_hex, "");

    // Pretty-printed, the PC package between two others.
    PackageAsset b = find_package_asset(pretty_release("v1.4.0", "\"sha256:" + sha('B') + "\""), name);
    EXPECT_EQ(b.url, "https://example.test/releases/download/v1.4.0/" + name);
    EXPECT_EQ(b.size, 2048);
    EXPECT_EQ(b.sha256_hex, sha('b'));  // lower-cased

    // "digest": null hands the extractor the next string; it is no digest,
    // and the next asset's digest is never taken.
    PackageAsset c = find_package_asset(pretty_release("v1.4.0", "null"), name);
    EXPECT_EQ(c.url, "https://example.test/releases/download/v1.4.0/" + name);
    EXPECT_EQ(c.sha256_hex, "");
    EXPECT_EQ(find_package_asset(pretty_release("v1.4.0", "\"md5:abc\""), name).sha256_hex, "");
    EXPECT_EQ(find_package_asset(pretty_release("v1.4.0", "\"sha256:" + sha('g') + "\""), name).sha256_hex, "");
    // Given but unreadable refuses the package; absent (or null) leaves it to the zip check.
    const struct {
        std::string digest;
        bool unreadable;
    } digests[] = {
        {"null", false},
        {"\"sha256:" + sha('b') + "\"", false},
        {"\"md5:abc\"", true},
        {"\"sha256:" + sha('g') + "\"", true},
        {"\"sha256:" + sha('b').substr(1) + "\"", true},  // 63 digits
        {"\"sha256:X\"", true},
        {"\"\"", true},
    };
    for (const auto& d : digests)
        EXPECT_EQ(find_package_asset(pretty_release("v1.4.0", d.digest), name).digest_unreadable, d.unreadable)
            << d.digest;
    EXPECT_FALSE(a.digest_unreadable);  // no digest field at all

    // Tabs, CR and LF around the colon count as blanks.
    std::string spaced = "{\"name\"\t:\r\n \"" + name + "\", \"browser_download_url\" : \"https://h/" + name + "\"}";
    EXPECT_EQ(find_package_asset(spaced, name).url, "https://h/" + name);
}

TEST(FindPackageAsset, AddressMustNameThePackage) {
    const std::string name = "ZarvelBrimlet-PC-Setup-v1.4.0.zip";
    struct Case {
        std::string url;
        bool kept;
    };
    const Case cases[] = {
        {"https://h/" + name, true},
        {"https://h/other.zip", false},
        {"https://h/x" + name, false},        // no "/" before the name
        {"https://h/" + name + "?x=1", false},
        {"https://h/" + std::string(511 - 11 - name.size(), 'p') + "/" + name, true},   // 511 bytes
        {"https://h/" + std::string(512 - 11 - name.size(), 'p') + "/" + name, false},  // 512 bytes
    };
    for (const Case& c : cases) {
        std::string text = "{\"name\":\"" + name + "\",\"browser_download_url\":\"" + c.url + "\"}";
        EXPECT_EQ(find_package_asset(text, name).url, c.kept ? c.url : "") << c.url;
    }
    // An entry without its own address would hand over the next entry's.
    std::string two = "[{\"name\":\"" + name + "\"},{\"name\":\"b.zip\",\"browser_download_url\":\"https://h/b.zip\"}]";
    EXPECT_EQ(find_package_asset(two, name).url, "");
}

TEST(FindPackageAsset, ANameThatIsNotAnAssetsIsPassedOver) {
    const std::string name = "ZarvelBrimlet-PC-Setup-v1.4.0.zip";
    const std::string good = "https://example.test/releases/download/v1.4.0/" + name;
    std::string release = pretty_release("v1.4.0", "\"sha256:" + sha('e') + "\"");
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        // The release's title is the package's name; the assets follow.
        {"title", "{\"name\": \"" + name + "\",\n" + release.substr(1)},
        // An uploader named like the package, in the Android asset before it.
        {"uploader", [&] {
             std::string text = release;
             size_t login = text.find("\"login\"");
             text.insert(login, "\"name\": \"" + name + "\", ");
             return text;
         }()},
    };
    for (const Case& c : cases) {
        PackageAsset asset = find_package_asset(c.text, name);
        EXPECT_EQ(asset.url, good) << c.what;
        EXPECT_EQ(asset.size, 2048) << c.what;
        EXPECT_EQ(asset.sha256_hex, sha('e')) << c.what;
    }
}

TEST(ReadRelease, NullNotesAreEmptyAndTheMarkdownIsReadInLinearTime) {
    std::string body = "{\"tag_name\":\"v2.0.0\",\"body\": null,\"reactions\":{\"url\":\"https://x\"}}";
    ReleaseFindings findings = read_release(body, 0, "1.0.0");
    EXPECT_TRUE(findings.newer);
    EXPECT_EQ(findings.notes, "");
    EXPECT_EQ(read_release("{\"tag_name\":\"v2.0.0\",\"body\" : \"x\"}", 0, "1.0.0").notes, "x");
    // 1 MiB of '[' (and of "[a](": no closing parenthesis): each a plain character.
    // Quadratic work here would take minutes under the sanitizers.
    std::string brackets(1 << 20, '[');
    EXPECT_EQ(reduce_markdown(brackets), brackets);
    std::string open_links;
    for (int i = 0; i < (1 << 18); ++i)
        open_links += "[a](";
    EXPECT_EQ(reduce_markdown(open_links), open_links);
    EXPECT_EQ(reduce_markdown("[a](b) [c](d) [e]x [f](g)"), "a c [e]x f");
}

TEST(FindPackageAsset, AMebibyteOfMatchingNamesIsReadInLinearTime) {
    // 25,000 "name"s of the package that lead nowhere, then the asset: a
    // search that scans ahead for each name does 25,000 scans of 1 MiB.
    const std::string package = "ZarvelBrimlet-v2.0.0-pc.zip";
    std::string text = "{\"tag_name\":\"v2.0.0\",\"assets\":[";
    while (text.size() < (1u << 20) - 200)
        text += "{\"name\":\"" + package + "\"},";
    size_t decoys = 0;
    for (size_t at = text.find(package); at != std::string::npos; at = text.find(package, at + 1))
        ++decoys;
    ASSERT_GE(decoys, 25000u);
    text += "{\"name\": \"" + package + "\", \"size\": 1234, \"browser_download_url\": "
            "\"https://h.test/d/" + package + "\"}]}";
    auto start = std::chrono::steady_clock::now();
    PackageAsset asset = find_package_asset(text, package);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(asset.url, "https://h.test/d/" + package);
    EXPECT_EQ(asset.size, 1234);
    // The target is 100 ms; the bound leaves room for a loaded machine and the
    // sanitizers (the scan-ahead search took 14-32 s).
    EXPECT_LT(seconds, 2.0);
}

TEST(ReadRelease, StoresTagNotesAndThePackageOfTheMode) {
    std::string body = pretty_release("v1.5.0", "\"sha256:" + sha('d') + "\"");
    ReleaseFindings pc = read_release(body, 0, "1.4.0");
    ASSERT_TRUE(pc.newer);
    EXPECT_EQ(pc.tag, "v1.5.0");
    EXPECT_EQ(pc.notes, "## What's new\n- Faster builds");
    EXPECT_EQ(pc.package.url, "https://example.test/releases/download/v1.5.0/ZarvelBrimlet-PC-Setup-v1.5.0.zip");
    EXPECT_EQ(read_release(body, 1, "1.4.0").package.sha256_hex, sha('c'));
    EXPECT_EQ(read_release(body, 2, "1.4.0").package.size, 100);

    // No package for this mode: still newer, with an empty address.
    ReleaseFindings none = read_release("{\"tag_name\":\"v2.0.0\",\"assets\":[]}", 0, "1.0.0");
    EXPECT_TRUE(none.newer);
    EXPECT_EQ(none.package.url, "");
    EXPECT_EQ(none.notes, "");
}

TEST(ReleaseCheckGate, SettingsTextAndVersion) {
    EXPECT_FALSE(release_check_wanted("# update_check=0 in a comment\n", "1.0.0"));
    EXPECT_FALSE(release_check_wanted("xupdate_check=01", "1.0.0"));
    EXPECT_TRUE(release_check_wanted("update_check=1\n", "1.0.0"));
    EXPECT_TRUE(release_check_wanted("", "v1.0.0"));
    EXPECT_FALSE(release_check_wanted("", "dev"));
    EXPECT_FALSE(release_check_wanted("", ""));
}
