// Up and Down through a two-column page in reading order: down the left
// column, then down the right one, a row at a time, instead of to whichever
// control lies nearest across the gap. Left and Right, and the moves off the
// page's ends (to the sidebar and the footer), stay Dear ImGui's own.
#pragma once

// Before the page's first control.
void reading_order_begin();
// Before each column's first control (0 left, 1 right).
void reading_order_column(int column);
// Right after each control of the page (does nothing outside such a page).
void reading_order_item();
// After the page's last control: an Up or Down move from one of its
// controls goes to the next row in reading order.
void reading_order_end();
