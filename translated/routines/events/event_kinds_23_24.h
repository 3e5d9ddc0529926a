// Race event kinds 23 and 24: shuttle targets (the objects laid out from
// the event's records, moved to and fro, bobbing, collected on contact) and
// picture (the aim at the current target graded, the picture that holds
// the race while it slides into view, its marks, sound and voice).
#pragma once

#include <algorithm>
#include <cmath>

#include "translated/routines/events/event_kinds.h"
#include "translated/routines/events/event_kinds_15_19.h"

namespace vlrx86::body {

namespace evk {
// Kind 23: shuttle targets.
inline constexpr u32 kK23Targets = 0x10, kTargetSize = 32, kK23Wobble = 0x1F50, kK23WindowCount = 0x1F54;
inline constexpr u32 kTargetOffset = 0x0C, kTargetTurn = 0x10, kTargetSpeed = 0x14, kTargetTurnStep = 0x18,
                     kTargetWait = 0x1C;
inline constexpr u32 kK23Records = 0x74, kRecordSize = 44, kRecordPosition = 0x04, kRecordDrift = 0x24,
                     kRecordReverse = 0x28, kTableRoom = 250;
inline constexpr u32 kShuttleKind = 10, kCollectKind = 8, kCollectFrames = 840;
inline constexpr u32 kShLocation = 0x40, kShYaw = 0x6C, kShHitTimer = 0x3F0, kShContact = 0x3F8,
                     kShContactKind = 0x3FC, kShCollected = 0x400, kShHome = 0x404, kShHomeYaw = 0x414;
inline constexpr u32 kTurnReverse = 0x5E58C8, kTurnForward = 0x5E58CC, kPassSounds = 0x5E58D0;
inline constexpr u32 kOffsetHigh = 0x628244, kOffsetLow = 0x628150, kTurnJump = 0x5B0058, kTurnLowStep = 0x628120,
                     kBobRate = 0x5A91BC, kBobRateB = 0x6280C8, kBobSize = 0x5B005C, kCollectShare = 0x62821C;
inline constexpr u32 kRaceArea = 0x7D3188, kRaceAreaStage = 0x14, kStageGate = 0x44F0F0;
inline constexpr u32 kCollectSound = 454, kShuttleLeadInSound = 2529, kShuttleEndSound = 33249;
// Kind 24: picture.
inline constexpr u32 kK24Running = 0x0C, kK24Target = 0x10, kK24TargetCount = 0x14, kK24Hold = 0x18,
                     kK24Capture = 0x20, kK24InView = 0x24, kK24PictureGrade = 0x28, kK24Grade = 0x2C,
                     kK24Width = 0x54, kK24Height = 0x58, kK24Slide = 0x5C, kK24Margin = 0x60, kK24Aim = 0x64,
                     kK24WindowY = 0x68, kK24Frame = 0x6C, kK24SoundCue = 0x70, kK24VoiceCue = 0x74,
                     kK24Shutter = 0x78, kK24Texture = 0x7C, kK24Surface = 0x80;
inline constexpr u32 kRaceHold = 0x188;
inline constexpr u32 kCarAxes = 0xB0, kCarPlace = 0xE0;
inline constexpr u32 kTurnBelow = 0x5A29D8, kTurn = 0x5A29DC, kTurnAbove = 0x6280C8, kGradeLimit = 0x5E588C,
                     kGradeSlope = 0x5E5888, kGradeScale = 0x628244, kWindowStop = 0x6281CC, kPictureUnit = 0x5E5890,
                     kPictureShare = 0x62813C, kPictureScale = 0x5E5898;
inline constexpr u32 kSuspend = 0x440A10, kResume = 0x440A30, kHoldWord = 0x449040, kControl = 0x4536F0,
                     kDuck = 0x42EF70, kRestoreSound = 0x42EFC0, kRelease = 0x411B20, kUnit = 0x40EEB0,
                     kDot = 0x40EFD0;
inline constexpr u32 kShutterSound = 480, kPictureSound = 372, kPictureButton = 0x10;
// The event slot runs a picture holds, in the order they are held and let go.
inline constexpr u32 kHeldRuns[8][2] = {{397, 1}, {391, 1}, {32, 250}, {282, 26},
                                       {362, 21}, {8, 24},  {359, 1},  {385, 1}};
// The display.
inline constexpr u32 kScaledSpriteAt = 0x429580, kResourceTexture = 0x42A030, kQueue2d = 0x42D0C0;
inline constexpr u32 kAimScene = 0x2C00E5, kPointerScene = 0x460065, kMarkFilled = 0x2B0013, kMarkEmpty = 0x2B000F,
                     kBackdrop = 0x3000A;
inline constexpr u32 kAimScale = 0x5E5884, kAimScaleB = 0x5AFD30, kRightEdge = 0x6281C8, kTexelScale = 0x628130,
                     kFrameSide = 0x628138, kFrameTop = 0x628244, kFrameBottom = 0x6282D4, kMarksX = 0x6B058C,
                     kMarksY = 0x6B0590;
inline constexpr u32 kQuadSize = 184;
}  // namespace evk

// ---- Kind 23: shuttle targets ------------------------------------------------------------

inline u32 target_at(u32 self, u32 i) {
    return self + evk::kK23Targets + evk::kTargetSize * i;
}

// 0x5084D0: the start slot.
template <class S>
u32 F_5084d0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    k.w32(self + kK23Wobble, 0);
    k.w32(self + kK23WindowCount, 0);
    return 0;
}

// 0x5084F0: the shared table laid out afresh from the event's records, each
// with its target; the table takes at most 250, and so do the targets.
template <class S>
void F_5084f0(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    k.w32(kTableCount, 0);
    const u32 data = k.r32(event + kData);
    if (k.r32(data + kK23Records) == 0) return;
    const u32 base = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(event + kStart))));
    for (u32 i = 0; i < kTableRoom; ++i) {
        const u32 record = k.r32(data + kK23Records) + kRecordSize * i;
        if (k.r32(record + kRecordPosition) == 0xFFFFFFFF) return;
        k.template call_pops<0x5219B0>(record, base);
        const u32 t = target_at(self, i);
        k.wf(t + kTargetOffset, 0.0f);
        k.wf(t + kTargetTurnStep, 0.0f);
        const bool reverse = k.r32(record + kRecordReverse) != 0;
        k.w32(t + kTargetTurn, k.r32(reverse ? kTurnReverse : kTurnForward));
        k.wf(t + kTargetSpeed, reverse ? 0.0f - k.rf(record + kRecordDrift) : k.rf(record + kRecordDrift));
    }
}

// 0x5086B0: the shuttles of the table counted, one weight inside the
// stage's road window and another outside.
template <class S>
void F_5086b0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.w32(self + kK23WindowCount, 0);
    float sum = 0.0f;
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        if (k.r32(e + kEntryType) != kShuttleKind) continue;
        const u32 stage = k.r32(k.r32(k.r32(kRaceArea) + kRaceAreaStage));
        const bool inside = k.external(kStageGate, stage, k.r32(e + kEntryPosition) & 0xFFFF) != 0;
        sum += k.rf(inside ? kHalf : kRampMax);
    }
    k.w32(self + kK23WindowCount, static_cast<u32>(velora::driving::truncate_or(sum)));
}

// The drift of target i: its record's.
template <class S>
float drift_of(Ctx<S>& k, u32 data, u32 i) {
    using namespace evk;
    return k.rf(k.r32(data + kK23Records) + kRecordSize * i + kRecordDrift);
}

// One frame of an opened shuttle: placed along the road vector, bobbing,
// turned round at either end, finished once the player has passed it
// uncollected.
template <class S>
void shuttle_frame(Ctx<S>& k, u32 self, const EventScene& s, u32 e, u32 i, u32 w) {
    using namespace evk;
    using velora::driving::X87;
    const u32 t = target_at(self, i);
    Locals v(k.c, 24);
    const u32 a = v.at(0), b = v.at(12);
    k.c.ecx = s.manager;
    k.template call_st0<kRoadDirection, true>(k.r32(e + kEntryPosition), 0u, a, 1u);
    k.external(kVecScale, b, a, k.rf(t + kTargetOffset));
    k.external(kVecSub, w + kShLocation, w + kShHome, b);
    const X87 angle = X87(static_cast<i32>(k.r32(self + kK23Wobble))) * X87(k.rf(kBobRate)) * X87(k.rf(kBobRateB));
    const X87 bob = X87(velora::driving::x87_sin(angle)) * X87(k.rf(kBobSize));
    k.wf(w + kShLocation + 4, (X87(k.rf(w + kShLocation + 4)) + bob).stored());
    k.wf(t + kTargetOffset, k.rf(t + kTargetOffset) + k.rf(t + kTargetSpeed));
    if (k.rf(t + kTargetOffset) >= k.rf(kOffsetHigh)) {
        k.wf(t + kTargetSpeed, 0.0f - drift_of(k, s.data, i));
        k.w32(t + kTargetTurnStep, k.r32(kTurnJump));
        k.wf(t + kTargetTurn, k.rf(t + kTargetTurn) + k.rf(kTurnJump));
    }
    if (k.rf(t + kTargetOffset) <= k.rf(kOffsetLow)) {
        k.w32(t + kTargetTurnStep, k.r32(kTurnLowStep));
        k.wf(t + kTargetSpeed, drift_of(k, s.data, i));
        k.wf(t + kTargetTurn, k.rf(t + kTargetTurn) - k.rf(kTurnJump));
    }
    k.wf(w + kShYaw, k.rf(w + kShHomeYaw) + k.rf(t + kTargetTurn));
    if (k.rf(t + kTargetTurnStep) != 0.0f) {
        k.wf(t + kTargetTurn, k.rf(t + kTargetTurn) + k.rf(t + kTargetTurnStep));
        if (k.rf(t + kTargetTurn) <= k.rf(kTurnForward)) k.wf(t + kTargetTurnStep, 0.0f);
        if (k.rf(t + kTargetTurn) >= k.rf(kTurnReverse)) k.wf(t + kTargetTurnStep, 0.0f);
    }
    if (k.r32(w + kShCollected) == 0 && course_position(k, s.car) > static_cast<i32>(k.r32(e + kEntryPosition))) {
        k.external(kClose, k.r32(e + kEntrySlot));
        k.w32(e + kEntrySlot, kSlotDone);
        const i32 left = static_cast<i32>(k.external(kTimeLeft));
        k.external(kSound, k.r32(kPassSounds + 4 * static_cast<u32>(left % 3)));
    }
}

// 0x508770: kind 23's step.
template <class S>
void F_508770(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    if (static_cast<i32>(event_phase(k, s)) >= static_cast<i32>(kApproach)) {
        for (i32 i = 0; i < table_count(k); ++i) {
            const u32 e = table_entry(static_cast<u32>(i));
            const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
            if (slot < 0 || k.r32(e + kEntryType) != kShuttleKind) continue;
            const u32 w = work_of(k, static_cast<u32>(slot));
            if (w == 0) continue;
            shuttle_frame(k, self, s, e, static_cast<u32>(i), w);
        }
        const i32 frame = static_cast<i32>(k.r32(self + kK23Wobble));
        k.w32(self + kK23Wobble, frame > 29 ? 0 : static_cast<u32>(frame + 1));
    }
    switch (event_phase(k, s)) {
    case kEntered:
        k.virtual_call(self, kPhaseSlot, s.event);
        k.external(kSound, kShuttleLeadInSound);
        break;
    case kApproach:
        k.virtual_call(self, kPhaseSlot, s.event);
        break;
    case kStartFrame:
        k.virtual_call(self, 1);
        k.w32(kTableCount, 0);
        k.template method<0x5084F0>(self, s.event);
        k.template method<0x50EE20>(self, s.event);
        k.template method_c<0x5086B0>(self);
        break;
    default:
        break;
    }
    switch (event_phase(k, s)) {
    case kInside:
        k.virtual_call(self, kPhaseSlot, s.event);
        break;
    case kLeft:
        if (k.r32(s.event + kResult) == kResultScored) add_score(k, s.event, end_score(k, s, k.rf(kPushEndFactor)));
        k.external(kSound, kShuttleEndSound);
        break;
    default:
        break;
    }
}

// 0x508590: the phase slot: opened shuttles started once their event runs,
// collected on a contact of the collecting kind, then the table's upkeep.
template <class S>
void F_508590(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0 || k.r32(e + kEntryType) != kShuttleKind) continue;
        if (k.r32(e + kEntryStarted) == 0) {
            if (work_live(k, static_cast<u32>(slot))) k.w32(e + kEntryStarted, 1);
            continue;
        }
        // A started shuttle whose slot has no work has nothing to collect.
        const u32 w = work_of(k, static_cast<u32>(slot));
        if (w == 0) continue;
        if (k.r32(w + kShCollected) == 0) {
            const u32 t = target_at(self, static_cast<u32>(i));
            k.w16(t + kTargetWait, k.r16(t + kTargetWait) + 1);
        }
        if (k.r32(w + kShContact) == 0 || k.r32(w + kShContactKind) != kCollectKind) continue;
        k.w32(w + kShCollected, 1);
        k.w32(w + kShHitTimer, kCollectFrames);
        const float count = static_cast<float>(static_cast<i32>(k.r32(self + kK23WindowCount)));
        k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(kFullProgress) / (count * k.rf(kCollectShare)));
        k.external(kSound, kCollectSound);
        k.w32(e + kEntrySlot, kSlotDone);
    }
    k.template method<0x521AE0>(self, event);
}

// ---- Kind 24: picture -------------------------------------------------------------------

// The render target let go: the surface through its own release (slot 2
// of its interface), the texture through the device's. The surface's
// release lies at an address only the running device gives, so no line
// can name the word it removes: the bridge leaves it, and it is taken off
// here, as a caller-removes call, the stack ending as it would.
template <class S>
void drop_render_target(Ctx<S>& k, u32 self) {
    using namespace evk;
    const u32 surface = k.r32(self + kK24Surface);
    if (surface != 0) k.indirect(k.r32(k.r32(surface) + 8), false, surface);
    k.w32(self + kK24Surface, 0);
    const u32 texture = k.r32(self + kK24Texture);
    if (texture != 0) k.external(kRelease, texture);
    k.w32(self + kK24Texture, 0);
}

// 0x5073D0: kind 24's destructor.
template <class S>
Tail F_5073d0(Ctx<S>& k, u32 self) {
    k.w32(self + revt::kVtable, 0x5E5858);
    k.external(evk::kBaseMethod);
    drop_render_target(k, self);
    return k.template jump<0x521920>();
}

// 0x508340: kind 24's step.
template <class S>
void F_508340(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    switch (event_phase(k, s)) {
    case kStartFrame:
        k.c.eax = 1;
        k.virtual_call(self, 1);
        k.c.ecx = self;
        k.external_pops(0x5072A0, s.event);
        k.w32(self + kK24Frame, 0);
        break;
    case kInside:
        k.template method<0x507950>(self, s.event);
        if (k.r32(self + kK24Hold) == 0) {
            k.c.ecx = self;
            k.external_pops(0x5072F0, s.event);
        }
        break;
    case kLeft: {
        drop_render_target(k, self);
        k.w32(self + kK24Target, 0xFFFFFFFF);
        k.w32(self + kK24InView, 0);
        k.w32(self + kK24Running, 0);
        if (k.r32(s.event + kResult) != kResultScored) return;
        const u32 b = end_deduction(k, s.event, k.rf(kPictureScale));
        const u32 a = end_score(k, s, k.rf(kEndFactor));
        add_score(k, s.event, a - b);
        break;
    }
    default:
        break;
    }
}

// The eight event slot runs a picture holds, held or let go in one order.
template <class S>
void hold_runs(Ctx<S>& k, u32 routine) {
    for (const auto& run : evk::kHeldRuns) k.external(routine, run[0], run[1]);
}

// The hold a picture starts: long enough for the window to come down from
// above the screen and stay (its height over the slide step, plus a fixed
// stay). A zero slide step is a divide fault, as on the x86.
template <class S>
u32 hold_length(Ctx<S>& k, u32 self) {
    using namespace evk;
    const std::int64_t h = static_cast<i32>(k.r32(self + kK24Height));
    const std::int64_t step = static_cast<i32>(k.r32(self + kK24Slide));
    if (step == 0) fault(k.c, k.x86, kFaultDivide);
    const std::int64_t w = (h - h / 2) + 240;
    return static_cast<u32>(static_cast<i32>(w / step + 104));
}

// 0x507950: the phase slot: while a picture holds the race, the count-down,
// the shutter sound, the slide and at the end the picture's share; else the
// aim at the current target graded and the picture taken on the button.
template <class S>
void F_507950(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    using velora::driving::X87;
    const u32 manager = k.r32(self + revt::kOwner);
    if (k.r32(self + kK24Hold) != 0) {
        const u32 hold = k.r32(self + kK24Hold) - 1;
        k.w32(self + kK24Hold, hold);
        const u32 shutter = k.r32(self + kK24Shutter);
        k.w32(self + kK24Shutter, shutter - 1);
        if (shutter == 0) k.external(kSound, kShutterSound);
        if (hold == 0) {
            hold_runs(k, kResume);
            k.w32(manager + kRaceHold, 0);
            k.external(kHoldWord, 0u);
            const float per = k.rf(kFullProgress) /
                              (static_cast<float>(static_cast<i32>(k.r32(self + kK24TargetCount))) * k.rf(kPictureUnit));
            const float share = static_cast<float>(static_cast<i32>(k.r32(self + kK24PictureGrade))) * k.rf(kPictureShare);
            k.wf(event + kMeasure, k.rf(event + kMeasure) + per * share);
            k.w8(self + kK24Grade, 0);
            k.template call<kRestoreSound>();
        }
        const float stop = k.rf(kWindowStop) - static_cast<float>(static_cast<i32>(k.r32(self + kK24Margin))) -
                           static_cast<float>(static_cast<i32>(k.r32(self + kK24Height))) * k.rf(kHalf);
        if (k.rf(self + kK24WindowY) < stop)
            k.wf(self + kK24WindowY,
                 k.rf(self + kK24WindowY) + static_cast<float>(static_cast<i32>(k.r32(self + kK24Slide))));
        return;
    }
    k.w32(self + kK24InView, 0);
    if (static_cast<i32>(k.r32(self + kK24Target)) < 0) return;
    const u32 car = k.r32(manager + kPlayer);
    Locals v(k.c, 60);
    const u32 eye = v.at(0), scaled = v.at(12), target = v.at(24), d = v.at(36), h = v.at(48);
    k.copy(eye, car + kCarPlace, 12);
    const float reach[3] = {-0.353f, 0.99f, -0.345f};
    for (u32 axis = 0; axis < 3; ++axis) {
        k.external(kVecScale, scaled, car + kCarAxes + 16 * axis, reach[axis]);
        k.external(kVecSum, eye, scaled);
    }
    k.c.ecx = self;
    k.external_pops(0x507240, target);
    k.external(kPushMatrix, k.external(kRouteMatrix0));
    k.external(kTransform, target, target);
    k.external(kPop);
    k.external(kVecSub, d, target, eye);
    k.wf(d + 4, 0.0f);
    const u32 third = car + kCarAxes + 32;
    k.wf(h, -k.rf(third));
    k.wf(h + 4, 0.0f);
    k.wf(h + 8, -k.rf(third + 8));
    k.external_st0(kUnit, d);
    k.external_st0(kUnit, h);
    if (k.external_st0(kDot, h, d) > k.rf(kHalf)) k.w32(self + kK24InView, 1);
    const X87 heading = X87(velora::driving::x87_atan2(X87(k.rf(h)), X87(k.rf(h + 8))));
    const X87 towards = X87(velora::driving::x87_atan2(X87(k.rf(d)), X87(k.rf(d + 8))));
    X87 a = heading - towards;
    if (a < X87(k.rf(kTurnBelow))) a = a + X87(k.rf(kTurn));
    k.wf(self + kK24Aim, a.stored());
    if (k.rf(self + kK24Aim) > k.rf(kTurnAbove)) k.wf(self + kK24Aim, k.rf(self + kK24Aim) - k.rf(kTurn));
    const X87 off = X87(std::fabs(k.rf(self + kK24Aim)));
    if (off < X87(k.rf(kGradeLimit))) {
        const X87 g = (X87(k.rf(kRampMax)) - off * X87(k.rf(kGradeSlope))) * X87(k.rf(kGradeScale)) + X87(k.rf(kHalf));
        k.fld(g.value);
        k.w8(self + kK24Grade, k.template call_fpu<0x582194>() & 0xFF);
    }
    if (k.external(kControl, kPictureButton) == 0) return;
    k.w32(self + kK24PictureGrade, k.r8(self + kK24Grade));
    k.w32(self + kK24Hold, hold_length(k, self));
    const i32 above = static_cast<i32>(k.r32(self + kK24Height)) + static_cast<i32>(k.r32(self + kK24Margin));
    k.wf(self + kK24WindowY, -static_cast<float>(above));
    hold_runs(k, kSuspend);
    k.external(kHoldWord, 1u);
    k.w32(manager + kRaceHold, 1);
    k.external(kSound, kPictureSound);
    for (const u32 o : {kK24Capture, kK24SoundCue, kK24VoiceCue}) k.w32(self + o, 1);
    k.w32(self + kK24Shutter, 20);
    k.template call<kDuck>();
}

// 0x507450: one textured screen rectangle queued for the 2D pass, built on
// a 16-byte aligned stretch of the stack; the texture clamped (wrap 0) or
// repeated.
template <class S>
u32 F_507450(Ctx<S>& k, u32 texture, float u_max, float v_max, float x0, float x1, float y0, float y1, u32 wrap) {
    using namespace evk;
    Locals v(k.c, kQuadSize + 12);
    const u32 q = (v.at(0) + 15) & ~15u;
    k.w32(q + 0x04, 0xFFFFFFFF);
    k.w32(q + 0x08, 16);
    k.w32(q + 0x0C, texture);
    k.w32(q + 0x10, 1);
    for (u32 i = 0; i < 16; ++i) {
        if (i % 5 == 0)
            k.w32(q + 0x14 + 4 * i, k.r32(kRampMax));
        else
            k.wf(q + 0x14 + 4 * i, 0.0f);
    }
    const float corners[12] = {x0, y0, 0.0f, x0, y1, 0.0f, x1, y0, 0.0f, x1, y1, 0.0f};
    for (u32 i = 0; i < 12; ++i) k.wf(q + 0x54 + 4 * i, corners[i]);
    const float uv[8] = {u_max, 0.0f, u_max, v_max, 0.0f, v_max, 0.0f, 0.0f};
    for (u32 i = 0; i < 8; ++i) k.wf(q + 0x84 + 4 * i, uv[i]);
    const u32 mode = wrap == 0 ? 3 : 1;
    k.w32(q + 0xAC, mode);
    k.w32(q + 0xB0, mode);
    k.w32(q + 0xB4, 0);
    return k.external(kQueue2d, q, 12.0f);
}

// The sound and voice of a grade: best from 9, middle from 5.
inline u32 by_grade(u32 grade, u32 best, u32 middle, u32 low) {
    return grade >= 9 ? best : grade >= 5 ? middle : low;
}

// 0x507620: kind 24's display: the aim indicator while a target is
// current; the picture window once the picture is rendered and while it
// holds the race, and its row of marks once it stands, the grade's sound
// at the third mark and its voice from the last.
template <class S>
void F_507620(Ctx<S>& k, u32 self) {
    using namespace evk;
    const u32 grade = k.r8(self + kK24Grade);
    if (k.r32(self + kK24Target) != 0xFFFFFFFF) {
        k.external(kSpriteAt, kAimScene, 0.0f, 0.0f, 0u, grade == 10 ? 25u : 2 * grade);
        i32 d = velora::driving::truncate_or(k.rf(self + kK24Aim) * k.rf(kAimScale) * k.rf(kAimScaleB));
        d = std::clamp(d, -180, 180);
        k.external(kSpriteAt, kAimScene, static_cast<float>(d), 0.0f, 1u, 20 - 2 * grade);
        k.external(kScaledSpriteAt, kPointerScene, static_cast<float>(d + 50), -20.0f, 9u, k.r32(self + kK24Frame),
                   static_cast<float>(grade) * k.rf(kRestLift) + k.rf(kHalf));
        const i32 frame = static_cast<i32>(k.r32(self + kK24Frame)) + 1;
        k.w32(self + kK24Frame, frame > 28 ? 0 : static_cast<u32>(frame));
    }
    const i32 hold = static_cast<i32>(k.r32(self + kK24Hold));
    if (hold != 0 && k.r32(self + kK24Capture) == 0) {
        const float width = static_cast<float>(static_cast<i32>(k.r32(self + kK24Width)));
        const float height = static_cast<float>(static_cast<i32>(k.r32(self + kK24Height)));
        const float y = k.rf(self + kK24WindowY);
        const float x = k.rf(kRightEdge) - width * k.rf(kHalf);
        const u32 backdrop = k.external(kResourceTexture, kBackdrop);
        k.template call_pops<0x507450>(backdrop, 0.1f, 0.1f, x - k.rf(kFrameSide), x + width + k.rf(kFrameSide),
                                       y - k.rf(kFrameTop), y + height + k.rf(kFrameBottom), 1u);
        k.template call_pops<0x507450>(k.r32(self + kK24Texture), width * k.rf(kTexelScale),
                                       height * k.rf(kTexelScale), x, x + width, y, y + height, 0u);
        const float stop = k.rf(kWindowStop) - static_cast<float>(static_cast<i32>(k.r32(self + kK24Margin))) -
                           height * k.rf(kHalf);
        if (k.rf(self + kK24WindowY) >= stop) {
            for (i32 m = 0; m < 10; ++m) {
                if (m * 6 > 75 - hold) continue;
                const bool filled = m < static_cast<i32>(k.r32(self + kK24PictureGrade));
                k.external(kSpriteAt, filled ? kMarkFilled : kMarkEmpty,
                           static_cast<float>(m * 18) + k.rf(kMarksX), k.rf(kMarksY), 13u, 0u);
                const u32 g = k.r8(self + kK24Grade);
                if (m == 2 && k.r32(self + kK24SoundCue) != 0) {
                    k.w32(self + kK24SoundCue, 0);
                    k.external(kSound, by_grade(g, 165, 166, 167));
                }
                if (m == 9 && k.r32(self + kK24VoiceCue) != 0) k.external(kVoice, by_grade(g, 242, 458, 245), 60u, 5u);
            }
        }
    }
    k.external(kBaseMethod);
}

}  // namespace vlrx86::body
