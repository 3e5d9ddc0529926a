// The embedded button-hint commands on the owner's slots block and the
// input feedback: the block's initial bytes, hints set, selected, pushed,
// shown and cleared, the pressed animation and the sound of each button,
// and every refusal with the address it leaves.
#include "frontend/frontend_base.h"
#include "frontend/frontend_ui_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/service_hole.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::PcUiNotifyGlobals;
using u32 = std::uint32_t;

// The same word, -1 when read as signed, stands for an empty hint code, an empty hint text and a
// slot that holds no sprite.
constexpr u32 kNone = 0xFFFFFFFF;
constexpr std::size_t kBlock = 1308;      // the slots block in the owner
constexpr std::size_t kOwnerSize = 3492;
// Four records of 160 bytes start here, so the block ends at 1036 + 4 * 160 = 1676, the size
// block() hands out and the refusal cases cut by one byte.
constexpr std::size_t kRecords = 1036;    // the slot records in the block
// Holds the index of the current hint set. A set is 32 bytes, four codes and then four texts, and
// the sets start at offset 8, so 32 of them fill 8 to 1031 and a set 32 would begin on this very
// word.
constexpr std::size_t kLevel = 1032;

// Stands behind the UI's sound hook. Requests are recorded before the answer is given, so a
// refused sound still shows up in the list.
struct Sounds {
    std::vector<u32> played;
    bool answer = true;
};

bool play(void* user, u32 sound) {
    auto& s = *static_cast<Sounds*>(user);
    s.played.push_back(sound);
    return s.answer;
}

// A zeroed owner with its slots block initialised and a UI wired to it. The sound hook keeps the
// address of the sounds member, so the object must stay where it was built.
struct Owner {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    Sounds sounds;
    PcUiNotifyGlobals globals;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kOwnerSize, 0);

    Owner() {
        // The hole counts live outside this object. Without the reset, a report from an earlier
        // test could satisfy the count checked in SetHints.
        velora::driving::service_hole_reset_for_tests();
        // Bank 0x2C up to the four button icons 0x138 to 0x13B, 60 frames each.
        EXPECT_TRUE(sprites->bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0x13C, {60, 0, 32, 32, 0})));
        ui.sprites = sprites.get();
        ui.step = 1.0f / 60;
        ui.sound = {&sounds, play};
        u32 result = 0;
        EXPECT_TRUE(ui.commands(0x442AC0, block(), nullptr, 0, globals, result));
    }
    Bytes block() { return Bytes(bytes.data() + kBlock, 1676); }
    Bytes owner() { return Bytes(bytes.data(), bytes.size()); }
    // Offsets here count from the start of the owner, not of the block. The copy through memcpy
    // reads four raw bytes at any offset without breaking the aliasing rules.
    u32 word(std::size_t o) const {
        u32 v;
        std::memcpy(&v, bytes.data() + o, 4);
        return v;
    }
    void put(std::size_t o, u32 v) { std::memcpy(bytes.data() + o, &v, 4); }
    // Reads one word of slot record k. For example slot(3, 8) is the word at 1308 + 1036 + 480 + 8
    // = 2832, the sprite handle of the last slot.
    u32 slot(std::size_t k, std::size_t field) const { return word(kBlock + kRecords + 160 * k + field); }
    // Drops the result word. False can mean a refusal or a state without hints, so a test that
    // must tell them apart also looks at ui.error.
    bool command(u32 routine, std::vector<u32> words = {}) {
        u32 result = 0;
        return ui.commands(routine, block(), words.data(), words.size(), globals, result);
    }
    // Shows the legend and sets the four hints.
    void hints(const std::array<u32, 8>& pairs) {
        ASSERT_TRUE(command(0x447000, {1, 0}));
        // The eight words go slot by slot as code and text, while the block stores the four codes
        // first and the four texts after them. A failing ASSERT here leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(command(0x440EA0, std::vector<u32>(pairs.begin(), pairs.end())));
    }
};

TEST(UiCommands, InitialiseImage) {
    Owner o;
    // With 0xAB everywhere beforehand, a byte the initialisation skips differs from one it sets to
    // 0 or 0xFF.
    std::fill(o.bytes.begin(), o.bytes.end(), 0xAB);
    u32 result = 7;
    ASSERT_TRUE(o.ui.commands(0x442AC0, o.block(), nullptr, 0, o.globals, result));
    EXPECT_EQ(o.bytes[kBlock], 0);
    // Bytes 1 to 4 are the per-slot flags for a pending entry. Initialisation leaves them, and the
    // three bytes after them, as they were.
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(o.bytes[kBlock + i], 0xAB) << i;
    for (std::size_t i = 8; i < kLevel; ++i) ASSERT_EQ(o.bytes[kBlock + i], 0xFF) << i;
    EXPECT_EQ(o.word(kBlock + kLevel), 0u);
    std::array<std::uint8_t, 160> record;
    ASSERT_TRUE(title_ui_resource_construct_465160(record.data(), 160));
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(std::memcmp(o.bytes.data() + kBlock + kRecords + 160 * k, record.data(), 160), 0) << k;
    // Nothing past the block.
    EXPECT_EQ(o.bytes[kBlock + 1676], 0xAB);
    EXPECT_EQ(o.bytes[kBlock - 1], 0xAB);
    EXPECT_EQ(o.ui.error, 0u);
}

TEST(UiCommands, SetHints) {
    Owner o;
    o.hints({4, 0x295, kNone, kNone, 0x10, 0x29C, 8, 0x296});
    const u32 codes[4] = {4, kNone, 0x10, 8};
    const u32 texts[4] = {0x295, kNone, 0x29C, 0x296};
    // A token is the bank in the high half and the scene in the low half, so code 4 gives
    // 0x2C013B, scene 0x13B of bank 0x2C. The 0 only marks the empty slot for the loop below.
    const u32 scenes[4] = {0x2C013B, 0, 0x2C0139, 0x2C013A};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(o.word(kBlock + 8 + 4 * k), codes[k]);
        EXPECT_EQ(o.word(kBlock + 24 + 4 * k), texts[k]);
        const u32 handle = o.slot(k, 8);
        if (scenes[k] == 0) {
            // {-1, -1} leaves the slot empty.
            EXPECT_EQ(handle, kNone);
            continue;
        }
        // Handles run below 1344 = 21 * 64. Dividing by 64 gives the group the sprite was created
        // in, so group 14 covers handles 896 to 959.
        ASSERT_LT(handle, 1344u);
        const FrontendSprite* s = o.sprites->get(handle);
        EXPECT_EQ(s->token, scenes[k]);
        EXPECT_EQ(handle / 64, 14u);
        EXPECT_EQ(s->matrix[13], 188.0f);
    }
    // Elements 12 and 13 of the matrix hold the x and y translation. The slots share y and differ
    // in x, which is why only x is checked slot by slot.
    EXPECT_EQ(o.sprites->get(o.slot(0, 8))->matrix[12], -252.0f);
    EXPECT_EQ(o.sprites->get(o.slot(3, 8))->matrix[12], 250.0f);
    EXPECT_EQ(o.ui.error, 0u);
    // The slot animations' frame ranges are reported as missing.
    EXPECT_GT(velora::driving::service_hole_count("embedded_slot_open_primary_446a80", "entry animation frames"), 0u);
}

TEST(UiCommands, SelectPushShowAndClear) {
    Owner o;
    o.hints({4, 0x295, kNone, kNone, kNone, kNone, 8, 0x296});
    // State 1: four hints.
    u32 result = 0;
    const u32 state1 = 1;
    ASSERT_TRUE(o.ui.commands(0x446EA0, o.block(), &state1, 1, o.globals, result));
    EXPECT_EQ(result, 1u);
    // Offset 12 is the code of slot 1 in set 0. It was empty after hints(), so 0x8000 proves that
    // the selection replaced the current set.
    EXPECT_EQ(o.word(kBlock + 12), 0x8000u);
    EXPECT_EQ(o.word(kBlock + 16), 0x4000u);
    // State 9 has no hints: the answer is false, nothing refused.
    const u32 state9 = 9;
    EXPECT_FALSE(o.ui.commands(0x446EA0, o.block(), &state9, 1, o.globals, result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(o.ui.error, 0u);
    // The state without hints leaves the codes of state 1 in place instead of emptying the set.
    EXPECT_EQ(o.word(kBlock + 12), 0x8000u);

    // Shown at once: every slot drops its sprite and waits for its entry;
    // the next tick opens them again.
    const u32 first = o.slot(0, 8);
    ASSERT_TRUE(o.command(0x447000, {1, 1}));
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(o.slot(k, 8), kNone) << k;
        EXPECT_EQ(o.bytes[kBlock + 1 + k], 1) << k;
    }
    EXPECT_EQ(o.sprites->get(first)->in_use, 0);
    // The tick finds the four flags set, opens a sprite for each slot and clears its flag. Without
    // this call the slots would stay empty after the immediate show.
    ASSERT_TRUE(o.command(0x446CF0));
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_LT(o.slot(k, 8), 1344u) << k;
        EXPECT_EQ(o.bytes[kBlock + 1 + k], 0) << k;
    }

    // Push copies the set to the next level.
    ASSERT_TRUE(o.command(0x446FC0));
    EXPECT_EQ(o.word(kBlock + kLevel), 1u);
    // Set 1 starts at 8 + 32 = 40, and its second code lies 4 bytes further on. It must equal the
    // code the selection left in set 0.
    EXPECT_EQ(o.word(kBlock + 40 + 4), 0x8000u);

    // Hiding closes the slots; clearing empties the block.
    ASSERT_TRUE(o.command(0x447000, {0, 0}));
    EXPECT_EQ(o.bytes[kBlock], 0);
    ASSERT_TRUE(o.command(0x4470F0));
    EXPECT_EQ(o.word(kBlock + kLevel), 0u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(o.slot(k, 8), kNone) << k;
    EXPECT_EQ(o.ui.error, 0u);

    // The tick leaves empty hints alone.
    ASSERT_TRUE(o.command(0x446CF0));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(o.slot(k, 8), kNone) << k;
}

// Each row breaks one precondition and expects the routine's own address as the error, a zeroed
// result and an untouched owner. The index 0x80000000 is there because 0x80000000 * 32 wraps to 0
// in 32 bits, so a check made only on the computed offset would let it through.
TEST(UiCommands, Refusals) {
    const struct {
        const char* name;
        u32 routine;
        std::size_t view;
        std::size_t words;
        u32 level;
    } cases[] = {
        {"block of 1,675 bytes", 0x440EA0, 1675, 8, 0},
        {"init on 1,675 bytes", 0x442AC0, 1675, 0, 0},
        {"set with seven words", 0x446D90, 1676, 7, 0},
        {"select without its word", 0x446EA0, 1676, 0, 0},
        {"show with one word", 0x447000, 1676, 1, 0},
        {"set index 32", 0x440EA0, 1676, 8, 32},
        {"tick at set index 32", 0x446CF0, 1676, 0, 32},
        {"push at set index 0x80000000", 0x446FC0, 1676, 0, 0x80000000},
        {"slot opener is not a command", 0x446A80, 1676, 0, 0},
        {"hint configuration is not a command", 0x446F30, 1676, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner o;
        o.put(kBlock + kLevel, c.level);
        // Starting from a nonzero error and result shows that the refusal writes both, rather than
        // leaving values that happened to match.
        o.ui.error = 0x1234;
        const auto before = o.bytes;
        const std::vector<u32> words(c.words, 4);
        u32 result = 5;
        EXPECT_FALSE(o.ui.commands(c.routine, Bytes(o.bytes.data() + kBlock, c.view), words.data(), words.size(),
                                   o.globals, result));
        EXPECT_EQ(o.ui.error, c.routine);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(o.bytes, before);
    }
    // Each command that reads words, given their count but no words.
    for (const auto& [routine, count] : {std::pair<u32, std::size_t>{0x440EA0, 8}, {0x446D90, 8}, {0x446EA0, 1},
                                        {0x447000, 2}}) {
        // The count is right here, so a check on the count alone would pass and the null pointer
        // itself has to be caught.
        Owner o;
        const auto before = o.bytes;
        u32 result = 5;
        EXPECT_FALSE(o.ui.commands(routine, Bytes(o.bytes.data() + kBlock, 1676), nullptr, count, o.globals, result))
            << std::hex << routine;
        EXPECT_EQ(o.ui.error, routine);
        EXPECT_EQ(o.bytes, before);
    }
}

TEST(UiCommands, NestedRefusalStops) {
    Owner o;
    ASSERT_TRUE(o.command(0x447000, {1, 0}));
    o.ui.sprites = nullptr;
    EXPECT_FALSE(o.command(0x440EA0, {4, 0x295, kNone, kNone, kNone, kNone, kNone, kNone}));
    // The error names the sprite creation that failed deep inside, not the command 0x440EA0 that
    // was called. The outer routine must not overwrite it.
    EXPECT_EQ(o.ui.error, 0x428320u);
    // The slot did not take a sprite it was never given.
    EXPECT_EQ(o.slot(0, 8), kNone);
}

// The input feedback over a legend that holds sprites.
struct Feedback : Owner {
    explicit Feedback(const std::array<u32, 8>& pairs) {
        hints(pairs);
        // The owner's word at 536 must be 2 for the feedback to act; with 1 it succeeds and does
        // nothing.
        put(536, 2);
        // Keeps sounds from the setup, if there are any, out of the lists the tests compare.
        sounds.played.clear();
    }
};

TEST(UiInputFeedback, PressedAnimationAndSound) {
    const std::array<u32, 8> all{4, 0x295, 8, 0x296, 16, 0x29C, 32, 0x29B};
    const std::array<u32, 8> pads{0x8000, 0x297, 0x4000, 0x29A, 4, 0x295, 4, 0x296};
    // Bit 4 sounds 64 only with argument 1, and bit 8 sounds 0 unless the argument is -1; the
    // other held bits sound 64 in their rows. The sound belongs to the matching slot: two slots
    // with code 4 give two sounds, and bit 8 is silent when no slot holds it.
    const struct {
        const char* name;
        const std::array<u32, 8>* legend;
        u32 bit;
        std::int32_t argument;
        std::vector<int> restarted;  // slots with the pressed animation
        std::vector<u32> sounds;
    } cases[] = {
        {"confirm with 1", &all, 4, 1, {0}, {64}},
        {"confirm with 0", &all, 4, 0, {0}, {}},
        {"confirm with -1", &all, 4, -1, {0}, {}},
        {"back with 0", &all, 8, 0, {1}, {0}},
        {"back with 1", &all, 8, 1, {1}, {0}},
        {"back with -1", &all, 8, -1, {1}, {}},
        {"bit 16", &all, 16, 0, {2}, {64}},
        {"bit 32", &all, 32, -1, {3}, {64}},
        {"bit 0x8000", &pads, 0x8000, 1, {0}, {64}},
        {"bit 0x4000", &pads, 0x4000, 0, {1}, {64}},
        {"two confirm slots", &pads, 4, 1, {2, 3}, {64, 64}},
        {"direction bit", &all, 0x400, 1, {}, {}},
        {"a bit no slot holds", &pads, 8, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feedback o(*c.legend);
        std::array<u32, 4> handles;
        for (std::size_t k = 0; k < 4; ++k) handles[k] = o.slot(k, 8);
        EXPECT_TRUE(o.ui.input_feedback(o.owner(), c.bit, c.argument));
        EXPECT_EQ(o.ui.error, 0u);
        EXPECT_EQ(o.sounds.played, c.sounds);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const bool pressed = std::find(c.restarted.begin(), c.restarted.end(), k) != c.restarted.end();
            const u32 handle = o.slot(k, 8);
            ASSERT_LT(handle, 1344u);
            if (!pressed) {
                EXPECT_EQ(handle, handles[k]);
                EXPECT_EQ(o.slot(k, 12), kNone);
                continue;
            }
            // The press releases the old sprite and creates a new one limited to frames 25 to 50,
            // so the handle saved before the call must no longer be in use.
            EXPECT_NE(handle, handles[k]);
            EXPECT_EQ(o.sprites->get(handles[k])->in_use, 0);
            EXPECT_EQ(o.slot(k, 12), 25u);
            EXPECT_EQ(o.slot(k, 16), 50u);
            EXPECT_EQ(o.slot(k, 20), 14u);
            EXPECT_EQ(o.sprites->get(handle)->first_frame, 25.0f);
            EXPECT_EQ(o.sprites->get(handle)->end_frame, 50.0f);
        }
    }
}

TEST(UiInputFeedback, NothingUnlessTheHintsShow) {
    Feedback o({4, 0x295, 8, 0x296, kNone, kNone, kNone, kNone});
    o.put(536, 1);
    const auto before = o.bytes;
    EXPECT_TRUE(o.ui.input_feedback(o.owner(), 4, 1));
    // A hidden legend still answers true, so the input action that called the hook does not fail.
    EXPECT_EQ(o.bytes, before);
    EXPECT_TRUE(o.sounds.played.empty());
    // Only the owner's first 540 bytes are needed then.
    EXPECT_TRUE(o.ui.input_feedback(Bytes(o.bytes.data(), 540), 4, 1));
    EXPECT_EQ(o.ui.error, 0u);
}

TEST(UiInputFeedback, Refusals) {
    // The rows follow the order of the work. A view of 539 bytes cuts the word at 536, so the
    // feedback itself refuses; 2,984 bytes end exactly with the slots block and are still refused,
    // one routine further in.
    const struct {
        const char* name;
        std::size_t view;
        u32 level;
        bool hook, answer, sprites;
        u32 error;
    } cases[] = {
        {"owner of 539 bytes", 539, 0, true, true, true, 0x440ED0},
        {"owner of 2,984 bytes", 2984, 0, true, true, true, 0x446F30},
        {"set index 32", kOwnerSize, 32, true, true, true, 0x446F30},
        {"no sound hook", kOwnerSize, 0, false, true, true, 0x4249F0},
        {"sound refused", kOwnerSize, 0, true, false, true, 0x4249F0},
        {"slot commit refused", kOwnerSize, 0, true, true, false, 0x465970},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feedback o({4, 0x295, 8, 0x296, kNone, kNone, kNone, kNone});
        o.put(kBlock + kLevel, c.level);
        if (!c.hook) o.ui.sound = {};
        o.sounds.answer = c.answer;
        if (!c.sprites) {
            // A slot that owns no sprite is not released, so only its
            // restart meets the missing sprite table.
            o.put(kBlock + kRecords + 160 + 0x24, 1);
            o.ui.sprites = nullptr;
        }
        o.ui.error = 0x1234;
        // Bit 8 matches slot 1 and asks for sound 0 with argument 0, so the call gets as far as
        // the sound and the restart when nothing earlier refuses it.
        EXPECT_FALSE(o.ui.input_feedback(Bytes(o.bytes.data(), c.view), 8, 0));
        EXPECT_EQ(o.ui.error, c.error);
    }
    // The input action's hook without its feedback record, or without a UI.
    EXPECT_FALSE(frontend_ui_input_feedback(nullptr, 8, 0));
    Feedback o({4, 0x295, 8, 0x296, kNone, kNone, kNone, kNone});
    FrontendUiFeedback no_ui{nullptr, o.owner()};
    EXPECT_FALSE(frontend_ui_input_feedback(&no_ui, 8, 0));
    EXPECT_TRUE(o.sounds.played.empty());
}

TEST(UiInputFeedback, FromTheInputAction) {
    Feedback o({4, 0x295, 8, 0x296, kNone, kNone, kNone, kNone});
    std::array<std::uint8_t, 52> screen{};
    u32 previous = 0;
    ASSERT_TRUE(title_base_construct_48f480(screen.data(), screen.size(), previous));
    FrontendUiFeedback feedback{&o.ui, o.owner()};
    FrontendInputSnapshot input;
    input.buttons = 0x8;
    u32 action = 0;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(frontend_input_action_48f5f0(screen.data(), screen.size(), input, 1, previous, &feedback,
                                                 frontend_ui_input_feedback, action));
    EXPECT_EQ(action, 1u);
    // Three frames with the same button held give one sound, because previous carries the buttons
    // from frame to frame. The braces make a list with the single element 0, not an empty list.
    EXPECT_EQ(o.sounds.played, std::vector<u32>{0});
    // A refused sound fails the input action.
    o.sounds.answer = false;
    // Bit 4 was not down in the earlier frames, so it counts as a new press and reaches the sound
    // hook.
    input.buttons = 0x4;
    EXPECT_FALSE(frontend_input_action_48f5f0(screen.data(), screen.size(), input, 1, previous, &feedback,
                                              frontend_ui_input_feedback, action));
    EXPECT_EQ(o.ui.error, 0x4249F0u);
}

}  // namespace
