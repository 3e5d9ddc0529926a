// The traffic cars that two Thrill Chase requests work on: the ten pair
// records of the drive-between request (two cars ahead of the player, their
// points, direction, distance, classes and icon size), the heading class of
// a pair as the player sees it, the spin of the pair icons, and the marker
// records of the marked-cars request, moved with their cars each frame.
#include <cmath>
#include <cstdint>

#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/thrill_angle.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using s32 = std::int32_t;
namespace VLR_UNITY_ID {

constexpr u32 kAngleUnit = 0x628254;
constexpr u32 kClassSix = 0x5B4348;
// Tried in this order, and the first limit that is not exceeded decides the class, from 5 down to
// 1.
constexpr u32 kClassLimits[5] = {0x5B4344, 0x5B4340, 0x628064, 0x5B433C, 0x6282C8};

// A pair record holds the two slots at 0 and 4, the points at 8 and 20, the angles at 32, the
// distance at 44 and the icon size at 48. Bytes 52, 53 and 54 are the type, distance and heading
// classes. It is empty when both slots are kNoSlot.
constexpr u32 kPairs = 0x800AF8, kPairBytes = 56, kPairCount = 10;
constexpr u32 kLongestPair = 0x628148, kFarthestAhead = 0x5B0074, kPartnerLimit = 0x59943C;
constexpr u32 kIconPerClass = 0x628194, kIconStep = 0x62813C, kRaise = 0x62806C;
constexpr u32 kTypeClasses = 0x5B3DB0;
constexpr u32 kDistanceLimits[6] = {0x6280C0, 0x5B4338, 0x5B4334, 0x5B4330, 0x5B432C, 0x5B018C};
constexpr u32 kSpinCounter = 0x8037B0, kSpinAngle = 0x804384, kSpinFactor = 0x5B434C;
constexpr u16 kSpinStep = 546;

// A marker record holds its slot at 0, two points in car space at 4 and 16, their world positions
// at 40 and 52, an on word for each side at 76 and 80, and a call counter at 88.
constexpr u32 kMarkers = 0x8037C8, kMarkerBytes = 92, kMarkerCount = 32;
constexpr u32 kMarked = 0x8037B4, kNextMarker = 0x804354;
constexpr u32 kFirstOffset = 0x5B3DC0, kSecondOffset = 0x5B3DCC;

constexpr u32 kRunningKind = 0x45C440, kEntryStart = 0x45C450, kEntryEnd = 0x45C460;

// kExcludedByte is the third byte of the flags word, so its bit 0 is the same bit as kExcluded.
constexpr u32 kAhead = 788, kType = 800, kFlags = 3164, kExcludedByte = 3166, kPoint = 20, kPlacement = 176;
constexpr u32 kPositionIndex = 100;
constexpr u32 kPaired = 0x8000, kExcluded = 0x10000, kMarkedFlag = 0x20000;
constexpr u32 kFirstCar = 9, kLastCar = 31;
// A well-formed chain of cars ahead has at most 23 links.
constexpr u32 kChainLimit = 24;

bool live(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3) == 2; }
u32 work_of(const PcRaceMemory& m, u32 slot) { return m.u32(rec::work_of_slot(slot)); }
float distance(const PcRaceMemory& m, u32 row, u32 column) { return m.f32(rec::pair_entry(row, column)); }
std::int8_t s8(const PcRaceMemory& m, u32 at) { return static_cast<std::int8_t>(m.u8(at)); }

// The icon size a pair grows toward: its three classes times the size per class.
float icon_target(const T& t, const PcRaceMemory& m, u32 record) {
    // The classes are read as signed bytes, and all three must be written before this is called.
    const s32 classes = s8(m, record + 54) + s8(m, record + 52) + s8(m, record + 53);
    return (X87(static_cast<float>(classes)) * X87(t.image_f32(kIconPerClass))).stored();
}

bool within(s32 position, s32 start, s32 end) { return position >= start && position <= end; }

// One matrix pushed for a block, popped on every way out, so a failed read
// leaves the stack as it was.
class Pushed {
public:
    Pushed(driving::PcMatrixStack& s, driving::Bytes source) : s_(s) { driving::pc_matrix_push_load(s, source); }
    ~Pushed() { driving::pc_matrix_pop(s_); }
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;

private:
    driving::PcMatrixStack& s_;
};

}  // namespace VLR_UNITY_ID
}  // namespace

namespace thrill {

// The game turns by whole turns for as long as the angle is outside; a turn
// that no longer changes it would do so for ever, so the wrap stops there.
float wrap_angle(const T& t, float a) {
    constexpr u32 kPi = 0x6280C8, kTwoPi = 0x5A29DC, kMinusPi = 0x5A29D8;
    const float pi = t.image_f32(kPi), two_pi = t.image_f32(kTwoPi), minus_pi = t.image_f32(kMinusPi);
    // The result is rounded to float on each turn, which is what the equality test relies on. An
    // angle of 4 becomes about -2.28. Infinity does not change when a turn is taken off, so it is
    // returned as it is, and so is a NaN.
    while (a > pi) {
        const float next = (X87(a) - X87(two_pi)).stored();
        if (next == a) break;
        a = next;
    }
    while (a < minus_pi) {
        const float next = (X87(a) + X87(two_pi)).stored();
        if (next == a) break;
        a = next;
    }
    return a;
}

}  // namespace thrill

// Classes how far the car's heading is from the line between the pair. The sine is near 0 both
// along the line and against it, so both directions give 6, and a car square to the line gets the
// lowest class.
u32 T::heading_46d180(u32 car, u32 angles) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const float h = (X87(m.i16(car + 352)) * X87(image_f32(kAngleUnit))).stored();
    // Wrapping keeps the absolute angle within half a turn, where the sine is not negative. A raw
    // difference of 4 would give about -0.76, while the wrapped one gives 0.76.
    const float o = thrill::wrap_angle(*this, (X87(h) - X87(m.f32(angles + 4))).stored());
    const double s = driving::x87_sin(X87(std::fabs(o)));
    if (s <= static_cast<double>(image_f32(kClassSix))) return 6;
    const float single = static_cast<float>(s);
    for (u32 k = 0; k < 5; ++k)
        if (single <= image_f32(kClassLimits[k])) return 5 - k;
    return 0;
}

// Refreshes the parts of a record that follow from the two cars' positions. It leaves the icon
// size and the type and heading classes alone; the heading class needs the angles written here, so
// callers compute it afterwards.
void T::tc_pair_fill(u32 r, u32 c1, u32 c2, float d) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    // The scratch mark is put back once the angles are stored, so repeated calls do not use up
    // scratch memory.
    const u32 saved = scratch;
    const u32 v = reserve(16);
    const float raise = image_f32(kRaise);
    for (u32 k = 0; k < 12; k += 4) {
        m.put32(r + 8 + k, m.u32(c1 + kPoint + k));
        m.put32(r + 20 + k, m.u32(c2 + kPoint + k));
    }
    m.putf(r + 12, (X87(m.f32(r + 12)) + X87(raise)).stored());
    m.putf(r + 24, (X87(m.f32(r + 24)) + X87(raise)).stored());
    // The unraised points serve here, because adding the same height to both would not change
    // their difference.
    sub_40efa0(v, c1 + kPoint, c2 + kPoint);
    angles_449800(r + 32, v);
    scratch = saved;
    m.putf(r + 44, d);
    std::uint8_t cls = 0;
    // The first limit that holds gives the class: a distance above the first two limits but within
    // the third gets 4. Beyond the last limit the class stays 0.
    for (u32 k = 0; k < 6; ++k) {
        if (d <= image_f32(kDistanceLimits[k])) {
            cls = static_cast<std::uint8_t>(6 - k);
            break;
        }
    }
    m.put8(r + 53, cls);
}

// Keeps or breaks the existing pairs, then fills the empty records, then turns the icons. Breaking
// comes first so that freed records and cars can be used again in the same call.
void T::tc_pairs_46d250() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 kind = call(kRunningKind, {});
    const float longest = image_f32(kLongestPair);
    const float step = image_f32(kIconStep);
    u32 free = kPairCount;

    // Step 1: the live pairs kept up, or broken.
    for (u32 k = 0; k < kPairCount; ++k) {
        const u32 r = kPairs + kPairBytes * k;
        const u32 first = m.u32(r), second = m.u32(r + 4);
        if (first == rec::kNoSlot && second == rec::kNoSlot) continue;
        // A work address of 0 stands for a car that is missing or no longer live, and one such car
        // is enough to break the pair.
        const u32 c1 = first != rec::kNoSlot && live(m, first) ? work_of(m, first) : 0;
        const u32 c2 = second != rec::kNoSlot && live(m, second) ? work_of(m, second) : 0;
        bool breaks = c1 == 0 || c2 == 0;
        if (!breaks) {
            const float d = distance(m, m.u32(c1), m.u32(c2));
            // Any other kind breaks every pair, so the first call after the request ends also
            // clears the records and the live cars' flags.
            if (kind != 9 || d > longest) {
                breaks = true;
            } else {
                tc_pair_fill(r, c1, c2, d);
                m.put8(r + 54, static_cast<std::uint8_t>(heading_46d180(player, r + 32)));
                const float target = icon_target(*this, m, r);
                const float cur = m.f32(r + 48);
                const float diff = (X87(target) - X87(cur)).stored();
                float next = target;
                // The size moves by at most one step and then lands exactly on the target. With a
                // step of 1, a size of 10 and a target of 12.5, it goes 11, 12, 12.5.
                if (!(std::fabs(diff) <= step))
                    next = diff > 0.0f ? (X87(cur) + X87(step)).stored() : (X87(cur) - X87(step)).stored();
                m.putf(r + 48, next);
                free -= 1;
            }
        }
        if (breaks) {
            for (u32 c : {c1, c2})
                if (c != 0) m.put32(c + kFlags, m.u32(c + kFlags) & ~kPaired);
            m.put32(r, rec::kNoSlot);
            m.put32(r + 4, rec::kNoSlot);
        }
    }

    // Step 2: new pairs from the chain of cars ahead of the player.
    if (kind == 9) {
        const s32 start = static_cast<std::int16_t>(call(kEntryStart, {}));
        const s32 end = static_cast<std::int16_t>(call(kEntryEnd, {}));
        const float farthest = image_f32(kFarthestAhead), limit = image_f32(kPartnerLimit);
        u32 c = m.u32(player + kAhead);
        for (u32 walked = 0; free > 0 && c != 0 && walked < kChainLimit; ++walked, c = m.u32(c + kAhead)) {
            // The walk ends at the first car too far ahead, while cars failing the later tests are
            // only skipped.
            if (!(distance(m, m.u32(player), m.u32(c)) < farthest)) break;
            if (!within(m.i16(c + kPositionIndex), start, end)) continue;
            // A car from the chain must have neither flag. A partner is checked only for
            // kExcluded, so it may already belong to another pair.
            if ((m.u32(c + kFlags) & (kPaired | kExcluded)) != 0) continue;
            const u32 own = m.u32(c);
            u32 partner = 0;
            float best = limit;
            for (u32 j = kFirstCar; j <= kLastCar; ++j) {
                if (j == own || !live(m, j)) continue;
                const float d = distance(m, own, j);
                // Keeps the nearest car so far. The strict comparison means that of two equally
                // distant cars the one in the lower slot wins.
                if (!(d <= longest && d < best)) continue;
                const u32 u = work_of(m, j);
                if (!within(m.i16(u + kPositionIndex), start, end)) continue;
                if ((m.u8(u + kExcludedByte) & 1) != 0) continue;
                partner = u;
                best = d;
            }
            if (partner == 0) continue;
            // Both flags are set before the walk goes on, so a partner that is also further along
            // the chain does not start a pair of its own.
            m.put32(partner + kFlags, m.u32(partner + kFlags) | kPaired);
            m.put32(c + kFlags, m.u32(c + kFlags) | kPaired);
            u32 r = kPairs;
            // free is above 0 here, so an empty record exists and the loop stops on it. Without
            // that, r would end up past the table.
            for (u32 k = 0; k < kPairCount; ++k, r += kPairBytes)
                if (m.u32(r) == rec::kNoSlot && m.u32(r + 4) == rec::kNoSlot) break;
            m.put32(r, own);
            m.put32(r + 4, m.u32(partner));
            tc_pair_fill(r, c, partner, best);
            // The table has four entries per type of the chain car: type 2 with a partner of type
            // 1 reads entry 9. It is read only at creation, so the class stays fixed for the
            // pair's life.
            const u32 type = image_u16(kTypeClasses + m.u32(partner + kType) + 4 * m.u32(c + kType)) & 0xFFu;
            m.put8(r + 52, static_cast<std::uint8_t>(type));
            m.put8(r + 54, static_cast<std::uint8_t>(heading_46d180(player, r + 32)));
            // A new pair starts at its full target size; the gradual change applies only to later
            // calls.
            m.putf(r + 48, icon_target(*this, m, r));
            free -= 1;
        }
    }

    // Step 3: the pair icons' spin, every frame.
    const u16 counter = static_cast<u16>(m.u16(kSpinCounter) + kSpinStep);
    // The counter sets the turning speed, not the angle itself. Read as a signed 16-bit number, it
    // climbs from 0 to 32760 in 60 calls and becomes -32230 on the next, so the icons' spin
    // changes direction.
    m.put16(kSpinCounter, counter);
    float a = (X87(static_cast<float>(static_cast<std::int16_t>(counter))) * X87(image_f32(kAngleUnit))).stored();
    a = (X87(a) * X87(image_f32(kSpinFactor))).stored();
    a = (X87(a) + X87(m.f32(kSpinAngle))).stored();
    m.putf(kSpinAngle, thrill::wrap_angle(*this, a));
}

// Gives unmarked live cars a record, then moves the markers. For any other request kind it returns
// at once and leaves the records as they are.
void T::tc_markers_46db60() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (call(kRunningKind, {}) != 11) return;

    // Step 1: each running car not marked yet takes a free record.
    for (u32 j = kFirstCar; j <= kLastCar && m.u32(kMarked) < kMarkerCount; ++j) {
        if (!live(m, j)) continue;
        const u32 c = work_of(m, j);
        if ((m.u32(c + kFlags) & kMarkedFlag) != 0) continue;
        // The search goes round the table once from the record after the last one taken.
        u32 i = m.u32(kNextMarker);
        bool found = false;
        for (u32 t = 0; t < kMarkerCount; ++t) {
            if (m.u32(kMarkers + kMarkerBytes * i) == rec::kNoSlot) {
                found = true;
                break;
            }
            i = i + 1 >= kMarkerCount ? 0 : i + 1;
        }
        if (!found) continue;
        const u32 r = kMarkers + kMarkerBytes * i;
        m.put32(r, j);
        // These points are fixed in car space; step 2 turns them into world positions, in this
        // same call for a new record.
        for (u32 k = 0; k < 12; k += 4) {
            m.put32(r + 4 + k, image_u32(kFirstOffset + k));
            m.put32(r + 16 + k, image_u32(kSecondOffset + k));
        }
        m.put32(r + 76, 1);
        m.put32(r + 80, 1);
        m.put32(c + kFlags, m.u32(c + kFlags) | kMarkedFlag);
        m.put32(kMarked, m.u32(kMarked) + 1);
        m.put32(kNextMarker, i + 1 >= kMarkerCount ? 0 : i + 1);
    }

    // Step 2: the markers moved with their cars; a car gone frees its record.
    const u32 count = m.u32(kMarked);
    // Counts only records whose car is still live, so the walk can stop early when none was lost
    // and otherwise runs on to the end of the table.
    u32 handled = 0;
    for (u32 k = 0; k < kMarkerCount && handled < count; ++k) {
        const u32 r = kMarkers + kMarkerBytes * k;
        const u32 slot = m.u32(r);
        if (slot == rec::kNoSlot) continue;
        if (!live(m, slot)) {
            m.put32(r, rec::kNoSlot);
            m.put32(kMarked, m.u32(kMarked) - 1);
            continue;
        }
        const u32 c = work_of(m, slot);
        {
            // The inner scope pops the car's matrix before the next record is handled.
            Pushed placed(context->matrices, m.bytes(c + kPlacement, 64));
            for (u32 side = 0; side < 2; ++side) {
                if (m.u32(r + 76 + 4 * side) == 0) continue;
                const driving::CourseProbe w = driving::pc_matrix_point(context->matrices, vec(r + 4 + 12 * side));
                m.putf(r + 40 + 12 * side, w.x);
                m.putf(r + 44 + 12 * side, w.y);
                m.putf(r + 48 + 12 * side, w.z);
            }
        }
        // With both sides off the record is given back, but the car keeps kMarkedFlag, so step 1
        // does not mark it again while that flag stays set.
        if (m.u32(r + 76) == 0 && m.u32(r + 80) == 0) {
            m.put32(r, rec::kNoSlot);
            m.put32(kMarked, m.u32(kMarked) - 1);
        }
        m.put16(r + 88, static_cast<u16>(m.u16(r + 88) + 1));
        handled += 1;
    }
}

}  // namespace velora::platform::traffic_module
