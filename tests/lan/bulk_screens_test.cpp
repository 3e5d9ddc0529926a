// The LAN lobby screens run by the bulk set against the module's native
// screens: the hosts list, the host room, the race start dialog and the
// guest room, each made (natively by its factory; by the bulk set by its
// constructor at the same heap address) on a fresh module over the
// synthetic image, then init, 300 frames of control and display under one
// scripted pad, suspend and delete with the flags 1. Frame by frame the
// screen's bytes, the LAN globals the screens write, the control's answer
// and the frontend's draw counts are the native screen's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "screen_rig.h"
#include "support/lan_bulk_host_list_harness.h"
#include "support/lan_bulk_screens.h"
#include "support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_frontend_lists;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;

struct Kind {
    const char* name;
    u32 factory, constructor, size;
    bool hosting;  // the session the room shows is hosted here
    // The bulk set holds neither the constructor nor the init nor the
    // deleting destructor: the module makes, opens and deletes the screen,
    // the bulk set runs its control, display and suspend.
    bool made_natively = false;
    u32 players = 6, status = 0;
    // Frames whose bytes differ from the frame before, at least: the busy
    // dialog moves no item, the dialog of one player only ends itself.
    u32 changes = 10;
    // Bytes no twin writes, left out of the comparison: the fill's text style
    // is built in its stack frame and its constructor leaves the three bytes
    // after the flag byte, so the choice list's copy holds what that frame
    // held before (each set's stack its own).
    u32 unset_at = 0, unset_count = 0;
};
// The hosts choice list at +7552 keeps its text style at +0x30.
constexpr u32 kHostsStyleGap = 7552 + 0x30 + 0x41D;
constexpr Kind kHostsList{"hosts list", 0x441690, 0x4C6300, 8704, false, false, 6, 0, 10, kHostsStyleGap, 3};
constexpr Kind kHostRoom{"host room", 0x4416F0, 0x4C6FD0, 12744, true};
constexpr Kind kGuestRoom{"guest room", 0x441750, 0x4C8030, 7952, false};
constexpr Kind kDialogBusy{"race start dialog, a player busy", 0x443520, 0, 4896, true, true, 6, 500, 0};
constexpr Kind kDialogNotReady{"race start dialog, a player not ready", 0x443520, 0, 4896, true, true, 6, 501};
constexpr Kind kDialogAlone{"race start dialog, one player left", 0x443520, 0, 4896, true, true, 1, 501, 0};

// The pad of frame f: mostly the row moves and nothing, a confirm now and
// then, a search, and back only at the end so that most frames browse.
u32 buttons(u32 f) {
    if (f == 290) return 0x8;  // back
    static constexpr u32 kCycle[] = {0, 0x800, 0, 0, 0x400, 0x800, 0x800, 0, 0x400, 0, 0x20, 0, 0, 0x800, 0x1, 0};
    return kCycle[(f * 7 + f / 16) % std::size(kCycle)];
}

// What one frame leaves: the screen's bytes, the LAN words the screens
// write, the control's answer and the frontend's draw counts.
struct Frame {
    std::vector<std::uint8_t> bytes;
    std::vector<u32> words;
    bool operator==(const Frame&) const = default;
};

struct Run {
    std::vector<Frame> frames;
    u32 screen = 0;
    std::string fault;
};

// What the session's words +52 and +56 hold until its slot 4 writes them.
constexpr u32 kUntouched = 0xDDDDDDDD;

struct Rig : ScreenRig {
    velora::test_support::LanBulkScreens copies{context()};
    u32 session_ = 0;

    // Six players in a session (hosted or joined), four hosts found.
    void world(bool hosting, u32 players) {
        for (u32 i = 0; i < 4; ++i) host(i, ("host" + std::to_string(i)).c_str(), 1 + i, 4, i % 4, i);
        m.put32(kHostCount, 4);
        m.put32(lan::kOwnerWindow + 8, 2);  // the lobby's search calls stay off the network
        const u32 lobby_ops = block(64);
        for (u32 k = 0; k < 16; ++k) m.put32(lobby_ops + 4 * k, 0x49A650);
        // Its slot 4, the join, removes its two words: a text widget's
        // position setter (the lobby's +52 and +56, seats past six players).
        m.put32(lobby_ops + 16, 0x48E530);
        m.put32(0x988DC8, lobby_ops);
        const u32 session = block(256);
        const u32 ops = block(64);
        for (u32 k = 0; k < 16; ++k) m.put32(ops + 4 * k, 0x49A650);
        // The guest room's leave calls the session's slot 1 with a word it
        // removes: a label's colour setter, which removes it and writes only
        // the session's unused word +136.
        m.put32(ops + 4, 0x4EDDA0);
        // The hosts list's join hands the chosen host to the session's slot
        // 4, which removes its two words: a text widget's position setter,
        // which writes them to the session's words +52 and +56 (seats past
        // the six players), where each frame reads them back.
        m.put32(ops + 16, 0x48E530);
        m.put32(session + 52, kUntouched);
        m.put32(session + 56, kUntouched);
        m.put32(session, ops);
        session_ = session;
        for (u32 k = 0; k < 6; ++k) {
            const u32 p = player(k);
            std::memset(m.at(p, kPlayerSize, true), 0, kPlayerSize);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, k % 3 == 0 ? 3 : 1);
            m.put32(p + 12, k % 2);
            const std::string name = "racer" + std::to_string(k);
            std::memcpy(m.at(p + 32, 16, true), name.c_str(), name.size() + 1);
            m.put32(p + 148, 2 + k);
            m.put32(p + 152, 1);
            m.put32(session + 24 + 4 * k, p);
        }
        m.put32(session + 20, players);
        m.put32(session + 88, player(0));
        m.put32(session + 92, player(0));
        m.put8(session + 5, 1);
        m.put8(session + 7, hosting ? 1 : 0);
        m.put32(lan::kSessionWord, session);
    }

    u32 slot(bool bulk, u32 screen, u32 offset) {
        if (bulk) return copies.slot(screen, offset);
        u32 out = 0;
        native_network_screen_slot(context(), screen, offset, out);
        return out;
    }

    Run run(const Kind& kind, bool bulk) {
        Run r;
        world(kind.hosting, kind.players);
        m.put32(0x68DC70, kind.status);
        velora::platform::FrontendInputSnapshot& pad = context().frontend.event.input;
        pad = {};
        if (bulk && !kind.made_natively) {
            r.screen = block(kind.size);
            if (copies.call(kind.constructor, r.screen) != r.screen) r.screen = 0;
        } else {
            r.screen = native_network_screen_create(context(), kind.factory);
        }
        if (r.screen == 0) {
            r.fault = "no screen: " + native_network_stats().last_fault + copies.fault;
            return r;
        }
        slot(bulk && !kind.made_natively, r.screen, 4);
        for (u32 f = 0; f < 300; ++f) {
            native_frontend_lists(context()).glyphs.clear();
            native_frontend_lists(context()).images.clear();
            native_frontend_lists(context()).icons.clear();
            pad = {};
            pad.buttons = buttons(f);
            const u32 answer = slot(bulk, r.screen, 8);
            slot(bulk, r.screen, 12);
            pad = {};
            Frame frame;
            const std::uint8_t* bytes = m.at(r.screen, kind.size, false);
            frame.bytes.assign(bytes, bytes + kind.size);
            for (u32 i = 0; i < kind.unset_count; ++i) frame.bytes[kind.unset_at + i] = 0;
            frame.words = {answer, m.u32(kLobbyState), m.u32(0x659934), u32{m.u8(0x7D68D4)}, u32{m.u8(0x84AA00)},
                           m.u32(0x659940), m.u32(0x68DC70), m.u32(lan::kSessionWord),
                           static_cast<u32>(native_frontend_lists(context()).glyphs.size()),
                           static_cast<u32>(native_frontend_lists(context()).images.size()),
                           static_cast<u32>(native_frontend_lists(context()).icons.size()),
                           m.u32(session_ + 52), m.u32(session_ + 56)};
            r.frames.push_back(std::move(frame));
        }
        slot(bulk, r.screen, 16);
        Frame suspended;
        const std::uint8_t* bytes = m.at(r.screen, kind.size, false);
        suspended.bytes.assign(bytes, bytes + kind.size);
        for (u32 i = 0; i < kind.unset_count; ++i) suspended.bytes[kind.unset_at + i] = 0;
        suspended.words = {u32{m.u8(0x84AA00)}, m.u32(kLobbyState)};
        r.frames.push_back(std::move(suspended));
        slot(bulk && !kind.made_natively, r.screen, 0);
        if (native_network_stats().faults != 0) r.fault += "fault " + native_network_stats().last_fault;
        if (!copies.fault.empty()) r.fault += "fault " + copies.fault;
        m.put32(lan::kSessionWord, 0);
        return r;
    }
};

Run fresh_run(const Kind& kind, bool bulk) {
    Run r;
    {
        Rig rig;
        r = rig.run(kind, bulk);
    }
    delete context_holder();
    context_holder() = new velora::platform::NativeRuntimeContext();
    return r;
}

void compare_frames(const Kind& kind, const Run& native, const Run& bulk) {
    // The script moves the screen: its bytes change over the frames and it
    // draws text.
    std::size_t changes = 0, drawing = 0, ended = 0;
    for (std::size_t f = 1; f + 1 < native.frames.size(); ++f) {
        changes += native.frames[f].bytes != native.frames[f - 1].bytes ? 1 : 0;
        drawing += native.frames[f].words[8] != 0 ? 1 : 0;
        ended += native.frames[f].words[0] == 2 ? 1 : 0;
    }
    EXPECT_GE(changes, kind.changes) << kind.name;
    EXPECT_GE(drawing, 100u) << kind.name;
    // A dialog answers 2 (ended) to a confirm it refuses, to back and with
    // one player left.
    if (kind.made_natively) {
        EXPECT_GE(ended, 1u) << kind.name;
    }
    for (std::size_t f = 0; f < native.frames.size(); ++f) {
        if (native.frames[f] == bulk.frames[f]) continue;
        const Frame& a = native.frames[f];
        const Frame& b = bulk.frames[f];
        std::string where;
        for (std::size_t i = 0; i < a.words.size() && i < b.words.size(); ++i)
            if (a.words[i] != b.words[i])
                where += " word " + std::to_string(i) + ": " + std::to_string(a.words[i]) + " against " +
                         std::to_string(b.words[i]) + ";";
        int shown = 0;
        for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size() && shown < 12; ++i)
            if (a.bytes[i] != b.bytes[i]) {
                where += " byte +" + std::to_string(i) + ": " + std::to_string(a.bytes[i]) + " against " +
                         std::to_string(b.bytes[i]) + ";";
                ++shown;
            }
        FAIL() << kind.name << ", frame " << f << ":" << where;
    }
}

Run same_frames(const Kind& kind) {
    const Run native = fresh_run(kind, false);
    const Run bulk = fresh_run(kind, true);
    [&] {
        ASSERT_TRUE(native.fault.empty()) << kind.name << ": " << native.fault;
        ASSERT_TRUE(bulk.fault.empty()) << kind.name << ": " << bulk.fault;
        ASSERT_EQ(native.screen, bulk.screen) << kind.name << ": the bulk screen stands at another address";
        ASSERT_EQ(native.frames.size(), bulk.frames.size());
        compare_frames(kind, native, bulk);
    }();
    return bulk;
}

TEST(LanBulkScreens, TheHostsListGivesTheNativeScreensBytes) {
    // A confirm on a host joins it: the session's slot 4 gets the chosen
    // index and the value, and removes them (else the run faults).
    const auto bulk = same_frames(kHostsList);
    std::size_t joins = 0;
    for (const Frame& f : bulk.frames)
        if (f.words.size() > 12 && f.words[11] != kUntouched) {
            EXPECT_EQ(f.words[11], f.words[2]);
            EXPECT_LE(f.words[12], 1u);
            ++joins;
        }
    EXPECT_GE(joins, 1u);
}
TEST(LanBulkScreens, TheHostRoomGivesTheNativeScreensBytes) { same_frames(kHostRoom); }
TEST(LanBulkScreens, TheGuestRoomGivesTheNativeScreensBytes) { same_frames(kGuestRoom); }
TEST(LanBulkScreens, TheRaceStartDialogGivesTheNativeScreensBytes) {
    same_frames(kDialogBusy);
    same_frames(kDialogNotReady);
    same_frames(kDialogAlone);
}

// Outside host tables through the bulk set's hosts list, as the fuzz
// target runs them: the counts -1, 0, 25 and 26 and words of the input,
// records of one byte everywhere (names without their end, setting words
// far past the texts) and of varied bytes.
TEST(LanBulkScreens, OutsideHostTablesThroughTheHostsList) {
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    velora::test_support::LanBulkHostListHarness harness;
    const std::size_t records = 26 * 144;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::uint8_t pick = 0; pick < 6; ++pick) {
        for (const std::uint8_t fill : {0x00, 0x41, 0x7F, 0xC8, 0xFF}) {
            std::vector<std::uint8_t> in = {pick};
            if (pick >= 4) in.insert(in.end(), {fill, fill, 0, static_cast<std::uint8_t>(pick == 4 ? 0 : 0x80)});
            in.resize(in.size() + records, fill);
            in.insert(in.end(), {3, 7, 1, 200, 0, 13, 1, 24, 1});
            inputs.push_back(in);
        }
        std::vector<std::uint8_t> varied = {pick};
        for (std::size_t i = 0; i < records + 16; ++i) varied.push_back(static_cast<std::uint8_t>((i * 53 + pick * 7) % 256));
        inputs.push_back(varied);
    }
    for (const std::vector<std::uint8_t>& in : inputs)
        EXPECT_TRUE(harness.run(in.data(), in.size())) << int(in[0]) << "/" << int(in[1]) << ": " << harness.failure;
    EXPECT_EQ(harness.passes, inputs.size());
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
