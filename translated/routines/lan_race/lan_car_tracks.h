// The LAN opponents' cars as the local machine replays them: the timed state
// records each peer sends, picked for the clock with the play lag, fed into
// three dead-reckoning tracks per car (x, z and heading), the car state a
// peer publishes in its player record copied straight into the car work,
// and the hand-over that gives every LAN car the control of the machine
// that drives it.
#pragma once

#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/lan_race/lan_race_entries.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_cars {
// State histories, lags, tracks and the clock.
inline constexpr u32 kClock = 0x7F1938, kHistories = 0x7EE240, kHistorySize = 2304, kStateSize = 36,
                     kLags = 0x7DF334, kTracks = 0x7DD140, kTracksSize = 780, kEmptyStamp = 0x7FFF,
                     kNoBound = 0xFFFF, kPacketEnds = 64;
// Track records (x at +0, z at +260, heading at +520).
inline constexpr u32 kXTrack = 0, kZTrack = 260, kHeadingTrack = 520, kCount = 0, kTrackStamp = 4, kValue = 8,
                     kRate = 12, kMeanChange = 16, kChanges = 20, kCountLimit = 59;
// A sample's divisor is its count plus this float (1.0).
inline constexpr u32 kOne = 0x62806C;
// Car work.
inline constexpr u32 kCarNumber = 0, kFlags = 4, kGroupSlot = 16, kPosX = 20, kPosZ = 28, kCourseType = 92,
                     kSection = 608, kPrevSection = 610, kLanIndex = 4180;
// Following: car work fields, image constants and the entries' progress.
inline constexpr u32 kSnapped = 8, kPosY = 24, kVel = 32, kVelY = 36, kBodyPitch = 44, kBodyHeading = 46,
                     kBodyRoll = 48, kPose = 112, kDrift = 354, kSpeed = 452, kMotionAngles = 508,
                     kMotionHeading = 510, kSectionBase = 606;
inline constexpr u32 kAlongBlend = 0x62813C, kAlongMargin = 0x6280EC, kAcrossBlend = 0x6280E8,
                     kAcrossMargin = 0x6281C0, kToAngle = 0x6282C0, kToRadians = 0x628254, kHalf = 0x628064;
inline constexpr u32 kEntryProgress = 0x7DE480, kPrintf = 0x580F92, kUnplacedFormat = 0x5A9218,
                     kSettle = 0x46E4B0, kProgress = 0x457480, kRoadHeading = 20, kPlaceSection = 8;
// Race entries: the start-grid slot of entry i.
inline constexpr u32 kEntryGridSlots = 0x7DE478, kEntrySize = 108;

// The LAN car state records of the car numbers, and the hand-over's words.
inline constexpr u32 kCarStates = 0x7DD418, kCarStateSize = 2140, kLanCarFlags = 0x7E16FC, kSlotTable = 0x799D18,
                     kSlotSize = 60, kTrafficCount = 0x680AD4, kLocalIndex = 0x7DF10B, kLastSlot = 23;
inline constexpr u32 kChangeControl = 0x440BB0, kTrafficControl = 0x47E780, kRemoteControl = 0x4758C0;
inline constexpr u32 kStateCopyWord = 0xDCC, kStateCopyHalf = 0xDD0, kControllerNow = 0xDC8, kControllerNew = 0xDC9,
                     kCopyFlags = 0xC5C, kCopyMark = 0xB58, kCopyMarkValue = 18;

// The mirror's words and the event copy.
inline constexpr u32 kRaceState = 0x78026C, kFullCopy = 16, kPartCopy = 13, kChecksOff = 0x7DF108,
                     kSecondGroupByte = 0x7DF109, kGroupMembers = 0x7DF110, kPlayerRecord = 0x42E030,
                     kEventValue = 0x4F6580;
inline constexpr u32 kRecFlags = 124, kRecEventKind = 204, kRecEventVariant = 205, kRecPlace = 208;
inline constexpr u32 kEventFlags = 752, kEventA = 712, kEventB = 716, kEventC = 720, kEventD = 724, kEventE = 760;
// The bits of car work +4 that a peer's record replaces.
inline constexpr u32 kMirroredFlagBits = (1u << 8) | (1u << 9) | (1u << 27) | (7u << 28);

inline u32 history(u32 car) { return kHistories + kHistorySize * car; }
inline u32 tracks(u32 car) { return kTracks + kTracksSize * car; }

// A track set from one value and rate at a stamp, its count 0; the mean
// change and the changes stay as they were.
template <class S>
void restart_track(Ctx<S>& k, u32 track, u32 stamp, u32 value, u32 rate) {
    k.w32(track + kCount, 0);
    k.w32(track + kValue, value);
    k.w32(track + kRate, rate);
    k.w32(track + kTrackStamp, stamp);
}

// The three tracks restarted from state record s.
template <class S>
void restart_tracks(Ctx<S>& k, u32 t, u32 s) {
    namespace st = lan_entries;
    const u32 stamp = k.r32(s + st::kStamp);
    restart_track(k, t + kXTrack, stamp, k.r32(s + st::kX), k.r32(s + st::kXRate));
    restart_track(k, t + kZTrack, stamp, k.r32(s + st::kZ), k.r32(s + st::kZRate));
    restart_track(k, t + kHeadingTrack, stamp, k.r32(s + st::kHeading), k.r32(s + st::kHeadingRate));
}

inline u32 prior_controller(u32 flags) { return (flags >> 3) & 0xF; }
inline u32 controller(u32 flags) { return (flags >> 7) & 0xF; }

// A track's value and rate extrapolated to clock t.
template <class S>
float track_value(Ctx<S>& k, u32 track, u32 t) {
    const float d = static_cast<float>(static_cast<i32>(t - k.r32(track + kTrackStamp)));
    float v = k.rf(track + kRate) * d + k.rf(track + kValue);
    if (k.r32(track + kCount) != 0) v = k.rf(track + kMeanChange) * d * d * k.rf(kHalf) + v;
    return v;
}
template <class S>
float track_rate(Ctx<S>& k, u32 track, u32 t) {
    const float d = static_cast<float>(static_cast<i32>(t - k.r32(track + kTrackStamp)));
    if (k.r32(track + kCount) == 0) return k.rf(track + kRate);
    return k.rf(track + kRate) + k.rf(track + kMeanChange) * d;
}

inline u32 signed16(u32 v) { return static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(v & 0xFFFF))); }

// The heading from the heading track and the direction of travel of a
// followed or snapped car.
template <class S>
void heading_and_motion(Ctx<S>& k, u32 car, u32 t, u32 scratch) {
    k.w16(car + kBodyHeading,
          static_cast<u32>(velora::driving::truncate_or(track_value(k, tracks(k.r32(car + kLanIndex)) + kHeadingTrack, t), 0)));
    const u32 m = scratch, a = scratch + 12;
    for (u32 o = 0; o < 12; o += 4) k.wf(m + o, 0.0f - k.rf(car + kVel + o));
    k.wf(car + kSpeed, static_cast<float>(k.template call_st0<0x40F0E0>(m)));
    k.template call<0x449800>(a, m);
    for (u32 j = 0; j < 3; ++j)
        k.w16(car + kMotionAngles + 2 * j, k.template call_pops<0x4493B0>(k.rf(a + 4 * j) * k.rf(kToAngle)));
}

// The pose matrix from the body angles: heading, pitch, roll.
template <class S>
void pose(Ctx<S>& k, u32 car) {
    k.template call<0x409F30>();
    const auto radians = [&](u32 angle) {
        const double f = k.template call_st0<0x4493A0>(kit::Ecx{signed16(k.r16(car + angle))});
        return static_cast<float>(f) * k.rf(kToRadians);
    };
    k.template call<0x40A410>(radians(kBodyHeading));
    k.template call<0x40A3E0>(radians(kBodyPitch));
    k.template call<0x40A440>(radians(kBodyRoll));
    k.template call<0x40A0D0>(car + kPose);
    k.template call<0x40A010>();
}
}  // namespace lan_cars

// ---- State histories and motion tracks ---------------------------------------------

// 0x455D50: one sample into a motion track; a sample not newer than the
// track's last is ignored. The changes shift from the oldest to the newest,
// the mean summing them in that order.
template <class S>
u32 F_455d50(Ctx<S>& k, kit::Eax track, kit::Ecx stamp, float value, kit::Xmm0In rate) {
    using namespace lan_cars;
    const i32 s = static_cast<i32>(stamp.value);
    const i32 s0 = static_cast<i32>(k.r32(track + kTrackStamp));
    if (s <= s0) return track;
    const i32 n = static_cast<i32>(k.r32(track + lan_cars::kCount));
    const float r0 = k.rf(track + kRate);
    const float c = (rate.value - r0) / static_cast<float>(static_cast<i32>(stamp.value - static_cast<u32>(s0)));
    k.wf(track + kRate, rate.value);
    k.w32(track + kTrackStamp, stamp.value);
    k.wf(track + kValue, value);
    float mean = 0.0f;
    k.wf(track + kMeanChange, mean);
    for (i32 j = n - 1; j >= 0; --j) {
        const u32 at = track + kChanges + 4 * static_cast<u32>(j);
        const float moved = k.rf(at);
        k.wf(at + 4, moved);
        mean = mean + moved;
    }
    k.wf(track + kChanges, c);
    k.wf(track + kMeanChange, (mean + c) / (static_cast<float>(n) + k.rf(kOne)));
    k.w32(track + lan_cars::kCount, n < 58 ? static_cast<u32>(n + 1) : kCountLimit);
    return track;
}

// 0x455E70: the car's tracks pinned to its position with no motion; the
// game leaves the heading track in EAX, the car in ECX and 0 in EDX.
template <class S>
u32 F_455e70(Ctx<S>& k, u32 car) {
    using namespace lan_cars;
    const u32 t = tracks(k.r32(car + kLanIndex));
    restart_track(k, t + kXTrack, 0, k.r32(car + kPosX), 0);
    restart_track(k, t + kZTrack, 0, k.r32(car + kPosZ), 0);
    restart_track(k, t + kHeadingTrack, 0, 0, 0);
    k.c.ecx = car;
    k.c.edx = 0;
    return t + kHeadingTrack;
}

// 0x456000: the state record to play for a clock: the youngest packet end
// not in the future and under 0xFFFF ticks old, then as many records before
// it as the lag says, the lag lowered by one for the next call.
template <class S>
u32 F_456000(Ctx<S>& k, u32 car, u32 clock) {
    using namespace lan_cars;
    const u32 h = history(car);
    i32 best = static_cast<i32>(kNoBound);
    i32 kept = -1;
    for (u32 slot = 3; slot < kPacketEnds; slot += 4) {
        const u32 stamp = k.r32(h + kStateSize * slot);
        if (stamp == kEmptyStamp) continue;
        const i32 age = static_cast<i32>(clock - stamp);
        if (age < 0) continue;
        if (age < best) best = age, kept = static_cast<i32>(slot);
    }
    if (kept < 0) return 0;
    i32 lag = static_cast<i32>(k.r32(kLags + 4 * car));
    i32 slot = kept - lag;
    // An empty record with no lag left to walk off ends the walk where it
    // stands: only a damaged lag (below 0) meets one.
    while (k.r32(h + kStateSize * static_cast<u32>(slot)) == kEmptyStamp && lag > 0) ++slot, --lag;
    k.w32(kLags + 4 * car, lag > 0 ? static_cast<u32>(lag - 1) : 0);
    return h + kStateSize * static_cast<u32>(slot);
}

// 0x4560A0: the state of the current clock fed into the car's tracks (the
// heading always restarted, never smoothed) and its course fields; the
// state's course type, or 0 without a state.
template <class S>
u32 F_4560a0(Ctx<S>& k, u32 car) {
    using namespace lan_cars;
    namespace st = lan_entries;
    const u32 i = k.r32(car + kLanIndex);
    const u32 s = k.template call<0x456000>(i, k.r32(kClock));
    if (s == 0) return 0;
    const u32 t = tracks(i);
    const u32 stamp = k.r32(s + st::kStamp);
    if ((k.r8(s + st::kFlags) & 1) != 0) {
        restart_track(k, t + kXTrack, stamp, k.r32(s + st::kX), k.r32(s + st::kXRate));
        restart_track(k, t + kZTrack, stamp, k.r32(s + st::kZ), k.r32(s + st::kZRate));
    } else {
        k.template call<0x455D50>(kit::Eax{t + kXTrack}, kit::Ecx{stamp}, k.rf(s + st::kX),
                                  kit::Xmm0In{k.rf(s + st::kXRate)});
        k.template call<0x455D50>(kit::Eax{t + kZTrack}, kit::Ecx{stamp}, k.rf(s + st::kZ),
                                  kit::Xmm0In{k.rf(s + st::kZRate)});
    }
    restart_track(k, t + kHeadingTrack, stamp, k.r32(s + st::kHeading), k.r32(s + st::kHeadingRate));
    const u32 word = k.r32(s + st::kCourseWord);
    k.w32(car + kCourseType, word >> 30);
    k.w16(car + kPrevSection, k.r16(car + kSection));
    k.w16(car + kSection, (word >> 8) & 0xFFFF);
    return word >> 30;
}

// 0x4561E0: the car's three tracks restarted from the state of the current
// clock; the state used, or 0.
template <class S>
u32 F_4561e0(Ctx<S>& k, kit::Eax car) {
    using namespace lan_cars;
    const u32 i = k.r32(car + kLanIndex);
    const u32 s = k.template call<0x456000>(i, k.r32(kClock));
    if (s != 0) restart_tracks(k, tracks(i), s);
    return s;
}

// 0x456670: a race entry is alive while it names its player, the player is
// racing or finishing, and in a versus race it was heard from lately. The
// game leaves the player's id it compared in ECX.
template <class S>
kit::Al F_456670(Ctx<S>& k, u32 entry) {
    const bool alive = lan_entries::entry_connected(k, entry);
    const u32 player = k.r32(entry + lan_entries::kPlayerRecord);
    if (player != 0) k.c.ecx = k.r16(player);
    return {static_cast<u8>(alive ? 1 : 0)};
}

// 0x456E00: a race entry's start-grid slot.
template <class S>
u32 F_456e00(Ctx<S>& k, u32 i) {
    using namespace lan_cars;
    return k.r32(kEntryGridSlots + kEntrySize * i);
}

// ---- Course following ---------------------------------------------------------------

// 0x457B20: the car snapped onto its tracks restarted from the current
// state, its course place and progress left as they were.
template <class S>
u32 F_457b20(Ctx<S>& k, kit::Eax clock, kit::Esi car) {
    using namespace lan_cars;
    k.template call<0x4561E0>(kit::Eax{car});
    const u32 t = tracks(k.r32(car + kLanIndex));
    k.wf(car + kPosX, track_value(k, t + kXTrack, clock));
    k.wf(car + kPosZ, track_value(k, t + kZTrack, clock));
    k.wf(car + kVel, track_rate(k, t + kXTrack, clock));
    k.wf(car + kVel + 8, track_rate(k, t + kZTrack, clock));
    kit::Locals l(k.c, 24);
    heading_and_motion(k, car, clock, l.at(0));
    pose(k, car);
    k.w16(car + kDrift, k.r16(car + kMotionHeading) - k.r16(car + kBodyHeading));
    return car;
}

// 0x457DB0: a LAN opponent moved toward where its tracks predict it, the
// along-road and across-road steps each limited against its speed, placed
// on the course, oriented and its progress published; snapped onto the
// tracks when it cannot be placed. Eax the new flags word +8.
template <class S>
u32 F_457db0(Ctx<S>& k, u32 car) {
    using namespace lan_cars;
    const u32 t = k.r32(kClock) - 1;
    k.template call<0x4560A0>(car);
    const u32 i = k.r32(car + kLanIndex);
    const u32 progress = kEntryProgress + kEntrySize * i;
    k.wf(progress, 0.0f);
    const u32 tr = tracks(i);
    kit::Locals l(k.c, 12 * 12 + 16 + 88);
    const u32 p = l.at(0), v = l.at(12), d = l.at(24), f = l.at(36), vf = l.at(48), vl = l.at(60), df = l.at(72),
              dl = l.at(84), dd = l.at(96), u = l.at(108), scratch = l.at(120), q = l.at(144), road = l.at(160);
    k.wf(p, track_value(k, tr + kXTrack, t));
    k.w32(p + 4, k.r32(car + kPosY));
    k.wf(p + 8, track_value(k, tr + kZTrack, t));
    k.wf(v, track_rate(k, tr + kXTrack, t));
    k.w32(v + 4, k.r32(car + kVelY));
    k.wf(v + 8, track_rate(k, tr + kZTrack, t));
    const auto snap = [&] {
        k.template call<0x457B20>(kit::Eax{t}, kit::Esi{car});
        const u32 flags = k.r32(car + kSnapped) | 1u;
        k.w32(car + kSnapped, flags);
        return flags;
    };
    if (k.template call<0x43F730>(p, q, k.r32(car + kCourseType)) == 0) return snap();
    for (u32 o = 0; o < 12; o += 4) k.w32(u + o, k.r32(car + kVel + o));
    k.template call<0x40EFA0>(d, p, car + kPosX);
    if (k.template call<0x43E3B0>(road, q, 0xFFFFFFFFu) == 0) return snap();
    const float h = k.rf(road + kRoadHeading);
    k.wf(f, static_cast<float>(-k.template call_st0<0x449360>(h)));
    k.wf(f + 4, 0.0f);
    k.wf(f + 8, static_cast<float>(-k.template call_st0<0x449370>(h)));
    k.template call<0x40F050>(vf, f, static_cast<float>(k.template call_st0<0x40EFD0>(v, f)));
    k.template call<0x40EFA0>(vl, v, vf);
    k.template call<0x40F050>(df, f, static_cast<float>(k.template call_st0<0x40EFD0>(d, f)));
    k.template call<0x40EFA0>(dl, d, df);
    // Each part's step: at least its speed plus the margin, at least a blend
    // toward the wanted length, never more than that length.
    const auto limit = [&](u32 speed_part, u32 part, u32 margin, u32 blend) {
        const float a = static_cast<float>(k.template call_st0<0x40F0E0>(speed_part));
        const float len = static_cast<float>(k.template call_st0<0x40EEB0>(part));
        float m = a + k.rf(margin);
        const float b = (len - a) * k.rf(blend) + a;
        if (m < b) m = b;
        const float step = len < 0.0f ? 0.0f : m < len ? m : len;
        k.template call<0x40F050>(part, part, step);
    };
    limit(vf, df, kAlongMargin, kAlongBlend);
    limit(vl, dl, kAcrossMargin, kAcrossBlend);
    k.template call<0x40EF40>(dd, df, dl);
    // The step held to the previous speed plus the margin: both lengths are
    // stored as floats before the x87 difference (a length past the single
    // range is infinite there, and infinity less infinity does not limit).
    using X87 = velora::driving::X87;
    const float moved = static_cast<float>(k.template call_st0<0x40F0E0>(dd));
    const float was = static_cast<float>(k.template call_st0<0x40F0E0>(u));
    const float margin = k.rf(kAlongMargin);
    if ((X87(moved) - X87(was)).value > margin) k.template call<0x40F080>(dd, dd, was + margin);
    for (u32 o = 0; o < 12; o += 4) k.w32(car + kVel + o, k.r32(dd + o));
    k.template call<0x40EF10>(car + kPosX, dd);
    heading_and_motion(k, car, t, scratch);
    if (k.template call<0x43F730>(car + kPosX, car + kCourseType, k.r32(car + kCourseType)) == 0) {
        k.external(kPrintf, kUnplacedFormat);
        return snap();
    }
    k.external(kSettle, car);
    pose(k, car);
    k.w16(car + kDrift, k.r16(car + kMotionHeading) - k.r16(car + kBodyHeading));
    k.w16(car + kPrevSection, k.r16(car + kSection));
    const u32 base = k.template call<0x43D4C0>(k.r32(car + kCourseType));
    k.w16(car + kSectionBase, base);
    k.w16(car + kSection, base + k.r16(q + kPlaceSection));
    const u32 flags = k.r32(car + kSnapped) & ~1u;
    k.w32(car + kSnapped, flags);
    k.wf(progress, static_cast<float>(k.template call_st0<kProgress>(kit::Edi{car})));
    return flags;
}

// ---- The opponent mirrored from its player record ----------------------------------

// 0x458810: the car state a peer published in its player record copied into
// the car work: all of it while the race runs (16), the course place and
// the few words that still change while it ends (13).
template <class S>
u32 F_458810(Ctx<S>& k, u32 car) {
    using namespace lan_cars;
    const u32 state = k.r32(kRaceState);
    if ((state != kFullCopy && state != kPartCopy) || k.r8(kChecksOff) != 0 || k.r8(kSecondGroupByte) != 0)
        return state;
    const u32 r = k.template call<kPlayerRecord>(u32{k.r8(kGroupMembers + k.r8(car + kGroupSlot))});
    const auto words = [&](u32 to, u32 from, u32 n) {
        for (u32 j = 0; j < n; ++j) k.w32(car + to + 4 * j, k.r32(r + from + 4 * j));
    };
    const auto halves = [&](u32 to, u32 from, u32 n) {
        for (u32 j = 0; j < n; ++j) k.w16(car + to + 2 * j, k.r16(r + from + 2 * j));
    };
    if (state == kFullCopy) {
        const u32 flags = k.r32(r + kRecFlags);
        k.w32(car + kFlags, (k.r32(car + kFlags) & ~kMirroredFlagBits) | (flags & kMirroredFlagBits));
        words(20, 128, 6);  // position and velocity
        halves(44, 152, 3);  // body angles
        halves(64, 168, 4);
        halves(76, 180, 2);
        words(80, 184, 2);
        words(3516, 196, 1);
        const u32 event = k.r32(car + kEventFlags);
        if ((flags & 0x80000000u) != 0 && (event & 2) == 0) {
            u32 v = event | 3;
            v = (v & ~(31u << 2)) | ((k.r8(r + kRecEventKind) & 31u) << 2);
            v = (v & ~(7u << 7)) | ((k.r8(r + kRecEventVariant) & 7u) << 7);
            k.w32(car + kEventFlags, v);
            const u32 kind = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(r + kRecEventKind))));
            const float f = static_cast<float>(k.template call_st0<kEventValue>(kind));
            k.wf(car + kEventB, f);
            k.wf(car + kEventA, f);
            k.wf(car + kEventC, 0.0f);
            k.w32(car + kEventD, k.r32(kOne));
            k.wf(car + kEventE, 0.0f);
        }
    }
    // What both states copy.
    halves(50, 158, 1);
    k.w8(car + 19, k.r8(r + 200));
    k.w32(car + 52, k.r8(r + 160));
    k.w32(car + 56, k.r8(r + 164));
    words(72, 176, 1);
    words(88, 192, 1);
    halves(kSection, 202, 1);
    words(kCourseType, kRecPlace, 4);
    return k.r32(r + kRecPlace + 12);
}

// ---- Control hand-over --------------------------------------------------------------

// 0x4551E0: every LAN car slot given the control of the machine that drives
// it (the traffic control for the local player's cars, the remote control
// for the others), and a changed controller taken into the car work.
template <class S>
u32 F_4551e0(Ctx<S>& k) {
    using namespace lan_cars;
    const u32 count = k.r32(kTrafficCount);
    if (count + 8 > 31) return count;
    for (i32 i = static_cast<i32>(count); i <= static_cast<i32>(kLastSlot); ++i) {
        const u32 car = k.r32(kSlotTable + kSlotSize * static_cast<u32>(i));
        const u32 n = k.r32(car + kCarNumber);
        const u32 record = kCarStates + kCarStateSize * n;
        const u32 flags = k.r32(record + 4);
        const bool local = controller(flags) == k.r8(kLocalIndex);
        k.external(kChangeControl, n, local ? kTrafficControl : kRemoteControl);
        const u32 w = k.r32(car + kFlags);
        k.w32(car + kFlags, local ? w & ~2u : w | 2u);
        if (prior_controller(flags) != controller(flags)) {
            const u32 now = controller(k.r32(record + 4));
            k.w8(car + kControllerNew, now);
            k.w8(car + kControllerNow, now);
        }
    }
    return kLastSlot + 1;
}

// 0x455150: a car's LAN car state record copied into its car work.
template <class S>
u32 F_455150(Ctx<S>& k, u32 car) {
    using namespace lan_cars;
    const u32 record = kCarStates + kCarStateSize * k.r32(car + kCarNumber);
    k.w16(car + kStateCopyHalf, k.r16(record + 0xE));
    k.w32(car + kStateCopyWord, k.r32(record));
    const u32 flags = k.r32(record + 4);
    k.w8(car + kControllerNow, prior_controller(flags));
    const u32 w = k.r32(car + kCopyFlags);
    k.w32(car + kCopyFlags, (flags & 1) != 0 ? w & ~1u : w | 1u);
    if ((flags & 4) != 0) k.w32(car + kCopyMark, kCopyMarkValue);
    return flags;
}

// 0x4551C0: bit 0 of LAN car k's record flags.
template <class S>
u32 F_4551c0(Ctx<S>& k, u32 lan_car) {
    using namespace lan_cars;
    return k.r8(kLanCarFlags + kCarStateSize * lan_car) & 1u;
}

}  // namespace vlrx86::body
