// No controllers in native builds; tests feed pad words through set_pad_reader.
#include "config/input_capture.h"

bool xinput_read_pad(int, PadReading*) { return false; }

bool xinput_loaded() { return false; }
