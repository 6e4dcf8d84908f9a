// The Controls page's rules worth their own tests: which boxes are marked,
// and the line that names the connected controllers.
#pragma once

#include <string>
#include <vector>

#include "config/button_map.h"

// Not empty, not "none", and another row of the same column holds the same text.
bool binding_conflicts(const Bindings& column, int row);

// "Connected: A, B." or "No controller is connected."
std::string connected_controllers_line(const std::vector<std::string>& names);

// The launcher's controller buttons and the in-game menu's button, named as
// printed on a pad of that style.
std::string navigation_hint(PadStyle style);
std::string always_hint(PadStyle style);
