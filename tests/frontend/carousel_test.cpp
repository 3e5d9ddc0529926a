// The carousel over a 280-byte record: the init's fields and refusals,
// select's previous-item rule, the two steps and their entries, the tick's
// hold entry and moves, release, and the fault word each failure leaves.
#include "frontend/frontend_carousel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;
namespace cs = carousel;

// As a handle this marks a resource without a sprite. Read as a signed word it is -1, which the
// tests use for a negative first entry and a negative current item.
constexpr u32 kNone = 0xFFFFFFFF;
// The address the table goes by in guest words. The init stores this in the record, not the host
// pointer, and the lookup in AddressRig answers to it.
constexpr u32 kGuestTable = 0x5C9530;
constexpr u32 kBank = 0x2B;
const float kNan = std::numeric_limits<float>::quiet_NaN();

// The record is read and written as 32-bit words, so floats are stored and compared as bit
// patterns, which makes the float checks exact.
u32 bits(float f) { return std::bit_cast<u32>(f); }

// Ten entries of bank 0x2B: entry k shows scene k with frames 10k to 10k + 5.
std::vector<FrontendCarouselEntry> ten_entries() {
    // The bank sits in the high half of the token and the scene in the low half: entry 3 is
    // 0x2B0003 with frames 30 to 35. Item n holds on entry 2n + 1, and entry 2n + 2 is the move
    // between items n and n + 1, so item 1 holds on entry 3 and is reached from item 0 through
    // entry 2.
    std::vector<FrontendCarouselEntry> out;
    for (u32 k = 0; k < 10; ++k) out.push_back({kBank << 16 | k, 10 * k, 10 * k + 5});
    return out;
}

// One carousel record with the sprites, sounds and table it works on. A test calls init, lays
// words in the record with put, runs a routine and reads the words back. The services point at
// this object's own members and the sound callback at the object itself, so a Rig must be built in
// place and not copied or moved.
struct Rig {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    FrontendCarouselServices services;
    std::vector<FrontendCarouselEntry> entries = ten_entries();
    // Borrows the storage of entries, so entries has to be declared first and must not grow
    // afterwards. Tests lower the count here while all ten entries stay in memory.
    FrontendCarouselTable table{entries.data(), kGuestTable, 10};
    // The 0xAA fill shows up stray writes: a refused init must leave it as it was, and the eight
    // extra bytes catch a write past the record.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(cs::kSize + 8, 0xAA);
    std::vector<u32> sounds;
    bool sound_accepted = true;

    // The constructor checks with EXPECT because the fatal ASSERT macros return from their
    // function, which does not compile in a constructor.
    Rig() {
        // Ten scenes of 100 frames from 0, so every entry's range exists.
        EXPECT_TRUE(sprites->bind_timing(kBank, std::vector<FrontendSpriteTiming>(10, {100, 0, 64, 48, 0})));
        ui.sprites = sprites.get();
        ui.step = 0.5f;
        ui.sound.user = this;
        // The callback captures nothing and finds its Rig through the user pointer. It records the
        // sound before answering, so a refused sound is listed too.
        ui.sound.play = [](void* user, u32 sound) {
            auto& rig = *static_cast<Rig*>(user);
            rig.sounds.push_back(sound);
            return rig.sound_accepted;
        };
        services.ui = &ui;
        // Differs from the UI's step of 0.5, so the 0.25 that the init test finds in the record's
        // two time words can only have come from here.
        services.step = 0.25f;
        // Builds the resource part alone. The rest of the record keeps its fill until an init
        // succeeds.
        EXPECT_TRUE(title_ui_resource_construct_465160(bytes.data() + cs::kResource, ui_resource::kSize));
    }
    // Ends at the record's size although the buffer goes on, so the routines are told the true
    // bound.
    Bytes view() { return Bytes(bytes.data(), cs::kSize); }
    // Takes a byte offset. The copy through memcpy puts no alignment or aliasing demand on the
    // byte buffer.
    u32 word(std::size_t o) const {
        u32 v;
        std::memcpy(&v, bytes.data() + o, 4);
        return v;
    }
    std::int32_t item(std::size_t o) const { return static_cast<std::int32_t>(word(o)); }
    void put(std::size_t o, u32 v) { std::memcpy(bytes.data() + o, &v, 4); }
    // A word of the carousel's resource.
    u32 res(std::size_t o) const { return word(cs::kResource + o); }
    // A failed ASSERT returns from this helper, not from the test that called it: the test is
    // marked as failed but runs on. The same holds for finish_animation.
    void init() { ASSERT_TRUE(frontend_carousel_init_51b7b0(view(), table, 0, 10, services)); }
    // Passes the Rig's current table and services, so a test can spoil either one first and the
    // routine sees the change.
    bool tick() { return frontend_carousel_tick_51be30(view(), table, services); }
    bool move(bool right) { return frontend_carousel_move(view(), table, right, services); }
    // Runs the sprite clock until the resource's sprite has ended.
    void finish_animation() {
        // A move covers six frames and ends well within 400 ticks. The bound is for a looping
        // hold, which would otherwise spin here for good; it fails the check below instead.
        for (int i = 0; i < 400 && sprites->status(res(ui_resource::kHandle)) == kSpritePlaying; ++i)
            sprites->tick({1, 0, 0});
        ASSERT_NE(sprites->status(res(ui_resource::kHandle)), kSpritePlaying);
    }
};

TEST(Carousel, InitStoresTheTableAndItsHighestItem) {
    Rig r;
    r.init();
    EXPECT_EQ(r.word(cs::kTable), kGuestTable);
    EXPECT_EQ(r.word(cs::kFirst), 0u);
    EXPECT_EQ(r.word(cs::kInUse), 10u);
    EXPECT_EQ(r.item(cs::kLast), 4) << "a 10-entry table serves items 0 to 4";
    // Image of the record from kCleared to its end, zero except for the words set below. A field
    // in that range that the init gives another value has to be added here, as the whole range is
    // compared at once.
    std::array<u32, (cs::kSize - cs::kCleared) / 4> expected{};
    // Offsets count bytes from the start of the record; taking off kCleared and dividing by four
    // gives the word's index in the image.
    for (std::size_t o : {cs::kScale, cs::kScale + 4, cs::kScaleTarget, cs::kScaleTarget + 4, cs::kScaleTarget + 8})
        expected[(o - cs::kCleared) / 4] = bits(1.0f);
    expected[(cs::kPositionTime - cs::kCleared) / 4] = bits(0.25f);
    expected[(cs::kScaleTime - cs::kCleared) / 4] = bits(0.25f);
    EXPECT_EQ(std::memcmp(r.bytes.data() + cs::kCleared, expected.data(), sizeof expected), 0);
    EXPECT_EQ(r.bytes[cs::kSize], 0xAA) << "nothing past the record";
    EXPECT_EQ(r.res(ui_resource::kHandle), kNone);
    EXPECT_EQ(r.services.fault, 0u);
}

TEST(Carousel, HighestItemFollowsFirstAndInUse) {
    struct Case {
        u32 first, in_use;
        std::int32_t last;
    };
    // The cases fit (in use - first - 1) / 2, rounded down. Ten entries from 0 give 9 / 2 = 4,
    // four give 3 / 2 = 1, and first 3 with four in use gives 0, which shows that first is taken
    // off.
    for (const Case& c : {Case{0, 10, 4}, Case{0, 9, 4}, Case{0, 5, 2}, Case{0, 4, 1}, Case{1, 10, 4},
                          Case{3, 4, 0}, Case{0, 1, 0}}) {
        Rig r;
        ASSERT_TRUE(frontend_carousel_init_51b7b0(r.view(), r.table, c.first, c.in_use, r.services));
        EXPECT_EQ(r.item(cs::kLast), c.last) << c.first << ", " << c.in_use;
    }
}

TEST(Carousel, InitRefusals) {
    // Arguments of one init call. Each case departs from a good call in one respect, so the
    // refusal can be put down to that respect.
    struct Case {
        const char* what;
        u32 first, in_use;
        std::size_t size;
        bool table, ui;
        float step;
    };
    const Case cases[] = {
        {"first equal to in use", 4, 4, cs::kSize, true, true, 0.25f},
        {"first above in use", 5, 4, cs::kSize, true, true, 0.25f},
        {"negative first", kNone, 10, cs::kSize, true, true, 0.25f},
        {"in use beyond the table", 0, 11, cs::kSize, true, true, 0.25f},
        {"short view", 0, 10, cs::kSize - 1, true, true, 0.25f},
        {"no table", 0, 10, cs::kSize, false, true, 0.25f},
        {"no UI service", 0, 10, cs::kSize, true, false, 0.25f},
        {"step not a number", 0, 10, cs::kSize, true, true, kNan},
        {"infinite step", 0, 10, cs::kSize, true, true, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        Rig r;
        // Taken over the whole buffer, so a refusal that had already written part of the record,
        // or past it, would show.
        const std::vector<std::uint8_t> before = r.bytes;
        FrontendCarouselTable table = r.table;
        // Clears the pointer in a copy of the table; its guest address and count stay valid.
        if (!c.table) table.entries = nullptr;
        if (!c.ui) r.services.ui = nullptr;
        r.services.step = c.step;
        EXPECT_FALSE(frontend_carousel_init_51b7b0(Bytes(r.bytes.data(), c.size), table, c.first, c.in_use,
                                                   r.services))
            << c.what;
        // The fault word is the guest address of the routine that refused, here the init's own.
        EXPECT_EQ(r.services.fault, 0x51B7B0u) << c.what;
        EXPECT_EQ(r.bytes, before) << c.what;
    }
}

// The previous item becomes the neighbour on the side the selection comes from: going from 0 up to
// 4 leaves 3, going from 4 down to 0 leaves 1. Selecting the current item makes previous equal to
// it. An item out of range changes nothing, yet the call still succeeds.
TEST(Carousel, SelectApproachesFromTheNearSide) {
    struct Case {
        std::int32_t current, item, previous, now;
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {0, 1, 0, 1},  {0, 2, 1, 2},  {0, 4, 3, 4},   {4, 3, 4, 3},  {4, 2, 3, 2},
        {4, 0, 1, 0},   {2, 1, 2, 1},  {2, 3, 2, 3},  {3, 3, 3, 3},
        // Ignored: below 0 or above the highest item.
        {2, -1, 7, 2},  {2, 5, 7, 2},  {2, std::numeric_limits<std::int32_t>::min(), 7, 2},
    };
    for (const Case& c : cases) {
        Rig r;
        r.init();
        r.put(cs::kCurrent, static_cast<u32>(c.current));
        // No accepted case yields 7, so finding it afterwards proves that previous was not
        // written.
        r.put(cs::kPrevious, 7);
        EXPECT_TRUE(frontend_carousel_select_51bdb0(r.view(), c.item));
        EXPECT_EQ(r.item(cs::kPrevious), c.previous) << c.current << " -> " << c.item;
        EXPECT_EQ(r.item(cs::kCurrent), c.now) << c.current << " -> " << c.item;
    }
    Rig r;
    // Select takes no services, so called directly it reports a short view through its answer
    // alone. The by-address entry adds the fault word.
    EXPECT_FALSE(frontend_carousel_select_51bdb0(Bytes(r.bytes.data(), cs::kSize - 1), 0));
}

// Both directions share one entry. Going from 3 to 4 plays entry 8 over frames 80 to 85 at speed
// 1, and going from 4 to 3 plays the same entry from 85 to 80 at speed -1.
TEST(Carousel, StepsPlayTheMoveEntryEitherWay) {
    struct Case {
        const char* what;
        bool right;
        std::int32_t from, to;
        u32 first, last, speed;
    };
    const Case cases[] = {
        {"forward from 3", true, 3, 4, 80, 85, bits(1.0f)},
        {"back from 4", false, 4, 3, 85, 80, bits(-1.0f)},
        {"forward from 0", true, 0, 1, 20, 25, bits(1.0f)},
        {"back from 1", false, 1, 0, 25, 20, bits(-1.0f)},
    };
    for (const Case& c : cases) {
        Rig r;
        r.init();
        r.put(cs::kCurrent, static_cast<u32>(c.from));
        r.put(cs::kGroup, 10);
        // Unequal values for each axis, so that a swapped axis or a default left in the resource
        // would fail the checks below.
        r.put(cs::kPosition, bits(12.0f));
        r.put(cs::kPosition + 4, bits(-30.0f));
        r.put(cs::kScale, bits(2.0f));
        r.put(cs::kScale + 4, bits(0.5f));
        ASSERT_TRUE(r.move(c.right)) << c.what;
        EXPECT_EQ(r.item(cs::kPrevious), c.from) << c.what;
        EXPECT_EQ(r.item(cs::kCurrent), c.to) << c.what;
        // Forward from 3 gives 2 * 3 + 2 = 8 and back from 4 gives 2 * 4 = 8.
        const u32 entry = c.right ? 2 * c.from + 2 : 2 * c.from;
        EXPECT_EQ(r.res(ui_resource::kValue), kBank << 16 | entry) << c.what;
        EXPECT_EQ(r.res(ui_resource::kFirst), c.first) << c.what;
        EXPECT_EQ(r.res(ui_resource::kLast), c.last) << c.what;
        EXPECT_EQ(r.res(0x3C), c.speed) << c.what;
        EXPECT_EQ(r.res(ui_resource::kGroup), 10u) << c.what;
        EXPECT_EQ(r.res(ui_resource::kPlayMode), 1u) << c.what << ": mode 3 plays once";
        EXPECT_EQ(r.res(0x1C), 1u) << c.what << ": and frees the sprite at its end";
        EXPECT_EQ(r.res(ui_resource::kPosition), bits(12.0f)) << c.what;
        EXPECT_EQ(r.res(ui_resource::kPosition + 4), bits(-30.0f)) << c.what;
        EXPECT_EQ(r.res(ui_resource::kScale), bits(2.0f)) << c.what;
        EXPECT_EQ(r.res(ui_resource::kScale + 4), bits(0.5f)) << c.what;
        const u32 handle = r.res(ui_resource::kHandle);
        ASSERT_NE(handle, kNone) << c.what;
        // Looks the sprite up by its handle, so the request must have reached the sprites and not
        // just filled in the resource.
        EXPECT_EQ(r.sprites->get(handle)->token, kBank << 16 | entry) << c.what;
        EXPECT_EQ(r.sounds, std::vector<u32>{1}) << c.what;
        EXPECT_EQ(r.services.fault, 0u) << c.what;
    }
}

// Reaching an end is not a failure: the step answers true, leaves each byte as it was, plays no
// sound and sets no fault.
TEST(Carousel, StepAtEitherEndDoesNothing) {
    for (const bool right : {true, false}) {
        Rig r;
        r.init();
        r.put(cs::kCurrent, right ? 4 : 0);
        r.put(cs::kPrevious, 9);
        const std::vector<std::uint8_t> before = r.bytes;
        EXPECT_TRUE(r.move(right));
        EXPECT_EQ(r.bytes, before);
        EXPECT_TRUE(r.sounds.empty());
        EXPECT_EQ(r.services.fault, 0u);
    }
}

// The current item in each case shows how far a step got. A missing table, an entry outside it, a
// short view or a missing UI stops the step before the item changes. A refused sound or sprite
// comes after the change, and the new item stays. A step with a bad table reports 0x51BE30, the
// tick's address, not its own.
TEST(Carousel, FaultWords) {
    struct Case {
        const char* what;
        u32 fault;
        std::int32_t current;  // the current item afterwards
        // A plain function pointer, so the lambdas capture nothing and reach everything through
        // the Rig.
        bool (*run)(Rig&);
    };
    const Case cases[] = {
        {"move onto an entry outside the table", 0x51BE30, 3,
         [](Rig& r) {
             r.put(cs::kCurrent, 3);
             // Forward from 3 needs entry 8, and eight entries end at 7.
             r.table.count = 8;
             return r.move(true);
         }},
        {"move back from an item beyond the table", 0x51BE30, 3,
         [](Rig& r) {
             r.put(cs::kCurrent, 3);
             // Back from 3 needs entry 6, and six entries end at 5.
             r.table.count = 6;
             return r.move(false);
         }},
        {"move without a table", 0x51BE30, 1,
         [](Rig& r) {
             r.put(cs::kCurrent, 1);
             r.table.entries = nullptr;
             return r.move(true);
         }},
        {"tick without a table", 0x51BE30, 0,
         [](Rig& r) {
             r.table.entries = nullptr;
             return r.tick();
         }},
        {"tick with the hold entry outside the table", 0x51BE30, 4,
         [](Rig& r) {
             r.put(cs::kCurrent, 4);
             // Item 4 holds on entry 2 * 4 + 1 = 9, one past the end of a table of nine.
             r.table.count = 9;
             return r.tick();
         }},
        {"tick with a negative item", 0x51BE30, -1,
         [](Rig& r) {
             r.put(cs::kCurrent, kNone);
             return r.tick();
         }},
        {"tick with a step that is not finite", 0x51BE30, 0,
         [](Rig& r) {
             r.services.step = kNan;
             return r.tick();
         }},
        {"sound missing", 0x4249F0, 1,
         [](Rig& r) {
             r.ui.sound.play = nullptr;
             return r.move(true);
         }},
        {"sound refused", 0x4249F0, 1,
         [](Rig& r) {
             r.sound_accepted = false;
             return r.move(true);
         }},
        {"move request refused", 0x428460, 1,
         [](Rig& r) {
             r.ui.sprites = nullptr;
             return r.move(true);
         }},
        {"release of a short view", 0x51BC30, 0,
         [](Rig& r) { return frontend_carousel_release_51bc30(Bytes(r.bytes.data(), cs::kSize - 1), r.services); }},
        {"step of a short view", 0x51BB10, 0,
         [](Rig& r) {
             return frontend_carousel_move(Bytes(r.bytes.data(), cs::kSize - 1), r.table, true, r.services);
         }},
        {"step back without a UI", 0x51BBA0, 2,
         [](Rig& r) {
             r.put(cs::kCurrent, 2);
             r.services.ui = nullptr;
             return r.move(false);
         }},
        {"tick of a short view", 0x51BE30, 0,
         [](Rig& r) { return frontend_carousel_tick_51be30(Bytes(r.bytes.data(), cs::kSize - 1), r.table, r.services); }},
        {"tick without a UI", 0x51BE30, 0,
         [](Rig& r) {
             r.services.ui = nullptr;
             return r.tick();
         }},
        // Nothing shown yet: the hold is started, and its sprite refused.
        {"tick whose hold cannot be started", 0x428460, 0,
         [](Rig& r) {
             r.ui.sprites = nullptr;
             return r.tick();
         }},
    };
    for (const Case& c : cases) {
        Rig r;
        r.init();
        EXPECT_FALSE(c.run(r)) << c.what;
        EXPECT_EQ(r.services.fault, c.fault) << c.what;
        EXPECT_EQ(r.item(cs::kCurrent), c.current) << c.what;
    }
}

// The second failure would on its own report 0x51B7B0. The word keeps the tick's address, so a
// later failure does not hide the first cause.
TEST(Carousel, FirstFaultIsKept) {
    Rig r;
    r.init();
    r.table.entries = nullptr;
    EXPECT_FALSE(r.tick());
    r.services.step = kNan;
    EXPECT_FALSE(frontend_carousel_init_51b7b0(r.view(), r.table, 0, 10, r.services));
    EXPECT_EQ(r.services.fault, 0x51BE30u);
}

// Follows the tick through its three situations: no sprite yet, a move still playing, and a move
// that has ended. It starts the current item's hold in the first and last and leaves the sprite
// alone in between.
TEST(Carousel, TickLoopsTheHoldEntryOnceAMoveHasEnded) {
    Rig r;
    r.init();
    r.put(cs::kGroup, 10);
    // Nothing shown yet: the first tick starts item 0's hold entry 1.
    ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.res(ui_resource::kValue), kBank << 16 | 1);
    EXPECT_EQ(r.res(ui_resource::kFirst), 10u);
    EXPECT_EQ(r.res(ui_resource::kLast), 15u);
    EXPECT_EQ(r.res(ui_resource::kPlayMode), 0u) << "the hold loops";
    EXPECT_EQ(r.res(0x3C), bits(1.0f));
    EXPECT_EQ(r.res(ui_resource::kGroup), 10u);
    ASSERT_NE(r.res(ui_resource::kHandle), kNone);

    // While the move onto item 1 plays, the tick leaves it alone.
    ASSERT_TRUE(r.move(true));
    const u32 moving = r.res(ui_resource::kHandle);
    ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.res(ui_resource::kHandle), moving);
    EXPECT_EQ(r.res(ui_resource::kValue), kBank << 16 | 2);

    // Once it has ended, the tick frees it and loops item 1's hold entry 3.
    r.finish_animation();
    ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.res(ui_resource::kValue), kBank << 16 | 3);
    EXPECT_EQ(r.res(ui_resource::kFirst), 30u);
    EXPECT_EQ(r.res(ui_resource::kLast), 35u);
    EXPECT_EQ(r.res(ui_resource::kPlayMode), 0u);
    EXPECT_NE(r.res(ui_resource::kHandle), kNone);
    EXPECT_EQ(r.services.fault, 0u);
}

TEST(Carousel, TickAdvancesPositionAndScaleMoves) {
    Rig r;
    r.init();
    // Set after the init, which stored 0.25, so the distances below show that the tick takes the
    // step from the services at each call.
    r.services.step = 1.0f;
    r.put(cs::kPosition, bits(0.0f));
    r.put(cs::kPosition + 4, bits(5.0f));
    r.put(cs::kPositionTarget, bits(10.0f));
    r.put(cs::kPositionTarget + 4, bits(-5.0f));
    r.put(cs::kPositionSpeed, bits(4.0f));
    r.put(cs::kPositionSpeed + 4, bits(-4.0f));
    r.put(cs::kPositionMoving, 1);
    r.put(cs::kScaleTarget, bits(2.0f));
    r.put(cs::kScaleSpeed, bits(0.75f));
    r.put(cs::kScaleMoving, 1);
    // Each axis moves by speed times step and stops at its own target. x goes 4, 8, then 10
    // instead of 12; y goes 1, -3, then -5 instead of -7; the scale goes 1.75, then 2 instead of
    // 2.5. The last tick shows that the values stay there.
    const float xs[] = {4.0f, 8.0f, 10.0f, 10.0f};
    const float ys[] = {1.0f, -3.0f, -5.0f, -5.0f};
    const float scales[] = {1.75f, 2.0f, 2.0f, 2.0f};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(r.tick());
        EXPECT_EQ(r.word(cs::kPosition), bits(xs[i])) << i;
        EXPECT_EQ(r.word(cs::kPosition + 4), bits(ys[i])) << i;
        EXPECT_EQ(r.word(cs::kScale), bits(scales[i])) << i;
    }
    // The moving words drop to 0 once the targets are reached.
    EXPECT_EQ(r.word(cs::kPositionMoving), 0u);
    EXPECT_EQ(r.word(cs::kScaleMoving), 0u);
    EXPECT_EQ(r.word(cs::kScale + 4), bits(1.0f)) << "y had already reached its target";
}

TEST(Carousel, ReleaseFreesTheSprite) {
    Rig r;
    r.init();
    ASSERT_TRUE(r.tick());
    // Kept before the release, which overwrites the resource's handle; the sprite's slot is then
    // checked through this copy.
    const u32 handle = r.res(ui_resource::kHandle);
    ASSERT_NE(handle, kNone);
    ASSERT_TRUE(frontend_carousel_release_51bc30(r.view(), r.services));
    EXPECT_EQ(r.res(ui_resource::kHandle), kNone);
    EXPECT_EQ(r.sprites->get(handle)->in_use, 0);
    EXPECT_EQ(r.item(cs::kCurrent), 0) << "release keeps the item";
}

}  // namespace

namespace {

// The by-address entry, as a caller holding only guest words reaches it.
struct AddressRig : Rig {
    AddressRig() {
        services.user = this;
        services.table = [](void* user, u32 guest, FrontendCarouselTable& out) {
            auto& rig = *static_cast<AddressRig*>(user);
            if (guest != kGuestTable) return false;
            out = rig.table;
            return true;
        };
    }
    // The words are the routine's guest arguments in order: three for the init, one for select and
    // none for the others used here.
    bool call(u32 routine, std::vector<u32> words, u32& eax) {
        return frontend_carousel_call(routine, view(), words.data(), words.size(), services, eax);
    }
};

TEST(Carousel, RoutinesByAddress) {
    AddressRig r;
    // A value no routine here answers with, so the check after the init proves that eax was
    // written.
    u32 eax = 0xDEAD;
    ASSERT_TRUE(r.call(0x51B7B0, {kGuestTable, 0, 10}, eax));
    EXPECT_EQ(eax, 1u);
    EXPECT_EQ(r.word(cs::kTable), kGuestTable);
    EXPECT_EQ(r.item(cs::kLast), 4);

    struct Step {
        u32 routine;
        std::vector<u32> words;
        u32 eax;
        std::int32_t current;
    };
    // The steps run on one carousel, each starting from the item the one before it left, so their
    // order matters. In eax a step that moves gives the sound's answer, and a step at an end gives
    // the item it stands on: 0 at the first, 4 at the last.
    const Step steps[] = {
        {0x51BBA0, {}, 0, 0},   // back at item 0: the item read
        {0x51BB10, {}, 1, 1},   // forward: the sound's answer
        {0x51BDB0, {4}, 0, 4},  // select
        {0x51BB10, {}, 4, 4},   // forward at the last item
        {0x51BE30, {}, 0, 4},   // tick
        {0x51BBA0, {}, 1, 3},
        {0x51BC30, {}, 1, 3},   // release
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(r.call(s.routine, s.words, eax)) << std::hex << s.routine;
        EXPECT_EQ(eax, s.eax) << std::hex << s.routine;
        EXPECT_EQ(r.item(cs::kCurrent), s.current) << std::hex << s.routine;
    }
    // Two sounds for four steps, since the two taken at the ends are silent.
    EXPECT_EQ(r.sounds, (std::vector<u32>{1, 1}));
    EXPECT_EQ(r.res(ui_resource::kHandle), kNone) << "released";
    EXPECT_EQ(r.services.fault, 0u);
}

TEST(Carousel, RoutinesByAddressRefusals) {
    struct Case {
        const char* what;
        u32 routine;
        std::vector<u32> words;
        u32 table;  // the guest table the carousel names
        u32 fault;
    };
    const Case cases[] = {
        {"init of an unknown table", 0x51B7B0, {0x5C0000, 0, 10}, kGuestTable, 0x51B7B0},
        {"init without its words", 0x51B7B0, {kGuestTable, 0}, kGuestTable, 0x51B7B0},
        {"init with first not below in use", 0x51B7B0, {kGuestTable, 10, 10}, kGuestTable, 0x51B7B0},
        {"select without its word", 0x51BDB0, {}, kGuestTable, 0x51BDB0},
        {"tick of a carousel without a known table", 0x51BE30, {}, 0, 0x51BE30},
        {"step of a carousel without a known table", 0x51BB10, {}, 0x5C0000, 0x51BE30},
        {"another routine", 0x51B000, {}, kGuestTable, 0x51B000},
    };
    for (const Case& c : cases) {
        AddressRig r;
        r.init();
        // Tick and step find their table through this word of the record, whereas the init takes
        // the address from its arguments. It is therefore overwritten after a good init.
        r.put(cs::kTable, c.table);
        u32 eax = 0xDEAD;
        EXPECT_FALSE(r.call(c.routine, c.words, eax)) << c.what;
        // A refused call sets eax to 0 and does not leave the caller's old value.
        EXPECT_EQ(eax, 0u) << c.what;
        EXPECT_EQ(r.services.fault, c.fault) << c.what;
    }
    // A tick by address whose table is known but whose tick fails.
    {
        AddressRig r;
        r.init();
        r.put(cs::kTable, kGuestTable);
        // The lookup succeeds here, so the failure comes from the tick itself and still has to
        // reach the caller as a refusal with eax 0.
        r.services.step = kNan;
        u32 eax = 0xDEAD;
        EXPECT_FALSE(r.call(0x51BE30, {}, eax));
        EXPECT_EQ(eax, 0u);
        EXPECT_EQ(r.services.fault, 0x51BE30u);
    }
    Rig plain;
    plain.init();
    u32 eax = 0;
    EXPECT_FALSE(frontend_carousel_call(0x51BE30, plain.view(), nullptr, 0, plain.services, eax))
        << "no table lookup";
    EXPECT_EQ(plain.services.fault, 0x51BE30u);

    // A count without its words, a lookup that answers another table, and
    // a carousel view short of its record.
    AddressRig words_missing;
    EXPECT_FALSE(frontend_carousel_call(0x51B7B0, words_missing.view(), nullptr, 3, words_missing.services, eax));
    EXPECT_EQ(words_missing.services.fault, 0x51B7B0u);
    AddressRig other_table;
    // The lookup still accepts the address asked for but returns a table that names another one.
    // The init compares the two and refuses.
    other_table.table.guest = kGuestTable + 4;
    EXPECT_FALSE(other_table.call(0x51B7B0, {kGuestTable, 0, 10}, eax));
    EXPECT_EQ(other_table.services.fault, 0x51B7B0u);
    AddressRig short_view;
    short_view.init();
    const velora::driving::Bytes whole = short_view.view();
    EXPECT_FALSE(frontend_carousel_call(0x51BE30, whole.sub(0, whole.size - 1), nullptr, 0, short_view.services, eax));
    EXPECT_EQ(short_view.services.fault, 0x51BE30u);
    const u32 item = 2;
    AddressRig short_select;
    short_select.init();
    // The length comes from the earlier rig's view, which is as long as this one, so this view is
    // also one byte short.
    EXPECT_FALSE(frontend_carousel_call(0x51BDB0, short_select.view().sub(0, whole.size - 1), &item, 1,
                                        short_select.services, eax));
    EXPECT_EQ(short_select.services.fault, 0x51BDB0u);
}

}  // namespace
