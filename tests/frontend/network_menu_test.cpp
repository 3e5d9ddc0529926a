// The network menus 6, 7 and 8 over a recording services record: the
// constructed objects, the inits, each kind's confirm, kind 8's intro and
// outro, the name copies and their bound, and the refusals.
#include "frontend/frontend_network_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::widget_fixture::fbits;
using velora::widget_fixture::word_at;
using u32 = std::uint32_t;
namespace nm = network_menu;
namespace ur = ui_resource;

// All bits set: the handle, first and last fields read this after construction, and a handle reads
// it again once its resource is released.
constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kConfirm = 0x4, kCancel = 0x8, kLeft = 0x1000, kRight = 0x2000;

// Lowercase, with no prefix and no padding, so the expected event strings must be spelled the same
// way, as in "put8 84aa00 0". Sixteen bytes leave ample room for the eight digits of a u32 and the
// terminator.
std::string hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%x", v);
    return b;
}

// A menu with its sprite table, UI service, owner and a services record
// whose every call lands in `events`, in order.
struct Rig {
    u32 kind;
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    std::vector<std::uint8_t> object;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    FrontendInputSnapshot input;
    u32 input_word = 0;
    NetworkMenuServices s;
    std::vector<std::string> events;
    // Keyed by the exact address, with no overlap between neighbours: after a put32 of 0x1234 at
    // A, read8 gives 0x34 at A but 0 at A+1.
    std::map<u32, u32> guest;  // bytes and words written, by address
    bool ready = false;
    std::vector<u32> sounds;

    // The services record and the sound hook keep raw pointers to this Rig and its members, so a
    // Rig must stay where it was built, and `owner` must not be resized. The kind fixes the
    // object's size before the constructor call at the end checks it.
    explicit Rig(u32 k) : kind(k), object(k == 8 ? nm::kLargeSize : nm::kSmallSize, 0) {
        // Bank 0x44 holds every scene the menus play, 100 frames each.
        EXPECT_TRUE(sprites->bind_timing(0x44, std::vector<FrontendSpriteTiming>(0x100, {100, 0, 64, 48, 0})));
        ui.sprites = sprites.get();
        ui.step = 1.0f / 60;
        ui.sound.user = this;
        // Sounds go into their own list, so the exact comparisons of `events` never have to
        // account for carousel sounds.
        ui.sound.play = [](void* user, u32 sound) {
            static_cast<Rig*>(user)->sounds.push_back(sound);
            return true;
        };
        s.ui = &ui;
        s.step = 1.0f / 60;
        s.input = &input;
        s.input_word = &input_word;
        s.owner = Bytes(owner.data(), owner.size());
        s.user = this;
        // The question itself is logged, which lets a test prove what ran before it and what
        // after.
        s.ready = [](void* user) {
            auto& r = *static_cast<Rig*>(user);
            r.events.push_back("ready?");
            return r.ready;
        };
        // Reads leave no event, so an expected list shows writes and calls only. An address never
        // written reads 0, and the count test keeps the lookup from adding an entry to the map.
        s.read8 = [](void* user, u32 address, std::uint8_t& value) {
            auto& r = *static_cast<Rig*>(user);
            value = static_cast<std::uint8_t>(r.guest.count(address) ? r.guest[address] : 0);
            return true;
        };
        // Only the request is recorded and no name bytes move; the copying itself is tested
        // through network_name_copy at the end.
        s.copy_name = [](void* user) {
            static_cast<Rig*>(user)->events.push_back("copy licence name");
            return true;
        };
        s.copy_entered_name = [](void* user) {
            static_cast<Rig*>(user)->events.push_back("copy entered name");
            return true;
        };
        // Routine and self are logged in hex but the arguments in decimal, giving for example
        // "call 48fc70 this 659930 (0)". The answer in eax is always 1, so these tests follow only
        // the paths taken on that answer.
        s.call = [](void* user, u32 routine, u32 self, const u32* args, std::size_t count, u32& eax) {
            std::string e = "call " + hex(routine) + " this " + hex(self) + " (";
            for (std::size_t i = 0; i < count; ++i) e += (i ? "," : "") + std::to_string(args[i]);
            static_cast<Rig*>(user)->events.push_back(e + ")");
            eax = 1;
            return true;
        };
        // The address is logged in hex and the value in decimal: storing 22 at 0x7D68D8 gives
        // "put32 7d68d8 22".
        s.put32 = [](void* user, u32 address, u32 value) {
            auto& r = *static_cast<Rig*>(user);
            r.guest[address] = value;
            r.events.push_back("put32 " + hex(address) + " " + std::to_string(value));
            return true;
        };
        s.put8 = [](void* user, u32 address, std::uint8_t value) {
            auto& r = *static_cast<Rig*>(user);
            r.guest[address] = value;
            r.events.push_back("put8 " + hex(address) + " " + std::to_string(value));
            return true;
        };
        EXPECT_TRUE(network_menu_construct(object.data(), object.size(), kind, input_word));
    }

    u32 word(std::size_t o) const { return word_at(object, o); }
    u32 owner_mode() const { return word_at(owner, 0x08); }
    // Slot numbers go up in fours: 0 destroys, 4 inits, 8 is the control, 12 and 16 are display
    // and suspend. On a refusal the routine concerned is left in s.missing.
    bool slot(u32 n, u32& result) { return network_menu_slot(object.data(), object.size(), kind, n, s, result); }
    // Drops the init's own events so that later comparisons hold only what the control did. The
    // guest map is not cleared: kind 7 keeps the words its init wrote. A failed ASSERT here
    // returns from this helper, not from the calling test.
    void init() {
        u32 result = 0;
        ASSERT_TRUE(slot(4, result));
        EXPECT_EQ(result, 1u);
        events.clear();
    }
    // One control call with `buttons` held (released first, so each press is
    // a new action).
    u32 press(u32 buttons) {
        input.buttons = buttons;
        // A value no expectation uses, so a control that succeeds without storing its result still
        // shows up in the caller's comparison.
        u32 result = 0xDEAD;
        EXPECT_TRUE(slot(8, result)) << "missing " << hex(s.missing);
        input.buttons = 0;
        return result;
    }
    // Plays the kind-8 overlay to its end.
    void finish_overlay() {
        // The bound turns an overlay that never ends into a failure instead of a hang. Readiness
        // is asked before the tick, so an overlay already at its end returns without advancing the
        // sprites. It serves both the intro and the outro, and only for kind 8, since the smaller
        // objects have no overlay.
        for (int i = 0; i < 200; ++i) {
            u32 ready_now = 0;
            ASSERT_TRUE(ui.call(ui_routine::kReady, Bytes(object.data() + nm::kOverlay, ur::kSize), nullptr, 0,
                                ready_now));
            if (ready_now) return;
            sprites->tick({1, 0, 0});
        }
        FAIL() << "the overlay never ended";
    }
    // Sets the item through the carousel's own select routine rather than by button presses, so no
    // control call runs and no input is consumed before the press under test.
    void select(std::int32_t item) {
        ASSERT_TRUE(frontend_carousel_select_51bdb0(Bytes(object.data() + nm::kCarousel, carousel::kSize), item));
    }
};

TEST(NetworkMenu, ConstructedObjectsHoldTheClassLayout) {
    struct Case {
        u32 kind, vtable;
        std::size_t size;
    };
    // The sizes are in bytes, and the kind 8 object is the larger because it also carries the
    // overlay and the leaving fields.
    for (const Case& c : {Case{6, 0x5C96C0, 332}, Case{7, 0x5C9744, 332}, Case{8, 0x5C97A8, 500}}) {
        SCOPED_TRACE(c.kind);
        // The fill tells written bytes from untouched ones, and the eight extra bytes catch a
        // write past the end: for kind 6 the object ends at 332 and bytes 332 to 339 must still
        // read 0xAA.
        std::vector<std::uint8_t> bytes(c.size + 8, 0xAA);
        u32 input_word = 0;
        ASSERT_TRUE(network_menu_construct(bytes.data(), c.size, c.kind, input_word));
        EXPECT_EQ(input_word, 12u);
        EXPECT_EQ(word_at(bytes, 0x00), c.vtable);
        EXPECT_EQ(word_at(bytes, 0x04), 0xAAAAAAAAu) << "the next screen is the init's";
        EXPECT_EQ(word_at(bytes, 0x08), c.kind);
        for (std::size_t o = 0x0C; o < 0x34; ++o) ASSERT_EQ(bytes[o], 0) << o;
        EXPECT_EQ(word_at(bytes, 0x34), 0xAAAAAAAAu) << "the carousel's table is the init's";
        // The resource at 0x38 is the carousel's and is present in all three kinds; kind 8 adds
        // the overlay's, which must be reset to the same values.
        std::vector<std::size_t> resources = {0x38};
        if (c.kind == 8) resources.push_back(nm::kOverlay);
        for (std::size_t r : resources) {
            EXPECT_EQ(word_at(bytes, r + ur::kHandle), kNone);
            EXPECT_EQ(word_at(bytes, r + ur::kFirst), kNone);
            EXPECT_EQ(word_at(bytes, r + ur::kLast), kNone);
            EXPECT_EQ(word_at(bytes, r + ur::kPlayMode), 1u);
            EXPECT_EQ(word_at(bytes, r + ur::kScale), fbits(1.0f));
        }
        EXPECT_EQ(word_at(bytes, 0x38 + ur::kSize), 0xAAAAAAAAu) << "the carousel past its resource is untouched";
        if (c.kind == 8) {
            // The constructor leaves the leaving flag as it found it, so kind 8 depends on its
            // init to clear it before the first control call.
            EXPECT_EQ(bytes[nm::kLeaving], 0xAA);
        }
        for (std::size_t o = c.size; o < bytes.size(); ++o) ASSERT_EQ(bytes[o], 0xAA) << "past the object";
    }
    std::vector<std::uint8_t> bytes(500, 0xAA);
    u32 w = 0;
    // The first two calls are one byte short for their kind, the third has room but an unknown
    // kind. The first byte is then checked to show that a refused construction did not write the
    // table word.
    EXPECT_FALSE(network_menu_construct(bytes.data(), 331, 6, w));
    EXPECT_FALSE(network_menu_construct(bytes.data(), 499, 8, w));
    EXPECT_FALSE(network_menu_construct(bytes.data(), 500, 5, w));
    EXPECT_EQ(bytes[0], 0xAA);
}

TEST(NetworkMenu, InitsSetTheCarouselAndTheGuestWords) {
    struct Case {
        // `entries` is twice the number of items and `last` is the highest item index: kind 7 has
        // items 0 to 2, so 6 and 2, while kinds 6 and 8 have two items, so 4 and 1.
        u32 kind, table, entries;
        std::int32_t last;
        std::vector<std::string> events;
    };
    for (const Case& c : {Case{6, 0x5C9684, 4, 1, {}},
                          Case{7, 0x5C96D8, 6, 2, {"put8 84aa00 0", "put32 68c81c 3"}},
                          Case{8, 0x5C9760, 4, 1, {}}}) {
        SCOPED_TRACE(c.kind);
        Rig r(c.kind);
        if (c.kind == 8) {
            // The Rig's storage starts zeroed, so without dirtying these fields the zero checks
            // below would pass even if the init never touched them.
            r.object[nm::kLeaving] = 1;
            std::memset(r.object.data() + nm::kLeaveResult, 0x22, 4);
        }
        u32 result = 0;
        // Calls the slot directly because init() would clear the events this test compares.
        ASSERT_TRUE(r.slot(4, result));
        EXPECT_EQ(result, 1u);
        // 83 is the next screen every init stores; it stays there until a confirm chooses another,
        // which later tests use to tell whether one did.
        EXPECT_EQ(r.word(0x04), 83u);
        EXPECT_EQ(r.word(nm::kCarousel + carousel::kTable), c.table);
        EXPECT_EQ(r.word(nm::kCarousel + carousel::kInUse), c.entries);
        EXPECT_EQ(static_cast<std::int32_t>(r.word(nm::kCarousel + carousel::kLast)), c.last);
        EXPECT_EQ(r.word(nm::kCurrentItem), 0u);
        EXPECT_EQ(r.events, c.events);
        if (c.kind == 8) {
            EXPECT_EQ(r.object[nm::kLeaving], 0);
            EXPECT_EQ(r.word(nm::kLeaveResult), 0u);
            const std::size_t o = nm::kOverlay;
            EXPECT_EQ(r.word(o + ur::kValue), 0x4400DFu);
            EXPECT_EQ(r.word(o + ur::kFirst), 0u);
            EXPECT_EQ(r.word(o + ur::kLast), 14u);
            EXPECT_EQ(r.word(o + ur::kGroup), 4u);
            EXPECT_EQ(r.word(o + ur::kPlayMode), 1u) << "mode 3 plays once and holds";
            EXPECT_EQ(r.word(o + ur::kEndWatch), 1u);
            EXPECT_NE(r.word(o + ur::kHandle), kNone) << "the intro plays";
        }
    }
}

TEST(NetworkMenu, KindSixConfirmLeadsOnByTheNetwork) {
    struct Case {
        std::int32_t item;
        std::uint8_t available;
        // `result` is what the control returns, `next` the screen word at 0x04 of the object, and
        // `mode` the word at 0x08 of the owner.
        u32 result, next, mode;
        std::vector<std::string> events;
    };
    // Only item 0 depends on the network flag: with 0 it writes a guest word, returns 4 and goes
    // to screen 22; with 1 it returns 1 and goes to screen 7. Item 1 goes to screen 8 with mode 0
    // whatever the flag says.
    for (const Case& c : {Case{0, 0, 4, 22, 1, {"put32 63aa6c 1"}}, Case{0, 1, 1, 7, 1, {}},
                          Case{1, 0, 1, 8, 0, {}}, Case{1, 1, 1, 8, 0, {}}}) {
        SCOPED_TRACE(std::to_string(c.item) + " available " + std::to_string(c.available));
        Rig r(6);
        r.init();
        r.guest[network_guest::kAvailable] = c.available;
        // Item 1 expects mode 0, which a zeroed owner would show even if nothing were stored.
        // Starting from 0x55 makes the check prove a write.
        r.owner[0x08] = 0x55;
        r.select(c.item);
        EXPECT_EQ(r.press(kConfirm), c.result);
        EXPECT_EQ(r.word(0x04), c.next);
        EXPECT_EQ(r.owner_mode(), c.mode);
        EXPECT_EQ(r.events, c.events);
    }
}

TEST(NetworkMenu, KindSevenCopiesTheNameBeforeItLooksAtTheItem) {
    struct Case {
        std::int32_t item;
        u32 result;
        std::vector<std::string> events;
    };
    // These two events open every row, which fixes the order: the flag is cleared and the name
    // copied before the chosen item makes any difference.
    const std::string clear = "put8 84aa00 0", copy = "copy entered name";
    // Item 1 returns 4 and makes no network call, but sets the flag that was just cleared. Items 0
    // and 2 store 22 in the lobby word first and then call the network, with 1 as the first
    // argument, the same value as the owner mode.
    for (const Case& c : {Case{0, 0, {clear, copy, "put32 68c81c 0", "put32 7d68d8 22", "call 454140 this 0 (1,1)"}},
                          Case{1, 4, {clear, copy, "put32 68c81c 1", "put8 84aa00 1"}},
                          Case{2, 0, {clear, copy, "put32 68c81c 2", "put32 7d68d8 22", "call 454100 this 0 (1)"}}}) {
        SCOPED_TRACE(c.item);
        Rig r(7);
        r.init();
        r.select(c.item);
        EXPECT_EQ(r.press(kConfirm), c.result);
        EXPECT_EQ(r.owner_mode(), 1u);
        EXPECT_EQ(r.events, c.events);
        // Item 1 alone changes the next screen; the other two keep the 83 from the init.
        EXPECT_EQ(r.word(0x04), c.item == 1 ? 26u : 83u);
    }
}

TEST(NetworkMenu, CarouselStepsAndCancelOfKindsSixAndSeven) {
    for (u32 kind : {6u, 7u}) {
        SCOPED_TRACE(kind);
        Rig r(kind);
        r.init();
        EXPECT_EQ(r.press(kLeft), 0u);
        EXPECT_EQ(r.word(nm::kCurrentItem), 0u) << "no step back from item 0";
        EXPECT_EQ(r.press(kRight), 0u);
        EXPECT_EQ(r.word(nm::kCurrentItem), 1u);
        // The list covers both presses so far, so a single entry means the refused step left was
        // silent and only the step right played a sound.
        EXPECT_EQ(r.sounds, std::vector<u32>{1});
        EXPECT_EQ(r.press(0), 0u);
        // Kinds 6 and 7 return 2 on the very call that reads the cancel; kind 8 has to play its
        // outro first.
        EXPECT_EQ(r.press(kCancel), 2u);
    }
}

TEST(NetworkMenu, KindEightReadsNoInputDuringItsIntro) {
    Rig r(8);
    r.init();
    // The input action changes this word when it runs, so an unchanged value shows that input was
    // not processed at all, rather than processed and ignored.
    const u32 before = r.input_word;
    EXPECT_EQ(r.press(kConfirm), 0u);
    EXPECT_EQ(r.press(kCancel), 0u);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.input_word, before) << "the input action did not run";
    EXPECT_EQ(r.object[nm::kLeaving], 0);
    r.finish_overlay();
    EXPECT_EQ(r.press(kRight), 0u);
    EXPECT_EQ(r.word(nm::kCurrentItem), 1u) << "input is read once the intro is over";
}

TEST(NetworkMenu, KindEightConfirmWritesBeforeTheReadyTest) {
    struct Case {
        std::int32_t item;
        bool ready;
        std::vector<std::string> tail;
    };
    // When not ready, both items end in the same single call. When ready, item 0 makes one network
    // call and item 1 makes two, 454220 before 454100. The first argument of 454140 and 454100 is
    // 0 here and 1 in kind 7, matching the mode that kind's confirm writes.
    for (const Case& c : {Case{0, false, {"call 48fc70 this 659930 (0)"}},
                          Case{1, false, {"call 48fc70 this 659930 (0)"}},
                          Case{0, true, {"put32 7d68d8 22", "call 454140 this 0 (0,1)"}},
                          Case{1, true, {"put32 7d68d8 22", "call 454220 this 0 (1)", "call 454100 this 0 (0)"}}}) {
        SCOPED_TRACE(std::to_string(c.item) + (c.ready ? " ready" : " not ready"));
        Rig r(8);
        r.init();
        r.finish_overlay();
        r.select(c.item);
        // Starts at 1 so that the 0 expected below can only come from the confirm, in the rows
        // that are not ready as well.
        r.owner[0x08] = 1;
        r.ready = c.ready;
        EXPECT_EQ(r.press(kConfirm), 0u);
        // The head shared by all four rows: name copy, session call, ready test. What follows
        // depends on the ready answer and the item.
        std::vector<std::string> expected = {"copy licence name", "call 4164f0 this 659930 ()", "ready?"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(r.events, expected);
        EXPECT_EQ(r.owner_mode(), 0u) << "written before the ready test";
    }
}

TEST(NetworkMenu, KindEightCancelPlaysTheOutroThenLeaves) {
    Rig r(8);
    r.init();
    r.finish_overlay();
    EXPECT_EQ(r.press(kCancel), 0u) << "the first call starts the outro";
    EXPECT_EQ(r.object[nm::kLeaving], 1);
    // The result is parked in the object while the outro plays, and returned only when the overlay
    // has ended.
    EXPECT_EQ(r.word(nm::kLeaveResult), 2u);
    const std::size_t o = nm::kOverlay;
    // The outro is the intro's range reversed: the init set 0 to 14, and leaving sets 14 to 0.
    EXPECT_EQ(r.word(o + ur::kFirst), 14u);
    EXPECT_EQ(r.word(o + ur::kLast), 0u);
    EXPECT_NE(r.word(o + ur::kHandle), kNone);
    EXPECT_EQ(r.word(nm::kCarousel + carousel::kResource + ur::kHandle), kNone) << "the carousel is released";
    EXPECT_EQ(r.press(kConfirm), 0u) << "during the outro";
    EXPECT_TRUE(r.events.empty()) << "no confirm during the outro";
    r.finish_overlay();
    EXPECT_EQ(r.press(0), 2u);
    // The leaving state is not reset by returning its result, so a confirm pressed afterwards
    // still gives 2 and writes nothing.
    EXPECT_EQ(r.press(kConfirm), 2u) << "every call after the outro";
    EXPECT_TRUE(r.events.empty());
}

// An item word outside the kind's items (a corrupted object) never picks
// a screen: the carousel's tick finds no hold entry for it and the control
// refuses before the confirm runs.
TEST(NetworkMenu, AnItemOutsideTheKindRefusesBeforeTheConfirm) {
    for (u32 kind : {6u, 7u, 8u}) {
        SCOPED_TRACE(kind);
        // One below the first item, one past the last, and the largest positive value. Kind 7's
        // last item is 2, so its first bad one is 3; for the others it is 2.
        for (std::int32_t item : {-1, kind == 7 ? 3 : 2, 0x7FFFFFFF}) {
            SCOPED_TRACE(item);
            Rig r(kind);
            r.init();
            if (kind == 8) r.finish_overlay();
            // Writes the item word directly, going round the carousel's select routine, to imitate
            // a damaged object.
            std::memcpy(r.object.data() + nm::kCurrentItem, &item, 4);
            r.input.buttons = kConfirm;
            u32 result = 0;
            EXPECT_FALSE(r.slot(8, result));
            EXPECT_EQ(r.s.missing, carousel_routine::kTick);
            EXPECT_TRUE(r.events.empty()) << "nothing of the confirm ran";
            EXPECT_EQ(r.word(0x04), 83u);
        }
    }
}

TEST(NetworkMenu, MissingServicesRefuseWithTheRoutineNotServed) {
    struct Case {
        const char* what;
        u32 kind;
        void (*remove)(NetworkMenuServices&);
        // A missing name, ready, read or write service is reported as the menu's own control
        // routine, while a missing call or input is reported as the routine that could not be
        // reached, such as 0x4164F0.
        u32 missing;
    };
    const Case cases[] = {
        {"session check", 8, [](NetworkMenuServices& s) { s.call = nullptr; }, 0x4164F0},
        {"licence name", 8, [](NetworkMenuServices& s) { s.copy_name = nullptr; }, 0x4C61A0},
        {"ready flag", 8, [](NetworkMenuServices& s) { s.ready = nullptr; }, 0x4C61A0},
        {"entered name", 7, [](NetworkMenuServices& s) { s.copy_entered_name = nullptr; }, 0x4C5DF0},
        {"guest byte write", 7, [](NetworkMenuServices& s) { s.put8 = nullptr; }, 0x4C5DF0},
        {"guest word write", 6, [](NetworkMenuServices& s) { s.put32 = nullptr; }, 0x4C5BF0},
        {"network flag", 6, [](NetworkMenuServices& s) { s.read8 = nullptr; }, 0x4C5BF0},
        {"input", 6, [](NetworkMenuServices& s) { s.input = nullptr; }, 0x48F5F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r(c.kind);
        // The init runs with every service still present, since kind 7's init itself writes guest
        // memory; the service is taken away only for the confirm. The init leaves item 0 selected,
        // and the unset network flag reads 0, so kind 6's confirm does reach its put32.
        r.init();
        if (c.kind == 8) r.finish_overlay();
        c.remove(r.s);
        r.input.buttons = kConfirm;
        u32 result = 0;
        EXPECT_FALSE(r.slot(8, result));
        EXPECT_EQ(r.s.missing, c.missing);
    }
    Rig r(6);
    u32 result = 0;
    EXPECT_FALSE(r.slot(20, result)) << "a slot the menus do not have";
    EXPECT_FALSE(network_menu_slot(r.object.data(), 331, 6, 4, r.s, result)) << "a short storage";
}

// Services that are there but refuse: a refused guest write or name copy
// fails the slot with the slot's own routine, a refused network call with
// the call's.
TEST(NetworkMenu, RefusingServicesFailTheSlotWithTheirRoutine) {
    struct Case {
        const char* what;
        u32 kind;
        u32 slot;  // 4 init, 8 a confirm
        void (*refuse)(NetworkMenuServices&);
        u32 missing;
    };
    // Lambdas without captures convert to the plain function pointers used both by the services
    // record and by the `refuse` column.
    const auto no_put8 = [](NetworkMenuServices& s) {
        s.put8 = [](void*, u32, std::uint8_t) { return false; };
    };
    const auto no_put32 = [](NetworkMenuServices& s) {
        s.put32 = [](void*, u32, u32) { return false; };
    };
    const Case cases[] = {
        {"init's guest byte", 7, 4, no_put8, 0x4C5DC0},
        {"init's guest word", 7, 4, no_put32, 0x4C5DC0},
        {"the entered name", 7, 8, [](NetworkMenuServices& s) { s.copy_entered_name = [](void*) { return false; }; },
         0x4C5DF0},
        {"confirm's guest byte", 7, 8, no_put8, 0x4C5DF0},
        {"the licence name", 8, 8, [](NetworkMenuServices& s) { s.copy_name = [](void*) { return false; }; }, 0x4C61A0},
        {"the network flag", 6, 8,
         [](NetworkMenuServices& s) { s.read8 = [](void*, u32, std::uint8_t&) { return false; }; }, 0x4C5BF0},
        {"confirm's guest word", 6, 8, no_put32, 0x4C5BF0},
        {"the session check", 8, 8,
         [](NetworkMenuServices& s) {
             s.call = [](void*, u32, u32, const u32*, std::size_t, u32&) { return false; };
         },
         0x4164F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r(c.kind);
        // The rows for slot 4 refuse during the very first init, so none may run beforehand. The
        // rows for slot 8 need a completed init, and for kind 8 a finished intro, or the control
        // would never reach the confirm.
        if (c.slot == 8) {
            r.init();
            if (c.kind == 8) r.finish_overlay();
            r.input.buttons = kConfirm;
        }
        c.refuse(r.s);
        // Cleared so that the routine found afterwards was set by the slot under test.
        r.s.missing = 0;
        u32 result = 0;
        EXPECT_FALSE(r.slot(c.slot, result));
        EXPECT_EQ(r.s.missing, c.missing);
    }
}

// The event whose service the next row refuses, matched by its start.
const char* g_refused = "";
// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "put32 68c81c" matches a write of any value to that address.
bool refused_event(const std::string& event) { return event.rfind(g_refused, 0) == 0; }

// The confirm's guest writes by item, each refused in turn: kind 7's menu
// choice and name entry, its lobby state; kind 8's lobby state and the
// network's gate and search; and a missing input word.
TEST(NetworkMenu, EachItemsWritesAndCallsRefusedInTurn) {
    struct Case {
        const char* what;
        u32 kind;
        std::int32_t item;
        bool ready;
        const char* refused;  // the event whose service answers false
        u32 missing;
    };
    // The flag row includes the value 1 because the confirm first writes 0 to the same address; a
    // shorter prefix would refuse that earlier write and never reach the one meant here.
    const Case cases[] = {
        {"kind 7, name entry's choice word", 7, 1, false, "put32 68c81c", 0x4C5DF0},
        {"kind 7, name entry's flag", 7, 1, false, "put8 84aa00 1", 0x4C5DF0},
        {"kind 7, search's choice word", 7, 2, false, "put32 68c81c", 0x4C5DF0},
        {"kind 7, search's lobby state", 7, 2, false, "put32 7d68d8", 0x4C5DF0},
        {"kind 7, the network's search", 7, 2, false, "call 454100", 0x454100},
        {"kind 8, lobby state", 8, 1, true, "put32 7d68d8", 0x4C61A0},
        {"kind 8, the network's gate", 8, 1, true, "call 454220", 0x454220},
        {"kind 8, the network's search", 8, 1, true, "call 454100", 0x454100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r(c.kind);
        r.init();
        if (c.kind == 8) r.finish_overlay();
        r.select(c.item);
        r.ready = c.ready;
        g_refused = c.refused;
        // The replacements log the event before answering, so a refused one is still in the list.
        // They do not store into the guest map, and the call version leaves self and the arguments
        // out of its text.
        r.s.put32 = [](void* user, u32 address, u32 value) {
            const std::string e = "put32 " + hex(address) + " " + std::to_string(value);
            static_cast<Rig*>(user)->events.push_back(e);
            return !refused_event(e);
        };
        r.s.put8 = [](void* user, u32 address, std::uint8_t value) {
            const std::string e = "put8 " + hex(address) + " " + std::to_string(value);
            static_cast<Rig*>(user)->events.push_back(e);
            return !refused_event(e);
        };
        r.s.call = [](void* user, u32 routine, u32, const u32*, std::size_t, u32& eax) {
            const std::string e = "call " + hex(routine);
            static_cast<Rig*>(user)->events.push_back(e);
            eax = 1;
            return !refused_event(e);
        };
        r.input.buttons = kConfirm;
        r.s.missing = 0;
        u32 result = 0;
        EXPECT_FALSE(r.slot(8, result));
        EXPECT_EQ(r.s.missing, c.missing) << hex(r.s.missing);
        ASSERT_FALSE(r.events.empty());
        // The refused event must be the last one, which proves that the confirm stopped there and
        // issued nothing more.
        EXPECT_TRUE(refused_event(r.events.back())) << r.events.back();
    }
    Rig r(6);
    r.init();
    // A missing input word is reported as the same routine as a missing input snapshot.
    r.s.input_word = nullptr;
    u32 result = 0;
    EXPECT_FALSE(r.slot(8, result));
    EXPECT_EQ(r.s.missing, 0x48F5F0u);
}

// The display and suspend slots have nothing to do; the tables and the
// constructor know only kinds 6, 7 and 8.
TEST(NetworkMenu, DisplayAndSuspendAnswerAtOnceAndOtherKindsAreRefused) {
    for (u32 kind : {6u, 7u, 8u}) {
        Rig r(kind);
        for (u32 slot : {12u, 16u}) {
            // Starts at a value other than 0 so that the 0 expected below has to be stored by the
            // slot.
            u32 result = 5;
            r.events.clear();
            EXPECT_TRUE(r.slot(slot, result)) << kind << " slot " << slot;
            EXPECT_EQ(result, 0u);
            EXPECT_TRUE(r.events.empty());
        }
        EXPECT_NE(network_menu_table(kind).count, 0u) << kind;
    }
    // 5 and 9 sit just outside the accepted range of 6 to 8.
    for (u32 kind : {0u, 5u, 9u}) {
        EXPECT_EQ(network_menu_table(kind).count, 0u) << kind;
        std::vector<std::uint8_t> bytes(600, 0);
        u32 w = 0;
        EXPECT_FALSE(network_menu_construct(bytes.data(), bytes.size(), kind, w)) << kind;
        // The object is a valid kind 6 one with enough storage, so the refusal can come only from
        // the kind passed in.
        Rig r(6);
        u32 result = 0;
        EXPECT_FALSE(network_menu_slot(r.object.data(), r.object.size(), kind, 4, r.s, result)) << kind;
    }
    u32 w = 0;
    // The size given is large enough for any kind, which leaves the null pointer as the only
    // ground for refusing.
    EXPECT_FALSE(network_menu_construct(nullptr, 600, 6, w));
    Rig r(6);
    u32 result = 0;
    EXPECT_FALSE(network_menu_slot(nullptr, 600, 6, 4, r.s, result));
}

TEST(NetworkMenu, DestroyReleasesTheResourcesAndRestoresTheBase) {
    for (u32 kind : {6u, 8u}) {
        SCOPED_TRACE(kind);
        Rig r(kind);
        r.init();
        if (kind == 8) r.finish_overlay();
        // The init leaves the carousel without a handle; without this control call the release
        // check below would have nothing to prove.
        r.press(0);  // the carousel starts its hold animation
        EXPECT_NE(r.word(nm::kCarousel + carousel::kResource + ur::kHandle), kNone);
        u32 result = 5;
        ASSERT_TRUE(r.slot(0, result));
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(r.word(0x00), 0x5C18C8u);
        EXPECT_EQ(r.word(nm::kCarousel + carousel::kResource + ur::kHandle), kNone);
        if (kind == 8) {
            EXPECT_EQ(r.word(nm::kOverlay + ur::kHandle), kNone);
        }
    }
}

// Once the sprite banks are gone, kind 8's overlay, drawn since its init,
// can no longer be stepped or released: its control and its destroy fail
// at the sprite routine refused. Kind 6 has no overlay: its destroy, the
// carousel not yet drawn, succeeds.
TEST(NetworkMenu, AnOverlayThatCannotBeReleasedFailsTheControlAndTheDestroy) {
    for (const u32 kind : {6u, 8u}) {
        SCOPED_TRACE(kind);
        for (const unsigned slot : {8u, 0u}) {
            if (kind == 6 && slot == 8) continue;
            SCOPED_TRACE(slot);
            Rig r(kind);
            r.init();
            // Fixes the starting point: no control call has run, so the carousel holds nothing,
            // and only kind 8's overlay has something to release.
            ASSERT_EQ(r.word(nm::kCarousel + carousel::kResource + ur::kHandle), kNone);
            if (kind == 8) {
                ASSERT_NE(r.word(nm::kOverlay + ur::kHandle), kNone);
            }
            // The services record points at this same `ui`, so the menu sees the change at once.
            // The sprite table itself stays alive in the Rig.
            r.ui.sprites = nullptr;
            r.s.missing = 0;
            u32 result = 5;
            EXPECT_EQ(r.slot(slot, result), kind != 8);
            EXPECT_EQ(r.s.missing != 0, kind == 8);
            if (slot == 0) {
                // A failed destroy must leave kind 8's own table word in place, so the object is
                // not marked as destroyed while its overlay still holds a handle.
                EXPECT_EQ(r.word(0x00) == 0x5C18C8u, kind != 8) << "the base restored only once released";
            }
        }
    }
}

TEST(NetworkNameCopy, CopiesAtMostFifteenCharactersAndATerminator) {
    struct Case {
        std::string source;  // the source bytes, NULs included
        std::string stored;  // the buffer's text
    };
    // The rows with an embedded NUL pass an explicit length, because a string built from the bare
    // literal would stop there. The 16-character name loses its last letter: 15 characters and the
    // terminator fill the 16-byte buffer.
    const Case cases[] = {
        {std::string("ALICE\0junk", 10), "ALICE"},
        {std::string("\0ABC", 4), ""},
        {"ABC", "ABC"},  // a source that ends before its NUL
        {"FIFTEEN_CHARS_X", "FIFTEEN_CHARS_X"},
        {"SIXTEEN_CHARS_XY", "SIXTEEN_CHARS_X"},
        {"A_LICENCE_NAME_OF_THIRTY_TWO_CH", "A_LICENCE_NAME_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<std::uint8_t> source(c.source.begin(), c.source.end());
        std::vector<std::uint8_t> memory(32, 0xAA);  // the buffer and the entered name after it
        // Only the first 16 of the 32 bytes are handed over, so the second half acts as a guard.
        // The returned count leaves out the terminator.
        const std::size_t n = network_name_copy(Bytes(source.data(), source.size()), Bytes(memory.data(), 16));
        EXPECT_EQ(n, c.stored.size());
        // Reading the buffer as a C string relies on the terminator having been written, since the
        // 0xAA fill contains no zero byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.data())), c.stored);
        for (std::size_t o = 16; o < 32; ++o) ASSERT_EQ(memory[o], 0xAA) << "nothing after the buffer";
    }
    // "AB" would fit in three bytes, yet a 15-byte buffer is refused: the full 16 bytes are
    // required whatever the length of the name.
    std::vector<std::uint8_t> small(15, 0);
    std::uint8_t name[4] = {'A', 'B', 0, 0};
    EXPECT_THROW(network_name_copy(Bytes(name, 4), Bytes(small.data(), small.size())), std::out_of_range);
}

}  // namespace
