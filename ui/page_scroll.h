// A page's scrolling for a keyboard or a controller, which have no wheel:
// each page opens at its top; Down on the page's last control scrolls on to
// the text below it (the Controls page's ALWAYS section, About's licences)
// before the focus goes on to the footer; Page Up and Page Down and the
// right stick scroll too.
#pragma once

// Just before the page's child window begins: a page opened since the last
// frame starts at its top.
void page_scroll_before(int page);
// Inside the page's child window, after the page is drawn.
void page_scroll_after();
// Whether the page drawn last was taller than its window (Page Up and Page
// Down scroll it then; else they switch pages).
bool page_scrolls();
