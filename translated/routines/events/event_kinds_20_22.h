// Race event kinds 20 to 22: pair pass with its pair drawing and the segment
// test its pass check asks of the player car's box, car latch, and hold
// sections (its object, update and indicator). Their guest words are
// event_kinds_15_19.h's.
#pragma once

#include "translated/routines/events/event_kinds_15_19.h"

namespace vlrx86::body {

// ---- Kind 20: pair pass ---------------------------------------------------------------------

inline u32 pair_at(u32 self, u32 i) {
    return self + evk::kK20Pairs + evk::kPairSize * i;
}

// 0x509D00: the start slot: every pair free.
template <class S>
void F_509d00(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    for (u32 i = 0; i < kPairCount; ++i) {
        const u32 p = pair_at(self, i);
        k.w32(p + kPairFirst, kNoPair);
        k.w32(p + kPairSecond, kNoPair);
        for (u32 o = 0x08; o <= 0x30; o += 4) k.wf(p + o, 0.0f);
        for (u32 b = 0; b < 3; ++b) k.w8(p + kPairClass + b, 0);
    }
    k.wf(self + kK20Spin, 0.0f);
    k.wf(self + kK20Marker, 0.0f);
}

// 0x509D80: pair `index` released; its running cars no longer claimed, and
// kept out of later pairs when `retire` is set.
template <class S>
void F_509d80(Ctx<S>& k, u32 self, u32 index, u32 retire) {
    using namespace evk;
    const u32 i = index & 0xFF;
    if (i >= kPairCount) return;
    const u32 p = pair_at(self, i);
    for (const u32 field : {kPairFirst, kPairSecond}) {
        const u32 slot = k.r32(p + field);
        if (slot < 410 && work_live(k, slot)) {
            const u32 w = work_of(k, slot);
            u32 flags = k.r32(w + kCarHideA) & ~kCarClaimed;
            flags = retire != 0 ? (flags | kCarRetired) : (flags & ~kCarRetired);
            k.w32(w + kCarHideA, flags);
        }
        k.w32(p + field, kNoPair);
    }
}

// A 16-bit angle of the car as the turn that undoes it.
template <class S>
float undo_turn(Ctx<S>& k, u32 car, u32 field) {
    k.c.ecx = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(car + field))));
    const float v = static_cast<float>(k.external_st0(evk::kIntToFloat));
    return -(v * k.rf(evk::kAngleUnit));
}

// 0x509FA0: the pass check: every pair whose link the player's car crossed,
// taken in the car's own frame, is released for good, heard and counted.
template <class S>
void F_509fa0(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 car = k.r32(manager + kPlayer);
    const u32 data = k.r32(event + kData);
    k.external(kPushIdentity);
    k.external(kRotateY, -k.rf(car + kCarHeading));
    k.external(kRotateZ, undo_turn(k, car, kCarAngleZ));
    k.external(kRotateX, undo_turn(k, car, kCarAngleX));
    k.external(kRotateY, undo_turn(k, car, kCarAngleY));
    k.external(kTranslateBack, car + kCarPoint);
    for (u32 i = 0; i < kPairCount; ++i) {
        const u32 p = pair_at(self, i);
        if (k.r32(p + kPairFirst) == kNoPair || k.r32(p + kPairSecond) == kNoPair) continue;
        u32 crossed;
        {
            Locals seg(k.c, 24);
            k.external(kTransform, seg.at(0), p + kPairFirstPoint);
            k.external(kTransform, seg.at(12), p + kPairSecondPoint);
            crossed = k.template call<0x4F6BD0>(seg.at(0), car + kCarBox);
        }
        if (crossed == 0) continue;
        k.template method<0x509D80>(self, i, 1u);
        u32 reaction = 0x6003D;
        if (k.r8(car + kCarType) != 9) {
            const float r = static_cast<float>(static_cast<i32>(k.external(kRand)));
            reaction = k.rf(kHalf) <= r * k.rf(kReactionDraw) ? 0x6003E : 0x6003F;
        }
        k.external(kReaction, 1u, reaction);
        k.w32(data + kK20Passes, k.r32(data + kK20Passes) + 1);
        const float target = static_cast<float>(static_cast<i32>(k.r32(data + kK20Target)));
        k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(kFullProgress) / target);
        k.w32(manager + kGoodMove, 1);
    }
    k.external(kPop);
}

// The pass bonus at the end: 40 unless the event's end word is set, a share
// for the passes past the target (capped at the full count) and one for each
// pass past the full count.
template <class S>
u32 pass_bonus(Ctx<S>& k, u32 event, u32 data) {
    using namespace evk;
    u32 bonus = k.r32(event + kEndWordC) == 0 ? 40 : 0;
    const i32 passes = static_cast<i32>(k.r32(data + kK20Passes));
    const i32 target = static_cast<i32>(k.r32(data + kK20Target));
    const i32 full = static_cast<i32>(k.r32(data + kK20Full));
    if (passes > target) {
        float r = static_cast<float>(passes - target) / static_cast<float>(full - target);
        if (r > k.rf(kRampMax)) r = k.rf(kRampMax);
        bonus += static_cast<u32>(velora::driving::truncate_or(r * k.rf(kPassFirstShare)));
        if (passes > full)
            bonus += static_cast<u32>(
                velora::driving::truncate_or(static_cast<float>(passes - full) * k.rf(kPassSecondShare)));
    }
    return bonus;
}

// 0x50AB80: kind 20's step.
template <class S>
void F_50ab80(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    switch (event_phase(k, s)) {
    case kStartFrame: {
        k.virtual_call(self, 1);
        k.w32(s.data + kK20Passes, 0);
        copy_speed_record(k, s);
        const u32 speed = k.r16(s.data + kDataSpeed);
        set_speed_runs(k, s.data, speed == 0xFFFF ? 260 : speed);
        k.external(kInstallRecord, s.data + kDataRecord);
        k.w32(s.manager + kOverride, 1);
        refill_random_table(k, s, 0);
        k.w32(s.manager + kStarted, 1);
        k.w32(s.manager + kWideRearWindow, 1);
        k.w32(s.manager + kRequestFlagA, 1);
        k.w32(s.manager + kTrafficHeld, 1);
        break;
    }
    case kApproach:
        k.template method<kPairUpkeep>(self, s.event);
        break;
    case kInside:
        k.template method<0x509FA0>(self, s.event);
        k.template method<kPairUpkeep>(self, s.event);
        break;
    case kLeft:
        k.w32(s.manager + kOverride, 0);
        k.w32(s.manager + kWideRearWindow, 0);
        k.w32(s.manager + kRequestFlagA, 0);
        k.w32(s.manager + kTrafficHeld, 0);
        for (u32 i = 0; i < kPairCount; ++i) k.template method<0x509D80>(self, i, 0u);
        k.external(kInstallRecord, 0u);
        if (k.r32(s.event + kResult) == kResultScored) add_score(k, s.event, pass_bonus(k, s.event, s.data));
        break;
    default:
        break;
    }
}

// 0x50A140: kind 20's display: the pairs while the event is near or in play.
template <class S>
void F_50a140(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const u32 phase = event_phase(k, s);
    if (phase == kApproach || phase == kEntered || phase == kInside) k.template method_c<0x509E50>(self);
}

// 0x509E50: the pairs drawn inside a render pass of their own: for each
// whole pair, the beam from the first car along the pair's direction,
// stretched to its span, and the turning marker at its middle, sized by its
// weight.
template <class S>
void F_509e50(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kPushIdentity);
    k.external(kPassOpen);
    k.external(kPassMode, 9u);
    k.external(kPassMatrix, 6u);
    k.external(kImmediateOff);
    for (u32 i = 0; i < kPairCount; ++i) {
        const u32 p = pair_at(self, i);
        if (k.r32(p + kPairFirst) == kNoPair || k.r32(p + kPairSecond) == kNoPair) continue;
        k.external(kIdentity);
        k.external(kTranslate, p + kPairFirstPoint);
        k.external(kRotateY, k.rf(p + kPairDirection + 4));
        k.external(kRotateX, k.rf(p + kPairDirection));
        k.external(kScale, 1.0f, 2.0f, k.rf(p + kPairSpan));
        k.external(kModel, kBeamModel, 0u, 0u, 0u, 0xFFFFFFFFu, 0.0f);
        Locals v(k.c, 12);
        const u32 middle = v.at(0);
        k.external(kHalfSum, middle, p + kPairFirstPoint, 0.5f, p + kPairSecondPoint, 0.5f);
        k.wf(middle + 4, k.rf(middle + 4) + k.rf(kMarkerLift));
        const float size = (k.rf(p + kPairWeight) + k.rf(kRampMax)) * k.rf(kMarkerSize);
        k.external(kIdentity);
        k.external(kTranslate, middle);
        k.external(kScale, size, size, size);
        k.external(kRotateY, k.rf(self + kK20Marker));
        k.external(kModel, kMarkerModel, 0u, 0u, 0u, 0xFFFFFFFFu, 0.0f);
    }
    k.external(kQueueFlush);
    k.external(kPassClose);
    k.external(kPop);
}

// ---- Kind 21: car latch ----------------------------------------------------------------

// 0x5096A0: the start slot.
template <class S>
u32 F_5096a0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    k.w32(self + kK21Release, 0);
    k.wf(self + kK21PushAngle, 0.0f);
    k.w32(self + kK21Latched, 0);
    return 0;
}

// 0x5099C0: kind 21's step: the event's speed record in force, the progress
// over the distance driven placed and fast while no car holds the player,
// a voice every 180 such frames, the latch step, the end.
template <class S>
void F_5099c0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    switch (event_phase(k, s)) {
    case kStartFrame: {
        k.virtual_call(self, 1);
        copy_speed_record(k, s);
        const u32 speed = k.r16(s.data + kDataSpeed);
        set_speed_runs(k, s.data, speed == 0xFFFF ? 180 : speed);
        k.external(kInstallRecord, s.data + kDataRecord);
        k.w32(s.manager + kStarted, 1);
        k.w32(s.manager + kOverride, 1);
        refill_random_table(k, s, 10);
        k.w32(s.manager + kTrafficHeld, 1);
        k.w32(s.manager + kRequestFlagC, 1);
        break;
    }
    case kApproach:
        k.template method<kLatchStep>(self, s.event);
        break;
    case kEntered:
        k.external(kSound, kLatchLeadInSound);
        break;
    case kInside: {
        k.wf(s.data + kK21RunDistance, k.rf(s.data + kK21RunDistance) + step);
        const i32 length = static_cast<i32>(static_cast<std::int16_t>(k.r16(s.event + kEnd))) -
                           static_cast<i32>(static_cast<std::int16_t>(k.r16(s.event + kStart)));
        const float share = k.rf(kFullProgress) / (static_cast<float>(length) * k.rf(kPushUnit));
        if (k.rf(s.car + kCarSpeedometer) > k.rf(kLatchSpeed) &&
            serviced_method(k, 0x505510, s.manager, 0u, 1.0f) != 0 && k.r32(self + kK21Latched) == 0) {
            k.wf(s.event + kMeasure, k.rf(s.event + kMeasure) + share * step);
            const u32 frames = k.r32(self + kK21ZoneFrames) + 1;
            k.w32(self + kK21ZoneFrames, frames);
            if (static_cast<i32>(frames) % 180 == 0) {
                k.w16(kLatchVoiceCount, k.r16(kLatchVoiceCount) + 1);
                const i32 c = static_cast<std::int16_t>(k.r16(kLatchVoiceCount));
                if (c % 6 != 0) {
                    voice_pick(k, s, static_cast<u32>(c % 5));
                } else {
                    const i32 toggle = (static_cast<std::int16_t>(k.r16(kLatchVoiceToggle)) + 1) % 2;
                    k.w16(kLatchVoiceToggle, static_cast<u32>(toggle));
                    k.external(kVoice, k.r32(kLatchVoices + 4 * static_cast<u32>(toggle)), 60u, 9u);
                }
            }
        }
        if (k.r32(s.manager + kZoneSuspend) != 0) k.w32(s.manager + kBadMove, 1);
        k.template method<kLatchStep>(self, s.event);
        break;
    }
    case kLeft: {
        k.w32(s.manager + kTrafficHeld, 0);
        k.w32(s.manager + kRequestFlagC, 0);
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
        if (k.r32(s.event + kResult) == kResultScored) {
            const bool clean = k.r32(s.event + kEndWordC) == 0 && k.r32(s.event + kEndWordB) == 0 &&
                               k.r32(s.event + kEndWordD) == 0;
            add_score(k, s.event, end_score(k, s, k.rf(kHoldEndFactor)) + (clean ? 30 : 0));
        }
        if (static_cast<i32>(k.r32(s.car + kCarHoldCount)) > 0) k.w32(s.car + kCarHoldCount, 0);
        k.w32(self + kK21Release, 0);
        k.external(kSound, kLatchEndSound);
        break;
    }
    default:
        break;
    }
}

// ---- Kind 22: hold sections -------------------------------------------------------------

// 0x508AC0: the start slot.
template <class S>
u32 F_508ac0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    for (const u32 o : {kK22Count, kK22Written, kK22Button}) k.w32(self + o, 0);
    for (const u32 o : {kK22Length, kK22Last, kK22Press}) k.wf(self + o, 0.0f);
    for (const u32 o : {kK22Current, kK22Next, kK22Target, kK22Shown}) k.w32(self + o, 0xFFFFFFFF);
    k.w32(self + kK22Frame, 0);
    return 0xFFFFFFFF;
}

// 0x5094C0: kind 22's step: the recorder in recording mode, the sections'
// set-up and publication at the start, the run in play mode, the end. A
// definition in play mode without a sections table has no sections: nothing
// is set up, published or run for it.
template <class S>
void F_5094c0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    const u32 mode = k.r32(s.data + kK22RecordMode);
    if (mode == 1) k.template method<0x509340>(self, s.event);
    const u32 sections = k.r32(s.data + kK22Sections);
    switch (event_phase(k, s)) {
    case kStartFrame:
        k.c.eax = 1;
        k.virtual_call(self, 1);
        if (k.r32(s.data + kK22RecordMode) != 0) return;
        if (sections != 0) k.template method<0x508FA0>(self, sections);
        k.w32(s.manager + kSectionsTable, sections);
        k.w32(s.manager + kSectionsShown, k.r32(self + kK22Count));
        break;
    case kInside:
        if (k.r32(s.data + kK22RunStarted) == 0) {
            k.wf(s.data + kK22RunDistance, 0.0f);
            k.w32(s.data + kK22RunStarted, 1);
        }
        k.wf(s.data + kK22RunDistance, k.rf(s.data + kK22RunDistance) + step);
        if (k.r32(s.data + kK22RecordMode) == 0 && sections != 0) k.template method<0x509010>(self, s.event);
        break;
    case kLeft: {
        k.w32(s.car + kCarEventEffect, 0);
        k.external(kSound, kSectionsEndSound);
        k.wf(s.manager + kCourseDisplayWord, 0.0f);
        if (k.r32(s.event + kResult) != kResultScored) return;
        const u32 b = end_deduction(k, s.event, k.rf(kHoldScale));
        const u32 a = end_score(k, s, k.rf(kHoldEndFactor));
        add_score(k, s.event, a - b);
        break;
    }
    default:
        break;
    }
}

// 0x5092A0: kind 22's display: the section indicator while the car is in a
// section, its frames 0 to 28 from the entry into one.
template <class S>
void F_5092a0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const u32 phase = event_phase(k, s);
    if (phase != kApproach && phase != kEntered && phase != kInside) return;
    const u32 current = k.r32(self + kK22Current);
    if (current != 0xFFFFFFFF) {
        if (k.r32(self + kK22Shown) == 0xFFFFFFFF) k.w32(self + kK22Frame, 0);
        k.external(kSpriteAt, kIndicatorSprite, k.rf(s.manager + kHudAnchorX),
                   k.rf(s.manager + kHudAnchorY) - k.rf(kIndicatorOffset), 9u, k.r32(self + kK22Frame));
        u32 frame = k.r32(self + kK22Frame) + 1;
        if (static_cast<i32>(frame) > 28) frame = 0;
        k.w32(self + kK22Frame, frame);
    }
    k.w32(self + kK22Shown, current);
}

// 0x4F6BD0: whether the segment of two points in the car's frame crosses a
// side of the car's box (x from +0x0C to +0x00, z from +0x14 to +0x08 of the
// box), in the x-z plane: the four side tests in turn, each taken only when
// the segment runs toward that side.
template <class S>
u32 F_4f6bd0(Ctx<S>& k, u32 segment, u32 box) {
    using namespace evk;
    const float px = k.rf(segment), pz = k.rf(segment + 8), qx = k.rf(segment + 12), qz = k.rf(segment + 20);
    const float x_max = k.rf(box), z_max = k.rf(box + 8), x_min = k.rf(box + 0x0C), z_min = k.rf(box + 0x14);
    const float eps = k.rf(kSideMargin), eps2 = k.rf(kSideMarginB), low = k.rf(kParamLow), one = k.rf(kRampMax);
    const float dx = qx - px, dz = qz - pz;
    const auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    const auto across_x = [&](float side) {
        const float u = (side - px) / dx;
        return within(u, low, one) && within((one - u) * pz + u * qz, z_min, z_max);
    };
    const auto across_z = [&](float side) {
        const float u = (side - pz) / dz;
        return within(u, low, one) && within((one - u) * px + u * qx, x_min, x_max);
    };
    const auto steep = [&](float v) { return (v < 0.0f ? -v : v) >= eps; };
    if (dx < eps && steep(dx) && across_x(x_max)) return 1;
    if (dx > eps2 && steep(dx) && across_x(x_min)) return 1;
    if (dz < eps && steep(dz) && across_z(z_max)) return 1;
    return dz > eps2 && steep(dz) && across_z(z_min) ? 1 : 0;
}

}  // namespace vlrx86::body
