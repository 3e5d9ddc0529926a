// The race sound as the host offers it: claiming, counting, the latch, the
// services answered from the context and the status line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "race/race_area_manager.h"
#include "race/race_sound.h"
#include "race/race_traffic.h"
#include "race_core/race_sound_module.h"
#include "bridge/sound_ring.h"
#include "race_sound_fixture.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using race_sound_test::fill_tables;
using u32 = std::uint32_t;
using test_support::GuestDiff;
using test_support::GuestWrites;

// Every guest block of a context and the race sound's mirror at the game's
// addresses, and the shared ring the mirror is filled from (its 32 words,
// then its indices, from offset 0), with their bytes before a step: the
// step's whole difference over them.
struct SoundDiff {
    std::unique_ptr<PcRaceMemory> memory;
    std::unique_ptr<GuestDiff> diff, ring, indices;
    explicit SoundDiff(NativeRuntimeContext& c) : memory(std::make_unique<PcRaceMemory>()) {
        map_native_runtime_guest_blocks(c, *memory);
        memory->map(RaceSoundState::kBase, c.race.sound.state.bytes.data(), c.race.sound.state.bytes.size());
        diff = std::make_unique<GuestDiff>(GuestDiff::writable(*memory));
        ring = std::make_unique<GuestDiff>(std::span<const std::uint8_t>(c.race.sound.ring), 0);
        indices = std::make_unique<GuestDiff>(std::span<const std::uint8_t>(c.race.sound.ring_indices), 0);
    }
    // `w` over the guest bytes; the ring unchanged.
    ::testing::AssertionResult wrote(const GuestWrites& w) const {
        if (auto r = ring->wrote(GuestWrites()); !r) return r << " (the ring)";
        if (auto r = indices->wrote(GuestWrites()); !r) return r << " (the ring's indices)";
        return diff->wrote(w);
    }
};

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Runner : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    NativeRaceSound& sound = c.race.sound;
    std::vector<u32> plays;
    std::array<std::uint8_t, 16> defaults{};

    void SetUp() override { fill_tables(); }
    bool invoke(u32 routine) { return native_race_sound_invoke(c, routine, nullptr); }
    void hooks() {
        sound.audio_ready = [] { return true; };
        sound.play = [this](u32 command) {
            plays.push_back(command);
            return command != 0x999;
        };
    }
    // A race in mode 16: the player's event running, the course record
    // default word mapped, the player's parameter block named.
    void race() {
        c.mode.current = 16;
        c.events.slots[8].flags = 2;
        c.events.slots[383].flags = 2;
        driving::Bytes::store32(c.frontend.g_7804b0.data() + 0x2B4, 0x700000);
        PcRaceMemory& m = native_race_area_memory(c, nullptr, true);
        m.map(0x6F0000, defaults.data(), defaults.size());
        m.put32(0x7D2DF4, 0x6F0000);
    }
};

TEST_F(Runner, OnlyTheFourRoutinesAreClaimed) {
    EXPECT_FALSE(invoke(0x424660));
    EXPECT_FALSE(invoke(0x427B10));
    EXPECT_EQ(native_race_sound_status(c).rfind("race sound inits=0 controls=0 destroys=0 skipped=0", 0), 0u);
    EXPECT_TRUE(invoke(0x45A280));
    EXPECT_EQ(sound.comm_trans, 1u);
    EXPECT_TRUE(sound.missing.empty());
}

// Control with no start since the context began, or after a stop, is
// refused without a latch.
TEST_F(Runner, ControlBeforeStartIsRefusedNotLatched) {
    hooks();
    sound.ring_indices = {3, 0, 0, 0, 7, 0, 0, 0};  // a copy of the ring would show
    {
        const SoundDiff d(c);
        EXPECT_TRUE(invoke(0x424700));
        EXPECT_TRUE(d.wrote(GuestWrites()));  // refused before the run: not even the ring's copy
    }
    EXPECT_EQ(sound.controls, 1u);
    EXPECT_EQ(sound.skipped, 1u);
    EXPECT_EQ(sound.fault_latched, 0u);
    EXPECT_TRUE(ends_with(native_race_sound_status(c), " last=424700 without a completed 424650"));
    invoke(0x424650);
    invoke(0x424790);
    EXPECT_EQ(sound.init_done, 0u);
    invoke(0x424700);
    EXPECT_EQ(sound.skipped, 2u);
    EXPECT_EQ(sound.ics, 0u);
}

// A car slot open without a native owner fails the first start: init-done
// stays clear, later starts and frames are skipped, the stop still runs and
// clears init-done, and the latch keeps the first PC.
TEST_F(Runner, FaultInTheFirstStartLatchesForGood) {
    hooks();
    c.events.slots[9].flags = 2;
    sound.ring_indices = {3, 0, 0, 0, 7, 0, 0, 0};
    sound.ring[4 * 2] = 0x21;
    {
        // The ring's copy into the mirror comes first; the fault stops the
        // start before anything of its own is written.
        const SoundDiff d(c);
        invoke(0x424650);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(0x9560C0, 3).u32(0x956124, 7).u32(0x9563E8 + 4 * 2, 0x21)));
    }
    EXPECT_EQ(sound.init_done, 0u);
    EXPECT_EQ(sound.fault_latched, 1u);
    EXPECT_EQ(sound.fault_pc, 0x799D54u);
    const std::string text = "PC 799D54: event 9 is open: its car work has no native owner";
    EXPECT_TRUE(ends_with(native_race_sound_status(c), " fault=799d54 " + text)) << native_race_sound_status(c);
    invoke(0x424700);
    invoke(0x424650);
    EXPECT_EQ(sound.skipped, 2u);
    EXPECT_EQ(sound.inits, 2u);

    c.events.slots[9].flags = 0;
    c.events.slots[11].flags = 1;
    sound.init_done = 1;
    invoke(0x424790);  // the stop runs, fails on slot 11, keeps the first PC
    EXPECT_EQ(sound.destroys, 1u);
    EXPECT_EQ(sound.fault_pc, 0x799D54u);
    EXPECT_EQ(sound.message, "PC 799DCC: event 11 is open: its car work has no native owner");
    c.events.slots[11].flags = 0;
    invoke(0x424790);
    EXPECT_EQ(sound.init_done, 0u);
    EXPECT_EQ(sound.clear_alls, 1u);
}

// Without the audio-ready hook the start and the frames run but change
// nothing; the ring stays as it was.
TEST_F(Runner, WithoutAudioNothingChanges) {
    sound.ring_indices = {5, 0, 0, 0, 9, 0, 0, 0};
    sound.ring[4 * 6] = 0x42;
    {
        // The start copies the ring into the mirror, its read and write
        // indices and its words, and changes nothing else.
        const SoundDiff d(c);
        invoke(0x424650);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(0x9560C0, 5).u32(0x956124, 9).u32(0x9563E8 + 4 * 6, 0x42)));
    }
    EXPECT_EQ(sound.init_done, 1u);
    {
        // The frame: the mirror holds the ring already.
        const SoundDiff d(c);
        invoke(0x424700);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(sound.ics, 0u);
    EXPECT_EQ(sound.clear_alls, 0u);
    EXPECT_EQ(sound.fault_latched, 0u);
}

// The voices reach the sound manager 16 a frame; effects of the shared
// ring and of the race mode play through the play hook, counted as played
// or refused; the stop restores set D and stops everything.
TEST_F(Runner, StartFramesAndStopReachTheSoundManager) {
    hooks();
    c.events.slots[383].flags = 2;
    invoke(0x424650);
    ASSERT_EQ(sound.init_done, 1u) << sound.message;
    EXPECT_EQ(sound.clear_alls, 1u);
    EXPECT_EQ(sound.ring_gate, 2u);  // other modules may queue now
    // Another module's request through the shared ring, and the race mode's.
    driving::PcSoundQueue queue{driving::Bytes(sound.ring.data(), sound.ring.size()),
                                driving::Bytes(sound.ring_indices.data(), sound.ring_indices.size()), 2};
    driving::pc_enqueue_sound(queue, 0x205);
    c.race_mode.sound_queue = {0x999, 0x205};
    invoke(0x424700);
    EXPECT_TRUE(c.race_mode.sound_queue.empty());
    EXPECT_EQ(sound.ics, 16u);
    EXPECT_EQ(plays, (std::vector<u32>{0x205, 0x999}));
    EXPECT_EQ(sound.played.at(0x205), 1u);
    EXPECT_EQ(sound.refused.at(0x999), 1u);
    for (int k = 0; k < 5; ++k) invoke(0x424700);
    EXPECT_EQ(sound.ics, 85u);
    EXPECT_EQ(sound.ics_values.size(), 85u);  // five parameters of 17 channels
    EXPECT_EQ(sound.ics_values.at(0x0000000000000105ull), 512u);  // channel 0, command of parameter 5
    c.events.slots[383].flags = 0;
    invoke(0x424790);
    EXPECT_EQ(sound.init_done, 0u);
    EXPECT_EQ(sound.clear_alls, 2u);
    EXPECT_EQ(sound.ring_gate, 0u);
    EXPECT_EQ(sound.fault_latched, 0u) << sound.message;
}

// An audio-ready hook that answers no is no audio: the frames change
// nothing. With audio but no play hook, each effect is counted refused.
TEST_F(Runner, AudioNotReadyChangesNothingAndNoPlayHookRefuses) {
    sound.audio_ready = [] { return false; };
    c.events.slots[383].flags = 2;
    invoke(0x424650);
    c.race_mode.sound_queue = {0x205};
    {
        const SoundDiff d(c);
        invoke(0x424700);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(sound.ics, 0u);
    EXPECT_EQ(sound.clear_alls, 0u);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(sound.refused.empty());
    invoke(0x424790);

    sound.audio_ready = [] { return true; };
    invoke(0x424650);
    c.race_mode.sound_queue = {0x205};
    invoke(0x424700);
    EXPECT_EQ(sound.ics, 16u);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(sound.refused.at(0x205), 1u);
    EXPECT_EQ(sound.fault_latched, 0u) << sound.message;
}

// An open car slot needs a native owner: the ghost cars' (routine records
// 87 and 88 of the image) or the traffic's; a closed one needs none.
TEST_F(Runner, OpenCarSlotsNeedAGhostOrTrafficOwner) {
    test_support::ImageStateScope scope;
    test_support::SyntheticImage image;
    const u32 ghost[5] = {0x4ACFE0, 0x4AD000, 0x4AE5F0, 0x4AE600, 0x4AD100};
    for (u32 i = 0; i < 5; ++i) image.put32(0x59BE78 + 20 * 88 + 4 * i, ghost[i]);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    fill_tables();
    const struct Row {
        const char* name;
        std::uint8_t flags;
        u32 init, control, display, shadow, destructor;
        bool latched;
    } rows[] = {
        {"open, no owner", 2, 0x4ACFE0, 0x4AD000, 0x4AE5F0, 0x4AE600, 0x4AD101, true},
        {"open, the ghost car's", 2, 0x4ACFE0, 0x4AD000, 0x4AE5F0, 0x4AE600, 0x4AD100, false},
        {"open, the traffic's", 1, 0x4704A0, 0x47E780, 0, 0, 0x470560, false},
        {"closed, no owner", 0, 0x4ACFE0, 0x4AD000, 0x4AE5F0, 0x4AE600, 0x4AD101, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        context = std::make_unique<NativeRuntimeContext>();
        NativeRaceSound& snd = context->race.sound;
        snd.audio_ready = [] { return true; };
        driving::PcEventSlot& slot = context->events.slots[10];
        slot.flags = r.flags;
        slot.init = r.init, slot.control = r.control, slot.display = r.display, slot.shadow = r.shadow,
        slot.destructor = r.destructor;
        native_race_sound_invoke(*context, 0x424650, nullptr);
        EXPECT_EQ(snd.fault_latched, r.latched ? 1u : 0u) << snd.message;
        EXPECT_EQ(snd.init_done, r.latched ? 0u : 1u);
        if (r.latched) { EXPECT_EQ(snd.fault_pc, 0x799D54u + 60); }
    }
}

// Races after races: the race mode's requests never pile up.
TEST_F(Runner, ModeRequestsStayBoundedOverManyRaces) {
    hooks();
    c.events.slots[383].flags = 2;
    for (int r = 0; r < 200; ++r) {
        invoke(0x424650);
        for (int k = 0; k < 3; ++k) {
            c.race_mode.sound_queue.push_back(519);
            c.race_mode.sound_queue.push_back(34459);
            invoke(0x424700);
            ASSERT_TRUE(c.race_mode.sound_queue.empty());
        }
        invoke(0x424790);
    }
    EXPECT_EQ(sound.played.at(519), 200u * 3u);
    EXPECT_EQ(sound.fault_latched, 0u) << sound.message;
}

// A race frame in mode 16 asks the course services through the binding;
// their answers come from guest memory and the context.
TEST_F(Runner, RaceFramesAnswerTheCourseServices) {
    hooks();
    race();
    invoke(0x424650);
    for (int k = 0; k < 8; ++k) invoke(0x424700);
    ASSERT_EQ(sound.fault_latched, 0u) << sound.message;
    EXPECT_EQ(sound.service_calls.at(0x44DC50), 8u * 3u);  // the ambience, the cheer and its stage test
    EXPECT_EQ(sound.service_calls.at(0x44C940), 8u);
    EXPECT_EQ(sound.service_calls.at(0x43F9C0), 8u);
    // With no records the cache holds (id, 0) and answers from it.
    EXPECT_EQ(c.game_mode.course.word_a, 0u);
    EXPECT_EQ(c.game_mode.course.word_b, 0u);
    // The pause byte silences the race sound.
    c.start.g_780248[0] = 1;
    const u32 clears = sound.clear_alls;
    invoke(0x424700);
    EXPECT_EQ(sound.clear_alls, clears + 1);
}

// The course services over one course record (id 7, value word 1, its
// first side block's u16 +124 = 60) with the trigger byte 0x7D33D0 set: the
// mode-16 cheer ramps from the side word, the value word is cached after
// the first search, and the trigger answers 1 on every call.
TEST_F(Runner, CourseServicesAnswerFromTheRecordsAndTheCache) {
    hooks();
    race();
    std::array<std::uint8_t, 256> block{};
    driving::Bytes b(block.data(), block.size());
    constexpr u32 kBase = 0x6E0000;
    b.put32(4, 7);              // the record's id
    b.put32(8, 1);              // its value word
    b.put32(20, kBase + 128);   // its first side block
    b.put32(128, kBase + 200);  // the kind word's place
    b.put32(200, 30);           // kind 30
    b.put32(128 + 124, 60);     // the side block's u16 +124
    PcRaceMemory& m = native_race_area_memory(c, nullptr, true);
    m.map(kBase, block.data(), block.size());
    m.put32(0x7D33BC, kBase);
    c.game_mode.course.record_count = 1;
    m.put8(0x7D33D0, 1);
    driving::Bytes work(c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    work.put32(0x68, 7);
    work.put32(0x64, 30);
    invoke(0x424650);
    invoke(0x424700);
    ASSERT_EQ(sound.fault_latched, 0u) << sound.message;
    EXPECT_EQ(sound.state.cheer_intensity, 50u);  // int((30 - (60 - 50)) x 0.02 x 127)
    EXPECT_EQ(sound.state.cheer_level, 80u);
    EXPECT_EQ(c.game_mode.course.word_a, 7u);
    EXPECT_EQ(c.game_mode.course.word_b, 1u);
    b.put32(8, 0);  // the cached value answers without a search
    invoke(0x424700);
    EXPECT_EQ(sound.state.cheer_intensity, 50u);
    EXPECT_EQ(sound.service_calls.at(0x44C940), 2u);
    EXPECT_EQ(sound.service_calls.at(0x44B7B0), 2u);
    EXPECT_EQ(sound.service_calls.at(0x44DD60), 2u);
    EXPECT_EQ(m.u8(0x7D33D0), 1u);
}

// The last-stage test the cheer asks (0x44B7B0 with flag 0), without its
// latch: the current record with no successor on either side (+0x2C and
// +0x30 all ones) answers 1 and sets the latch, and the cheer takes the
// last stage's ramp; a successor on either side answers 0, the latch stays
// clear and the cheer falls silent.
TEST_F(Runner, TheCheersLastStageTestReadsTheCurrentRecord) {
    struct Case {
        const char* what;
        u32 left, right;
        u32 intensity, level, latch;
    };
    const Case cases[] = {
        {"no successor", 0xFFFFFFFF, 0xFFFFFFFF, 50, 80, 1},
        {"a successor on the first side", 0, 0xFFFFFFFF, 0, 0, 0},
        {"a successor on the second side", 0xFFFFFFFF, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        context = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& cx = *context;
        NativeRaceSound& snd = cx.race.sound;
        snd.audio_ready = [] { return true; };
        snd.play = [](u32) { return true; };
        cx.mode.current = 16;
        cx.events.slots[8].flags = 2;
        cx.events.slots[383].flags = 2;
        driving::Bytes::store32(cx.frontend.g_7804b0.data() + 0x2B4, 0x700000);
        PcRaceMemory& m = native_race_area_memory(cx, nullptr, true);
        m.map(0x6F0000, defaults.data(), defaults.size());
        m.put32(0x7D2DF4, 0x6F0000);
        std::array<std::uint8_t, 256> block{};
        driving::Bytes b(block.data(), block.size());
        constexpr u32 kBase = 0x6E0000;
        b.put32(4, 7);
        b.put32(8, 1);
        b.put32(20, kBase + 128);
        b.put32(128, kBase + 200);
        b.put32(200, 30);
        b.put32(128 + 124, 60);
        b.put32(0x40 + 0x2C, k.left);  // the current record
        b.put32(0x40 + 0x30, k.right);
        m.map(kBase, block.data(), block.size());
        m.put32(0x7D33BC, kBase);
        m.put32(0x7D3188, kBase + 0x40);
        cx.game_mode.course.record_count = 1;
        m.put8(0x7D33D0, 0);
        driving::Bytes work(cx.frontend.g_7804b0.data(), cx.frontend.g_7804b0.size());
        work.put32(0x68, 7);
        work.put32(0x64, 30);
        native_race_sound_invoke(cx, 0x424650, nullptr);
        native_race_sound_invoke(cx, 0x424700, nullptr);
        ASSERT_EQ(snd.fault_latched, 0u) << snd.message;
        EXPECT_EQ(snd.state.cheer_intensity, k.intensity);
        EXPECT_EQ(snd.state.cheer_level, k.level);
        EXPECT_EQ(m.u8(0x7D33D0), k.latch);
    }
}

// Past the course records on side 1, the cheer rises (from the side word,
// here 0: full) only while both words 0x7D30D4 and 0x7D30D8 are 0; the
// same words on side 0 or 2 keep it silent.
TEST_F(Runner, TheSecondSidesCheerNeedsBothWordsClear) {
    const struct Row {
        u32 side, first, second, intensity;
    } rows[] = {{1, 0, 0, 127}, {1, 0x80000000u, 0, 0}, {1, 0, 0x00010000u, 0}, {2, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.side << " " << r.first << " " << r.second);
        context = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& cx = *context;
        cx.race.sound.audio_ready = [] { return true; };
        cx.mode.current = 16;
        cx.events.slots[8].flags = 2;
        driving::Bytes::store32(cx.frontend.g_7804b0.data() + 0x2B4, 0x700000);
        driving::Bytes::store32(cx.frontend.g_7804b0.data() + 0x5C, r.side);
        PcRaceMemory& m = native_race_area_memory(cx, nullptr, true);
        m.map(0x6F0000, defaults.data(), defaults.size());
        m.put32(0x7D2DF4, 0x6F0000);
        m.put32(0x7D30D4, r.first);
        m.put32(0x7D30D8, r.second);
        native_race_sound_invoke(cx, 0x424650, nullptr);
        native_race_sound_invoke(cx, 0x424700, nullptr);
        ASSERT_EQ(cx.race.sound.fault_latched, 0u) << cx.race.sound.message;
        EXPECT_EQ(cx.race.sound.state.cheer_intensity, r.intensity);
    }
}

// A traffic car in slot 9 near the player: the near-car choice reads the
// traffic runtime's distance between the two slots.
TEST_F(Runner, NearCarsTakeTheTrafficRuntimesDistances) {
    hooks();
    race();
    driving::PcEventSlot& slot = c.events.slots[9];
    slot.flags = 2;
    slot.init = 0x4704A0, slot.control = 0x47E780, slot.destructor = 0x470560;
    driving::Bytes::store32(c.frontend.g_7804b0.data(), 8);
    driving::Bytes car(c.race.manager.car_works.data(), NativeRaceManager::kCarWorkBytes);
    car.put32(0x00, 9);
    car.data[0x04] = 1;
    car.putf(0x14, 3.0f);
    car.put32(0x48, 5000);
    const float distance = 3.0f;
    std::memcpy(native_race_traffic(c).globals.data() + (0x802AF0 - 0x800A00) + 4 * (8 * 24 + 9), &distance, 4);
    invoke(0x424650);
    for (int k = 0; k < 2; ++k) invoke(0x424700);  // the second frame chooses the near cars
    ASSERT_EQ(sound.fault_latched, 0u) << sound.message;
    EXPECT_EQ(sound.state.u32(race_sound::kNearRecords), 0x7815A0u);
    EXPECT_EQ(sound.state.f32(race_sound::kNearRecords + 28), 3.0f);
    EXPECT_EQ(sound.state.f32(race_sound::kNearRecords + 36), 5000.0f);
}

// An address outside the map inside a service is latched with that
// address.
TEST_F(Runner, UnmappedGuestAddressIsLatchedWithIt) {
    hooks();
    race();
    native_race_area_memory(c, nullptr, true).put32(0x7D2DF4, 0x10);
    invoke(0x424650);
    invoke(0x424700);
    EXPECT_EQ(sound.fault_latched, 1u);
    EXPECT_EQ(sound.fault_pc, 0x10u);
    EXPECT_EQ(sound.message.rfind("unmapped PC address: ", 0), 0u) << sound.message;
}

// The status line, byte for byte.
TEST_F(Runner, StatusLine) {
    sound.inits = 2, sound.controls = 300, sound.destroys = 1, sound.skipped = 3, sound.ics = 85;
    sound.clear_alls = 2, sound.comm_trans = 4;
    sound.state.putf(race_sound::kFadeFactor, 0.25f);
    sound.state.put32(race_sound::kFadeFrames, 12);
    sound.played = {{0x205, 3}, {0x11, 1}};
    sound.refused = {{0x999, 2}};
    sound.missing = {{0x45A280, 1}};
    sound.ics_values = {{(std::uint64_t{16} << 32) | 0x105, 0x7F}, {0x100, 0}};
    EXPECT_EQ(native_race_sound_status(c),
              "race sound inits=2 controls=300 destroys=1 skipped=3 ics=85 clear_all=2 comm_trans=4"
              " fade9560cc=0.25 count955c9c=12 played: 11x1 205x3 refused: 999x2 missing: 45a280x1"
              " ics(ch/code=value): 0/100=0 10/105=7f");
    sound.message = "424700 without a completed 424650";
    EXPECT_TRUE(ends_with(native_race_sound_status(c), "10/105=7f last=424700 without a completed 424650"));
    sound.fault_latched = 1;
    sound.fault_pc = 0xFFFFFFFF;
    EXPECT_TRUE(ends_with(native_race_sound_status(c), "10/105=7f fault=ffffffff 424700 without a completed 424650"));
}

}  // namespace
}  // namespace velora::platform
