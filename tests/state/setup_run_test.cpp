// A setup run's command lines from the launcher state, in a port folder whose
// name holds brackets: Windows PowerShell 5.1 reads a -File path as a
// wildcard pattern, so the script is named relative to the port folder (the
// working folder of every run) and the folder never reaches -File.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "process/setup_commands.h"
#include "state/launcher_state.h"
#include "state/setup_run.h"

TEST(SetupRun, TheScriptIsNamedRelativeToThePortFolder) {
    const std::wstring saved = port_folder();
    set_port_folder(L"D:\\Games\\Zarvel Brimlet [PC] \u00e9t\u00e9");
    g_state.mode = SwitchInstaller;
    g_state.disc_image_path = L"D:\\Games\\Zarvel Brimlet [PC] \u00e9t\u00e9\\baserom\\disc [1].iso";
    g_state.sd_root.clear();
    g_state.home_icon = false;
    g_state.use_own_icon = false;
    SetupInputs inputs = setup_inputs_from_state();
    EXPECT_EQ(inputs.script_path, L"setup\\setup.ps1");
    EXPECT_EQ(installer_setup_command(inputs),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"setup\\setup.ps1\" -Yes -Iso "
              L"\"D:\\Games\\Zarvel Brimlet [PC] \u00e9t\u00e9\\baserom\\disc [1].iso\" -Target switch -NoSd "
              L"-HomeIcon no");
    g_state.mode = Launcher;
    g_state.disc_image_path.clear();
    set_port_folder(saved);
}

TEST(SetupRun, TheStopQuestionSaysHowLongTheBuildHasRun) {
    const std::pair<double, const char*> cases[] = {
        {0, "Stop the build? It has run less than a minute."},
        {59.9, "Stop the build? It has run less than a minute."},
        {60, "Stop the build? It has run 1 minute."},
        {12 * 60 + 59, "Stop the build? It has run 12 minutes."},
        {3 * 3600 + 5 * 60, "Stop the build? It has run 3 hours 5 minutes."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stop_question_text(c.first), c.second) << c.first;
    EXPECT_EQ(quit_question_text(25 * 60), "Quit and stop the build? It has run 25 minutes.");
}
