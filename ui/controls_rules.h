// The Controls page's one rule worth its own test: which boxes are marked.
#pragma once

#include "config/button_map.h"

// Not empty, not "none", and another row of the same column holds the same text.
bool binding_conflicts(const Bindings& column, int row);
