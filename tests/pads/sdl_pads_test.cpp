// The SDL pad reader driven by SDL's own virtual controllers: the readings'
// layout, the capture's edge cases through the real reader, controllers
// coming and going, the slots, and the port's extra mappings.
#include <gtest/gtest.h>

#include <vector>

#include <SDL3/SDL.h>

#include "pads/pad_script.h"
#include "pads/sdl_pads.h"
#include "pads/virtual_pad.h"
#include "ui/input_capture.h"

namespace {

// The result is in the pad script's layout, where a name's index in pad_script_names is its bit:
// "b" is at index 1 and gives 2. This is not the layout of PadReading::word, where B is 0x2000. An
// unknown name fails the test but returns 0, so the caller goes on as if no button were held.
uint32_t bit(const char* name) {
    for (int i = 0; i < 16; ++i)
        if (std::string(name) == pad_script_names[i])
            return 1u << i;
    ADD_FAILURE() << "no button named " << name;
    return 0;
}

// Runs the real reader against virtual pads. SetUp opens the pads, puts sdl_read_pad behind
// poll_pads and clears what the poller remembers from an earlier test. The helpers call
// update_pads after each change, since a change to a virtual pad has to pass through an update
// before a reading can be expected to show it.
struct SdlPads : testing::Test {
    // Indexed by what attach returns, in order of attachment. This is not the slot number: after a
    // pad leaves, a later one can sit in a lower slot than its index.
    std::vector<VirtualPad> attached;
    PadReader saved_reader = nullptr;

    void SetUp() override {
        std::string problem;
        ASSERT_TRUE(open_pads(&problem)) << problem;
        saved_reader = set_pad_reader(sdl_read_pad);
        reset_pad_poller();
    }
    void TearDown() override {
        // Detaching comes before close_pads, while the pads are still open. The list can hold pads
        // that a test has detached already.
        for (VirtualPad& pad : attached)
            detach_virtual_pad(&pad);
        close_pads();
        set_pad_reader(saved_reader);
    }
    // A new controller, taken in by the next update.
    int attach(const std::string& name = "Virtual Pad") {
        std::string problem;
        VirtualPad pad = attach_virtual_pad(name, &problem);
        EXPECT_NE(pad.id, 0u) << problem;
        attached.push_back(pad);
        update_pads();
        return (int)attached.size() - 1;
    }
    // The entry stays in `attached`, so the indices of the other pads do not move.
    void detach(int which) {
        detach_virtual_pad(&attached[which]);
        update_pads();
    }
    // `buttons` replaces the whole set held before, so 0 lets go of everything and holding B after
    // A needs both bits.
    void hold(int which, uint32_t buttons) {
        set_virtual_pad_buttons(attached[which], buttons);
        update_pads();
    }
    PadReading read(int slot) {
        PadReading reading;
        // A helper that returns a value cannot use ASSERT, so on an empty slot the test is marked
        // failed and carries on with the reading as it stands.
        EXPECT_TRUE(sdl_read_pad(slot, &reading)) << "slot " << slot;
        return reading;
    }
};

}  // namespace

// Buttons fill the low 16 bits of the word, the left trigger bits 16 to 23 and the right trigger
// bits 24 to 31. A trigger pressed as a button reads as fully pulled, 255. Comparing the whole
// word also shows that no other bit is set and that the button of the row before was let go.
TEST_F(SdlPads, EachButtonLandsOnItsBitOfTheWord) {
    int pad = attach();
    const struct {
        const char* name;
        uint32_t word;
    } cases[] = {
        {"a", 0x1000},         {"b", 0x2000},         {"x", 0x4000},      {"y", 0x8000},
        {"leftshoulder", 0x0100}, {"rightshoulder", 0x0200}, {"start", 0x0010}, {"back", 0x0020},
        {"leftstick", 0x0040}, {"rightstick", 0x0080}, {"dpup", 0x0001},   {"dpdown", 0x0002},
        {"dpleft", 0x0004},    {"dpright", 0x0008},   {"lefttrigger", 255u << 16}, {"righttrigger", 255u << 24},
    };
    for (const auto& c : cases) {
        hold(pad, bit(c.name));
        EXPECT_EQ(read(0).word, c.word) << c.name;
    }
    hold(pad, 0);
    EXPECT_EQ(read(0).word, 0u);
}

TEST_F(SdlPads, TriggersAndStickInXInputScale) {
    int pad = attach();
    const struct {
        uint8_t left, right;
        int16_t x, y;  // XInput's directions: y grows upwards
    } cases[] = {
        {0, 0, 0, 0}, {200, 1, 32767, 32767}, {128, 129, -32768, -32768}, {255, 64, -20000, 12000},
    };
    for (const auto& c : cases) {
        set_virtual_pad_axes(attached[pad], c.left, c.right, c.x, c.y);
        update_pads();
        PadReading r = read(0);
        // One step of slack, because the values pass through SDL's own axis range and back. SDL's
        // y grows downwards, so the sign is turned on the way, and -32768 has no positive
        // counterpart in 16 bits.
        EXPECT_NEAR((int)((r.word >> 16) & 0xFF), c.left, 1);
        EXPECT_NEAR((int)(r.word >> 24), c.right, 1);
        EXPECT_NEAR(r.stick_x, c.x, 1);
        EXPECT_NEAR(r.stick_y, c.y, 1);
    }
}

// poll_pads(true) starts a wait and takes what is held at that moment as already down;
// poll_pads(false) names a new press, or gives "" if there is none. The pads stay attached
// throughout, so each part first lets go of the buttons and starts a new wait.
TEST_F(SdlPads, CaptureEdgeCasesThroughTheRealReader) {
    int first = attach(), second = attach();
    // Held at the click: not a press; after a release, it is.
    hold(first, bit("a"));
    poll_pads(true);
    EXPECT_EQ(poll_pads(false), "");
    hold(first, 0);
    EXPECT_EQ(poll_pads(false), "");
    hold(first, bit("a"));
    EXPECT_EQ(poll_pads(false), "a");

    // A and B in one frame: A, the first in priority order.
    hold(first, 0);
    poll_pads(true);
    hold(first, bit("a") | bit("b"));
    EXPECT_EQ(poll_pads(false), "a");

    // A button beats a trigger crossing in the same frame.
    hold(first, 0);
    poll_pads(true);
    hold(first, bit("righttrigger") | bit("x"));
    EXPECT_EQ(poll_pads(false), "x");

    // The second pad's B.
    hold(first, 0);
    poll_pads(true);
    hold(second, bit("b"));
    EXPECT_EQ(poll_pads(false), "b");

    // A trigger resting at 200 at the click is no press until it crosses 128 again.
    hold(second, 0);
    set_virtual_pad_axes(attached[first], 200, 0, 0, 0);
    update_pads();
    poll_pads(true);
    EXPECT_EQ(poll_pads(false), "");
    set_virtual_pad_axes(attached[first], 100, 0, 0, 0);
    update_pads();
    // This poll is needed: it lets the poller see the trigger at 100, below the threshold. Going
    // from 200 to 200 between two polls would look like a trigger that never moved.
    EXPECT_EQ(poll_pads(false), "");
    set_virtual_pad_axes(attached[first], 200, 0, 0, 0);
    update_pads();
    EXPECT_EQ(poll_pads(false), "lefttrigger");
}

TEST_F(SdlPads, ControllersComeAndGoDuringAWait) {
    PadReading reading;
    EXPECT_FALSE(sdl_read_pad(0, &reading));
    // With no pad there is nothing to take as already down, so the d-pad press of the pad that
    // joins later counts as new.
    poll_pads(true);  // the wait starts with no controller
    int pad = attach("Late Pad");
    EXPECT_EQ(connected_pad_names(), std::vector<std::string>{"Late Pad"});
    hold(pad, bit("dpdown"));
    EXPECT_EQ(poll_pads(false), "dpdown");
    detach(pad);
    EXPECT_FALSE(sdl_read_pad(0, &reading));
    EXPECT_TRUE(connected_pad_names().empty());
    EXPECT_EQ(poll_pads(false), "");
}

// There are four slots, 0 to 3. Pad 5 has index 4 in `attached` and keeps it even when it gets
// slot 1, so hold and detach take the index while read takes the slot.
TEST_F(SdlPads, SlotsInConnectionOrderAndAFifthWaitsForAFreeOne) {
    for (int i = 0; i < 5; ++i)
        attach("Pad " + std::to_string(i + 1));
    EXPECT_EQ(connected_pad_names(), (std::vector<std::string>{"Pad 1", "Pad 2", "Pad 3", "Pad 4"}));
    hold(4, bit("b"));  // the fifth controller is not read
    poll_pads(true);
    hold(4, 0);
    hold(4, bit("b"));
    EXPECT_EQ(poll_pads(false), "");
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(read(slot).word, 0u) << slot;

    detach(1);  // slot 1 frees; the others keep theirs; the fifth moves in
    EXPECT_EQ(connected_pad_names(), (std::vector<std::string>{"Pad 1", "Pad 5", "Pad 3", "Pad 4"}));
    // Pad 5 has held B since before it had a slot, and its first reading shows that at once:
    // 0x2000.
    EXPECT_EQ(read(1).word, 0x2000u);
    hold(2, bit("y"));
    EXPECT_EQ(read(2).word, 0x8000u);
}

namespace {

// The opener is handed nothing but an id, so its count and its switch live outside the test, which
// must set both before it begins.
int opens = 0;
bool opens_fail = true;
void* counting_opener(uint32_t id) {
    // Counted before the outcome is known, so refused opens are in the total too.
    ++opens;
    return opens_fail ? nullptr : SDL_OpenGamepad((SDL_JoystickID)id);
}

}  // namespace

TEST_F(SdlPads, AFailedOpenIsTriedAgainOnlyWhenTheConnectedSetChanges) {
    opens = 0;
    opens_fail = true;
    GamepadOpener previous = set_gamepad_opener(counting_opener);
    attach("Stubborn Pad");
    for (int poll = 0; poll < 50; ++poll)
        update_pads();
    // The one attempt came from the update inside attach; the 50 updates after it add none.
    EXPECT_EQ(opens, 1) << "a pad that did not open is not asked again on every poll";
    EXPECT_TRUE(connected_pad_names().empty());

    opens_fail = false;
    attach("Second Pad");  // the set changed: both are tried, once each
    for (int poll = 0; poll < 50; ++poll)
        update_pads();
    // One failed attempt from before, then one each for the two pads: 1 + 2 = 3.
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(connected_pad_names(), (std::vector<std::string>{"Stubborn Pad", "Second Pad"}));
    // The checks above are EXPECT, so this line is reached even when one fails. An ASSERT that
    // returned early would leave the counting opener in place for later tests.
    set_gamepad_opener(previous);
}

TEST_F(SdlPads, PadStyleFollowsTheMakersButtonLabels) {
    const struct {
        const char* name;
        uint16_t vendor, product;
        PadStyle style;
    } cases[] = {
        {"plain", 0, 0, PadStyle::xbox},
        {"Xbox One", 0x045e, 0x02ea, PadStyle::xbox},
        {"DualSense", 0x054c, 0x0ce6, PadStyle::playstation},
        {"DualShock 4", 0x054c, 0x09cc, PadStyle::playstation},
        {"Switch Pro", 0x057e, 0x2009, PadStyle::nintendo},
    };
    for (const auto& c : cases) {
        std::string problem;
        // Kept out of `attached` and detached at the end of the row, so the next pad finds slot 0
        // free again.
        VirtualPad pad = attach_virtual_pad(c.name, &problem, c.vendor, c.product);
        ASSERT_NE(pad.id, 0u) << problem;
        update_pads();
        EXPECT_EQ(sdl_pad_style(0), c.style) << c.name;
        // Whatever is printed on it, the bottom button is still "a" in the map.
        set_virtual_pad_buttons(pad, bit("a"));
        update_pads();
        EXPECT_EQ(read(0).word, 0x1000u) << c.name;
        detach_virtual_pad(&pad);
        update_pads();
    }
    EXPECT_EQ(sdl_pad_style(0), PadStyle::xbox);  // no pad
}

namespace {

// The GUID SDL gives a virtual pad of this name, as gamecontrollerdb.txt writes it.
std::string virtual_pad_guid(const std::string& name) {
    // Needs the pads to be open already. The pad is gone again before any update_pads call, so it
    // does not take a slot.
    std::string problem;
    VirtualPad pad = attach_virtual_pad(name, &problem);
    EXPECT_NE(pad.id, 0u) << problem;
    char text[64] = {0};
    SDL_GUIDToString(SDL_GetJoystickGUIDForID(pad.id), text, sizeof text);
    detach_virtual_pad(&pad);
    return text;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, or the loop would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Each row opens and closes the pads itself. A row that expects A follows one that swapped the
// buttons, so a mapping must not outlive its row.
TEST(SdlPadsMappings, TheFilesLinesReachThePadAsInSdlGames) {
    // A line maps the pad's raw buttons: "swap" puts raw button 0 (which the
    // virtual pad presses as "a") on B.
    const std::string swap = "GUID,Map Pad,a:b1,b:b0,x:b2,y:b3,";
    const std::string own = std::string("platform:") + SDL_GetPlatform() + ",";
    const std::string other = std::string("platform:") +
                              (std::string(SDL_GetPlatform()) == "Mac OS X" ? "Windows" : "Mac OS X") + ",";
    const uint32_t as_a = 0x1000, as_b = 0x2000;
    const struct {
        const char* name;
        // A std::string with its length, because the picture's bytes include zeros, at which a
        // plain C string would end.
        std::string text;
        uint32_t word;  // the word when the pad holds its raw button 0
    } cases[] = {
        {"no file", "", as_a},
        {"a line for this system", swap + own + "\n", as_b},
        {"a line for another system is skipped", swap + other + "\n", as_a},
        {"this system's line is not undone by another system's after it",
         swap + own + "\nGUID,Map Pad,a:b0,b:b1,x:b2,y:b3," + other + "\n", as_b},
        {"a byte-order mark before the first line", "\xEF\xBB\xBF" + swap + own + "\n", as_b},
        {"CRLF line ends", "# comment\r\n" + swap + own + "\r\n", as_b},
        {"garbage around a good line",
         "not a mapping\nzzzz,Bad,a:b0," + own + "\n\x01\x02\xff\n" + swap + own + "\n", as_b},
        {"a picture's bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), as_a},
        {"a line without a platform is skipped, as SDL's loader does", swap + "\n", as_a},
    };
    for (const auto& c : cases) {
        std::string problem;
        ASSERT_TRUE(open_pads(&problem)) << problem;
        // The GUID can be asked for only once the pads are open, so the rows carry a placeholder.
        // The lines are added before the pad is attached, as when the file is read at start.
        std::string text = replace_all(c.text, "GUID", virtual_pad_guid("Map Pad"));
        EXPECT_GE(add_pad_mappings(text), 0) << c.name;
        VirtualPad pad = attach_virtual_pad("Map Pad", &problem);
        ASSERT_NE(pad.id, 0u) << problem;
        update_pads();
        // Raw button 0. With "swap" it is mapped by b:b0 and reads 0x2000; without a usable line
        // it stays A, 0x1000.
        set_virtual_pad_buttons(pad, 1u << 0);
        update_pads();
        PadReading reading;
        ASSERT_TRUE(sdl_read_pad(0, &reading)) << c.name;
        EXPECT_EQ(reading.word, c.word) << c.name;
        detach_virtual_pad(&pad);
        close_pads();
        EXPECT_FALSE(pads_open());
    }
}

// A frame number alone is a step that releases everything, while a blank line gives no step. Two
// steps may share a frame, but a frame may not be lower than the one before it.
TEST(PadScript, ParsesStepsAndRefusesBadLines) {
    const struct {
        const char* name;
        const char* text;
        bool ok;
        const char* error;
        std::vector<PadScriptStep> steps;
    } cases[] = {
        {"two steps and a release", "10 a\n12 dpdown rightshoulder\r\n\n20\n", true, "",
         {{10, 1u << 0}, {12, (1u << 11) | (1u << 5)}, {20, 0}}},
        {"triggers, same frame twice", "5 lefttrigger righttrigger\n5 b\n", true, "",
         {{5, (1u << 14) | (1u << 15)}, {5, 1u << 1}}},
        {"empty", "", true, "", {}},
        {"unknown name", "10 a\n11 guide\n", false, "line 2: \"guide\" is not a controller button name", {}},
        {"not a frame", "x a\n", false, "line 1: \"x\" is not a frame number", {}},
        {"negative frame", "-3 a\n", false, "line 1: \"-3\" is not a frame number", {}},
        {"out of order", "20 a\n10 b\n", false, "line 2: frame 10 comes before frame 20", {}},
    };
    for (const auto& c : cases) {
        // Starts with a leftover step, so a parser that only appended would be caught. A refused
        // script must leave no steps either, even when its first line was good.
        std::vector<PadScriptStep> steps = {{1, 1}};
        std::string error;
        EXPECT_EQ(parse_pad_script(c.text, &steps, &error), c.ok) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // ASSERT, because the loop below indexes both lists by the same i.
        ASSERT_EQ(steps.size(), c.steps.size()) << c.name;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].frame, c.steps[i].frame) << c.name;
            EXPECT_EQ(steps[i].held, c.steps[i].held) << c.name;
        }
    }
    std::vector<PadScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_pad_script("10 a\n12 b\n14\n", &steps, &error));
    const struct {
        int frame;
        uint32_t held;
    } at[] = {{0, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 2}, {13, 2}, {14, 0}, {1000, 0}};
    for (const auto& c : at)
        EXPECT_EQ(pad_script_held_at(steps, c.frame), c.held) << c.frame;
}
