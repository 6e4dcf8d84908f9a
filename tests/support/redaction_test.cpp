// The player's names out of what they share: profiles, the Windows user, the
// Linux login under Wine or Proton and any account folder, as whole words only.
#include <gtest/gtest.h>

#include "support/machine_facts.h"
#include "support/redaction.h"
#include "support/support_report.h"

// Checks that personal names are replaced in single strings and then in the two texts a player
// shares. A profile folder becomes %USERPROFILE%; a known name, or the account folder after Users
// or home, becomes <user>. The second test puts one login into several facts and expects it in
// neither the support file nor the problem summary.
TEST(Redaction, NamesOutWholeWordsOnly) {
    PersonalNames jane;
    // The literal is split before the e because it is a hex digit and would otherwise be read as
    // part of the \\xb6 escape.
    jane.profiles = {"C:\\Users\\Jane D\xc3\xb6""e", "C:\\Users\\JANEDO~1"};
    jane.names = {"steamuser", "jsmith"};
    PersonalNames ed;
    // A short name that also occurs inside ordinary words such as "failed" and "edit".
    ed.names = {"Ed"};
    PersonalNames user;
    // This name is part of both markers, so it shows that text already replaced is not replaced
    // again.
    user.names = {"user"};
    const struct {
        const char* what;
        // A reference, so the three name sets above must outlive the table.
        const PersonalNames& names;
        std::string text, expected;
    } cases[] = {
        {"the profile's 8.3 form", jane, "C:\\Users\\JANEDO~1\\AppData\\x.log", "%USERPROFILE%\\AppData\\x.log"},
        {"the profile in another case, forward slashes", jane, "c:/users/JANE D\xc3\x96""E/Downloads/a b.iso",
         "%USERPROFILE%/Downloads/a b.iso"},
        {"the login in a Wine path", jane, "Z:\\home\\jsmith\\Games\\disc.iso", "Z:\\home\\<user>\\Games\\disc.iso"},
        {"the login in a Unix path and alone", jane, "/home/jsmith/.steam and JSmith@box",
         "/home/<user>/.steam and <user>@box"},
        {"a login only the path tells", jane, "Z:\\home\\m\xc3\xa4rta\\Downloads\\disc.iso (m\xc3\x84rta's)",
         "Z:\\home\\<user>\\Downloads\\disc.iso (<user>'s)"},
        {"another account's folders", jane, "D:\\Users\\Bob\\x and /Users/alice/y and /home/Carl",
         "D:\\Users\\<user>\\x and /Users/<user>/y and /home/<user>"},
        {"shared folders stay", jane, "C:\\Users\\Public\\Desktop C:\\Users\\Default\\x",
         "C:\\Users\\Public\\Desktop C:\\Users\\Default\\x"},
        {"URL-encoded", jane, "file%3A%2F%2F%2Fhome%2Fjsmith%2Fdisc.iso and %2Fhome%2Fkim%2Fx",
         "file%3A%2F%2F%2Fhome%2F<user>%2Fdisc.iso and %2Fhome%2F<user>%2Fx"},
        {"the Proton user as a word, not inside one", jane, "steamuser steamusers", "<user> steamusers"},
        {"\"Ed\" leaves failed alone", ed, "The build failed. Ed, edit it; ED ed.", "The build failed. <user>, edit it; <user> <user>."},
        {"\"user\" leaves %USERPROFILE% alone", user, "%USERPROFILE%\\x, user, username, <user>",
         "%USERPROFILE%\\x, <user>, username, <user>"},
        {"nothing personal", jane, "nothing of hers", "nothing of hers"},
    };
    // A login known only from a path is also taken out where it stands alone in the same text,
    // even with its non-ASCII letter in the other case.
    for (const auto& c : cases)
        EXPECT_EQ(redact_personal(c.text, c.names), c.expected) << c.what;
}

TEST(Redaction, TheSupportFileTakesOutTheLoginFromEveryPart) {
    SupportFacts facts;
    facts.machine.user_profile = "C:\\users\\steamuser";
    facts.machine.user_name = "steamuser";
    facts.machine.short_profile = "C:\\users\\STEAMU~1";
    // The Linux login differs from the Windows user here, so it has to be supplied as a name of
    // its own.
    facts.machine.login_names = {"jsmith"};
    facts.machine.compatibility_variables = {"STEAM_COMPAT_CLIENT_INSTALL_PATH=/home/jsmith/.local/share/Steam"};
    facts.chosen_disc = "Z:\\home\\jsmith\\Downloads\\Zarvel.iso";
    facts.log_lines = {"ERROR: cannot read Z:\\home\\jsmith\\Downloads\\Zarvel.iso"};
    facts.setup_log = "Building in /home/jsmith/port\n";
    std::string text = support_text(facts);
    EXPECT_EQ(text.find("jsmith"), std::string::npos) << text;
    // Only the name goes: the rest of the path stays, since it helps to explain the problem.
    EXPECT_NE(text.find("Z:\\home\\<user>\\Downloads\\Zarvel.iso"), std::string::npos);
    std::string summary = problem_summary(facts);
    EXPECT_EQ(summary.find("jsmith"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Z:\\home\\<user>\\Downloads"), std::string::npos);
}
