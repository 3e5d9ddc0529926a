// What two touching cars do about it: the crash or spin reaction each one
// starts, the exchange of their velocities, and the impact sound.
#include <bit>
#include <cmath>

#include "bridge/course_probe.h"
#include "vehicle/x87_vector.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
using std::int32_t;
namespace VLR_UNITY_ID {

// Car work.
constexpr u32 kIndex = 0x00, kFlags = 0x04, kModel = 0x11, kPos = 0x14, kVel = 0x20, kBranch = 0x5C,
              kPosition = 0x64, kSpeed = 0x1C4, kLateral = 0x26C, kImpact = 0x282, kCrashA = 0x2C8, kHitWord = 0x2F0,
              kCrashB = 0x2F8, kLoud = 0x300, kSoundClass = 0x31C, kBehaviour = 0x320, kType = 0x324, kParts = 0x335,
              kEventIndex = 0xAE8, kContactTimer = 0xB4C, kSideTraffic = 0xB58, kSideRival = 0xB5C,
              kForcedHold = 0xB64, kForced = 0xC5C, kHitBy = 0xC60, kCarState = 0xD14, kSoundHold = 0xD22,
              kHeldWith = 0xDA0, kHeldFor = 0xDA4, kLastHitter = 0xDA8, kLastKind = 0xDAC, kStrength = 0xDB4,
              kTimer = 0x1030;
// A part is 0x1EC (492) bytes: a 52-byte head, two contact records of 212 bytes, and four corner
// words from 476 on (52 + 2 * 212 = 476, and 476 + 16 = 492). The record index is the number of
// the other car's part.
constexpr u32 kPart0 = 0x338, kPartBytes = 0x1EC, kRecordA = 52, kRecordBytes = 212, kCorners = 476;
// A record is a 4-byte head and four entries of 52 bytes, 4 + 4 * 52 = 212. Entries hold the side
// id that was touched, -1 for none, and a fraction.
constexpr u32 kEntry0 = 4, kEntryBytes = 52, kSide = 8, kFraction = 12;
// Stored in place of a car index where no car is meant, as in the held-with and event index words.
constexpr u32 kNoCar = 410;

// Guest words and game constants.
constexpr u32 kVariant = 0x780258, kCourseSet = 0x78024C, kSessionObject = 0x7F9460, kSessionWord = 0x7F95F4,
              kSessionSpeed = 0x7F95F8, kSpawned = 0x80FB14, kDistances = 0x802AF0;
// Addresses of floats in the game image, read through image_f32 and never used as numbers
// themselves.
constexpr u32 kCrashing = 0x5A29E0, kSpeedUnit = 0x5B43A4, kHard = 0x5B440C, kHitFloor = 0x5A923C,
              kFractionLimit = 0x628128, kDistanceLimit = 0x628148, kBoostLimit = 0x5AFD28, kHalf = 0x628064,
              kZero = 0x619A34, kLoudFloor = 0x628324, kSmall = 0x6281F0, kLevel3 = 0x5C4044, kLevel4 = 0x6280E4;
constexpr u32 kSounds = 0x5E0A78, kPriorities = 0x5E0990;
// Tables with two columns. The medium and heavy counts sit next to each other with 8 bytes between
// columns, the three rest factors use 12 bytes, and the crash kinds use 4, so a column offset from
// one table does not fit another.
constexpr u32 kMedium = 0x6AC898, kHeavy = 0x6AC89C, kRestLight = 0x6AC8A8, kRestMedium = 0x6AC8AC,
              kRestHeavy = 0x6AC8B0, kKindLight = 0x6AC8C0, kKindMedium = 0x6AC8C8, kKindHeavy = 0x6AC8D0,
              kKindSide = 0x6AC8D8, kMassPlayer = 0x6AC8E0, kMassSpecial = 0x6AC8E4, kMassOrdinary = 0x6AC8E8;

// Game routines.
constexpr u32 kCalcMode = 0x45C440, kSession = 0x55A930, kCrash = 0x4A6EA0, kRoadEnd = 0x43D470,
              kSound = 0x424940, kFeedback = 0x46C780;

u32 part_of(u32 car, u32 p) { return car + kPart0 + kPartBytes * p; }
u32 entry_of(u32 record, u32 k) { return record + kEntry0 + kEntryBytes * k; }
// Sides are stored as -1, 0 or 1 and the hold counters are tested as signed, so these bytes need
// sign extension; read unsigned, -1 would be 255.
std::int8_t s8(const PcRaceMemory& m, u32 at) { return static_cast<std::int8_t>(m.u8(at)); }

}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

// The count tables' second column serves course sets 1 and 3.
u32 column(const PcRaceMemory& m) { return (m.u32(kCourseSet) & ~2u) == 1 ? 8 : 0; }

// The mass factor of a car in an exchange.
float mass(const T& t, u32 c) {
    const PcRaceMemory& m = *t.memory;
    // Bit 0 of the flags marks the player's car and is tested before the class, so the player's
    // factor applies whatever the class word says.
    if ((m.u32(c + kFlags) & 1u) != 0) return t.image_f32(kMassPlayer);
    // The class word is read unsigned, as the game does: a top-bit class is
    // one of 3 and above.
    return m.u32(c + kType) < 3 ? t.image_f32(kMassOrdinary) : t.image_f32(kMassSpecial);
}

CourseProbe velocity(const PcRaceMemory& m, u32 c) { return {m.f32(c + kVel), m.f32(c + kVel + 4), m.f32(c + kVel + 8)}; }

}  // namespace VLR_UNITY_ID
}  // namespace

X87 T::thr_6ac89c() {
    using namespace VLR_UNITY_ID;
    // The threshold is an unsigned count from the table times the speed unit, so a count of 5
    // means five units.
    return fild_u32(image_u32(kHeavy + column(*memory))) * X87(image_f32(kSpeedUnit));
}

X87 T::thr_6ac898() {
    using namespace VLR_UNITY_ID;
    return fild_u32(image_u32(kMedium + column(*memory))) * X87(image_f32(kSpeedUnit));
}

// The bare count behind thr_6ac898. The reactions use it to form speeds one step below or above
// the medium threshold.
u32 T::base_4f65b0() { using namespace VLR_UNITY_ID; return image_u32(kMedium + column(*memory)); }

// Projects the velocity difference on the line of centres and returns the length. A length has no
// sign, so cars drawing apart give the same value as cars closing in; a caller that cares must
// test the direction itself.
X87 T::closing_4f68f0(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    ScratchBlock s(*this, 48);
    for (u32 c = 0; c < 12; c += 4)
        memory->putf(s.at + c, memory->f32(a + kVel + c) - memory->f32(b + kVel + c));
    sub_40efa0(s.at + 16, a + kPos, b + kPos);
    project_40f1f0(s.at + 32, s.at, s.at + 16);
    return len_40f0e0(s.at + 32);
}

namespace {
namespace VLR_UNITY_ID {

// The closing speed as the exchanges and the hit kind take it: the line of
// centres from a to b.
X87 closing_inline(T& t, u32 a, u32 b, u32 scratch) {
    // The scratch block must have 48 bytes: the velocity difference at 0, the line of centres at
    // 16 and the projection at 32. exchange_4f8210 reads the projection back from there.
    PcRaceMemory& m = *t.memory;
    for (u32 c = 0; c < 12; c += 4) m.putf(scratch + c, m.f32(a + kVel + c) - m.f32(b + kVel + c));
    t.sub_40efa0(scratch + 16, b + kPos, a + kPos);
    t.project_40f1f0(scratch + 32, scratch, scratch + 16);
    return t.len_40f0e0(scratch + 32);
}

}  // namespace VLR_UNITY_ID
}  // namespace

u32 T::hit_kind_475f70(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    ScratchBlock s(*this, 48);
    const X87 x = closing_inline(*this, a, b, s.at);
    const u32 type = memory->u32(b + kType);
    // Kinds 19 and 16 are for speeds at or above the hard limit, 18 and 17 for those below.
    // Classes 0 to 2 of the car that is hit take 19 or 18, higher ones 16 or 17.
    if (x >= X87(image_f32(kHard))) return type < 3 ? 19 : 16;
    return type < 3 ? 18 : 17;
}

void T::hit_476260(u32 a, u32 b) { hit_476040(a, b, hit_kind_475f70(a, b)); }

// Writes the cosine and sine, in the ground plane, of the angle between a's travel and the line
// from a to b. Travel along z towards a car straight ahead on z gives 1 and 0; a cosine below zero
// means a is moving away.
void T::heading_4f6960(u32 a, u32 b, u32 cos_at, u32 sin_at) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 32);
    const u32 u = s.at, w = s.at + 16;
    m.putf(u, m.f32(a + kVel));
    // Height is removed from the travel direction before it is normalised, so climbing or falling
    // does not shorten its ground part.
    m.putf(u + 4, 0.0f);
    m.putf(u + 8, m.f32(a + kVel + 8));
    sub_40efa0(w, b + kPos, a + kPos);
    unit_40eeb0(u);
    unit_40eeb0(w);
    // x87-exact: a product below the single range keeps its value (and its
    // sign) into the sum, as on the game's FPU.
    const CourseProbe U = vec(u), W = vec(w);
    m.putf(cos_at, (X87(U.x) * X87(W.x) + X87(U.z) * X87(W.z)).stored());
    m.putf(sin_at, (X87(U.z) * X87(W.x) - X87(U.x) * X87(W.z)).stored());
}

// The speed field is derived from the velocity, so this has to run after a velocity change. The
// terms are added z, y, x because float rounding depends on the order.
void T::speed_1c4(u32 c) {
    using namespace VLR_UNITY_ID;
    const CourseProbe v = velocity(*memory, c);
    const float sum = (v.z * v.z + v.y * v.y) + v.x * v.x;
    memory->putf(c + kSpeed, driving::x87_sqrt(X87(sum)).stored());
}

// Turns the contact marks of the car's first part into three signs. Corner marks win over side
// entries, and the first entry with a side id decides if no corner is set.
void T::side_4f6640(u32 c, u32 o1, u32 o2, u32 o3) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 part = part_of(c, 0);
    const auto corner = [&](u32 i) { return m.u32(part + kCorners + 4 * i) != 0; };
    const auto put = [&](u32 at, int v) { m.put8(at, static_cast<std::uint8_t>(static_cast<std::int8_t>(v))); };
    if (corner(0) || corner(1)) {
        put(o2, -1);
        put(o1, -1);
        // The third sign is 1 for corners 0 and 3 and -1 for corners 1 and 2. With both corners of
        // a pair set, corner 0 or corner 3 decides.
        put(o3, corner(0) ? 1 : -1);
        return;
    }
    if (corner(2) || corner(3)) {
        put(o2, 1);
        put(o1, 1);
        put(o3, corner(3) ? 1 : -1);
        return;
    }
    u32 found = 0;
    for (u32 r = 0; r < 2 && found == 0; ++r)
        for (u32 k = 0; k < 4 && found == 0; ++k) {
            const u32 e = entry_of(part + kRecordA + kRecordBytes * r, k);
            if (m.i32(e + kSide) != -1) found = e;
        }
    // With no contact mark at all the result is fixed at 1, 0 and 1 for o1, o2 and o3, so the
    // callers still get a usable side.
    if (found == 0) {
        put(o2, 0);
        put(o1, 1);
        put(o3, 1);
        return;
    }
    const std::int32_t id = m.i32(found + kSide);
    // Past the half unless the half is at or above the fraction: a NaN
    // fraction is not in the first half, as the game compares.
    const bool h = !(image_f32(kHalf) >= m.f32(found + kFraction));
    if (id == 2) {
        put(o2, 1);
        put(o1, 1);
        put(o3, h ? -1 : 1);
    } else if (id == 0) {
        put(o2, -1);
        put(o1, -1);
        put(o3, h ? -1 : 1);
    } else {
        // On the remaining sides o2 is 0, and o1 depends on which half was touched. Side 3 with a
        // fraction in the first half gives o1 = -1, o2 = 0 and o3 = 1.
        put(o2, 0);
        put(o1, h ? 1 : -1);
        put(o3, id == 3 ? 1 : -1);
    }
}

void T::impact_se_4f65d0(u32 mdl, u32 a, u32 row) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // Within a session, a car whose state is 2 or 3 makes no impact sound; the shift folds both
    // values to 1.
    if (call(kSession, {}, kSessionObject) != 0 && (m.i32(a + kCarState) >> 1) == 1) return;
    // A running hold keeps a lasting contact from starting the sound again on each call. The hold
    // is set to 60 once a sound has been started.
    if (s8(m, a + kSoundHold) > 0) return;
    const u32 model = m.u8(mdl + kModel);
    // Sound rows are 16 bytes and the model picks the word. Row 3 with model 40 reads at 16 * 3 +
    // 4 = 52.
    const u32 col = model == 31 ? 8 : (model >= 39 && model <= 43) ? 4 : 0;
    call(kSound, {image_u32(kSounds + 16 * row + col)});
    m.put8(a + kSoundHold, 60);
}

void T::impact_se_4f67a0(u32 e, u32 row) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (s8(m, e + kSoundHold) > 0) return;
    // Unlike impact_se_4f65d0, this one also needs the car's loudness to reach a floor, and it
    // takes the column from the car's own sound class instead of the other car's model.
    if (image_f32(kLoudFloor) > m.f32(e + kLoud)) return;
    if (call(kSession, {}, kSessionObject) != 0 && (m.i32(e + kCarState) >> 1) == 1) return;
    const u32 cls = m.u32(e + kSoundClass);
    const u32 col = cls == 1 ? 8 : cls == 2 ? 4 : 0;
    call(kSound, {image_u32(kSounds + 16 * row + col)});
    m.put8(e + kSoundHold, 60);
}

// Decides what a does about touching b. It first settles whether the contact is merely held, which
// returns with the 0x400000 bit still set, or released. A released contact ends in a sound, a push
// on b, a crash of a or a plain hit. The exchanges read that bit later, so where this returns
// matters.
void T::react_4f6fe0(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 32);
    // This scratch word has two uses: first an integer flag for a's running timer, later the float
    // closing speed. The integer test further down has to stay ahead of the heading call, which
    // overwrites it.
    const u32 U = s.at + 12;
    const float H = image_f32(kCrashing);
    const auto q20 = [&] { return m.u32(kVariant) == 2 && call(kCalcMode, {}) == 20; };
    const auto rs = [&] { return call(kSession, {}, kSessionObject) != 0 && m.u32(kSessionWord) != 0; };
    const auto crashing = [&](u32 c) { return m.f32(c + kCrashA) > H || m.f32(c + kCrashB) > H; };
    const auto side_id = [&](u32 record, u32 k) { return m.i32(entry_of(record, k) + kSide); };

    // 1-2.
    m.put8(s.at + 9, 0);
    m.put32(U, 0);
    // While a's timer runs there is no reaction, except in calculation mode 20 or in a session
    // with its word set.
    if (m.i16(a + kTimer) > 0) {
        m.put32(U, 1);
        if (call(kCalcMode, {}) != 20 && !rs()) return;
    }
    // Must be read before the fields are refreshed below, because afterwards they would name b in
    // every case.
    const bool held = m.u32(a + kHeldWith) == m.u32(b + kIndex) && s8(m, a + kHeldFor) > 0;

    // If b carries code 18 or is crashing, the contact is released at once and the geometry tests
    // are skipped.
    bool release = m.u32(b + kSideTraffic) == 18 || crashing(b);
    if (!release) {
        // 4.
        m.put32(a + kFlags, m.u32(a + kFlags) | 0x400000u);
        m.put32(a + kHeldWith, m.u32(b + kIndex));
        m.put8(a + kHeldFor, 120);
        // A contact already held with the same car only has its 120-count renewed. The geometry
        // tests therefore run when the contact is new or its hold has run out.
        if (held) return;
        // 5.
        const bool g = q20() || rs() || m.u32(U) != 0;
        if (!g) {
            const u32 pa = part_of(a, 0);
            // A mark on corner 0 or corner 3 of a's first part keeps the contact held, as do the
            // side entries tested next.
            if (m.u32(pa + kCorners) != 0 || m.u32(pa + kCorners + 12) != 0) return;
            const u32 nb = m.u8(b + kParts);
            for (u32 j = 0; j < nb; ++j) {
                const u32 r = pa + kRecordA + kRecordBytes * j;
                for (u32 k = 0; k < 4; ++k) {
                    const int32_t id = side_id(r, k);
                    if ((k == 0 || k == 3) && (id == 0 || id == 2)) return;
                    if ((k == 1 || k == 2) && (id == 0 || id == 1 || id == 2)) return;
                }
            }
            // The same idea seen from b, where sides 0 and 2 count only from the fraction limit
            // on. Side 1 on the two middle entries counts at any fraction.
            const float limit = image_f32(kFractionLimit);
            for (u32 q = 0; q < nb; ++q) {
                const u32 r = part_of(b, q) + kRecordA;
                for (u32 k = 0; k < 4; ++k) {
                    const int32_t id = side_id(r, k);
                    const bool far = m.f32(entry_of(r, k) + kFraction) >= limit;
                    if ((k == 0 || k == 3) && (id == 0 || id == 2) && far) return;
                    if ((k == 1 || k == 2) && (id == 1 || ((id == 0 || id == 2) && far))) return;
                }
            }
        }
        // 6.
        if (m.u32(b + kBehaviour) == 1) {
            const u32 ra = part_of(a, 0) + kRecordA, rb = part_of(b, 0) + kRecordA;
            for (u32 k = 0; k < 4; ++k) {
                if (side_id(ra, k) == 1) return;
                const int32_t id = side_id(rb, k);
                if (id == 0 || id == 2 || id == 3) return;
            }
        }
    }
    // 7.
    m.put32(a + kHeldWith, kNoCar);
    m.put8(a + kHeldFor, 0);
    m.put32(a + kFlags, m.u32(a + kFlags) & ~0x400000u);
    if (crashing(a)) return;
    const u32 na = m.u8(a + kParts);
    for (u32 p = 0; p < na; ++p)
        for (u32 j = 0; j < na; ++j)
            for (u32 k = 0; k < 4; ++k)
                if (side_id(part_of(a, p) + kRecordA + kRecordBytes * j, k) == 3) return;
    // 8-9.
    if ((m.u32(b + kFlags) & 3u) == 3u) {
        impact_se_4f65d0(b, a, 0);
        return;
    }
    // Outside the two special modes, a strength above the limit leaves a with the impact sound and
    // no crash or hit.
    if (m.f32(a + kStrength) > image_f32(kHalf) && !q20() && !rs()) {
        impact_se_4f65d0(b, a, 0);
        return;
    }
    // 10.
    bool side_hit = true;
    if (q20() || rs()) {
        // B's class word read unsigned, as the mass factor reads it: a
        // top-bit class takes the push.
        if (rs() || m.u32(b + kType) > 2) {
            m.put32(b + kForced, m.u32(b + kForced) | 1u);
            if (call(kSession, {}, kSessionObject) != 0 && m.u32(kSessionSpeed) != 0) {
                m.put16(b + kForcedHold, 90);
                m.putf(b + kSpeed, m.f32(a + kSpeed) * image_f32(0x5B43EC));
            } else {
                m.put16(b + kForcedHold, 60);
                m.putf(b + kSpeed, m.f32(a + kSpeed) * image_f32(0x6280B0));
            }
            side_hit = false;
        }
    }
    // 11.
    if (side_hit) {
        if ((m.u32(a + kFlags) & 1u) != 0 && m.u32(U) != 0) return;
        if (!(crashing(b) || m.f32(b + kCrashA) > image_f32(kZero))) {
            side_4f6640(a, s.at + 8, s.at + 11, s.at + 10);
            // Copied out now because the same scratch byte is reused below for the chosen
            // reaction.
            const std::int8_t side = s8(m, s.at + 8);
            heading_4f6960(a, b, U, s.at + 16);
            // The closing speed has no sign, so a car moving away from b has to be set to 0 here
            // or it would count as a hard impact.
            if (m.f32(U) < 0.0f)
                m.put32(U, 0);
            else
                m.putf(U, closing_4f68f0(b, a).stored());
            const X87 unit(image_f32(kSpeedUnit));
            // When b has the 0x80000 bit, a weak contact is raised to one step above the medium
            // count. With a count of 5, a closing speed of 3 units becomes 6, while 5.5 units
            // stays as it is.
            if ((m.u32(b + kFlags) & 0x80000u) != 0) {
                const u32 base = base_4f65b0();
                // The next step only when the step is at or above U: a NaN U stays.
                if (fild_u32(base) * unit >= X87(m.f32(U))) m.putf(U, (fild_u32(base + 1) * unit).stored());
            }
            const float hard = image_f32(kHard);
            const float u = m.f32(U);
            std::uint8_t k = 1;
            // A's speed not at or above the hard speed, a NaN speed included.
            if (!(u > hard) && (m.u32(b + kBehaviour) == 3 || !(m.f32(a + kSpeed) >= hard)))
                k = m.u32(b + kSideTraffic) == 18 ? 3 : 2;
            m.put8(s.at + 8, k);
            if (k == 1 || k == 3) {
                // The last crash argument comes from a's touched side in reaction 1, but from the
                // sign of b's lateral value in reaction 3.
                const u32 f = k == 1 ? (side != -1 ? 1u : 0u) : (!(m.f32(b + kLateral) >= 0.0f) ? 1u : 0u);
                call(kCrash, {a, 7, f, 0});
                m.put8(s.at + 9, 7);
                m.put32(a + kFlags, m.u32(a + kFlags) | 0x80000u);
            }
            if ((k == 1 || k == 2) && m.f32(U) >= image_f32(kHitFloor)) {
                const u32 h = hit_kind_475f70(a, b);
                const u32 variant = m.u32(kVariant);
                // Variants 3 and 4 leave out the hit itself, yet the hitter and the kind are still
                // recorded below.
                if (variant != 3 && variant != 4) hit_476260(a, b);
                m.put32(a + kLastHitter, m.u32(b + kIndex));
                m.put32(a + kLastKind, h);
            }
            impact_se_4f65d0(b, a, 3);
            call(kRoadEnd, {m.u32(a + kBranch)});
            return;
        }
    }
    // 12.
    hit_476040(a, b, hit_kind_475f70(a, b));
}

// The counterpart for e, a car touched by b. It screens out held contacts, grades the strength,
// picks a crash kind from it and starts the crash unless a running one has equal or higher
// priority. Cars without flag bit 0 get no further than the sound.
void T::react_4f76e0(u32 e, u32 b) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 64);
    const float H = image_f32(kCrashing);
    const auto crashing = [&](u32 c) { return m.f32(c + kCrashA) > H || m.f32(c + kCrashB) > H; };

    // Bits 2 to 6 of the hit word form a code. This pattern is code 6 with bit 1 set, and for it
    // the index of the other car is noted.
    if ((m.u32(e + kHitWord) & 0x7Eu) == 0x1Au) m.put32(e + kHitBy, m.u32(b + kIndex));
    const bool contact = m.i16(e + kContactTimer) > 0 && m.u32(e + kEventIndex) != kNoCar;
    if (m.u32(e + kSideRival) != 18 && !crashing(e) && (m.u32(b + kFlags) & 0x80000u) == 0) {
        m.put32(e + kFlags, m.u32(e + kFlags) | 0x400000u);
        // Checks x's entries against the parts of y, with the side rules of react_4f6fe0 but no
        // fraction limit. It is asked both ways round, and a hit returns with the held bit set, so
        // exchange_4f7bf0 leaves e's velocity alone.
        const auto touching = [&](u32 x, u32 y) {
            const u32 n = m.u8(y + kParts), parts = m.u8(x + kParts);
            for (u32 p = 0; p < parts; ++p)
                for (u32 j = 0; j < n; ++j)
                    for (u32 k = 0; k < 4; ++k) {
                        const int32_t id = m.i32(entry_of(part_of(x, p) + kRecordA + kRecordBytes * j, k) + kSide);
                        if ((k == 0 || k == 3) && (id == 0 || id == 2)) return true;
                        if ((k == 1 || k == 2) && (id == 0 || id == 1 || id == 2)) return true;
                    }
            return false;
        };
        if (touching(e, b) || touching(b, e)) return;
    }
    const u32 old = m.u32(e + kFlags);
    m.put32(e + kFlags, old & ~0x400000u);
    if ((old & 2u) != 0) {
        impact_se_4f67a0(e, 0);
        return;
    }
    side_4f6640(e, s.at + 18, s.at + 19, s.at + 17);
    const std::int8_t side = s8(m, s.at + 18);

    X87 strength;
    const u32 branch = m.u32(b + kBranch);
    const bool far_end =
        branch == 1 ||
        (branch == 0 && int32_t{m.i16(b + kPosition)} + 40 > int32_t{static_cast<std::uint16_t>(call(kRoadEnd, {0}))});
    if (far_end) {
        // One count under the medium threshold, so such a contact falls through to the weaker
        // cases below.
        strength = fild_u32(base_4f65b0() - 1) * X87(image_f32(kSpeedUnit));
    } else {
        ScratchBlock c(*this, 48);
        strength = closing_inline(*this, e, b, c.at);
    }
    const int32_t type = m.i32(e + kType);
    const u32 col = type >= 0 && type <= 2 ? 4 : 0;
    if ((m.u32(e + kFlags) & 1u) == 0) {
        impact_se_4f67a0(e, 0);
        return;
    }
    u32 f = side != -1 ? 1 : 0;
    u32 kind;
    std::uint8_t level = 32;
    u32 row = 1;
    const auto heavy = [&] {
        kind = image_u32(kKindHeavy + col);
        level = 64;
        row = 3;
    };
    const auto medium = [&] { kind = image_u32(kKindMedium + col); };
    if (strength > thr_6ac89c()) {
        heavy();
    } else if (strength > thr_6ac898()) {
        // A medium impact counts as heavy when b is not the player and e's distance word is below
        // the limit. The table has 24 words per car and word 8 is used, so car 1 reads at 4 * 32 =
        // 128 bytes.
        if ((m.u32(b + kFlags) & 1u) == 0 &&
            m.f32(kDistances + 4 * (m.u32(e + kIndex) * 24 + 8)) < image_f32(kDistanceLimit))
            heavy();
        else
            medium();
    } else if (m.u32(e + kSideRival) == 18) {
        kind = image_u32(kKindSide + col);
        // The flag is 1 when exactly one of the two signs is -1, for example 1 and -1; equal signs
        // give 0.
        f = ((s8(m, s.at + 18) == -1) != (s8(m, s.at + 17) == -1)) ? 1 : 0;
    } else if ((m.u32(b + kFlags) & 1u) == 0 || (m.u32(b + kFlags) & 0x80000u) == 0) {
        // A weak contact with a car that is not a crashing player needs a running contact timer
        // and an event car to cause a crash; otherwise it is only heard.
        if (!contact) {
            impact_se_4f67a0(e, 0);
            return;
        }
        kind = image_u32(kKindLight + col);
    } else {
        // Here b is the player with the crash bit set, and its hit code picks the kind: codes 3
        // and 6 give the light one, others the medium one.
        const u32 code = (m.u32(b + kHitWord) >> 2) & 0x1Fu;
        kind = code == 3 || code == 6 ? image_u32(kKindLight + col) : image_u32(kKindMedium + col);
    }
    m.put8(s.at + 17, level);
    u32 L = level;
    m.put32(e + kFlags, m.u32(e + kFlags) | 0x80000u);
    // Kind 14 starts no crash and leaves the impact level alone, but the 0x80000 bit and the sound
    // still apply.
    if (kind != 14) {
        if (crashing(e)) {
            const u32 current = (m.u32(e + kHitWord) >> 2) & 0x1Fu;
            const std::int8_t mine = s8(m, kPriorities + 12 * current);
            const std::int8_t theirs =
                s8(m, kPriorities + static_cast<u32>(12 * int32_t{static_cast<std::int8_t>(kind & 0xFFu)}));
            // A running crash is replaced only by a kind of strictly higher priority, so an equal
            // one does not restart it.
            if (mine >= theirs) {
                impact_se_4f67a0(e, row);
                return;
            }
            L = m.u8(s.at + 17);
        }
        call(kCrash, {e, kind, f, 0});
        // The impact level only rises here: a 32 does not overwrite a 64 left by a stronger hit.
        if (m.u8(e + kImpact) < L) m.put8(e + kImpact, static_cast<std::uint8_t>(L));
    }
    impact_se_4f67a0(e, row);
}

void T::exchange_4f8210(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 48);
    const X87 t = closing_inline(*this, a, b, s.at);
    // The weight grows out of three strength classes, tested from heavy down, so a speed above
    // both thresholds takes the heavy weight.
    const float w = t > thr_6ac89c() ? image_f32(0x5B0068) : t > thr_6ac898() ? image_f32(kHalf) : image_f32(0x5C403C);
    // If b is held and a names b as its partner, the pair keeps its velocities and nothing is
    // written.
    if ((m.u32(b + kFlags) & 0x400000u) != 0 && m.u32(a + kHeldWith) == m.u32(b + kIndex)) return;
    const float ma = mass(*this, a), mb = mass(*this, b);
    // The projection is copied once and serves both cars. With w = 0.5, a mass factor of 1 and p =
    // (0, 0, 4), a loses 2 along z and b gains 2.
    const CourseProbe p = vec(s.at + 32);
    const float pv[3] = {p.x, p.y, p.z};
    // x87-exact: a share below the normal range keeps its 24 bits until the
    // velocity is stored, as on the game's FPU.
    for (u32 c = 0; c < 3; ++c)
        m.putf(a + kVel + 4 * c, (X87(m.f32(a + kVel + 4 * c)) - X87(w) * (X87(ma) * X87(pv[c]))).stored());
    for (u32 c = 0; c < 3; ++c)
        m.putf(b + kVel + 4 * c, (X87(w) * (X87(mb) * X87(pv[c])) + X87(m.f32(b + kVel + 4 * c))).stored());
    m.put32(a + kFlags, m.u32(a + kFlags) | 0x4000000u);
    m.put32(b + kFlags, m.u32(b + kFlags) | 0x4000000u);
    speed_1c4(a);
    speed_1c4(b);
}

void T::exchange_4f7bf0(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 88);
    const u32 V = s.at + 48;
    for (u32 c = 0; c < 12; c += 4) m.putf(V + c, m.f32(a + kVel + c) - m.f32(b + kVel + c));
    sub_40efa0(s.at, b + kPos, a + kPos);
    project_40f1f0(s.at + 16, V, s.at);
    // Rounded to single before the threshold tests, so the class of the impact depends on the
    // stored value and not on the wider one.
    const float C = len_40f0e0(s.at + 16).stored();
    // The rest factors have three words per column, hence 12 here and not the 8 that column()
    // gives.
    const u32 col = (m.u32(kCourseSet) & ~2u) == 1 ? 12 : 0;
    const X87 heavy = thr_6ac89c(), medium = thr_6ac898();
    const float R = heavy < X87(C)    ? image_f32(kRestHeavy + col)
                    : X87(C) > medium ? image_f32(kRestMedium + col)
                                      : image_f32(kRestLight + col);
    if ((m.u8(b + kFlags) & 0x20u) != 0 && (m.u32(a + kFlags) & 1u) != 0 && m.u32(kSpawned) != 0 &&
        image_f32(kSmall) > m.f32(b + kCrashA)) {
        const u32 level = C > image_f32(kLevel3) ? 3 : C > image_f32(kLevel4) ? 4 : 5;
        // The last argument is the bit pattern of the float 1.0, passed as a plain word. The level
        // runs from 5 for a weak contact to 3 for the strongest.
        call(kFeedback, {b, level, 0x3F800000u});
    }
    const float ma = mass(*this, a), mb = mass(*this, b);
    // Both velocities are copied before either car changes, so b reacts to the velocity a had on
    // contact and not to its new one.
    const CourseProbe va = velocity(m, a), vb = velocity(m, b);
    const auto change = [&](u32 c, const CourseProbe& vs, const CourseProbe& vo, float mc) {
        const float so[3] = {vo.x, vo.y, vo.z}, ss[3] = {vs.x, vs.y, vs.z};
        // Above the medium threshold the car takes a share of the velocity difference. With mc =
        // 1, R = 0.5, its own component at 10 and the other's at 4, the change is -3 and the
        // result 7.
        if (medium < X87(C)) {
            for (u32 i = 0; i < 3; ++i)
                m.putf(c + kVel + 4 * i, (mc * (so[i] - ss[i])) * R + m.f32(c + kVel + 4 * i));
        } else {
            ScratchBlock d(*this, 16);
            const CourseProbe diff = driving::sub_vec_x87(vo, vs);
            const CourseProbe unit = driving::pc_normalize_vector_40ef00(diff);
            const float speed = m.f32(c + kSpeed);
            // In slow contacts the ground push is the car's own speed, capped at the medium
            // threshold, along the direction of the difference. Only the height component still
            // uses the rest factor.
            const float sv = X87(speed) < medium ? speed : medium.stored();
            // x87-exact: the push's product is rounded to 24 bits before it
            // is stored, as the game's scale routine does.
            const float dx = (X87(sv) * X87(unit.x)).stored(), dz = (X87(sv) * X87(unit.z)).stored();
            m.putf(c + kVel, m.f32(c + kVel) + dx);
            m.putf(c + kVel + 4, (mc * (so[1] - ss[1])) * R + m.f32(c + kVel + 4));
            m.putf(c + kVel + 8, m.f32(c + kVel + 8) + dz);
        }
        m.put32(c + kFlags, m.u32(c + kFlags) | 0x4000000u);
    };
    // A car whose contact is held keeps its velocity, but its speed field and the boost are still
    // brought up to date.
    if ((m.u32(a + kFlags) & 0x400000u) == 0) change(a, va, vb, ma);
    speed_1c4(a);
    boost_4f6820(a);
    if ((m.u32(b + kFlags) & 0x400000u) == 0) change(b, vb, va, mb);
    speed_1c4(b);
    boost_4f6820(b);
}

void T::boost_4f6820(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // Applies to the player's car while its hit word has code 7 with bit 0 set; bit 1 is masked
    // out and does not matter.
    if ((m.u32(c + kFlags) & 1u) == 0 || (m.u32(c + kHitWord) & 0x7Du) != 0x1Du) return;
    // Only a speed at or below the limit stays: a NaN speed is boosted, as
    // the game's compare lets it through.
    if (m.f32(c + kSpeed) <= image_f32(kBoostLimit)) return;
    ScratchBlock s(*this, 16);
    // Scaled as the x87 does it: a component that lands below the single
    // range is rounded twice, to 24 bits and again as it is stored.
    const CourseProbe u = driving::scale_vec_x87(driving::pc_normalize_vector_40ef00(velocity(m, c)),
                                                 std::bit_cast<float>(0x3FB12FE9u));  // 1.3842746
    m.putf(c + kVel + 8, u.z);
    m.putf(c + kVel + 4, u.y);
    m.putf(c + kVel, u.x);
    speed_1c4(c);
}

}  // namespace velora::platform::traffic_module
