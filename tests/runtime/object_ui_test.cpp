/*
 * Checks, through fake services that log their calls, how the owner's header, notify text, status
 * line, UI records and button legend change a block of memory and in which order they call out. A
 * test fills a byte block, takes a snapshot of it with watch, runs a routine, and compares the
 * whole difference with the writes it expects, so a stray write fails just as a missing one does.
 * World is the state shared through the services' user pointer: the tests say there which sprites
 * play, and the fakes append their lines to it. The snapshot has to come after the block is
 * prepared and before the call, and a store of the value already there cannot show, which is why
 * blocks are first filled with patterns.
 */
#include "runtime/object_ui.h"
#include "tests/runtime/recorded_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/object_records.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::driving::test::text;
using velora::driving::test::raised;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
namespace ol = owner_layout;
namespace ur = ui_record;
namespace sl = slots_layout;
// All bits set marks "nothing" in several kinds of word: a handle without a sprite, a header code
// with no request, a record without a frame range, and an empty legend slot. Zero is not such a
// mark; handle 0 counts as a sprite.
constexpr u32 kNone = 0xFFFFFFFF;
// The bits of 1.0f; the records keep their floats as raw words.
constexpr u32 kOne = 0x3F800000;

// Sprites by handle: which still play; every call in order; handles given
// out by the commits.
struct World {
    // Membership alone answers the play query. No fake adds a handle at commit or removes one at
    // release, so a test starts and ends play by editing this set itself.
    std::set<u32> playing;
    Lines calls;
    // Taken and then raised by each call that yields a sprite, so the number found in a record
    // tells which commit filled it: the first gives 0x50, the second 0x51.
    u32 next_handle = 0x50;
    u32 text_word = 0x7000;
};
// The cast is unchecked: a service table that uses these fakes must carry a World as its user
// pointer. HeaderWorld therefore passes its member w to the notify and commit tables, and itself
// only to the open services.
World& world(void* user) { return *static_cast<World*>(user); }

void handle_void(void* u, u32 routine, u32 handle) { world(u).calls.push_back(text("release", {routine, handle})); }
// The play query is not logged, so the expected call lists do not depend on how often a routine
// asks. The routine's address is checked here instead.
std::int32_t handle_i32(void* u, u32 routine, u32 handle) {
    EXPECT_EQ(routine, 0x428880u);
    return world(u).playing.count(handle) ? 1 : 0;
}
void value_void(void* u, u32 routine, u32 value) { world(u).calls.push_back(text("value", {routine, value})); }
u32 lookup(void* u, u32 routine, u32 id) {
    world(u).calls.push_back(text("lookup", {routine, id}));
    // The same word comes back for every id, so a draw line that starts with 7000 shows that the
    // lookup's result was passed on.
    return world(u).text_word;
}
void draw(void* u, u32 routine, u32 a, u32 b) { world(u).calls.push_back(text("draw", {routine, a, b})); }
// Logs the routine and then its words in order. Routine 0x428800 acts on a sprite that exists
// already (its words are the handle and the speed), so it uses up no handle; any other routine
// yields the next one. A test makes the sprite call fail by setting next_handle to -1.
u32 commit_call(void* u, u32 routine, const u32* words, u32 count) {
    std::string s = text("call", {routine});
    for (u32 i = 0; i < count; ++i) s += text("", {words[i]});
    world(u).calls.push_back(s);
    return routine == 0x428800 ? 0 : world(u).next_handle++;
}
// The record itself is left alone here and in tick_call, so any change a test sees in it was made
// by the routine under test.
void finalize(void* u, u32 routine, Bytes) { world(u).calls.push_back(text("finalize", {routine})); }
void tick_call(void* u, u32 routine, Bytes) { world(u).calls.push_back(text("tick", {routine})); }

PcUiNotifyServices notify_services(World& w) { return {&w, handle_void, handle_i32, value_void, lookup, draw}; }
PcUiResourceCommitServices465970 commit_services(World& w) { return {&w, commit_call, finalize}; }
PcUiResourceTickServices4659f0 tick_services(World& w) { return {&w, tick_call}; }

struct Block {
    std::vector<std::uint8_t> bytes;
    // The fill decides what can be seen: over a block of zeros a stray store of 0 goes unnoticed,
    // while over 0xA5 or 0xAA it shows.
    explicit Block(std::size_t n, std::uint8_t fill = 0) : bytes(n, fill) {}
    // The view borrows the vector's storage, so the vector must keep its size while a view is in
    // use.
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// The whole difference of a call over a block, by offset within it.
GuestDiff watch(const Block& b) { return GuestDiff(std::span<const std::uint8_t>(b.bytes), 0); }

// The 8 bytes a record's drop clears hold words of their own, so the clear shows.
void mark_dropped(Bytes v, u32 record) {
    v.put32(record + ur::kDropped, 0x5A5A0001);
    v.put32(record + ur::kDropped + 4, 0x5A5A0002);
}
// A record's sprite dropped: the handle forgotten and the 8 bytes beside it cleared.
GuestWrites& dropped(GuestWrites& w, u32 record) {
    return w.u32(record + ur::kHandle, kNone).bytes(record + ur::kDropped, std::vector<std::uint8_t>(8, 0));
}
// What a configure of the record at `at` with the words `c` writes but for the
// handle its drop forgets (the caller states what the handle ends as). A row
// whose routine must find the keep word 0 before the configure cannot show its
// store of 0 there.
GuestWrites& configured(GuestWrites& w, u32 at, const PcUiResourceConfig& c, bool keep_shows = true) {
    // The word at +8, the handle, is left out on purpose of this chain; the caller adds it,
    // because a commit that follows replaces the -1 the drop left there.
    w.u32(at + 0, c[0]).u32(at + 4, kNone).u32(at + 12, c[1]).u32(at + 16, c[2]).u32(at + 20, c[3]);
    // Mode 3 is not stored as such: it becomes 1 at +24 with a 1 at +28. Another mode is stored
    // unchanged with 0 at +28, so mode 5 gives 5 and 0.
    w.u32(at + 24, c[4] == 3 ? 1 : c[4]).u32(at + 28, c[4] == 3 ? 1 : 0).u32(at + 32, 0);
    if (keep_shows) w.u32(at + 36, c[10]);
    w.bytes(at + 40, std::vector<std::uint8_t>(16, 0));
    // c[5] and c[6] are stored twice, at +64/+68 and again at +76/+80. The same holds for c[7] and
    // c[8], at +100/+104 and +112/+116.
    w.u32(at + 60, c[9]).u32(at + 64, c[5]).u32(at + 68, c[6]).u32(at + 72, 0).u32(at + 76, c[5]).u32(at + 80, c[6]);
    w.u32(at + 84, 0).u32(at + 100, c[7]).u32(at + 104, c[8]).u32(at + 108, kOne).u32(at + 112, c[7]);
    w.u32(at + 116, c[8]).u32(at + 120, kOne);
    return w.bytes(at + 136, std::vector<std::uint8_t>(8, 0)).bytes(at + 152, std::vector<std::uint8_t>(8, 0));
}

// ---- Header, notify text, status line ----

// Runs the header's configure and commit on the owner's records, so the
// header moves through its states as in the game.
struct HeaderWorld {
    // notify and commit below keep the address of w, so w is declared first and a HeaderWorld is
    // used where it was made; the tables of a copy would still point at the w of the first.
    World w;
    PcUiNotifyServices notify = notify_services(w);
    PcUiResourceCommitServices465970 commit = commit_services(w);
    Lines configs;
    std::function<void()> during_commit;
};

void open_void(void* u, u32 site, u32 routine, Bytes owner, unsigned long offset) {
    auto& h = *static_cast<HeaderWorld*>(u);
    // Only the commit is really run, on the 160 bytes of the record at offset, so the record gets
    // its handle from commit_call as a real sequence would leave it. Any other routine is merely
    // logged as a tick and changes nothing.
    if (routine == 0x465970) {
        ui_resource_commit_465970(owner.sub(offset, 160), h.commit);
        if (h.during_commit) h.during_commit();
    } else {
        h.configs.push_back(text("tick", {site, offset}));
    }
}
void open_config(void* u, u32 site, u32 routine, Bytes owner, unsigned long offset, const PcUiResourceConfig* c) {
    auto& h = *static_cast<HeaderWorld*>(u);
    EXPECT_EQ(routine, 0x465860u);
    // The line holds the call site, the record's offset, words 0 to 4 (code, first frame, last
    // frame, word 3, mode) and word 9, the speed. The other words are covered by the byte
    // comparison. The real configure then runs, so the record's old sprite is dropped as well.
    h.configs.push_back(text("config", {site, offset, (*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[9]}));
    ui_resource_configure_465860(owner.sub(offset, 160), *c, h.notify);
}

struct Owner : Block {
    // An owner at rest: no sprite in the three records, no header requested, 0x440051 current. The
    // handles must be set by hand, since the zero fill would leave handle 0, which is not the mark
    // for none.
    Owner() : Block(ol::kSize) {
        view().put32(ol::kHeaderRecord + ur::kHandle, kNone);
        view().put32(ol::kNotifyRecord + ur::kHandle, kNone);
        view().put32(ol::kStatusRecord + ur::kHandle, kNone);
        view().put32(ol::kHeaderRequested, kNone);
        view().put32(ol::kHeaderCurrent, 0x440051);
        // The flag for the header being shown; with 0 here the update drops the sprites instead of
        // running the header's states.
        bytes[3312] = 1;
    }
    u32 header() { return view().u32(ol::kHeaderRecord + ur::kHandle); }
    u32 note() { return view().u32(ol::kNotifyRecord + ur::kHandle); }
};

// One owner goes through five updates, and what one frame leaves in the records and in the
// header's code words is the input of the next. The frames therefore depend on their order, and so
// do the handles, which count up from 0x50 over the whole run.
TEST(ObjectUi, HeaderPlaysIdleOutInAndIdleAgain) {
    Owner o;
    HeaderWorld h;
    PcObjectUiOpenServices open{&h, open_void, open_config};
    PcUiNotifyGlobals g;
    constexpr u32 kBack = 0xBF800000;  // -1.0
    // Idle runs frames 25 to 150 in mode 0; out runs 20 down to 0 and in runs 0 up to 20, both in
    // mode 3. The log gives these in hex, so 25, 150 and 20 read 19, 96 and 14.
    const auto header = [](u32 code, u32 first, u32 last, u32 mode, u32 speed) {
        return PcUiResourceConfig{code, first, last, 6, mode, 0, 0, kOne, kOne, speed, 0};
    };
    const PcUiResourceConfig decoration{0x4400D3, 0, 15, 6, 5, 0, 0, kOne, kOne, kOne, 0};
    // A record configured and committed: the commit's sprite is its handle.
    const auto opened = [](GuestWrites& w, u32 record, const PcUiResourceConfig& words, u32 handle) {
        // The configure's drop puts -1 in the handle and the commit then overwrites it within the
        // same update, so just the final handle shows in the difference.
        configured(w, record, words, false).u32(record + ur::kHandle, handle);
    };
    struct Frame {
        // Runs ahead of the snapshot, so the request word it stores is not counted among the
        // update's writes.
        std::function<void()> before;
        Lines configs;
        std::function<void(GuestWrites&)> writes;
    };
    const std::vector<Frame> frames = {
        // Idle: the current code loops and the decoration starts.
        {[] {},
         {"config 443243 ba8 440051 19 96 6 0 3f800000", "config 44327c c48 4400d3 0 f 6 5 3f800000"},
         [&](GuestWrites& w) {
             opened(w, ol::kHeaderRecord, header(0x440051, 25, 150, 0, kOne), 0x50);
             opened(w, ol::kNotifyRecord, decoration, 0x51);
         }},
        // A request: the current code plays backwards while the header (0x50) plays.
        {[&] {
             o.view().put32(ol::kHeaderRequested, 0x440058);
             // 0x52 is the handle this frame's own commit is about to give out. It is listed ahead
             // of time so that the next frame finds the out animation playing. 0x51, the
             // decoration, plays on, and so its record is not configured anew here.
             h.w.playing = {0x51, 0x52};
         },
         {"config 443168 ba8 440051 14 0 6 3 bf800000"},
         [&](GuestWrites& w) {
             opened(w, ol::kHeaderRecord, header(0x440051, 20, 0, 3, kBack), 0x52);
             w.u8(3313, 1);  // the change is under way
         }},
        // Still playing: nothing new.
        {[] {}, {}, [](GuestWrites&) {}},
        // Out has ended: the requested code plays forwards and becomes current.
        {[&] { h.w.playing = {0x51}; },
         {"config 4431e6 ba8 440058 0 14 6 3 3f800000"},
         [&](GuestWrites& w) {
             // The decoration is dropped although its sprite 0x51 still plays: the start of the in
             // animation ends it, and it comes back only with the next idle.
             dropped(w, ol::kNotifyRecord);
             opened(w, ol::kHeaderRecord, header(0x440058, 0, 20, 3, kOne), 0x53);
             // The requested code moves to current and the request word returns to -1 in the same
             // update as the commit, so the next frame sees neither a request nor a change under
             // way.
             w.u32(ol::kHeaderCurrent, 0x440058).u32(ol::kHeaderRequested, kNone).u8(3313, 0);
         }},
        // In has ended: idle on the new code; the decoration starts again.
        {[&] { h.w.playing = {}; },
         {"config 443243 ba8 440058 19 96 6 0 3f800000", "config 44327c c48 4400d3 0 f 6 5 3f800000"},
         [&](GuestWrites& w) {
             opened(w, ol::kHeaderRecord, header(0x440058, 25, 150, 0, kOne), 0x54);
             opened(w, ol::kNotifyRecord, decoration, 0x55);
         }},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].before();
        // Both records hold a pattern but for the handle and keep word the
        // update reads, so that each frame's writes show whatever came before.
        for (u32 record : {u32{ol::kHeaderRecord}, u32{ol::kNotifyRecord}})
            for (u32 k = 0; k < ur::kSize; ++k)
                if (k / 4 != ur::kHandle / 4 && k / 4 != ur::kKeep / 4)
                    o.bytes[record + k] = static_cast<std::uint8_t>(0xB0 + k % 16);
        h.configs.clear();
        const GuestDiff diff = watch(o);
        object_ui_state_update_443110(o.view(), g, h.notify, open);
        Lines configs;
        // Ticks are logged in the same list; they are filtered out here, so the test does not fix
        // when they happen.
        for (auto& c : h.configs)
            if (c.rfind("config", 0) == 0) configs.push_back(c);
        EXPECT_EQ(configs, frames[i].configs) << "frame " << i;
        GuestWrites w;
        frames[i].writes(w);
        EXPECT_TRUE(diff.wrote(w)) << "frame " << i;
    }
}

TEST(ObjectUi, RequestDuringAChangeIsTakenWhenItEnds) {
    Owner o;
    HeaderWorld h;
    PcObjectUiOpenServices open{&h, open_void, open_config};
    PcUiNotifyGlobals g;
    o.view().put32(ol::kHeaderRequested, 0x440058);
    // 0x50 is the handle the out animation's commit will give, listed before the first update so
    // that the second one finds it still playing.
    h.w.playing = {0x50};
    object_ui_state_update_443110(o.view(), g, h.notify, open);  // out starts
    // There is one word for the request, so this overwrites 0x440058. The code is taken from that
    // word when the out ends, which is why 0x440058 is never configured and 0x440059 plays in.
    o.view().put32(ol::kHeaderRequested, 0x440059);              // a second request
    h.configs.clear();
    {
        const GuestDiff diff = watch(o);
        object_ui_state_update_443110(o.view(), g, h.notify, open);  // still out
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "still out";
    }
    h.w.playing = {};
    // The header record holds a pattern but for the handle and keep word the
    // update reads, so that each word of the in configuration shows.
    for (u32 k = 0; k < ur::kSize; ++k)
        if (k / 4 != ur::kHandle / 4 && k / 4 != ur::kKeep / 4)
            o.bytes[ol::kHeaderRecord + k] = static_cast<std::uint8_t>(0xB0 + k % 16);
    // The notify record has no sprite, yet its drop still clears the 8 bytes; without these marks
    // that clear would not show.
    mark_dropped(o.view(), ol::kNotifyRecord);
    const GuestDiff diff = watch(o);
    object_ui_state_update_443110(o.view(), g, h.notify, open);
    // The second request plays in: configured, committed (sprite 0x51) and current.
    GuestWrites in;
    in.bytes(ol::kNotifyRecord + ur::kDropped, std::vector<std::uint8_t>(8, 0));  // its drop; it had no sprite
    configured(in, ol::kHeaderRecord, {0x440059, 0, 20, 6, 3, 0, 0, kOne, kOne, kOne, 0}, false)
        .u32(ol::kHeaderRecord + ur::kHandle, 0x51);
    in.u32(ol::kHeaderCurrent, 0x440059).u32(ol::kHeaderRequested, kNone).u8(3313, 0);
    EXPECT_TRUE(diff.wrote(in));
}

// Covers the ends of the update where nothing new is configured. A keep word of 1 stops the
// release call but not the forgetting: when hidden, a kept header loses its handle and its 8 bytes
// like any other, and only the line for 0x22 is absent.
TEST(ObjectUi, HeaderNotShownOrKeptTable) {
    struct Case {
        const char* name;
        std::uint8_t shown;
        u32 keep;
        Lines released;
        bool drops;  // both records' sprites dropped
    };
    const std::vector<Case> cases = {
        {"hidden drops both", 0, 0, {"release 4285a0 22", "release 4285a0 33"}, true},
        {"hidden, kept header forgotten not released", 0, 1, {"release 4285a0 33"}, true},
        {"shown, kept header stays after the text", 1, 1, {}, false},
    };
    for (const auto& c : cases) {
        Owner o;
        HeaderWorld h;
        PcObjectUiOpenServices open{&h, open_void, open_config};
        PcUiNotifyGlobals g;
        o.bytes[3312] = c.shown;
        o.view().put32(ol::kHeaderRecord + ur::kHandle, 0x22);
        o.view().put32(ol::kHeaderRecord + ur::kKeep, c.keep);
        o.view().put32(ol::kNotifyRecord + ur::kHandle, 0x33);
        // While 0x33 plays the notify text is not drawn, so releases are the only calls a case has
        // to expect.
        h.w.playing = {0x33};
        mark_dropped(o.view(), ol::kHeaderRecord);
        mark_dropped(o.view(), ol::kNotifyRecord);
        const GuestDiff diff = watch(o);
        object_ui_state_update_443110(o.view(), g, h.notify, open);
        EXPECT_EQ(h.w.calls, c.released) << c.name;
        GuestWrites drops;
        if (c.drops) dropped(dropped(drops, ol::kHeaderRecord), ol::kNotifyRecord);
        EXPECT_TRUE(diff.wrote(drops)) << c.name;
        // rfind from position 0 is a test for the prefix: tick lines may occur, a configure may
        // not.
        for (auto& line : h.configs) EXPECT_NE(line.rfind("config", 0), 0u) << c.name << ": " << line;
    }
}

TEST(ObjectUi, NotifyTextDrawsPlainAndAlternative) {
    struct Case {
        std::uint8_t alternative;
        Lines calls;
    };
    // The first word of the draw is the lookup's result, 0x7000. The second is the text id itself,
    // 0x474, in the plain case but the fixed 0x830C20 in the alternative one, although the id
    // looked up there is 0x476.
    const std::vector<Case> cases = {
        {0, {"value 42ca60 9", "lookup 465eb0 474", "draw 42cdd0 7000 474"}},
        {1, {"value 42ca60 9", "lookup 465eb0 476", "draw 42cdd0 7000 830c20"}},
    };
    for (const auto& c : cases) {
        Owner o;
        World w;
        o.view().put32(ol::kNotifyRecord + ur::kHandle, 0x33);
        PcUiNotifyGlobals g;
        // A bit is set above the low 16 in both bases, so the checks below prove the cut: 0x10123
        // ends as 0x0123 and 0x20045 as 0x0045, each in both of its words.
        g.base_x = 0x10123;
        g.base_y = 0x20045;
        g.alternative = c.alternative;
        const GuestDiff diff = watch(o);
        ui_notify_441370(o.view(), g, notify_services(w));
        EXPECT_EQ(w.calls, c.calls);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "the text's words are the globals'";
        EXPECT_EQ(g.x, 0x0123);
        EXPECT_EQ(g.second_x, 0x0123);
        EXPECT_EQ(g.y, 0x0045);
        EXPECT_EQ(g.second_y, 0x0045);
        EXPECT_EQ(g.colour, 0xFFFFFFFFu);
        EXPECT_EQ(g.draw_mode, 7u);
    }
    // No sprite, a kept sprite, or one still playing: no text.
    for (int variant = 0; variant < 3; ++variant) {
        Owner o;
        World w;
        PcUiNotifyGlobals g;
        // Each variant breaks one condition for the text: variant 0 has no handle, while 1 and 2
        // have 0x33 and add a keep word or a playing sprite. A finished, unkept sprite is what
        // lets the text be drawn.
        o.view().put32(ol::kNotifyRecord + ur::kHandle, variant == 0 ? kNone : 0x33);
        if (variant == 1) o.view().put32(ol::kNotifyRecord + ur::kKeep, 1);
        if (variant == 2) w.playing = {0x33};
        const GuestDiff diff = watch(o);
        ui_notify_441370(o.view(), g, notify_services(w));
        EXPECT_TRUE(w.calls.empty()) << variant;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << variant;
    }
}

TEST(ObjectUi, TextSettersAndLookup) {
    PcUiNotifyGlobals g;
    ui_text_set_xy_42cc00(g, 0x12345, 0xABCDE);
    EXPECT_EQ(g.x, 0x2345);
    EXPECT_EQ(g.second_x, 0x2345);
    // 0xABCDE keeps its low 16 bits. The result has its top bit set and still compares equal to
    // 0xBCDE, so the word is unsigned; a signed one would read as negative.
    EXPECT_EQ(g.y, 0xBCDE);
    EXPECT_EQ(g.second_y, 0xBCDE);
    // Two little-endian words: entry 0 is 1, and entry 1, bytes 78 56 34 12, reads as 0x12345678.
    std::uint8_t table[8] = {1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(ui_table_lookup_465eb0(Bytes(table, 8), 1), 0x12345678u);
    // Three bytes cannot hold even entry 0, so the first index is refused too.
    EXPECT_THROW(ui_table_lookup_465eb0(Bytes(table, 3), 0), std::out_of_range);
    // Times 4 this index is 0x100000004, which cut to 32 bits would be offset 4, a valid entry.
    // The throw shows that the offset is not allowed to wrap.
    EXPECT_THROW(ui_table_lookup_465eb0(Bytes(table, 8), 0x40000001), std::out_of_range);
}

TEST(ObjectUi, ReadinessAndStatusSwitch) {
    struct Case {
        u32 handle;
        u32 keep;
        bool playing;
        bool ready;
    };
    // A record is ready when its keep word is 0 and it has no sprite or one that has ended. The
    // last case shows that the keep word wins even without a sprite.
    const std::vector<Case> cases = {
        {kNone, 0, false, true}, {7, 0, false, true}, {7, 0, true, false}, {7, 1, false, false}, {kNone, 1, false, false},
    };
    for (const auto& c : cases) {
        Block r(160);
        World w;
        r.view().put32(ur::kHandle, c.handle);
        r.view().put32(ur::kKeep, c.keep);
        if (c.playing) w.playing = {7};
        const GuestDiff diff = watch(r);
        EXPECT_EQ(ui_resource_ready_4652e0(r.view(), notify_services(w)), c.ready) << c.handle << " " << c.keep;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.handle << " " << c.keep;
    }
    // Switching on just stores the byte and leaves sprite 9 in place; switching off also releases
    // the sprite and clears the record's drop words.
    for (std::uint8_t active : {0, 1}) {
        Owner o;
        World w;
        o.view().put32(ol::kStatusRecord + ur::kHandle, 9);
        mark_dropped(o.view(), ol::kStatusRecord);
        o.bytes[ol::kStatusActive] = active ? 0 : 1;  // the switch's store shows
        const GuestDiff diff = watch(o);
        ui_set_active_4413f0(o.view(), active, notify_services(w));
        GuestWrites stored;
        stored.u8(ol::kStatusActive, active);
        if (!active) dropped(stored, ol::kStatusRecord);
        EXPECT_TRUE(diff.wrote(stored)) << int{active};
        EXPECT_EQ(w.calls, active ? Lines{} : Lines{"release 4285a0 9"});
    }
}

// ---- UI resource records ----

TEST(UiResource, ConfigureByteImage) {
    // The offsets missing from the list below (56, 88 to 96, 124 to 132, 144 and 148) must still
    // hold 0xAA afterwards: a configure leaves them as they were.
    Block r(160, 0xAA);
    World w;
    r.view().put32(ur::kHandle, 7);
    // Over the 0xAA fill the keep word would be non-zero, the record would count as kept, and the
    // release expected below would not be asked for.
    r.view().put32(ur::kKeep, 0);
    // The words from 11 to 15 differ from each other, so a value in the image names its source: 11
    // appears at +64 and +76, 13 at +100 and +112. The image is written out by hand here and so
    // also bears out what configured() assumes.
    const PcUiResourceConfig words{0x440051, 2, 9, 6, 3, 11, 12, 13, 14, 15, 0};
    ui_resource_configure_465860(r.view(), words, notify_services(w));
    EXPECT_EQ(w.calls, Lines{"release 4285a0 7"});
    std::vector<std::uint8_t> expected(160, 0xAA);
    Bytes e(expected.data(), expected.size());
    const std::vector<std::pair<std::size_t, u32>> fields = {
        {0, 0x440051}, {4, kNone}, {8, kNone}, {12, 2},   {16, 9},   {20, 6},   {24, 1},   {28, 1},
        {32, 0},       {36, 0},    {40, 0},    {44, 0},   {48, 0},   {52, 0},   {60, 15},  {64, 11},
        {68, 12},      {72, 0},    {76, 11},   {80, 12},  {84, 0},   {100, 13}, {104, 14}, {108, kOne},
        {112, 13},     {116, 14},  {120, kOne}, {136, 0}, {140, 0},  {152, 0},  {156, 0},
    };
    for (auto [offset, value] : fields) e.put32(offset, value);
    EXPECT_EQ(r.bytes, expected);
}

TEST(UiResource, CommitTable) {
    struct Case {
        const char* name;
        u32 first, last, keep, handle_given;
        Lines calls;
        u32 handle;
    };
    // A first frame of -1 selects the call without a range; otherwise 428460 also takes first and
    // last, 5 and 20 reading 5 and 14 in hex. The speed and the finalize follow only if the sprite
    // call did not return -1. A kept record asks for no sprite at all, but its handle becomes 0
    // and the finalize still runs.
    const std::vector<Case> cases = {
        {"no range", kNone, 20, 0, 0x50, {"call 428320 4400d3 6 1", "call 428800 50 3f800000", "finalize 4656b0"}, 0x50},
        {"range", 5, 20, 0, 0x50,
         {"call 428460 4400d3 6 1 5 14", "call 428800 50 3f800000", "finalize 4656b0"}, 0x50},
        {"handle -1", 5, 20, 0, kNone, {"call 428460 4400d3 6 1 5 14"}, kNone},
        {"kept", 5, 20, 1, 0x50, {"finalize 4656b0"}, 0},
    };
    for (const auto& c : cases) {
        Block r(160, 0xA5);  // every word the commit reads is set below; the rest shows a stray write
        World w;
        w.next_handle = c.handle_given;
        Bytes v = r.view();
        v.put32(ur::kScene, 0x4400D3);
        v.put32(ur::kFirst, c.first);
        v.put32(ur::kLast, c.last);
        v.put32(ur::kLayer, 6);
        v.put32(ur::kPlayMode, 1);
        v.put32(ur::kKeep, c.keep);
        v.put32(ur::kSpeed, kOne);
        const GuestDiff diff = watch(r);
        ui_resource_commit_465970(v, commit_services(w));
        EXPECT_EQ(w.calls, c.calls) << c.name;
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(ur::kHandle, c.handle))) << c.name;
    }
}

// A record with its next flag set waits for its sprite to end, then releases it, copies the next
// range and speed over the current ones, and asks for a commit.
TEST(UiResource, TickSwitchesToTheNextRangeOncePlayEnds) {
    Block r(160);
    World w;
    const PcUiResourceConfig words{0x440051, 0, 20, 6, 3, 0, 0, kOne, kOne, kOne, 0};
    ui_resource_configure_465860(r.view(), words, notify_services(w));
    w.calls.clear();
    Bytes v = r.view();
    // The configure left -1 here, so a sprite is put in by hand for the tick to wait on.
    v.put32(ur::kHandle, 0x60);
    v.put32(ur::kNextFlag, 1);
    v.put32(ur::kNextFirst, 25);
    v.put32(ur::kNextLast, 150);
    v.put32(ur::kNextSpeed, 0x40000000);
    v.put32(ur::kDropped, 0x5A5A0001);
    w.playing = {0x60};
    {
        const GuestDiff diff = watch(r);
        ui_resource_tick_4659f0(v, notify_services(w), tick_services(w));
        EXPECT_TRUE(w.calls.empty());
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "still playing";
    }
    w.playing = {};
    const GuestDiff diff = watch(r);
    ui_resource_tick_4659f0(v, notify_services(w), tick_services(w));
    EXPECT_EQ(w.calls, (Lines{"release 4285a0 60", "tick 465970"}));
    // The next range becomes the range; the next words themselves stay.
    GuestWrites switched;
    // The configure had stored mode 3 as 1, so the switch's 0 in the play mode shows. The handle
    // stays -1 because tick_call only logs routine 465970; no commit runs to fill it.
    dropped(switched, 0).u32(ur::kFirst, 25).u32(ur::kLast, 150).u32(ur::kPlayMode, 0).u32(ur::kSpeed, 0x40000000);
    EXPECT_TRUE(diff.wrote(switched));
}

TEST(UiResource, TickRequestWordsTable) {
    struct Case {
        u32 a, b, c, off;
        Lines calls;
    };
    // Request A asks for 465590 and C for 465460, in that order, and any request at all, B
    // included, ends in a single 4656b0. A non-zero off word silences all three. The request words
    // are not cleared by the tick, as the empty difference below shows.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, {}},
        {1, 0, 0, 0, {"tick 465590", "tick 4656b0"}},
        {0, 1, 0, 0, {"tick 4656b0"}},
        {0, 0, 1, 0, {"tick 465460", "tick 4656b0"}},
        {1, 1, 1, 0, {"tick 465590", "tick 465460", "tick 4656b0"}},
        {1, 1, 1, 1, {}},
    };
    for (const auto& c : cases) {
        Block r(160);
        World w;
        Bytes v = r.view();
        v.put32(ur::kHandle, kNone);
        v.put32(ur::kRequestA, c.a);
        v.put32(ur::kRequestB, c.b);
        v.put32(ur::kRequestC, c.c);
        v.put32(ur::kTickOff, c.off);
        const GuestDiff diff = watch(r);
        ui_resource_tick_4659f0(v, notify_services(w), tick_services(w));
        EXPECT_EQ(w.calls, c.calls) << c.a << c.b << c.c << c.off;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.a << c.b << c.c << c.off;
    }
}

// ---- The owner's status line ----

struct StateWorld {
    std::map<u32, u32> classes;
};
// operator[] adds a missing handle with class 0, so a handle that a test did not list reads as
// class 0 and raises no error.
u32 class_word(void* u, u32, u32 handle) { return static_cast<StateWorld*>(u)->classes[handle]; }
void invalid_tail(void* u, u32 value, Bytes, u32 state) {
    world(u).calls.push_back(text("invalid", {value, state}));
}

TEST(ObjectUi, StatusLineForStatesFollowsTheHistory) {
    struct Case {
        u32 state;
        u32 previous_class;
        std::uint8_t active;
        u32 scene;  // 0: the invalid tail runs
    };
    // State 46 has no scene of its own: it takes the class of the previous screen and is treated
    // as that state, so 46 after 2 gives 0x44008E just as state 2 does. 46 after 46 finds no
    // scene. State 5 with the status line inactive ends in the invalid tail too.
    const std::vector<Case> cases = {
        {5, 0, 1, 0x44008B},   {2, 0, 1, 0x44008E},  {46, 2, 1, 0x44008E}, {46, 5, 1, 0x44008B},
        {46, 46, 1, 0},        {9, 0, 1, 0},         {61, 0, 1, 0},        {5, 0, 0, 0},
        {48, 0, 1, 0x440090},  {0, 0, 1, 0x440094},
    };
    for (const auto& c : cases) {
        Owner o;
        World w;
        // The status record holds a pattern but for its handle, so that each of
        // the configure's words shows and the words it leaves stay.
        for (std::size_t k = 0; k < ur::kSize; ++k) o.bytes[ol::kStatusRecord + k] = static_cast<std::uint8_t>(0xA0 + k % 16);
        o.view().put32(ol::kStatusRecord + ur::kHandle, kNone);
        o.bytes[ol::kStatusActive] = c.active;
        Block history(ol::kSize);
        // Entry n of the stack lies at kStack + 4 * n, so at depth 2 the top is 0x302 and the
        // previous screen 0x301. Only 0x301 has a class listed; reading the top by mistake would
        // give class 0 and the wrong scene.
        history.view().puti(ol::kStackDepth, 2);
        history.view().put32(ol::kStack + 4, 0x301);
        history.view().put32(ol::kStack + 8, 0x302);
        StateWorld sw;
        sw.classes[0x301] = c.previous_class;
        PcObjectStateServices states{&sw, nullptr, nullptr, class_word};
        const PcUiNotifyServices notify = notify_services(w);
        const PcUiResourceCommitServices465970 commit = commit_services(w);
        PcRuntimeUiOpenServices4447d0 s{&notify, &commit, &w, invalid_tail};
        const GuestDiff diff = watch(o);
        const GuestDiff history_diff = watch(history);
        const bool answered = object_runtime_ui_open_known_4447d0(o.view(), c.state, history.view(), states, s);
        EXPECT_EQ(answered, c.scene != 0) << c.state;
        EXPECT_TRUE(history_diff.wrote(GuestWrites())) << c.state;
        if (c.scene != 0) {
            // Configured with the scene, then committed: the commit's sprite is the handle.
            GuestWrites opened;
            // The keep word held the pattern, so its store of 0 shows here, unlike in the header
            // frames. That store also matters to the commit that follows, which would ask for no
            // sprite if the record still counted as kept.
            configured(opened, ol::kStatusRecord, {c.scene, 0, 0, 0, 0, 0, 0, kOne, kOne, kOne, 0});
            opened.u32(ol::kStatusRecord + ur::kHandle, 0x50);
            EXPECT_TRUE(diff.wrote(opened)) << c.state;
            EXPECT_EQ(w.calls, (Lines{text("call", {0x428460, c.scene, 0, 0, 0, 0}), "call 428800 50 3f800000",
                                      "finalize 4656b0"}))
                << c.state;
        } else {
            EXPECT_TRUE(diff.wrote(GuestWrites())) << c.state;
            // The tail is given the state after state 46 has been replaced, so for 46 it receives
            // the previous class; other states arrive unchanged.
            EXPECT_EQ(w.calls, Lines{text("invalid", {0x1039CC4, c.state == 46 ? c.previous_class : c.state})})
                << c.state;
        }
    }
}

struct TickWorld {
    Lines calls;
};
void open_state(void* u, u32 routine, Bytes, u32 state) {
    static_cast<TickWorld*>(u)->calls.push_back(text("open", {routine, state}));
}

TEST(ObjectUi, OwnerTickOpensTheTopScreensStatusLine) {
    std::vector<std::uint8_t> screen(16, 0);
    // The state of a screen is its word at +8. The top stack entry, 0x9001, resolves to these
    // bytes, so the tick reads 43 and passes it on as 2b.
    Bytes(screen.data(), screen.size()).put32(8, 43);
    PcNativeHandleEntry entries[1] = {{0x9001, screen.data(), screen.size()}};
    PcNativeHandleResolver resolver{entries, 1};
    struct Case {
        std::uint8_t active;
        u32 handle;
        Lines calls;
    };
    // The status line is opened only when it is active and its record has no sprite. In the last
    // case 0x70 is not playing, yet having a handle is enough to prevent a second opening.
    const std::vector<Case> cases = {
        {1, kNone, {"open 4447d0 2b"}},
        {0, kNone, {}},
        {1, 0x70, {}},
    };
    for (const auto& c : cases) {
        Owner o;
        World w;
        TickWorld t;
        o.bytes[ol::kStatusActive] = c.active;
        o.view().put32(ol::kStatusRecord + ur::kHandle, c.handle);
        o.view().puti(ol::kStackDepth, 1);
        o.view().put32(ol::kStack + 4, 0x9001);
        PcRuntimeUiTickServices444840 s{&t, open_state};
        const GuestDiff diff = watch(o);
        object_runtime_ui_tick_444840(o.view(), resolver, notify_services(w), tick_services(w), s);
        EXPECT_EQ(t.calls, c.calls);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << int{c.active} << " " << c.handle;
    }
    EXPECT_EQ(raised([&] {
                  World w;
                  object_runtime_ui_tick_444840(Bytes(), resolver, notify_services(w), tick_services(w), {});
              }),
              "null byte view");
}

// ---- The button legend ----

void slot_configure(void* u, u32 routine, Bytes, u32 scene, u32 slot, float x, float y) {
    // x may be negative, so it goes through a signed long before the mask: -252 becomes 0xFF04.
    // Converting a negative float straight to an unsigned type would be undefined; y takes that
    // direct way and so has to be zero or more.
    world(u).calls.push_back(text("configure", {routine, scene, slot, static_cast<unsigned long>(static_cast<long>(x)) & 0xFFFF,
                                                static_cast<unsigned long>(y)}));
}
u32 slot_finalize(void* u, u32 routine, Bytes record) {
    // Writes into the record, unlike the other finalize fakes, so a slot that was opened or closed
    // ends with a fresh handle and the tests must expect that word.
    record.put32(ur::kHandle, world(u).next_handle++);
    world(u).calls.push_back(text("finalize", {routine}));
    return 0;
}

struct Legend {
    // One byte more than the block, for the input routine that reads just past it; view() still
    // ends at kSize, so the other routines are held to the real size.
    Block slots{sl::kSize + 1};
    World w;
    PcUiNotifyServices notify = notify_services(w);
    PcUiResourceTickServices4659f0 tick = tick_services(w);
    // Keeps the addresses of w, notify and tick, which are therefore declared before it.
    PcEmbeddedSlotsServices446cf0 s{&w, &notify, &tick, slot_configure, slot_finalize};
    PcUiNotifyGlobals g;
    Legend() {
        Bytes v = view();
        for (unsigned k = 0; k < 4; ++k) v.put32(sl::kRecords + 160 * k + ur::kHandle, kNone);
        // A level is 32 bytes: four codes, then four texts, one of each for a slot. All levels
        // start at -1, which makes every slot empty.
        for (std::size_t o = sl::kLevels; o < sl::kLevel; o += 4) v.put32(o, kNone);
    }
    Bytes view() { return Bytes(slots.bytes.data(), sl::kSize); }
    u32 code(u32 level, unsigned k) { return view().u32(sl::kLevels + 32 * level + 4 * k); }
    u32 label(u32 level, unsigned k) { return view().u32(sl::kLevels + 32 * level + 16 + 4 * k); }
    u32 handle(unsigned k) { return view().u32(sl::kRecords + 160 * k + ur::kHandle); }
    Lines calls_of(const char* prefix) {
        Lines out;
        for (auto& c : w.calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

TEST(EmbeddedSlots, SelectTableOverEveryState) {
    using Row = std::array<u32, 8>;
    // A row lists code and text in turn for slots 0 to 3, in the order a set takes them; the block
    // keeps the four codes together ahead of the texts.
    const Row none{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    const Row base{4, 0x295, kNone, kNone, kNone, kNone, 8, 0x296};
    const Row full{4, 0x295, 0x8000, 0x298, 0x4000, 0x29A, 8, 0x296};  // 0x297 flips on the tick
    std::map<u32, Row> expected;
    // These states are answered, with a row that empties all four slots. That differs from a state
    // in no list, such as 9, 18 or 61, which returns false and leaves the block alone.
    for (u32 s : {0, 14, 44, 46, 47}) expected[s] = none;
    for (u32 s : {1, 2, 3, 5, 6, 7, 8, 54, 55, 56, 58, 59, 60}) expected[s] = full;
    for (u32 s : {16, 17, 19, 20, 22, 23, 24, 25, 26, 29, 30, 31, 32, 34, 40, 41, 42}) expected[s] = base;
    expected[4] = {4, 0x295, 0x10, 0x29C, kNone, kNone, 8, 0x296};
    expected[10] = {4, 0x295, 0x10, 0x29B, kNone, kNone, 8, 0x296};
    expected[15] = {4, 0x295, kNone, kNone, kNone, kNone, kNone, kNone};
    expected[43] = {4, 0x295, kNone, kNone, 0x4000, 0x29A, 8, 0x296};
    for (u32 state = 0; state <= 61; ++state) {
        Legend l;
        for (unsigned k = 0; k < 4; ++k) {
            l.view().put32(sl::kLevels + 4 * k, 0x77 + k);        // codes no row sets
            l.view().put32(sl::kLevels + 16 + 4 * k, 0x1000 + k);  // texts no row sets
        }
        const GuestDiff diff = watch(l.slots);
        const bool answered = embedded_slots_select_446ea0(l.view(), state, l.g, l.s);
        const auto it = expected.find(state);
        EXPECT_EQ(answered, it != expected.end()) << state;
        // Every code differs from the one stored: each slot is marked for its
        // entry and takes its code and text; no slot has a sprite to close.
        GuestWrites set;
        // Slot k takes words 2k and 2k + 1 of the row to +4k and +16 + 4k: in the full row slot 2
        // puts 0x4000 at +8 and 0x29A at +24. The legend is not shown here, so no opener runs and
        // the entry marks stay at 1.
        if (it != expected.end())
            for (unsigned k = 0; k < 4; ++k)
                set.u8(sl::kEntry + k, 1)
                    .u32(sl::kLevels + 4 * k, it->second[2 * k])
                    .u32(sl::kLevels + 16 + 4 * k, it->second[2 * k + 1]);
        EXPECT_TRUE(diff.wrote(set)) << state;
    }
}

TEST(EmbeddedSlots, SetClosesOnlyChangedSlots) {
    Legend l;
    Bytes v = l.view();
    v.put32(sl::kLevels, 4);
    v.put32(sl::kLevels + 12, 8);
    v.put32(sl::kRecords + ur::kHandle, 0x41);
    // Record 3 starts at 3 * 160 = 480. Slots 0 and 3 have sprites that match the codes 4 and 8
    // stored above, and slots 1 and 2 are empty.
    v.put32(sl::kRecords + 480 + ur::kHandle, 0x43);
    l.w.playing = {0x41, 0x43};
    {
        // The same codes as stored: only the texts are stored.
        const GuestDiff diff = watch(l.slots);
        embedded_slots_set_446d90(v, {4, 0x295, kNone, kNone, kNone, kNone, 8, 0x296}, l.g, l.s);
        EXPECT_TRUE(l.calls_of("release").empty());
        EXPECT_TRUE(l.calls_of("configure").empty());
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(sl::kLevels + 16, 0x295).u32(sl::kLevels + 28, 0x296)));
    }
    // A changed slot with a sprite closes: released, then its leaving animation.
    mark_dropped(v, sl::kRecords);
    const GuestDiff diff = watch(l.slots);
    // Only slot 0 has a new code, 16 in place of 4. Its text 0x295 was stored by the set before,
    // so no text write shows, and slot 3 keeps both its code and its sprite.
    embedded_slots_set_446d90(v, {16, 0x295, kNone, kNone, kNone, kNone, 8, 0x296}, l.g, l.s);
    EXPECT_EQ(l.calls_of("release"), Lines{"release 4285a0 41"});
    EXPECT_EQ(l.calls_of("configure"), Lines{text("configure", {0x446C50, 0x2C013B, 0, 0xFF04, 188})});
    // The configure and finalize of the leaving animation are the services';
    // the finalize gives the record its next handle.
    GuestWrites closed;
    // The drop's -1 is replaced by the leaving animation's handle, 0x50, the first this World
    // gives out; the 8 cleared bytes stay cleared.
    dropped(closed, sl::kRecords).u32(sl::kRecords + ur::kHandle, 0x50).u8(sl::kEntry, 1).u32(sl::kLevels, 16);
    EXPECT_TRUE(diff.wrote(closed));
}

TEST(EmbeddedSlots, PushTickVisibleAndClear) {
    {
        Legend l;
        // 31 is the last level. A push from there does nothing and raises no error, whereas a
        // block that already says 32 is refused with an error text.
        l.view().put32(sl::kLevel, 31);
        const auto before = l.slots.bytes;
        embedded_slots_push_446fc0(l.view(), l.g, l.s);
        EXPECT_EQ(l.slots.bytes, before);
    }
    {
        Legend l;
        // Slot 2 is given -1, which it already holds, so this set marks slots 0, 1 and 3 for entry
        // and not slot 2.
        embedded_slots_set_446d90(l.view(), {4, 0x295, 16, 0x29C, kNone, kNone, 8, 0x296}, l.g, l.s);
        // Level 1 holds words of its own, so each word the push stores shows.
        for (unsigned k = 0; k < 8; ++k) l.view().put32(sl::kLevels + sl::kLevelSize + 4 * k, 0x9000 + k);
        const GuestDiff diff = watch(l.slots);
        embedded_slots_push_446fc0(l.view(), l.g, l.s);
        // Level 1 takes level 0's words through a set: every code differs from
        // level 1's, so slot 2 (whose code the first set kept) is marked too.
        GuestWrites pushed;
        pushed.u32(sl::kLevel, 1).u8(sl::kEntry + 2, 1);
        const u32 words[8] = {4, 16, kNone, 8, 0x295, 0x29C, kNone, 0x296};
        for (unsigned k = 0; k < 8; ++k) pushed.u32(sl::kLevels + sl::kLevelSize + 4 * k, words[k]);
        EXPECT_TRUE(diff.wrote(pushed));
    }
    {
        // Shown legend: slots with an icon open (the primary opener clears
        // the entry flag), a slot without one stays empty.
        Legend l;
        l.slots.bytes[sl::kShown] = 1;
        for (unsigned k = 0; k < 4; ++k) l.view().put32(sl::kLevels + 16 + 4 * k, 0x1000 + k);  // texts no set stores
        {
            const GuestDiff diff = watch(l.slots);
            embedded_slots_set_446d90(l.view(), {4, 0x295, 0x77, 0x29C, kNone, kNone, 8, 0x296}, l.g, l.s);
            // Slot 1 stores its code 0x77 but opens nothing, since that code has no icon. Slot 2
            // keeps its code -1 and so counts as unchanged, though its text is replaced. Slot 0
            // opens at x -252 and slot 3 at 250.
            EXPECT_EQ(l.calls_of("configure"),
                      (Lines{text("configure", {0x446A80, 0x2C013B, 0, 0xFF04, 188}),
                             text("configure", {0x446A80, 0x2C013A, 3, 250, 188})}));
            // The slots with an icon take the finalize's handles; each marked
            // slot's primary opener clears its entry flag again, even without an
            // icon, so no flag ends changed.
            EXPECT_TRUE(diff.wrote(GuestWrites()
                                       .u32(sl::kLevels, 4)
                                       .u32(sl::kLevels + 4, 0x77)
                                       .u32(sl::kLevels + 12, 8)
                                       .u32(sl::kLevels + 16, 0x295)
                                       .u32(sl::kLevels + 20, 0x29C)
                                       .u32(sl::kLevels + 24, kNone)
                                       .u32(sl::kLevels + 28, 0x296)
                                       .u32(sl::kRecords + ur::kHandle, 0x50)
                                       .u32(sl::kRecords + 480 + ur::kHandle, 0x51)));
        }
        // Hiding closes each slot in order: the leaving animations take new handles.
        l.w.calls.clear();
        {
            const GuestDiff diff = watch(l.slots);
            embedded_slots_visible_447000(l.view(), 0, false, l.s);
            EXPECT_EQ(l.calls_of("configure"),
                      (Lines{text("configure", {0x446C50, 0x2C013B, 0, 0xFF04, 188}),
                             text("configure", {0x446C50, 0x2C013A, 3, 250, 188})}));
            // Sprites 0x50 and 0x51 give way to the leaving animations 0x52 and 0x53. No entry
            // mark is among the writes: hiding closes the slots without marking them, whereas a
            // set marks the slots whose code changed.
            EXPECT_TRUE(diff.wrote(GuestWrites()
                                       .u8(sl::kShown, 0)
                                       .u32(sl::kRecords + ur::kHandle, 0x52)
                                       .u32(sl::kRecords + 480 + ur::kHandle, 0x53)));
        }
        // Showing immediately drops every sprite and marks every slot for entry.
        {
            const GuestDiff diff = watch(l.slots);
            embedded_slots_visible_447000(l.view(), 1, true, l.s);
            GuestWrites shown;
            // No leaving animation is configured on this path, so both handles end at -1 and not
            // at a new number.
            shown.u8(sl::kShown, 1).u32(sl::kRecords + ur::kHandle, kNone).u32(sl::kRecords + 480 + ur::kHandle, kNone);
            for (unsigned k = 0; k < 4; ++k) shown.u8(sl::kEntry + k, 1);
            EXPECT_TRUE(diff.wrote(shown));
        }
        // Moves to level 1 so that the clear can be told apart by level: the words of level 0
        // still hold the codes set earlier and are not among the expected writes.
        l.view().put32(sl::kLevel, 1);
        for (unsigned k = 0; k < 8; ++k) l.view().put32(sl::kLevels + sl::kLevelSize + 4 * k, 0x9000 + k);
        const GuestDiff diff = watch(l.slots);
        embedded_slots_clear_447090(l.view(), l.g, l.s);
        // The current level is set to all -1, then the block returns to level 0
        // with nothing shown and no slot marked.
        GuestWrites cleared;
        cleared.u32(sl::kLevel, 0).u8(sl::kShown, 0);
        for (unsigned k = 0; k < 8; ++k) cleared.u32(sl::kLevels + sl::kLevelSize + 4 * k, kNone);
        // The marks were set to 1 by the show just above, so their return to 0 is visible.
        for (unsigned k = 0; k < 4; ++k) cleared.u8(sl::kEntry + k, 0);
        EXPECT_TRUE(diff.wrote(cleared));
    }
}

TEST(EmbeddedSlots, AlternativeTextFlip) {
    struct Case {
        u32 before;
        std::uint8_t alternative;
        u32 after;
    };
    // Texts 0x297 and 0x298 are a pair: the plain setting turns the first into the second, and the
    // alternative setting does the reverse. A text that already fits, or one outside the pair such
    // as 0x299, is not written.
    const std::vector<Case> cases = {{0x297, 0, 0x298}, {0x298, 1, 0x297}, {0x297, 1, 0x297}, {0x299, 0, 0x299}};
    for (const auto& c : cases) {
        Legend l;
        l.g.alternative = c.alternative;
        l.view().put32(sl::kLevels + 16 + 8, c.before);
        const GuestDiff diff = watch(l.slots);
        embedded_slots_tick_446cf0(l.view(), l.g, l.s);
        GuestWrites flipped;
        if (c.after != c.before) flipped.u32(sl::kLevels + 16 + 8, c.after);
        EXPECT_TRUE(diff.wrote(flipped)) << c.before;
    }
}

void config_configure(void* u, Bytes, u32 scene, u32 slot, float, float) {
    world(u).calls.push_back(text("configure", {scene, slot}));
}
// Leaves the record alone, so a refreshed slot keeps the -1 of its drop in the checks below.
void config_finalize(void* u, Bytes) { world(u).calls.push_back("finalize"); }
void notice(void* u, u32 value) { world(u).calls.push_back(text("notice", {value})); }

TEST(EmbeddedSlots, InputFeedbackTable) {
    struct Case {
        u32 code;
        std::int8_t value;
        Lines notices;
        std::size_t refreshed;
    };
    // Code 8 gives notice 0 at value 0 and none at -1, while codes 4 and 16 give notice 0x40 at 1
    // and -5, and code 4 gives none at 0. Code 4 sits in slots 0 and 2, so its notice and its
    // refresh come twice. The refresh depends on the code alone: {8, -1} sends no notice but still
    // refreshes slot 3.
    const std::vector<Case> cases = {
        {8, 0, {"notice 0"}, 1},   {8, -1, {}, 1},          {4, 1, {"notice 40", "notice 40"}, 2},
        {4, 0, {}, 2},             {16, -5, {"notice 40"}, 1}, {0x77, 0, {}, 0},
    };
    for (const auto& c : cases) {
        Legend l;
        Bytes v(l.slots.bytes.data(), sl::kSize + 1);  // this routine reads one byte past the block
        const u32 codes[4] = {4, 16, 4, 8};
        for (unsigned k = 0; k < 4; ++k) {
            v.put32(sl::kLevels + 4 * k, codes[k]);
            v.put32(sl::kRecords + 160 * k + ur::kHandle, 0x40 + k);
        }
        PcEmbeddedConfigServices446f30 s{&l.w, &l.notify, config_configure, config_finalize, notice};
        for (unsigned k = 0; k < 4; ++k) mark_dropped(v, sl::kRecords + 160 * k);
        const GuestDiff diff = watch(l.slots);
        // The answer is true even for 0x77, a code that no slot holds.
        EXPECT_TRUE(embedded_configure_446f30(v, c.code, c.value, s));
        EXPECT_EQ(l.calls_of("notice"), c.notices) << c.code;
        EXPECT_EQ(l.calls_of("finalize").size(), c.refreshed) << c.code;
        // Each refreshed slot (the slots with the code) drops its sprite; the
        // configure and finalize that follow are the services'.
        GuestWrites refreshed;
        for (unsigned k = 0; k < 4; ++k)
            if (codes[k] == c.code) dropped(refreshed, sl::kRecords + 160 * k);
        EXPECT_TRUE(diff.wrote(refreshed)) << c.code;
    }
}

TEST(UiResource, MissingServicesReportAndTakeTheirDefaults) {
    struct Case {
        const char* routine;
        const char* member;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        // No release service: the record forgets the sprite all the same.
        {"r059_handle_void", "s.handle_void",
         [] {
             // 64 bytes are enough for a reset: it reads and writes only the first words of a
             // record, and an access past the end would raise the view's range error.
             Block r(64, 0xA5);  // a stray write shows; the keep word lets the release be asked for
             r.view().put32(ur::kKeep, 0);
             r.view().put32(ur::kHandle, 7);
             r.view().put32(ur::kDropped, 0x1234);
             r.view().put32(ur::kDropped + 4, 0x5678);
             const GuestDiff diff = watch(r);
             ui_resource_reset_465250(r.view(), {});
             GuestWrites reset;
             EXPECT_TRUE(diff.wrote(dropped(reset, 0)));
         }},
        // No play query: the sprite counts as finished.
        {"r059_handle_i32", "s.handle_i32",
         [] {
             Block r(64);
             r.view().put32(ur::kHandle, 7);
             EXPECT_TRUE(ui_resource_ready_4652e0(r.view(), {}));
         }},
        // No sprite call: handle 0, which is not -1, so the record finalizes;
        // both the sprite and its speed go unserved.
        {"r114_resource_call", "s.call",
         [] {
             Block r(64, 0xA5);  // a stray write shows; frames set, so the ranged call is the one asked for
             r.view().put32(ur::kKeep, 0);
             World w;
             PcUiResourceCommitServices465970 s{&w, nullptr, finalize};
             const GuestDiff diff = watch(r);
             const auto before = service_hole_count("r114_resource_call", "s.call");
             ui_resource_commit_465970(r.view(), s);
             EXPECT_EQ(service_hole_count("r114_resource_call", "s.call") - before, 2u);
             EXPECT_TRUE(diff.wrote(GuestWrites().u32(ur::kHandle, 0)));
             EXPECT_EQ(w.calls, Lines{"finalize 4656b0"});
         }},
        {"r080_tick_call", "s.call",
         [] {
             Block r(160);
             r.view().put32(ur::kHandle, kNone);
             // Request B alone leads to exactly one call, the closing 4656b0, which here has no
             // service to go to.
             r.view().put32(ur::kRequestB, 1);
             ui_resource_tick_4659f0(r.view(), {}, {});
         }},
        {"object_runtime_ui_open_known_4447d0", "services.invalid_tail",
         [] {
             Owner o;
             // State 61 has no scene, so the invalid tail is the service asked for; the answer is
             // still false without it.
             EXPECT_FALSE(object_runtime_ui_open_known_4447d0(o.view(), 61, o.view(), {}, {}));
         }},
    };
    for (const auto& c : cases) {
        // The count is read before and after, so calls that went unserved elsewhere in the same
        // run do not disturb the check.
        const auto before = service_hole_count(c.routine, c.member);
        c.run();
        EXPECT_GT(service_hole_count(c.routine, c.member), before) << c.routine;
    }
}

TEST(EmbeddedSlots, ErrorTexts) {
    Legend l;
    World w;
    PcUiNotifyGlobals g;
    PcEmbeddedConfigServices446f30 cs{&w, nullptr, config_configure, config_finalize, notice};
    Block at32(sl::kSize);
    // One past the last level, 31, so each routine that indexes by level has to refuse this block.
    at32.view().put32(sl::kLevel, 32);
    struct Case {
        const char* expected;
        std::function<void()> call;
    };
    // Slots run from 0 to 3, so 4 is the first number refused. Close reports a bad slot and a bad
    // level with the same text; the second close uses the valid slot 0, so there the level alone
    // causes the refusal.
    const std::vector<Case> cases = {
        {"r081 embedded slot", [&] { embedded_slot_open_primary_446a80(l.view(), 4, l.s); }},
        {"r081 embedded slot", [&] { embedded_slot_open_secondary_446b20(l.view(), 9, l.s); }},
        {"null byte view", [&] { embedded_slot_open_primary_446a80(Bytes(), 0, l.s); }},
        {"r075 embedded slot", [&] { embedded_slot_refresh_446bb0(l.view(), 4, cs); }},
        {"embedded close slot/depth", [&] { embedded_slot_close_446c50(l.view(), 4, l.s); }},
        {"embedded close slot/depth", [&] { embedded_slot_close_446c50(at32.view(), 0, l.s); }},
        {"embedded set depth", [&] { embedded_slots_set_446d90(at32.view(), {}, g, l.s); }},
        {"embedded push depth", [&] { embedded_slots_push_446fc0(at32.view(), g, l.s); }},
        {"null byte view", [&] { embedded_slots_visible_447000(Bytes(), 1, true, l.s); }},
        {"null byte view", [&] { object_ui_state_update_443110(Bytes(), g, {}, {}); }},
    };
    // Each refusal comes before anything is written.
    for (const auto& c : cases) {
        // Both blocks are watched for every case, whichever one the call is given, so a write to
        // the wrong block would show too.
        const GuestDiff slots_diff = watch(l.slots);
        const GuestDiff at32_diff = watch(at32);
        EXPECT_EQ(raised(c.call), c.expected);
        EXPECT_TRUE(slots_diff.wrote(GuestWrites())) << c.expected;
        EXPECT_TRUE(at32_diff.wrote(GuestWrites())) << c.expected;
    }
    // Short views raise the view's range error, writing nothing.
    Block short_slots(1000, 0xA5);
    const GuestDiff short_slots_diff = watch(short_slots);
    EXPECT_THROW(embedded_slots_set_446d90(short_slots.view(), {}, g, l.s), std::out_of_range);
    EXPECT_TRUE(short_slots_diff.wrote(GuestWrites()));
    // A configure stores up to byte 160, but its first stores would fit into these 100 bytes. That
    // nothing changes shows that the range error comes before the first store, so no record is
    // left half configured.
    Block short_record(100, 0xA5);
    const GuestDiff short_record_diff = watch(short_record);
    EXPECT_THROW(ui_resource_configure_465860(short_record.view(), {}, {}), std::out_of_range);
    EXPECT_TRUE(short_record_diff.wrote(GuestWrites()));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
