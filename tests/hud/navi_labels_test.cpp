// Rank labels over the rivals just ahead of the player.
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

#include <cstring>
#include <functional>

namespace {

using namespace navi_test;

// Builds a small race in guest memory and checks which sprites navi_rival_labels_4bad20 draws over
// rivals, where they stand and how far they fade. The fixture's constructor puts three rivals 10
// ahead on the course and 50 in front of the camera; a test then sets rank bytes, changes a
// condition, makes the call and reads the recorded draws. A true return can still mean that
// nothing was drawn, while a refusal returns false and leaves an address in missing. Rank bytes
// count from zero, so byte 4 is labelled 5.
struct LabelRace : ViewedRace {
    LabelRace() {
        memory.put32(0x80FB2C, 3);
        memory.put32(0x680AD4, 4);
        memory.put16(car(0) + 0x260, 100);
        // Digit sprites sit in a table of words from 0x5C6D70, indexed by the digit: the label 5
        // reads entry 5 and gets 0x2C0205.
        memory.put32(0x5C6D70 + 4 * 5, 0x2C0205);
        // The suffix takes two lookups: the last digit picks a word here, and that word picks a
        // sprite from 0x5C6C78. For digit 5 the word is 1, so the sprite comes from 0x5C6C78 + 4 x
        // 1 = 0x5C6C7C, the entry filled next.
        memory.put32(0x688D68 + 4 * 5, 1);
        memory.put32(0x5C6C7C, 0x2C0301);
        for (u32 j = 0; j < 3; ++j) {
            memory.put8(0x79FB51 + j, 2);
            identity(car(1 + j) + 0xB0);
            // The depth goes into both the car's matrix and its position, and the tests keep the
            // two equal so that the car stands in one place.
            memory.putf(car(1 + j) + 0xB0 + 56, -50.0f);
            memory.putf(car(1 + j) + 0x1C, -50.0f);
            // 110 against the player's 100 is a gap of 10, well inside the window of 26 behind to
            // 127 ahead that the cases further down pin.
            memory.put16(car(1 + j) + 0x260, 110);
        }
    }
    // A mission of `kind` chosen, with the mission flag byte.
    void mission(u32 kind, std::uint8_t flag) {
        // The block comes first because the kind is stored inside it. The kind is reached through
        // the pointer at 0x83637C, and kind 3 changes nothing while the flag byte is 0.
        block(0xAE0000, 0x100);
        memory.put32(0x83637C, 0xAE0000);
        memory.put32(0xAE0000 + 0x20, kind);
        memory.put8(0x836374, flag);
    }
    void ranks(std::uint8_t player, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        // A rival is a candidate when its byte is one to three below the player's: for a player at
        // 5 that is 4, 3 or 2. A larger byte, such as 9 or 255, keeps a car out.
        memory.put8(car(0) + 0xC36, player);
        memory.put8(car(1) + 0xC36, a);
        memory.put8(car(2) + 0xC36, b);
        memory.put8(car(3) + 0xC36, c);
    }
};

TEST(NaviLabels, TheRivalsUpToThreePlacesAheadInRankOrder) {
    LabelRace r;
    r.ranks(5, 4, 1, 6);  // car 2 is four places ahead, car 3 behind
    // The labels are draws only: no guest byte changes.
    const auto diff = velora::test_support::GuestDiff::writable(r.memory);
    EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0))) << std::hex << r.s.missing << " " << r.s.unmapped;
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    std::vector<std::string> got;
    for (const RaceHudDraw& d : r.draws) {
        char line[48];
        std::snprintf(line, sizeof line, "%x %d,%d %08x", d.params[0], static_cast<s32>(d.params[1]),
                      static_cast<s32>(d.params[2]), d.params[5]);
        got.emplace_back(line);
    }
    // Rank 5: one digit, the table's suffix, the plate; faded to
    // min(1 - 10 x 0.007874016, 1 - 50 x 0.002) = 0.9, alpha byte 201.
    EXPECT_EQ(got, (std::vector<std::string>{"2c0205 294,183 c9ffffff", "2c0301 312,184 c9ffffff",
                                             "2b0095 308,207 c9ffffff"}));
}

// In a LAN race of two or more the course positions wrap at the race's
// length, but for a length of -1, which leaves the rival's position as it is.
TEST(NaviLabels, ALanRaceWrapsThePositions) {
    // The player stands at 100. With length 105 the rival's 110 becomes 5, a gap of -95, so it is
    // hidden. With length -1 the player becomes 0 and the rival is left alone: 130 is then a gap
    // of 130, past the limit of 127, while 127 is just inside it. Without the player's wrap the
    // 130 case would be a gap of 30 and would show.
    const struct {
        const char* what;
        u32 players;
        std::int16_t wrap;
        std::uint16_t rival;
        bool shown;
    } cases[] = {
        {"one player: no wrap", 1, 105, 110, true},
        {"two players: 110 wraps to 5, far behind 100", 2, 105, 110, false},
        {"two players, length 200: nothing wraps", 2, 200, 110, true},
        {"length -1: only the player's own position wraps, to 0", 2, -1, 130, false},
        {"length -1: a rival 127 past 0", 2, -1, 127, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRace r;
        r.ranks(5, 4, 9, 9);  // car 1 alone ahead
        r.block(0xAF0000, 0x100);
        r.block(0x804380, 0x10);
        r.memory.put32(0x80FB0C, 0xAF0000);
        r.memory.put32(0xAF0000 + 24, c.players);
        // A length of -1 is stored as 0xFFFF and has to be read back as signed; taken as 65535 it
        // would wrap neither car.
        r.memory.put16(0x804388, static_cast<std::uint16_t>(c.wrap));
        r.memory.put16(Race::car(1) + 0x260, c.rival);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0))) << std::hex << r.s.missing << " " << r.s.unmapped;
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
        EXPECT_EQ(!r.draws.empty(), c.shown);
    }
}

// The label shows while the rival lies between 500 in front of the camera and
// 200 behind it, both bounds included.
TEST(NaviLabels, TheDepthWindowHoldsBothBounds) {
    // nextafter gives the neighbouring float, so each hidden case misses its bound by the smallest
    // possible step. At -500 the depth fade reaches 1 - 500 x 0.002 = 0, yet the label still
    // counts as shown, because the test looks for draws and not for alpha.
    const struct {
        float z;
        bool shown;
    } cases[] = {{-500.0f, true}, {std::nextafter(-500.0f, -1000.0f), false}, {200.0f, true},
                 {std::nextafter(200.0f, 1000.0f), false}};
    for (const auto& c : cases) {
        LabelRace r;
        r.ranks(5, 4, 9, 9);  // car 1 alone ahead
        r.memory.putf(Race::car(1) + 0xB0 + 56, c.z);
        r.memory.putf(Race::car(1) + 0x1C, c.z);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0))) << c.z;
        EXPECT_EQ(!r.draws.empty(), c.shown) << c.z;
    }
}

TEST(NaviLabels, PodiumRanksMissionsAndRefusals) {
    {
        LabelRace r;
        r.ranks(3, 2, 255, 255);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        // Byte 2 is third place, where a single podium sprite replaces the digit, suffix and plate
        // of the lower places.
        ASSERT_EQ(r.draws.size(), 1u);
        EXPECT_EQ(r.draws[0].kind, 0x429580u);
        EXPECT_EQ(r.draws[0].params[0], 0x2B0049u);  // third place
    }
    {
        LabelRace r;  // one racer: nothing
        r.memory.put32(0x80FB2C, 1);
        r.ranks(3, 2, 255, 255);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        EXPECT_TRUE(r.draws.empty());
    }
    {
        LabelRace r;  // a LAN race without its wrap length
        r.block(0xAF0000, 0x100);
        r.memory.put32(0x80FB0C, 0xAF0000);
        r.memory.put32(0xAF0000 + 24, 2);
        // The block covers the length word at 0x804388, but no length is stored in it, and the
        // call has to refuse instead of wrapping.
        r.block(0x804300, 0x100);
        EXPECT_FALSE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        EXPECT_EQ(r.s.missing, 0x4BAD5Cu);
    }
    {
        LabelRace r;  // no matrix stack
        r.s.matrix_stack = nullptr;
        r.ranks(3, 2, 255, 255);
        EXPECT_FALSE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        EXPECT_EQ(r.s.missing, 0x4BAEAAu);
    }
}

// What one rival ahead shows, by its number, the label style, a mission
// kind, its state and how far along the course it lies.
TEST(NaviLabels, NumberSuffixStyleMissionAndWhoIsShown) {
    struct Case {
        const char* what;
        std::uint8_t rank;
        // Runs after the shared setup, so a case can overwrite anything the fixture or the loop
        // has stored.
        std::function<void(LabelRace&)> edit;
        bool ok;
        // Order counts, and the list is compared on refusals too: a bad suffix word is met only
        // after the digit is drawn, so 2c0205 remains.
        std::vector<std::string> draws;  // sprite@x,y
        u32 missing = 0;
    };
    // Digits are 18 apart and the suffix follows 18 after the last one: one digit gives 294 and
    // 312, two give 284, 302 and 320. Styles 3 and 4 move the suffix 2 right and 4 up, from
    // 312,184 to 314,180. Positions 74 and 227 are gaps of -26 and 127, the last ones shown.
    const Case cases[] = {
        {"number 5", 4, [](LabelRace&) {}, true, {"2c0205@294,183", "2c0301@312,184", "2b0095@308,207"}},
        {"style 1: the other suffix", 4, [](LabelRace& r) { r.memory.put32(0x7D2698, 1); }, true,
         {"2c0205@294,183", "2c0302@312,184", "2b0095@308,207"}},
        {"style 2", 4, [](LabelRace& r) { r.memory.put32(0x7D2698, 2); }, true,
         {"2c0205@294,183", "2c0302@312,184", "2b0095@308,207"}},
        {"style 3: raised", 4, [](LabelRace& r) { r.memory.put32(0x7D2698, 3); }, true,
         {"2c0205@294,183", "2c0302@314,180", "2b0095@308,207"}},
        {"style 4: raised", 4, [](LabelRace& r) { r.memory.put32(0x7D2698, 4); }, true,
         {"2c0205@294,183", "2c0302@314,180", "2b0095@308,207"}},
        {"style 5", 4, [](LabelRace& r) { r.memory.put32(0x7D2698, 5); }, true,
         {"2c0205@294,183", "2c0302@312,184", "2b0095@308,207"}},
        {"number 10: two digits, the teens' suffix", 9, [](LabelRace&) {}, true,
         {"2c0211@284,183", "2c0210@302,183", "2c0302@320,184", "2b0095@308,207"}},
        {"number 19: the teens' suffix", 18, [](LabelRace&) {}, true,
         {"2c0211@284,183", "2c0219@302,183", "2c0302@320,184", "2b0095@308,207"}},
        {"number 20: the table's suffix", 19, [](LabelRace&) {}, true,
         {"2c0212@284,183", "2c0210@302,183", "2c0303@320,184", "2b0095@308,207"}},
        {"a suffix word past the table", 4, [](LabelRace& r) { r.memory.put32(0x688D68 + 4 * 5, 0x400); }, false,
         {"2c0205@294,183"}, 0x5C6C78 + 4 * 0x400},
        {"a suffix word before the table", 4,
         [](LabelRace& r) { r.memory.put32(0x688D68 + 4 * 5, static_cast<u32>(-32)); }, false, {"2c0205@294,183"},
         0x5C6C78 - 4 * 32},
        {"mission kind 3", 4, [](LabelRace& r) { r.mission(3, 1); }, true, {"2c00cb@320,195"}},
        {"mission kind 2", 4, [](LabelRace& r) { r.mission(2, 1); }, true, {"2c00cb@320,195"}},
        {"mission kind 6", 4, [](LabelRace& r) { r.mission(6, 1); }, true, {"2c00cb@320,195"}},
        {"mission kind 3 without the flag", 4, [](LabelRace& r) { r.mission(3, 0); }, true,
         {"2c0205@294,183", "2c0301@312,184", "2b0095@308,207"}},
        {"mission kind 1", 4, [](LabelRace& r) { r.mission(1, 1); }, true,
         {"2c0205@294,183", "2c0301@312,184", "2b0095@308,207"}},
        {"not taking part", 4, [](LabelRace& r) { r.memory.put8(0x79FB51, 3); }, true, {}},
        {"out of the race", 4, [](LabelRace& r) { r.memory.put8(0x79FB51, 0x12); }, true, {}},
        {"a car flagged away", 4, [](LabelRace& r) { r.memory.put32(Race::car(1) + 8, 0x20000000); }, true, {}},
        {"26 behind along the course", 4, [](LabelRace& r) { r.memory.put16(Race::car(1) + 0x260, 74); }, true,
         {"2c0205@294,183", "2c0301@312,184", "2b0095@308,207"}},
        {"27 behind", 4, [](LabelRace& r) { r.memory.put16(Race::car(1) + 0x260, 73); }, true, {}},
        {"127 ahead", 4, [](LabelRace& r) { r.memory.put16(Race::car(1) + 0x260, 227); }, true,
         {"2c0205@294,183", "2c0301@312,184", "2b0095@308,207"}},
        {"128 ahead", 4, [](LabelRace& r) { r.memory.put16(Race::car(1) + 0x260, 228); }, true, {}},
        {"a LAN race's wrap puts the rival far behind", 4,
         [](LabelRace& r) {
             r.block(0xAF0000, 0x100);
             r.memory.put32(0x80FB0C, 0xAF0000);
             r.memory.put32(0xAF0000 + 24, 2);
             r.block(0x804300, 0x100);
             r.memory.put16(0x804388, 105);
         },
         true, {}},
        {"nine cars taking part", 4,
         [](LabelRace& r) {
             // Three rivals already take part; six more slots, 60 bytes apart, are pointed at car
             // 3 to make nine. The refusal comes before the first draw, so the expected list is
             // empty.
             r.memory.put32(0x680AD4, 11);
             for (u32 j = 0; j < 9; ++j) {
                 r.memory.put8(0x79FB51 + j, 2);
                 if (j >= 3) r.memory.put32(0x799D54 + 60 * j, Race::car(3));
             }
         },
         false, {}, 0x4BADC3},
    };
    for (const Case& c : cases) {
        LabelRace r;
        r.ranks(static_cast<std::uint8_t>(c.rank + 1), c.rank, 255, 255);
        r.memory.put32(0x5C6D70 + 4 * 0, 0x2C0210);
        r.memory.put32(0x5C6D70 + 4 * 1, 0x2C0211);
        r.memory.put32(0x5C6D70 + 4 * 2, 0x2C0212);
        r.memory.put32(0x5C6D70 + 4 * 9, 0x2C0219);
        // Digit 0 gets word 2, so label 20 takes its suffix from 0x5C6C78 + 8 = 0x5C6C80, which is
        // 2c0303. Label 10 ends in 0 as well but must show 2c0302, which proves that the teens
        // bypass this word.
        r.memory.put32(0x688D68, 2);
        r.memory.put32(0x5C6C80, 0x2C0303);
        r.memory.put32(0x5C6C84, 0x2C0302);
        c.edit(r);
        EXPECT_EQ(navi_rival_labels_4bad20(r.s, Race::car(0)), c.ok) << c.what;
        EXPECT_EQ(r.s.missing, c.missing) << c.what << std::hex << " " << r.s.missing;
        std::vector<std::string> got;
        for (const RaceHudDraw& d : r.draws) {
            char line[48];
            float x, y;
            std::memcpy(&x, &d.params[1], 4);
            std::memcpy(&y, &d.params[2], 4);
            // Kind 0x429580 carries x and y as float bits, the other draws as integers. Printed as
            // an integer, 320.0f would read 1134559232.
            if (d.kind == 0x429580)
                std::snprintf(line, sizeof line, "%x@%g,%g", d.params[0], x, y);
            else
                std::snprintf(line, sizeof line, "%x@%d,%d", d.params[0], static_cast<s32>(d.params[1]),
                              static_cast<s32>(d.params[2]));
            got.emplace_back(line);
        }
        EXPECT_EQ(got, c.draws) << c.what;
    }
}

// Race states 13 and 15 keep the projected point and the full alpha.
TEST(NaviLabels, TheReplayStatesKeepThePointAndTheAlpha) {
    // State 14 is the control: it fades to 0xC9 under the same setup in which 13 and 15 stay at
    // 0xE0.
    for (const u32 state : {13u, 15u, 14u}) {
        LabelRace r;
        r.ranks(5, 4, 255, 255);
        r.memory.put32(0x78026C, state);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0))) << state;
        ASSERT_FALSE(r.draws.empty()) << state;
        EXPECT_EQ(r.draws[0].params[5] >> 24, state == 14 ? 0xC9u : 0xE0u) << state;
    }
}

}  // namespace
