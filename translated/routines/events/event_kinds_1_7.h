// Race event kinds 1 to 7: speed target, rear grip run, the two speed
// override runs, band keeping, hit targets and touch targets. Each step
// passes the shared gate first; kinds 1 to 5 handle the phases in line,
// kinds 6 and 7 dispatch to their phase slot.
#pragma once

#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace evk {
// Kind 1.
inline constexpr u32 kK1Frames = 0x70, kK1Below = 0x74, kK1AtTarget = 0x78, kK1Target = 0x7C;
// An absolute address, read through k.rf as a float when the event ends; the small constants above
// are byte offsets added to the event's data block.
inline constexpr u32 kK1Deduction = 0x5C36A8;
// Kind 2.
inline constexpr u32 kK2Frames = 0x70, kK2Grip = 0x74;
inline constexpr u32 kK2Deduction = 0x5E6170;
// Kinds 3 and 4.
inline constexpr u32 kK3Mode = 0x04, kK3Start = 0x70, kK3Seen = 0x74, kK3Now = 0x78, kK3PerCar = 0x7C,
                     kK3Target = 0x80, kK3Limit = 0x84, kK3Pause = 0x0C;
// The second value is a wait counted in gated steps of kInside, not in seconds.
inline constexpr u32 kK3Sound = 216, kK3PauseFrames = 600;
inline constexpr u32 kK3RatioScale = 0x6282D4;
inline constexpr u32 kK4Distance = 0x70;
// Kind 5.
inline constexpr u32 kK5Counter = 0x0C, kK5Distance = 0x70, kK5InBand = 0x74, kK5NeedsContact = 0x78;
inline constexpr u32 kK5Deduction = 0x5E5A30;
// Kind 6.
inline constexpr u32 kK6Targets = 0x0C, kK6PerTarget = 0x10, kK6NeedsContact = 0x70, kK6HitVoices = 0x8572C0,
                     kK6PenaltyScale = 0x6282A4, kK6EndFactor = 0x6280F4;
// Offsets into the work of the hit object, not into the table entry that names it.
inline constexpr u32 kHitWord = 0x3F8, kHitBy = 0x3FC;
// Kind 7.
inline constexpr u32 kK7Type2 = 0x0C, kK7Type3 = 0x10, kK7PerTarget = 0x14, kK7Tens = 0x18, kK7Fifties = 0x1C,
                     kK7VoiceFrames = 0x20, kK7TargetCount = 0x70, kK7NeedsContact = 0x74;
// The first address is the one kK6EndFactor also names, so kinds 6 and 7 read the same float
// there.
inline constexpr u32 kK7ShareFactor = 0x6280F4, kK7BonusFactor = 0x628064;
// kTouchType lies in the object's work and holds values such as 10 and 57; it is separate from the
// entry type 2 or 3 in the shared table.
inline constexpr u32 kTouchType = 0x5C, kTouched = 0x7C, kTouchedBy = 0x80;
inline constexpr u32 kPhaseSlot = 8;
}  // namespace evk

// ---- Kind 1: speed target ---------------------------------------------------------

// 0x512F80: the step. The HUD word follows the speedometer against the target;
// at the target the progress grows and a line is picked every 111 frames.
template <class S>
void F_512f80(Ctx<S>& k, u32 self) {
    using namespace evk;
    // Called ahead of the gate, so it also runs in frames where the gate ends the step.
    k.template method_c<0x521930>(self);
    EventScene s;
    // The scene starts out unfilled; its addresses are used only once the gate has returned true.
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    // The target is stored as a signed integer, so it is converted before the comparison with the
    // float speedometer.
    const float target = static_cast<float>(static_cast<i32>(k.r32(s.data + kK1Target)));
    const float speed = k.rf(s.car + kCarSpeedometer);
    const u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        k.template method<0x4FE6C0>(s.manager, k.r32(s.data + kK1Target), 0u, 0.25f, 1u, speed < target ? 3u : 4u);
    } else if (phase == kApproach || phase == kEntered) {
        // Refreshes the word chosen on the start frame. Both tests treat a speed equal to the
        // target as reached and give 4.
        k.template method<0x4FE8E0>(s.manager, target > speed ? 3u : 4u);
    } else if (phase == kInside) {
        if (speed < target) {
            // Only the first frame below the target gets in here, since the flag is cleared at
            // once. Clearing kK1Below here makes the next count below the target begin at zero.
            if (k.r32(s.data + kK1AtTarget) != 0) {
                k.template method<0x4FE8E0>(s.manager, 3u);
                k.w32(s.data + kK1AtTarget, 0);
                k.w32(s.data + kK1Below, 0);
                k.external(kFaceRelease, 1u);
            }
            // Tested before the increment: counting from 0, the line comes on the 61st frame below
            // the target. The equality lets it sound once per spell, as the count then moves past
            // 60.
            if (k.r32(s.data + kK1Below) == 60) k.external(kVoice, 241u, 60u, 10u);
            k.w32(s.data + kK1Below, k.r32(s.data + kK1Below) + 1);
        } else if (k.r32(s.data + kK1AtTarget) == 0) {
            k.template method<0x4FE8E0>(s.manager, 4u);
            k.w32(s.data + kK1AtTarget, 1);
            k.external(kVoice, 240u, 60u, 11u);
            k.external(kFace, 1u, face_of(k.r32(s.event + kResult)));
        }
        // Tests the flag as just updated, so the frame that reaches the target already earns
        // progress and the frame that drops below it earns none.
        if (k.r32(s.data + kK1AtTarget) != 0) {
            add_distance_progress(k, s.event, k.rf(kLengthUnitB), step);
            const u32 n = k.r32(s.data + kK1Frames) + 1;
            k.w32(s.data + kK1Frames, n);
            // The frame count is kept when the speed drops, so frames from separate spells add up:
            // 60 in one and 51 in the next make 111. The random number is drawn only on those
            // frames, and the remainder gives an index of 0 to 4.
            if (static_cast<i32>(n) % 111 == 0) voice_pick(k, s, static_cast<u32>(static_cast<i32>(k.external(kRand)) % 5));
        }
    } else if (phase == kLeft && k.r32(s.event + kResult) == kResultScored) {
        // Both values are u32, so a deduction above the score wraps: 60 - 80 passes 0xFFFFFFEC,
        // which is -20 when read as i32. Kinds 1, 2 and 5 all fetch the deduction before the
        // score.
        const u32 b = end_deduction(k, s.event, k.rf(kK1Deduction));
        const u32 a = end_score(k, s, k.rf(kEndFactor));
        add_score(k, s.event, a - b);
    }
}

// ---- Kind 2: rear grip run ----------------------------------------------------------

// 0x512CC0: the step. Progress grows while the rear grip timer runs; the
// faster the car, the more often a line is picked.
template <class S>
void F_512cc0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    const u32 phase = event_phase(k, s);
    if (phase == kInside) {
        const bool contact = k.template method<0x4FAE90>(s.manager) != 0;
        const u32 grip = k.r32(s.data + kK2Grip);
        // Compares the live contact with the stored flag, so the voice and face calls are made on
        // a change and not on every frame of a long run.
        if (contact && grip == 0) {
            k.w32(s.data + kK2Grip, 1);
            k.external(kVoice, 198u, 60u, 0u);
            k.external(kFace, 1u, face_of(k.r32(s.event + kResult)));
        } else if (!contact && grip != 0) {
            k.w32(s.data + kK2Grip, 0);
            k.external(kFaceRelease, 1u);
        }
        // Reads the flag again because the branches above may have just changed it. Without grip
        // the step ends here: frame count and progress stand still but are not reset.
        if (k.r32(s.data + kK2Grip) == 0) return;
        const u32 v = speed_units(k, s.car);
        const u32 n = k.r32(s.data + kK2Frames) + 1;
        k.w32(s.data + kK2Frames, n);
        const i32 sn = static_cast<i32>(n);
        // The three clauses overlap. At 220 the second and third can hold, so lines fall on frames
        // 140, 180, 280 and so on; above 240 multiples of 100 join them. At 150 or less no line is
        // picked.
        if ((v > 240 && sn % 100 == 0) || (v > 200 && sn % 140 == 0) || (v > 150 && sn % 180 == 0))
            voice_pick(k, s, static_cast<u32>(sn % 5));
        add_distance_progress(k, s.event, k.rf(kLengthUnit), step);
    } else if (phase == kLeft && k.r32(s.event + kResult) == kResultScored) {
        const u32 b = end_deduction(k, s.event, k.rf(kK2Deduction));
        const u32 a = end_score(k, s, k.rf(kEndFactor));
        add_score(k, s.event, a - b);
    }
}

// ---- Kinds 3 and 4: speed override runs ---------------------------------------------

// The override of both kinds' start frame: the event's speed in a copy of the
// player's speed record (none for -1), and the random table refilled.
template <class S>
void override_traffic_speed(Ctx<S>& k, const EventScene& s) {
    using namespace evk;
    const u32 speed = k.r16(s.data + kDataSpeed);
    // 0xFFFF is -1 in the 16-bit field. Leaving here also skips the override flag and the table
    // refill, so traffic keeps its usual record.
    if (speed == 0xFFFF) return;
    // The order matters: the copy comes first, the event's speed is then written over it, and only
    // the finished record is installed. The installed address lies inside the event's data, so it
    // has to be taken out again when the event is left.
    copy_speed_record(k, s);
    set_speed_runs(k, s.data, speed);
    k.external(kInstallRecord, s.data + kDataRecord);
    k.w32(s.manager + kOverride, 1);
    refill_random_table(k, s, 20);
}

template <class S>
void mark_entries(Ctx<S>& k, const EventScene& s) {
    // A zero address means the event has no entry list, and nothing is called.
    const u32 list = k.r32(s.data + evk::kDataEntries);
    if (list != 0) k.template call<0x5212A0>(list, 1u);
}

// 0x512980: kind 3's step: traffic cars passed raise the progress, cars that
// pass back lower it; the end score rates the count between two bounds.
template <class S>
void F_512980(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kEntered) {
        // The car's pass counter is one byte and is restarted here. Start, seen and now all take
        // the value read back, so the first difference inside is measured from the same point.
        k.w8(s.car + kCarPasses, 0);
        const u32 c = k.r8(s.car + kCarPasses);
        k.w32(s.data + kK3Start, c);
        k.w32(s.data + kK3Seen, c);
        k.w32(s.data + kK3Now, c);
        // The share of one car: with a target of 4 each pass is worth a quarter of full progress.
        k.wf(s.data + kK3PerCar, k.rf(kFullProgress) / static_cast<float>(static_cast<i32>(k.r32(s.data + kK3Target))));
        // The pause is kept in the handler itself, while the counts above belong to the event's
        // data.
        k.w32(self + kK3Pause, 0);
    }
    if (phase == kStartFrame) {
        override_traffic_speed(k, s);
        mark_entries(k, s);
        k.w32(s.manager + kTrafficHeld, 1);
    }
    // Read again after the entry and start work, so the inside and left branches test the phase as
    // it stands after those calls.
    phase = event_phase(k, s);
    if (phase == kInside) {
        const u32 c = k.r8(s.car + kCarPasses);
        k.w32(s.data + kK3Now, c);
        // The unsigned difference is read as signed: seen 3 and now 5 give 2, seen 5 and now 4
        // give -1. Several passes in one frame are thus handled as one change.
        const i32 d = static_cast<i32>(c - k.r32(s.data + kK3Seen));
        if (d != 0) k.w32(s.data + kK3Seen, c);
        // Sounds in mode 1 only. The pause is set to 600 and already counted down to 599 in the
        // same step, so the next sound can come 600 inside steps later at the earliest.
        if (d > 0 && k.r32(s.data + kK3Mode) == 1 && k.r32(self + kK3Pause) == 0) {
            k.external(kSound, kK3Sound);
            k.w32(self + kK3Pause, kK3PauseFrames);
        }
        if (static_cast<i32>(k.r32(self + kK3Pause)) > 0) k.w32(self + kK3Pause, k.r32(self + kK3Pause) - 1);
        const i32 counted = static_cast<i32>(k.r32(s.data + kK3Now) - k.r32(s.data + kK3Start));
        const float change = static_cast<float>(d) * k.rf(s.data + kK3PerCar);
        // The limit is checked against the count after the change. With a limit of 6, going from 5
        // to 7 adds nothing at all, not even one share; the good move and the voice line follow in
        // either case.
        if (d > 0) {
            if (counted <= static_cast<i32>(k.r32(s.data + kK3Limit)))
                k.wf(s.event + kMeasure, k.rf(s.event + kMeasure) + change);
            k.w32(s.manager + kGoodMove, 1);
            voice_pick(k, s, 0xFFFFFFFF);
        } else if (d < 0) {
            // Falling below the starting count takes no progress away, but it is still flagged as
            // a bad move.
            if (counted >= 0) k.wf(s.event + kMeasure, k.rf(s.event + kMeasure) + change);
            k.w32(s.manager + kBadMove, 1);
        }
    } else if (phase == kLeft) {
        // The override is undone before the result is looked at, so traffic gets its usual record
        // back after a failed event too. This also runs when no override had been installed.
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
        if (k.r32(s.event + kResult) != kResultScored) return;
        const i32 n = static_cast<i32>(k.r32(s.data + kK3Now) - k.r32(s.data + kK3Start));
        const i32 lo = static_cast<i32>(k.r32(s.data + kK3Target)), hi = static_cast<i32>(k.r32(s.data + kK3Limit));
        // Two separate awards of 25: one needs words B and D both zero, the other C and A. With
        // all four zero and the count at the upper bound the total is 25 + 25 + 20 = 70.
        u32 b = k.r32(s.event + kEndWordB) == 0 && k.r32(s.event + kEndWordD) == 0 ? 25 : 0;
        if (k.r32(s.event + kEndWordC) == 0 && k.r32(s.event + kEndWordA) == 0) b += 25;
        if (n >= hi) {
            b += 20;
        } else {
            // Places the count between the bounds: with bounds 4 and 8, a count of 6 gives 2 / 4 =
            // 0.5, which is then scaled and cut to a whole number.
            const float ratio = static_cast<float>(static_cast<i32>(static_cast<u32>(n) - static_cast<u32>(lo))) /
                                static_cast<float>(static_cast<i32>(static_cast<u32>(hi) - static_cast<u32>(lo)));
            b += static_cast<u32>(velora::driving::truncate_or(ratio * k.rf(kK3RatioScale)));
        }
        add_score(k, s.event, b);
    }
}

// 0x512760: kind 4's step: the override for the event's length and progress
// with the distance driven.
template <class S>
void F_512760(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    const u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        mark_entries(k, s);
        override_traffic_speed(k, s);
        k.w32(s.manager + kTrafficHeld, 1);
    } else if (phase == kInside) {
        // Keeps the raw distance in the event's data, apart from the progress, which is scaled by
        // the length unit.
        k.wf(s.data + kK4Distance, k.rf(s.data + kK4Distance) + step);
        add_distance_progress(k, s.event, k.rf(kLengthUnit), step);
        if (k.r32(s.manager + kMovedThisFrame) != 0) k.w32(s.manager + kBadMove, 1);
    } else if (phase == kLeft) {
        // All three parts of the override are released ahead of the result check, so an event that
        // was not scored leaves nothing held.
        k.w32(s.manager + kTrafficHeld, 0);
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
        if (k.r32(s.event + kResult) != kResultScored) return;
        // The 30 points need words B, C and D all zero; unlike kind 3, word A is not looked at.
        const u32 bonus = k.r32(s.event + kEndWordC) == 0 && k.r32(s.event + kEndWordB) == 0 &&
                                  k.r32(s.event + kEndWordD) == 0
                              ? 30
                              : 0;
        add_score(k, s.event, end_score(k, s, k.rf(kEndFactor)) + bonus);
    }
}

// ---- Kind 5: band keeping -------------------------------------------------------------

// 0x5124F0: the step. Inside the band (and in contact when the event asks
// for it) the progress grows with the distance; every change of the flag
// restarts the distance kept in that state.
template <class S>
void F_5124f0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    const u32 phase = event_phase(k, s);
    if (phase == kInside) {
        // Stays 1 when the event asks for no contact, so the band test alone decides.
        u32 ok = 1;
        if (k.r32(s.data + kK5NeedsContact) == 1) ok = k.template method<0x4FAE90>(s.manager);
        // Called in every inside frame, even when the contact check has already failed; moving it
        // behind ok would skip the call.
        const u32 in = serviced_method(k, 0x5056B0, s.manager, s.event, 0u, 0u, 0u);
        if (in != 0 && ok == 1) {
            if (k.r32(s.data + kK5InBand) == 0) {
                k.w32(s.data + kK5InBand, 1);
                k.wf(s.data + kK5Distance, 0.0f);
            }
        } else if (k.r32(s.data + kK5InBand) != 0) {
            k.w32(s.data + kK5InBand, 0);
            k.wf(s.data + kK5Distance, 0.0f);
        }
        // Runs after a possible reset, so the first frame in a new state already counts its step.
        // The distance grows outside the band as well, where it measures the time spent out of it
        // in length.
        k.wf(s.data + kK5Distance, k.rf(s.data + kK5Distance) + step);
        if (k.r32(s.data + kK5InBand) == 0) return;
        add_distance_progress(k, s.event, k.rf(kLengthUnit), step);
        const u32 v = speed_units(k, s.car);
        // This counter sits in the handler, not in the event's data, and the step does not reset
        // it on entry or on a change of state.
        const u32 n = k.r32(self + kK5Counter) + 1;
        k.w32(self + kK5Counter, n);
        if (speed_voice_due(v, n, 100, 140, 180, 241, 201, 151)) voice_pick(k, s, n % 5);
    } else if (phase == kLeft && k.r32(s.event + kResult) == kResultScored) {
        const u32 b = end_deduction(k, s.event, k.rf(kK5Deduction));
        const u32 a = end_score(k, s, k.rf(kEndFactor));
        add_score(k, s.event, a - b);
    }
}

// ---- Kind 6: hit targets and penalty objects ------------------------------------------

// 0x512390: the hit targets among the shared table's entries (type 1).
template <class S>
void F_512390(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.w32(self + kK6Targets, 0);
    // Counts by type alone; the entry's slot is not checked here.
    for (i32 i = 0; i < table_count(k); ++i)
        if (k.r32(table_entry(static_cast<u32>(i)) + kEntryType) == 1) k.w32(self + kK6Targets, k.r32(self + kK6Targets) + 1);
}

// 0x5121D0: the phase slot: every live object the player's car hit this
// frame, a target raising the progress (in contact, when asked), a penalty
// object the penalty; then the table's upkeep.
template <class S>
void F_5121d0(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    // The slot is called with just the event, so manager and data are looked up anew.
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 data = k.r32(event + kData);
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        // The signed test must come before work_of, which would otherwise be given a negative slot
        // as a huge index.
        if (slot < 0) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        const u32 type = k.r32(e + kEntryType);
        // Both parts are needed: a nonzero hit word alone may come from something other than the
        // player's car.
        const bool hit = k.r32(w + kHitWord) != 0 && k.r32(w + kHitBy) == kPlayerWork;
        if (type == 0) {
            if (!hit) continue;
            k.wf(event + kPenalty, k.rf(event + kPenalty) + k.rf(self + kK6PerTarget) * k.rf(kK6PenaltyScale));
            k.w32(manager + kBadMove, 1);
            // The done mark replaces the slot number, so the entry no longer leads to this object.
            k.w32(e + kEntrySlot, kSlotDone);
        } else if (type == 1) {
            if (!hit) continue;
            // A hit without the required contact still uses the target up: it is marked done but
            // gives no progress, no good move and no step of the voice counter.
            if (k.r32(data + kK6NeedsContact) == 1 && k.template method<0x4FAE90>(manager) == 0) {
                k.w32(e + kEntrySlot, kSlotDone);
                continue;
            }
            k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(self + kK6PerTarget));
            k.w32(manager + kGoodMove, 1);
            const u32 v = speed_units(k, k.r32(manager + kPlayer));
            // This counter lives at a fixed address, outside handler and event, and nothing here
            // resets it, so it runs on from one event to the next. The old value is used for the
            // test and the index, then raised by one.
            const u32 c = k.r32(kK6HitVoices);
            if (speed_voice_due(v, c, 6, 7, 8, 241, 201, 151)) {
                // The last field is left at zero because this slot was not given a full scene; the
                // speed above is therefore taken from the manager's player.
                const EventScene s{manager, event, data, 0};
                voice_pick(k, s, c % 5);
            }
            k.w32(kK6HitVoices, c + 1);
            k.w32(e + kEntrySlot, kSlotDone);
        }
    }
    // Comes after the loop, so the upkeep sees the entries marked done in this frame. It runs even
    // when nothing was hit.
    k.template method<0x521AE0>(self, event);
}

// 0x5123E0: kind 6's step: the table filled and the targets counted at the
// start, the phase slot from the approach to the end, the score at the end.
template <class S>
void F_5123e0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kStartFrame) {
        // Emptying comes first, then the two calls that fill the table, then the count, since the
        // share below divides by that count.
        k.w32(kTableCount, 0);
        k.template call_pops<0x510F70>(s.event);
        k.template call_pops<0x510FC0>(s.event);
        k.template method_c<0x512390>(self);
        // The divisor is the number of targets found times the length unit. Penalty objects are
        // charged from this same share, so it has to be set before the phase slot first uses it.
        k.wf(self + kK6PerTarget, k.rf(kFullProgress) / (static_cast<float>(static_cast<i32>(k.r32(self + kK6Targets))) *
                                                         k.rf(kLengthUnitB)));
    }
    phase = event_phase(k, s);
    if (phase == kInside) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kLeft && k.r32(s.event + kResult) == kResultScored) {
        // Unlike kinds 1, 2 and 5, nothing is deducted here.
        add_score(k, s.event, end_score(k, s, k.rf(kK6EndFactor)));
    }
}

// ---- Kind 7: touch targets -------------------------------------------------------------

// 0x512000: the table's entries of types 2 and 3.
template <class S>
void F_512000(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.w32(self + kK7Type2, 0);
    k.w32(self + kK7Type3, 0);
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 type = k.r32(table_entry(static_cast<u32>(i)) + kEntryType);
        if (type == 3) k.w32(self + kK7Type3, k.r32(self + kK7Type3) + 1);
        if (type == 2) k.w32(self + kK7Type2, k.r32(self + kK7Type2) + 1);
    }
}

// 0x511EE0: the phase slot: every live object the player's car touched;
// type-10 targets always speak, type-57 ones only after 180 quiet frames.
template <class S>
void F_511ee0(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 data = k.r32(event + kData);
    const EventScene s{manager, event, data, 0};
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        // Works like the hit test of kind 6, but with the touch words; entries of every table type
        // get this far.
        if (k.r32(w + kTouched) == 0 || k.r32(w + kTouchedBy) != kPlayerWork) continue;
        if (k.r32(data + kK7NeedsContact) == 1 && k.template method<0x4FAE90>(manager) == 0) {
            k.w32(e + kEntrySlot, kSlotDone);
            continue;
        }
        // An object of another type gives no progress, yet it is marked done at the end of the
        // loop body like the rest.
        const u32 type = k.r32(w + kTouchType);
        if (type == 10) {
            k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(self + kK7PerTarget));
            k.w32(self + kK7Tens, k.r32(self + kK7Tens) + 1);
            k.w32(manager + kGoodMove, 1);
            voice_pick(k, s, 0xFFFFFFFF);
        } else if (type == 57) {
            k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(self + kK7PerTarget));
            k.w32(self + kK7Fifties, k.r32(self + kK7Fifties) + 1);
            k.w32(manager + kGoodMove, 1);
            // The timer goes back to zero only when a line is spoken here; a silent touch lets it
            // run on, and type-10 lines do not affect it.
            if (static_cast<i32>(k.r32(self + kK7VoiceFrames)) > 180) {
                k.w32(self + kK7VoiceFrames, 0);
                voice_pick(k, s, 0xFFFFFFFF);
            }
        }
        k.w32(e + kEntrySlot, kSlotDone);
    }
    k.template method<0x521AE0>(self, event);
}

// 0x512060: kind 7's step: the table filled and counted at the start, the
// phase slot from the approach on, the score at the end.
template <class S>
void F_512060(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kStartFrame) {
        k.w32(self + kK7Type2, 0);
        k.w32(self + kK7Type3, 0);
        k.wf(self + kK7PerTarget, 0.0f);
        for (const u32 o : {kK7Tens, kK7Fifties, kK7VoiceFrames}) k.w32(self + o, 0);
        k.w32(kTableCount, 0);
        k.template call_pops<0x5114F0>(s.event);
        k.template call_pops<0x50AFB0>(s.event);
        k.template method_c<0x512000>(self);
        // Divides by the count the event asks for, not by the entries found as kind 6 does. With 5
        // asked for, each touch is worth a fifth, and the table may hold more than 5.
        k.wf(self + kK7PerTarget,
             k.rf(kFullProgress) / static_cast<float>(static_cast<i32>(k.r32(s.data + kK7TargetCount))));
    }
    phase = event_phase(k, s);
    if (phase == kInside) {
        // Raised before the slot runs and only inside, so from a start at zero the first type-57
        // line can come on the 181st inside frame.
        k.w32(self + kK7VoiceFrames, k.r32(self + kK7VoiceFrames) + 1);
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kLeft && k.r32(s.event + kResult) == kResultScored) {
        const u32 tens = k.r32(self + kK7Tens), type2 = k.r32(self + kK7Type2);
        // Flat points for touching as many type-10 objects as there are type-2 entries. The
        // equality also covers 0 of 0, which keeps the division below from running on two zeros.
        u32 points = 70;
        if (tens != type2) {
            const float share = static_cast<float>(static_cast<i32>(tens)) / static_cast<float>(static_cast<i32>(type2));
            // With 3 of 4 touched the share is 0.75; it is multiplied by the factor and the
            // fraction dropped.
            points = static_cast<u32>(velora::driving::truncate_or(share * k.rf(kK7ShareFactor)));
        }
        const i32 n = static_cast<i32>(k.r32(self + kK7Fifties) + tens);
        const i32 target = static_cast<i32>(k.r32(s.data + kK7TargetCount));
        // Both touch types count towards the bonus: with 8 asked for and 10 touched, 2 times the
        // factor is added. Exactly 8 adds nothing.
        if (n > target) {
            const float beyond = static_cast<float>(static_cast<i32>(static_cast<u32>(n) - static_cast<u32>(target)));
            points += static_cast<u32>(velora::driving::truncate_or(beyond * k.rf(kK7BonusFactor)));
        }
        add_score(k, s.event, points);
    }
}

}  // namespace vlrx86::body
