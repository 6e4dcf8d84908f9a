/*
 * Other platforms get an empty body, so callers need no platform check.
 */
#include "pads/pad_libraries.h"

void keep_pad_libraries_loaded() {}
