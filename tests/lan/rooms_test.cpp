// The host room and the guest room driven as the frontend drives them: made
// by their factories, then init, control, display and suspend over a
// session whose players sit at their game addresses. A test's room answers
// its input query (the frontend base's, 0x48F5F0) with the action a case
// holds on the pad.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include <string>
#include <vector>

#include "bridge/guest_string.h"
#include "frontend/frontend_stack_services.h"
#include "network/pc_network_services.h"
#include "runtime/object_ui.h"
#include "screen_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;
using u8 = std::uint8_t;
namespace tg = velora::test_support;

constexpr u32 kNone = 12;
enum : u32 { kDecide = 0, kCancel = 1, kUp = 2, kBack = 3, kDown = 4, kForward = 5 };
constexpr u32 kHostCursor = 6788, kGuestCursor = 1388;
constexpr u32 kPanelOpen = 12740;
constexpr u32 kRefusal = 0x68DC70;
constexpr u32 kRowMirror = 0x659940;

struct RoomRig : ScreenRig {
    std::vector<u32> players;
    u32 screen = 0;
    u32 table = 0;

    // `count` players (the first is the host), each named "racer<k>" in
    // state `state`; the own player is `own`.
    RoomRig(bool host, u32 count, u32 own, u32 state = 1) {
        for (u32 k = 0; k < count; ++k) {
            const u32 p = make_player(k, static_cast<std::uint16_t>(4 * (k + 1)),
                                      ("10.0.0." + std::to_string(2 + k)).c_str(), state);
            const std::string who = "racer" + std::to_string(k);
            std::memcpy(m.at(p + 32, 16, true), who.c_str(), who.size() + 1);
            m.put32(p + 148, 3 + k);
            m.put32(p + 152, 1);
            players.push_back(p);
        }
        if (count != 0) make_session(players, players[own], players[0], host);
        screen = native_network_screen_create(context(), host ? 0x4416F0 : 0x441750);
        EXPECT_NE(screen, 0u) << native_network_stats().last_fault;
        table = block(64) + 8;
        const u32 image_table = host ? 0x5C9920 : 0x5C9A28;
        for (u32 i = 0; i < 11; ++i) m.put32(table + 4 * i, m.u32(image_table + 4 * i));
    }
    u32 slot(u32 number) {
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(native_network_screen_slot(context(), screen, number, out), 1u) << native_network_stats().last_fault;
        return out;
    }
    void open() {
        // The init answers in AL.
        EXPECT_EQ(slot(4) & 0xFF, 1u);
        m.put32(screen, table);
        // Past the opening animation.
        for (u32 i = 0; i < 200 && n.call(0x4652E0, {}, screen + scr::kImage) == 0; ++i) control(kNone);
    }
    u32 control(u32 action) {
        hold_action(action);
        return slot(8);
    }
    u32 commands() { return m.u8(screen + scr::kListFocus); }
    // Every writable byte but the stacks'.
    tg::GuestDiff diff() const { return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase); }
    // The writes of the focus moving down into the command list: the focus
    // byte, and the list's selected look on (its byte +27 cleared).
    void into_commands(tg::GuestWrites& w) const { w.u8(screen + scr::kListFocus, 1).u8(screen + scr::kList + 27, 0); }
    // The command list's items, walked before a leave frees them.
    std::vector<u32> items() const {
        std::vector<u32> out;
        for (u32 item = m.u32(screen + scr::kList + 8); item != 0 && out.size() < 8; item = m.u32(item + 1500))
            out.push_back(item);
        return out;
    }
    // What a leave leaves, stated from the values the fields hold after it
    // (a field already holding its value shows no write): the frames
    // configured backwards (the words 0x440001, 116, 82, 1, 1, 0, 0, 1.0,
    // 1.0, 1.0 and the rate -1.0 as the resource keeps them), the command
    // list emptied (each freed item's text destroyed down to the widget
    // base's class word), the room text's byte +76 cleared, the six name
    // labels made afresh (layer 0, at 0, 0, no scroll, no text, the window
    // 640 wide, white) and the result made ready.
    tg::GuestWrites left(const tg::GuestDiff& diff, const std::vector<u32>& freed, bool host) const {
        namespace ur = velora::driving::ui_record;
        constexpr u32 kOne = 0x3F800000, kMinusOne = 0xBF800000;
        tg::StatedWrites w(m, diff);
        const auto changed = diff.changed();
        const u32 image = screen + scr::kImage;
        const u32 words[][2] = {{ur::kScene, 0x440001}, {ur::kMinusOne, 0xFFFFFFFF}, {ur::kFirst, 116}, {ur::kLast, 82},
                                {ur::kLayer, 1}, {ur::kPlayMode, 1}, {ur::kSwitch, 0}, {ur::kTickOff, 0},
                                {ur::kKeep, 0}, {40, 0}, {44, 0}, {48, 0}, {52, 0}, {64, 0}, {68, 0}, {72, 0},
                                {76, 0}, {80, 0}, {84, 0}, {100, kOne}, {104, kOne}, {108, kOne}, {112, kOne},
                                {116, kOne}, {120, kOne}, {ur::kSpeed, kMinusOne}, {136, 0}, {140, 0}, {152, 0},
                                {156, 0}};
        for (const auto& [at, value] : words) w.u32(image + at, value);
        for (const u32 item : freed) w.u32(item + 336, 0x5C18C8);
        w.u32(screen + scr::kList + 8, 0);
        w.writes().u8(screen + (host ? 6792 : 6788) + 76, 0);
        for (u32 row = 0; row < 6; ++row) {
            const u32 label = screen + 5948 + 140 * row;
            for (u32 at = 0; at < 36; at += 4) w.u32(label + at, at == 20 ? 640 : 0);
            if (m.u8(label + 36) != 0 || changed.count(label + 36) != 0) w.writes().u8(label + 36, 0);
            w.u32(label + 136, 0xFFFFFFFF);
        }
        w.writes().u8(screen + scr::kDone, 1);
        return w.writes();
    }
    // Down to the command list, then forward to command `c`.
    void to_command(u32 c) {
        for (u32 i = 0; i < 8 && commands() == 0; ++i) control(kDown);
        for (u32 i = 0; i < c; ++i) control(kForward);
        EXPECT_EQ(m.u32(screen + scr::kList), c);
    }
};

TEST(LanRooms, Pulse) {
    struct Case {
        float timer;
        u32 colour;
    };
    const Case cases[] = {{0.0f, 0x80FF4040}, {16.0f, 0x40BF4040}, {32.0f, 0x007F4040}, {48.5f, 0x40BF4040},
                          {64.0f, 0x80FF4040}};
    for (const Case& c : cases) EXPECT_EQ(lan::room_pulse(c.timer), c.colour) << c.timer;
}

// The start rule over the players other than the local one: the local
// player's own state never counts.
TEST(LanRooms, StartRule) {
    constexpr u32 kEmpty = 0xFFFFFFFF;
    struct Case {
        std::vector<u32> states;
        u32 own;
        u32 answer, text;
    };
    const Case cases[] = {
        {{1}, 0, 0, 502},       {{1, 2}, 0, 0, 501},    {{1, 4}, 0, 0, 500},    {{1, 2, 6}, 0, 0, 500},
        {{1, 7}, 0, 1, 0},      {{4, 1}, 0, 1, 0},      {{2, 1}, 0, 1, 0},      {{1, 2}, 1, 1, 0},
        // No session; an empty entry of the list is no player.
        {{}, 0, 0, 502},        {{1, kEmpty, 2}, 0, 0, 501},                    {{1, kEmpty, 5}, 0, 0, 500},
    };
    for (const Case& c : cases) {
        RoomRig r(true, static_cast<u32>(c.states.size()), c.own);
        for (std::size_t i = 0; i < c.states.size(); ++i) r.m.put32(r.players[i] + 8, c.states[i]);
        for (std::size_t i = 0; i < c.states.size(); ++i)
            if (c.states[i] == kEmpty) r.m.put32(r.session + 24 + 4 * static_cast<u32>(i), 0);
        r.m.put32(kRefusal, 0);
        r.m.put32(kRowMirror, 0xAB);  // a word the rule leaves
        const auto diff = r.diff();
        EXPECT_EQ(invoke(0x4C74C0, 0).second, c.answer) << c.states.size() << " " << c.own;
        EXPECT_EQ(r.m.u32(kRefusal), c.text) << c.states.size() << " " << c.own;
        // A refusal writes its text's number and nothing else (an allowed
        // start goes on to the race start's own writes).
        if (c.answer == 0) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kRefusal, c.text))) << c.states.size() << " " << c.own;
        }
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The host's start with one player opens the notice panel; with another
// player still joining it is refused (text 501, state word 19, answer 4).
TEST(LanRooms, HostStart) {
    {
        RoomRig r(true, 1, 0);
        r.open();
        r.to_command(3);
        EXPECT_EQ(r.control(kDecide), 0u);
        EXPECT_EQ(r.m.u8(r.screen + kPanelOpen), 1u);
        r.slot(12);
    }
    struct Case {
        u32 other;
        u32 text;
    };
    for (const Case c : {Case{2, 501}, Case{4, 500}}) {
        RoomRig r(true, 2, 0);
        r.m.put32(r.players[1] + 8, c.other);
        r.open();
        r.to_command(3);
        r.m.put32(kRefusal, 0);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), 4u);
        // The refusal's text, the state word 19 and the start left pending.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kRefusal, c.text).u32(r.screen + 4, 19).u8(r.screen + 12741, 1)))
            << c.other;
        EXPECT_EQ(r.m.u32(r.screen + 4), 19u);
        EXPECT_EQ(r.m.u32(kRefusal), c.text);
        EXPECT_EQ(r.m.u8(r.screen + kPanelOpen), 0u);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Down on the last row enters the command list; up returns to the rows
// without moving the row cursor. A player leaving moves the cursor up to
// the new last row.
TEST(LanRooms, CursorAndCommandMode) {
    RoomRig r(true, 3, 0);
    r.open();
    r.control(kDown);
    {
        // A row down: the cursor and its mirror, nothing else.
        const auto diff = r.diff();
        r.control(kDown);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(r.screen + kHostCursor, 2).u32(kRowMirror, 2)));
    }
    EXPECT_EQ(r.commands(), 0u);
    {
        // Down from the last row: into the command list, the cursor kept.
        const auto diff = r.diff();
        r.control(kDown);
        tg::GuestWrites want;
        r.into_commands(want);
        EXPECT_TRUE(diff.wrote(want));
    }
    r.control(kForward);
    EXPECT_EQ(r.m.u32(r.screen + scr::kList), 1u);
    r.control(kBack);
    EXPECT_EQ(r.m.u32(r.screen + scr::kList), 0u);
    r.control(kUp);
    EXPECT_EQ(r.commands(), 0u);
    EXPECT_EQ(r.m.u32(r.screen + kHostCursor), 2u);
    r.m.put32(r.session + 20, 2);
    {
        // A player fewer: the cursor clamped to the last row, and its mirror.
        const auto diff = r.diff();
        r.control(kNone);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(r.screen + kHostCursor, 1).u32(kRowMirror, 1)));
    }
    // Once the session is gone the cursor is no longer clamped.
    r.m.put32(r.screen + kHostCursor, 5);
    r.m.put32(lan::kSessionWord, 0);
    const auto diff = r.diff();
    r.control(kNone);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Decide on a row asks for that player (state word 34, result 4 once).
TEST(LanRooms, DecideOnARow) {
    RoomRig r(true, 2, 0);
    r.open();
    r.control(kDown);
    EXPECT_EQ(r.m.u32(kRowMirror), 1u);
    {
        // The state word 34 and the result 4 made ready.
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(r.screen + 4, 34)
                                   .u8(r.screen + scr::kDone, 1)
                                   .u32(r.screen + scr::kResult, 4)));
    }
    {
        // Answered once: the ready byte cleared, the result kept.
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kNone), 4u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(r.screen + scr::kDone, 0)));
    }
    const auto diff = r.diff();
    EXPECT_EQ(r.control(kNone), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Player rows draw with every picture the frontend refuses left empty: a
// car number far outside the banks counts no fault.
TEST(LanRooms, RowsDrawWithOddCars) {
    RoomRig r(true, 3, 0);
    r.m.put32(r.players[1] + 148, 200);
    r.m.put32(r.players[2] + 156, 0xFFFFFF);
    r.m.put32(r.players[2] + 12, 1);
    r.open();
    for (u32 i = 0; i < 3; ++i) {
        r.control(kNone);
        r.slot(12);
    }
    EXPECT_EQ(invoke(0x4C7F30, r.screen).second, 3u);
    EXPECT_EQ(velora::platform::guest_string(r.m, r.screen + 5948 + 140 * 1 + 0x24), "racer1");
    // Row 0 is the cursor's row: its name is drawn highlighted; row 2's
    // player is highlighted by itself.
    EXPECT_EQ(r.m.u32(r.screen + 5948 + 136), 0xFF3F474Au);
    EXPECT_EQ(r.m.u32(r.screen + 5948 + 140 + 136), 0xFFFFFFFFu);
    EXPECT_EQ(r.m.u32(r.screen + 5948 + 280 + 136), 0xFF3F474Au);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A row's positions are summed in singles, one rounding a step: with the
// row height 1 - 2^-24, row 1's name label stands at the whole part of
// (0.99999994 - 0) + 240.0, which rounds to 241.0 first (one rounding of
// the exact sum would give 240).
TEST(LanRooms, RowPositionsSumInSingles) {
    RoomRig r(true, 3, 0);
    r.open();
    r.constants({{0x628100, 0x3F7FFFFF}, {0x6282CC, 0}, {0x628248, 0}, {0x6281CC, std::bit_cast<u32>(240.0f)}});
    const u32 rows = r.block(16);
    r.m.put32(rows, 0);
    r.n.room_row(r.screen, 1, 0, rows);
    EXPECT_EQ(r.m.i32(r.screen + 5948 + 140 * 1 + 8), 241);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The frontend refusing one UI resource record: the `nth` view of its
// address is not given. Every other record, and that one otherwise, is
// served as usual.
struct RefusedRecord {
    static inline u32 address = 0;
    static inline int countdown = 0;
    velora::platform::FrontendServiceCalls before = velora::platform::frontend_service_calls();

    RefusedRecord(u32 record, int nth) {
        address = record;
        countdown = nth;
        velora::platform::FrontendServiceCalls calls = before;
        calls.network_view = [](std::uint32_t at, unsigned long length) -> std::uint8_t* {
            if (at == address && countdown > 0 && --countdown == 0) return nullptr;
            return velora::platform::native_network_view(at, length);
        };
        velora::platform::frontend_set_service_calls(&calls);
    }
    ~RefusedRecord() { velora::platform::frontend_set_service_calls(&before); }
};

// The frontend bank 68 that holds the rows' picture scenes, each of eight
// frames.
bool bind_picture_bank() {
    velora::platform::FrontendSpriteTiming timing;
    timing.frames = 8;
    const std::vector<velora::platform::FrontendSpriteTiming> scenes(256, timing);
    return context().frontend.sprites.bind_timing(68, scenes);
}

// A row whose car picture or small picture the frontend refuses to
// configure (the row's second request on that record, after its reset) or
// to commit (the third): that picture is left without a sprite for the
// frame, the other picture and the name are drawn, and nothing counts as a
// fault. The frontend bank 68 holds every picture scene here, so a served
// picture has a sprite.
TEST(LanRooms, ARefusedRowPictureStaysEmpty) {
    constexpr u32 kCars = 3668, kThirds = 4628, kHandle = 8;
    constexpr u32 kNoSprite = 0xFFFFFFFF;
    ASSERT_TRUE(bind_picture_bank());
    struct Case {
        const char* what;
        u32 record;  // offset of row 1's record in the screen, 0 for none
        int nth;
    };
    const Case cases[] = {
        {"nothing refused", 0, 0},
        {"car configure", kCars + 160, 2},
        {"car commit", kCars + 160, 3},
        {"small picture configure", kThirds + 160, 2},
        {"small picture commit", kThirds + 160, 3},
    };
    // The host room's row and the guest room's.
    for (const bool host : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(host ? "host room" : "guest room");
        RoomRig r(host, 2, 0);
        r.open();
        const u32 faults = native_network_stats().faults;
        {
            RefusedRecord refused(c.record != 0 ? r.screen + c.record : 0, c.nth);
            ASSERT_TRUE(invoke(host ? 0x4C7B20 : 0x4C8880, r.screen, {1, 0}).first)
                << c.what << " " << native_network_stats().last_fault;
            EXPECT_EQ(RefusedRecord::countdown, 0) << c.what;
        }
        EXPECT_EQ(native_network_stats().faults, faults) << c.what << " " << native_network_stats().last_fault;
        const u32 car = r.m.u32(r.screen + kCars + 160 + kHandle);
        const u32 small = r.m.u32(r.screen + kThirds + 160 + kHandle);
        EXPECT_EQ(car == kNoSprite, c.record == kCars + 160) << c.what << " " << car;
        EXPECT_EQ(small == kNoSprite, c.record == kThirds + 160) << c.what << " " << small;
        EXPECT_LT(car == kNoSprite ? small : car, velora::platform::FrontendSprites::kSlots) << c.what;
        // The name label is placed and holds the player's name.
        EXPECT_EQ(r.m.u32(r.screen + 5948 + 140 + 4), 71u) << c.what;
        EXPECT_EQ(velora::platform::guest_string(r.m, r.screen + 5948 + 140 + 0x24), "racer1") << c.what;
    }
}

// The same with both rows translated.
TEST(LanRooms, ARefusedRowPictureStaysEmptyTranslated) {
    const auto r = child("LanRooms.ARefusedRowPictureStaysEmpty", {"VLR_NET_TR=4c7b20,4c8880"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A row's bar stands where the row placed it: the commit takes the sprite's
// matrix from the record, so it comes after the move. A picture number is
// the record's signed word, 14 or less on the first sheet: the own
// player's unset choice (-1) takes frame (within - 9) of it.
TEST(LanRooms, ARowsBarAndPictureAsPlaced) {
    constexpr u32 kBars = 0xA94, kCars = 3668, kHandle = 8, kScene = 0, kFirst = 12;
    ASSERT_TRUE(bind_picture_bank());
    struct Case {
        const char* what;
        std::int32_t picture, within;
        u32 sheet, frame;
    };
    const Case cases[] = {
        {"picture 3", 3, 2, 0x440065, 25},
        {"picture 14, the first sheet's last", 14, 8, 0x440065, 119},
        {"picture 15, the second sheet's first", 15, 1, 0x4400CD, 0},
        {"an unset choice", -1, 4, 0x440065, static_cast<u32>(-5)},
    };
    for (const bool host : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(host ? "host room, " : "guest room, ") + c.what);
        RoomRig r(host, 2, 0);
        r.open();
        r.constants({{0x628100, std::bit_cast<u32>(30.0f)}, {0x6282CC, std::bit_cast<u32>(80.0f)}});
        r.m.put32(r.players[1] + 148, static_cast<u32>(c.picture));
        r.m.put32(r.players[1] + 152, static_cast<u32>(c.within));
        ASSERT_TRUE(invoke(host ? 0x4C7B20 : 0x4C8880, r.screen, {1, 0}).first) << native_network_stats().last_fault;
        const u32 bar = r.m.u32(r.screen + kBars + 160 + kHandle);
        const velora::platform::FrontendSprite* sprite = context().frontend.sprites.get(bar);
        ASSERT_NE(sprite, nullptr) << bar;
        EXPECT_EQ(sprite->matrix[12], -122.0f);
        EXPECT_EQ(sprite->matrix[13], -50.0f);
        EXPECT_EQ(r.m.u32(r.screen + kCars + 160 + kScene), c.sheet);
        EXPECT_EQ(r.m.u32(r.screen + kCars + 160 + kFirst), c.frame);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// The same with both rows translated.
TEST(LanRooms, ARowsBarAndPictureAsPlacedTranslated) {
    const auto r = child("LanRooms.ARowsBarAndPictureAsPlaced", {"VLR_NET_TR=4c7b20,4c8880"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A name wider than its label's window runs on from frame to frame: the row
// sets the label's text each frame and keeps its scroll where the last
// frame left it.
TEST(LanRooms, ALongNameRunsOnAcrossFrames) {
    constexpr u32 kLabel = 5948 + 140, kOffset = 0x0C, kWidth = 0x10, kWindow = 0x14, kRestart = 0x20;
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host room" : "guest room");
        RoomRig r(host, 2, 0);
        r.open();
        const std::string name = "a_long_racer_nm";
        std::memcpy(r.m.at(r.players[1] + 32, 16, true), name.c_str(), name.size() + 1);
        r.m.put32(r.screen + kLabel + kRestart, 3);
        // The test font's letters are 10 wide: the window is narrowed below
        // the name's 150, as the game's wider letters overrun its 152.
        r.m.put32(r.screen + kLabel + kWindow, 100);
        for (const std::int32_t offset : {-1, -2, -3}) {
            ASSERT_TRUE(invoke(host ? 0x4C7B20 : 0x4C8880, r.screen, {1, 0}).first) << native_network_stats().last_fault;
            ASSERT_GT(r.m.i32(r.screen + kLabel + kWidth), r.m.i32(r.screen + kLabel + kWindow));
            EXPECT_EQ(r.m.i32(r.screen + kLabel + kOffset), offset);
        }
        EXPECT_EQ(r.m.u32(r.screen + kLabel + kRestart), 3u);
        EXPECT_EQ(velora::platform::guest_string(r.m, r.screen + kLabel + 0x24), name);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// The same with both rows translated.
TEST(LanRooms, ALongNameRunsOnAcrossFramesTranslated) {
    const auto r = child("LanRooms.ALongNameRunsOnAcrossFrames", {"VLR_NET_TR=4c7b20,4c8880"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A banned room name is cleared before the host room is shown.
TEST(LanRooms, BannedRoomNameCleared) {
    RoomRig r(true, 1, 0);
    const u32 map = r.block(224);
    for (u32 b = 32; b < 256; ++b) r.m.put8(map + b - 32, static_cast<u8>(b));
    r.m.put32(0x659928, map);
    const u32 word = r.block(16);
    const char coded[] = {'c' + 1, 'a' + 1, 't' + 1, 0};
    std::memcpy(r.m.at(word, 4, true), coded, 4);
    r.m.put32(0x659890, word);  // the image's word table: one word, then the end
    r.m.put32(0x659894, 0);
    const std::string name = "tomcat";
    for (u32 i = 0; i < 16; ++i) r.m.put8(0x65A7B8 + i, i < name.size() ? static_cast<u8>(name[i]) : 0);
    r.open();
    EXPECT_EQ(velora::platform::guest_string(r.m, 0x65A7B8), "");
    EXPECT_EQ(velora::platform::guest_string(r.m, 0x84B3A0), "");
    r.m.put32(0x659890, 0);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Both rooms' leave plays the frame animation backwards: -1.0 in the
// configure's rate word, the one the UI resource keeps (+60).
// The notice panel's close leaves a room whose panel is not open, and the
// frontend owner's slot and byte levels with it; an open one it closes,
// popping the legend its open pushed.
TEST(LanRooms, ThePanelClosesOnlyWhenOpen) {
    RoomRig r(true, 1, 0);
    r.open();
    ASSERT_EQ(r.m.u8(r.screen + kPanelOpen), 0u);
    const u32 owner = r.n.owner();
    // The level of the owner's embedded slots and its byte-state depth, as
    // another screen's legends left them.
    const u32 level = owner + 1308 + 1032;
    r.m.put32(level, 3);
    r.m.put8(owner + 544, 1);
    {
        const auto diff = r.diff();
        EXPECT_NO_THROW(r.n.call(0x4C7630, {}, r.screen));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // The panel's open pushes the legend and a byte state (which pushes it
    // again), its close pops both.
    const u32 before_open = r.m.u32(level);
    r.to_command(3);
    EXPECT_EQ(r.control(kDecide), 0u);
    ASSERT_EQ(r.m.u8(r.screen + kPanelOpen), 1u);
    EXPECT_EQ(r.m.u32(level), before_open + 2);
    EXPECT_EQ(r.m.u8(owner + 544), 2u);
    // The panel's cancel-button byte set, so that its close's clearing shows.
    constexpr u32 kRoomPanel = 7956;
    r.m.put8(r.screen + kRoomPanel + 65, 1);
    const auto diff = r.diff();
    EXPECT_NO_THROW(r.n.call(0x4C7630, {}, r.screen));
    // Closed: the room's mark, the panel's open, cancel and decide bytes,
    // and the owner's legend level and byte-state depth popped.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .u8(r.screen + kPanelOpen, 0)
                               .u8(r.screen + kRoomPanel + 52, 0)
                               .u8(r.screen + kRoomPanel + 65, 0)
                               .u8(r.screen + kRoomPanel + 66, 0)
                               .u32(level, before_open)
                               .u8(owner + 544, 1)));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The display draws the room's name text through the text's own class
// table (slot +12), as the game's display calls it: here a table whose
// slot clears the object's bytes +48 and +49.
TEST(LanRooms, TheNameTextDrawsThroughItsClass) {
    for (const bool host : {true, false}) {
        RoomRig r(host, 2, host ? 0 : 1);
        r.open();
        const u32 text = r.screen + (host ? 6792 : 6788);
        const u32 table = r.block(16);
        r.m.put32(table + 12, 0x51F560);
        r.m.put32(text, table);
        r.m.put8(text + 48, 0x77);
        r.slot(12);
        EXPECT_EQ(r.m.u8(text + 48), 0u) << (host ? "host room" : "guest room");
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A row's selected flag is the low byte of its word: the name label takes
// the highlight colour for 1 and 0x101, not for 0x100.
TEST(LanRooms, ARowsSelectedFlagIsItsLowByte) {
    for (const bool host : {true, false}) {
        RoomRig r(host, 2, host ? 0 : 1);
        r.open();
        const u32 label_colour = r.screen + 5948 + 136;
        const u32 bar = r.screen + 2708;
        u32 before = 0;
        for (const auto& [selected, colour] : {std::pair<u32, u32>{1, 0xFF3F474A}, {0x100, 0xFFFFFFFF}, {0x101, 0xFF3F474A}}) {
            const auto diff = r.diff();
            r.n.call(host ? 0x4C7B20 : 0x4C8880, {0, selected}, r.screen);
            EXPECT_EQ(r.m.u32(label_colour), colour) << std::hex << selected << (host ? " host" : " guest");
            // A row drawn again with the other look: the selection bar's
            // frames (h, h) and the name's colour change, and nothing else.
            if (selected != 1) {
                const u32 h = colour == 0xFF3F474A ? 1 : 0;
                EXPECT_NE(h, before);
                namespace ur = velora::driving::ui_record;
                EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                           .u32(bar + ur::kFirst, h)
                                           .u32(bar + ur::kLast, h)
                                           .u32(label_colour, colour)))
                    << std::hex << selected << (host ? " host" : " guest");
            }
            before = colour == 0xFF3F474A ? 1 : 0;
        }
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// An image record draws at its position truncated toward zero; a NaN or a
// position outside the 32-bit range at the integer indefinite, as the
// game's conversion gives (a peer's bytes may place a mark so).
TEST(LanRooms, AnImageRecordDrawsAtItsTruncatedPosition) {
    RoomRig r(true, 1, 0);
    std::vector<velora::platform::PcRaceCall> seen;
    velora::platform::lan::CallWatch watch;
    watch.seen = [](void* user, const velora::platform::PcRaceCall& c) {
        static_cast<std::vector<velora::platform::PcRaceCall>*>(user)->push_back(c);
    };
    watch.user = &seen;
    const u32 record = r.block(64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        u32 want_x, want_y;
    };
    for (const Case& c : {Case{228.5f, -10.7f, 228, static_cast<u32>(-10)}, Case{nan, 3e9f, 0x80000000u, 0x80000000u},
                          Case{-3e9f, -nan, 0x80000000u, 0x80000000u}}) {
        // The record in a pattern, so that each field the set-up writes shows.
        std::memset(r.m.at(record, 64, true), 0xA5, 64);
        {
            const auto diff = r.diff();
            r.n.number_51bf50(record, 0x00050007, 4, 0, std::bit_cast<u32>(c.x), std::bit_cast<u32>(c.y), 0xFF102030);
            // The position (x, y, 0.0) and its copy, the cleared byte, the
            // image, the colour, the mode and the word b.
            EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                       .f32(record + 0, c.x)
                                       .f32(record + 4, c.y)
                                       .f32(record + 8, 0.0f)
                                       .f32(record + 12, c.x)
                                       .f32(record + 16, c.y)
                                       .f32(record + 20, 0.0f)
                                       .u8(record + 36, 0)
                                       .u32(record + 40, 0x00050007)
                                       .u32(record + 44, 0xFF102030)
                                       .u32(record + 48, 4)
                                       .u32(record + 52, 0)))
                << c.x;
        }
        seen.clear();
        r.s.call_watch = &watch;
        // Drawing writes nothing.
        const auto diff = r.diff();
        r.n.number_draw_51bfd0(record);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.x;
        r.s.call_watch = nullptr;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].address, 0x42D280u);
        EXPECT_EQ(seen[0].args[1], c.want_x) << c.x;
        EXPECT_EQ(seen[0].args[2], c.want_y) << c.y;
    }
}

// The notice panel looks its message's text up before its title's, as the
// game evaluates the open's arguments last first: each text takes its
// place in the text ring in that order.
TEST(LanRooms, TheNoticeLooksItsTextsUpMessageFirst) {
    RoomRig r(true, 1, 0);
    r.open();
    std::vector<u32> looked_up;
    velora::platform::lan::CallWatch watch;
    watch.seen = [](void* user, const velora::platform::PcRaceCall& c) {
        if (c.address == 0x465EB0) static_cast<std::vector<u32>*>(user)->push_back(c.args[0]);
    };
    watch.user = &looked_up;
    r.s.call_watch = &watch;
    r.n.call(0x4C7570, {}, r.screen);
    r.s.call_watch = nullptr;
    EXPECT_EQ(looked_up, (std::vector<u32>{838, 837, 528}));
}

TEST(LanRooms, LeavePlaysTheFramesBackwards) {
    for (const bool host : {true, false}) {
        RoomRig r(host, 2, host ? 0 : 1);
        r.open();
        // The frame animation is reset as the leave starts and again just
        // before its closing frames are configured.
        struct Resets {
            u32 image = 0, count = 0;
        } resets{r.screen + scr::kImage, 0};
        velora::platform::lan::CallWatch watch;
        watch.seen = [](void* user, const velora::platform::PcRaceCall& call) {
            auto& seen = *static_cast<Resets*>(user);
            if (call.address == 0x465250 && call.ecx == seen.image) ++seen.count;
        };
        watch.user = &resets;
        r.s.call_watch = &watch;
        const std::vector<u32> freed = r.items();
        const auto diff = r.diff();
        r.slot(40);
        r.s.call_watch = nullptr;
        EXPECT_TRUE(diff.wrote(r.left(diff, freed, host))) << host;
        EXPECT_EQ(resets.count, 2u) << host;
        EXPECT_EQ(r.m.u8(r.screen + 2700), 1) << host;
        EXPECT_EQ(r.m.u32(r.screen + scr::kImage + 60), 0xBF800000u) << host;
        EXPECT_EQ(r.m.u32(r.screen + scr::kImage + 36), 0u) << host;
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// Down while the command list has the focus is no move in either room: the
// row cursor stays and no sound plays, on the last row and on a row above it
// (a player who joined since the cursor left the rows).
TEST(LanRooms, DownInTheCommandListIsNoMove) {
    struct Case {
        bool host;
        u32 players, own, cursor;
    };
    for (const Case& c : {Case{true, 3, 0, 2}, Case{true, 3, 0, 0}, Case{false, 3, 1, 2}, Case{false, 3, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << (c.host ? "host" : "guest") << " row " << c.cursor);
        RoomRig r(c.host, c.players, c.own);
        r.open();
        const u32 cursor_at = c.host ? kHostCursor : kGuestCursor;
        r.m.put32(r.screen + cursor_at, c.cursor);
        r.m.put32(kRowMirror, c.cursor);
        r.m.put8(r.screen + scr::kListFocus, 1);
        r.m.put8(r.screen + scr::kList + 27, 0);
        // A frame with nothing held first, for the first input query's own
        // words; the down's frame then writes nothing at all.
        r.control(kNone);
        const auto diff = r.diff();
        u32 sounds = 0;
        velora::platform::lan::CallWatch watch;
        watch.seen = [](void* user, const velora::platform::PcRaceCall& call) {
            if (call.address == 0x4249F0) ++*static_cast<u32*>(user);
        };
        watch.user = &sounds;
        r.s.call_watch = &watch;
        EXPECT_EQ(r.control(kDown), 0u);
        r.s.call_watch = nullptr;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
        EXPECT_EQ(sounds, 0u);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// The host's confirm on a current choice past its four (or none, -1) ends
// with the leave check: a 4 pending answers 4, a room of more than one
// player is left (the finish flag set, the frames played backwards), a room
// of one stays.
TEST(LanRooms, AHostsChoicePastTheFourEndsWithTheLeaveCheck) {
    struct Case {
        u32 choice, players, pending, answer;
        bool left;
    };
    for (const Case& c : {Case{7, 2, 0, 0, true}, Case{0xFFFFFFFF, 2, 0, 0, true}, Case{4, 1, 0, 0, false},
                          Case{5, 2, 4, 4, false}}) {
        SCOPED_TRACE(testing::Message() << "choice " << static_cast<std::int32_t>(c.choice) << ", " << c.players
                                        << " players, " << c.pending << " pending");
        RoomRig r(true, c.players, 0);
        r.open();
        r.to_command(0);
        r.m.put32(r.screen + scr::kList, c.choice);
        r.m.put32(r.screen + scr::kResult, c.pending);
        const std::vector<u32> freed = r.items();
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), c.answer);
        EXPECT_EQ(r.m.u8(r.screen + scr::kDone), c.left ? 1u : 0u);
        // The leave's writes alone; a room that stays, or a pending 4
        // answered, writes nothing.
        EXPECT_TRUE(diff.wrote(c.left ? r.left(diff, freed, true) : tg::GuestWrites()));
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// A player count past the sign bit: the cursor is kept on the count less
// one as the game's 32-bit word wraps (0x7FFFFFFF), and down from there is
// the last row, into the command list.
TEST(LanRooms, ACountPastTheSignBitWrapsAsTheGamesWord) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        RoomRig r(host, 2, host ? 0 : 1);
        r.open();
        const u32 cursor_at = host ? kHostCursor : kGuestCursor;
        r.m.put32(r.session + 20, 0x80000000u);
        r.control(kNone);
        EXPECT_EQ(r.m.u32(r.screen + cursor_at), 0x7FFFFFFFu);
        EXPECT_EQ(r.m.u32(kRowMirror), 0x7FFFFFFFu);
        const auto diff = r.diff();
        r.control(kDown);
        // The last row's down: into the command list, the cursor kept.
        tg::GuestWrites want;
        r.into_commands(want);
        EXPECT_TRUE(diff.wrote(want));
        r.m.put32(r.session + 20, 2);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// Up on the rows moves the cursor whether a session is open or not: the
// row above is the one above, the sound plays.
TEST(LanRooms, UpOnTheRowsLooksAtNoSession) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        RoomRig r(host, 3, host ? 0 : 1);
        r.open();
        const u32 cursor_at = host ? kHostCursor : kGuestCursor;
        r.m.put32(r.screen + cursor_at, 2);
        r.m.put32(kRowMirror, 2);
        r.m.put32(lan::kSessionWord, 0);
        u32 sounds = 0;
        velora::platform::lan::CallWatch watch;
        watch.seen = [](void* user, const velora::platform::PcRaceCall& call) {
            if (call.address == 0x4249F0) ++*static_cast<u32*>(user);
        };
        watch.user = &sounds;
        r.s.call_watch = &watch;
        const auto diff = r.diff();
        r.n.call(host ? 0x4C73E0 : 0x4C8630, {}, r.screen);
        r.s.call_watch = nullptr;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(r.screen + cursor_at, 1).u32(kRowMirror, 1)));
        EXPECT_EQ(sounds, 1u);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// The guest's choices past its two as the host's past its four: a pending
// 4 stands, else the room is left only with a session of more than one
// player.
TEST(LanRooms, AGuestsChoicePastTheTwoEndsWithTheLeaveCheck) {
    struct Case {
        u32 choice, players, pending;
        bool session;
        u32 answer;
        bool left;
    };
    for (const Case& c : {Case{7, 2, 0, true, 0, true}, Case{0xFFFFFFFF, 3, 0, true, 0, true},
                          Case{2, 1, 0, true, 0, false}, Case{5, 2, 4, true, 4, false}, Case{7, 2, 0, false, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "choice " << static_cast<std::int32_t>(c.choice) << ", " << c.players
                                        << " players, " << c.pending << " pending" << (c.session ? "" : ", no session"));
        RoomRig r(false, c.players, c.players - 1);
        r.open();
        r.to_command(0);
        r.m.put32(r.screen + scr::kList, c.choice);
        r.m.put32(r.screen + scr::kResult, c.pending);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        const std::vector<u32> freed = r.items();
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), c.answer);
        EXPECT_EQ(r.m.u8(r.screen + scr::kDone), c.left ? 1u : 0u);
        // The leave's writes alone; a room that stays, or a pending 4
        // answered, writes nothing.
        EXPECT_TRUE(diff.wrote(c.left ? r.left(diff, freed, false) : tg::GuestWrites()));
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// The host room's commands over a session it does not host, and over no
// session: the first and the third leave as a guest's room does (text 83,
// answer 2, the leave check), the start opens the notice panel; hosting,
// the first ends the room (25, 4). Without a session nothing is left.
TEST(LanRooms, TheHostsCommandsByHostingAndTheSession) {
    struct Case {
        const char* what;
        u32 command;
        bool session, hosting;
        u32 answer, text, result;
        bool left, panel;
    };
    const Case cases[] = {
        {"the first, hosting", 0, true, true, 4, 25, 4, false, false},
        {"the first, not hosting", 0, true, false, 0, 83, 2, true, false},
        {"the first, no session", 0, false, false, 0, 83, 2, false, false},
        {"the third, not hosting", 2, true, false, 0, 83, 2, true, false},
        {"the start, not hosting", 3, true, false, 0, 0x5A, 0x77, false, true},
        {"the start, no session", 3, false, false, 0, 0x5A, 0x77, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomRig r(true, 3, 0);
        r.open();
        r.to_command(c.command);
        r.m.put8(r.session + 7, c.hosting ? 1 : 0);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        r.m.put32(r.screen + 4, 0x5A);
        r.m.put32(r.screen + scr::kResult, 0x77);
        const std::vector<u32> freed = r.items();
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), c.answer);
        // Where no panel opens: the state word and the result, and the
        // leave's writes where the room is left.
        if (!c.panel) {
            tg::GuestWrites want = c.left ? r.left(diff, freed, true) : tg::GuestWrites();
            if (c.text != 0x5A) want.u32(r.screen + 4, c.text);
            if (c.result != 0x77) want.u32(r.screen + scr::kResult, c.result);
            EXPECT_TRUE(diff.wrote(want));
        }
        EXPECT_EQ(r.m.u32(r.screen + 4), c.text);
        EXPECT_EQ(r.m.u32(r.screen + scr::kResult), c.result);
        EXPECT_EQ(r.m.u8(r.screen + scr::kDone), c.left ? 1u : 0u);
        EXPECT_EQ(r.m.u8(r.screen + kPanelOpen), c.panel ? 1u : 0u);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// A start refused while a player joined (pending) opens the notice panel
// at the next frame once a lone player is left; with more players, or no
// session, the mark is dropped and the room goes on.
TEST(LanRooms, APendingStartOpensThePanelOnlyForALonePlayer) {
    constexpr u32 kPending = 12741;
    struct Case {
        u32 players;
        bool session, panel;
    };
    for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.players << " players" << (c.session ? "" : ", no session"));
        RoomRig r(true, c.players, 0);
        r.open();
        // A frame first, for the first input query's own words.
        r.control(kNone);
        r.m.put8(r.screen + kPending, 1);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kNone), 0u);
        EXPECT_EQ(r.m.u8(r.screen + kPending), 0u);
        EXPECT_EQ(r.m.u8(r.screen + kPanelOpen), c.panel ? 1u : 0u);
        // The mark dropped without a panel: the frame writes that alone.
        if (!c.panel) { EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(r.screen + kPending, 0))); }
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

// A guest leaving its room (cancel) sets the lobby state 18 and the gate
// byte, but leaves the gate on the LAN session it hosts; the session, if
// any, is told (its own routine, +4).
TEST(LanRooms, AGuestsCancelSetsTheGateButOnAHostedLanSession) {
    constexpr u32 kGate = 0x7D68D4, kLobbyState = 0x7D68D8, kLanSession = 0x98A650, kLobby = 0x988DC8;
    struct Case {
        const char* what;
        u32 session;
        std::uint8_t hosting;
        bool gate;
    };
    const Case cases[] = {
        {"the LAN session hosted", kLanSession, 1, false},
        {"the LAN session joined", kLanSession, 0, true},
        {"the lobby session hosted", kLobby, 1, true},
        {"no session", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomRig r(false, 2, 1);
        r.open();
        r.m.put32(lan::kSessionWord, c.session);
        // The session's routine +4, told with 0: a store of its argument at
        // the session's +4, which the call shows.
        const u32 table = r.block(32);
        r.m.put32(table + 4, 0x440DF0);
        if (c.session != 0) {
            r.m.put32(c.session, table);
            r.m.put32(c.session + 4, 0x5A5A5A5A);
            r.m.put8(c.session + 7, c.hosting);  // the top byte of that word
        }
        r.m.put8(kGate, 0);
        r.m.put32(kLobbyState, 0);
        EXPECT_EQ(r.control(kCancel), 0u);
        EXPECT_EQ(r.m.u32(kLobbyState), 18u);
        EXPECT_EQ(r.m.u8(kGate), c.gate ? 1 : 0);
        if (c.session != 0) {
            EXPECT_EQ(r.m.u32(c.session + 4), 0u);
        }
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    }
}

TEST(LanRooms, GuestRoom) {
    RoomRig r(false, 2, 1);
    r.open();
    EXPECT_EQ(r.m.u32(r.screen + 8), 13u);
    r.control(kDown);
    EXPECT_EQ(r.m.u32(r.screen + kGuestCursor), 1u);
    {
        const auto diff = r.diff();
        r.control(kDown);
        tg::GuestWrites want;
        r.into_commands(want);
        EXPECT_TRUE(diff.wrote(want));
    }
    {
        // The first command: the state word 25 and the result 4, answered
        // at once.
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), 4u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(r.screen + 4, 25).u32(r.screen + scr::kResult, 4)));
    }
    r.control(kForward);
    {
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), 4u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(r.screen + 4, 17)));
    }
    r.slot(12);
    r.slot(16);
    EXPECT_EQ(r.slot(0), r.screen);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace

#include "support/lan_screen_harness.h"
#include "support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

// Host and player records of every kind of byte through the fuzz target's
// harness, over the synthetic image it installs: host settings far past the
// text table, cars, colours and frames outside the banks, names without an
// end; nothing raises and the scratch stack is given back.
TEST(LanScreensHarness, RemoteRecordsNeverFault) {
    velora::test_support::LanScreenHarness harness;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::uint32_t flags = 0; flags < 30; ++flags) {
        std::vector<std::uint8_t> in = {static_cast<std::uint8_t>(flags)};
        for (int i = 0; i < 900; ++i) in.push_back(static_cast<std::uint8_t>((i * 53 + flags * 7) % 256));
        inputs.push_back(in);
        std::vector<std::uint8_t> ones = {static_cast<std::uint8_t>(flags)};
        ones.resize(900, 0xFF);
        inputs.push_back(ones);
        inputs.push_back({static_cast<std::uint8_t>(flags)});
    }
    for (const std::vector<std::uint8_t>& in : inputs)
        EXPECT_TRUE(harness.run(in.data(), in.size())) << int(in[0]) << " size " << in.size() << ": " << harness.failure;
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// Records of varied bytes over the flags 0 to 59, so that the harness also
// runs the host list and host room as translations (flags 30 to 59), the guest
// room, the wait control and the error control as translations over the
// input's records, lobby state, event bytes, pad and error code: nothing but
// a guest address outside guest memory may stop them.
TEST(LanScreensHarness, TheTranslatedScreensOverRemoteRecords) {
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    velora::test_support::LanScreenHarness harness;
    std::uint32_t seed = 12345;
    for (std::uint32_t flags = 0; flags < 60; ++flags) {
        std::vector<std::uint8_t> in = {static_cast<std::uint8_t>(flags)};
        for (int i = 0; i < 1100; ++i) {
            seed = seed * 1103515245u + 12345u;
            in.push_back(static_cast<std::uint8_t>(flags % 2 == 0 ? seed >> 24 : (i * 53 + flags * 7) % 256));
        }
        EXPECT_TRUE(harness.run(in.data(), in.size())) << flags << ": " << harness.failure;
    }
    EXPECT_GT(harness.translated_passes, 0u) << harness.translated_stops << " stopped: " << harness.last_stop;
    EXPECT_GT(harness.translated_room_passes, 0u) << harness.translated_stops << " stopped: " << harness.last_stop;
}

}  // namespace

}  // namespace VLR_UNITY_ID
// The room's fill gives the entry choice (0x830364) its default only where
// it reads -1 or past 66 as a signed byte: 66, 0 and the other negatives
// stay.
TEST(LanRooms, TheFillDefaultsAnEntryChoiceOfMinusOneOrPast66) {
    struct Case {
        std::uint8_t choice, after;
    };
    for (const Case c : {Case{0xFF, 0x2B}, Case{67, 0x2B}, Case{0x7F, 0x2B}, Case{66, 66}, Case{0, 0}, Case{0x80, 0x80},
                         Case{0xFE, 0xFE}}) {
        RoomRig r(true, 2, 0);
        r.m.put8(0x68F370, 0x2B);
        r.m.put8(0x830364, c.choice);
        r.n.room_fill(r.screen);
        EXPECT_EQ(r.m.u8(0x830364), c.after) << int(c.choice);
    }
}

}  // namespace
