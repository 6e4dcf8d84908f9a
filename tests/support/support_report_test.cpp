// The support file's text, the redaction of the user's name and profile, and
// the "Report a problem" address.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <vector>

#include "support/support_report.h"

namespace {

// Checks the text of the support file and the address that opens a problem report. made_up_facts
// fills one SupportFacts with values that need special handling, and support_text and
// problem_summary turn it into the two texts. The tests look at section order, shortened logs,
// line ends, percent-encoding and length. The last one puts personal names into one field at a
// time and searches both texts for what is left of them.
const std::string profile = "C:\\Users\\Jane D\xc3\xb6""e";
const std::string user = "Jane D\xc3\xb6""e";

// Fields not set here matter too: mods_ini stays empty to give "(missing or empty)", and AVX2 is
// reported as "no".
SupportFacts made_up_facts() {
    SupportFacts f;
    f.launcher_version = "1.4.0";
    f.mode = "PC launcher";
    f.game_built = false;
    f.disc_in_baserom = true;
    f.setup_script_present = true;
    f.machine.windows_version = "10.0.19045";
    f.machine.wine_version = "8.0";
    f.machine.compatibility_variables = {"STEAM_COMPAT_DATA_PATH=C:\\Users\\Jane D\xc3\xb6""e\\compat"};
    f.graphics_card = "NVIDIA GeForce GTX 470";
    f.feature_level = "11_0";
    f.machine.processor = "Some CPU";
    f.machine.avx = true;
    // 8 shifted by 30 bits is 8 GiB, printed as "8.0 GB". The ull suffix is needed because the
    // result does not fit in 32 bits.
    f.machine.memory_bytes = 8ull << 30;
    f.machine.free_bytes = 100ull << 30;
    // The same profile in other letter case and with forward slashes, so an exact text comparison
    // would miss it.
    f.chosen_disc = "c:/users/JANE D\xc3\x96""E/Downloads/game.rvz";
    f.chosen_disc_check = "Not a GameCube disc image";
    f.chosen_disc_size = 4096;
    // The \\x01 cannot be printed and must appear as "?", giving RVZ?AB. The literal is split
    // because A and B are hex digits and would join the escape.
    f.chosen_disc_id = "RVZ\x01" "AB";
    f.baserom_disc = "D:\\baserom\\game.iso";
    f.baserom_disc_id = "K4WM2T";
    f.baserom_disc_size = 1459978240;
    f.baserom_disc_check = "A good dump of Zarvel Brimlet (USA).";
    f.baserom_disc_sha1 = "0123456789abcdef0123456789abcdef01234567";
    f.controllers = {"Xbox 360 Controller"};
    // 600 lines against a tail of 500: the first one kept is "log 100".
    for (int i = 0; i < 600; ++i)
        f.log_lines.push_back("log " + std::to_string(i));
    // 300 lines against a tail of 200: the first one kept is "setup 100". These lines already end
    // in CR LF, which must not be doubled.
    for (int i = 0; i < 300; ++i)
        f.setup_log += "setup " + std::to_string(i) + "\r\n";
    // A bare LF, which the support file has to turn into CR LF.
    f.settings_ini = "fov=90\n";
    f.port_folder = "C:\\Users\\Jane D\xc3\xb6""e\\Games\\Zarvel Brimlet [PC]";
    f.last_setup_command = "powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"setup\\setup.ps1\" -Yes -Iso "
                           "\"C:\\Users\\Jane D\xc3\xb6""e\\Downloads\\disc.iso\" -Target pc";
    f.window_width = 1280;
    f.window_height = 800;
    // 1.5 times the standard 96 DPI gives the 144 DPI in the window line.
    f.ui_scale = 1.5f;
    f.save_backups = "3, the newest made 2027-01-03 00:15 UTC before a build, 1.5 MB in all";
    f.kept_version = "1.4.2";
    f.controls_ini = "key.A=J\n";
    f.machine.user_profile = profile;
    f.machine.user_name = user;
    f.written_at = "2026-12-17 22:31:05 (UTC+01:00)";
    // One report has a description after its code and one has none. Their times are taken from the
    // file names.
    f.crash_reports = {{"crash-20261216-080910.txt", "...\r\nException code: 0xC00000FD (a stack overflow)\r\n..."},
                       {"crash-20261217-220000.txt", "Exception code: 0xC0000005\r\nAddress: 0x0\r\n"}};
    return f;
}

}  // namespace

TEST(SupportReport, TheProfileAndTheUserNameAreTakenOutEverywhere) {
    // The profile contains the user name and has to be matched as a whole: had the name been
    // replaced first, the folder would no longer be recognised and would not become %USERPROFILE%.
    const struct {
        std::string text, expected;
    } cases[] = {
        {"C:\\Users\\Jane D\xc3\xb6""e\\Documents\\disc.iso", "%USERPROFILE%\\Documents\\disc.iso"},
        {"c:\\USERS\\JANE D\xc3\x96""E\\x", "%USERPROFILE%\\x"},
        {"C:/Users/Jane D\xc3\xb6""e/Downloads/a b.iso", "%USERPROFILE%/Downloads/a b.iso"},
        {"path=\"C:\\Users\\Jane D\xc3\xb6""e\"\nname=JANE D\xc3\xb6""E\n", "path=\"%USERPROFILE%\"\nname=<user>\n"},
        {"D:\\Jane D\xc3\xb6""e's games", "D:\\<user>'s games"},
        {"nothing of hers", "nothing of hers"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redact_user(c.text, profile, user), c.expected) << c.text;
    // A one-letter name would take letters out of every word.
    EXPECT_EQ(redact_user("a cat", "C:\\Users\\a", "a"), "a cat");
    // The one-letter name is left alone as a word, but the profile folder that holds it is still
    // specific enough to replace.
    EXPECT_EQ(redact_user("C:\\Users\\a\\x", "C:\\Users\\a", "a"), "%USERPROFILE%\\x");
}

TEST(SupportReport, TheFileHasItsSectionsTheTailsAndNoUserName) {
    std::string text = support_text(made_up_facts());
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with these lines.
    EXPECT_EQ(text.rfind("Zarvel Brimlet launcher support file\r\nWritten: 2026-12-17 22:31:05 (UTC+01:00)\r\n", 0),
              0u)
        << "the time it was written comes first";
    const char* in_order[] = {"== Launcher\r\n", "Version: 1.4.0\r\n", "Mode: PC launcher\r\n", "Game built: no\r\n",
                              "Disc in baserom: yes\r\n",
                              "Port folder: %USERPROFILE%\\Games\\Zarvel Brimlet [PC]\r\n",
                              "Last setup command: powershell.exe -NoProfile -ExecutionPolicy Bypass -File "
                              "\"setup\\setup.ps1\" -Yes -Iso \"%USERPROFILE%\\Downloads\\disc.iso\" -Target pc\r\n",
                              "Window: 1280 x 800 at 144 DPI\r\n",
                              "Save backups: 3, the newest made 2027-01-03 00:15 UTC before a build, 1.5 MB in all\r\n",
                              "Kept for going back: 1.4.2\r\n",
                              "== System\r\n", "Windows: 10.0.19045\r\n",
                              "Wine: 8.0\r\n", "STEAM_COMPAT_DATA_PATH=%USERPROFILE%\\compat\r\n",
                              "Graphics card: NVIDIA GeForce GTX 470 (Direct3D feature level 11_0)\r\n",
                              "Processor: Some CPU (AVX yes, AVX2 no)\r\n", "Memory: 8.0 GB\r\n",
                              "== Disc images\r\n",
                              "Chosen: %USERPROFILE%/Downloads/game.rvz (4096 bytes, ID RVZ?AB): Not a GameCube "
                              "disc image\r\n",
                              "In baserom: D:\\baserom\\game.iso (1459978240 bytes, ID K4WM2T, SHA-1 "
                              "0123456789abcdef0123456789abcdef01234567): A good dump of Zarvel Brimlet (USA).\r\n",
                              "== Crash reports in support\\\r\n"
                              "crash-20261216-080910.txt: 2026-12-16 08:09:10, 0xC00000FD (a stack overflow)\r\n"
                              "crash-20261217-220000.txt: 2026-12-17 22:00:00, 0xC0000005\r\n",
                              "== Controllers\r\nXbox 360 Controller\r\n",
                              "== Launcher log (last 500 lines)\r\nlog 100\r\n", "log 599\r\n",
                              "== setup.log (last 200 lines)\r\nsetup 100\r\n", "setup 299\r\n",
                              "== saves\\settings.ini\r\nfov=90\r\n", "== saves\\controls.ini\r\nkey.A=J\r\n",
                              "== mods\\mods.ini\r\n(missing or empty)\r\n"};
    // Each search starts where the previous part was found, so a part that stands only earlier in
    // the text counts as missing.
    size_t at = 0;
    for (const char* part : in_order) {
        size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
        at = found;
    }
    // The last line before the kept tail. With its prefix and line end included, the search cannot
    // match "log 599".
    EXPECT_EQ(text.find("log 99\r\n"), std::string::npos);
    EXPECT_EQ(text.find("setup 99\r\n"), std::string::npos);
    // Searches for just the end of the name, in both letter cases, so a name only partly replaced
    // is noticed too.
    EXPECT_EQ(text.find("D\xc3\xb6""e"), std::string::npos);
    EXPECT_EQ(text.find("D\xc3\x96""E"), std::string::npos);
    // Testing i > 0 first keeps text[i - 1] inside the string when the text begins with a LF.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare LF at " << i;
}

TEST(SupportReport, CrashReportSummaries) {
    // The time needs eight date digits and six time digits in the file name; the second row has
    // only seven for the date, so its time is unknown while its code is still found. An empty
    // report keeps its time and says that no code is in it.
    const struct {
        CrashReportFile report;
        const char* line;
    } cases[] = {
        {{"crash-20261217-223105.txt", "x\r\nException code: 0xE06D7363 (an uncaught C++ exception: boom)\r\n"},
         "crash-20261217-223105.txt: 2026-12-17 22:31:05, 0xE06D7363 (an uncaught C++ exception: boom)"},
        {{"crash-2026121-223105.txt", "Exception code: 0xC0000005"},
         "crash-2026121-223105.txt: time unknown, 0xC0000005"},
        {{"crash-20261217-223105.txt", ""}, "crash-20261217-223105.txt: 2026-12-17 22:31:05, no exception code in it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crash_report_summary(c.report), c.line);
    // Untouched facts: an empty list and an empty time must give words, not blank places.
    SupportFacts none;
    EXPECT_NE(support_text(none).find("== Crash reports in support\\\r\nnone\r\n"), std::string::npos);
    EXPECT_NE(support_text(none).find("Written: time unknown\r\n"), std::string::npos);
}

TEST(SupportReport, TheProblemAddressIsEncodedAndCutAtAWholeCharacter) {
    const std::string page = "https://github.com/tarnwick/zarvel-brimlet-recomp/issues/new";
    std::string address = problem_report_address(page, "Build failed & stopped", "a b\n\xc3\xa9/?#");
    EXPECT_EQ(address, page + "?title=Build%20failed%20%26%20stopped&body=a%20b%0A%C3%A9%2F%3F%23");
    // A long body of two-byte letters: the address ends at the limit, never inside a letter.
    std::string body;
    // Each letter takes six characters once encoded, so the body alone would need 18000, well past
    // the limits below.
    for (int i = 0; i < 3000; ++i)
        body += "\xc3\xa9";
    // Three neighbouring limits make the cut fall at different places within a six-character
    // letter.
    for (size_t limit : {size_t(6000), size_t(6001), size_t(6002)}) {
        std::string cut = problem_report_address(page, "t", body, limit);
        EXPECT_LE(cut.size(), limit);
        // At most five characters may go unused, because with six left another whole letter would
        // have fitted.
        EXPECT_GT(cut.size(), limit - 6);
        EXPECT_EQ(cut.substr(cut.size() - 6), "%C3%A9") << limit;
    }
    SupportFacts facts = made_up_facts();
    std::string summary = problem_summary(facts);
    EXPECT_NE(summary.find("Launcher 1.4.0 (PC launcher) on Windows 10.0.19045 under Wine 8.0"), std::string::npos);
    // The summary carries the last ten log lines, 590 to 599 of 600, and ends them with LF alone,
    // unlike the support file.
    EXPECT_NE(summary.find("log 590\nlog 591\n"), std::string::npos);
    EXPECT_EQ(summary.find("log 589"), std::string::npos);
    EXPECT_NE(summary.find("attach the support file"), std::string::npos);
}

namespace {

// Whether `name` stands in the text as a whole word, in any letter case.
bool holds_word(const std::string& text, const std::string& name) {
    // tolower is defined only for unsigned char values and EOF, so a byte above 0x7F must be cast
    // before the call.
    auto lower = [](std::string s) {
        for (char& c : s)
            c = (char)std::tolower((unsigned char)c);
        return s;
    };
    // Bytes from 0x80 up are parts of UTF-8 letters. Counting them as word characters keeps a name
    // joined to an accented letter from passing as a whole word.
    auto word = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
    std::string t = lower(text), n = lower(name);
    // The start and end of the text count as word borders. After a rejected hit the search moves
    // on by one byte: in "jdoes jdoe" the first hit fails on the s and the second is found.
    for (size_t at = t.find(n); at != std::string::npos; at = t.find(n, at + 1))
        if ((at == 0 || !word((unsigned char)t[at - 1])) &&
            (at + n.size() == t.size() || !word((unsigned char)t[at + n.size()])))
            return true;
    return false;
}

}  // namespace

// The player's names, in every letter case and as the profile's 8.3 short
// form, put into each field of the support file and of the problem address
// in turn: none is left.
TEST(SupportReport, TheNamesLeaveEveryFieldAndTheProblemAddress) {
    MachineFacts machine;
    // Outside \Users\: only the facts themselves name it (not the paths' look).
    machine.user_profile = "D:\\Profiles\\Jane Doe";
    // The short form cannot be worked out from the long one by its text alone, so it is given as a
    // fact of its own.
    machine.short_profile = "D:\\Profiles\\JANEDO~1";
    machine.user_name = "Jane Doe";
    machine.login_names = {"jdoe"};
    // Between them the samples cover both separators, changed letter case, the short form, a login
    // under home, an account folder outside the known profile, and the name in plain words.
    const std::string samples[] = {"D:\\Profiles\\Jane Doe\\Downloads\\disc.iso", "d:/profiles/JANE DOE/x.iso",
                                   "D:\\PROFILES\\janedo~1\\AppData\\Local\\Temp", "Z:\\home\\jdoe\\games [1]",
                                   "C:\\Users\\Jane Doe\\Desktop",
                                   "hello JANE DOE and jane doe", "/home/JDoe/.steam"};
    using Field = std::function<void(SupportFacts&, const std::string&)>;
    // Each function writes the sample into a single field, so a name that survives can be traced
    // to that field by the label in the failure message.
    const std::vector<std::pair<const char*, Field>> fields = {
        {"chosen disc", [](SupportFacts& f, const std::string& s) { f.chosen_disc = s; }},
        {"chosen disc check", [](SupportFacts& f, const std::string& s) { f.chosen_disc_check = s; }},
        {"baserom disc", [](SupportFacts& f, const std::string& s) { f.baserom_disc = s; }},
        {"baserom disc check", [](SupportFacts& f, const std::string& s) { f.baserom_disc_check = s; }},
        {"graphics card", [](SupportFacts& f, const std::string& s) { f.graphics_card = s; }},
        {"controllers", [](SupportFacts& f, const std::string& s) { f.controllers = {s}; }},
        {"log", [](SupportFacts& f, const std::string& s) { f.log_lines = {"line", s}; }},
        {"setup.log", [](SupportFacts& f, const std::string& s) { f.setup_log = "a\r\n" + s + "\r\n"; }},
        {"settings.ini", [](SupportFacts& f, const std::string& s) { f.settings_ini = "x=" + s + "\n"; }},
        {"controls.ini", [](SupportFacts& f, const std::string& s) { f.controls_ini = s; }},
        {"mods.ini", [](SupportFacts& f, const std::string& s) { f.mods_ini = s; }},
        {"crash report", [](SupportFacts& f, const std::string& s) { f.crash_reports = {{"crash-20261217-223105.txt", s}}; }},
        {"processor", [](SupportFacts& f, const std::string& s) { f.machine.processor = s; }},
        {"compatibility variables", [](SupportFacts& f, const std::string& s) {
             f.machine.compatibility_variables = {"STEAM_COMPAT_DATA_PATH=" + s};
         }},
    };
    for (const auto& field : fields)
        for (const std::string& sample : samples) {
            // New facts for each pass, so nothing from the previous field or sample can hide or
            // cause a failure.
            SupportFacts facts;
            facts.machine = machine;
            field.second(facts, sample);
            std::string text = support_text(facts);
            std::string address = problem_report_address("https://h.test/issues/new", "t", problem_summary(facts));
            // Both shared texts are searched for the full names and also for their parts, since a
            // half-replaced name would still tell who it is.
            for (const std::string& shared : {text, problem_summary(facts)})
                for (const char* name : {"Jane", "Doe", "jdoe", "JANEDO~1", "janedo"})
                    EXPECT_FALSE(holds_word(shared, name)) << field.first << ": " << sample << " left " << name;
            // A plain search is used because holds_word would miss names in an encoded address: in
            // %20jdoe the 0 before the name counts as a word character.
            EXPECT_EQ(address.find("Jane"), std::string::npos) << field.first << ": " << sample;
            EXPECT_EQ(address.find("jdoe"), std::string::npos) << field.first << ": " << sample;
        }
}
