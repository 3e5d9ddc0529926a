// The host room's player rows and its notice panel through the fixture: the
// highlight by cursor, focus and join substate, the bar's pulse, the state
// image, the picture's sheet and frame, an empty player entry, the six-row
// limit, and the panel's open, frame and close.
#include <bit>
#include <map>
#include <string>
#include <tuple>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test::lan_host_rows_tests {
namespace {

// Guest addresses: the session object lies inside the block that SetUp maps at 0x7D6800, as does
// the pointer word 0x7D68AC that leads to it. The last player record filled, r = 9, ends at
// 0x7D6A00 + 0x880, still inside that block.
constexpr std::uint32_t kRoom = kScreensRecords, kSessionObject = 0x7D6A00;
constexpr std::uint32_t kPanelSlot = 0x400230;

// Runs every test once per translated routine set, so the expectations here have to hold for both.
class LanHostRowsTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanHostRowsTest() : NetScreensTest(GetParam()) {}
protected:
    // By resource: the configure words; by label: colour and position.
    std::map<std::uint32_t, std::vector<std::uint32_t>> configured;
    // Keyed by the object in ecx, so a second call on the same widget overwrites the first and the
    // test sees the final value.
    std::map<std::uint32_t, std::uint32_t> bar_colour;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> label_at;
    std::vector<std::vector<std::uint32_t>> images;
    // Kept as lists and not as maps, because the tests count these calls and compare their order.
    std::vector<std::uint32_t> resets, drawn_labels;
    double timer = 0;

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x7D6800, 0x1000);
        // The first two constants place a row at y = 40 * r - 100. The values 3.5, 12.25 and 9
        // then shift the state image and the label from that y, as TheRowShowsItsPlayersRecord
        // works out.
        f.image32(0x628100, {bits(40.0f)});
        f.image32(0x6282CC, {bits(100.0f)});
        f.image32(0x68DC84, {bits(3.5f)});
        f.image32(0x6281CC, {bits(12.25f)});
        f.image32(0x628248, {bits(9.0f)});
        f.image32(0x628148, {bits(1000.0f)});
        // Recognisable resource numbers: an image drawn with 0x00070010 can only have come from
        // entry 16 of this table.
        std::vector<std::uint32_t> ids(20);
        for (std::uint32_t i = 0; i < 20; ++i) ids[i] = 0x00070000 + i;
        f.image32(0x6A3290, ids);
        // The second argument is the size of the stack arguments the callee takes off itself: 44
        // below for eleven words, 0 where the caller cleans up or nothing is passed. A wrong size
        // would leave the guest stack pointer off after the call.
        f.stand_in(0x465250, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return resets.push_back(c.ecx), 0u; });
        watch(0x465970);
        f.stand_in(0x465860, 44, [this](TranslatedFixture&, const PcRaceCall& c) {
            configured[c.ecx] = std::vector<std::uint32_t>(c.args, c.args + 11);
            return 0u;
        });
        f.stand_in(0x4653C0, 16, [](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], bits(-122.0f));
            return 0u;
        });
        f.stand_in(0x465770, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            bar_colour[c.ecx] = c.args[0];
            return 0u;
        });
        // A floating-point result goes back in the x87 register st0 and not in eax, hence the
        // separate answer and the plain 0 returned.
        f.stand_in(0x4AF500, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, timer);
            return 0u;
        });
        f.stand_in(0x42D280, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            images.push_back(std::vector<std::uint32_t>(c.args, c.args + 6));
            return 0u;
        });
        f.stand_in(0x42C360, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(0x42C370, 0, [](TranslatedFixture&, const PcRaceCall&) { return 50u; });
        // Behaves as strncpy(destination, source, count): after the first zero byte the rest of
        // the count is padded with zeros, and a source that fills the count gets no terminator. It
        // really writes guest memory, because the tests read the label's text back.
        f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        f.stand_in(0x4EDCC0, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            label_at[c.ecx] = {c.args[0], c.args[1]};
            return 0u;
        });
        f.stand_in(0x4EDB90, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return drawn_labels.push_back(c.ecx), 0u; });
    }
    // The row arrays lie end to end, six elements each: bars from 0xA94, pictures from 0xE54, the
    // third widgets from 0x1214. So r must stay in 0 to 5; bar(6) is the same address as
    // picture(0).
    static std::uint32_t bar(std::uint32_t r) { return kRoom + 0xA94 + 0xA0 * r; }
    static std::uint32_t picture(std::uint32_t r) { return kRoom + 0xE54 + 0xA0 * r; }
    static std::uint32_t third(std::uint32_t r) { return kRoom + 0x1214 + 0xA0 * r; }
    // Six labels of 0x8C bytes end at 0x173C + 0x348 = 0x1A84, which is the cursor word, so a
    // seventh label would start on the cursor.
    static std::uint32_t label(std::uint32_t r) { return kRoom + 0x173C + 0x8C * r; }
    static std::uint32_t player(std::uint32_t r) { return kSessionObject + 0x100 + 0xC0 * r; }
    // A session of `count` players, each with its own name, state 0,
    // picture 0/1 and third frame 2; `joining` lists the rows whose join
    // substate is set.
    void session(std::int32_t count, std::vector<std::uint32_t> joining = {}) {
        // The count is stored as given, so -1 becomes 0xFFFFFFFF and the guest code has to treat
        // it as signed.
        f.put32(0x7D68AC, kSessionObject);
        f.put32(kSessionObject + 0x14, static_cast<std::uint32_t>(count));
        // Ten records are filled whatever the count, so a row drawn beyond the count would show up
        // as a drawn row and not as a stray read. Calling this again also restores an entry or a
        // substate that a test has changed.
        for (std::uint32_t r = 0; r < 10; ++r) {
            f.put32(kSessionObject + 0x18 + 4 * r, player(r));
            f.put32(player(r) + 0x08, 0);
            f.put32(player(r) + 0x0C, 0);
            // The conversions in the name would change the text, or write through a stray pointer,
            // if it were ever used as a format.
            const std::string name = "P" + std::to_string(r) + "%s%n";
            for (std::size_t i = 0; i <= name.size(); ++i)
                f.put8(player(r) + 0x20 + static_cast<std::uint32_t>(i), i < name.size() ? name[i] : 0);
            f.put32(player(r) + 0x94, 0);
            f.put32(player(r) + 0x98, 1);
            f.put32(player(r) + 0x9C, 2);
        }
        // Has to follow the loop, which sets the same word to 0 for each player.
        for (std::uint32_t r : joining) f.put32(player(r) + 0x0C, 1);
    }
    // The callees of the destructor that the test does not look at.
    void watch_all_for_free() {
        for (const std::uint32_t a : {0x48E490u, 0x48F4D0u}) watch(a);
        f.stand_in(0x42FC90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.block(0x7C24A0, 0x20);
        f.image32(0x62813C, {bits(0.25f)});
        f.stand_in(0x48C520, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(0x48E630, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    }
    // Empties the records but leaves the timer and guest memory alone. Without it, entries from an
    // earlier run would satisfy or break the count checks of the next one.
    void clear() {
        configured.clear(), bar_colour.clear(), label_at.clear(), images.clear(), resets.clear(), drawn_labels.clear();
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, LanHostRowsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanHostRowsTest, TheHighlightFollowsCursorFocusAndJoin) {
    // Rows 0 and 3 are joining and the cursor is on row 2, so row 1 is the one with no reason to
    // be lit.
    session(4, {0, 3});
    f.put32(kRoom + 0x1A84, 2);
    // With focus byte 0 the cursor's row is lit along with the joining rows. With 1 the cursor no
    // longer counts and row 2 goes dark, while rows 0 and 3 stay lit.
    for (const auto& [focus, lit] : std::vector<std::pair<std::uint8_t, std::vector<bool>>>{
             {0, {true, false, true, true}}, {1, {true, false, false, true}}}) {
        clear();
        f.put8(kRoom + 0x570, focus);
        // The draw returns the session's player count.
        EXPECT_EQ(f.run(0x4C7F30, kRoom, {}).eax, 4u);
        for (std::uint32_t r = 0; r < 4; ++r) {
            // The highlight shows in two places that must agree: the label's colour word at +0x88
            // and the bar's frame, 1 when lit and 0 when not.
            EXPECT_EQ(f.u32(label(r) + 0x88), lit[r] ? 0xFF3F474Au : 0xFFFFFFFFu) << r << " focus " << int(focus);
            EXPECT_EQ(configured[bar(r)][1], lit[r] ? 1u : 0u) << r;
            EXPECT_EQ(configured[bar(r)][0], 0x440063u);
        }
        EXPECT_EQ(drawn_labels.size(), 4u);
    }
}

// Pulse at timer 0, 32, 64 and -1 (joining players pulse, the others stay
// white).
TEST_P(LanHostRowsTest, TheBarPulsesWhileThePlayerJoins) {
    session(2, {1});
    // The colours follow v = |32 - t % 64| with t cut to a whole number: alpha is 4v, red is 127 +
    // 4v, and the low half is 0x4040. At 16.9, t is 16 and v is 16, giving 0x40BF4040. At -1 the
    // remainder stays negative and v is 33: red becomes 259, which leaves 0x03 and carries one
    // into alpha, 0x84 + 1 = 0x85. The value 1e30 comes out as phase 0.
    for (const auto& [t, want] : std::vector<std::pair<double, std::uint32_t>>{
             {0.0, 0x80FF4040}, {16.0, 0x40BF4040}, {32.0, 0x007F4040}, {48.0, 0x40BF4040}, {64.0, 0x80FF4040},
             {-1.0, 0x85034040}, {16.9, 0x40BF4040}, {1e30, 0x80FF4040}}) {
        clear();
        timer = t;
        f.run(0x4C7F30, kRoom, {});
        // Player 0 is not joining, so its bar has to stay white at each timer value.
        EXPECT_EQ(bar_colour[bar(0)], 0xFFFFFFFFu);
        EXPECT_EQ(bar_colour[bar(1)], want) << t;
    }
}

// The state image, picture sheet and frame, the image widget's place and the
// name label's text and position.
TEST_P(LanHostRowsTest, TheRowShowsItsPlayersRecord) {
    // The frame is 8 * c + k - 1. From c = 15 on, the second sheet 0x4400CD is used and c counts
    // from 15 again: c = 14, k = 8 gives 119 on the first sheet, c = 16, k = 3 gives 8 + 2 = 10 on
    // the second. States 5 and 0xFFFFFFFF, beyond the ones with their own image, both take image
    // 3.
    for (const auto& [state, index, c, k, sprite, frame] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>{
             {0, 16, 14, 8, 0x440065, 119}, {1, 16, 15, 1, 0x4400CD, 0}, {2, 15, 0, 1, 0x440065, 0},
             {3, 13, 3, 2, 0x440065, 25}, {4, 13, 16, 3, 0x4400CD, 10}, {5, 3, 1, 1, 0x440065, 8},
             {0xFFFFFFFF, 3, 1, 1, 0x440065, 8}}) {
        // Comes before the three writes, because it resets the state and picture words they set.
        session(1);
        f.put32(player(0) + 0x08, state);
        f.put32(player(0) + 0x94, c);
        f.put32(player(0) + 0x98, k);
        clear();
        // Calls the row routine directly and not through the whole draw. It takes two words and
        // removes them itself, hence the 8 checked next.
        const auto r = f.run(0x4C7B20, kRoom, {0, 1});
        EXPECT_EQ(r.removed, 8u);
        const float y = 0.0f * 40.0f - 100.0f;
        // The frame fills both the second and the third word, so the picture stands on a single
        // frame. The seventh word is the row's y, -100 for row 0.
        EXPECT_EQ(configured[picture(0)],
                  (std::vector<std::uint32_t>{sprite, frame, frame, 4, 0, bits(-22.0f), bits(y), bits(1.0f), bits(1.0f),
                                              bits(1.0f), 0}))
            << state;
        EXPECT_EQ(configured[third(0)][0], 0x440062u);
        // The third widget's frame comes straight from the player's word at +0x9C, which session()
        // sets to 2.
        EXPECT_EQ(configured[third(0)][1], 2u);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0][0], 0x00070000u + index) << state;
        EXPECT_EQ(images[0][1], 228u);
        // The place is cut toward zero: -100 - 3.5 + 12.25 = -91.25 becomes -91, where rounding
        // down would give -92. The label below works the same way, from -96.75 to -96.
        EXPECT_EQ(images[0][2], static_cast<std::uint32_t>(static_cast<int>(y - 3.5f + 12.25f)));
        // The name is copied as it stands, never taken as a format.
        std::string shown;
        for (std::uint32_t a = label(0) + 0x24; f.u8(a) != 0; ++a) shown.push_back(static_cast<char>(f.u8(a)));
        EXPECT_EQ(shown, "P0%s%n");
        EXPECT_EQ(label_at[label(0)], (std::pair<std::uint32_t, std::uint32_t>{
                                          71, static_cast<std::uint32_t>(static_cast<int>(y - 9.0f + 12.25f))}));
        EXPECT_EQ(f.u32(label(0)), 4u) << "layer 4";
    }
}

// An empty player entry draws its bar alone; seven players draw six rows;
// without a session nothing is reset or drawn.
TEST_P(LanHostRowsTest, EmptyEntriesSevenPlayersAndNoSession) {
    session(3);
    // Entry 1 becomes null while the count stays 3. The draw must skip that player's picture and
    // label and still go on to row 2.
    f.put32(kSessionObject + 0x18 + 4, 0);
    f.run(0x4C7F30, kRoom, {});
    EXPECT_EQ(configured.count(bar(1)), 1u);
    EXPECT_EQ(configured.count(picture(1)), 0u);
    EXPECT_EQ(label_at.count(label(1)), 0u);
    EXPECT_EQ(drawn_labels, (std::vector<std::uint32_t>{label(0), label(2)}));

    clear();
    // Refills entry 1 as well. The result is the session's count of 7 although six rows are drawn,
    // so a caller cannot take it as the number of rows shown.
    session(7);
    EXPECT_EQ(f.run(0x4C7F30, kRoom, {}).eax, 7u);
    EXPECT_EQ(drawn_labels.size(), 6u);
    EXPECT_EQ(resets.size(), 18u + 18u) << "all six rows reset, then each drawn row's three";

    clear();
    f.put32(0x7D68AC, 0);
    // The snapshot is taken after the test's own write to the session pointer, which would
    // otherwise count as a write of the routine.
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4C7F30, kRoom, {}).eax, 0u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no session: nothing written";
    EXPECT_TRUE(resets.empty());
    EXPECT_TRUE(configured.empty());

    clear();
    // A negative count still has its session, so the six rows' three widgets are reset, 18 calls,
    // but no row is drawn and the count comes back unchanged.
    session(-1);
    EXPECT_EQ(f.run(0x4C7F30, kRoom, {}).eax, 0xFFFFFFFFu);
    EXPECT_EQ(resets.size(), 18u);
    EXPECT_TRUE(drawn_labels.empty());
}

TEST_P(LanHostRowsTest, ThePanelOpensRunsAndCloses) {
    // The table is placed well past the room's own fields, the highest of which used here is at
    // 0x31C5.
    const std::uint32_t vtable = kScreensRecords + 0x8000, owner = 0xEF00000;
    f.block(owner, 0x1000);
    f.block(0x68DC80, 0x20);
    // Four distinct words, so their order among the window's arguments can be checked: they arrive
    // as 0x100 to 0x103.
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(0x68DC88 + 4 * i, 0x100 + i);
    f.put32(kRoom + 0x1F14, vtable);
    for (std::uint32_t i = 0; i < 5; ++i) f.put32(vtable + 4 * i, kPanelSlot);
    std::vector<std::uint32_t> order;
    // What the panel's virtual call answers: 0 keeps the panel open, 1 makes its frame routine
    // close it.
    std::uint32_t control = 0;
    f.stand_in(kPanelSlot, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        order.push_back(c.ecx);
        return control;
    });
    f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xEF00000u; });
    // Logs the raw id and answers a marked one, so the log tells a lookup of 528 from the later
    // call that receives its result, 0x10000000 + 528.
    f.stand_in(0x465EB0, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        order.push_back(c.args[0]);
        return 0x10000000u + c.args[0];
    });
    std::vector<std::uint32_t> window;
    f.stand_in(0x48D0C0, 36, [&](TranslatedFixture&, const PcRaceCall& c) {
        window.assign(c.args, c.args + 9);
        return 0u;
    });
    f.stand_in(0x48CBC0, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.args[0]), 0u; });
    // The routine's address and its object are folded into one logged word by XOR, so a right call
    // on a wrong object also fails the comparison.
    for (const std::uint32_t a : {0x446FC0u, 0x440E10u, 0x4464F0u, 0x440E60u})
        f.stand_in(a, 0, [&, a](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(a ^ c.ecx), 0u; });
    std::vector<std::uint32_t> hints;
    f.stand_in(0x440EA0, 32, [&](TranslatedFixture&, const PcRaceCall& c) {
        hints.assign(c.args, c.args + 8);
        return 0u;
    });
    // Folds both arguments into the logged word; the plain 0x442F20 expected below means that they
    // add up to 0.
    f.stand_in(0x442F20, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        order.push_back(c.args[0] + c.args[1] + 0x442F20);
        return 0u;
    });

    // Non-zero neighbours reveal the width of the store: writing 1 as a whole word at 0x31C4 would
    // turn these three bytes into 0.
    f.write(kRoom + 0x31C5, {0x5A, 0x5A, 0x5A});  // beside the open byte
    const auto unopened = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7630, kRoom, {});
    EXPECT_TRUE(order.empty()) << "closing a panel that is not open does nothing";
    f.run(0x4C7670, kRoom, {});
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(unopened.wrote(test_support::GuestWrites())) << "nor does its frame";

    const auto opened = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7570, kRoom, {});
    EXPECT_TRUE(opened.wrote(test_support::GuestWrites().u8(kRoom + 0x31C4, 1))) << "the window and hints are stand-ins";
    const std::uint32_t panel = kRoom + 0x1F14;
    // Text 838 is looked up before 837 although the window receives 837 first, so the lookups run
    // from the last argument to the first. The panel's own virtual call precedes both.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{panel, 838, 837, 528, 0x10000000 + 528, 0x446FC0 ^ (owner + 0x51C),
                                                  0x440E10 ^ owner, 0x442F20}));
    EXPECT_EQ(window, (std::vector<std::uint32_t>{0x10000000 + 837, 0x10000000 + 838, 1, 0x100, 0x101, 0x102, 0x103, 6, 0}));
    EXPECT_EQ(hints, std::vector<std::uint32_t>(8, 0xFFFFFFFF));

    order.clear();
    control = 0;
    const auto running = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7670, kRoom, {});
    EXPECT_EQ(order, std::vector<std::uint32_t>{panel}) << "its control only";
    EXPECT_TRUE(running.wrote(test_support::GuestWrites()));
    order.clear();
    control = 1;
    const auto closed = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7670, kRoom, {});
    // The panel is called twice, once for its control and once for the closing. The two calls
    // after it use the same objects in the same order as the opening: owner + 0x51C, then owner.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{panel, panel, 0x4464F0 ^ (owner + 0x51C), 0x440E60 ^ owner}));
    EXPECT_TRUE(closed.wrote(test_support::GuestWrites().u8(kRoom + 0x31C4, 0)));
}

// The cursor: next only with a session and below the count, previous
// whatever the session, each moving the mirror word and sounding once.
TEST_P(LanHostRowsTest, TheCursorMovesWithinThePlayers) {
    f.block(0x659940, 4);
    std::vector<std::uint32_t> sounds;
    f.stand_in(0x4249F0, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return sounds.push_back(c.args[0]), 0u; });
    session(3);
    f.put32(kRoom + 0x1A84, 2);
    f.put32(0x659940, 2);
    // The cursor's neighbours filled, so that a write beside it shows.
    f.put32(kRoom + 0x1A80, 0xA5A5A5A5), f.put32(kRoom + 0x1A88, 0xA5A5A5A5);
    // Names the two words a step may change; any other change in guest memory fails the
    // comparison.
    const auto moved = [&](std::uint32_t cursor, std::uint32_t mirror) {
        return test_support::GuestWrites().u32(kRoom + 0x1A84, cursor).u32(0x659940, mirror);
    };
    // A new snapshot goes with each step, so that each comparison covers the changes of one call.
    auto step = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C73A0, kRoom, {});
    EXPECT_TRUE(step.wrote(moved(3, 3))) << "below the count of 3, as written: the cursor may pass the last row";
    step = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C73A0, kRoom, {});
    EXPECT_TRUE(step.wrote(test_support::GuestWrites())) << "at the count";
    f.put32(0x7D68AC, 0);
    f.put32(kRoom + 0x1A84, 0);
    step = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C73A0, kRoom, {});
    EXPECT_TRUE(step.wrote(test_support::GuestWrites())) << "no session: next does nothing";
    f.put32(kRoom + 0x1A84, 2);
    // The mirror moves by one and is not copied from the cursor. It stood at 3 after the step
    // forward while the test put the cursor back to 2, so the steps give 1 and 2, then 0 and 1.
    for (const std::uint32_t to : {1u, 0u}) {
        step = test_support::GuestDiff::writable(f.memory);
        f.run(0x4C73E0, kRoom, {});
        EXPECT_TRUE(step.wrote(moved(to, to + 1))) << "previous ignores the session";
    }
    step = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C73E0, kRoom, {});
    EXPECT_TRUE(step.wrote(test_support::GuestWrites())) << "previous stops at 0";
    // One sound for the step forward and two for the steps back; the three refused steps were
    // silent.
    EXPECT_EQ(sounds, (std::vector<std::uint32_t>{1, 1, 1}));
}

// Leave and suspend put the room away in their orders; the leave plays the
// animation back and raises the finish flag, the suspend clears it and the
// code; the destructor takes the arrays down last element first.
TEST_P(LanHostRowsTest, LeaveSuspendAndDestruction) {
    const std::uint32_t vtable = kScreensRecords + 0x8000;
    f.put32(kRoom + 0x1A88, vtable);
    for (std::uint32_t i = 0; i < 5; ++i) f.put32(vtable + 4 * i, kPanelSlot);
    std::vector<std::uint32_t> order;
    f.stand_in(kPanelSlot, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.ecx), 0u; });
    f.stand_in(0x465250, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.ecx), 0u; });
    f.stand_in(0x48E440, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.ecx), 0u; });
    session(2);
    // The labels filled, so that their clearing shows whole.
    const auto filled = [&] {
        for (std::uint32_t i = 0; i < 6 * 0x8C; ++i) f.put8(label(0) + i, 0x5A);
        for (std::uint32_t r = 0; r < 6; ++r) f.put32(label(r) + 0x14, 5);
    };
    // The name labels constructed again: every word 0, the width 640, the
    // colour -1.
    const auto cleared = [](test_support::GuestWrites& w) {
        // The zeros go in first and the two non-zero words are laid over them, so the order of
        // these calls matters.
        for (std::uint32_t r = 0; r < 6; ++r)
            w.bytes(label(r), std::vector<std::uint8_t>(0x8C, 0)).u32(label(r) + 0x14, 640).u32(label(r) + 0x88, 0xFFFFFFFF);
    };
    filled();
    f.put8(kRoom + 0xA8C, 0);
    f.put32(kRoom + 0xA90, 4);  // a pending code, which the leave keeps
    const auto leave = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7410, kRoom, {});
    test_support::GuestWrites left;
    left.u8(kRoom + 0xA8C, 1);
    cleared(left);
    EXPECT_TRUE(leave.wrote(left)) << "the resets and the animation are stand-ins";
    // Stops the test here on a short log, since the next check reads the first five entries
    // through iterators.
    ASSERT_GE(order.size(), 24u);
    EXPECT_EQ(std::vector<std::uint32_t>(order.begin(), order.begin() + 5),
              (std::vector<std::uint32_t>{kRoom + 0x38, kRoom + 0x574, kRoom + 0x9EC, kRoom + 0x1A88, kRoom + 0x4C8}));
    EXPECT_EQ(order.back(), kRoom + 0x38u);
    // The tenth word is -1.0 where a row's picture has 1.0, and the frames run from 116 down to
    // 82: this is the playback in reverse.
    EXPECT_EQ(configured[kRoom + 0x38], (std::vector<std::uint32_t>{0x440001, 116, 82, 1, 1, 0, 0, bits(1.0f), bits(1.0f),
                                                                      bits(-1.0f), 0}));

    order.clear();
    f.put32(kRoom + 0xA90, 4);
    // The leave has just cleared the labels, so they are filled again to make the suspend's own
    // clearing visible. The finish flag is not set here: it is still 1 from the leave, which is
    // why its return to 0 shows.
    filled();
    const auto suspend = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7AB0, kRoom, {});
    test_support::GuestWrites suspended;
    suspended.u8(kRoom + 0xA8C, 0).u32(kRoom + 0xA90, 0);
    cleared(suspended);
    EXPECT_TRUE(suspend.wrote(suspended));

    std::vector<std::vector<std::uint32_t>> arrays;
    // The four arguments are the array's address, the element size, the count and the element's
    // destructor.
    f.stand_in(0x58165D, 16, [&](TranslatedFixture&, const PcRaceCall& c) {
        arrays.push_back(std::vector<std::uint32_t>(c.args, c.args + 4));
        return 0u;
    });
    watch_all_for_free();
    f.run(0x4C7F90, kRoom, {0});
    ASSERT_GE(arrays.size(), 5u);
    // The arrays go in the reverse of their order in memory, from the labels down to the bars.
    // Each starts where the one after it in this list ends: 0x15D4 + 6 * 60 = 0x173C.
    EXPECT_EQ(arrays[0], (std::vector<std::uint32_t>{kRoom + 0x173C, 140, 6, 0x49A650}));
    EXPECT_EQ(arrays[1], (std::vector<std::uint32_t>{kRoom + 0x15D4, 60, 6, 0x51BF10}));
    EXPECT_EQ(arrays[2], (std::vector<std::uint32_t>{kRoom + 0x1214, 160, 6, 0x465250}));
    EXPECT_EQ(arrays[3], (std::vector<std::uint32_t>{kRoom + 0xE54, 160, 6, 0x465250}));
    EXPECT_EQ(arrays[4], (std::vector<std::uint32_t>{kRoom + 0xA94, 160, 6, 0x465250}));
    EXPECT_EQ(f.u32(kRoom), 0x5CED04u) << "the base's destructor last";
}

// The display draws nothing while the animation plays or while the room
// finishes (its list draw, a routine of the set, is not reached).
TEST_P(LanHostRowsTest, TheDisplayWaitsForTheAnimation) {
    std::uint32_t ready = 0;
    f.stand_in(0x4652E0, 0, [&](TranslatedFixture&, const PcRaceCall&) { return ready; });
    session(2);
    f.put8(kSessionObject + 5, 1);
    auto waits = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7FB0, kRoom, {});
    EXPECT_TRUE(waits.wrote(test_support::GuestWrites())) << "the animation plays";
    // Now the animation is done, so the finish flag alone has to hold the display back.
    ready = 1;
    f.put8(kRoom + 0xA8C, 1);
    waits = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C7FB0, kRoom, {});
    EXPECT_TRUE(waits.wrote(test_support::GuestWrites())) << "the room finishes";
    // The records are not cleared between the two runs, so these checks cover both.
    EXPECT_TRUE(configured.empty());
    EXPECT_TRUE(drawn_labels.empty());
    EXPECT_TRUE(resets.empty());
}

// The room's control over stood-in frontend calls: the name printed only
// through a "%s" of its own, a finished leave answered once, and the
// input's effects by focus and choice.
class LanHostRoomControlTest : public LanHostRowsTest {
protected:
    std::vector<std::pair<std::string, std::uint32_t>> prints;  // format, argument
    // Input 12 is the idle default, which makes the control answer 0; ready is the animation's
    // answer, 0 while it still plays.
    std::uint32_t input = 12, ready = 1, refreshes = 0, leaves = 0;
    std::vector<std::uint32_t> sounds;
    static constexpr std::uint32_t kRoomVtable = kScreensRecords + 0x9000, kInput = 0x400210;
    // The refresh slot has the same address as kPanelSlot, so a test on this fixture cannot stand
    // in for both at once.
    static constexpr std::uint32_t kLeaveSlot = 0x4002A0, kRefreshSlot = 0x400230;

    void SetUp() override {
        LanHostRowsTest::SetUp();
        f.block(0xEF00000, 0x1000);
        f.block(0x659940, 4);
        f.block(0x65A7A0, 0x40);
        f.block(0x68DC60, 0x20);
        f.put32(kRoom, kRoomVtable);
        f.put32(kRoomVtable + 0x14, kInput);
        f.put32(kRoomVtable + 0x28, kLeaveSlot);
        f.put32(kRoomVtable + 0x24, kRefreshSlot);
        f.stand_in(kInput, 4, [this](TranslatedFixture&, const PcRaceCall&) { return input; });
        f.stand_in(kLeaveSlot, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ++leaves, 0u; });
        f.stand_in(kRefreshSlot, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ++refreshes, 0u; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xEF00000u; });
        f.stand_in(0x442F20, 8, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(0x440EA0, 32, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        watch(0x4659F0);
        f.stand_in(0x4652E0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ready; });
        // Keeps the format as text but the argument as an address, so the test can tell a name
        // passed as data from one used as the format.
        f.stand_in(0x48EE80, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], kRoom + 0x1A88);
            std::string format;
            for (std::uint32_t a = c.args[1]; x.u8(a) != 0; ++a) format.push_back(static_cast<char>(x.u8(a)));
            prints.push_back({format, c.args[2]});
            return 0u;
        });
        f.stand_in(0x4249F0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return sounds.push_back(c.args[0]), 0u; });
        // The setup check's accessors, for a session that shows its settings.
        for (const std::uint32_t get : {0x48B140u, 0x48B160u, 0x48B180u})
            f.stand_in(get, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        for (const std::uint32_t set : {0x48B130u, 0x48B150u, 0x48B170u, 0x48B190u})
            f.stand_in(set, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(0x46BD20, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.stand_in(0x4BFA70, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.image32(0x5E3104, std::vector<std::uint32_t>(30, 0));
    }
    std::uint32_t control() { return f.run(0x4C7770, kRoom, {}).eax; }
};

INSTANTIATE_TEST_SUITE_P(Sets, LanHostRoomControlTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanHostRoomControlTest, TheNameIsPrintedThroughItsOwnFormat) {
    const std::string name = "100%s%n%x";
    // Fills the whole 16-byte name: nine characters, then seven zeros.
    for (std::size_t i = 0; i < 16; ++i) f.put8(0x65A7B8 + static_cast<std::uint32_t>(i), i < name.size() ? name[i] : 0);
    session(2);
    control();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0], (std::pair<std::string, std::uint32_t>{"%s", 0x65A7B8}));
}

TEST_P(LanHostRoomControlTest, AFinishedLeaveIsAnsweredOnce) {
    session(2);
    // The flag and the code 2 are already waiting, but while the animation plays the control has
    // to answer 0 and keep them. Once ready it answers 2 and clears the flag, so the next call
    // gives 0 again.
    ready = 0;
    f.put8(kRoom + 0xA8C, 1);
    f.put32(kRoom + 0xA90, 2);
    EXPECT_EQ(control(), 0u) << "the animation plays";
    ready = 1;
    EXPECT_EQ(control(), 2u);
    EXPECT_EQ(f.u8(kRoom + 0xA8C), 0u);
    input = 12;
    EXPECT_EQ(control(), 0u);
}

TEST_P(LanHostRoomControlTest, InputByFocusAndChoice) {
    struct Row {
        const char* name;
        std::int32_t players;  // -1: no session
        bool host;
        std::uint8_t focus;
        std::uint32_t choice, code;
        std::uint32_t result, target, finish, leaves;
        std::uint8_t refused;
    };
    // Focus 0 confirms the cursor's row; focus 1 acts on the choice word. In the last four
    // columns, target 83 and finish 0 mean that the word is left as seeded. A guest's choice 0,
    // for example, answers 0 at once, stores finish 2 and calls the leave slot once.
    for (const Row& r : std::vector<Row>{
             {"confirm on a row", 3, true, 0, 0, 0, 0, 34, 4, 0, 0},
             {"choice 0 as host", 3, true, 1, 0, 0, 4, 25, 4, 0, 0},
             {"choice 0 as a guest leaves", 3, false, 1, 0, 0, 0, 83, 2, 1, 0},
             {"choice 1", 3, true, 1, 1, 0, 4, 17, 0, 0, 0},
             {"choice 2 as a guest leaves", 2, false, 1, 2, 0, 0, 83, 2, 1, 0},
             {"choice 3 refused: the prompt", 3, true, 1, 3, 0, 4, 19, 0, 0, 1},
             {"choice 3 without a session counts no players", -1, false, 1, 3, 0, 0, 83, 0, 0, 0},
             {"choice -1 with one player stays", 1, true, 1, 0xFFFFFFFF, 0, 0, 83, 0, 0, 0},
         }) {
        leaves = 0;
        if (r.players < 0) {
            f.put32(0x7D68AC, 0);
        } else {
            // Also puts the session pointer back, which the case without a session has set to 0.
            session(r.players);
            f.put8(kSessionObject + 7, r.host ? 1 : 0);
            f.put32(kSessionObject + 0x58, player(0));
            // Player 1 still joining: the start check refuses with 501.
            if (r.players > 1) f.put32(player(1) + 0x08, 2);
        }
        // The cases share one fixture, so the words an earlier case may have moved are set again
        // before the snapshot; otherwise a result could carry over into the next case.
        f.put8(kRoom + 0x570, r.focus);
        f.put32(kRoom + 0x574, r.choice);
        f.put32(kRoom + 0x04, 83);
        f.put32(kRoom + 0xA90, 0);
        f.put8(kRoom + 0xA8C, 0);
        f.put8(kRoom + 0x31C5, 0);
        f.put32(kRoom + 0x1A84, 0);
        f.put32(0x659940, 0xA5A5A5A5);  // the mirror, which a confirmed row takes
        input = r.code;
        const auto ctl = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), r.result) << r.name;
        EXPECT_EQ(leaves, r.leaves) << r.name;
        // The follow-up and leave words the case moves; a confirmed row
        // (focus on the rows) also the mirror and the leaving byte; a refusal
        // its prompt byte and the message 501.
        test_support::GuestWrites moved;
        if (r.target != 83) moved.u32(kRoom + 0x04, r.target);
        if (r.finish != 0) moved.u32(kRoom + 0xA90, r.finish);
        if (r.focus == 0) moved.u32(0x659940, 0).u8(kRoom + 0xA8C, 1);
        if (r.refused) moved.u8(kRoom + 0x31C5, 1).u32(0x68DC70, 501);
        EXPECT_TRUE(ctl.wrote(moved)) << r.name;
    }
}

}  // namespace
}  // namespace velora::test::lan_host_rows_tests
