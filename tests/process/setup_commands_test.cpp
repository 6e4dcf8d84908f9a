// The setup script's command lines, byte for byte, and the quoting rules.
#include <gtest/gtest.h>

#include "process/setup_commands.h"
#include "state/game_launch.h"

namespace {
// The prefix spells the script's path out again instead of building it from this constant, so a
// change in how the path is quoted shows up as a difference.
const std::wstring script = L"D:\\Games\\Port\\setup\\setup.ps1";
const std::wstring prefix = L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"D:\\Games\\Port\\setup\\setup.ps1\"";

// Sets only the mode, the script and the disc image. The expected texts below also rest on the
// defaults of SetupInputs: an empty SD root gives -NoSd, and an Android build gets no -Install
// unless the option is changed.
SetupInputs inputs(int mode) {
    SetupInputs in;
    in.mode = mode;
    in.script_path = script;
    in.disc_image_path = L"D:\\iso\\game.iso";
    return in;
}
}  // namespace

TEST(SetupCommands, ExamplesByteForByte) {
    SetupInputs sd = inputs(1);
    // A backslash right before the closing quote would escape that quote when the command line is
    // split. The command therefore carries "E:\.", which names the same folder.
    sd.sd_root = L"E:\\";
    sd.copy_disc_to_sd = true;
    sd.home_icon = true;
    sd.prod_keys_path = L"C:\\Users\\player\\.switch\\prod.keys";
    EXPECT_EQ(installer_setup_command(sd),
              prefix + L" -Yes -Iso \"D:\\iso\\game.iso\" -Target switch -Sd \"E:\\.\" -CopyIso yes -HomeIcon yes "
                       L"-Keys \"C:\\Users\\player\\.switch\\prod.keys\"");

    // Without an SD root the command has -NoSd and no -CopyIso at all, and with the HOME icon off
    // no -Keys either.
    SetupInputs no_sd = inputs(1);
    no_sd.use_own_icon = true;
    no_sd.icon_path = L"D:\\pics\\icon.png";
    EXPECT_EQ(installer_setup_command(no_sd),
              prefix + L" -Yes -Iso \"D:\\iso\\game.iso\" -Target switch -NoSd -HomeIcon no -Icon \"D:\\pics\\icon.png\"");

    SetupInputs android = inputs(2);
    // Only the refusal is written out: with the option left on, the command ends after the licence
    // switch.
    android.install_on_phone = false;
    EXPECT_EQ(installer_setup_command(android),
              prefix + L" -Yes -Iso \"D:\\iso\\game.iso\" -Target android -AcceptAndroidSdkLicense -Install no");

    EXPECT_EQ(pc_setup_command(script, L"D:\\Games\\Port\\baserom\\game.iso"),
              prefix + L" -Target pc -NoSd -Yes -DesktopShortcut no -Iso \"D:\\Games\\Port\\baserom\\game.iso\"");
}

TEST(SetupCommands, InstallerVariants) {
    struct Case {
        const char* what;
        SetupInputs in;
        std::wstring tail;  // after " -Yes -Iso \"D:\\iso\\game.iso\""
    };
    // Returns a changed copy of the common inputs, so each case names only the fields it is about.
    auto with = [](int mode, auto change) {
        SetupInputs in = inputs(mode);
        change(in);
        return in;
    };
    // A picture needs both use_own_icon and a path; either one alone adds no -Icon. The HOME icon
    // is different: it writes -Keys even when the path is empty, as a pair of quotes, so the
    // switch still has a value.
    const Case cases[] = {
        {"plain folder as SD root", with(1, [](SetupInputs& in) { in.sd_root = L"F:\\switchsd"; in.copy_disc_to_sd = false; }),
         L" -Target switch -Sd \"F:\\switchsd\" -CopyIso no -HomeIcon no"},
        {"HOME icon with an empty keys path", with(1, [](SetupInputs& in) { in.home_icon = true; }),
         L" -Target switch -NoSd -HomeIcon yes -Keys \"\""},
        {"own icon without a picture", with(1, [](SetupInputs& in) { in.use_own_icon = true; }),
         L" -Target switch -NoSd -HomeIcon no"},
        {"picture without the option", with(2, [](SetupInputs& in) { in.icon_path = L"D:\\i.png"; }),
         L" -Target android -AcceptAndroidSdkLicense"},
        {"android installing on the phone", with(2, [](SetupInputs&) {}), L" -Target android -AcceptAndroidSdkLicense"},
        {"android with icon", with(2, [](SetupInputs& in) { in.use_own_icon = true; in.icon_path = L"D:\\i.png"; }),
         L" -Target android -AcceptAndroidSdkLicense -Icon \"D:\\i.png\""},
        {"any mode but 1 is android", with(0, [](SetupInputs&) {}), L" -Target android -AcceptAndroidSdkLicense"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installer_setup_command(c.in), prefix + L" -Yes -Iso \"D:\\iso\\game.iso\"" + c.tail) << c.what;
}

TEST(SetupCommands, QuotingKeepsEveryValueInsideItsArgument) {
    struct Case {
        std::wstring value;
        std::wstring argument;  // quote_argument
        std::wstring exact;     // quote_exact
    };
    const Case cases[] = {
        {L"", L"\"\"", L"\"\""},
        {L"E:\\", L"\"E:\\.\"", L"\"E:\\\\\""},
        {L"D:\\my games\\disc.iso", L"\"D:\\my games\\disc.iso\"", L"\"D:\\my games\\disc.iso\""},
        {L"D:\\\u00e9t\u00e9\\\u6587.iso", L"\"D:\\\u00e9t\u00e9\\\u6587.iso\"", L"\"D:\\\u00e9t\u00e9\\\u6587.iso\""},
        {L"D:\\iso\\", L"\"D:\\iso\\.\"", L"\"D:\\iso\\\\\""},
        {L"a\"b", L"\"a\\\"b\"", L"\"a\\\"b\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\"", L"\"a\\\\\\\"b\""},
        {L"x\" -Target pc \"", L"\"x\\\" -Target pc \\\"\"", L"\"x\\\" -Target pc \\\"\""},
        {L"\\\\server\\share", L"\"\\\\server\\share\"", L"\"\\\\server\\share\""},
        {L"ends\\\\", L"\"ends\\\\.\"", L"\"ends\\\\\\\\\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_argument(c.value), c.argument);
        EXPECT_EQ(quote_exact(c.value), c.exact);
    }
}

TEST(SetupCommands, PcDiscPathWithQuoteOrTrailingBackslashIsEscaped) {
    // Left bare, the first quote in the path would end the argument and -Target switch would be
    // read as a second target. Escaped, the whole text stays the value of -Iso.
    EXPECT_EQ(pc_setup_command(script, L"D:\\x\" -Target switch \"y.iso"),
              prefix + L" -Target pc -NoSd -Yes -DesktopShortcut no -Iso \"D:\\x\\\" -Target switch \\\"y.iso\"");
    // The PC command doubles the last backslash instead of adding a dot, so the script gets the
    // path exactly as it was given.
    EXPECT_EQ(pc_setup_command(script, L"D:\\odd\\"),
              prefix + L" -Target pc -NoSd -Yes -DesktopShortcut no -Iso \"D:\\odd\\\\\"");
}

// The path is quoted even though it has no spaces, and nothing may follow the closing quote.
TEST(GameCommand, QuotedPathAndNoArguments) {
    EXPECT_EQ(game_command(L"D:\\Games\\Port\\build\\host-mingw\\zarvelbrimlet.exe"),
              L"\"D:\\Games\\Port\\build\\host-mingw\\zarvelbrimlet.exe\"");
}
