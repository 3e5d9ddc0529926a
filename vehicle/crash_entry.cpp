/*
 * Decides whether a wall contact becomes a crash, starts crashes, and keeps the impact feedback
 * level with the bands derived from it. Starting a crash has two stages: a plan is worked out and
 * checked without writing to the car, then executed, so that a failed check leaves the car as it
 * was. The crush test picks a crash kind from speed and angle, rehearses the sounds on copies, and
 * only then commits. All of this shares one car work block, read and written by byte offset, in
 * which a cooldown byte holds back repeated sounds.
 */
#include "vehicle/crash_entry.h"

#include "bridge/x87.h"
#include "bridge/checked_convert.h"
#include "vehicle/wrecker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// Byte offsets into the car's work block, except kMirrorBits and kHitCount, which index the
// physical block, and kFeedbackCarBytes, which is a size.
constexpr std::size_t kKind = 0;
constexpr std::size_t kCarFlags = 4;
constexpr std::size_t kFeedbackFlags = 12;
constexpr std::size_t kCourseType = 92;
constexpr std::size_t kCourseKey = 100;
constexpr std::size_t kStageKey = 104;
constexpr std::size_t kSpeed = 500;
constexpr std::size_t kSteerWord = 510;
constexpr std::size_t kCrashLeft = 712;
constexpr std::size_t kCrashDuration = 716;
constexpr std::size_t kPoseTime = 720;
constexpr std::size_t kPoseRate = 724;
constexpr std::size_t kCrashFlags = 752;
constexpr std::size_t kCrashFrames = 756;
constexpr std::size_t kRecoveryLeft = 760;
constexpr std::size_t kImpactLevel = 3024;
constexpr std::size_t kBand2 = 3028;
constexpr std::size_t kBand3 = 3032;
constexpr std::size_t kForceLowerBands = 3126;
constexpr std::size_t kSoundCooldown = 3363;
constexpr std::size_t kSteerCopy = 3468;
constexpr std::size_t kReduction = 3508;
constexpr std::size_t kGentle = 3576;
constexpr std::size_t kCrushScale = 3684;
constexpr std::size_t kMirrorBits = 1648;
constexpr std::size_t kHitCount = 1676;
// One past kForceLowerBands, the highest offset the feedback code reads, so a single size check
// covers all its fields.
constexpr std::size_t kFeedbackCarBytes = 3127;

// Indexed by crash kind 0 to 18; the result selects a feedback factor. Kinds 14 and 15 hold -1 and
// give no feedback.
constexpr std::int32_t kImpactIndexByKind[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, -1, -1, 2, 1, 1};

// The byte is read as signed, so values from 128 up are negative and count as expired.
std::int8_t cooldown(Bytes car) { return static_cast<std::int8_t>(car.data[kSoundCooldown]); }

float clamp_intensity(float q) {
    // A NaN quotient passes both bounds unchanged.
    if (q < 0.1f) q = 0.1f;
    if (q > 1.0f) q = 1.0f;
    return q;
}

std::uint32_t trunc_u32(X87 v) { return static_cast<std::uint32_t>(truncate_or(v.value)); }

}  // namespace VLR_UNITY_ID
}  // namespace

EntryPlan pc_plan_crash_entry(Bytes car, std::uint32_t kind, std::uint32_t mirror, bool wrecker,
                              const PcCrashEntryContext& context) {
    using namespace VLR_UNITY_ID;
    car.require(kCarWorkBytes);
    if (context.tables == nullptr) throw std::invalid_argument("PcCrashEntryContext.tables is null");
    EntryPlan plan;
    // Only kind 1 on course type 0 can be rerouted. The stage selects a 64-byte record of up to 16
    // inclusive key ranges, ended early by a negative start. A range of 100 to 200 turns a car at
    // key 150 into kind 5.
    if (kind == 1 && car.u32(kCourseType) == 0) {
        if (context.stages == nullptr) throw std::invalid_argument("PcCrashEntryContext.stages is null");
        const std::int32_t stage = static_cast<std::int32_t>(pc_stage_number(*context.stages, car.u32(kStageKey)));
        if (stage < 0) throw std::out_of_range("negative crash reroute stage");
        const Bytes entry = context.reroute.sub(static_cast<std::size_t>(stage) * 64u, 64);
        const std::int16_t key = car.i16(kCourseKey);
        for (std::size_t i = 0; i < 16; ++i) {
            const std::int16_t first = entry.i16(i * 4);
            if (first < 0) break;
            if (first <= key && key <= entry.i16(i * 4 + 2)) {
                kind = 5;
                break;
            }
        }
    }
    plan.kind = kind;
    plan.duration = pc_crash_duration(*context.tables, kind & 31u);
    const std::uint32_t car_flags = car.u32(kCarFlags);
    // A wrecker needs both the caller's request and bit 0 of the car flags. A missing start
    // callback is raised here, before execution has changed the car.
    plan.wrecker = wrecker && (car_flags & 1u);
    if (plan.wrecker && (context.wrecker == nullptr || context.wrecker->start == nullptr))
        throw PcMissingWrecker();
    const PcImpactFeedback& feedback = context.feedback;
    // The limit of 18 keeps the lookup inside the 19-entry table. The size checks below run now so
    // that adding the feedback later does not fail halfway through the crash entry.
    if (kind <= 18 && (car_flags & 0x20u) && feedback.enabled) {
        plan.impact_index = kImpactIndexByKind[kind];
        if (plan.impact_index >= 0) {
            feedback.thresholds.require(12);
            feedback.factors.require(4u * static_cast<std::uint64_t>(plan.impact_index) + 4u);
        }
    }
    // The low ten bits are rebuilt and the rest kept: bits 0 and 1 set, kind in bits 2 to 6,
    // mirror in bits 7 to 9. Kind 5 with mirror 1 gives 3 + 20 + 128 = 151.
    plan.flags = (car.u32(kCrashFlags) & ~0x3FFu) | 3u | (kind & 31u) << 2 | (mirror & 7u) << 7;
    // The frame count is cut, not rounded: a duration of 2.0 gives 120.4 and so 120 frames.
    plan.frames = truncate_or((X87(plan.duration) * X87(60.2f)).value);
    return plan;
}

// Needs the same car and context the plan was made with. The wrecker callback is called without
// another null check, and plan.flags overwrites the whole flag word, including any change made
// since planning.
void pc_execute_crash_entry(Bytes car, const EntryPlan& plan, float rate, const PcCrashEntryContext& context) {
    using namespace VLR_UNITY_ID;
    car.require(kCarWorkBytes);
    car.put32(kCrashFlags, plan.flags);
    car.putf(kCrashDuration, plan.duration);
    car.putf(kCrashLeft, plan.duration);
    std::memcpy(car.data + kSteerCopy, car.data + kSteerWord, 2);
    car.putf(kPoseTime, 0.0f);
    car.putf(kPoseRate, rate);
    car.put32(kCrashFrames, 0);
    car.putf(kRecoveryLeft, 0.0f);
    // Called after the crash fields are set, so the callback sees a car already in its new crash
    // state.
    if (plan.wrecker) context.wrecker->start(context.wrecker->user, car, plan.frames);
    if (plan.impact_index >= 0)
        pc_add_impact_feedback(car, static_cast<std::uint32_t>(plan.impact_index), 1.0f, context.feedback);
}

// 0x4A2270
void pc_enter_crash(Bytes car, std::uint32_t kind, std::uint32_t mirror, bool wrecker, float rate,
                    const PcCrashEntryContext& context) {
    const EntryPlan plan = pc_plan_crash_entry(car, kind, mirror, wrecker, context);
    pc_execute_crash_entry(car, plan, rate, context);
}

// 0x4A6EA0
void pc_start_crash(Bytes car, std::uint32_t kind, std::uint32_t mirror, bool wrecker,
                    const PcCrashEntryContext& context) {
    pc_enter_crash(car, kind, mirror, wrecker, 1.0f, context);
}

// Returns true only if a crash was started. A car that is still crashing or recovering, or has
// kGentle set, is left alone, without even a collision timer.
bool pc_cw_crush_status(Bytes car, Bytes physical, float impact_angle, Bytes materials,
                        const PcCrashEntryContext& entry, const WallResponseContext& wall,
                        const PcCrushSelection& selection, const PcMaterialSounds& material_sounds,
                        PcSoundQueue& queue, const std::array<PcCourseEndView, 4>& course_ends, float effect_value) {
    using namespace VLR_UNITY_ID;
    car.require(kCarWorkBytes);
    physical.require(kCrushPhysicalBytes);
    if (car.f32(kCrashLeft) > 0.0f || car.f32(kRecoveryLeft) > 0.0f || car.u32(kGentle) != 0) return false;

    const X87 f(car.f32(kReduction));
    const std::array<float, 6>& c = selection.c;
    const bool zone = check_crush_entrapment_length(car, car.u16(kCourseKey), wall);
    // Unsigned arithmetic throughout: a large reduction wraps g to a huge
    // value, which then never crushes.
    std::uint32_t g, h;
    // g is the speed that must be exceeded to crush at all, h the speed above which the crash is
    // kind 1. In the zone both start from fixed values: with f = 2 and c[0] = 10, g is 180 - 20 =
    // 160.
    if (zone) {
        g = 180u - trunc_u32(f * X87(c[0]));
        h = 350u - trunc_u32(f * X87(c[1]));
    } else {
        // Outside the zone both limits come from the car's crush scale. If a is 300 and both
        // reductions are 10, g is 220 and h is 270. An a below 70 wraps g as well.
        const std::uint32_t a = trunc_u32(X87(car.f32(kCrushScale)) * X87(c[2]));
        g = a - trunc_u32(f * X87(c[3])) - 70u;
        h = a - trunc_u32(f * X87(c[4])) - 20u;
    }
    const std::uint32_t speed = car.u32(kSpeed);
    // Speed equal to the limit does not crush; the contact still sets the collision timer.
    if (speed <= g) {
        set_collision_timer(car, 2, wall.collision_level);
        return false;
    }
    // Between the two limits the angle decides: c[5] or more gives kind 5, less gives kind 2.
    const std::uint32_t kind = speed > h ? 1u : (impact_angle >= c[5] ? 5u : 2u);
    // Either bit 31 or bit 29 of the word selects mirror 1.
    const std::uint32_t mirror = (physical.u32(kMirrorBits) & 0xA0000000u) ? 1u : 0u;
    const EntryPlan plan = pc_plan_crash_entry(car, kind, mirror, true, entry);
    // Sounds and effects go by the kind chosen here; a reroute inside the plan changes only the
    // plan.
    const std::uint32_t crush_sound = selection.sounds.u32(4u * kind);

    // A dry run on copies raises any failure of the sounds before the real
    // car, ring and timers change.
    {
        std::array<std::uint8_t, kCarWorkBytes> scratch_car;
        std::memcpy(scratch_car.data(), car.data, kCarWorkBytes);
        std::array<std::uint8_t, 128> scratch_slots{};
        std::array<std::uint8_t, 8> scratch_indices{};
        // The copies hold at most 128 slot bytes and 8 index bytes; the smaller size is used so
        // that neither copy overruns its buffer.
        const std::size_t slot_bytes = std::min<std::size_t>(queue.slots.size, scratch_slots.size());
        const std::size_t index_bytes = std::min<std::size_t>(queue.indices.size, scratch_indices.size());
        if (slot_bytes) std::memcpy(scratch_slots.data(), queue.slots.data, slot_bytes);
        if (index_bytes) std::memcpy(scratch_indices.data(), queue.indices.data, index_bytes);
        PcSoundQueue scratch_queue{Bytes(scratch_slots.data(), slot_bytes), Bytes(scratch_indices.data(), index_bytes),
                                   queue.gate};
        const Bytes dry(scratch_car.data(), kCarWorkBytes);
        pc_crash_effect_dispatch(dry, kind, course_ends, effect_value);
        pc_enqueue_sound(scratch_queue, crush_sound);
        pc_collision_material_sound(dry, physical, materials, kind, material_sounds, scratch_queue);
    }

    set_collision_timer(car, 2, wall.collision_level);
    pc_execute_crash_entry(car, plan, 1.0f, entry);
    // Must come before the material sound, which sets the cooldown to 60; after that the dispatch
    // would return early. The dry run keeps the same order.
    pc_crash_effect_dispatch(car, kind, course_ends, effect_value);
    pc_enqueue_sound(queue, crush_sound);
    pc_collision_material_sound(car, physical, materials, kind, material_sounds, queue);
    return true;
}

void pc_collision_material_sound(Bytes car, Bytes physical, Bytes materials, std::uint32_t kind,
                                 const PcMaterialSounds& material_sounds, PcSoundQueue& queue) {
    using namespace VLR_UNITY_ID;
    if (cooldown(car) > 0) return;
    const std::int32_t hits = physical.i32(kHitCount);
    std::uint32_t bits = 0;
    // Gathers the material bits of every hit, from the word at byte 8 of each 16-byte record. With
    // no hits the bits stay 0 and class 0 is used.
    for (std::int32_t i = 0; i < hits; ++i) bits |= materials.u32(static_cast<std::size_t>(i) * 16u + 8u);
    std::size_t material_class = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        // The lowest matching class wins, and no match also means class 0. Bits 6 against masks 1,
        // 2, 4 choose class 1.
        if (material_sounds.masks.u32(i * 4) & bits) {
            material_class = i;
            break;
        }
    }
    const std::uint32_t id = material_sounds.sounds[material_class].u32(4u * static_cast<std::size_t>(kind));
    // Id 0 means no sound for this class and kind, yet the cooldown still starts.
    if (id == 0) {
        car.data[kSoundCooldown] = 60;
        return;
    }
    // Checked before the cooldown is written, so a bad cursor throws without silencing the car for
    // the next 60 counts.
    pc_sound_queue_preflight(queue, "invalid sound write cursor");
    car.data[kSoundCooldown] = 60;
    pc_enqueue_sound(queue, id);
}

// 0x46C780
void pc_add_impact_feedback(Bytes car, std::uint32_t index, float amount, const PcImpactFeedback& feedback) {
    using namespace VLR_UNITY_ID;
    if (!(car.u32(kCarFlags) & 0x20u) || !feedback.enabled) return;
    car.require(kFeedbackCarBytes);
    feedback.thresholds.require(12);
    const float factor = feedback.factors.f32(4u * static_cast<std::size_t>(index));
    // Impacts add up on the stored level, which is then held to 0 to 1: 0.8 plus 1.0 * 0.5 is
    // stored as 1. It must be stored before the refresh, which reads it back from the car.
    float level = amount * factor + car.f32(kImpactLevel);
    if (level > 1.0f) level = 1.0f;
    if (level < 0.0f) level = 0.0f;
    car.putf(kImpactLevel, level);
    pc_refresh_impact_feedback(car, feedback);
}

void pc_refresh_impact_feedback(Bytes car, const PcImpactFeedback& feedback) {
    using namespace VLR_UNITY_ID;
    car.require(kFeedbackCarBytes);
    // Six four-byte words that receive the counts, switches and float intensities through byte
    // views; the flag code below picks the integer ones by index.
    std::uint32_t results[6] = {};
    const PcImpactBands out{Bytes(&results[0], 4), Bytes(&results[1], 4), Bytes(&results[2], 4),
                            Bytes(&results[3], 4), Bytes(&results[4], 4), Bytes(&results[5], 4)};
    pc_calc_impact_bands(car.f32(kImpactLevel), car.data[kForceLowerBands], 0, feedback.thresholds, out);
    car.putf(kBand2, out.band2_intensity.f32(0));
    car.putf(kBand3, out.band3_intensity.f32(0));
    // The mask clears exactly the bits set below: 9 and 10 for bands 2 and 3, 12 and 13 for the
    // count, 16 for band 1. When all three thresholds are reached, all of them are set again.
    std::uint32_t flags = car.u32(kFeedbackFlags) & ~0x13600u;
    flags |= (results[2] & 1u) << 9;
    flags |= (results[4] & 1u) << 10;
    flags |= (results[0] & 3u) << 12;
    flags |= (results[1] & 1u) << 16;
    car.put32(kFeedbackFlags, flags);
}

// Expects rising thresholds, with the last below 1, since the differences serve as divisors. count
// is the number of thresholds reached, and the outputs are written only after all sizes have been
// checked.
void pc_calc_impact_bands(float level, std::uint32_t byte, std::uint32_t, Bytes thresholds, const PcImpactBands& out) {
    using namespace VLR_UNITY_ID;
    thresholds.require(12);
    for (const Bytes* v : {&out.count, &out.band1, &out.band2, &out.band2_intensity, &out.band3, &out.band3_intensity})
        v->require(4);
    const float t0 = thresholds.f32(0), t1 = thresholds.f32(4), t2 = thresholds.f32(8);
    std::uint32_t count = 0, band1 = 0, band2 = 0, band3 = 0;
    float intensity2 = 0.0f, intensity3 = 0.0f;
    if (level >= t0) {
        band1 = 1;
        ++count;
    }
    if (level >= t1) {
        band2 = 1;
        ++count;
        // Rises across the gap between the second and third thresholds: with 0.4 and 0.8, a level
        // of 0.6 gives about 0.5. Reaching the third threshold replaces it with 1.
        intensity2 = clamp_intensity((level - t1) / (t2 - t1));
    }
    if (level >= t2) {
        band3 = 1;
        ++count;
        intensity2 = 1.0f;
        intensity3 = clamp_intensity((level - t2) / (1.0f - t2));
    }
    // A zero byte forces bands 1 and 2 on with at least half intensity, but leaves count alone.
    // Level 0 then gives count 0 with both bands on at 0.5.
    if (byte == 0 && level < t2) {
        band1 = 1;
        band2 = 1;
        if (intensity2 < 0.5f) intensity2 = 0.5f;
    }
    out.count.put32(0, count);
    out.band1.put32(0, band1);
    out.band2.put32(0, band2);
    out.band2_intensity.putf(0, intensity2);
    out.band3.put32(0, band3);
    out.band3_intensity.putf(0, intensity3);
}

// Passes value through while the cooldown runs or when kKind is not 8. Otherwise it returns the
// car's key as a percentage of the course end: key 50 of 200 gives 25. Types of 4 and up throw, as
// there are four course ends.
float pc_crash_effect_dispatch(Bytes car, std::uint32_t, const std::array<PcCourseEndView, 4>& course_ends,
                               float value) {
    using namespace VLR_UNITY_ID;
    if (cooldown(car) > 0 || car.u32(kKind) != 8) return value;
    const std::uint32_t type = car.u32(kCourseType);
    if (type >= 4) throw std::out_of_range("effect course type");
    const float end = static_cast<float>(pc_course_end_position(course_ends[type]));
    return static_cast<float>(car.i16(kCourseKey)) / end * 100.0f;
}

}  // namespace velora::driving
