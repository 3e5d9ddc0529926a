// The cars a Thrill Chase request needs, brought onto the road ahead of the
// player from the request's spawn table: once per frame the schedule walks
// the table from its cursor, drops entries whose place the player has passed,
// waits for those still far ahead and spawns the rest, each in a free slot
// after the traffic cars, marked as bound to the request.
#include <cstdint>

#include "thrill_chase/thrill_words.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using s32 = std::int32_t;
namespace VLR_UNITY_ID {
using namespace thrill;

constexpr u32 kSpawnAll = 0x80, kAlsoFlagged = 0x40;
// The last index, not a count: a table spans at most 100 entries of 8 bytes.
constexpr u32 kLastEntry = 99, kSpawnEntryBytes = 8;
// Distances ahead of the player. At position 200, entries below 230 are dropped, 230 to 250 are
// spawned, and from 251 on they wait.
constexpr s32 kDropBehind = 30, kWaitBeyond = 50;
constexpr u32 kSlotDestroyed = 0x440370, kArmSlot = 0x440110;
constexpr u32 kRequestCar = 89;
constexpr u32 kModelsSet = 0x5E0C34, kModelsStage26 = 0x5E0C50;
constexpr u32 kPlayerPosition = 0x5C, kPlayerIndex = 0x25E;
constexpr u32 kCarFlags = 0xC5C, kSelector = 0x324, kTimerA = 0xB62, kTimerB = 0xB70, kWordA = 0xB58,
              kWordB = 0xB5C, kCarSpeed = 0x1C4, kWord1F4 = 0x1F4;
constexpr std::int8_t kPlusModel = 43, kPairModel = 38, kThirdModel = 31;

// An entry holds a selector word at +0, its position at +4 and its lane byte at +6. The top bit of
// either of the last two closes the table.
bool end_mark(const T& t, u32 entry) {
    return (t.image_u16(entry + 4) & 0x8000) != 0 || (t.image_u16(entry + 6) & 0x80) != 0;
}

// The variant of a slot by twos or threes, from the slot's low byte taken as
// signed, as the game divides it.
u32 variant_by(u32 slot, s32 k) {
    const s32 b = static_cast<std::int8_t>(slot & 0xFF);
    // The division truncates toward zero, so for slots below 128 this is the plain remainder: slot
    // 20 by threes gives 20 - 18 = 2.
    return slot - static_cast<u32>(k * (b / k));
}

}  // namespace VLR_UNITY_ID
}  // namespace

void T::spawn_schedule() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 table = m.u32(kSpawnTable);
    // A table of 0 means no request wants cars; the scheduler writes it when a request ends.
    if (table == 0 || (m.u8(kSpawnNumber) & kSpawnAll) != 0 || m.u32(kSpawnCursor) > kLastEntry) return;
    const s32 p = m.i16(m.u32(rec::kPlayerWork) + kPosition);
    for (u32 e = m.u32(kSpawnCursor); e <= kLastEntry; ++e) {
        const u32 entry = table + kSpawnEntryBytes * e;
        if (end_mark(*this, entry)) return;
        const s32 s = static_cast<std::int16_t>(image_u16(entry + 4));
        // Stops at the first entry too far ahead, so later ones wait behind it even if they are
        // nearer: the table has to be in order of position.
        if (s > p + kWaitBeyond) return;
        // A result of 0 means no slot was free. The cursor then stays, and the entry is tried
        // again on the next call until the player comes within 30 of it and it is dropped.
        if (s >= p + kDropBehind && spawn_45d470(entry) == 0) return;
        m.put32(kSpawnCursor, m.u32(kSpawnCursor) + 1);
    }
}

u32 T::spawn_45d470(u32 entry) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 saved = scratch;
    const u32 block = reserve(64);
    // Gives the scratch space back on every return below, including the early ones.
    struct Restore {
        T& t;
        u32 at;
        ~Restore() { t.scratch = at; }
    } restore{*this, saved};
    for (u32 k = 0; k < 64; k += 4) m.put32(block + k, 0);
    const u32 pos = block + 16, position = block + 32, angles = block + 44, word = block + 56;
    const u32 player = m.u32(rec::kPlayerWork);
    // The player's own place is the starting point; the entry's position and lane are written over
    // it afterwards, so this copy has to come first.
    for (u32 k = 0; k < 16; k += 4) m.put32(pos + k, m.u32(player + kPlayerPosition + k));
    const std::uint16_t at = image_u16(entry + 4);
    m.put16(pos + rec::probe::kPosition, at);
    // The table's lanes count one lower than the probe's: 0 becomes 1.
    m.put8(pos + rec::probe::kLane, static_cast<std::uint8_t>((image_u16(entry + 6) & 0xFF) + 1));

    u32 slot = rec::kNoSlot;
    for (u32 i = 0; i < m.u32(rec::kFurtherCount); ++i) {
        const u32 candidate = rec::kPlayerSlot + m.u32(rec::kRacingCount) + i;
        // A slot is free when its two low flag bits are clear and kSlotDestroyed answers 0 for it;
        // the first such slot is taken.
        if ((m.u8(rec::kSlotFlags + candidate) & 3) == 0 && call(kSlotDestroyed, {candidate}) == 0) {
            slot = candidate;
            break;
        }
    }
    if (slot == rec::kNoSlot) return 0;

    // No pose at this place means no car, and kSpawned stays as it was. It still returns 1, so the
    // schedule goes on instead of halting as it does for a lack of slots.
    if (place_pose_470240(pos, position, angles, word) == 0) {
        m.put32(kSpawnCursor, m.u32(kSpawnCursor) + 1);
        return 1;
    }
    // Done after both checks that can fail, so no return leaves a slot armed without a car in it.
    call(kArmSlot, {slot, kRequestCar});
    m.put32(kSpawned, m.u32(kSpawned) + 1);
    const u32 w = m.u32(rec::work_of_slot(slot));

    const u32 options = m.u8(kSpawnNumber);
    const s32 selector = static_cast<s32>(image_u32(entry));
    const auto by_twos = [&] {
        return (options & kSpawnAll) != 0 ? 2u : static_cast<u32>(static_cast<s32>(slot) % 2);
    };
    std::int8_t model = kPlusModel;
    u32 variant = 0;
    // Compared as signed, so negative selectors also take this branch.
    if (selector <= 1) {
        variant = by_twos();
    } else if (selector == 2) {
        model = kThirdModel;
        variant = variant_by(slot, 3);
    } else {
        u32 code = 0;
        if (selector <= 4) {
            // Course 26 has its own seven models. Elsewhere the slot picks among six when the
            // course set is 1 and seven otherwise: slot 20 takes entry 2 or entry 6.
            const u32 course = call(kCourseNumber, {m.u32(player + kStage)});
            code = course == 26 ? image_u32(kModelsStage26 + 4 * (slot % 7))
                                : image_u32(kModelsSet + 4 * (slot % (m.u32(rec::kCourseSet) == 1 ? 6u : 7u)));
        } else {
            code = m.u32(word);
        }
        model = static_cast<std::int8_t>(code);
        // The variant follows the model: kPlusModel goes by twos as in the first branch,
        // kPairModel by the remainder of 2, the others by the remainder of 3.
        if (code == static_cast<u32>(kPlusModel))
            variant = by_twos();
        else
            variant = variant_by(slot, code == static_cast<u32>(kPairModel) ? 2 : 3);
    }
    m.put8(block + 8, static_cast<std::uint8_t>(variant));
    set_work_46e830(w, slot, model, static_cast<std::uint8_t>(variant), position, angles, m.f32(word), pos,
                    static_cast<std::uint16_t>(at + m.u16(player + kPlayerIndex)), 1);

    // Added to the flags already there. The 0x40000 bit binds the car to the request and is what
    // the scheduler looks for when it lets the cars go.
    m.put32(w + kCarFlags, m.u32(w + kCarFlags) | ((options & kAlsoFlagged) != 0 ? 0xC0000u : 0x40000u));
    m.put32(w + kSelector, static_cast<u32>(selector));
    m.put16(w + kTimerA, 60);
    // Spread by slot so that cars spawned together do not share a value: slot 20 gets 740, slot 21
    // gets 777.
    m.put16(w + kTimerB, static_cast<std::uint16_t>(slot * 37));
    m.put32(w + kWordA, 18);
    m.put32(w + kWordB, 18);
    m.putf(w + kCarSpeed, 0.0f);
    m.put32(w + kWord1F4, 0);
    return 1;
}

}  // namespace velora::platform::traffic_module
