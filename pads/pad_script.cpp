/*
 * Parses the script text into steps, each holding the complete set of held buttons as a bit mask,
 * and looks up the mask for a frame. The parser refuses frames that go backwards because the
 * lookup stops at the first step past the frame it wants.
 */
#include "pads/pad_script.h"

#include <cstring>
#include <sstream>

#include "base/text.h"
#include "base/text_lines.h"

const char* const pad_script_names[16] = {
    "a",     "b",    "x",         "y",          "leftshoulder", "rightshoulder", "start",       "back",
    "leftstick", "rightstick", "dpup", "dpdown", "dpleft",       "dpright",       "lefttrigger", "righttrigger",
};

namespace {

int name_index(const std::string& name) {
    for (int i = 0; i < 16; ++i)
        if (name == pad_script_names[i])
            return i;
    return -1;
}

}  // namespace

bool parse_pad_script(const std::string& text, std::vector<PadScriptStep>* steps, std::string* error) {
    steps->clear();
    int line_number = 0;
    for (const std::string& line : split_lines(text)) {
        // Blank lines are counted too, so the number in an error matches the text.
        ++line_number;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;  // blank line
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(line_number) + ": " + why;
            // The caller never gets the steps parsed before the bad line.
            steps->clear();
            return false;
        };
        uint64_t frame = 0;
        if (!all_digits(word, 9) || !parse_unsigned(word, &frame))
            return fail("\"" + word + "\" is not a frame number");
        PadScriptStep step;
        step.frame = (int32_t)frame;
        // An equal frame is accepted; the later line then wins in the lookup.
        if (!steps->empty() && step.frame < steps->back().frame)
            return fail("frame " + word + " comes before frame " + std::to_string(steps->back().frame));
        while (words >> word) {
            int index = name_index(word);
            if (index < 0)
                return fail("\"" + word + "\" is not a controller button name");
            // "a b" gives 0x3. A line with only a frame number keeps 0 and releases everything.
            step.held |= 1u << index;
        }
        steps->push_back(step);
    }
    return true;
}

// With steps at 10 and 20, frame 15 gets the step at 10 and frame 5 gets 0.
uint32_t pad_script_held_at(const std::vector<PadScriptStep>& steps, int32_t frame) {
    uint32_t held = 0;
    for (const PadScriptStep& step : steps) {
        if (step.frame > frame)
            break;
        held = step.held;
    }
    return held;
}
