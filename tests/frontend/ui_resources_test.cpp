// The UI resource service on 160-byte records: the constructor's bytes,
// configure and commit onto the sprite table, the matrix, the moves and
// their steps, the tick, and every refusal with the address it leaves.
#include "frontend/frontend_ui_resources.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;

constexpr u32 kNone = 0xFFFFFFFF;
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The service takes floats as raw 32-bit words, so arguments are converted by bit pattern and not
// by value: bits(1.0f) is 0x3F800000, not 1.
u32 bits(float f) { return std::bit_cast<u32>(f); }

// One resource record with a UI and a two-scene sprite bank. The buffer has 8 bytes more than the
// 160 of the view, so a comparison of the whole array also notices a write past the record.
struct Rig {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    std::array<std::uint8_t, 168> bytes{};

    Rig() {
        // Bank 0x2B: scene 0 of ten frames from 0, scene 1 of four frames.
        EXPECT_TRUE(sprites->bind_timing(0x2B, {{10, 0, 64, 48, 0}, {4, 0, 32, 32, 0}}));
        ui.sprites = sprites.get();
        // An arbitrary value that can be recognised again: created sprites carry it in their
        // option field.
        ui.owner = 0x77;
        // Half a unit per step is exact in binary, which lets the tests compare most moved values
        // with plain equality.
        ui.step = 0.5f;
        EXPECT_TRUE(title_ui_resource_construct_465160(bytes.data(), 160));
    }
    Bytes view() { return Bytes(bytes.data(), 160); }
    u32 word(std::size_t o) const {
        u32 v;
        std::memcpy(&v, bytes.data() + o, 4);
        return v;
    }
    float f(std::size_t o) const { return std::bit_cast<float>(word(o)); }
    void put(std::size_t o, u32 v) { std::memcpy(bytes.data() + o, &v, 4); }
    bool call(u32 routine, std::vector<u32> words = {}) {
        u32 result = 0;
        return ui.call(routine, view(), words.data(), words.size(), result);
    }
    // The result starts at 0xDEAD, so a routine that succeeds without writing its answer cannot
    // pass for 0 or 1.
    u32 answer(u32 routine) {
        u32 result = 0xDEAD;
        EXPECT_TRUE(ui.call(routine, view(), nullptr, 0, result));
        return result;
    }
    // Configure and commit scene 0 of bank 0x2B.
    void start(u32 mode = 1, float x = 10.0f, float y = -20.0f) {
        // The eleven words are token, first and last frame, group, play mode, x, y, scale x, scale
        // y, speed and one more that is 0 throughout. Frames of kNone set no range.
        ASSERT_TRUE(call(0x465860, {0x2B0000, kNone, kNone, 6, mode, bits(x), bits(y), bits(2.0f), bits(3.0f),
                                    bits(1.0f), 0}));
        ASSERT_TRUE(call(0x465970));
        // The handle at offset 8 stays kNone until the commit creates the sprite, so the tests
        // that save it need this check.
        ASSERT_NE(word(8), kNone);
    }
    void frames(int n) {
        // Advances the sprite table only. The record learns that its sprite has ended when it is
        // asked or ticked afterwards.
        for (int i = 0; i < n; ++i) sprites->tick({1, 0, 0});
    }
};

TEST(UiResource, ConstructorImage) {
    std::array<std::uint8_t, 170> bytes;
    bytes.fill(0xAB);
    ASSERT_TRUE(title_ui_resource_construct_465160(bytes.data(), 160));
    std::array<std::uint8_t, 160> expected{};
    auto put = [&](std::size_t o, u32 v) { std::memcpy(expected.data() + o, &v, 4); };
    put(0x08, kNone);
    put(0x0C, kNone);
    put(0x10, kNone);
    put(0x18, 1);
    // Six floats of 1: the current scale at 0x64 to 0x6C and the target scale at 0x70 to 0x78.
    // Equal values mean there is no move to make.
    for (std::size_t o = 0x64; o <= 0x78; o += 4) put(o, bits(1.0f));
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), 160), 0);
    for (std::size_t i = 160; i < 170; ++i) EXPECT_EQ(bytes[i], 0xAB);

    // Through the service as well, over a resource that held a sprite.
    Rig r;
    r.start();
    // The handle now reads 0x5A5A5A5A. The constructor has to overwrite it without trying to
    // release it, which the error of 0 below confirms.
    r.bytes.fill(0x5A);
    EXPECT_TRUE(r.call(0x465160));
    EXPECT_EQ(std::memcmp(r.bytes.data(), expected.data(), 160), 0);
    EXPECT_EQ(r.ui.error, 0u);
}

TEST(UiResource, ConstructorRefusals) {
    std::array<std::uint8_t, 159> bytes;
    bytes.fill(0x11);
    EXPECT_FALSE(title_ui_resource_construct_465160(bytes.data(), bytes.size()));
    EXPECT_FALSE(title_ui_resource_construct_465160(nullptr, 160));
    for (auto b : bytes) EXPECT_EQ(b, 0x11);
}

TEST(UiResource, ConfigurePlayModeThreeAndCommit) {
    Rig r;
    r.bytes.fill(0x5A);
    // Configure releases the sprite named at offset 8 before it writes the record. The fill would
    // leave a meaningless handle there, so it is set to no sprite first.
    r.put(8, kNone);
    ASSERT_TRUE(r.call(0x465860, {0x2B0000, 2, 7, 6, 3, bits(10.0f), bits(-20.0f), bits(2.0f), bits(3.0f),
                                  bits(-1.0f), 0}));
    EXPECT_EQ(r.word(0x00), 0x2B0000u);
    EXPECT_EQ(r.word(0x04), kNone);
    EXPECT_EQ(r.word(0x08), kNone);
    EXPECT_EQ(r.word(0x0C), 2u);
    EXPECT_EQ(r.word(0x10), 7u);
    EXPECT_EQ(r.word(0x14), 6u);
    EXPECT_EQ(r.word(0x18), 1u);  // play mode 3 is stored as 1 ...
    EXPECT_EQ(r.word(0x1C), 1u);  // ... with the end watch set
    EXPECT_EQ(r.word(0x20), 0u);
    EXPECT_EQ(r.word(0x24), 0u);
    EXPECT_EQ(r.f(0x3C), -1.0f);
    // Position is stored twice, as the current value at 0x40 and as the move's target at 0x4C.
    // Configure sets both, so the record starts at rest.
    EXPECT_EQ(r.f(0x40), 10.0f);
    EXPECT_EQ(r.f(0x4C), 10.0f);
    EXPECT_EQ(r.f(0x44), -20.0f);
    EXPECT_EQ(r.f(0x50), -20.0f);
    EXPECT_EQ(r.word(0x48), 0u);
    EXPECT_EQ(r.f(0x64), 2.0f);
    EXPECT_EQ(r.f(0x70), 2.0f);
    EXPECT_EQ(r.f(0x68), 3.0f);
    EXPECT_EQ(r.f(0x74), 3.0f);
    EXPECT_EQ(r.f(0x6C), 1.0f);
    EXPECT_EQ(r.f(0x78), 1.0f);
    EXPECT_EQ(r.word(0x88), 0u);
    EXPECT_EQ(r.word(0x8C), 0u);
    EXPECT_EQ(r.word(0x9C), 0u);

    ASSERT_TRUE(r.call(0x465970));
    const u32 handle = r.word(8);
    ASSERT_LT(handle, 1344u);
    // The group word 6 decides where the sprite goes: its handle lies between 384 and 447.
    EXPECT_EQ(handle / 64, 6u);
    const FrontendSprite* s = r.sprites->get(handle);
    EXPECT_EQ(s->token, 0x2B0000u);
    EXPECT_EQ(s->control, 1u);
    EXPECT_EQ(s->option, 0x77u);
    EXPECT_EQ(s->first_frame, 2.0f);
    EXPECT_EQ(s->end_frame, 7.0f);
    EXPECT_EQ(s->speed, -1.0f);
    // The scale sits on the diagonal and the position in elements 12 to 14, so the commit already
    // places the sprite without waiting for a tick.
    EXPECT_EQ(s->matrix, (std::array<float, 16>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, -20, 0, 1}));
    EXPECT_EQ(r.ui.error, 0u);

    // Configuring again releases the sprite.
    ASSERT_TRUE(r.call(0x465860, {0x2B0001, kNone, kNone, 6, 0, 0, 0, bits(1.0f), bits(1.0f), bits(1.0f), 0}));
    EXPECT_EQ(r.sprites->get(handle)->in_use, 0);
    EXPECT_EQ(r.word(8), kNone);
}

TEST(UiResource, ResetAndReady) {
    Rig r;
    EXPECT_EQ(r.answer(0x4652E0), 1u);  // no sprite
    r.start();
    const u32 handle = r.word(8);
    EXPECT_EQ(r.answer(0x4652E0), 0u);  // playing
    // The scene has ten frames and plays at speed 1, so twelve ticks are enough to run past its
    // end.
    r.frames(12);
    EXPECT_EQ(r.answer(0x4652E0), 1u);  // ended
    EXPECT_TRUE(r.call(0x465250));
    EXPECT_EQ(r.word(8), kNone);
    EXPECT_EQ(r.sprites->get(handle)->in_use, 0);

    // A resource of a numeric display is never ready and owns no sprite.
    r.start();
    const u32 kept = r.word(8);
    // A nonzero word at 0x24 marks the numeric kind. Reset then only forgets the handle, and the
    // sprite it named stays in use for whoever owns it.
    r.put(0x24, 2);
    r.frames(12);
    EXPECT_EQ(r.answer(0x4652E0), 0u);
    EXPECT_TRUE(r.call(0x465250));
    EXPECT_EQ(r.word(8), kNone);
    EXPECT_EQ(r.sprites->get(kept)->in_use, 1);
}

TEST(UiResource, FinalizeMatrix) {
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::array<float, 16> placed{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, -20, 5, 1};
    // Scale 2, 3, 4 on the diagonal and position 10, -20, 5 in the last row, built from start()
    // and the z values written below.
    const struct {
        const char* name;
        u32 kind, followed;
        float scale_z;
        // The numeric kind and the missing sprite succeed and do nothing. A missing table, a
        // followed matrix and a scale that is not finite are refused, and the sprite's matrix
        // stays as it was.
        bool with_sprite;
        bool ok;
        std::array<float, 16> matrix;
        bool table = true;  // the UI record holds the sprite table
    } cases[] = {
        {"sprite", 0, 0, 4.0f, true, true, placed},
        {"no sprite table", 0, 0, 4.0f, true, false, identity, false},
        {"numeric display left alone", 1, 0, 4.0f, true, true, identity},
        {"no sprite", 0, 0, 4.0f, false, true, identity},
        {"matrix taken from elsewhere", 0, 1, 4.0f, true, false, identity},
        {"scale not finite", 0, 0, kNan, true, false, identity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.start();
        const u32 handle = r.word(8);
        // The commit has already placed the sprite. Going back to the identity makes it visible
        // whether this call wrote the matrix.
        r.sprites->get(handle)->matrix = identity;
        r.put(0x48, bits(5.0f));
        r.put(0x6C, bits(c.scale_z));
        r.put(0x24, c.kind);
        r.put(0x9C, c.followed);
        if (!c.with_sprite) r.put(8, kNone);
        if (!c.table) r.ui.sprites = nullptr;
        EXPECT_EQ(r.call(0x4656B0), c.ok);
        EXPECT_EQ(r.ui.error, c.ok ? 0u : 0x4656B0u);
        // The table is read through the rig's own pointer, which still holds it in the row where
        // the UI's pointer was cleared.
        EXPECT_EQ(r.sprites->get(handle)->matrix, c.matrix);
    }
}

TEST(UiResource, Moves) {
    // Step 0.5; each row starts a move from (10, -20) for the position and
    // (2, 3) for the scale and takes steps.
    const struct {
        const char* name;
        u32 start, step;
        float x, y, duration;
        u32 reset;
        std::vector<std::array<float, 2>> after;  // the values after each step
        int arrives;                              // the step the move ends on, -1 never
    } cases[] = {
        {"position over 2", 0x4653C0, 0x465590, 20.0f, -40.0f, 2.0f, 0,
         {{12.5f, -25.0f}, {15.0f, -30.0f}, {17.5f, -35.0f}, {20.0f, -40.0f}}, 3},
        {"position passes the target", 0x4653C0, 0x465590, 11.0f, -21.0f, 0.3f, 0, {{11.0f, -21.0f}}, 0},
        {"position duration 0 jumps", 0x4653C0, 0x465590, 100.0f, 50.0f, 0.0f, 0, {{100.0f, 50.0f}}, 0},
        {"one coordinate still", 0x4653C0, 0x465590, 10.0f, -19.0f, 1.0f, 0, {{10.0f, -19.5f}, {10.0f, -19.0f}}, 1},
        {"scale over 1", 0x465310, 0x465460, 4.0f, 1.0f, 1.0f, 0, {{3.0f, 2.0f}, {4.0f, 1.0f}}, 1},
        {"scale duration 0 jumps", 0x465310, 0x465460, 0.35f, 0.35f, 0.0f, 0, {{0.35f, 0.35f}}, 0},
        {"position arrives and resets", 0x4653C0, 0x465590, 10.5f, -20.5f, 0.5f, 1, {{10.5f, -20.5f}}, 0},
        {"scale arrives and resets", 0x465310, 0x465460, 3.0f, 4.0f, 0.5f, 1, {{3.0f, 4.0f}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.start();
        const u32 handle = r.word(8);
        const bool position = c.start == 0x4653C0;
        // Position and scale use the same layout at different offsets: value, target, moving flag
        // and reset flag. The other move's flag is checked as well, so that starting one does not
        // start both.
        const std::size_t value = position ? 0x40 : 0x64, target = position ? 0x4C : 0x70;
        const std::size_t moving = position ? 0x88 : 0x8C, other = position ? 0x8C : 0x88;
        ASSERT_TRUE(r.call(c.start, {bits(c.x), bits(c.y), bits(c.duration), c.reset}));
        EXPECT_EQ(r.f(target), c.x);
        EXPECT_EQ(r.f(target + 4), c.y);
        EXPECT_EQ(r.word(moving), 1u);
        EXPECT_EQ(r.word(other), 0u);
        EXPECT_EQ(r.word(position ? 0x90 : 0x94), c.reset);
        // With duration 0 there is no division. The value jumps when the move starts, yet the
        // moving flag stays 1 until the first step clears it.
        if (c.duration == 0.0f) {
            EXPECT_EQ(r.f(value), c.x);
            EXPECT_EQ(r.f(value + 4), c.y);
        }
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(r.call(c.step));
            EXPECT_EQ(r.f(value), c.after[i][0]);
            EXPECT_EQ(r.f(value + 4), c.after[i][1]);
            // The flag drops only when both coordinates have arrived. In the row with x standing
            // still, x is at its target from the start and the move still lasts until y gets
            // there.
            EXPECT_EQ(r.word(moving), static_cast<int>(i) >= c.arrives ? 0u : 1u);
        }
        // z is not moved.
        EXPECT_EQ(r.f(value + 8), position ? 0.0f : 1.0f);
        // The reset flag releases the sprite in the same step that reaches the target, so the
        // record must not be used as if it still held one.
        if (c.reset != 0) {
            EXPECT_EQ(r.word(8), kNone);
            EXPECT_EQ(r.sprites->get(handle)->in_use, 0);
        } else {
            EXPECT_EQ(r.word(8), handle);
        }
        // A step after the end changes nothing.
        const auto before = r.bytes;
        ASSERT_TRUE(r.call(c.step));
        EXPECT_EQ(r.bytes, before);
        EXPECT_EQ(r.ui.error, 0u);
    }
}

TEST(UiResource, TickRunsTheMoveAndTheMatrix) {
    Rig r;
    r.start();
    const u32 handle = r.word(8);
    ASSERT_TRUE(r.call(0x4653C0, {bits(20.0f), bits(-40.0f), bits(2.0f), 0}));
    ASSERT_TRUE(r.call(0x4659F0));
    EXPECT_EQ(r.f(0x40), 12.5f);
    // The tick moves the position before it builds the matrix, so the sprite shows 12.5 in the
    // same tick and does not lag one behind.
    EXPECT_EQ(r.sprites->get(handle)->matrix[12], 12.5f);
    EXPECT_EQ(r.sprites->get(handle)->matrix[13], -25.0f);
    // Paused: nothing moves.
    r.put(0x20, 1);
    ASSERT_TRUE(r.call(0x4659F0));
    EXPECT_EQ(r.f(0x40), 12.5f);
    EXPECT_EQ(r.ui.error, 0u);
}

TEST(UiResource, TickEndsAPlayOnceSpriteAndStartsTheFollowOn) {
    Rig r;
    // Mode 3 is stored as play mode 1 with the end watch on. That watch is what makes the tick
    // look for the end of the sprite.
    r.start(3);
    const u32 handle = r.word(8);
    r.put(0x2C, 1);
    // The words at 0x30, 0x34 and 0x38 describe the next animation and come back below as first
    // frame 1, end frame 2 and speed 0.5.
    r.put(0x30, 1);
    r.put(0x34, 2);
    r.put(0x38, bits(0.5f));
    ASSERT_TRUE(r.call(0x4659F0));
    EXPECT_EQ(r.word(8), handle);  // still playing
    r.frames(12);
    ASSERT_TRUE(r.call(0x4659F0));
    const u32 next = r.word(8);
    ASSERT_LT(next, 1344u);
    EXPECT_NE(next, handle);
    // The finished sprite is released when the next one starts, so the record holds one sprite at
    // a time.
    EXPECT_EQ(r.sprites->get(handle)->in_use, 0);
    const FrontendSprite* s = r.sprites->get(next);
    EXPECT_EQ(s->first_frame, 1.0f);
    EXPECT_EQ(s->end_frame, 2.0f);
    EXPECT_EQ(s->control, 0u);
    EXPECT_EQ(s->speed, 0.5f);
    EXPECT_EQ(r.word(0x18), 0u);
    EXPECT_EQ(r.ui.error, 0u);
}

TEST(UiResource, Refusals) {
    const struct {
        const char* name;
        u32 routine;
        std::size_t view;
        std::vector<u32> words;
        // Sends a null pointer together with the correct count, so that the pointer check is
        // tested apart from the count check.
        bool null_words;
        u32 error;
    } cases[] = {
        {"construct on 159 bytes", 0x465160, 159, {}, false, 0x465160},
        {"commit on 159 bytes", 0x465970, 159, {}, false, 0x465970},
        {"finalize on 159 bytes", 0x4656B0, 159, {}, false, 0x4656B0},
        {"configure with ten words", 0x465860, 160, std::vector<u32>(10, 0), false, 0x465860},
        {"configure without words", 0x465860, 160, std::vector<u32>(11, 0), true, 0x465860},
        {"move with three words", 0x4653C0, 160, {0, 0, 0}, false, 0x4653C0},
        {"scale with three words", 0x465310, 160, {0, 0, 0}, false, 0x465310},
        {"move to NaN", 0x4653C0, 160, {bits(kNan), 0, 0, 0}, false, 0x4653C0},
        {"scale to infinity", 0x465310, 160, {0, bits(kInf), bits(1.0f), 0}, false, 0x465310},
        {"move over NaN", 0x4653C0, 160, {0, 0, bits(kNan), 0}, false, 0x4653C0},
        {"move with no speed to move by", 0x4653C0, 160, {bits(3e38f), 0, bits(1e-38f), 0}, false, 0x4653C0},
        {"copy is not served", 0x465200, 160, {0}, false, 0x465200},
        {"colour is not served", 0x465770, 160, {0}, false, 0x465770},
        {"numeric draw is not served", 0x465AA0, 160, {}, false, 0x465AA0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.ui.error = 0;
        // From -3e38 to 3e38 the distance is 6e38, beyond the largest float of about 3.4e38. The
        // inputs of that row are finite, but the speed made from them is not, and the move must be
        // refused before anything is stored.
        r.put(0x40, bits(-3e38f));
        const auto before = r.bytes;
        u32 result = 0xDEAD;
        EXPECT_FALSE(r.ui.call(c.routine, Bytes(r.bytes.data(), c.view), c.null_words ? nullptr : c.words.data(),
                               c.words.size(), result));
        EXPECT_EQ(r.ui.error, c.error);
        EXPECT_EQ(r.bytes, before);
    }
}

TEST(UiResource, NestedRefusalsAndEarlierErrors) {
    // A commit without a sprite table leaves the creation's address.
    Rig r;
    // Frames 1 and 2 are given, so the commit uses the creation with a frame range, 0x428460.
    // Without a range the creation is 0x428320.
    ASSERT_TRUE(r.call(0x465860, {0x2B0000, 1, 2, 6, 1, 0, 0, bits(1.0f), bits(1.0f), bits(1.0f), 0}));
    r.ui.sprites = nullptr;
    EXPECT_FALSE(r.call(0x465970));
    EXPECT_EQ(r.ui.error, 0x428460u);

    // A configure that cannot release the sprite drawn before asks for no
    // commit: the release's address is the error.
    Rig t;
    t.start();
    const u32 drawn = t.word(8);
    ASSERT_NE(drawn, kNone);
    t.ui.sprites = nullptr;
    const u32 words[11] = {0x2B0001, 0, 3, 6, 1, 0, 0, bits(1.0f), bits(1.0f), bits(1.0f), 0};
    EXPECT_FALSE(frontend_ui_configure_commit(t.ui, t.view(), words));
    EXPECT_EQ(t.ui.error, 0x4285A0u);
    // The failed release leaves the old sprite in use, and no second sprite is created beside it.
    EXPECT_EQ(t.sprites->get(drawn)->in_use, 1);

    // A step with a frame step that is not finite.
    Rig s;
    s.start();
    ASSERT_TRUE(s.call(0x4653C0, {bits(20.0f), 0, bits(1.0f), 0}));
    s.ui.step = kNan;
    EXPECT_FALSE(s.call(0x465590));
    EXPECT_EQ(s.ui.error, 0x465590u);
    // The refused step stores nothing, so x is still 10 and the move can go on once the frame step
    // is valid again.
    EXPECT_EQ(s.f(0x40), 10.0f);

    // A request that succeeds keeps the earlier refusal.
    s.ui.step = 0.5f;
    EXPECT_TRUE(s.call(0x465590));
    // Success does not clear the error. A caller that wants to know about one request has to set
    // the error to 0 before it.
    EXPECT_EQ(s.ui.error, 0x465590u);
}

TEST(UiResource, SpriteCalls) {
    Rig r;
    const u32 create[3] = {0x2B0001, 4, 1};
    const u32 handle = r.ui.sprite_call(0x428320, create, 3);
    EXPECT_EQ(handle / 64, 4u);
    EXPECT_EQ(r.sprites->get(handle)->option, 0x77u);
    EXPECT_EQ(r.ui.sprite_call(0x428880, &handle, 1), 1u);
    EXPECT_EQ(r.ui.error, 0u);
    r.ui.sprites = nullptr;
    // A creation that fails answers kNone, the value the records use for no sprite, so the answer
    // can be stored as a handle without a special case.
    EXPECT_EQ(r.ui.sprite_call(0x428320, create, 3), kNone);
    EXPECT_EQ(r.ui.error, 0x428320u);

    const struct {
        const char* name;
        u32 routine;
        std::size_t count;
        u32 answer;  // a refused creation answers "no sprite"
    } refused[] = {
        {"not a sprite routine", 0x465160, 1, 0},
        {"creation with missing arguments", 0x428460, 4, kNone},
        {"status without its handle", 0x428880, 0, 0},
        {"matrix from guest memory", 0x4287B0, 2, 0},
        {"scene size into guest memory", 0x4294C0, 3, 0},
        {"guest memory's third routine", 0x429780, 3, 0},
    };
    // Five words cover the largest count in the table, so no row can make the service read past
    // the array.
    const u32 args[5] = {0x2B0001, 4, 1, 0, 1};
    // With the sprite table back: each is refused on its own account.
    r.ui.sprites = r.sprites.get();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The error has to be cleared for each row; otherwise the address of the row before would
        // still be there when a refusal failed to write its own.
        r.ui.error = 0;
        EXPECT_EQ(r.ui.sprite_call(c.routine, args, c.count), c.answer);
        EXPECT_EQ(r.ui.error, c.routine);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
