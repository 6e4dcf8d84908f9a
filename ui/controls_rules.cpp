/*
 * Builds the Controls page's hint lines and finds bindings used twice in a column. The functions
 * keep no state and draw nothing; they hand back text, or a yes or no, for the page to show. The
 * pad style passed in decides which button names the hints carry.
 */
#include "ui/controls_rules.h"

std::string connected_controllers_line(const std::vector<std::string>& names) {
    if (names.empty())
        return "No controller is connected.";
    std::string line = names.size() == 1 ? "Connected controller: " : "Connected controllers: ";
    for (size_t i = 0; i < names.size(); ++i)
        line += (i ? ", " : "") + names[i];
    return line + ".";
}

// The names of the buttons the launcher's navigation uses, as printed on the pad.
std::string navigation_hint(PadStyle style) {
    // In the Nintendo style the two swap: button 1 confirms and button 0 cancels.
    std::string confirm = style == PadStyle::nintendo ? pad_button_label(1, style) : pad_button_label(0, style);
    std::string cancel = style == PadStyle::nintendo ? pad_button_label(0, style) : pad_button_label(1, style);
    // Cuts a label at " (", so "X (left)" becomes "X"; without one, find gives npos and the whole
    // label stays.
    auto bare = [](std::string label) { return label.substr(0, label.find(" (")); };
    return "In the launcher: D-pad or left stick moves, " + bare(confirm) + " presses, " + bare(cancel) +
           " backs out, " + pad_button_label(4, style) + " / " + pad_button_label(5, style) +
           " switch pages; hold " + bare(cancel) + " to leave a box waiting for a button.";
}

std::string always_hint(PadStyle style) {
    const char* back = style == PadStyle::playstation ? "Create" : style == PadStyle::nintendo ? "Minus" : "Back";
    return std::string("F1 held (or the controller's ") + back +
           " held) = the in-game settings menu; in it arrows / WASD move, Enter / J choose, Escape / K go back, Q / E "
           "switch tabs. F11 = fullscreen. Controller sticks stay the sticks. Controllers 2 to 4 use the same map as "
           "player 1.";
}

bool binding_conflicts(const Bindings& column, int row) {
    const std::string& value = column[row];
    // Rows with nothing bound never clash.
    if (value.empty() || value == "none")
        return false;
    // The exact text is compared, and both rows of a clash get true when asked in turn.
    for (int other = 0; other < binding_row_count; ++other)
        if (other != row && column[other] == value)
            return true;
    return false;
}
