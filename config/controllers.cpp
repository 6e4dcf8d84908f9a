/*
 * Runs the controller layer from start to stop around the launcher's frames. Starting opens the
 * pads with the optional mapping file, logs what went wrong, and then attaches the scripted test
 * pad if the environment asks for one. Each frame feeds the script's buttons in before the pads
 * are updated. One shared record holds the started flag, the test pad and its script, and stopping
 * resets it.
 */
#include "config/controllers.h"

#include <vector>

#include "config/pad_script.h"
#include "config/sdl_pads.h"
#include "config/virtual_pad.h"
#include "core/launcher_state.h"
#include "core/paths.h"
#include "core/platform.h"

namespace {

struct Controllers {
    bool started = false;
    VirtualPad test_pad;
    std::vector<PadScriptStep> script;
};

Controllers& controllers() {
    static Controllers instance;
    return instance;
}

// ZB_TEST_PAD_SCRIPT=<file>: one virtual controller plays the file. Any
// problem is told on standard error and leaves the launcher without it.
void attach_test_pad() {
    std::wstring path;
    if (!get_env_wide(L"ZB_TEST_PAD_SCRIPT", &path))
        return;
    std::string where = "ZB_TEST_PAD_SCRIPT: " + utf16_to_utf8(path) + ": ";
    uint64_t size = 0;
    if (path.empty() || !file_size(path, &size)) {
        write_standard_error(where + "cannot read the file; no test controller\n");
        return;
    }
    std::string error;
    Controllers& c = controllers();
    if (!parse_pad_script(read_whole_file(path), &c.script, &error)) {
        write_standard_error(where + error + "; no test controller\n");
        return;
    }
    c.test_pad = attach_virtual_pad("Test Controller", &error);
    // An id of 0 stands for no test pad; controllers_before_frame relies on the same value to skip
    // the script.
    if (c.test_pad.id == 0) {
        write_standard_error(where + "SDL could not attach a virtual controller (" + error + ")\n");
        c.script.clear();
    }
}

}  // namespace

void start_controllers() {
    Controllers& c = controllers();
    if (c.started)
        return;
    // Set before the pads are opened, so a failed start is logged once and not tried again until
    // stop_controllers resets the record.
    c.started = true;
    // The usual convention of SDL games: extra mappings beside the program.
    std::wstring mappings_path = root_path(L"gamecontrollerdb.txt");
    std::string mappings = path_exists(mappings_path) ? read_whole_file(mappings_path) : "";
    int skipped = 0;
    std::string problem;
    if (!open_pads(mappings, &skipped, &problem)) {
        append_log_line(g_state.log, "Controllers cannot be read: " + problem);
        return;
    }
    if (skipped > 0)
        append_log_line(g_state.log, "gamecontrollerdb.txt: skipped " + std::to_string(skipped) +
                                         (skipped == 1 ? " line" : " lines") + " that are not controller mappings.");
    attach_test_pad();
}

void controllers_before_frame(int32_t frame) {
    Controllers& c = controllers();
    // The buttons go in before update_pads, so that update already takes in this frame's script
    // state.
    if (c.test_pad.id != 0)
        set_virtual_pad_buttons(c.test_pad, pad_script_held_at(c.script, frame));
    update_pads();
}

void stop_controllers() {
    Controllers& c = controllers();
    // The virtual pad is detached while SDL still runs, since close_pads shuts SDL down. Resetting
    // the record last lets start_controllers work again.
    detach_virtual_pad(&c.test_pad);
    close_pads();
    c = Controllers();
}
