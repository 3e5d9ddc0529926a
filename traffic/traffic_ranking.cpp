// The race order of the cars: the course difference of two road probes, the
// ranking at the goal, the place entries and ranking rows, and the game's
// sort with its comparators.
#include <bit>
#include <cmath>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/guest_qsort.h"
#include "runtime/service_hole.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using std::int32_t;
using std::int64_t;
namespace VLR_UNITY_ID {

// These are guest addresses, not values. The scale is read from the game image as a float, while
// the other two belong to the network race test in diff_46f990: the object its request call is
// made on, and a word that must equal 1.
constexpr u32 kPlaceScale = 0x5B4430;
constexpr u32 kRequestManager = 0x7F9460;
constexpr u32 kNetworkRace = 0x7F94C8;

// 32-bit results of sums that may pass the int range wrap as the game's do.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<u32>(static_cast<std::uint64_t>(v))); }

// Truncation toward zero through 64 bits, the whole value; 0 outside.
double trunc64(double v) {
    // The test is written as a negated range so that a NaN, which fails both comparisons, also
    // gives 0. The upper bound is exclusive because 2^63 itself does not fit in 64 signed bits.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0.0;
    return std::trunc(v);
}

// Sort elements hold a slot number, so reaching the car takes two reads: the slot from the
// element, then the work address from that slot's table word.
u32 car_of_index(const PcRaceMemory& m, u32 element) { return m.u32(rec::work_of_slot(m.u32(element))); }

}  // namespace VLR_UNITY_ID
}  // namespace

// Only the low 16 bits of the result count, so the end position lies in 0 to 65535 and can be
// added to the 64-bit sums of diff_46f990 without a sign problem.
u32 T::end_43d470(u32 course_type) { return call(0x43D470, {course_type}) & 0xFFFF; }

// Positive means a is ahead of b, negative means behind. With level set, the order values of the
// stage keys decide first; otherwise the course is treated as a ring and the shorter way round
// decides. Differences are built in 64 bits and wrapped to 32 only on return.
std::int32_t T::diff_46f990(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    const u32 ta = memory->u32(a + rec::probe::kCourseType), tb = memory->u32(b + rec::probe::kCourseType);
    const int64_t sa = memory->i16(a + rec::probe::kPosition), sb = memory->i16(b + rec::probe::kPosition);
    const u32 ka = memory->u32(a + rec::probe::kStageKey), kb = memory->u32(b + rec::probe::kStageKey);
    const u32 spawned = memory->u32(rec::kSpawned);
    // A course without spawned cars or without a positive wrap length is compared stage by stage.
    // A running network race cancels that and forces the ring comparison.
    bool level = spawned == 0 || memory->i16(rec::kWrapLength) <= 0;
    if (level && call(0x55A930, {}, kRequestManager) != 0 && memory->u32(kNetworkRace) == 1) level = false;
    if (level) {
        const int64_t la = static_cast<int32_t>(call(0x44C940, {ka}));
        const int64_t lb = static_cast<int32_t>(call(0x44C940, {kb}));
        // More than one stage apart, positions no longer matter and a fixed 100000 with the right
        // sign stands in for the distance.
        if (la - lb > 1) return 100000;
        if (la - lb < -1) return -100000;
        if (ta == tb) {
            if (ka == kb) return wrap(sa - sb);
            return lb < la ? 100000 : -100000;
        }
        // Here a is on the course before b's, so the rest of a's course plus one step lies between
        // them. With an end of 500, a at 498 and b at 3, the result is 498 - 3 - 500 - 1 = -6.
        if (ka != kb && spawned != 0 && ta == 1) return wrap(sa - sb - end_43d470(1) - 1);
        if (ka == kb && ta == 0) return wrap(sa - sb - end_43d470(0) - 1);
        return wrap(sa - sb + end_43d470(tb) + 1);
    }
    if (ta == tb) return wrap(sa - sb);
    // c is the gap if a leads across the join, e the gap if b does. With both ends at 500, a at 3
    // and b at 498, c is 5 and e is 995, so a leads by 6. A tie counts as a being behind.
    const int64_t c = sa + end_43d470(tb) - sb;
    const int64_t e = sb + end_43d470(ta) - sa;
    return c < e ? wrap(c + 1) : wrap(-(e + 1));
}

// Gives the cars in slots past the racing ones a 60-count leave timer. With 24 or more racing cars
// it does nothing.
void T::mark_traffic_4b0330() {
    const u32 n = memory->u32(rec::kRacingCount);
    if (n + 8 >= 32) return;
    for (u32 k = n; k < rec::kCarCount; ++k) {
        const u32 slot = rec::kPlayerSlot + k;
        if ((memory->u8(rec::kSlotFlags + slot) & 3u) == 0) continue;
        const u32 work = memory->u32(rec::work_of_slot(slot));
        const u32 flags = memory->u32(work + rec::car::kFlagsD);
        // A car that already has the bit keeps its running timer, so repeated calls do not start
        // the count again.
        if ((flags & 1u) != 0) continue;
        memory->put16(work + rec::car::kLeaveTimer, 60);
        memory->put32(work + rec::car::kFlagsD, flags | 1u);
    }
}

// ---- Places, shares and the entries -------------------------------------------

u32 T::car_place(u32 car) {
    using namespace VLR_UNITY_ID;
    // The place counts 256 per route position, less the scaled fraction, so a larger fraction
    // lowers it. Position 10 with a product of 64 gives 2560 - 64 = 2496.
    const X87 product = X87(memory->f32(car + rec::car::kFraction)) * X87(image_f32(kPlaceScale));
    return 256u * memory->u16(car + rec::car::kRoutePosition) - driving::pc_ftol2_582194(product.value);
}

u32 T::racer_place(u32 record) {
    using namespace VLR_UNITY_ID;
    const float position = memory->f32(record + rec::racer::kPosition);
    // A racer record keeps its whole position in a separate word, so only the part after the point
    // is taken from the float. The scale and the factor 256 must match car_place, because the
    // ranking compares the two results directly.
    const X87 fraction = X87(position) - X87(trunc64(position));
    const X87 product = fraction * X87(image_f32(kPlaceScale));
    return 256u * memory->u32(record + rec::racer::kWhole) - driving::pc_ftol2_582194(product.value);
}

// Computes a / b * c, with a and b taken as unsigned and c as signed. For example, a = 640, b =
// 2560 and c = 6000 give 1500.
u32 T::share(u32 a, u32 b, u32 c) {
    const X87 q = fild_u32(a) / fild_u32(b);
    const X87 p = q * X87(static_cast<int32_t>(c));
    return driving::pc_ftol2_582194(p.value);
}

// An entry is three words: the whole position, the fraction, and their sum as a float. Any integer
// part of x is dropped, so whole 12 with x = 3.25 stores 12, 0.25 and 12.25. A negative x counts
// as 0.
void T::entry_set(u32 entry, u32 whole, float x) {
    memory->put32(entry, whole);
    const float v = x < 0.0f ? 0.0f : x;
    // The integer part comes from the x86 conversion; out of its range the
    // integer indefinite (-2^31) is what is subtracted.
    const int32_t t = driving::truncate_or(v);
    const float f = (X87(v) - X87(t)).stored();
    memory->putf(entry + 4, f);
    memory->putf(entry + 8, (X87(f) + X87(static_cast<int32_t>(whole))).stored());
}

// Fills the fraction and the sum as entry_set does, but leaves the entry's first word as it was.
// The routine's result is the bit pattern of a float, hence the bit cast.
void T::player_entry(u32 entry, u32 car) {
    const float x = std::bit_cast<float>(call(0x4A6CF0, {car}));
    const u32 whole = memory->u16(car + rec::car::kRoutePosition);
    const float v = x < 0.0f ? 0.0f : x;
    const int32_t t = driving::truncate_or(v);
    const float f = (X87(v) - X87(t)).stored();
    memory->putf(entry + 4, f);
    memory->putf(entry + 8, (X87(f) + X87(static_cast<int32_t>(whole))).stored());
}

// Takes the first free row among count + 1 rows, one more than there are racers, which leaves room
// for the player. If no row is free, nothing is written.
void T::insert_4765f0(u32 id, u32 t1, u32 t2, u32 t3, u32 first, u32 second, u32 value, u32 address, u32 player) {
    const int32_t n = memory->i32(rec::kRacerCount);
    if (n < 0) return;
    const u32 rows = memory->u32(rec::kRankRows);
    for (int64_t i = 0; i <= n; ++i) {
        const u32 row = rows + rec::row::kBytes * static_cast<u32>(i);
        const u32 held = memory->u8(row + rec::row::kId);
        // The first row written for an id stays. The ranking relies on this, since it offers the
        // same racer once through its car and again through its record.
        if (held == (id & 0xFFu)) return;
        if (held != rec::row::kFree) continue;
        memory->put8(row + rec::row::kId, static_cast<std::uint8_t>(id));
        memory->put32(row + rec::row::kFirst, first);
        memory->put8(row + 17, static_cast<std::uint8_t>(t1));
        memory->put32(row + rec::row::kSecond, second);
        memory->put8(row + 18, static_cast<std::uint8_t>(t2));
        memory->put8(row + 19, static_cast<std::uint8_t>(t3));
        memory->put32(row + rec::row::kPlayer, player);
        memory->put32(row + rec::row::kValue, value);
        memory->put32(row + rec::row::kAddress, address);
        return;
    }
}

void T::racer_entry(u32 record, u32 first, u32 second) {
    insert_4765f0(memory->u8(record + rec::racer::kRankIndex), memory->u8(record + rec::racer::kAttribute1),
                  memory->u8(record + rec::racer::kAttribute2), memory->u8(record + rec::racer::kAttribute3), first,
                  second, memory->u32(record + rec::racer::kKey), record + rec::racer::kBlock, 0);
    // Set whether or not a row was written, so a racer whose id was already in the table is marked
    // as ranked too.
    memory->put32(record + rec::racer::kRanked, 1);
}

void T::player_entry(u32 car, u32 first, u32 second) {
    const u32 value = call(0x495800, {rec::kPlayerBlock, 1});
    // The player has no racer record, so the racer count itself, one past the last record index,
    // serves as the row id.
    insert_4765f0(memory->u8(rec::kRacerCount), memory->u8(car + rec::car::kAttribute), memory->u8(car + rec::car::kModel),
                  memory->u8(car + rec::car::kModelByte), first, second, value, rec::kPlayerBlock, 1);
}

// The record that matches the slot only supplies a rank index; the address returned is that of the
// record at that index. Without a match the result is one record before the table, as index -1
// would give, and not 0.
u32 T::racer_by_id_476380(u32 slot) {
    const u32 base = memory->u32(rec::kRacers);
    const u32 n = memory->u32(rec::kRacerCount);
    for (u32 i = 0; i < n; ++i) {
        const u32 record = base + rec::racer::kBytes * i;
        if (memory->u32(record + rec::racer::kSlot) == slot)
            return base + rec::racer::kBytes * memory->u8(record + rec::racer::kRankIndex);
    }
    return base - rec::racer::kBytes;
}

u32 T::leader_car_4773f0() {
    const u32 base = memory->u32(rec::kRacers);
    const int32_t k = memory->i32(rec::kLeader);
    // Without racer records, or with a negative leader index, the player's car is the leader. A
    // leading racer that has no slot gives 0 instead.
    if (base == 0 || k < 0) return memory->u32(rec::kPlayerWork);
    const int32_t slot = memory->i32(base + rec::racer::kBytes * static_cast<u32>(k) + rec::racer::kSlot);
    if (slot < 0) return 0;
    return memory->u32(rec::work_of_slot(static_cast<u32>(slot)));
}

u32 T::first_racer_car_477390() {
    const int32_t n = memory->i32(rec::kRankCount);
    if (n <= 0) return 0;
    const u32 list = memory->u32(rec::kRankList);
    const u32 base = memory->u32(rec::kRacers);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = memory->i32(list + rec::rank_entry::kBytes * static_cast<u32>(i) + rec::rank_entry::kIndex);
        // A negative index in the rank list stands for the player. Racers without a slot are
        // passed over, so the result is the best placed entry that has a car, or 0.
        if (index < 0) return memory->u32(rec::kPlayerWork);
        const int32_t slot = memory->i32(base + rec::racer::kBytes * static_cast<u32>(index) + rec::racer::kSlot);
        if (slot >= 0) return memory->u32(rec::work_of_slot(static_cast<u32>(slot)));
    }
    return 0;
}

// ---- The ranking at the goal ---------------------------------------------------

void T::ranking_476760(u32 car) {
    if ((memory->u16(car + rec::car::kRoadWord) & 0x110u) == 0) return;
    if (memory->u32(car + rec::car::kCourseType) == 0) return;
    if (call(0x44B7B0, {0}) == 0) return;
    const u32 p = car_place(car);
    const u32 time = call(0x4505D0, {});
    const u32 n = memory->u32(rec::kRacingCount);
    auto mark = [&](u32 work) {
        const u32 flags = memory->u32(work + rec::car::kFlagsD);
        if ((flags & 1u) != 0) return;
        memory->put16(work + rec::car::kLeaveTimer, 60);
        memory->put32(work + rec::car::kFlagsD, flags | 1u);
    };
    // The player gets a row but no leave timer. Other cars are entered through their racer record
    // and then marked to leave.
    auto enter_car = [&](u32 work, u32 q, u32 t) {
        if ((memory->u8(work + rec::car::kFlagsA) & 1u) != 0) {
            player_entry(work, q, t);
            return;
        }
        racer_entry(racer_by_id_476380(memory->u32(work + rec::car::kSlot)), q, t);
        mark(work);
    };
    auto other_cars = [&](auto&& each) {
        for (u32 slot = rec::kPlayerSlot; slot < rec::kPlayerSlot + n && slot < rec::kSlotCount; ++slot) {
            if ((memory->u8(rec::kSlotFlags + slot) & 3u) == 0) continue;
            const u32 work = memory->u32(rec::work_of_slot(slot));
            if (work == 0 || work == car) continue;
            each(work);
        }
    };
    auto racers = [&](auto&& each) {
        const u32 base = memory->u32(rec::kRacers);
        const u32 count = memory->u32(rec::kRacerCount);
        for (u32 i = 0; i < count; ++i) each(base + rec::racer::kBytes * i);
    };

    // Cars level with or ahead of this one get an earlier time in proportion to their lead. With p
    // = 2560, q = 3200 and time = 6000 the share is 1500, so the row gets 4500. Cars go before
    // records, so a racer with a car is ranked by the car's own place.
    other_cars([&](u32 work) {
        const u32 q = car_place(work);
        if (q < p) return;
        enter_car(work, q, time - share(q - p, p, time));
    });
    racers([&](u32 r) {
        const u32 q = racer_place(r);
        if (q >= p) racer_entry(r, q, time - share(q - p, p, time));
    });
    const bool player = (memory->u8(car + rec::car::kFlagsA) & 1u) != 0;
    enter_car(car, p, time);
    // Once the player is in, the rest are not waited for: those behind get a later estimate. With
    // the numbers above and q = 1920 the time becomes 7500. Ties were entered in the first pass
    // and are refused here by their id.
    if (player) {
        other_cars([&](u32 work) {
            const u32 q = car_place(work);
            if (q > p) return;
            racer_entry(racer_by_id_476380(memory->u32(work + rec::car::kSlot)), q, time + share(p - q, p, time));
            mark(work);
        });
        racers([&](u32 r) {
            const u32 q = racer_place(r);
            if (q <= p) racer_entry(r, q, time + share(p - q, p, time));
        });
        mark_traffic_4b0330();
    }

    const int32_t count = memory->i32(rec::kRacerCount);
    if (count < 0) return;
    const u32 rows = memory->u32(rec::kRankRows);
    u32 used = 0;
    while (static_cast<int64_t>(used) <= count &&
           memory->u8(rows + rec::row::kBytes * used + rec::row::kId) != rec::row::kFree)
        ++used;
    // Sorting needs at least two rows and stops for good once the sorted byte is set.
    if (used < 2 || memory->u8(rec::kRowsSorted) != 0) return;
    const u32 mode = call(0x495B20, {});
    // Modes 2 and 3 sort by the value word, highest first; other modes sort by time, lowest first.
    qsort_580cb0(rows, used, rec::row::kBytes, mode == 2 || mode == 3 ? 0x4765D0 : 0x4765A0);
    // The byte is set only when all count + 1 rows are filled. Until then a later call may add
    // rows and must sort again.
    if (memory->u8(rec::kRowsSorted) == 0 && static_cast<int64_t>(count) < static_cast<int64_t>(used))
        memory->put8(rec::kRowsSorted, 1);
}

// ---- The sort -------------------------------------------------------------------

int T::compare(u32 comparator, u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    // The comparator is a guest function address, and a and b are addresses of elements. A
    // negative result puts a first.
    switch (comparator) {
    case 0x46E420: {
        const float ka = memory->f32(car_of_index(*memory, a) + rec::car::kViewDepth);
        const float kb = memory->f32(car_of_index(*memory, b) + rec::car::kViewDepth);
        // Equal depths answer -1 and not 0, so the order of ties depends on which pairs the sort
        // compares.
        return ka <= kb ? -1 : 1;
    }
    case 0x4765A0: {
        const int32_t ka = memory->i32(a + rec::row::kSecond), kb = memory->i32(b + rec::row::kSecond);
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    }
    case 0x4765D0: {
        const u32 ka = memory->u32(a + rec::row::kValue), kb = memory->u32(b + rec::row::kValue);
        return kb > ka ? 1 : kb == ka ? 0 : -1;
    }
    case 0x4772D0: {
        const u32 ka = memory->u32(a), kb = memory->u32(b);
        // Larger first words come first: 5 against 7 gives 2, which puts a after b. Equal words
        // are decided by the fraction, also larger first.
        if (ka != kb) return static_cast<int32_t>(kb - ka);
        const float fa = memory->f32(a + 4), fb = memory->f32(b + 4);
        return fa == fb ? 0 : fb > fa ? 1 : -1;
    }
    case 0x477310:
        return static_cast<int32_t>(memory->u32(b) - memory->u32(a));
    case 0x479360:
    case 0x4793C0: {
        const u32 ca = car_of_index(*memory, a), cb = car_of_index(*memory, b);
        const int32_t d = diff_46f990(ca + rec::car::kProbe, cb + rec::car::kProbe);
        if (comparator == 0x4793C0) {
            // The network variant adds the course difference to a's own progress and compares the
            // sum with b's, so the car further on comes first.
            const float s = memory->f32(ca + rec::car::kNetProgress) + static_cast<float>(d);
            return s < memory->f32(cb + rec::car::kNetProgress) ? 1 : -1;
        }
        if (d < 0) return 1;
        if (d > 0) return -1;
        // Cars level in whole positions are separated by a finer test. Its arguments are swapped,
        // b before a, and the sign is read to match.
        return ahead_46e250(cb, ca) < X87(0.0) ? 1 : -1;
    }
    default:
        // An address without a case stops the sort with an exception, so a new caller's comparator
        // must be added here first.
        throw std::logic_error("race traffic: qsort comparator not ported");
    }
}

void T::qsort_580cb0(u32 base, u32 count, u32 width, u32 comparator) {
    guest_qsort_580cb0(*memory, base, count, width, [&](u32 a, u32 b) { return compare(comparator, a, b); });
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

void traffic_qsort_580cb0(PcRaceContext& race, std::uint32_t base, std::uint32_t count, std::uint32_t width,
                          std::uint32_t comparator) {
    traffic_module::T t(race);
    t.qsort_580cb0(base, count, width, comparator);
}

void traffic_mark_4b0330(PcRaceContext& race) {
    traffic_module::T t(race);
    t.mark_traffic_4b0330();
}

}  // namespace velora::platform
