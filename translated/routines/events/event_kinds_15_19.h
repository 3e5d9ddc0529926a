// Race event kinds 15 to 19: object push, lane choice (its object,
// update and road markers), line follow, zone run, obstacles with their display
// and the shared table entry's placement; with the guest words of kinds 15
// to 22. Kinds 20 to 22 are event_kinds_20_22.h's.
#pragma once

#include "translated/routines/events/event_kinds.h"
#include "translated/routines/events/event_kinds_8_10.h"

namespace vlrx86::body {

namespace evk {
// Kind 15: object push.
inline constexpr u32 kK15Rate = 0x0C, kK15Relaid = 0x10, kK15Records = 0x74;
// These are guest addresses of data, read through r32 and rf when used, unlike the kK15 and kPush
// offsets, which are added to an object's, event data's or work's address.
inline constexpr u32 kPushSounds = 0x5E5DF0, kPushContactShare = 0x6280C0, kPushRelaidParam = 0x628064,
                     kPushUnit = 0x628084, kPushEndFactor = 0x6280F4;
// Offsets into the work of a pushed object, the block work_of returns for the entry's slot.
inline constexpr u32 kPushLocation = 0x40, kPushHitTimer = 0x3F0, kPushContact = 0x3F8, kPushContactKind = 0x3FC,
                     kPushCollected = 0x400;
inline constexpr u32 kPushKind = 8, kPushHitFrames = 840;
inline constexpr u32 kRoadSample = 0x43F370, kTimeLeft = 0x44FE40;
// Offsets into a table entry. The relaid scratch record uses the same layout, so the phase slot
// can copy these words across unchanged.
inline constexpr u32 kEntryValue = 0x18, kEntryExtra = 0x0C, kEntryStarted = 0x20;
// Kind 16: lane choice.
inline constexpr u32 kK16Signs = 0x0C, kK16SignSet = 50 * 44, kK16SignSize = 44, kK16Markers = 0x113C,
                     kK16Cycle = 0x1204, kK16Resources = 0x1208;
inline constexpr u32 kK16Variant = 0x04, kK16MarkerCount = 0x74;
// The two counters live in guest globals, not in the kind's object, so they carry on from one lane
// choice event to the next. The guard word holds one bit for each: 1 for the index, 2 for the
// frames.
inline constexpr u32 kReminderFrames = 0x8572A8, kReminderIndex = 0x8572AC, kReminderGuards = 0x8572B0;
inline constexpr u32 kRemindShort = 0x5E5DBC, kRemindMid = 0x5E5DB0, kRemindLong = 0x5E5DA4;
// The resources take 10 * 160 = 1600 bytes of the object, from 0x1208 on. Size and count must
// agree with that layout, since the destructor walks the array with them.
inline constexpr u32 kArrayEach = 0x58165D, kUiResourceSize = 160, kUiResourceCount = 10, kUiResourceDrop = 0x465250;
inline constexpr u32 kRoadMarker = 0x505CA0;
// Kind 17: line follow.
inline constexpr u32 kK17LineCount = 0x0C, kK17Recorded = 0x10, kK17RecordedSample = 0x14, kK17Written = 0x18;
// Offsets into the event's data. Mode 0 judges the car against the line and mode 1 records a line.
// Any nonzero mode skips the line set-up on the start frame.
inline constexpr u32 kK17Distance = 0x70, kK17OnLine = 0x74, kK17RecordMode = 0x78, kK17Line = 0x7C;
inline constexpr u32 kJudgement = 0x0C, kJudgedOff = 7, kJudgedOn = 5;
inline constexpr u32 kCourseDisplayWord = 0x39FC, kLineEndBound = 0x5B4394;
// The recording buffer takes 300 * 8 = 2400 bytes: the speedometer word first, then the lateral
// place as a float.
inline constexpr u32 kRecordedLine = 0x856948, kRecordedRoom = 300, kLineRecordSize = 8;
inline constexpr u32 kQuadQuery = 0x43D920, kCollisionPoint = 0x43D1D0;
inline constexpr u32 kHoldScale = 0x5E5A30, kHoldEndFactor = 0x5B4354;
// Kind 18: zone run.
inline constexpr u32 kK18Reserved = 0x0C, kK18Distance = 0x70, kK18InZone = 0x74;
inline constexpr u32 kZoneSuspend = 0x7664, kZoneValue = 0x764C, kCarAngleWord = 0x4E;
inline constexpr u32 kZoneSpeed = 0x62810C, kZoneLeadIn = 0x5E5B30;
inline constexpr u32 kZoneAngleLimit = 516;
// Kind 19: obstacles.
inline constexpr u32 kK19Count = 0x0C, kK19Distance = 0x70, kK19Penalty = 0x74;
// Read as signed, kSlotFinished is -2, so the "slot < 0" tests skip a finished entry without a
// check of its own.
inline constexpr u32 kObstacleKind = 9, kObstacleWork = 61, kSlotFinished = 0xFFFFFFFE;
inline constexpr u32 kObLocation = 0x40, kObType = 0x5C, kObTumble = 0x74, kObStruck = 0x7C, kObStruckKind = 0x80,
                     kObRoll = 0x84, kObRest = 0xA4, kObVelocity = 0xB0, kObAirborne = 0xBC, kObKnocked = 0xC0,
                     kObCounted = 0xD0, kObFrames = 0xD4;
inline constexpr u32 kKnockSounds = 0x5E5AF8, kLandSounds = 0x5E5AEC, kStrikeSoundsA = 0x5E5AE0,
                     kStrikeSoundsB = 0x5E5AD4;
inline constexpr u32 kRestLift = 0x628128, kFlightLift = 0x6280B0, kFlightPitch = 0x628260;
// Guest addresses of four global vectors, not offsets into the car. A counted strike scales them
// in place.
inline constexpr u32 kCarVectors[] = {0x82E84C, 0x82E840, 0x82E8B0, 0x82E8BC};
// Offsets of floats inside the car's own block, scaled by the same strike that scales the global
// vectors.
inline constexpr u32 kCarScaled[] = {0x1C4, 0x178, 0x20, 0x24, 0x28};
inline constexpr u32 kCarSpared = 0x2F0;
inline constexpr u32 kVecSum = 0x40EF10, kEffect = 0x46C490, kRoadDirection = 0x4FB280;
inline constexpr u32 kPushMatrix = 0x409F90, kIdentity = 0x40A020, kScale = 0x40A360, kTransformDir = 0x40A820,
                     kAngles = 0x449800, kRouteMatrix0 = 0x44BEA0, kRouteMatrix1 = 0x44BEC0;
inline constexpr u32 kPassOpen = 0x4044A0, kPassMode = 0x4044E0, kPassMatrix = 0x409DF0, kImmediateOff = 0x4052B0,
                     kQueueFlush = 0x4052C0, kPassClose = 0x4044C0, kModel = 0x405360;
inline constexpr u32 kFlyingModel = 0x1EE0005, kLandedModel = 0x1EE0003;
// Kind 20: pair pass.
inline constexpr u32 kK20Pairs = 0x0C, kPairSize = 56, kPairCount = 20, kK20Spin = 0x46C, kK20Marker = 0x470;
inline constexpr u32 kNoPair = 410;
inline constexpr u32 kPairFirst = 0x00, kPairSecond = 0x04, kPairFirstPoint = 0x08, kPairSecondPoint = 0x14,
                     kPairClass = 0x34;
inline constexpr u32 kK20Passes = 0x70, kK20Target = 0x74, kK20Full = 0x78;
inline constexpr u32 kWideRearWindow = 0x1A0, kRequestFlagA = 0x7654;
inline constexpr u32 kCarClaimed = 0x8000, kCarRetired = 0x10000;
inline constexpr u32 kCarType = 0x11, kCarAngleX = 0x2C, kCarAngleY = 0x2E, kCarAngleZ = 0x30, kCarHeading = 0x2E8,
                     kCarBox = 0x338;
inline constexpr u32 kAngleUnit = 0x628254, kReactionDraw = 0x62827C, kPassFirstShare = 0x628100,
                     kPassSecondShare = 0x628138;
inline constexpr u32 kIntToFloat = 0x4493A0, kTranslateBack = 0x40A310, kReaction = 0x487D60, kPairUpkeep = 0x50A190;
inline constexpr u32 kPairDirection = 0x20, kPairSpan = 0x2C, kPairWeight = 0x30;
inline constexpr u32 kBeamModel = 0x570038, kMarkerModel = 0x57002F;
inline constexpr u32 kHalfSum = 0x40F180, kMarkerLift = 0x5B005C, kMarkerSize = 0x628088;
// Kind 21: car latch.
inline constexpr u32 kK21Release = 0x0C, kK21PushAngle = 0x10, kK21ZoneFrames = 0x14, kK21Latched = 0x18;
inline constexpr u32 kK21RunDistance = 0x70;
inline constexpr u32 kRequestFlagC = 0x765C, kCarHoldCount = 0xD18;
inline constexpr u32 kLatchVoiceToggle = 0x856940, kLatchVoiceCount = 0x856944, kLatchVoices = 0x5E5A64,
                     kLatchSpeed = 0x6282CC;
inline constexpr u32 kLatchStep = 0x5096C0, kLatchLeadInSound = 2520, kLatchEndSound = 33240;
// Kind 22: hold sections.
inline constexpr u32 kK22Count = 0x0C, kK22Written = 0x10, kK22Length = 0x14, kK22Button = 0x18, kK22Last = 0x1C,
                     kK22Press = 0x20, kK22Current = 0x24, kK22Next = 0x28, kK22Target = 0x2C, kK22Frame = 0x30,
                     kK22Shown = 0x34;
inline constexpr u32 kK22RunDistance = 0x70, kK22RunStarted = 0x74, kK22RecordMode = 0x78, kK22Sections = 0x7C;
inline constexpr u32 kSectionsTable = 0x3A00, kSectionsShown = 0x3A04, kHudAnchorX = 0x7684, kHudAnchorY = 0x7688,
                     kCarEventEffect = 0x1058;
inline constexpr u32 kIndicatorSprite = 0x460066, kIndicatorOffset = 0x628100, kSpriteAt = 0x429530,
                     kSectionsEndSound = 0x81BC;
// The segment test's side margins and its parameter range.
inline constexpr u32 kSideMargin = 0x5E0AB8, kSideMarginB = 0x5E0ABC, kParamLow = 0x619A34;
}  // namespace evk

// ---- Kind 15: object push -------------------------------------------------------------

// 0x50EDB0: the start slot.
template <class S>
void F_50edb0(Ctx<S>& k, u32 self) {
    // The base method runs first, then the flag is cleared so that the phase slot may do its
    // mid-course layout once more after each start.
    k.external(evk::kBaseMethod);
    k.w32(self + evk::kK15Relaid, 0);
}

// 0x50EDD0: the table emptied and the first record of the event's list laid
// out; only the first.
template <class S>
void F_50edd0(Ctx<S>& k, u32, u32 event) {
    using namespace evk;
    // The count is cleared before the list is looked at, so an event with no usable record leaves
    // an empty table, not the entries of an earlier event.
    k.w32(kTableCount, 0);
    const u32 list = k.r32(k.r32(event + kData) + kK15Records);
    // Both a null list and a first record whose second word is -1 mean that there is nothing to
    // lay out.
    if (list == 0 || k.r32(list + 4) == 0xFFFFFFFF) return;
    // The start is a signed 16-bit course sample, widened with its sign before it goes on the
    // guest stack as a full word.
    k.template call_pops<0x5219B0>(list, static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(event + kStart)))));
}

// The road sample of an object's location.
template <class S>
u32 object_sample(Ctx<S>& k, u32 work) {
    // The low 16 bits are kept, so the sample lies in 0 to 65535 and stays non-negative when
    // callers cast it to a signed value.
    return k.external(evk::kRoadSample, work + evk::kPushLocation) & 0xFFFF;
}

// The progress an object made since its entry's sample, and the entry moved on.
template <class S>
void push_progress(Ctx<S>& k, u32 self, u32 event, u32 entry, u32 sample) {
    using namespace evk;
    // The subtraction wraps as unsigned and is then read as signed, so an object moved back lowers
    // the progress: from sample 100 to 98 gives 0xFFFFFFFE, which is -2, and the measure falls by
    // twice the rate.
    const float moved = static_cast<float>(static_cast<i32>(sample - k.r32(entry + kEntryPosition)));
    k.wf(event + kMeasure, k.rf(event + kMeasure) + moved * k.rf(self + kK15Rate));
    // Without this the same stretch would be credited again on the next call.
    k.w32(entry + kEntryPosition, sample);
}

// 0x50EE60: the phase slot: an object passed by the player before the middle
// is laid out once more there; objects in contact sound and fill the
// progress, objects pushed past the end are collected.
template <class S>
void F_50ee60(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    // A record of one entry's size on the guest stack. It is filled if the mid-course layout
    // happens, and released when the function returns.
    Locals local(k.c, kEntrySize);
    const u32 r = local.at(0);
    k.template method<0x522240>(r);
    // The count is read anew on each pass, so an entry that the layout call below adds to the
    // table is visited in the same loop.
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0 || k.r32(e + kEntryType) != kPushKind) continue;
        const u32 w = work_of(k, static_cast<u32>(slot));
        // Collecting is final here: a collected object gives no more sound or progress and no
        // longer triggers the layout.
        if (k.r32(w + kPushCollected) != 0) continue;
        if (k.r32(self + kK15Relaid) == 0) {
            const i32 s = static_cast<i32>(object_sample(k, w));
            const i32 p = course_position(k, k.r32(k.r32(self + revt::kOwner) + kPlayer));
            const i32 base = static_cast<std::int16_t>(k.r16(event + kStart));
            // With start 100 and end 300 the middle is 200. The halving drops a remainder, so an
            // end of 301 gives 200 as well.
            const i32 mid = base + (static_cast<std::int16_t>(k.r16(event + kEnd)) - base) / 2;
            // The player must be more than 5 samples beyond the object and more than 10 short of
            // the middle. With the object at 120 and the middle at 200, positions 126 to 189
            // trigger the layout. A negative position does not.
            if (p >= 0 && p > s + 5 && p < mid - 10) {
                k.wf(r, k.rf(kPushRelaidParam));
                k.w32(r + 0x04, static_cast<u32>(mid));
                k.w32(r + 0x08, 0);
                k.w32(r + 0x0C, 0);
                // Type, slot and value come from the table's first entry, whichever entry the loop
                // has reached. The new record differs from it in its place, the middle of the
                // event.
                k.w32(r + kEntryType, k.r32(kTable + kEntryType));
                k.w32(r + kEntrySlot, k.r32(kTable + kEntrySlot));
                k.w32(r + kEntryValue, k.r32(kTable + kEntryValue));
                k.template call_pops<0x5219B0>(r, 0u);
                // Set inside the loop, so the entries still to come in this pass cannot lay the
                // object out a second time.
                k.w32(self + kK15Relaid, 1);
            }
        }
        const i32 phase = static_cast<i32>(k.r32(event + kPhase));
        // The contact kind is compared with the same number that marks a pushed object's entry
        // type.
        const bool pushed = k.r32(w + kPushContactKind) == kPushKind;
        if (phase < 5 && pushed) {
            const i32 t = static_cast<i32>(k.external(kTimeLeft));
            // The time left picks one of seven sounds: 100 gives 100 % 7 = 2, the third entry.
            k.external(kSound, k.r32(kPushSounds + 4 * static_cast<u32>(t % 7)));
            const u32 s = object_sample(k, w);
            // A nonzero contact word earns a fixed share and leaves the entry's sample where it
            // was. Otherwise the gain follows the distance moved, and the entry's sample moves
            // along with it.
            if (k.r32(w + kPushContact) != 0)
                k.wf(event + kMeasure, k.rf(event + kMeasure) + k.rf(kPushContactShare));
            else
                push_progress(k, self, event, e, s);
        } else if (phase == 4) {
            // This branch is reached in phase 4 when there is no contact, so an object beyond the
            // end is collected once it is no longer being pushed.
            const u32 s = object_sample(k, w);
            if (k.r32(w + kPushCollected) == 0 && static_cast<i32>(s) > static_cast<std::int16_t>(k.r16(event + kEnd))) {
                // The last stretch is credited before the object is marked, because the loop skips
                // it from the next pass on.
                push_progress(k, self, event, e, s);
                k.w32(w + kPushCollected, 1);
                k.w32(w + kPushHitTimer, kPushHitFrames);
            }
        } else if (phase >= 5) {
            // From phase 5 on, every object still open is closed without adding progress.
            k.w32(w + kPushCollected, 1);
            k.w32(w + kPushHitTimer, kPushHitFrames);
        }
    }
    // Runs after the loop, so it works on the measure and entries as this frame left them. The
    // obstacles' phase slot ends with the same call.
    k.template method<0x521AE0>(self, event);
}

// 0x50F080: kind 15's step.
template <class S>
void F_50f080(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    // The gate also fills the scene, so its fields may be used only after it has returned true.
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kStartFrame) {
        k.c.eax = 1;
        k.virtual_call(self, 1);
        k.w32(kTableCount, 0);
        // The layout runs after virtual slot 1 and clears the table count again itself. The call
        // after it therefore meets this event's entries alone.
        k.template method<0x50EDD0>(self, s.event);
        k.template method<0x50EE20>(self, s.event);
        const i32 length = static_cast<i32>(static_cast<std::int16_t>(k.r16(s.event + kEnd))) -
                           static_cast<i32>(static_cast<std::int16_t>(k.r16(s.event + kStart)));
        // The rate is the progress for one sample of movement. With start 100 and end 300 it is
        // kFullProgress / (200 * kPushUnit), so a push over all 200 samples adds kFullProgress /
        // kPushUnit. It must be set before push_progress first uses it.
        k.wf(self + kK15Rate, k.rf(kFullProgress) / (static_cast<float>(length) * k.rf(kPushUnit)));
    }
    // The phase is read again since the calls above can change it. If the phase slot moves the
    // event on to kInside, the slot runs a second time within this step.
    phase = event_phase(k, s);
    if (phase == kInside) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kLeft) {
        k.c.eax = kLeft;
        // The slot runs before the result is tested, so objects are closed and the shared closing
        // call is done before any score is added.
        k.virtual_call(self, kPhaseSlot, s.event);
        if (k.r32(s.event + kResult) == kResultScored) add_score(k, s.event, end_score(k, s, k.rf(kPushEndFactor)));
    }
}

// ---- Kind 16: lane choice ---------------------------------------------------------------

// 0x50BF30: the set-up: the cycle counter and every sign of both sets as an
// unused one of its set.
template <class S>
void F_50bf30(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    k.w32(self + kK16Cycle, 0);
    for (u32 set = 0; set < 2; ++set) {
        for (u32 i = 0; i < 50; ++i) {
            // Set 1 begins 50 * 44 = 2200 bytes after set 0, at 0x8A4. Both sets together end at
            // 0x0C + 4400 = 0x113C, where the road markers start, so neither the count nor the
            // record size can grow alone.
            const u32 r = self + kK16Signs + kK16SignSet * set + kK16SignSize * i;
            // The first six words, 24 bytes, are set to -1. The fields after them have their own
            // starting values.
            for (u32 j = 0; j < 6; ++j) k.w32(r + 4 * j, 0xFFFFFFFF);
            k.w32(r + 0x18, 1);
            k.w8(r + 0x1C, 0);
            k.w8(r + 0x1D, 0);
            // Each sign keeps the number of its set, so the set can be told from the record
            // without working it out from the address.
            k.w32(r + 0x20, set);
            k.w8(r + 0x24, 0);
            k.w16(r + 0x26, 0xFFFF);
            k.w16(r + 0x28, 0);
            k.w8(r + 0x2A, 0);
        }
    }
}

// 0x50BEC0: the destructor: the ten UI resources, last first, then the base.
template <class S>
Tail F_50bec0(Ctx<S>& k, u32 self) {
    using namespace evk;
    // The class's own vtable is put back first, as C++ destructors do, so virtual calls during the
    // teardown resolve to this class and not to a derived one.
    k.w32(self + revt::kVtable, 0x5E5D64);
    // The helper gets element size, count and the routine to run on each element. It must run
    // before the base destructor, while the object is still whole.
    k.external_pops(kArrayEach, self + kK16Resources, kUiResourceSize, kUiResourceCount, kUiResourceDrop);
    // A tail jump: the base destructor returns straight to this function's caller, with its own
    // return value.
    return k.template jump<0x521920>();
}

// The variants' start and running routines (this-calls on the object with the
// active event; each removes it).
template <class S>
void lane_variant_start(Ctx<S>& k, u32 self, u32 event, u32 variant) {
    // Variants above 6 match no case, so such an event starts without a routine.
    switch (variant) {
    case 0: k.template method<0x50C5C0>(self, event); break;
    case 1: k.template method<0x50C800>(self, event); break;
    case 2: k.template method<0x50CAC0>(self, event); break;
    case 3: k.template method<0x50CD40>(self, event); break;
    case 4: k.template method<0x50E560>(self, event); break;
    case 5: k.template method<0x50D150>(self, event); break;
    case 6: k.template method<0x50E870>(self, event); break;
    default: break;
    }
}
template <class S>
void lane_variant_run(Ctx<S>& k, u32 self, u32 event, u32 variant) {
    // The cases must stay in step with the start switch, since each running routine continues what
    // the start routine of the same variant set up.
    switch (variant) {
    case 0: k.template method<0x50C720>(self, event); break;
    case 1: k.template method<0x50C9B0>(self, event); break;
    case 2: k.template method<0x50CC20>(self, event); break;
    case 3: k.template method<0x50CF90>(self, event); break;
    case 4: k.template method<0x50D070>(self, event); break;
    case 5: k.template method<0x50D1C0>(self, event); break;
    case 6: k.template method<0x50D4B0>(self, event); break;
    default: break;
    }
}
// The reminder voice of a variant for the reminder index.
template <class S>
u32 reminder_voice(Ctx<S>& k, u32 variant, u32 index) {
    using namespace evk;
    // Variants 0 and 1 alternate between two voices, and the others go round three. Index 7 gives
    // 7 & 1 = 1 or 7 % 3 = 1, the second voice in either case.
    if (variant <= 1) return k.r32(kRemindShort + 4 * (index & 1));
    if (variant == 2) return k.r32(kRemindMid + 4 * (index % 3));
    return k.r32(kRemindLong + 4 * (index % 3));
}

// 0x50E9F0: kind 16's step: the variant's start, its running check with a
// voice reminder every 600 running frames, the close; the signs' cycle.
template <class S>
void F_50e9f0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const i32 phase = static_cast<i32>(event_phase(k, s));
    const u32 variant = k.r32(s.data + kK16Variant);
    if (phase == 1) {
        k.virtual_call(self, 1);
        // This runs before the variant's own start, for every variant, so the start routine finds
        // its work done.
        k.template method<0x50E140>(self, s.event);
        lane_variant_start(k, self, s.event, variant);
    } else if (phase >= 4 && phase <= 6) {
        // The first running frame seeds the index from the guest's random draw and sets the guard
        // bit. Later frames and later events keep counting from there.
        if ((k.r32(kReminderGuards) & 1) == 0) {
            k.w32(kReminderGuards, k.r32(kReminderGuards) | 1);
            k.w32(kReminderIndex, k.external(kRand));
        }
        u32 frames;
        if ((k.r32(kReminderGuards) & 2) == 0) {
            k.w32(kReminderGuards, k.r32(kReminderGuards) | 2);
            // A random seed makes the first reminder fall anywhere within the first 600 running
            // frames. From 1250 the count reaches 1800, a multiple of 600, after 550 frames.
            frames = k.external(kRand);
        } else {
            frames = k.r32(kReminderFrames);
        }
        ++frames;
        // Stored before the variant runs, and also for variants above 6, so the count moves on
        // with every running frame.
        k.w32(kReminderFrames, frames);
        if (variant <= 6) {
            lane_variant_run(k, self, s.event, variant);
            if (frames % 600 == 0) {
                // The index goes up before it is used, so consecutive reminders take the next
                // voice in the table.
                const u32 index = k.r32(kReminderIndex) + 1;
                k.w32(kReminderIndex, index);
                k.external(kVoice, reminder_voice(k, variant, index), 60u, 0u);
            }
        }
    } else if (phase == 7) {
        // Phase 7 clears the manager's override and installs record 0, and does neither in any
        // other phase.
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
    }
    // The phase is read again after the handlers, so a change made in this step already decides
    // whether the cycle moves.
    const i32 now = static_cast<i32>(event_phase(k, s));
    if (now >= 2 && now <= 6) {
        u32 cycle = k.r32(self + kK16Cycle) + 1;
        // The cycle runs from 0 to 30, which is 31 steps: 30 becomes 31 and is put back to 0
        // before it is stored.
        if (static_cast<i32>(cycle) > 30) cycle = 0;
        k.w32(self + kK16Cycle, cycle);
    }
}

// 0x50DB50: the event's road markers, each in the player's language's model.
template <class S>
void F_50db50(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    // The count is a signed 16-bit word, so zero or a negative value draws nothing. The marker
    // words have room for 50, from 0x113C up to the cycle counter at 0x1204.
    for (i32 i = 0; i < static_cast<std::int16_t>(k.r16(s.data + kK16MarkerCount)); ++i) {
        const u32 model = k.template call<0x45AFA0>();
        // The manager goes into ecx as the call's object. This has to follow the model lookup,
        // because a called x86 routine is free to overwrite ecx.
        k.c.ecx = s.manager;
        k.external(kRoadMarker, k.r32(self + kK16Markers + 4 * static_cast<u32>(i)), model, 5.0f, 1.5f, 2.5f);
    }
}

// ---- Kind 17: line follow -------------------------------------------------------------

// 0x50B760: the start slot.
template <class S>
u32 F_50b760(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    k.w32(self + kK17Recorded, 0);
    // -1 stands for no sample reached yet. The recorder's first step from there is to sample 0.
    k.w32(self + kK17RecordedSample, 0xFFFFFFFF);
    k.w32(self + kK17Written, 0);
    k.w32(self + kK17LineCount, 0);
    return 0;
}

// 0x50BAD0: the records of a line before its end mark.
template <class S>
u32 F_50bad0(Ctx<S>& k, u32 self, u32 line) {
    using namespace evk;
    k.w32(self + kK17LineCount, 0);
    // The count is kept in the object and read back on each pass. The loop has no limit of its
    // own, so the line must carry an end mark: a second word at or below the bound. If the third
    // record has it, the count is 2.
    while (k.rf(line + kLineRecordSize * k.r32(self + kK17LineCount) + 4) > k.rf(kLineEndBound))
        k.w32(self + kK17LineCount, k.r32(self + kK17LineCount) + 1);
    // Returns the address of the first record's second word, not the count. The caller takes the
    // count from the object.
    return line + 4;
}

// The player car's place across the road: between the far end of the
// collision element at the car and the near end of the next.
template <class S>
float lateral_place(Ctx<S>& k, u32 car) {
    using namespace evk;
    // One word for a, 16 bytes for b, then four vectors of 12 bytes. Vector t takes the points
    // that are not wanted, so its content means nothing.
    Locals v(k.c, 4 + 16 + 4 * 12);
    const u32 a = v.at(0), b = v.at(4), t = v.at(20), q = v.at(32), p = v.at(44), d = v.at(56);
    k.external(kQuadQuery, a, b, car + kCarStop, 0xFFFFFFFFu);
    k.external(kCollisionPoint, k.r32(a), 0u, t, t, t, q);
    k.external(kCollisionPoint, k.r32(b), 0u, t, t, p, t);
    k.external(kVecSub, d, p, q);
    const auto c = [&](u32 base, u32 i) { return k.rf(base + 4 * i); };
    const float x = c(car + kCarPoint, 0), y = c(car + kCarPoint, 1), z = c(car + kCarPoint, 2);
    // Projects the car's point on the line from q to p, giving 0 at q and 1 at p, with no
    // clamping: a car beyond either side gives a value below 0 or above 1. With q at x 0, p at x
    // 10 and the car at x 2.5, along is 25, square is 100 and the place is 0.25. The terms are
    // added z, y, x. Another order can change the last bits of a float sum.
    const float along = (z - c(q, 2)) * c(d, 2) + (y - c(q, 1)) * c(d, 1) + (x - c(q, 0)) * c(d, 0);
    const float square = c(d, 2) * c(d, 2) + c(d, 1) * c(d, 1) + c(d, 0) * c(d, 0);
    return along / square;
}

// 0x50BB30: the recorder: one record per course sample of the event's first
// 300 that the car reached since the last, all taken where the car stands now;
// the written file once the event is over. The table holds 300 records: once
// full, later samples are passed over and the count stays at 300.
template <class S>
void F_50bb30(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const i32 phase = static_cast<i32>(k.r32(event + kPhase));
    if (phase == 4) {
        const u32 car = k.r32(k.r32(self + revt::kOwner) + kPlayer);
        // The position is counted from the event's start: with start 400, a car at 412 is at
        // sample 12.
        const i32 s = course_position(k, car) - static_cast<std::int16_t>(k.r16(event + kStart));
        const i32 last = static_cast<i32>(k.r32(self + kK17RecordedSample));
        // Outside samples 0 to 299, or without getting further than the last sample, nothing is
        // recorded, but the current sample still becomes the last one.
        if (s < 0 || s > 299 || (last >= 0 && last >= s)) {
            k.w32(self + kK17RecordedSample, static_cast<u32>(s));
            return;
        }
        // A fast car can pass several samples in one frame. Going from 10 to 13 writes three
        // records, all with the same speed and place, so the records still match the samples one
        // for one.
        do {
            const u32 i = k.r32(self + kK17Recorded);
            if (i < kRecordedRoom) {
                const u32 r = kRecordedLine + kLineRecordSize * i;
                // The speed is copied as a raw word, so its float bits reach the record unchanged.
                k.w32(r, k.r32(car + kCarSpeedometer));
                k.wf(r + 4, lateral_place(k, car));
                k.w32(self + kK17Recorded, i + 1);
            }
            // This stands outside the room check on purpose: with a full table the sample must
            // still advance, or the loop would not end.
            k.w32(self + kK17RecordedSample, k.r32(self + kK17RecordedSample) + 1);
        } while (static_cast<i32>(k.r32(self + kK17RecordedSample)) < s);
        k.w32(self + kK17RecordedSample, static_cast<u32>(s));
    } else if (phase >= 7 && k.r32(self + kK17Written) == 0) {
        // The flag behind this call is cleared by the start slot alone, so the file is written
        // once per start, however many frames the event stays at phase 7 or above.
        k.template method_c<0x50B780>(self);
        k.w32(self + kK17Written, 1);
    }
}

// 0x50BCB0: kind 17's step: the progress while the car keeps to the line.
template <class S>
void F_50bcb0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    // The recorder is called in every phase and picks its own: it samples in phase 4 and writes
    // from phase 7 on.
    if (k.r32(s.data + kK17RecordMode) == 1) k.template method<0x50BB30>(self, s.event);
    const u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        k.c.eax = 1;
        k.virtual_call(self, 1);
        if (k.r32(s.data + kK17RecordMode) != 0) return;
        k.w32(s.event + kJudgement, kJudgedOff);
        // The count must be ready before the first kInside frame, which hands it to the line test
        // together with the line itself.
        k.template method<0x50BAD0>(self, k.r32(s.data + kK17Line));
        // The manager holds the line's address while the event runs. The kLeft branch clears it.
        k.w32(s.manager + kCourseDisplayWord, k.r32(s.data + kK17Line));
    } else if (phase == kInside) {
        u32 on;
        {
            // The inner block gives the guest stack word back as soon as the test returns, before
            // the calls that follow.
            Locals t(k.c, 4);
            k.wf(t.at(0), 0.0f);
            on = serviced_method(k, 0x5056B0, s.manager, s.event, k.r32(s.data + kK17Line),
                                 k.r32(self + kK17LineCount), t.at(0));
        }
        // Both sides are reduced to true or false first, so different nonzero answers do not count
        // as a change. On a real change the distance restarts, and the step of this same frame is
        // the first one added to it.
        if ((on != 0) != (k.r32(s.data + kK17OnLine) != 0)) {
            k.w32(s.data + kK17OnLine, on != 0 ? 1 : 0);
            k.wf(s.data + kK17Distance, 0.0f);
        }
        k.wf(s.data + kK17Distance, k.rf(s.data + kK17Distance) + step);
        // Off the line the distance still grows, but the event gains no progress.
        if (k.r32(s.data + kK17OnLine) == 0) {
            k.w32(s.event + kJudgement, kJudgedOff);
            return;
        }
        add_distance_progress(k, s.event, k.rf(kLengthUnit), step);
        k.w32(s.event + kJudgement, kJudgedOn);
    } else if (phase == kLeft) {
        // A float zero has all bits clear, so this writes a null address over the line's.
        k.wf(s.manager + kCourseDisplayWord, 0.0f);
        if (k.r32(s.event + kResult) != kResultScored) return;
        // Deduction and score are taken in separate statements because C++ does not fix the order
        // in which the two operands of a subtraction are evaluated.
        const u32 b = end_deduction(k, s.event, k.rf(kHoldScale));
        const u32 a = end_score(k, s, k.rf(kHoldEndFactor));
        add_score(k, s.event, a - b);
    }
}

// ---- Kind 18: zone run ------------------------------------------------------------------

// 0x50B4D0: the start slot.
template <class S>
void F_50b4d0(Ctx<S>& k, u32 self) {
    k.external(evk::kBaseMethod);
    k.w32(self + evk::kK18Reserved, 0);
}

// 0x50B4F0: kind 18's step: the progress over the distance the car drives in
// the zone (placed, pointing along the road and fast enough).
template <class S>
void F_50b4f0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const float step = progress_step(k, s.manager);
    switch (event_phase(k, s)) {
    case kInside: {
        // Only an answer of exactly 1 counts as being in the zone.
        bool inside = serviced_method(k, 0x505510, s.manager, 0u, 1.0f) == 1;
        if (inside) {
            // Widened to 32 bits before the sign is dropped, so -32768 becomes 32768 without
            // overflow. The shift drops the low four bits, so raw angles up to 516 * 16 + 15 =
            // 8271 pass to either side, and 8272 gives 517 and fails.
            const i32 angle = static_cast<std::int16_t>(k.r16(s.car + kCarAngleWord));
            inside = ((angle < 0 ? -angle : angle) >> 4) <= static_cast<i32>(kZoneAngleLimit) &&
                     k.rf(s.car + kCarSpeedometer) > k.rf(kZoneSpeed);
        }
        // The stored distance belongs to the current state, in the zone or out of it, and starts
        // from zero whenever the state flips.
        if (inside != (k.r32(s.data + kK18InZone) != 0)) {
            k.w32(s.data + kK18InZone, inside ? 1 : 0);
            k.wf(s.data + kK18Distance, 0.0f);
        }
        k.wf(s.data + kK18Distance, k.rf(s.data + kK18Distance) + step);
        const i32 length = static_cast<i32>(static_cast<std::int16_t>(k.r16(s.event + kEnd))) -
                           static_cast<i32>(static_cast<std::int16_t>(k.r16(s.event + kStart)));
        // The share is progress per unit of distance. With start 100 and end 300 it is
        // kFullProgress / (200 * kLengthUnit), so driving the full length in the zone adds up to
        // kFullProgress.
        const float share = k.rf(kFullProgress) / (static_cast<float>(length) * k.rf(kLengthUnit));
        // While this word is set the frame counts as a bad move and earns nothing. The zone state
        // and distance above have already been updated.
        if (k.r32(s.manager + kZoneSuspend) != 0) {
            k.w32(s.manager + kBadMove, 1);
            return;
        }
        // Bit 2 of the car's byte blocks the gain even when the car is in the zone.
        if (k.r32(s.data + kK18InZone) != 0 && (k.r8(s.car + kCarSpared) & 2) == 0)
            k.wf(s.event + kMeasure, k.rf(s.event + kMeasure) + share * step);
        break;
    }
    case kEntered:
        // Entering the event sets a lead-in value in the manager, and the kLeft branch replaces it
        // with kRampMax.
        k.w32(s.manager + kZoneValue, k.r32(kZoneLeadIn));
        break;
    case kStartFrame:
        k.c.eax = 1;
        k.virtual_call(self, 1);
        break;
    case kLeft: {
        k.w32(s.manager + kZoneValue, k.r32(kRampMax));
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

// ---- Kind 19: obstacles -------------------------------------------------------------------

// 0x50B350: the table's obstacles counted.
template <class S>
u32 F_50b350(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.w32(self + kK19Count, 0);
    for (i32 i = 0; i < table_count(k); ++i)
        if (k.r32(table_entry(static_cast<u32>(i)) + kEntryType) == kObstacleKind)
            k.w32(self + kK19Count, k.r32(self + kK19Count) + 1);
    // The return value is the size of the whole table, while the object keeps the number of
    // obstacles. The two differ when the table has entries of other kinds.
    return k.r32(kTableCount);
}

// One of a three-sound table, by the guest's random draw.
template <class S>
void sound_of_three(Ctx<S>& k, u32 table) {
    // Each call takes one draw from the guest's generator, so adding or dropping a call shifts
    // every later random result.
    const i32 r = static_cast<i32>(k.external(evk::kRand));
    k.external(evk::kSound, k.r32(table + 4 * static_cast<u32>(r % 3)));
}

// 0x50AFF0: the phase slot: finished entries marked, obstacles knocked when
// their event first runs, airborne ones brought down to rest, the player's
// strike counted once per obstacle.
template <class S>
void F_50aff0(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0) continue;
        const u32 n = static_cast<u32>(slot);
        // This comes before the kind test, so a started entry of any kind is marked once its work
        // is gone, and the dead work is not read. An entry that has not started yet is left
        // waiting instead.
        if (k.r32(e + kEntryStarted) == 1 && !work_live(k, n)) {
            k.w32(e + kEntrySlot, kSlotFinished);
            continue;
        }
        if (k.r32(e + kEntryType) != kObstacleKind) continue;
        const u32 w = work_of(k, n);
        // The slot number alone does not prove what the work holds, so its type is checked before
        // any obstacle field is used.
        if (k.r32(w + kObType) != kObstacleWork) continue;
        if (k.r32(e + kEntryStarted) != 0) {
            if (k.r32(w + kObKnocked) != 0 && k.r32(w + kObAirborne) != 0 &&
                k.rf(w + kObLocation + 4) > k.rf(w + kObRest + 4)) {
                // Adds the velocity to the location in place. The height is the second float,
                // hence the + 4 in the tests on both sides of this call.
                k.external(kVecSum, w + kObLocation, w + kObVelocity);
                // With the rest height at 0, a location at 0.3 and a vertical velocity of -0.5,
                // the new height is -0.2, so the obstacle has landed. It is put exactly on its
                // rest point and then raised by kRestLift.
                if (k.rf(w + kObRest + 4) >= k.rf(w + kObLocation + 4)) {
                    k.copy(w + kObLocation, w + kObRest, 12);
                    k.wf(w + kObLocation + 4, k.rf(w + kObLocation + 4) + k.rf(kRestLift));
                    // Clearing this ends the flight, so the landing effect and sound happen once
                    // and the velocity is no longer added to the location.
                    k.w32(w + kObAirborne, 0);
                    k.wf(w + kObTumble, 0.0f);
                    k.external(kEffect, 10u, 0.55f);
                    // The velocity field is handed to the road direction call, and the roll it
                    // returns is kept for the display, which takes its angles from that same
                    // field.
                    const float roll = static_cast<float>(
                        k.template call_st0<kRoadDirection, true>(k.r32(e + kEntryPosition), 0u, w + kObVelocity, 1u));
                    k.wf(w + kObRoll, roll);
                    sound_of_three(k, kLandSounds);
                }
            }
        } else if (work_live(k, n)) {
            // The first pass that finds the work live knocks the obstacle and starts the entry.
            // Its movement begins on a later pass, as this branch excludes the one above.
            k.w32(w + kObKnocked, 1);
            k.w32(e + kEntryStarted, 1);
            sound_of_three(k, kKnockSounds);
        }
        // A strike counts when the struck flag is set and the other side is of kind 8. The counted
        // flag, set next, keeps a lasting contact from adding the penalty on every frame.
        if (k.r32(w + kObCounted) != 0 || k.r32(w + kObStruck) == 0 || k.r32(w + kObStruckKind) != 8) continue;
        k.w32(w + kObCounted, 1);
        k.w32(w + kObFrames, 120);
        k.wf(event + kPenalty, k.rf(event + kPenalty) + k.rf(k.r32(event + kData) + kK19Penalty));
        k.template method<0x4FFEC0>(manager, event);
        k.w32(manager + kBadMove, 1);
        const u32 car = k.r32(manager + kPlayer);
        // A spared car has already taken the penalty and the bad move at this point. It escapes
        // the crash, the slowing and the strike sounds.
        if ((k.r8(car + kCarSpared) & 2) != 0) continue;
        k.external(kCrash, car, 7u, 0.0f, 0u, 1.2f);
        // Each vector is both source and target, so every counted strike shrinks it again: two
        // strikes leave 0.9 * 0.9 = 0.81 of it.
        for (const u32 v : kCarVectors) k.external(kVecScale, v, v, 0.9f);
        for (const u32 o : kCarScaled) k.wf(car + o, k.rf(car + o) * k.rf(kLengthUnit));
        sound_of_three(k, kStrikeSoundsA);
        sound_of_three(k, kStrikeSoundsB);
    }
    k.template method<0x521AE0>(self, event);
}

// 0x50B3A0: kind 19's step.
template <class S>
void F_50b3a0(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    u32 phase = event_phase(k, s);
    if (phase == kApproach || phase == kEntered) {
        k.virtual_call(self, kPhaseSlot, s.event);
    } else if (phase == kStartFrame) {
        // The count goes to zero before the two calls that fill the table, and the obstacles are
        // counted after them, since 0x50B350 reads the finished table.
        k.w32(kTableCount, 0);
        k.template call_pops<0x5114F0>(s.event);
        k.template call_pops<0x50AFB0>(s.event);
        k.template method_c<0x50B350>(self);
        k.external(kVoice, 127u, 60u, 11u);
    }
    // Read again so that an event which reaches kInside during this step also gets this frame's
    // distance and progress.
    phase = event_phase(k, s);
    if (phase != kInside) return;
    const float step = progress_step(k, s.manager);
    k.wf(s.data + kK19Distance, k.rf(s.data + kK19Distance) + step);
    // The progress is added before the phase slot runs, so the slot's closing call sees this
    // frame's gain together with any new penalty.
    add_distance_progress(k, s.event, k.rf(kLengthUnit), step);
    k.virtual_call(self, kPhaseSlot, s.event);
}

// 0x520BD0: a table entry's point, and its direction when asked, on the
// course: placed along its road, then through the road's display matrix.
template <class S>
void F_520bd0(Ctx<S>& k, u32 entry, u32 point, u32 direction) {
    using namespace evk;
    // Fills the point, and the direction if its address is not zero. Both are then changed in
    // place below, so the caller gets the final values in the same buffers.
    serviced_method(k, 0x5209A0, entry, point, direction);
    // The entry's extra word tells which of the two road matrices applies: zero takes the first,
    // anything else the second.
    const u32 m = k.external(k.r32(entry + kEntryExtra) != 0 ? kRouteMatrix1 : kRouteMatrix0);
    k.external(kPushMatrix, m);
    k.external(kTransform, point, point);
    if (direction != 0) k.external(kTransformDir, direction, direction);
    // Balances the push above. Without it each call would leave one more matrix on the stack.
    k.external(kPop);
}

// 0x50ADA0: kind 19's display: every knocked obstacle of the table, flying
// at its location or landed on its road point, inside a render pass opened
// and closed whether or not anything is drawn.
template <class S>
void F_50ada0(Ctx<S>& k, u32) {
    using namespace evk;
    k.external(kBaseMethod);
    // This push is undone by the pop at the very end. The loop must be left without returning from
    // the function, or the pass stays open and the matrix stack is one too deep.
    k.external(kPushIdentity);
    k.external(kPassOpen);
    k.external(kPassMode, 9u);
    k.external(kPassMatrix, 6u);
    k.external(kImmediateOff);
    for (i32 i = 0; i < table_count(k); ++i) {
        const u32 e = table_entry(static_cast<u32>(i));
        const i32 slot = static_cast<i32>(k.r32(e + kEntrySlot));
        if (slot < 0 || k.r32(e + kEntryType) != kObstacleKind || k.r32(e + kEntryStarted) != 1) continue;
        // The display does the same marking as the phase slot, so it does not read a work that has
        // ended since that slot last ran.
        if (!work_live(k, static_cast<u32>(slot))) {
            k.w32(e + kEntrySlot, kSlotFinished);
            continue;
        }
        const u32 w = work_of(k, static_cast<u32>(slot));
        if (w == 0 || k.r32(w + kObType) != kObstacleWork || k.r32(w + kObKnocked) == 0) continue;
        // Declared inside the loop, so the guest stack space is given back after each obstacle and
        // does not grow with the table.
        Locals v(k.c, 24);
        const u32 p = v.at(0), a = v.at(12);
        const bool flying = k.r32(w + kObAirborne) != 0;
        if (flying) {
            k.copy(p, w + kObLocation, 12);
            k.wf(p + 4, k.rf(p + 4) + k.rf(kFlightLift));
        } else {
            // A landed obstacle is placed from its table entry, not from its own location. The
            // zero says that no direction is wanted.
            k.template method<0x520BD0>(e, p, 0u);
        }
        const float scale = flying ? 1.0f : 0.75f;
        // Starts each obstacle from a clean matrix. Otherwise it would inherit the place, scale
        // and turn of the one drawn before.
        k.external(kIdentity);
        k.external(kTranslate, p);
        k.external(kScale, scale, scale, scale);
        // The angles come from the velocity field: the flight direction while airborne, and after
        // landing what the road direction call left there.
        k.external(kAngles, a, w + kObVelocity);
        // The rotations go Y, X, Z. Matrix products depend on their order, so swapping them would
        // turn the model differently.
        k.external(kRotateY, k.rf(a + 4));
        k.external(kRotateX, flying ? k.rf(a) - k.rf(kFlightPitch) : k.rf(a));
        // A landed obstacle uses the roll stored at touchdown in place of the one derived from the
        // vector.
        k.external(kRotateZ, flying ? k.rf(a + 8) : k.rf(w + kObRoll));
        k.external(kModel, flying ? kFlyingModel : kLandedModel, 0u, 0u, 0u, 0xFFFFFFFFu, 0.0f);
    }
    // The queue is flushed while the pass is still open. Close and pop then undo the opening steps
    // in reverse.
    k.external(kQueueFlush);
    k.external(kPassClose);
    k.external(kPop);
}

}  // namespace vlrx86::body
