/*
 * Turns successive pad words into the name of one newly pressed button. poll_pads reads the four
 * slots through the shared reader, compares each word with the one stored for that slot, then
 * stores the new word for the next call. The reader and the stored words sit in one instance
 * without a lock, so calls must not overlap between threads.
 */
#include "pads/pad_reading.h"

#include "pads/controllers.h"

namespace {

struct PadPoller {
    uint32_t pad_previous[4] = {0, 0, 0, 0};
    PadReader read = read_controller;
};

PadPoller& poller() {
    static PadPoller instance;
    return instance;
}

struct PriorityButton {
    uint32_t mask;
    const char* name;
};
// A before B before X ... : the first new bit in this order wins.
const PriorityButton priority_order[] = {
    {0x1000, "a"},         {0x2000, "b"},          {0x4000, "x"},     {0x8000, "y"},     {0x0100, "leftshoulder"},
    {0x0200, "rightshoulder"}, {0x0010, "start"}, {0x0020, "back"},  {0x0040, "leftstick"}, {0x0080, "rightstick"},
    {0x0001, "dpup"},      {0x0002, "dpdown"},     {0x0004, "dpleft"}, {0x0008, "dpright"},
};

bool trigger_crossed(uint32_t now, uint32_t previous, int shift) {
    uint32_t value = (now >> shift) & 0xFF;
    uint32_t before = (previous >> shift) & 0xFF;
    // 128 itself is not a press: 128 to 129 counts, 129 to 200 does not.
    return value > 128 && before <= 128;
}

}  // namespace

PadReader set_pad_reader(PadReader reader) {
    PadReader previous = poller().read;
    poller().read = reader;
    return previous;
}

PadReader pad_reader() { return poller().read; }

void reset_pad_poller() {
    for (uint32_t& word : poller().pad_previous)
        word = 0;
}

std::string new_pad_press(uint32_t now, uint32_t previous) {
    // With A held and B new, 0x3000 after 0x1000 leaves 0x2000, so "b" is returned.
    uint32_t fresh = (now & 0xFFFF) & ~(previous & 0xFFFF);
    for (const PriorityButton& button : priority_order)
        if (fresh & button.mask)
            return button.name;
    if (trigger_crossed(now, previous, 16))
        return "lefttrigger";
    if (trigger_crossed(now, previous, 24))
        return "righttrigger";
    return "";
}

std::string poll_pads(bool prime) {
    std::string result;
    PadPoller& p = poller();
    for (int index = 0; index < 4; ++index) {
        PadReading reading;
        if (!p.read || !p.read(index, &reading))
            continue;  // absent: its previous word is kept
        uint32_t word = reading.word;
        // Priming only stores the words, so buttons already held are not reported later. After the
        // first hit the remaining pads are still stored, and their presses from this poll are
        // dropped.
        if (!prime && result.empty())
            result = new_pad_press(word, p.pad_previous[index]);
        p.pad_previous[index] = word;
    }
    return result;
}
