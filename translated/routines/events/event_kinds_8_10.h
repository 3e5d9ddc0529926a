// Race event kinds 8 to 10: type-11 gates, hazards and gates, which dispatch
// to their phase slot; with the guest words of kinds 8 to 14 and the steps
// they share. Kinds 11 to 14 are event_kinds_11_14.h's.
#pragma once

#include <cstdlib>

#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace evk {
// Gates (kinds 8 and 10): the table entry's width and posts-done words, the
// gate's event work.
inline constexpr u32 kEntryWidth = 0x18, kEntryPostsDone = 0x1C;
// Offsets into a gate's event work. Each post takes two words, the first and third components of
// its point, so kPostA covers 0xB4 and 0xB8 and kPostB follows directly at 0xBC and 0xC0.
inline constexpr u32 kGatePosition = 0x40, kGateWidth = 0x50, kGateAngleX = 0x68, kGateAngleY = 0x6C,
                     kGateAngleZ = 0x70, kGateState = 0x7C, kPostA = 0xB4, kPostB = 0xBC;
// kGatePassed is a plain value compared with the word at kGateState, while kPostScale is the guest
// address of a float and must be read through k.rf.
inline constexpr u32 kGatePassed = 3, kPostScale = 0x6282A4;
inline constexpr u32 kPushIdentity = 0x409F30, kTranslate = 0x40A2D0, kRotateX = 0x40A3E0, kRotateY = 0x40A410,
                     kRotateZ = 0x40A440, kTransform = 0x40A7D0, kPop = 0x40A010;
inline constexpr u32 kVecNormalise = 0x40EF00, kVecAdd = 0x40EF40, kVecSub = 0x40EFA0, kVecScale = 0x40F050,
                     kVecDistance = 0x40F140;
// Kind 8.
inline constexpr u32 kK8Type4 = 0x0C, kK8PerTarget = 0x10, kK8VoiceFrames = 0x14, kK8Spare = 0x18,
                     kK8TargetCount = 0x70, kK8NeedsContact = 0x74, kK8Runs = 0x78, kK8Singles = 0x7C;
// kK8GateType is compared with the work's word at kObjectType, not with the table entry's type,
// which the loops here test against 4, 6 and 7. The two sizes are the byte strides of the source
// records.
inline constexpr u32 kK8GateType = 11, kObjectType = 0x5C, kSingleSize = 44, kRunSize = 32;
// Kind 9.
inline constexpr u32 kK9Hazards = 0x0C, kK9Records = 0x14, kK9RecordSize = 20, kK9RecordCount = 250;
// Layout of one 20-byte hazard record: a state word, a 16-bit frame count, an 8-bit blink count at
// 6, then three position floats from 8 to 19. The accesses must keep these widths, as a 32-bit
// write to the frame count would also overwrite the blinks.
inline constexpr u32 kHzState = 0x00, kHzFrames = 0x04, kHzBlinks = 0x06, kHzPosition = 0x08;
inline constexpr u32 kK9Distance = 0x70, kK9ContactPenalty = 0x74;
inline constexpr u32 kWorkSize90 = 0x90, kWork94 = 0x94, kEntryPosition = 0x04;
inline constexpr u32 kCarReduced = 0x2F0, kCarA = 0x2F8, kCarB = 0xD90, kCarGrip = 0x2C8, kCarVelocity = 0x20,
                     kCar178 = 0x178;
inline constexpr u32 kCrash = 0x4A2270;
// Kind 10.
inline constexpr u32 kK10CruiseSeen = 0x0C, kK10Frames = 0x10, kK10Distance = 0x70;
inline constexpr u32 kCruiseFlag = 0x7668, kCruiseFrames = 0x766C, kCruiseLevel = 0x7670, kCruiseTarget = 0x7674;
// Kind 11.
inline constexpr u32 kK11SoundFrames = 0x0C, kK11Counted = 0x10, kK11Timing = 0x14, kK11FrameLimit = 0x18;
inline constexpr u32 kK11Mode = 0x04, kK11PerCar = 0x74, kK11Low = 0x78, kK11High = 0x7C;
inline constexpr u32 kCarState = 0xD14, kCarValue = 0xD18, kCarCounted = 0xB6C, kCarHeld = 0x2F4,
                     kCarMarkerFrame = 0xB66, kCarFlags = 0x04, kCarMarked = 0xD10, kCarHideA = 0xC5C,
                     kCarHideB = 0xB64, kCarPoint = 0x14;
inline constexpr u32 kMarkerScene = 0x2C00E5, kLiveGrip = 0x619A34;
// Kind 12.
inline constexpr u32 kK12VoiceFrames = 0x0C, kK12Distance = 0x70, kK12Holding = 0x74, kK12Rate = 0x7C;
inline constexpr u32 kHighlight = 0x7648, kNoHighlight = 410, kCarAngle = 0x162, kCarCondition = 0xE68,
                     kCarHighlight = 0xE74, kCommentCount = 0x8572BC;
// Kind 13.
inline constexpr u32 kK13Entries = 0x0C, kK13Assigned = 0x10, kK13Part = 0x1C, kK13Shown = 0x1D, kK13Cycle = 0x1E,
                     kK13Timing = 0x20, kK13Limits = 0x2C, kK13Passes = 0x38, kK13Symbols = 0x3C, kK13Set = 0x40;
inline constexpr u32 kK13SetByte = 0x08, kK13PerTouch = 0x74, kK13Draws = 0x78, kK13Touched = 0x79,
                     kK13Starts = 0x7A, kK13Targets = 0x80, kK13DrawnTargets = 0x8C, kK13Needed = 0x98,
                     kK13Full = 0x99, kK13Parts = 0x9A;
inline constexpr u32 kSymbolScenes = 0x5E5E98, kSymbolSounds = 0x5E5EE0, kTargetVoices = 0x5E5F70,
                     kWrongVoices = 0x5E5F58, kTouchRotation = 0x8572B4, kTouchCount = 0x8572B8;
// Kind 14.
inline constexpr u32 kK14Entries = 0x0C, kK14Target = 0x70, kK14Sum = 0x72, kK14Level = 0x74;
inline constexpr u32 kNumberCounts = 0x6B483C, kNumbers = 0x6B4848, kSpecialCounts = 0x6B48C0,
                     kSpecials = 0x6B48D0, kCamera = 0x79F574;
inline constexpr u32 kQueryPosition = 0x40, kQueryCode = 0x64, kQuery78 = 0x78, kQueryRadius = 0x90,
                     kQueryBytes = 0x94;
}  // namespace evk

// The modulo of a signed division; a divisor of 0 is the processor's divide
// fault, as the game's IDIV raises it.
template <class S>
i32 guest_mod(Ctx<S>& k, i32 a, i32 b) {
    // Both cases fault in x86's IDIV: a zero divisor, and INT32_MIN by -1, whose quotient
    // 2147483648 does not fit 32 bits. C++ leaves both undefined, so the fault has to be raised
    // before the operator is reached.
    if (b == 0 || (a == INT32_MIN && b == -1)) k.div(0, 0);
    // The remainder takes the sign of the dividend, as IDIV's does: -7 by 3 gives -1, not 2.
    return a % b;
}
// The quotient under the same fault rule as guest_mod. It truncates toward zero, so -7 by 2 gives
// -3, where an arithmetic shift would give -4.
template <class S>
i32 guest_quotient(Ctx<S>& k, i32 a, i32 b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) k.div(0, 0);
    return a / b;
}
template <class S>
i32 guest_rand(Ctx<S>& k) {
    return static_cast<i32>(k.external(evk::kRand));
}
// Keeps the low 16 bits and extends their sign: 0x0000FFF6 becomes -10. Guest 16-bit reads used as
// signed values need this, or a negative one turns into a large positive number.
inline i32 s16_at(u32 v) { return static_cast<std::int16_t>(v); }

// The two posts of a gate, once per table entry: the entry's width, the
// points (r, 0, 0) and (-r, 0, 0) of the gate's own frame in course space.
template <class S>
void gate_posts(Ctx<S>& k, u32 entry, u32 w) {
    using namespace evk;
    // The callers run this for live entries on each pass of their phase slot. The flag in the
    // table entry makes the later passes return here, before the push, so the matrix stack stays
    // balanced.
    if (k.r32(entry + kEntryPostsDone) != 0) return;
    k.w32(w + kGateWidth, k.r32(entry + kEntryWidth));
    const float r = k.rf(w + kGateWidth) * k.rf(kPostScale);
    // The gate's frame is built on the guest's matrix stack: identity, translation, then the
    // rotations about Z, Y and X. These steps do not commute, so another order would put the posts
    // elsewhere. The pop after the loop must match this push.
    k.external(kPushIdentity);
    k.external(kTranslate, w + kGatePosition);
    k.external(kRotateZ, k.rf(w + kGateAngleZ));
    k.external(kRotateY, k.rf(w + kGateAngleY));
    k.external(kRotateX, k.rf(w + kGateAngleX));
    {
        // The transform routine takes guest addresses, so both points need guest memory: 12 bytes
        // for the input and 12 for the result. The inner block ends their lifetime before the
        // matrix is popped.
        Locals points(k.c, 24);
        const u32 in = points.at(0), out = points.at(12);
        for (const auto& [x, post] : {std::pair{r, kPostA}, std::pair{-r, kPostB}}) {
            k.wf(in, x);
            k.wf(in + 4, 0.0f);
            k.wf(in + 8, 0.0f);
            k.external(kTransform, out, in);
            // Only the first and third components of the transformed point are kept; the second,
            // at out + 4, is dropped.
            k.w32(w + post, k.r32(out));
            k.w32(w + post + 4, k.r32(out + 8));
        }
    }
    k.external(kPop);
    k.w32(entry + kEntryPostsDone, 1);
}

// ---- Kind 8: type-11 gates ------------------------------------------------------------

// 0x511B00: the single-entry source list appended to the table.
template <class S>
void F_511b00(Ctx<S>& k, u32 event) {
    using namespace evk;
    const u32 data = k.r32(event + kData);
    for (u32 i = 0;; ++i) {
        // The list pointer is read again for each record and a null one ends the walk, so an event
        // without this list appends nothing. Otherwise the end is a record whose second word, at
        // offset 4, is 0xFFFFFFFF.
        const u32 list = k.r32(data + kK8Singles);
        if (list == 0) return;
        const u32 record = list + kSingleSize * i;
        if (k.r32(record + 4) == 0xFFFFFFFF) return;
        // The start is a signed 16-bit word and is widened with its sign: 0xFFFE reaches the
        // callee as -2, not 65534.
        k.template call_pops<0x5219B0>(record, static_cast<u32>(s16_at(k.r16(event + kStart))));
    }
}

// 0x511B50: the run source list appended to the table.
template <class S>
void F_511b50(Ctx<S>& k, u32 event) {
    using namespace evk;
    const u32 data = k.r32(event + kData);
    for (u32 i = 0;; ++i) {
        const u32 list = k.r32(data + kK8Runs);
        if (list == 0) return;
        const u32 record = list + kRunSize * i;
        // The end mark of this list is in the record's first word, not the second as in the
        // single-entry list. The callee also gets the whole event instead of just its start.
        if (k.r32(record) == 0xFFFFFFFF) return;
        k.template call_pops<0x521A20>(record, event);
    }
}

// 0x511D50: the table's entries of type 4.
template <class S>
void F_511d50(Ctx<S>& k, u32 self) {
    using namespace evk;
    // Cleared first because the loop counts up in guest memory; without this, a second start would
    // add to the old count.
    k.w32(self + kK8Type4, 0);
    for (i32 i = 0; i < table_count(k); ++i)
        if (k.r32(table_entry(static_cast<u32>(i)) + kEntryType) == 4) k.w32(self + kK8Type4, k.r32(self + kK8Type4) + 1);
}

// 0x511BA0: the phase slot: posts for every live object, then the passes;
// a voice at most once every 120 frames of the event's inside.
template <class S>
void F_511ba0(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 data = k.r32(event + kData);
    const EventScene s{manager, event, data, 0};
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        // A negative slot means the entry has no event work to look at, and it must not reach
        // work_of as an index.
        if (slot < 0) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        gate_posts(k, e, w);
        if (k.r32(w + kGateState) != kGatePassed) continue;
        // When the event's data sets this word to 1 and the manager's check returns 0, a passed
        // gate is used up without progress, good move or voice.
        if (k.r32(data + kK8NeedsContact) == 1 && k.template method<0x4FAE90>(manager) == 0) {
            k.w32(e + kEntrySlot, kSlotDone);
            continue;
        }
        // Only objects of type 11 earn progress, but any passed entry is marked done below, which
        // keeps it from being counted again on the next pass.
        if (k.r32(w + kObjectType) == kK8GateType) {
            k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(self + kK8PerTarget));
            k.w32(manager + kGoodMove, 1);
            // The count is advanced by the step only while the event is inside, and starts at 0. A
            // gate passed at count 119 is therefore silent, and one at 120 or later speaks and
            // starts the wait anew.
            if (static_cast<i32>(k.r32(self + kK8VoiceFrames)) >= 120) {
                k.w32(self + kK8VoiceFrames, 0);
                voice_pick(k, s, 0xFFFFFFFF);
            }
        }
        k.w32(e + kEntrySlot, kSlotDone);
    }
    k.template method<0x521AE0>(self, event);
}

// 0x511DA0: kind 8's step.
template <class S>
void F_511da0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kStartFrame) {
        k.w32(self + kK8VoiceFrames, 0);
        k.w32(self + kK8Spare, 0);
        k.wf(self + kK8PerTarget, 0.0f);
        // The table is emptied before the two source lists are appended, singles first and then
        // runs. The count of type-4 entries has to come after both, since it reads the finished
        // table.
        k.w32(kTableCount, 0);
        k.template call_pops<0x511B00>(s.event);
        k.template call_pops<0x511B50>(s.event);
        k.template method_c<0x511D50>(self);
        // The divisor is the target count in the event's data, not the number of table entries.
        // With 5 targets each counted gate adds kFullProgress / (5 x kLengthUnitB).
        k.wf(self + kK8PerTarget, k.rf(kFullProgress) / (static_cast<float>(static_cast<i32>(k.r32(s.data + kK8TargetCount))) *
                                                         k.rf(kLengthUnitB)));
    }
    // The phase is read again because the calls above may have changed the event. If it is now
    // inside, the inside work runs in this same step instead of a frame later.
    phase = event_phase(k, s);
    if (phase == kInside) {
        k.w32(self + kK8VoiceFrames, k.r32(self + kK8VoiceFrames) + 1);
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kLeft && k.r32(s.event + kResult) == kResultScored) {
        add_score(k, s.event, end_score(k, s, k.rf(kK6EndFactor)));
    }
}

// ---- Kind 9: hazards -----------------------------------------------------------------

inline u32 hazard(u32 self, u32 i) { return self + evk::kK9Records + evk::kK9RecordSize * i; }

// 0x5113A0: the restart slot: every hazard record waiting again.
template <class S>
void F_5113a0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    for (u32 i = 0; i < kK9RecordCount; ++i) {
        // Records are indexed by table position: record 2 lies at self + 0x14 + 40. The table must
        // therefore not exceed 250 entries while this kind is running. The position is not
        // cleared, as the animation copies it afresh from the work.
        const u32 r = hazard(self, i);
        k.w32(r + kHzState, 0);
        k.w16(r + kHzFrames, 0);
        k.w8(r + kHzBlinks, 0);
    }
}

// 0x511730: the table's hazards (type 7).
template <class S>
void F_511730(Ctx<S>& k, u32 self) {
    using namespace evk;
    i32 n = 0;
    for (i32 i = 0; i < table_count(k); ++i)
        if (k.r32(table_entry(static_cast<u32>(i)) + kEntryType) == 7) ++n;
    k.w32(self + kK9Hazards, static_cast<u32>(n));
}

// sin(frames x the bob rate) x `scale`, in the x87's single precision.
template <class S>
float hazard_bob(Ctx<S>& k, u32 frames, u32 scale) {
    // The frame count is pushed as a double, which holds it exactly, and the final pop leaves the
    // x87 stack as it was found. The product is an angle in radians.
    k.fld(static_cast<double>(frames));
    k.fmul(k.rf(0x5B0068));
    k.fsin();
    k.fmul(k.rf(scale));
    return static_cast<float>(k.fpop());
}

// 0x511760: the hazards' animation: waiting bob, the alert's pulse and blink
// once the player comes near, the rise and the end.
template <class S>
void F_511760(Ctx<S>& k, u32 self) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 car = k.r32(manager + kPlayer);
    float lead = k.rf(0x5B3A1C) - k.rf(car + kCarSpeedometer);
    // The lead is what the speedometer lacks to the speed at 0x5B3A1C. Above that speed it stays
    // 0, so a fast car cannot move the alert point through a negative lead.
    if (lead < 0.0f) lead = 0.0f;
    lead = lead * k.rf(0x62813C);
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const u32 r = hazard(self, static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        // An entry with slot -2 is finished, so its record goes to state 3, which is neither
        // animated nor drawn. Other negative slots leave the record as it is.
        if (slot == -2) {
            k.w32(r + kHzState, 3);
            continue;
        }
        if (slot < 0) continue;
        if (!work_live(k, static_cast<u32>(slot)) || k.r32(e + kEntryType) != 7) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        for (u32 j = 0; j < 12; j += 4) k.w32(r + kHzPosition + j, k.r32(w + kGatePosition + j));
        // The offset is added to the position just copied from the work, so it does not build up
        // from frame to frame. The bob in states 0 and 1 is also added to this base, not to the
        // last height.
        const float base = k.rf(r + kHzPosition + 4) + k.rf(0x6280B0);
        k.wf(r + kHzPosition + 4, base);
        const u32 frames = k.r16(r + kHzFrames);
        switch (k.r32(r + kHzState)) {
            case 0: {
                k.wf(r + kHzPosition + 4, base + hazard_bob(k, frames, 0x628088));
                k.wf(w + kWorkSize90, k.rf(0x6280B0));
                k.w16(r + kHzFrames, frames + 1);
                const float near =
                    static_cast<float>(static_cast<i32>(k.r32(e + kEntryPosition)) - 30) + lead;
                // The alert starts strictly past the entry's position less 30 plus the lead. For
                // an entry at 500, a lead of 0 triggers beyond 470 and a lead of 10 beyond 480.
                if (static_cast<float>(course_position(k, car)) > near) {
                    k.w32(r + kHzState, 1);
                    k.w16(r + kHzFrames, 0);
                    k.w8(r + kHzBlinks, 0);
                }
                break;
            }
            case 1: {
                const float b = hazard_bob(k, frames, 0x628088);
                k.wf(r + kHzPosition + 4, base + b);
                k.wf(w + kWorkSize90, b + k.rf(0x6280B0));
                const u32 now = (frames + 1) & 0xFFFF;
                k.w16(r + kHzFrames, now);
                // The blink count rises at frames 10, 20 and so on up to 80. The display picks its
                // sprite by the count's lowest bit, so the picture changes every ten frames.
                if (now % 10 == 0) k.w8(r + kHzBlinks, k.r8(r + kHzBlinks) + 1);
                // The alert ends on its 81st frame. The size is set to 0 so that the next state
                // grows it from nothing; a hazard that was hit starts that state from kRampMax
                // instead.
                if (now > 80) {
                    k.w32(r + kHzState, 2);
                    k.w16(r + kHzFrames, 0);
                    k.wf(w + kWorkSize90, 0.0f);
                }
                break;
            }
            case 2: {
                k.wf(w + kWorkSize90, k.rf(w + kWorkSize90) + k.rf(kHalf));
                const u32 now = (frames + 1) & 0xFFFF;
                k.w16(r + kHzFrames, now);
                // The rise lasts 31 frames, adding kHalf to the size on each. Marking the slot
                // done then takes the entry out of the contact and display loops.
                if (now > 30) {
                    k.w32(r + kHzState, 3);
                    k.w16(r + kHzFrames, 0);
                    k.wf(w + kWork94, 0.0f);
                    k.w32(e + kEntrySlot, kSlotDone);
                }
                break;
            }
            default:
                break;
        }
    }
}

// 0x511530: the phase slot: a contact adds the penalty and, unless the car
// is already in its reduced state, crashes and slows it; the hazard leaves.
template <class S>
void F_511530(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 data = k.r32(event + kData);
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0 || k.r32(e + kEntryType) != 7) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        if (k.r32(w + kTouched) == 0 || k.r32(w + kTouchedBy) != kPlayerWork) continue;
        const u32 car = k.r32(manager + kPlayer);
        // Bit 2 of this byte chooses the outcome. While it is clear, the contact costs the full
        // penalty, a crash, grip and speed; while it is set, only a scaled penalty and the bad
        // move are recorded.
        if ((k.r8(car + kCarReduced) & 2) == 0) {
            k.wf(event + kPenalty, k.rf(event + kPenalty) + k.rf(data + kK9ContactPenalty));
            k.w32(manager + kBadMove, 1);
            k.external(kCrash, car, 15u, 2u, 0.0f, 2.0f);
            k.wf(car + kCarGrip, k.rf(car + kCarGrip) - k.rf(0x5B43EC));
            // The routine's target and source are the same address, so each of the four guest
            // vectors is shortened in place to nine tenths.
            for (const u32 v : {0x82E84Cu, 0x82E840u, 0x82E8B0u, 0x82E8BCu}) k.external(kVecScale, v, v, 0.9f);
            for (const u32 o : {kCarSpeed, kCar178, kCarVelocity, kCarVelocity + 4, kCarVelocity + 8})
                k.wf(car + o, k.rf(car + o) * k.rf(kLengthUnit));
        } else {
            // The factor at 0x5B0068 is the same word that hazard_bob uses as its rate, so
            // changing it would alter both the reduced penalty and the bobbing.
            k.wf(event + kPenalty, k.rf(event + kPenalty) + k.rf(data + kK9ContactPenalty) * k.rf(0x5B0068));
            k.w32(manager + kBadMove, 1);
        }
        const u32 r = hazard(self, static_cast<u32>(i));
        // Only a waiting or alerting hazard is sent into the rise. One already rising keeps its
        // frame count, so further contact cannot prolong it.
        if (k.r32(r + kHzState) <= 1) {
            k.w32(r + kHzState, 2);
            k.w16(r + kHzFrames, 0);
            k.wf(w + kWorkSize90, k.rf(kRampMax));
        }
    }
    k.template method<0x521AE0>(self, event);
}

// 0x5113D0: the display slot: each live hazard's sprite by its state.
template <class S>
void F_5113d0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const u32 phase = event_phase(k, s);
    // Outside these phases nothing is drawn. The sprite's position is read from the record, which
    // the animation fills, while its size comes from the event work.
    if (phase != kApproach && phase != kEntered && phase != kInside) return;
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0 || !work_live(k, static_cast<u32>(slot)) || k.r32(e + kEntryType) != 7) continue;
        const u32 r = hazard(self, static_cast<u32>(i));
        u32 id = 0;
        switch (k.r32(r + kHzState)) {
            case 0: id = 0x46000B; break;
            case 1: id = (k.r8(r + kHzBlinks) & 1) ? 0x46000A : 0x46000B; break;
            case 2: id = 0x460000; break;
            // This continues the loop over the table, so a hazard in state 3 skips the sprite call
            // altogether.
            default: continue;
        }
        const u32 w = work_of(k, static_cast<u32>(slot));
        k.external(kSprite, id, r + kHzPosition, 0xFFFFFFFFu, 0u, k.rf(w + kWorkSize90), 0.0f, 0.0f, 1u, 0.0f);
    }
}

// 0x511990: kind 9's step.
template <class S>
void F_511990(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        k.virtual_call(self, 1);
        k.w32(kTableCount, 0);
        k.template call_pops<0x5114F0>(s.event);
        k.template call_pops<0x50AFB0>(s.event);
        k.template method_c<0x511730>(self);
    } else if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
        k.template method_c<0x511760>(self);
    }
    phase = event_phase(k, s);
    if (phase != kInside) return;
    const float step = progress_step(k, s.manager);
    // The same step feeds two totals: the distance kept in the event's data and, through
    // kLengthUnit, the event's progress.
    k.wf(s.data + kK9Distance, k.rf(s.data + kK9Distance) + step);
    add_distance_progress(k, s.event, k.rf(kLengthUnit), step);
    k.virtual_call(self, kPhaseSlot, s.event);
    // The animation follows the phase slot, so a hazard hit in this frame is already in its rise
    // and takes its first growth step at once, from kRampMax to kRampMax + kHalf.
    k.template method_c<0x511760>(self);
    if ((k.r8(s.car + kCarReduced) & 2) == 0) {
        k.w32(s.car + kCarA, 0);
        k.w32(s.car + kCarB, 0);
    }
}

// ---- Kind 10: gates -----------------------------------------------------------------

// 0x511010: the phase slot: posts once, then each passed gate raises the
// progress and pushes the car's speed for a few frames.
template <class S>
void F_511010(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const EventScene s{manager, event, k.r32(event + kData), 0};
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0 || k.r32(e + kEntryType) != 6) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        gate_posts(k, e, w);
        if (k.r32(w + kGateState) == kGatePassed) {
            const float count = static_cast<float>(table_count(k));
            // The share is divided by the whole table count, including entries that are not of
            // type 6. With 8 entries a passed gate adds kFullProgress / (8 x kLengthUnit).
            k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(kFullProgress) / (count * k.rf(kLengthUnit)));
            k.w32(manager + kCruiseFlag, 1);
            // The frame count is set, not added to, so another gate passed during the push brings
            // it back to 20 instead of stacking.
            k.w32(manager + kCruiseFrames, 20);
            const float target = k.rf(manager + kCruiseTarget);
            // A target below kRampMax rises by kRampMax, a higher one by kHalf. Starting from 0,
            // the first gate gives kRampMax and the second kRampMax + kHalf.
            k.wf(manager + kCruiseTarget, target + (target < k.rf(kRampMax) ? k.rf(kRampMax) : k.rf(kHalf)));
            if (k.rf(manager + kCruiseLevel) <= 0.0f) k.wf(manager + kCruiseLevel, k.rf(0x62813C));
            k.external(kSound, 379u);
            k.external(kSound, 381u);
            // At or above kRampMax a fixed voice is requested on every pass through here. Below
            // it, a picked voice needs more than 180 frames since the last one, and only that
            // branch resets the count.
            if (k.rf(manager + kCruiseLevel) >= k.rf(kRampMax)) {
                k.external(kVoice, 237u, 120u, 9u);
            } else if (static_cast<i32>(k.r32(self + kK10Frames)) > 180) {
                voice_pick(k, s, 0xFFFFFFFF);
                k.w32(self + kK10Frames, 0);
            }
        }
        // Sounds once when the cruise flag falls from 1 to 0. The remembered value is updated
        // right after, so later entries in the same loop do not see the same change again.
        if (k.r32(self + kK10CruiseSeen) == 1 && k.r32(manager + kCruiseFlag) == 0) k.external(kSound, 0x817Du);
        k.w32(self + kK10CruiseSeen, k.r32(manager + kCruiseFlag));
    }
    k.template method<0x521AE0>(self, event);
}

// 0x5112C0: kind 10's step.
template <class S>
void F_5112c0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        k.w32(kTableCount, 0);
        // Forgetting the last seen flag keeps a push left over from earlier from sounding its end
        // in this event.
        k.w32(self + kK10CruiseSeen, 0);
        k.template call_pops<0x510F70>(s.event);
        k.template call_pops<0x510FC0>(s.event);
    } else if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
    }
    phase = event_phase(k, s);
    if (phase != kInside) return;
    k.wf(s.data + kK10Distance, k.rf(s.data + kK10Distance) + progress_step(k, s.manager));
    // Counted before the phase slot runs, so a gate passed on the frame that brings the count from
    // 180 to 181 already meets the voice condition.
    k.w32(self + kK10Frames, k.r32(self + kK10Frames) + 1);
    k.virtual_call(self, kPhaseSlot, s.event);
}

}  // namespace vlrx86::body
