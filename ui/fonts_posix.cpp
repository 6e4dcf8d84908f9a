// Native builds carry no resources; the tests pass their own font bytes.
#include "ui/fonts.h"

FallbackFonts embedded_fallback_fonts() { return FallbackFonts(); }
