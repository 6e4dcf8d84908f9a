// Where the focus rests while a controller or the keyboard drives the
// launcher: on the next step of the road to the game, so a player presses A
// once at each step. A step is asked for, and the item it names takes the
// focus the next time it is drawn.
#pragma once

#include "search/file_search.h"

enum class FocusStep { none, select_disc, sd_card, licence, main_button };

void ask_focus(FocusStep step);
// Right after the item of `step` is drawn: it takes the focus when asked.
void focus_if_asked(FocusStep step);
// Once per frame before the pages: the steps the launcher's own state asks
// for (the first-time page at the start; a build that ended with the game
// built). The focus frame shows from the start, so the very first press of
// A already presses.
void follow_the_road();
// After a choice in a picker: the next step of the page it was made on. A
// disc image the build cannot start from sends the focus back to "Select
// disc...", never on to the build.
void ask_focus_after_choice(FinderKind kind);
// Whether the item just drawn and pressed was pressed by a controller or the
// keyboard (its pickers then open the launcher's own finder).
bool pressed_by_navigation();
// Tests: forgets what was asked and seen.
void reset_focus_road();
