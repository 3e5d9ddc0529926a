// Crash entry, the crush decision of a wall hit, the hit's sounds and the
// impact feedback bands.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "support/guest_ranges.h"
#include "tests/vehicle/block_writes.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/crash_entry.h"
#include "vehicle/wrecker.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

struct Block {
    std::vector<std::uint8_t> bytes;
    explicit Block(std::size_t n) : bytes(n, 0) {}
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

struct Started {
    int calls = 0;
    std::int32_t frames = 0;
    static void start(void* user, Bytes, std::int32_t frames) {
        auto* s = static_cast<Started*>(user);
        ++s->calls;
        s->frames = frames;
    }
};

// Stage 0 with a reroute zone over keys 100..200, every crash kind 0.05 s,
// impact factors 0.25 each, an open sound ring, material classes.
struct CrashScene {
    std::array<std::uint32_t, 1> descriptor{0};
    PcStageViews stages;
    std::array<std::uint8_t, 160> durations{};
    std::array<std::uint8_t, 240> recoveries{};
    PcCrashTables tables;
    std::array<std::int16_t, 32> reroute{};
    std::array<std::int16_t, 32> entrapment{};
    std::array<float, 3> thresholds{0.25f, 0.5f, 0.75f};
    std::array<float, 3> factors{0.25f, 0.25f, 0.25f};
    Started started;
    PcCrashWreckerInputs wrecker{&started, &Started::start};
    PcCrashEntryContext entry;
    WallResponseContext wall;
    std::array<std::uint32_t, 32> crush_sounds{};
    PcCrushSelection selection;
    std::array<std::uint32_t, 8> masks{0x1, 0x42, 0x100, 0, 0, 0, 0, 0};
    std::array<std::array<std::uint32_t, 32>, 8> class_sounds{};
    PcMaterialSounds materials;
    std::array<std::uint32_t, 32> slots{};
    std::array<std::uint32_t, 2> indices{5, 6};
    PcSoundQueue queue;
    std::array<std::uint8_t, 64> hits{};
    std::array<PcCourseEndView, 4> ends{};
    Block car{kCarWorkBytes};
    Block physical{2048};

    CrashScene() {
        stages.default_descriptor = Bytes(descriptor.data(), 4);
        for (std::uint32_t k = 0; k < 20; ++k) {
            const float d = 0.05f;
            std::memcpy(durations.data() + k * 8 + 4, &d, 4);
        }
        tables.durations = Bytes(durations.data(), durations.size());
        tables.recoveries = Bytes(recoveries.data(), recoveries.size());
        reroute.fill(-1);
        reroute[0] = 100;
        reroute[1] = 200;
        entrapment.fill(-1);
        entry = {&tables, &stages, Bytes(reroute.data(), 64),
                 {Bytes(thresholds.data(), 12), Bytes(factors.data(), 12), true}, &wrecker, {}, {}, {}};
        wall = {&stages, Bytes(entrapment.data(), 64), Bytes(entrapment.data(), 64), 1, 0, 0};
        for (std::uint32_t k = 0; k < 32; ++k) crush_sounds[k] = 100 + k;
        // Outside a zone: A = trunc(speed scale 10 x C2 10) = 100,
        // g = 100 - trunc(f x C3) - 70, h = 100 - trunc(f x C4) - 20.
        selection = {{0, 0, 10.0f, 0, 0, 0.5f}, Bytes(crush_sounds.data(), 128)};
        for (std::size_t c = 0; c < 8; ++c) {
            for (std::uint32_t k = 0; k < 32; ++k) class_sounds[c][k] = 200 + 10 * std::uint32_t(c) + k;
            materials.sounds[c] = Bytes(class_sounds[c].data(), 128);
        }
        materials.masks = Bytes(masks.data(), 32);
        slots.fill(0xFFFFFFFFu);
        queue = {Bytes(slots.data(), 128), Bytes(indices.data(), 8), 2};
        Bytes c = car.view();
        c.putf(3684, 10.0f);
        c.put32(4, 0x21);  // may call the wrecker, impact feedback on
    }
    // The blocks a crash call may write, as they stand now.
    struct Diffs {
        test_support::GuestDiff car, physical, slots, indices, hits;
    };
    Diffs diffs() const {
        const auto span = [](const auto& a) {
            return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(a.data()), sizeof(a[0]) * a.size());
        };
        return {{car.bytes, 0}, {physical.bytes, 0}, {span(slots), 0}, {span(indices), 0}, {span(hits), 0}};
    }
    bool crush(float angle) {
        return pc_cw_crush_status(car.view(), physical.view(), angle, Bytes(hits.data(), hits.size()), entry, wall,
                                  selection, materials, queue, ends, 0.0f);
    }
};

// Fields an entered crash overwrites, holding other values first: the pose
// time, the frame count, the old heading copy, the two band intensities
// and the feedback flags; the recovery time too where no crush decision
// reads it.
void patterned_entry_fields(Bytes car, bool recovery = true) {
    car.putf(720, 7.5f);
    car.put32(756, 9);
    if (recovery) car.putf(760, 0.75f);
    put_u16(car, 510, 0x1357);
    put_u16(car, 3468, 0x2468);
    car.putf(3028, 0.125f);
    car.putf(3032, 0.375f);
    car.put32(12, 0xA5A5A5A5u);
}

// The writes of an entered crash: the crash word, the duration in the time
// left and its copy, the i16 at 510 copied to 3468, the pose time, the
// frame count and the recovery time cleared, the pose rate.
void entry_writes(BlockWrites& e, std::uint32_t crash_word, float duration, float rate) {
    e.u32(752, crash_word).f32(712, duration).f32(716, duration).u16(3468, e.was16(510));
    e.f32(720, 0.0f).f32(724, rate).u32(756, 0).f32(760, 0.0f);
}

// The impact feedback of one added level below the second threshold with
// byte 3126 at 0: bands 1 and 2 count as reached, one threshold counted,
// the band-2 intensity raised to 0.5; the five flag bits at 12 replaced.
void feedback_writes(BlockWrites& e, float level) {
    const std::uint32_t flags = e.was32(12);
    e.f32(3024, level).f32(3028, 0.5f).f32(3032, 0.0f);
    e.u32(12, (flags & ~0x13600u) | 1u << 9 | 1u << 12 | 1u << 16);
}

TEST(CrashEntry, RerouteOnPrimaryCourseOnly) {
    struct Case {
        const char* what;
        std::uint32_t course_type, kind;
        std::int16_t key;
        std::uint32_t entered;
    } cases[] = {
        {"kind 1 inside the zone", 0, 1, 150, 5},
        {"kind 1 on the zone's first key", 0, 1, 100, 5},
        {"kind 1 outside the zone", 0, 1, 250, 1},
        {"secondary course", 2, 1, 150, 1},
        {"kind 2 inside the zone", 0, 2, 150, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashScene s;
        Bytes car = s.car.view();
        car.put32(92, c.course_type);
        car.data[100] = static_cast<std::uint8_t>(c.key);
        car.data[101] = static_cast<std::uint8_t>(c.key >> 8);
        car.put32(752, 0xFFFFFFFFu);
        patterned_entry_fields(car);
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        pc_start_crash(car, c.kind, 6, true, s.entry);
        entry_writes(e, 0xFFFFFC00u | 3u | c.entered << 2 | 6u << 7, 0.05f, 1.0f);
        feedback_writes(e, 0.25f);
        EXPECT_TRUE(d.car.wrote(e.w));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_EQ(s.started.calls, 1);
        EXPECT_EQ(s.started.frames, 3);
    }
}

TEST(CrashEntry, ImpactFeedbackByKind) {
    struct Case {
        std::uint32_t kind;
        float level;
    } cases[] = {{0, 0.25f}, {12, 0.25f}, {14, 0.0f}, {15, 0.0f}, {16, 0.25f}, {19, 0.0f}};
    for (const Case& c : cases) {
        CrashScene s;
        s.factors = {0.25f, 0.25f, 0.25f};
        if (c.kind == 16) s.factors = {0.0f, 0.0f, 0.25f};  // only index 2 moves the level
        patterned_entry_fields(s.car.view());
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        pc_enter_crash(s.car.view(), c.kind, 0, false, 2.0f, s.entry);
        entry_writes(e, 3u | (c.kind & 31u) << 2, 0.05f, 2.0f);
        if (c.level != 0.0f) feedback_writes(e, c.level);
        EXPECT_TRUE(d.car.wrote(e.w)) << c.kind;
    }
    {
        // Feedback switched off: the level stays, and its tables are not
        // needed.
        CrashScene s;
        s.entry.feedback.enabled = false;
        s.entry.feedback.thresholds = Bytes();
        s.entry.feedback.factors = Bytes();
        EXPECT_NO_THROW(pc_enter_crash(s.car.view(), 0, 0, false, 2.0f, s.entry));
        EXPECT_EQ(s.car.view().f32(3024), 0.0f);
        EXPECT_EQ(s.car.view().f32(724), 2.0f);
    }
    // The wrecker, asked for by a car that may call it (+4 bit 0), needs its
    // inputs and their start; a car that may not never reaches them.
    struct WreckerCase {
        const char* what;
        bool inputs, start;
        std::uint32_t flags;
        bool refused;
    };
    const WreckerCase wreckers[] = {
        {"no inputs", false, true, 0x21, true},
        {"inputs without their start", true, false, 0x21, true},
        {"no inputs, a car that may not call it", false, true, 0x20, false},
    };
    for (const WreckerCase& w : wreckers) {
        SCOPED_TRACE(w.what);
        CrashScene s;
        if (!w.inputs) s.entry.wrecker = nullptr;
        if (!w.start) s.wrecker.start = nullptr;
        s.car.view().put32(4, w.flags);
        const std::vector<std::uint8_t> before = s.car.bytes;
        if (w.refused) {
            EXPECT_THROW(pc_start_crash(s.car.view(), 0, 0, true, s.entry), PcMissingWrecker);
            EXPECT_EQ(s.car.bytes, before);
        } else {
            EXPECT_NO_THROW(pc_start_crash(s.car.view(), 0, 0, true, s.entry));
            EXPECT_NE(s.car.bytes, before);
        }
        EXPECT_EQ(s.started.calls, 0);
    }
    CrashScene s;
    // A car view shorter than a car work is refused.
    EXPECT_THROW(pc_start_crash(Bytes(s.car.bytes.data(), kCarWorkBytes - 1), 0, 0, false, s.entry),
                 std::out_of_range);
}

TEST(ImpactBands, Table) {
    struct Case {
        float level;
        std::uint32_t byte;
        std::uint32_t count, band1, band2, band3;
        float intensity2, intensity3;
    } cases[] = {
        {0.625f, 1, 2, 1, 1, 0, 0.5f, 0.0f},
        {0.875f, 1, 3, 1, 1, 1, 1.0f, 0.5f},
        {0.125f, 0, 0, 1, 1, 0, 0.5f, 0.0f},
        {0.125f, 1, 0, 0, 0, 0, 0.0f, 0.0f},
        {0.51f, 1, 2, 1, 1, 0, 0.1f, 0.0f},  // clamped up to 0.1
        {0.875f, 0, 3, 1, 1, 1, 1.0f, 0.5f},
    };
    std::array<float, 3> t{0.25f, 0.5f, 0.75f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::uint32_t r[6] = {9, 9, 9, 9, 9, 9};
        const PcImpactBands out{Bytes(&r[0], 4), Bytes(&r[1], 4), Bytes(&r[2], 4),
                                Bytes(&r[3], 4), Bytes(&r[4], 4), Bytes(&r[5], 4)};
        pc_calc_impact_bands(c.level, c.byte, 77, Bytes(t.data(), 12), out);
        EXPECT_EQ(r[0], c.count);
        EXPECT_EQ(r[1], c.band1);
        EXPECT_EQ(r[2], c.band2);
        EXPECT_EQ(from_bits(r[3]), c.intensity2);
        EXPECT_EQ(r[4], c.band3);
        EXPECT_EQ(from_bits(r[5]), c.intensity3);
    }
}

TEST(ImpactFeedback, RefreshWritesFlagBits) {
    CrashScene s;
    Bytes car = s.car.view();
    car.put32(12, 0xFFFFFFFFu);
    car.data[3126] = 1;
    car.putf(3032, 0.375f);
    {
        const auto d = s.diffs();
        pc_add_impact_feedback(car, 0, 2.5f, s.entry.feedback);  // 0.625
        // Bands 1 and 2 reached, two thresholds, band 3 missed.
        EXPECT_TRUE(d.car.wrote(test_support::GuestWrites()
                                    .f32(3024, 0.625f)
                                    .u32(12, (0xFFFFFFFFu & ~0x13600u) | 1u << 9 | 2u << 12 | 1u << 16)
                                    .f32(3028, 0.5f)
                                    .f32(3032, 0.0f)));
    }
    pc_add_impact_feedback(car, 0, 100.0f, s.entry.feedback);
    EXPECT_EQ(car.f32(3024), 1.0f);
    pc_add_impact_feedback(car, 0, -100.0f, s.entry.feedback);
    EXPECT_EQ(car.f32(3024), 0.0f);
    car.put32(4, 0);  // feedback off: nothing moves
    pc_add_impact_feedback(car, 0, 2.0f, s.entry.feedback);
    EXPECT_EQ(car.f32(3024), 0.0f);
    car.put32(4, 0x20);  // on for the car, switched off for the race: nothing either
    PcImpactFeedback off = s.entry.feedback;
    off.enabled = false;
    pc_add_impact_feedback(car, 0, 2.0f, off);
    EXPECT_EQ(car.f32(3024), 0.0f);
}

TEST(CrushDecision, SpeedAgainstLimits) {
    // f = 0: g = 30 and h = 80.
    struct Case {
        const char* what;
        std::uint32_t speed;
        float angle;
        float reduction;
        bool crushed;
        std::uint32_t kind;
        bool zone = false;
    } cases[] = {
        {"speed equal to g", 30, 0.0f, 0.0f, false, 0},
        {"just above g, shallow", 31, 0.1f, 0.0f, true, 2},
        {"above g, angle equal to the threshold", 31, 0.5f, 0.0f, true, 5},
        {"above h", 81, 0.0f, 0.0f, true, 1},
        {"negative g compared unsigned", 5000, 0.0f, 1e9f, false, 0},
        // Inside an entrapment zone g = 180 and h = 350.
        {"zone: speed equal to g", 180, 0.0f, 0.0f, false, 0, true},
        {"zone: above g", 181, 0.0f, 0.0f, true, 2, true},
        {"zone: above h", 351, 0.0f, 0.0f, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashScene s;
        s.selection.c[3] = 1.0f;
        if (c.zone) {
            s.entrapment[0] = 0;
            s.entrapment[1] = 1000;
        }
        Bytes car = s.car.view();
        car.put32(500, c.speed);
        car.putf(3508, c.reduction);
        patterned_entry_fields(car, false);
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        EXPECT_EQ(s.crush(c.angle), c.crushed);
        // The collision timer of kind 2 in both outcomes; a crush enters
        // the crash, queues the crush sound and the material sound (class
        // 0: no material bits) and starts the sound cooldown.
        e.u32(3564, 120);
        test_support::GuestWrites slots, indices;
        if (c.crushed) {
            entry_writes(e, 3u | c.kind << 2, 0.05f, 1.0f);
            feedback_writes(e, 0.25f);
            e.u8(3363, 60);
            slots.u32(4 * 6, 100 + c.kind).u32(4 * 7, 200 + c.kind);
            indices.u32(4, 8);
        }
        EXPECT_TRUE(d.car.wrote(e.w));
        EXPECT_TRUE(d.slots.wrote(slots));
        EXPECT_TRUE(d.indices.wrote(indices));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.hits.wrote({}));
    }
}

// A car still crashing (+712), still recovering (+760) or driving gently
// (+3576) is never crushed, and nothing is written; above h it is otherwise.
TEST(CrushDecision, NoCrushWhileCrashingRecoveringOrGentle) {
    struct Case {
        const char* what;
        std::size_t at;  // 0: none
        bool crushed;
    } cases[] = {
        {"crash time left", 712, false},
        {"recovery time left", 760, false},
        {"gentle", 3576, false},
        {"none of them", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashScene s;
        Bytes car = s.car.view();
        car.put32(500, 81);
        if (c.at == 3576) car.put32(c.at, 1);
        else if (c.at != 0) car.putf(c.at, 0.5f);
        const auto d = s.diffs();
        EXPECT_EQ(s.crush(0.0f), c.crushed);
        if (!c.crushed) {
            // Not the car, its body, the sound ring or its indices, nor the hits.
            EXPECT_TRUE(d.car.wrote({}));
            EXPECT_TRUE(d.physical.wrote({}));
            EXPECT_TRUE(d.slots.wrote({}));
            EXPECT_TRUE(d.indices.wrote({}));
            EXPECT_TRUE(d.hits.wrote({}));
        }
    }
}

TEST(CrushDecision, FailingDryRunChangesNothing) {
    struct Case {
        const char* what;
        void (*spoil)(CrashScene&);
    } cases[] = {
        {"material sound table too short", [](CrashScene& s) { s.materials.sounds[0] = Bytes(s.class_sounds[0].data(), 4); }},
        {"ring write cursor outside the slots", [](CrashScene& s) { s.indices = {5, 40}; }},
        {"material class table missing", [](CrashScene& s) { s.materials.sounds[0] = Bytes(); }},
        {"effect course type", [](CrashScene& s) { s.car.view().put32(0, 8); s.car.view().put32(92, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashScene s;
        s.car.view().put32(500, 90);
        c.spoil(s);
        const auto d = s.diffs();
        EXPECT_ANY_THROW(s.crush(0.0f));
        EXPECT_TRUE(d.car.wrote({}));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.slots.wrote({}));
        EXPECT_TRUE(d.indices.wrote({}));
        EXPECT_TRUE(d.hits.wrote({}));
        EXPECT_EQ(s.started.calls, 0);
    }
}

TEST(CrushDecision, CrushThenFourCrashFrames) {
    CrashScene s;
    std::array<float, 4> key{0.0f, 2.5f, 0.0f, 0.0f};
    const PcCrashChannel flat{1, Bytes(key.data(), 16)};
    s.tables.poses.resize(20);
    for (PcCrashPoseSet& set : s.tables.poses) set.fill(flat);
    const float recovery = 1.5f;
    std::memcpy(s.recoveries.data() + 2 * 12, &recovery, 4);
    Bytes car = s.car.view();
    car.put32(500, 50);  // above g = 30, below h = 80: kind 2
    ASSERT_TRUE(s.crush(0.0f));
    EXPECT_EQ(s.started.frames, 3);
    // A second hit while crashing never crushes.
    EXPECT_FALSE(s.crush(0.0f));
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        pc_advance_crash_state(car, s.tables);
        EXPECT_EQ(car.f32(728), frame < 4 ? 2.5f : 0.0f);
        EXPECT_EQ(car.f32(760), frame < 4 ? 0.0f : recovery);
        EXPECT_EQ(car.f32(712) > 0.0f, frame < 4);
    }
    // Recovering: still no new crash.
    EXPECT_FALSE(s.crush(0.0f));
}

TEST(MaterialSound, ClassesAndCooldown) {
    struct Case {
        const char* what;
        std::uint32_t hit_count;
        std::uint32_t material;
        std::int8_t cooldown;
        std::uint32_t queued;
        std::int8_t cooldown_after;
    } cases[] = {
        {"class 1 by bit 0x40", 1, 0x40, 0, 212, 60},
        {"no hits: class 0", 0, 0x40, 0, 202, 60},
        {"cooling down", 1, 0x40, 3, 0xFFFFFFFFu, 3},
        {"class table entry 0", 1, 0x100, 0, 0xFFFFFFFFu, 60},
        {"first matching class wins", 1, 0x141, 0, 202, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashScene s;
        s.class_sounds[2][2] = 0;
        s.physical.view().put32(1676, c.hit_count);
        std::memcpy(s.hits.data() + 8, &c.material, 4);
        s.car.view().data[3363] = static_cast<std::uint8_t>(c.cooldown);
        const auto d = s.diffs();
        pc_collision_material_sound(s.car.view(), s.physical.view(), Bytes(s.hits.data(), 64), 2, s.materials,
                                    s.queue);
        // A queued id advances the ring's write index; the cooldown moves
        // whenever the class was looked up.
        test_support::GuestWrites car, slots, indices;
        if (c.cooldown_after != c.cooldown) car.u8(3363, static_cast<std::uint8_t>(c.cooldown_after));
        if (c.queued != 0xFFFFFFFFu) {
            slots.u32(4 * 6, c.queued);
            indices.u32(4, 7);
        }
        EXPECT_TRUE(d.car.wrote(car));
        EXPECT_TRUE(d.slots.wrote(slots));
        EXPECT_TRUE(d.indices.wrote(indices));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.hits.wrote({}));
    }
}

}  // namespace
}  // namespace velora::test_vehicle
