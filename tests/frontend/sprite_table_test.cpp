// The frontend sprite table: creation and its refusals, round-robin places,
// the end state of each play word over ticks, the clock's flags, release
// after drawing, the bank timings and their binding from a scene pack, and
// the game's sprite routines answered by address.
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_toolkit.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "support/pack_writers_frontend.h"

namespace {

using namespace velora::platform;

// The answer create gives when it refuses. Zero could not serve, because handles are group * 64 +
// place and 0 is the first place of group 0.
constexpr std::uint32_t kNone = FrontendSprites::kNone;
// NaN and infinity stand for values that would poison later arithmetic, so the setters, the bank
// binding and the draw checks below are each given one of them and must refuse it.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Bank 0x2B with three scenes: four frames from 0, 64 x 48; ten frames
// from 5; one frame.
std::unique_ptr<FrontendSprites> table() {
    // The fields of a timing record run frames, second, width, height, first. The frames field is
    // the bound one past the last frame, not a count: {15, 0, 32, 32, 5} plays 5 to 14, which is
    // ten frames, and end_frame becomes 15 - 1 = 14.
    auto sprites = std::make_unique<FrontendSprites>();
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(sprites->bind_timing(0x2B, {{4, 0, 64, 48, 0}, {15, 0, 32, 32, 5}, {1, 0, 16, 16, 0}}));
    return sprites;
}

// An id carries the bank in its high half and the scene in its low half, so 0x1FFFFF is bank 31
// and 0x4B0000 is bank 75, the neighbours of the accepted range 32 to 74. Groups run 0 to 20 with
// 64 places each, which puts the handles at 0 to 1343.
TEST(FrontendSprites, CreateRefusals) {
    const struct {
        const char* name;
        std::uint32_t id, group;
        // Only the full-group case needs this: 64 creates must succeed before the 65th is refused.
        int fill;  // slots created in the group first
    } cases[] = {
        {"id below the banks", 0x1FFFFF, 0, 0},
        {"id above the banks", 0x4B0000, 0, 0},
        {"group 21", 0x2B0000, 21, 0},
        {"a 65th in the group", 0x2B0000, 4, 64},
        {"scene past the bank's table", 0x2B0003, 0, 0},
        {"bank never bound", 0x2C0000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table per case, so slots filled by one case cannot cause the refusal seen in
        // another.
        auto s = table();
        for (int i = 0; i < c.fill; ++i) ASSERT_NE(s->create(0x2B0000, c.group, 0, -1, -1, false, 0), kNone);
        EXPECT_EQ(s->create(c.id, c.group, 0, -1, -1, false, 0), kNone);
        // A refused create must not raise the count. For group 21 this also shows that asking for
        // the count of a group past the table answers 0.
        EXPECT_EQ(s->group_count(c.group), static_cast<std::uint32_t>(c.fill));
    }
}

// The first place of group 2 is handle 2 * 64 = 128. The steps depend on their order, because the
// group remembers where its last search stopped and the handles expected later follow from the
// creates and releases before them.
TEST(FrontendSprites, NewSlotTakesItsSceneAndPlacesGoRoundRobin) {
    auto s = table();
    // With the range flag false the two -1 values are not used as frames; the range comes from the
    // scene's record.
    ASSERT_EQ(s->create(0x2B0001, 2, 1, -1, -1, false, 0), 128u);
    const FrontendSprite& slot = *s->get(128);
    EXPECT_EQ(slot.in_use, 1);
    EXPECT_EQ(slot.shown, 1);
    EXPECT_EQ(slot.token, 0x2B0001u);
    EXPECT_EQ(slot.control, 1u);
    EXPECT_EQ(slot.status, kSpritePlaying);
    EXPECT_EQ(slot.colour, 0xFFFFFFFFu);
    EXPECT_EQ(slot.canvas_width, 32.0f);
    EXPECT_EQ(slot.canvas_height, 32.0f);
    EXPECT_EQ(slot.first_frame, 5.0f);
    EXPECT_EQ(slot.end_frame, 14.0f);
    // Playback starts at the scene's first frame, not at 0. frame_time is the running float
    // position and frame is the same position as an integer, so both must begin at 5.
    EXPECT_EQ(slot.frame_time, 5.0f);
    EXPECT_EQ(slot.frame, 5);
    EXPECT_EQ(slot.speed, 1.0f);
    EXPECT_EQ(slot.matrix, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    // A given range; a negative last frame is the scene's last.
    ASSERT_EQ(s->create(0x2B0001, 2, 0, 7, 9, true, 0), 129u);
    EXPECT_EQ(s->get(129)->first_frame, 7.0f);
    EXPECT_EQ(s->get(129)->end_frame, 9.0f);
    // The flag is true here, so 6 is taken as given while -1 falls back to the scene's last frame,
    // 14.
    ASSERT_EQ(s->create(0x2B0001, 2, 0, 6, -1, true, 0), 130u);
    EXPECT_EQ(s->get(130)->end_frame, 14.0f);

    // A freed place is not reused until the search comes round to it.
    EXPECT_EQ(s->release(128), 1u);
    EXPECT_EQ(s->release(128), 0u);
    EXPECT_EQ(s->group_count(2), 2u);
    // Place 0 is free again, yet the search goes on from place 3 and gives 128 + 3 = 131.
    EXPECT_EQ(s->create(0x2B0000, 2, 0, -1, -1, false, 0), 131u);
    // Fills places 4 to 63. The group then holds 63 sprites and place 0 is the only free one,
    // which forces the next create to wrap.
    for (std::uint32_t place = 4; place < 64; ++place) ASSERT_EQ(s->create(0x2B0000, 2, 0, -1, -1, false, 0), 128 + place);
    EXPECT_EQ(s->create(0x2B0000, 2, 0, -1, -1, false, 0), 128u);  // wrapped round to the freed place
    EXPECT_EQ(s->group_count(2), 64u);

    // 1344 is 21 * 64, the first handle past the table. Release and status answer 0 for it and get
    // answers null, so a caller must test the pointer before reading a slot through a handle it
    // has not checked.
    EXPECT_EQ(s->release(1344), 0u);
    EXPECT_EQ(s->get(1344), nullptr);
    EXPECT_EQ(s->status(1344), 0u);
    // Frees the slots but keeps the search position. The last create took place 0, so the next one
    // takes place 1, handle 129. get still answers a freed slot; in_use tells whether it is held.
    s->clear_allocations();
    EXPECT_EQ(s->group_count(2), 0u);
    EXPECT_EQ(s->get(130)->in_use, 0);
    EXPECT_EQ(s->create(0x2B0000, 2, 0, -1, -1, false, 0), 129u);  // the search goes on after 128
    // Unlike clear_allocations, reset also returns the search to place 0, so the first handle is
    // 128 again.
    s->reset();
    EXPECT_EQ(s->create(0x2B0000, 2, 0, -1, -1, false, 0), 128u);
    FrontendSpriteTiming t;
    EXPECT_TRUE(s->bank_scene(0x2B0002, t));  // reset keeps the banks
}

// A tick adds the speed to the frame position and the play word decides what happens once the
// position leaves the range 0 to 3. At half speed six ticks reach 3.0, which is still inside; the
// seventh reaches 3.5, so the sprite ends and is set back to 3.0.
TEST(FrontendSprites, EndStatePerPlayWordOverTicks) {
    // Both step flags set and no pause, which moves a sprite by one step per tick, as the clock
    // test below shows.
    const FrontendSpriteClock step{1, 1, 0};
    const struct {
        const char* name;
        std::uint32_t play;
        float speed;
        int ticks;
        std::uint8_t in_use;
        std::uint32_t status;
        // Compared only while the slot is still held, so the value in the play-once row, whose
        // slot is freed, is not checked.
        float frame;
    } cases[] = {
        // Frames 0 to 3: three ticks reach the last frame, the fourth passes it.
        {"loop still playing", kSpriteLoop, 1.0f, 3, 1, kSpritePlaying, 3.0f},
        {"loop starts again", kSpriteLoop, 1.0f, 4, 1, kSpriteLooped, 0.0f},
        {"loop keeps going", kSpriteLoop, 1.0f, 6, 1, kSpriteLooped, 2.0f},
        {"hold", kSpriteHold, 1.0f, 4, 1, kSpriteEnded, 3.0f},
        {"hold stays", kSpriteHold, 1.0f, 9, 1, kSpriteEnded, 3.0f},
        {"driven by its caller", kSpriteDriven, 1.0f, 9, 1, kSpritePlaying, 0.0f},
        {"once frees the slot", kSpriteOnce, 1.0f, 4, 0, 0, 3.0f},
        {"play word 4 holds", 4, 1.0f, 4, 1, kSpriteEnded, 3.0f},
        {"play word 5 waits to be drawn", kSpriteHoldRelease, 1.0f, 4, 1, kSpriteReleaseAfterDraw, 3.0f},
        {"half speed", kSpriteHold, 0.5f, 6, 1, kSpritePlaying, 3.0f},
        {"half speed ends", kSpriteHold, 0.5f, 7, 1, kSpriteEnded, 3.0f},
        {"backwards from the first frame ends at once", kSpriteHold, -1.0f, 1, 1, kSpriteEnded, 0.0f},
        {"backwards loop wraps to the last frame", kSpriteLoop, -1.0f, 1, 1, kSpriteLooped, 3.0f},
        {"a step longer than the range restarts", kSpriteLoop, 9.0f, 1, 1, kSpriteLooped, 0.0f},
    };
    // The last loop row shows that a large overshoot is not reduced by a remainder. From 0 at
    // speed 9 the position would be 9, and 9 mod 4 would give frame 1, but the sprite restarts at
    // frame 0. A backward step of one does wrap: -1 lands on 3, one length of 4 further on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = table();
        const std::uint32_t h = s->create(0x2B0000, 1, c.play, -1, -1, false, 0);
        ASSERT_EQ(h, 64u);
        // Set after create, because a new slot starts at speed 1.0.
        ASSERT_TRUE(s->set_speed(h, c.speed));
        for (int i = 0; i < c.ticks; ++i) s->tick(step);
        EXPECT_EQ(s->get(h)->in_use, c.in_use);
        // A freed slot reports status 0, which is how the play-once row is told apart from a
        // sprite that has ended but keeps its slot.
        EXPECT_EQ(s->status(h), c.status);
        // This slot is the only one in group 1, so the group's count must equal in_use. It catches
        // a sprite that frees itself in a tick without lowering the count.
        EXPECT_EQ(s->group_count(1), c.in_use);
        if (c.in_use != 0) {
            EXPECT_EQ(s->get(h)->frame_time, c.frame);
        }
    }
}

// The clock's fields are the 60 Hz step, the second step and the pause flag. Either step flag
// moves a sprite by one frame, and having both set does not move it by two. The pause flag stops
// only slots created without the mark.
TEST(FrontendSprites, ClockFlagsAndThePauseMark) {
    const struct {
        const char* name;
        FrontendSpriteClock clock;
        float plain, marked;  // frame after one tick of a slot without and with the pause mark
    } cases[] = {
        {"no step", {0, 0, 0}, 0.0f, 0.0f},
        {"60 Hz step", {1, 0, 0}, 1.0f, 1.0f},
        {"second step alone", {0, 1, 0}, 1.0f, 1.0f},
        {"both steps are one step", {1, 1, 0}, 1.0f, 1.0f},
        {"paused", {1, 1, 1}, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = table();
        const std::uint32_t plain = s->create(0x2B0000, 0, 0, -1, -1, false, 0);
        // The last argument is the pause mark. It need not be 1; 7 is enough to keep the sprite
        // running while the clock is paused.
        const std::uint32_t marked = s->create(0x2B0000, 0, 0, -1, -1, false, 7);
        s->tick(c.clock);
        EXPECT_EQ(s->get(plain)->frame_time, c.plain);
        EXPECT_EQ(s->get(marked)->frame_time, c.marked);
        // The integer frame has to follow frame_time in the same tick, for a reader of either
        // field to see the same position.
        EXPECT_EQ(s->get(marked)->frame, static_cast<std::int32_t>(c.marked));
    }
}

// Scene 2 has a single frame, so one tick at speed 1 passes its end and brings both sprites to
// their end state. Only the one created with kSpriteHoldRelease then waits for drawn to free it.
TEST(FrontendSprites, DrawnFreesOnlyASlotWaitingForIt) {
    auto s = table();
    const std::uint32_t waiting = s->create(0x2B0002, 3, kSpriteHoldRelease, -1, -1, false, 0);
    const std::uint32_t held = s->create(0x2B0002, 3, kSpriteHold, -1, -1, false, 0);
    s->tick({1, 1, 0});
    ASSERT_EQ(s->status(waiting), kSpriteReleaseAfterDraw);
    ASSERT_EQ(s->status(held), kSpriteEnded);
    // Neither call may change the group: the first names a sprite that has ended but holds its
    // slot, the second a handle past the table.
    s->drawn(held);
    s->drawn(1344);
    EXPECT_EQ(s->group_count(3), 2u);
    s->drawn(waiting);
    EXPECT_EQ(s->get(waiting)->in_use, 0);
    EXPECT_EQ(s->group_count(3), 1u);
    s->drawn(waiting);  // already free: the count is not lowered twice
    EXPECT_EQ(s->group_count(3), 1u);
}

// Handle 7 was never created. The setters check that a handle lies inside the table, not that its
// slot is in use, and they check the value before storing it.
TEST(FrontendSprites, SettersRefuseHandlesAndValuesTheyCannotTake) {
    auto s = table();
    std::array<float, 16> m{};
    m[12] = 5;
    EXPECT_TRUE(s->set_matrix(7, m));  // a free slot may be placed
    EXPECT_EQ(s->get(7)->matrix[12], 5.0f);
    // One NaN refuses the whole matrix. Element 3 keeps the 0 stored by the accepted call before.
    m[3] = kNan;
    EXPECT_FALSE(s->set_matrix(7, m));
    EXPECT_EQ(s->get(7)->matrix[3], 0.0f);
    EXPECT_FALSE(s->set_matrix(1344, {}));
    EXPECT_FALSE(s->set_speed(7, kInf));
    EXPECT_FALSE(s->set_speed(1344, 1.0f));
    // The frame is stored without a range check, so a negative one is accepted, and frame_time
    // moves along with it.
    EXPECT_TRUE(s->set_frame(7, -3));
    EXPECT_EQ(s->get(7)->frame_time, -3.0f);
    EXPECT_FALSE(s->set_frame(1344, 0));
}

// Banks 32 to 74 can be bound, with 1 to 65,536 records. The upper limit matches the scene half of
// an id, whose 16 bits can name scenes 0 to 65,535. Values need only be finite, however large.
TEST(FrontendSprites, BankTimingsAreCheckedWhenBound) {
    const std::vector<FrontendSpriteTiming> good{{1, 0, 1, 1, 0}};
    const struct {
        const char* name;
        std::uint32_t bank;
        std::vector<FrontendSpriteTiming> records;
        bool bound;
    } cases[] = {
        {"bank 32", 32, good, true},
        {"bank 74", 74, good, true},
        {"bank 31", 31, good, false},
        {"bank 75", 75, good, false},
        {"no records", 40, {}, false},
        {"65,536 records", 40, std::vector<FrontendSpriteTiming>(65536), true},
        {"65,537 records", 40, std::vector<FrontendSpriteTiming>(65537), false},
        {"NaN frames", 40, {{kNan, 0, 1, 1, 0}}, false},
        {"infinite width", 40, {{1, 0, kInf, 1, 0}}, false},
        {"NaN first frame", 40, {{1, 0, 1, 1, kNan}}, false},
        {"huge but finite", 40, {{3e38f, -3e38f, 1e20f, 1, -1e30f}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendSprites s;
        EXPECT_EQ(s.bind_timing(c.bank, c.records), c.bound);
        // Filled with 9 so that a lookup that fails can be seen to leave the caller's record as it
        // was.
        FrontendSpriteTiming t{9, 9, 9, 9, 9};
        // Shifting the bank into the high half gives the id of its scene 0. A refused bind must
        // leave nothing to find there.
        EXPECT_EQ(s.bank_scene(c.bank << 16, t), c.bound);
        if (!c.bound) {
            EXPECT_EQ(t.frames, 9.0f);  // untouched when absent
        }
    }
}

// The timing is taken from a scene's last component. Its head holds the size in word 0, width in
// the low half and height in the high half, then the first frame, the frames bound and the second
// value as float bits.
TEST(FrontendSprites, BindReadsEachScenesRootComponent) {
    using namespace velora::test_support;
    SprAniPlan plan;
    for (std::uint32_t i = 0; i < 2; ++i) {
        SprAniScene scene = simple_scene(0, 8, 8, {0, 0, 8, 8});
        // The copy put in front keeps its plain head, so reading the first component instead of
        // the last would give values that fail the checks below.
        scene.components.insert(scene.components.begin(), scene.components[0]);  // a child before the root
        // The halves of the size word are signed 16-bit numbers. For scene 1 the low half is 64 +
        // 1 = 65 and the high half 0xFFFE is -2, which are the width and height expected below.
        scene.components.back().head = {static_cast<std::uint32_t>(64 + i) | 0xFFFE0000u, std::bit_cast<std::uint32_t>(2.0f),
                                        std::bit_cast<std::uint32_t>(30.0f + i), std::bit_cast<std::uint32_t>(0.5f)};
        plan.scenes.push_back(scene);
    }
    GameUiPack pack;
    pack.animation = sprani_body(plan);
    pack.scene_count = 2;
    FrontendSprites s;
    // 43 is 0x2B, a bank that bind_timing accepts elsewhere in these tests. Binding from a pack
    // takes fewer banks: 43 is refused here, while 44 and 68 are taken. A pack with no content is
    // refused even for bank 44.
    EXPECT_FALSE(s.bind(43, pack));
    EXPECT_FALSE(s.bind(44, GameUiPack{}));
    ASSERT_TRUE(s.bind(44, pack));
    FrontendSpriteTiming t;
    ASSERT_TRUE(s.bank_scene(0x2C0001, t));
    EXPECT_EQ(t.frames, 31.0f);
    EXPECT_EQ(t.second, 0.5f);
    EXPECT_EQ(t.width, 65.0f);
    EXPECT_EQ(t.height, -2.0f);
    EXPECT_EQ(t.first, 2.0f);
    // The pack has scenes 0 and 1, so index 2 is the first one absent.
    EXPECT_FALSE(s.bank_scene(0x2C0002, t));
    ASSERT_TRUE(s.bind(68, pack));
    EXPECT_TRUE(s.bank_scene(0x440000, t));

    // A scene whose root says NaN frames is refused as a whole.
    plan.scenes[1].components.back().head[2] = std::bit_cast<std::uint32_t>(kNan);
    pack.animation = sprani_body(plan);
    // A new table is needed, since the earlier one already holds bank 44 and could answer from
    // that. Scene 0 is valid by itself, yet it must not be found after scene 1 has made the bind
    // fail.
    FrontendSprites fresh;
    EXPECT_FALSE(fresh.bind(44, pack));
    EXPECT_FALSE(fresh.bank_scene(0x2C0000, t));
}

// The routines answered by address, on a guest page at 0x10000.
struct Guest {
    // Backs the guest addresses 0x10000 to 0x100FF. The vector must not be resized after the
    // constructor has run, because the mapping refers to its storage.
    std::vector<std::uint8_t> page = std::vector<std::uint8_t>(0x100, 0);
    PcRaceMemory memory;
    // Maps the vector's own bytes, so a word written by a routine through the memory map can be
    // read back with word, and one stored with put is seen by the routine.
    Guest() { memory.map(0x10000, page.data(), page.size()); }
    // The address is a guest address and is not checked: it must lie between 0x10000 and 0x100FC
    // for the four bytes to stay inside the page. The copy by memcpy works at an unaligned address
    // too. The same holds for put.
    std::uint32_t word(std::uint32_t at) const {
        std::uint32_t v;
        std::memcpy(&v, page.data() + (at - 0x10000), 4);
        return v;
    }
    void put(std::uint32_t at, std::uint32_t v) { std::memcpy(page.data() + (at - 0x10000), &v, 4); }
};

// Routine arguments and guest memory are 32-bit words, so floats travel as their bit patterns and
// are compared that way, with no conversion to integer.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Calls routines by address with raw argument words and checks three things: the kind of answer,
// the result word, and what changed in the table or the guest page. A refusal by create still
// counts as answered, with kNone as its result, while bad handles or values given to most setters
// are declined.
TEST(FrontendSpriteRoutines, AnswersByAddress) {
    using A = FrontendSpriteAnswer;
    struct Case {
        const char* name;
        std::uint32_t routine;
        std::vector<std::uint32_t> args;
        A answer;
        // The word starts as 0x12345678 before the call. An unknown routine or missing arguments
        // leave it so, whereas the declined calls in these cases set it to 0.
        std::uint32_t eax;
        // What else the routine left, checked on the table, the slot 64 made
        // first and the guest page.
        bool (*check)(const FrontendSprites&, const Guest&);
    };
    // For cases where the answer and the result word say everything.
    auto none = [](const FrontendSprites&, const Guest&) { return true; };
    const std::vector<Case> cases = {
        {"create", 0x428320, {0x2B0001, 2, 1}, A::answered, 128, [](const FrontendSprites& s, const Guest&) {
             // The 0x77 passed beside the arguments reaches the new slot as its option, and being
             // non-zero it also sets the mark that keeps the sprite running through a pause.
             return s.get(128)->option == 0x77 && s.get(128)->pause_run == 1 && s.get(128)->first_frame == 5.0f;
         }},
        {"create refused", 0x428320, {0x2B0009, 2, 1}, A::answered, kNone, none},
        {"create with frames", 0x428460, {0x2B0001, 2, 1, 6, 0xFFFFFFFF}, A::answered, 128,
         [](const FrontendSprites& s, const Guest&) { return s.get(128)->first_frame == 6.0f && s.get(128)->end_frame == 14.0f; }},
        {"release", 0x4285A0, {64}, A::answered, 0, [](const FrontendSprites& s, const Guest&) { return s.get(64)->in_use == 0; }},
        {"release -1", 0x4285A0, {0xFFFFFFFF}, A::declined, 0, none},
        {"clear", 0x428600, {}, A::answered, 0, [](const FrontendSprites& s, const Guest&) { return s.group_count(1) == 0; }},
        {"hide", 0x428730, {64, 0}, A::answered, 0, [](const FrontendSprites& s, const Guest&) { return s.get(64)->shown == 0; }},
        {"show any non-zero", 0x428730, {64, 9}, A::answered, 0, [](const FrontendSprites& s, const Guest&) { return s.get(64)->shown == 1; }},
        {"control word", 0x428770, {64, 2}, A::answered, 0,
         [](const FrontendSprites& s, const Guest&) { return s.get(64)->control == 2 && s.get(64)->in_use == 1; }},
        {"control word past the table", 0x428770, {1344, 2}, A::declined, 0, none},
        {"matrix from the guest", 0x4287B0, {64, 0x10040}, A::answered, 0,
         [](const FrontendSprites& s, const Guest&) { return s.get(64)->matrix[12] == 12.0f && s.get(64)->matrix[0] == 0.0f; }},
        {"matrix with a NaN", 0x4287B0, {64, 0x10080}, A::declined, 0,
         [](const FrontendSprites& s, const Guest&) { return s.get(64)->matrix[0] == 1.0f; }},
        {"matrix past the table reads nothing", 0x4287B0, {1344, 0xDEAD0000}, A::declined, 0, none},
        {"speed", 0x428800, {64, bits(2.5f)}, A::answered, 0, [](const FrontendSprites& s, const Guest&) { return s.get(64)->speed == 2.5f; }},
        {"NaN speed", 0x428800, {64, bits(kNan)}, A::declined, 0, [](const FrontendSprites& s, const Guest&) { return s.get(64)->speed == 1.0f; }},
        {"frame word", 0x428840, {64}, A::answered, 0, none},
        {"frame word past the table", 0x428840, {5000}, A::answered, 0, none},
        {"status", 0x428880, {64}, A::answered, 1, none},
        {"status of a negative handle", 0x428880, {0x80000000}, A::answered, 0, none},
        {"set frame", 0x4288C0, {64, 3}, A::answered, 0, [](const FrontendSprites& s, const Guest&) { return s.get(64)->frame == 3; }},
        {"set frame past the table", 0x4288C0, {1344, 3}, A::declined, 0, none},
        {"colour", 0x428940, {64, 0xFF0000FF}, A::answered, 0,
         [](const FrontendSprites& s, const Guest&) { return s.get(64)->colour == 0xFF0000FFu && s.get(64)->matrix[14] == 0.0f; }},
        {"half size", 0x4294C0, {0x2B0003, 0x10000, 0x10004}, A::answered, 0,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == bits(50.5f) && g.word(0x10004) == bits(-3.0f); }},
        {"half size of an absent scene", 0x4294C0, {0x2B0009, 0x10000, 0x10004}, A::answered, 0xFFFFFFFF,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == 0x5A5A5A5Au; }},
        {"half size beyond 32 bits", 0x4294C0, {0x2B0004, 0x10000, 0x10004}, A::answered, 0,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == bits(-1073741824.0f); }},
        {"frame range", 0x429780, {0x2B0001, 0x10000, 0x10004}, A::answered, 0,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == 5 && g.word(0x10004) == 14; }},
        {"frame range, second output only", 0x429780, {0x2B0001, 0, 0x10004}, A::answered, 0,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == 0x5A5A5A5Au && g.word(0x10004) == 14; }},
        {"frame range beyond 32 bits", 0x429780, {0x2B0004, 0x10000, 0x10004}, A::answered, 0,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == 0x80000000u && g.word(0x10004) == 0x7FFFFFFFu; }},
        {"frame range of an absent scene", 0x429780, {0x2B0009, 0x10000, 0x10004}, A::answered, 0,
         [](const FrontendSprites&, const Guest& g) { return g.word(0x10000) == 0x5A5A5A5Au; }},
        {"a draw routine is the router's", 0x4289B0, {64}, A::unknown_routine, 0x12345678, none},
        {"too few words", 0x428460, {0x2B0001, 2, 1}, A::missing_arguments, 0x12345678, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half size truncates to an integer before halving: 101.7 becomes 101 and gives 50.5, and
        // -6.5 becomes -6 and gives -3. A value that does not fit in 32 bits becomes 0x80000000,
        // so a width of 5e9 gives -2^31 / 2 = -1073741824. The frame range converts the frames
        // bound first and subtracts 1 afterwards, so 3e9 ends as 0x80000000 - 1 = 0x7FFFFFFF.
        FrontendSprites s;
        // Scenes 0x2B0001 (ten frames from 5) and 0x2B0003 (101.7 x -6.5),
        // 0x2B0004 whose values pass 2^31.
        ASSERT_TRUE(s.bind_timing(0x2B, {{4, 0, 64, 48, 0},
                                         {15, 0, 32, 32, 5},
                                         {1, 0, 16, 16, 0},
                                         {1, 0, 101.7f, -6.5f, 0},
                                         {3e9f, 0, 5e9f, 1, -3e9f}}));
        // Takes handle 64, the slot most cases act on. Being in group 1, it leaves group 2 empty,
        // which is why the create cases answer 128.
        ASSERT_EQ(s.create(0x2B0000, 1, 0, -1, -1, false, 0), 64u);
        Guest g;
        // Marks the two output words at 0x10000 and 0x10004. One that still reads 0x5A5A5A5A was
        // not written.
        std::fill(g.page.begin(), g.page.begin() + 8, 0x5A);
        // Element 12 alone is non-zero, so a copy with rows and columns swapped would put the 12
        // in element 3 and fail the check.
        for (std::uint32_t i = 0; i < 16; ++i) g.put(0x10040 + 4 * i, bits(i == 12 ? 12.0f : 0.0f));
        // A second matrix with a NaN at element 7, well past the start, so the refusal depends on
        // all elements up to there being examined.
        for (std::uint32_t i = 0; i < 16; ++i) g.put(0x10080 + 4 * i, bits(i == 7 ? kNan : 1.0f));
        std::uint32_t eax = 0x12345678;
        EXPECT_EQ(frontend_sprite_call(s, c.routine, c.args.data(), c.args.size(), 0x77, g.memory, eax), c.answer);
        EXPECT_EQ(eax, c.eax);
        EXPECT_TRUE(c.check(s, g));
    }
}

// A routine that takes words, given a count but no words, is missing its
// arguments and leaves the answer word; one that takes none runs.
TEST(FrontendSpriteRoutines, ACountWithoutWordsIsMissingArguments) {
    using A = FrontendSpriteAnswer;
    FrontendSprites s;
    ASSERT_TRUE(s.bind_timing(0x2B, {{4, 0, 64, 48, 0}}));
    ASSERT_EQ(s.create(0x2B0000, 1, 0, -1, -1, false, 0), 64u);
    Guest g;
    std::uint32_t eax = 0x12345678;
    // The count claims one word but the pointer is null. The call must notice this before reading
    // the handle, and slot 64 must stay in use.
    EXPECT_EQ(frontend_sprite_call(s, 0x4285A0, nullptr, 1, 0x77, g.memory, eax), A::missing_arguments);
    EXPECT_EQ(eax, 0x12345678u);
    EXPECT_EQ(s.get(64)->in_use, 1);
    // Clear takes no arguments, so neither the null pointer nor the count of 4 may stop it or be
    // read through.
    EXPECT_EQ(frontend_sprite_call(s, 0x428600, nullptr, 4, 0x77, g.memory, eax), A::answered);
    EXPECT_EQ(s.group_count(1), 0u);
}

// The draw of a sprite by translated code joins the frontend layer's icons
// only at a depth up to 20, a frame that is not negative and a finite place.
TEST(FrontendSpriteRoutines, ASpriteDrawTakesOnlyWhatTheLayerCanShow) {
    struct Case {
        const char* name;
        std::uint32_t depth, frame;
        float x, y;
        bool drawn;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The limits are tested from both sides: depth 20 is taken and 21 refused, and the frame word
    // is read as signed, so 0x7FFFFFFF is the highest frame while 0x80000000 is negative.
    const Case cases[] = {
        {"depth 20, frame 0", 20, 0, -12.5f, 40.25f, true},
        {"depth 21", 21, 0, -12.5f, 40.25f, false},
        {"the highest frame", 3, 0x7FFFFFFF, -12.5f, 40.25f, true},
        {"a negative frame", 3, 0x80000000, -12.5f, 40.25f, false},
        {"x not a number", 3, 1, kNan, 40.25f, false},
        {"y infinite", 3, 1, -12.5f, -inf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendWindowIcon icon;
        // A marker that a refused draw has to leave in place.
        icon.scene = 0x5A5A;
        // The id splits as elsewhere: 0x2C013A gives tag 0x2C from the high half and scene 0x013A
        // from the low half. The position is passed as float bits.
        EXPECT_EQ(frontend_sprite_draw_429530(0x2C013A, bits(c.x), bits(c.y), c.depth, c.frame, icon), c.drawn);
        EXPECT_EQ(icon.scene, c.drawn ? 0x013A : 0x5A5A);
        if (!c.drawn) continue;
        EXPECT_EQ(icon.tag, 0x2C);
        EXPECT_EQ(icon.x, c.x);
        EXPECT_EQ(icon.y, c.y);
    }
}

TEST(FrontendSpriteRoutines, UnmappedGuestAddressesRaiseTheMapsError) {
    FrontendSprites s;
    ASSERT_TRUE(s.bind_timing(0x2B, {{4, 0, 64, 48, 0}}));
    Guest g;
    std::uint32_t eax = 0;
    // Handle 0 is inside the table, so the routine goes on to read the matrix and meets the
    // unmapped address. With handle 1344 the case table above expects a plain decline even for a
    // bad address, so the handle must be checked before guest memory is touched.
    const std::uint32_t matrix[] = {0, 0x900000};
    EXPECT_THROW(frontend_sprite_call(s, 0x4287B0, matrix, 2, 0, g.memory, eax), PcRaceUnmapped);
    // The scene exists and the first output address is mapped; only the second is not. The error
    // must come out of the call instead of the write being skipped.
    const std::uint32_t half[] = {0x2B0000, 0x10000, 0x900000};
    EXPECT_THROW(frontend_sprite_call(s, 0x4294C0, half, 3, 0, g.memory, eax), PcRaceUnmapped);
}

// A corner is taken relative to the scene's centre, multiplied by the matrix as a row vector, then
// moved to the canvas centre (320, 240). For the scale row, (64 - 32) * 2 + 320 = 384 and (48 -
// 24) * 3 + 240 = 312. In the quarter turn (32, 0) becomes (0, 32), giving (320, 272); treating it
// as a column vector would give y = 208.
TEST(FrontendSpriteTransform, CornersFromTheCanvasCentreThroughTheMatrix) {
    const struct {
        const char* name;
        std::array<float, 16> matrix;
        float width, height;
        float x, y;          // a corner of the draw
        float want_x, want_y;
    } cases[] = {
        {"identity on the full canvas", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 640, 480, 17, 33, 17, 33},
        {"a small scene is centred", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 64, 48, 0, 0, 288, 216},
        {"translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -252, 188, 5, 1}, 64, 48, 32, 24, 68, 428},
        {"scale", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 64, 48, 64, 48, 384, 312},
        {"quarter turn, row vectors", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 64, 48, 64, 24, 320, 272},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendSprite s;
        s.matrix = c.matrix;
        GameUiDraw d;
        // All four corners get the same point and the last one is checked, so a transform that
        // stopped before the fourth corner would fail.
        for (std::size_t i = 0; i < 4; ++i) {
            d.corners[2 * i] = c.x;
            d.corners[2 * i + 1] = c.y;
        }
        frontend_sprite_transform(d, s, c.width, c.height);
        EXPECT_EQ(d.corners[6], c.want_x);
        EXPECT_EQ(d.corners[7], c.want_y);
    }
}

TEST(FrontendGlyphs, TheLayerIsThePriorityClampedTo0Through20) {
    // The two ends of the 32-bit range are included because the priority is signed and the layer
    // is not: a conversion made before clamping would turn a negative priority into a large number
    // and give 20 instead of 0.
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {std::numeric_limits<std::int32_t>::min(), 0}, {-1, 0}, {0, 0}, {7, 7}, {20, 20}, {21, 20},
        {std::numeric_limits<std::int32_t>::max(), 20},
    };
    for (auto [priority, layer] : cases) {
        FrontendGlyph glyph;
        glyph.layer = priority;
        EXPECT_EQ(frontend_glyph_layer(glyph), layer) << priority;
    }
}

// A glyph's quad on a 64 x 32 atlas: the texel rectangle it shows (an axis
// whose edges are both 0 spans the atlas; a cell wider than two texels
// loses its last column; y counted up from the atlas's bottom row, the
// higher edge shown at the top), and the refusals, which leave the quad
// as it was.
TEST(FrontendGlyphs, TheQuadShowsTheCellsTexelsAndRefusesWhatLeavesTheAtlas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::int32_t x0, y0, x1, y1;
        float scale_x, scale_y, x, y;
        std::uint32_t width, height;  // the atlas
        bool accepted;
        float u0, u1, v_top, v_bottom;  // in texels
    };
    // For the first row, the cell 8 to 16 is 8 texels wide and drops its last column, leaving u 8
    // to 15. Rows count from the bottom of the 32-high atlas, so y 4 becomes v 32 - 4 = 28 at the
    // quad's top and y 12 becomes 20 at its bottom. In the last row the scales are finite but 7
    // texels * 1e38 exceeds the largest float, so the computed size has to be checked as well as
    // the inputs.
    const Case cases[] = {
        {"a cell", 8, 4, 16, 12, 1, 1, 100, 50, 64, 32, true, 8, 15, 28, 20},
        {"the whole atlas", 0, 0, 0, 0, 1, 1, 0, 0, 64, 32, true, 0, 63, 32, 0},
        {"a cell two texels wide keeps both", 4, 4, 6, 12, 1, 1, 0, 0, 64, 32, true, 4, 6, 28, 20},
        {"a cell three texels wide loses one", 4, 4, 7, 12, 1, 1, 0, 0, 64, 32, true, 4, 6, 28, 20},
        {"x edges only: all rows", 4, 0, 10, 0, 1, 1, 0, 0, 64, 32, true, 4, 9, 32, 0},
        {"y edges only: all columns", 0, 2, 0, 30, 2, 0.5f, 0, 0, 64, 32, true, 0, 63, 30, 2},
        {"the atlas's own edges", 0, 0, 64, 32, 1, 1, 0, 0, 64, 32, true, 0, 63, 32, 0},
        {"no atlas width", 8, 4, 16, 12, 1, 1, 0, 0, 0, 32, false, 0, 0, 0, 0},
        {"no atlas height", 8, 4, 16, 12, 1, 1, 0, 0, 64, 0, false, 0, 0, 0, 0},
        {"x not a number", 8, 4, 16, 12, 1, 1, nan, 0, 64, 32, false, 0, 0, 0, 0},
        {"y infinite", 8, 4, 16, 12, 1, 1, 0, inf, 64, 32, false, 0, 0, 0, 0},
        {"x scale not a number", 8, 4, 16, 12, nan, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"y scale infinite", 8, 4, 16, 12, 1, inf, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"x scale 0", 8, 4, 16, 12, 0, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"y scale 0", 8, 4, 16, 12, 1, 0, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"y scale negative", 8, 4, 16, 12, 1, -1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"left of the atlas", -1, 4, 16, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"right of the atlas", 8, 4, 65, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"above the atlas", 8, 4, 16, 33, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"below the atlas", 8, -1, 16, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"no columns", 8, 4, 8, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"columns reversed", 9, 4, 8, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"no rows", 8, 12, 16, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"rows reversed", 8, 20, 16, 12, 1, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
        {"a size past the float range", 8, 4, 16, 12, 1e38f, 1, 0, 0, 64, 32, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendGlyph glyph;
        glyph.cell_x0 = c.x0;
        glyph.cell_y0 = c.y0;
        glyph.cell_x1 = c.x1;
        glyph.cell_y1 = c.y1;
        glyph.scale_x = c.scale_x;
        glyph.scale_y = c.scale_y;
        glyph.x = c.x;
        glyph.y = c.y;
        glyph.colour = 0x80FF4020;
        // Only the dimensions are filled in, which is all the quad is computed from here; no texel
        // data is needed.
        GameUiTexture texture;
        texture.width = c.width;
        texture.height = c.height;
        std::array<MeshPreviewVertex, 4> quad{};
        // A marker in the four vertices, so a refusal that had already written part of the quad
        // would show.
        for (auto& v : quad) v.u = 7.0f;
        ASSERT_EQ(frontend_glyph_quad(glyph, texture, quad), c.accepted);
        if (!c.accepted) {
            for (const auto& v : quad) EXPECT_EQ(v.u, 7.0f);
            continue;
        }
        // Corners: top left, top right, bottom right, bottom left.
        EXPECT_EQ(quad[0].u, c.u0 / 64.0f);
        EXPECT_EQ(quad[1].u, c.u1 / 64.0f);
        EXPECT_EQ(quad[2].u, c.u1 / 64.0f);
        EXPECT_EQ(quad[3].u, c.u0 / 64.0f);
        // The top edge has the larger v: 28 / 32 against 20 / 32 for the first row. Swapping the
        // two would show the glyph upside down.
        EXPECT_EQ(quad[0].v, c.v_top / 32.0f);
        EXPECT_EQ(quad[1].v, c.v_top / 32.0f);
        EXPECT_EQ(quad[2].v, c.v_bottom / 32.0f);
        EXPECT_EQ(quad[3].v, c.v_bottom / 32.0f);
        // The canvas's top left corner is the 4:3 area's, the size the
        // texels times the scales.
        const float width = (c.u1 - c.u0) * c.scale_x, height = (c.v_top - c.v_bottom) * c.scale_y;
        // The 640 x 480 canvas covers x from -0.675 to 0.675 and y from 0.9 down to -0.9. A glyph
        // at x 100, y 50 starts at 100 / 640 * 1.35 - 0.675 = -0.4640625 and 0.9 - 50 / 480 * 1.8
        // = 0.7125.
        EXPECT_FLOAT_EQ(quad[0].x, c.x / 640.0f * 1.35f - 0.675f);
        EXPECT_FLOAT_EQ(quad[0].y, 0.9f - c.y / 480.0f * 1.8f);
        // A tolerance is needed because subtracting two rounded corner positions does not give the
        // exact width.
        EXPECT_NEAR(quad[1].x - quad[0].x, width / 640.0f * 1.35f, 1e-6);
        EXPECT_NEAR(quad[0].y - quad[3].y, height / 480.0f * 1.8f, 1e-6);
        // Exact equality, as the corners on a shared edge must hold the same value for the quad to
        // stay a true rectangle.
        EXPECT_EQ(quad[2].x, quad[1].x);
        EXPECT_EQ(quad[3].x, quad[0].x);
        EXPECT_EQ(quad[1].y, quad[0].y);
        EXPECT_EQ(quad[2].y, quad[3].y);
        for (const auto& v : quad) {
            // The colour 0x80FF4020 is read as alpha, red, green, blue from the high byte down:
            // 0x80 is 128, 0xFF gives 1.0, 0x40 is 64 and 0x20 is 32.
            EXPECT_EQ(v.a, 128.0f / 255.0f);
            EXPECT_EQ(v.r, 1.0f);
            EXPECT_EQ(v.g, 64.0f / 255.0f);
            EXPECT_EQ(v.b, 32.0f / 255.0f);
            EXPECT_EQ(v.z, 0.0f);
        }
    }
}

TEST(FrontendListImages, LayerIsTheNinthArgumentAndAnEmptyBankDrawsNothing) {
    FrontendListImage image;
    // The layer is kept as float bits in the argument word, so 3.5 must come back exactly and not
    // as a converted integer.
    image.args[8] = bits(3.5f);
    EXPECT_EQ(image.layer(), 3.5f);
    FrontendImageBank bank;
    std::string error;
    // The failed load leaves the bank without header or textures, and that same bank is then used
    // for the draws below.
    EXPECT_FALSE(load_frontend_image_bank("/nonexistent/images.bin", bank, &error));
    EXPECT_EQ(error, "cannot open image bank");
    std::array<MeshPreviewVertex, 4> quad{};
    unsigned int texture = 7;
    // Covers both drawing routines, the placed bank image and the stretched one. Each must refuse
    // the empty bank and leave the texture number at 7.
    for (const std::uint32_t routine : {0x42D280u, 0x42D300u}) {
        image.routine = routine;
        EXPECT_FALSE(frontend_image_quad(image, bank, quad, texture)) << std::hex << routine;
        EXPECT_EQ(texture, 7u);
    }
}

}  // namespace
