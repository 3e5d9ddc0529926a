// The traffic manager's event: its set-up at the start of a race, the first
// spawn, the per-tick order, the rival racers' rankings and advance, and the
// per-course traffic tables.
#include <array>
#include <cstdint>

#include "install/embedded_exe_ranges.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform::traffic_module {

namespace {

namespace VLR_UNITY_ID {
namespace racer = rec::racer;
namespace entry = rec::rank_entry;

constexpr u32 kPairRecords = 0x800AF8, kPairRecordBytes = 56, kPairRecordCount = 10;
constexpr u32 kStepCounter = 0x804350;
constexpr u32 kControlByte = 0x80373A, kControlCopy = 0x800D4D;
constexpr u32 kTrafficEnabled = 0x64E08C;
constexpr u32 kKeyTable = 0x5B3CB8;
constexpr u32 kModelCount = 44;
constexpr u32 kCourseArrays = 0x6A6CE0, kCourseCount = 66;
constexpr u32 kCourseEnd = 66;
constexpr u32 kAheadCooldown = 0x800D98, kBehindCooldown = 0x80A5A0;

// Source, destination and 32-bit word count of each working copy made at
// set-up: every count a whole number of 20-byte traffic records.
struct Copy {
    u32 source, destination, words;
};
constexpr std::array<Copy, 30> kCopies = {{
    {0x6A5DF8, 0x84C380, 20}, {0x6A5E48, 0x84CD50, 70}, {0x6A5F60, 0x84C500, 95}, {0x6A60E0, 0x84CA50, 25},
    {0x6A6148, 0x84C948, 65}, {0x6A6250, 0x84C7F8, 20}, {0x6A62A0, 0x84C0C0, 20}, {0x6A62F0, 0x84CB10, 15},
    {0x6A6330, 0x84BD68, 25}, {0x6A6398, 0x84C680, 30}, {0x6A6410, 0x84CC20, 25}, {0x6A6478, 0x84CC88, 50},
    {0x6A6540, 0x84C848, 20}, {0x6A6590, 0x84C1B0, 20}, {0x6A65E0, 0x84BEC0, 20}, {0x6A6630, 0x84C7A8, 20},
    {0x6A6680, 0x84CAC0, 20}, {0x6A66D0, 0x84CB50, 30}, {0x6A6748, 0x84C3D0, 50}, {0x6A6810, 0x84BDD0, 40},
    {0x6A68B0, 0x84BF10, 20}, {0x6A6900, 0x84C250, 55}, {0x6A69E0, 0x84C200, 20}, {0x6A6A30, 0x84CBC8, 20},
    {0x6A6A80, 0x84C110, 40}, {0x6A6B20, 0x84C898, 20}, {0x6A6B70, 0x84C498, 25}, {0x6A6BD8, 0x84C330, 20},
    {0x6A6C28, 0x84BE70, 20}, {0x6A6C78, 0x84C740, 25},
}};
// Five words make one 20-byte record, so 70 words are 14 records and 95 are 19. A count that would
// cut a record in two stops the build.
static_assert([] {
    for (const Copy& c : kCopies)
        if (c.words % 5 != 0) return false;
    return true;
}());

u32 car_work(const PcRaceMemory& m, u32 k) { return m.u32(rec::work_of_slot(rec::kPlayerSlot + k)); }
// Either of the two low flag bits marks the slot as in use, a looser test than the == 2 that other
// routines apply.
bool slot_used(const PcRaceMemory& m, u32 k) { return (m.u8(rec::kSlotFlags + rec::kPlayerSlot + k) & 3u) != 0; }

// The end of the image data that holds the key table: the texture swap's
// search stops there instead of running on.
u32 key_table_end(const PcRaceMemory& m) {
    // Mapped race memory is asked first, then the image. The cap at 0xFFFFFFF8 keeps the end
    // inside 32 bits, so the caller's at + 8 cannot wrap past it.
    if (const PcRaceMemory::Region* r = m.find(kKeyTable, 8))
        return static_cast<u32>(std::min<std::uint64_t>(r->base + r->length, 0xFFFFFFF8u));
    if (const EmbeddedExeRange* r = image_range_covering(kKeyTable, 8))
        return static_cast<u32>(std::min<std::uint64_t>(r->address + r->length, 0xFFFFFFF8u));
    return kKeyTable + 8;  // the read below raises the map's fault
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Refreshes the working copies from the image first, then walks each course's records and adjusts
// them in place. The copies must come first, or they would overwrite adjustments made to records
// that lie in them.
void T::tables_4ef890() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    for (const Copy& c : kCopies)
        for (u32 i = 0; i < c.words; ++i) m.put32(c.destination + 4 * i, image_u32(c.source + 4 * i));
    for (u32 i = 0; i < kCourseCount; ++i) {
        const std::uint16_t length = static_cast<std::uint16_t>(call(0x44C990, {i}));
        u32 q = image_u32(kCourseArrays + 4 * i);
        // The array ends with a record whose first word is 66 or more; an
        // array without one ends at the end of its mapping with its fault.
        while (m.u32(q) < kCourseEnd) {
            m.put8(q + 17, 0);
            // Courses 30 to 59 have their records turned round. With a length of 100, position 30
            // becomes 71, and a byte of 1 at +10 becomes 4. Applying the step twice brings the old
            // values back, so it must run once on fresh records.
            if (i >= 30 && i <= 59) {
                m.put16(q + 8, static_cast<std::uint16_t>(length + 1 - m.u16(q + 8)));
                m.put8(q + 10, static_cast<std::uint8_t>(5 - m.u8(q + 10)));
            }
            q += 20;
        }
    }
}

// Fills one entry for each active racer and one for the player, sorts them, then writes the places
// back to the racer records and to the cars that carry them. The entries are scratch between runs;
// the places in the records and cars are what the next run starts from.
void T::ranks_477510() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (call(0x44FF10, {}) != 0) return;
    const u32 records = m.u32(rec::kRacers), list = m.u32(rec::kRankList);
    if (records == 0 || list == 0) return;
    const u32 p = m.u32(rec::kPlayerWork);
    u32 c = 0;
    const auto fill = [&](u32 e, u32 r, u32 index) {
        entry_set(e, m.u32(r + racer::kWhole), m.f32(r + racer::kPosition));
        // The difference is stored as a wrapped 32-bit word and read back as signed: a racer at 40
        // with the player at 50 gets -10, which means behind.
        m.put32(e + entry::kDistance, m.u32(r + racer::kWhole) - m.u16(p + rec::car::kRoutePosition));
        m.put32(e + entry::kIndex, index);
    };
    u32 own = 0;
    if (m.u8(rec::kRankFilled) == 0) {
        // The first fill has no places to go by, so it packs the active racers from the highest
        // index down and puts the player last. Three active racers take entries 0, 1 and 2 with
        // indices 2, 1 and 0, and the player takes entry 3.
        for (u32 i = m.u32(rec::kRacerCount); i-- > 0;) {
            const u32 r = records + racer::kBytes * i;
            if (m.u32(r + racer::kActive) == 0) continue;
            fill(list + entry::kBytes * c, r, i);
            ++c;
        }
        own = list + entry::kBytes * c;
        player_entry(own, p);
        m.put8(rec::kRankFilled, 1);
    } else {
        // Each record refills the entry of its last place, unbounded as the
        // game's: the entries are guest memory.
        for (u32 i = 0; i < m.u32(rec::kRacerCount); ++i) {
            const u32 r = records + racer::kBytes * i;
            if (m.u32(r + racer::kActive) == 0) continue;
            fill(list + entry::kBytes * m.u8(r + racer::kPlace), r, i);
            ++c;
        }
        // Racers and player share one run of places from the last sort, so while the same racers
        // stay active each entry is filled once.
        own = list + entry::kBytes * m.u8(p + rec::car::kPlace);
        player_entry(own, p);
    }
    // These writes come after player_entry so that they hold: the player's distance to itself is
    // 0, and the index -1 is how the loops below recognise the player.
    m.put32(own + entry::kWhole, m.u16(p + rec::car::kRoutePosition));
    m.put32(own + entry::kDistance, 0);
    m.put32(own + entry::kIndex, 0xFFFFFFFFu);

    // The player is counted too, so count is at least 1 and the read of the last entry at count -
    // 1 stays valid with no active racer.
    const u32 count = c + 1;
    if (count > 1) qsort_580cb0(list, count, entry::kBytes, 0x4772D0);
    const std::int32_t leader = m.i32(list + entry::kIndex);
    m.put32(rec::kLeader, static_cast<u32>(leader));
    m.put32(rec::kLast, m.u32(list + entry::kBytes * (count - 1) + entry::kIndex));
    m.put32(rec::kRankCount, count);
    const auto place = [&](u32 work, u32 j, u32 e) {
        // The old place must be saved before the new one replaces it. The other values are moved
        // as raw words, so floats keep their exact bits.
        m.put8(work + rec::car::kPreviousPlace, m.u8(work + rec::car::kPlace));
        m.put8(work + rec::car::kPlace, static_cast<u8>(j));
        m.put32(work + rec::car::kDistance, m.u32(e + entry::kDistance));
        m.put32(work + rec::car::kProgress, m.u32(e + entry::kSum));
        m.put32(work + rec::car::kFraction, m.u32(e + entry::kFraction));
    };
    for (u32 j = 0; j < count; ++j) {
        const u32 e = list + entry::kBytes * j;
        const std::int32_t index = m.i32(e + entry::kIndex);
        if (index == -1) {
            place(p, j, e);
            continue;
        }
        const u32 r = records + racer::kBytes * static_cast<u32>(index);
        m.put8(r + racer::kPlace, static_cast<u8>(j));
        m.put32(r + racer::kDistance, m.u32(e + entry::kDistance));
        // A racer without a car has a negative slot; it keeps its place and distance in its record
        // only, as there is no car work to write to.
        const std::int32_t slot = m.i32(r + racer::kSlot);
        if (slot >= 0) place(m.u32(rec::work_of_slot(static_cast<u32>(slot))), j, e);
    }
    m.put32(rec::kLeadFlag, 0);
    const bool player_leads =
        leader == -1 || records + racer::kBytes * static_cast<u32>(leader) == 0;
    // The flag needs the second entry more than 25 behind the player: -26 sets it, -25 does not.
    // appear_47c8a0 reads it to choose its factor, so the ranks must run before it.
    if (count > 1 && player_leads && m.i32(list + entry::kBytes + entry::kDistance) < -25) m.put32(rec::kLeadFlag, 1);
}

// Works like the ranks but sorts 8-byte pairs of key and racer index, and builds the list anew on
// each run instead of starting from the last order.
void T::order_477c90() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (call(0x44FF10, {}) != 0) return;
    const u32 records = m.u32(rec::kRacers), list = m.u32(rec::kKeyList);
    if (records == 0 || list == 0) return;
    if (call(0x495B20, {}) == 0) return;
    const u32 p = m.u32(rec::kPlayerWork);
    // The player's pair goes in first, with index -1 as its mark, so count starts at 1 and the
    // racers follow from offset 8.
    m.put32(list, call(0x495800, {}));
    m.put32(list + 4, 0xFFFFFFFFu);
    u32 count = 1;
    for (u32 i = 0; i < m.u32(rec::kRacerCount); ++i) {
        const u32 r = records + racer::kBytes * i;
        if (m.u32(r + racer::kActive) == 0) continue;
        m.put32(list + 8 * count, m.u32(r + racer::kKey));
        m.put32(list + 8 * count + 4, i);
        ++count;
    }
    if (count > 1) qsort_580cb0(list, count, 8, 0x477310);
    const auto order = [&](u32 work, u32 j) {
        m.put8(work + rec::car::kPreviousOrder, m.u8(work + rec::car::kOrder));
        m.put8(work + rec::car::kOrder, static_cast<u8>(j));
    };
    for (u32 j = 0; j < count; ++j) {
        const std::int32_t index = m.i32(list + 8 * j + 4);
        if (index == -1) {
            order(p, j);
            continue;
        }
        const u32 r = records + racer::kBytes * static_cast<u32>(index);
        m.put8(r + racer::kOrder, static_cast<u8>(j));
        const std::int32_t slot = m.i32(r + racer::kSlot);
        if (slot >= 0) order(m.u32(rec::work_of_slot(static_cast<u32>(slot))), j);
    }
}

void T::appear_47c8a0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 records = m.u32(rec::kRacers);
    if (records == 0) return;
    // Both cooldowns stop at 0; without the test, an expired one would wrap to a huge count.
    for (u32 at : {kAheadCooldown, kBehindCooldown})
        if (m.u32(at) != 0) m.put32(at, m.u32(at) - 1);
    const u32 p = m.u32(rec::kPlayerWork);
    const u32 tuning = m.u32(rec::kRivalTuning);
    float s;
    // The factor s is 2 by default. A player far in the lead gets twice the tuning value at +20,
    // and a slow player, once the timer answer is above 1504, twice the one at +16.
    if (m.u32(rec::kLeadFlag) != 0) {
        s = 2.0f * m.f32(tuning + 20);
    } else {
        s = 2.0f;
        if (m.f32(p + rec::car::kSpeed) < image_f32(0x5B4408) && call(0x44FDF0, {}) > 1504)
            s = 2.0f * m.f32(tuning + 16);
    }
    const u32 t = call(0x44FDF0, {});
    // Up to 1504 the answer is scaled in x87 precision and rounded to a float once by stored();
    // above it the value is held at 1.
    const float g = t > 1504 ? 1.0f : (fild_u32(t) * driving::X87(image_f32(0x5B4460))).stored();
    const u32 race = m.u32(rec::kRivalRace);
    // Without a rival race record no bits are set, so both optional wobbles are skipped.
    const u8 bits = race != 0 ? m.u8(race + 48) : 0;
    const bool b3 = (bits & 8u) != 0, b4 = (bits & 16u) != 0;
    const float k1 = image_f32(0x5B4328), k2 = image_f32(0x6282E8);
    for (u32 i = 0; i < m.u32(rec::kRacerCount); ++i) {
        const u32 r = records + racer::kBytes * i;
        // A racer that already has a car is steered through follow_477090 and takes no part in the
        // appear step. This test comes before the active test, so such a racer is followed even
        // when its active word is 0.
        if (m.i32(r + racer::kSlot) >= 0) {
            follow_477090(r);
            continue;
        }
        if (m.u32(r + racer::kActive) == 0) continue;
        if (b3) wobble_476ca0(r);
        if (b4) wobble_476df0(r);
        wobble_476f40(r);
        // The result is 1 + k1 * k2 * the signed word at +156, so a word of 0 leaves s unchanged.
        // The separate statements keep the order in which each step is rounded.
        float k = k1 * static_cast<float>(m.i32(r + 156));
        k = k * k2;
        k = k + 1.0f;
        appear_47bc90(r, p, s * k, g);
    }
}

// The first ranks and order supply the places and the lead flag that appear_47c8a0 uses; the
// second pair takes in what it changed. Each run also copies the current place to the previous
// one, so the third pair leaves both taken from runs with no appear step between them.
void T::spawn_47d8b0() {
    using namespace VLR_UNITY_ID;
    ranks_477510();
    order_477c90();
    appear_47c8a0();
    ranks_477510();
    order_477c90();
    ranks_477510();
    order_477c90();
    PcRaceMemory& m = *memory;
    const u32 n = m.u32(rec::kRacingCount);
    // Starts at 1 to leave the player's car alone, and stops at the smaller of the racing count
    // and the car slots.
    for (u32 k = 1; k < n && k < rec::kCarCount; ++k) {
        if (!slot_used(m, k)) continue;
        const u32 c = car_work(m, k);
        m.putf(c + rec::car::kSpeed, 0.0f);
        m.put32(c + 500, 0);
        if (call(0x4B00D0, {}) == 0) {
            m.put32(c + 520, 1);
            m.put32(c + 472, 1);
        }
    }
    // init_47dac0 reads this word to spawn at once on a later set-up, and control_47ec00 reads it
    // to let the racers' steps run.
    m.put32(rec::kSpawned, 1);
}

void T::init_47dac0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    m.put32(rec::kFrameCounter, 0);
    const u32 n = m.u32(rec::kRacingCount);
    // Cars from the racing count upward are not racers; each gets its own slot number back, so
    // with a count of 8, car 8 gets kPlayerSlot + 8. A count above 23 skips the loop.
    if (n <= 23)
        for (u32 k = n; k < rec::kCarCount; ++k) {
            const u32 c = car_work(m, k);
            m.put32(c + rec::car::kSlot, k + rec::kPlayerSlot);
            m.put8(c + 3528, 7);
            m.put8(c + 3529, 7);
        }
    // Clears word by word up to and including 0x80370C; the word at kFrameCounter + 4 is left as
    // it is.
    for (u32 at = rec::kFrameCounter + 8; at <= 0x80370C; at += 4) m.put32(at, 0);
    clear_46c950();
    // Only the two slot words that open each 56-byte record are reset, to no slot.
    for (u32 i = 0; i < kPairRecordCount; ++i) {
        m.put32(kPairRecords + kPairRecordBytes * i, rec::kNoSlot);
        m.put32(kPairRecords + kPairRecordBytes * i + 4, rec::kNoSlot);
    }
    m.put16(0x8037B0, 0);
    m.put32(0x804384, 0);
    const u8 v = static_cast<u8>(call(0x456D60, {}));
    m.put8(kControlByte, v);
    m.put8(kControlCopy, v);
    m.putf(0x803714, 24.0f);
    m.put8(0x803739, 0);
    m.put8(0x80373B, 0);
    m.put8(0x800D28, 0);
    m.put8(0x800D41, 44);
    m.put8(0x800D4C, 255);
    m.put8(0x803744, 0);
    m.put8(0x800D52, 0);
    m.put32(kTrafficEnabled, 1);
    m.putf(0x80434C, 50.0f);
    m.put32(rec::speed::kOverride, 0);
    tables_4ef890();
    // Race state 3 leaves here with the tables ready but with no texture change, no reset of the
    // step counter and no spawn.
    if (m.u32(rec::kRaceState) == 3) return;

    const u32 mode = m.u32(rec::kGameMode);
    const u32 end = key_table_end(m);
    for (u32 i = 0; i < kModelCount; ++i) {
        if (call(0x499BA0, {i}) == 0) continue;
        // A model without a key keeps its textures.
        for (u32 at = kKeyTable; at + 8 <= end; at += 8) {
            // The table holds pairs of model and texture words. The first pair that matches is
            // used and ends the search; the bound at + 8 <= end keeps the whole pair inside the
            // data.
            if (image_u32(at) != i) continue;
            const u32 texture = image_u32(at + 4);
            call(0x406630, {texture, call(0x414040, {})});
            break;
        }
    }
    if (mode != 0 && call(0x4962A0, {}) == 0 && mode != 7 && mode != 8 && mode != 9)
        call(0x406630, {0xE0014, call(0x414040, {})});

    const u32 spawned = m.u32(rec::kSpawned);
    m.put32(kStepCounter, 0);
    // A set-up with the spawned word already set spawns without asking the three routines below,
    // any of which can otherwise leave the spawn for later.
    if (spawned != 0) return spawn_47d8b0();
    if (call(0x4957F0, {}) == 0) return;
    if (call(0x495B00, {}) != 0) return;
    if (call(0x495B20, {}) == 4) return;
    spawn_47d8b0();
}

void T::control_47ec00() {
    PcRaceMemory& m = *memory;
    if ((m.u8(rec::kManagerFlags) & 3u) != 2) return;
    // The counter moves before the mode and state tests, so it also counts ticks on which the rest
    // is skipped.
    const u32 frame = m.u32(rec::kFrameCounter) + 1;
    m.put32(rec::kFrameCounter, frame);
    const u32 mode = m.u32(rec::kGameMode);
    if (mode == 0 || call(0x4962A0, {}) != 0 || mode == 7 || mode == 8) return;
    const u32 state = m.u32(rec::kRaceState);
    if (state == 3 || state == 19) return;
    if (m.u32(rec::kSpawned) != 0 || (call(0x4B00D0, {}) != 0 && call(0x4B00E0, {}) != 0)) {
        // The rival work is split over two ticks. With the counter set to 0 at set-up, tick 1 runs
        // the advance and tick 2 ranks and orders, so the advance works on places from the tick
        // before.
        if ((frame & 1u) == 0) {
            ranks_477510();
            order_477c90();
        } else {
            appear_47cf00();
        }
        leader_477e00();
    }
    traffic_47eba0();
    pass_4791b0();
    // The detail pass also relinks the running cars, so it has to run before the live list below
    // follows the chain from the player's car.
    lod_479500();
    gap_479580();
    // The live list: the cars after the player's, then a 0 word. A list that
    // runs in a circle ends at the end of the traffic globals with the map's
    // fault.
    u32 at = rec::kLiveList;
    for (u32 c = m.u32(m.u32(rec::kPlayerWork) + rec::car::kNext); c != 0; c = m.u32(c + rec::car::kNext)) {
        m.put32(at, c);
        at += 4;
    }
    // The closing 0 is written even when no car follows the player, so readers find an empty list
    // and not the last tick's entries.
    m.put32(at, 0);
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

// Each entry point builds a T for the one call; what has to last from tick to tick is kept in the
// race's memory.
void traffic_init_47dac0(PcRaceContext& race) { traffic_module::T(race).init_47dac0(); }
void traffic_spawn_47d8b0(PcRaceContext& race) { traffic_module::T(race).spawn_47d8b0(); }
void traffic_control_47ec00(PcRaceContext& race) { traffic_module::T(race).control_47ec00(); }
void traffic_ranks_477510(PcRaceContext& race) { traffic_module::T(race).ranks_477510(); }
void traffic_order_477c90(PcRaceContext& race) { traffic_module::T(race).order_477c90(); }
void traffic_appear_47c8a0(PcRaceContext& race) { traffic_module::T(race).appear_47c8a0(); }
void traffic_tables_4ef890(PcRaceContext& race) { traffic_module::T(race).tables_4ef890(); }

}  // namespace velora::platform
