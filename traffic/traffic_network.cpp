// The cars of LAN opponents and the race entries of a LAN race: liveness,
// standings and progress from the network's player table, the motion
// tracks fed from the network's states, the road placement and the set-up
// and per-tick control of a network car. Everything here reads data that
// peers sent: every read goes through the map and every loop reads its count
// again, so a hostile table ends in the map's fault.
#include <bit>
#include <cstdint>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_stack.h"
#include "race/race_traffic.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_wrappers.h"
#include "translated/bulk/bulk_set.h"
#include "vehicle/route_progress.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {

// A table is a count word, then entries of 108 bytes from offset 4. Eight entries end at 4 + 864 =
// 868, where the table's shared route and counter fields begin.
constexpr u32 kTable = 0x7DE418, kEntryBytes = 108;
constexpr u32 kOwnIndex = 0x7DD138;
constexpr u32 kClock = 0x7F1938;
constexpr u32 kStaleSwitch = 0x850B04;
// Each slot has three tracks, for x, z and yaw, and 3 * 260 = 780. A track holds the sample count,
// time, value, rate and mean acceleration in 20 bytes, then room for 60 accelerations.
constexpr u32 kTracks = 0x7DD140, kTrackRecordBytes = 780, kTrackBytes = 260;
// A slot's history is 64 records of 36 bytes, 2304 in all; a record whose stamp is kEmptyStamp
// holds no state.
constexpr u32 kHistory = 0x7EE240, kHistorySlotBytes = 2304, kHistoryRecordBytes = 36;
constexpr u32 kHistoryIndex = 0x7DF334;
constexpr u32 kEmptyStamp = 0x7FFF;
constexpr u32 kPlaces = 0x7DF118;
constexpr u32 kOffRoad = 0x619A34;
constexpr u32 kAccelerationFactor = 0x628064, kAverageBias = 0x62806C;
constexpr u32 kToUnits = 0x6282C0, kToRadians = 0x628254;
constexpr u32 kGrid = 0x5C2500, kFixedStart = 0x5C2560;
constexpr u32 kBlockBases = 0x780208;
constexpr u32 kLanSlot = 0x1054;
constexpr u32 kPrintf = 0x580F92, kUnplacedLine = 0x5A9218;

u32 entry_at(u32 table, u32 i) { return table + 4 + kEntryBytes * i; }
u32 track_of(u32 slot, u32 which) { return kTracks + kTrackRecordBytes * slot + kTrackBytes * which; }

}  // namespace VLR_UNITY_ID
}  // namespace

// ---- Race entries -------------------------------------------------------------

namespace {
namespace VLR_UNITY_ID {

// The race-entry queries work on the entry table alone, so the LAN module,
// which holds no race context, reaches the same bodies.
bool entry_alive(PcRaceMemory& m, u32 e) {
    const u32 clock = m.u32(kClock), updated = m.u32(e + 84);
    const u8 stale = m.u8(kStaleSwitch);
    const u32 record = m.u32(e);
    // An entry whose id no session player holds names no record: not alive.
    if (record == 0) return false;
    const u32 id = m.u16(record);
    if (m.u32(e + 4) != id) return false;
    // With the clock at 1000, an update at 746 is 254 old and passes, while one at 745 does not.
    // The signed difference also accepts an update stamped later than the clock, and a zero switch
    // turns the age test off.
    const bool recent = stale == 0 || static_cast<std::int32_t>(clock - updated) < 255;
    // The unsigned subtraction makes one range test of two: states 0 to 2 wrap to huge numbers and
    // fail, as does 5 and above.
    return recent && m.u32(record + 8) - 3 < 2;
}

u32 entries_oldest(PcRaceMemory& m, u32 table) {
    // Starting from the clock means that the result is never later than the clock, and that a
    // table without live entries returns the clock itself.
    u32 r = m.u32(kClock);
    for (u32 i = 0; i < m.u32(table); ++i) {
        const u32 e = entry_at(table, i);
        if (entry_alive(m, e) && m.u32(e + 36) < r) r = m.u32(e + 36);
    }
    return r;
}

// Returns a place counted from 0, or -1 while it cannot be settled. Finished entries are ordered
// first, then those with the byte at + 88 set, then dropped ones; a live entry in neither of the
// first two groups gets -1.
std::int32_t entry_rank(PcRaceMemory& m, u32 table, std::int32_t i) {
    const u32 e = entry_at(table, static_cast<u32>(i));
    const u32 finish = m.u32(e + 56);
    // A finish later than the oldest live stamp is not ranked yet, as that player may still report
    // an earlier one: a finish at 900 waits while the oldest stamp is 880. An unfinished entry
    // holds 0 and passes.
    if (finish > entries_oldest(m, table)) return -1;
    const auto count = [&] { return static_cast<std::int32_t>(m.u32(table)); };
    std::int32_t n = 0;
    if (finish != 0) {
        for (std::int32_t j = 0; j < count(); ++j) {
            const u32 o = entry_at(table, static_cast<u32>(j));
            if (m.u32(o + 56) == 0) continue;
            const u32 a = m.u32(o + 60), b = m.u32(e + 60);
            // Equal times are split by index, so two entries never share a place: with the same
            // time, entry 1 counts ahead of entry 3 and not the reverse.
            if (a < b || (a == b && j < i)) ++n;
        }
        return n;
    }
    if (m.u8(e + 88) != 0) {
        // The entry's own course is read only here, as the game reads it.
        const u32 key = m.u32(e + 64);
        for (std::int32_t j = 0; j < count(); ++j) {
            const u32 o = entry_at(table, static_cast<u32>(j));
            const u32 k = m.u32(o + 64);
            // Here a larger key is ahead, and every finished entry stands in front whatever its
            // key.
            if (m.u32(o + 56) != 0 || k > key || (k == key && j < i)) ++n;
        }
        return n;
    }
    if (entry_alive(m, e)) return -1;
    if (count() == 0) return 0;
    // Dropped players stand behind the players still connected.
    for (std::int32_t j = 0; j < count(); ++j)
        if (j < i || entry_alive(m, entry_at(table, static_cast<u32>(j)))) ++n;
    return n;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool T::alive_456670(u32 e) { using namespace VLR_UNITY_ID; return entry_alive(*memory, e); }

u32 T::oldest_459bb0(u32 table) { using namespace VLR_UNITY_ID; return entries_oldest(*memory, table); }

std::int32_t T::rank_459d10(u32 table, std::int32_t i) {
    using namespace VLR_UNITY_ID;
    return entry_rank(*memory, table, i);
}

// ---- Progress, tracks and history -----------------------------------------------

X87 T::progress_457480(u32 work) {
    using namespace VLR_UNITY_ID;
    ScratchBlock b(*this, 192);
    // A failed road lookup returns the kOffRoad value, which place_45a2b0 recognises by an exact
    // compare before it falls back to the entry's other progress field.
    if (call(0x43E3B0, {b.at, work + 0x5C, 0xFFFFFFFFu}) == 0) return X87(image_f32(kOffRoad));
    driving::PcRoadInfoResult road;
    road.found = true;
    road.record = memory->bytes(b.at, 192).data;
    road.size = 192;
    return X87(driving::pc_route_progress_457480(memory->bytes(work, 0x264), road));
}

// Extends the track from its last sample to time t: a value of 10 at rate 2 gives 16 after 3
// ticks. Each product is stored in a float, so regrouping the terms can change the last bits.
float T::track_value(u32 track, u32 t) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const float dt = static_cast<float>(static_cast<std::int32_t>(t - m.u32(track + 4)));
    float v = m.f32(track + 12) * dt;
    v = v + m.f32(track + 8);
    // track_set clears the count but leaves the old mean acceleration in place, so the count must
    // be tested before that mean is used.
    if (m.u32(track) != 0) {
        float a = m.f32(track + 16) * dt;
        a = a * dt;
        a = a * image_f32(kAccelerationFactor);
        v = v + a;
    }
    return v;
}

float T::track_rate(u32 track, u32 t) {
    PcRaceMemory& m = *memory;
    float r = m.f32(track + 12);
    if (m.u32(track) != 0) {
        const float dt = static_cast<float>(static_cast<std::int32_t>(t - m.u32(track + 4)));
        r = r + m.f32(track + 16) * dt;
    }
    return r;
}

void T::track_sample_455d50(u32 track, u32 t, float value, float rate) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 t0 = m.u32(track + 4);
    // A sample that is not newer than the last is dropped, which also keeps the time difference
    // below from being zero.
    if (static_cast<std::int32_t>(t0) >= static_cast<std::int32_t>(t)) return;
    const u32 n = m.u32(track);
    // The acceleration implied by the change of rate: from 2 to 5 in 3 ticks is 1. It needs the
    // old rate and time, so it comes before the stores.
    const float s = (rate - m.f32(track + 12)) / static_cast<float>(static_cast<std::int32_t>(t - t0));
    m.putf(track + 12, rate);
    m.put32(track + 4, t);
    m.putf(track + 8, value);
    m.putf(track + 16, 0.0f);
    // A count that peers wrote runs through guest memory as the game's walk
    // does and ends at the edge of its mapping.
    for (u32 k = n; k-- > 0;) {
        const float moved = m.f32(track + 20 + 4 * k);
        m.putf(track + 20 + 4 * (k + 1), moved);
        m.putf(track + 16, m.f32(track + 16) + moved);
    }
    m.putf(track + 20, s);
    const float mean = (s + m.f32(track + 16)) / (image_f32(kAverageBias) + static_cast<float>(static_cast<std::int32_t>(n)));
    m.putf(track + 16, mean);
    // The count stops at 59, so the highest move writes to 20 + 4 * 59 = 256, the last word of the
    // 260-byte track; the oldest acceleration then drops out.
    m.put32(track, n < 58 ? n + 1 : 59);
}

void T::track_set(u32 track, u32 clock, float value, float rate) {
    memory->put32(track, 0);
    memory->put32(track + 4, clock);
    memory->putf(track + 8, value);
    memory->putf(track + 12, rate);
}

// Finds the newest group of four records that is not later than t, then returns the address of one
// record in it, or 0 when no group fits. The slot's index tells how far before the group's last
// record to start.
u32 T::state_456000(u32 slot, u32 t) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 base = kHistory + kHistorySlotBytes * slot;
    u32 best = 0xFFFF, h = 0;
    bool found = false;
    // The stamp of every fourth record, 3, 7 and so on to 63, stands for its group; the smallest
    // age that is not negative wins.
    for (u32 r = 3; r < 64; r += 4) {
        const u32 stamp = m.u32(base + kHistoryRecordBytes * r);
        if (stamp == kEmptyStamp) continue;
        const std::int32_t age = static_cast<std::int32_t>(t - stamp);
        if (age < 0 || static_cast<u32>(age) >= best) continue;
        best = static_cast<u32>(age);
        h = r;
        found = true;
    }
    if (!found) return 0;
    const u32 index_at = kHistoryIndex + 4 * slot;
    const u32 o = m.u32(index_at);
    // With h = 7 and an index of 2, successive calls return records 5, 6 and 7, as each call
    // stores an index one lower; at 0 it stays on the last record.
    u32 at = kHistory + kHistoryRecordBytes * (64 * slot + h - o);
    u32 r = o >= 1 ? o - 1 : 0;
    u32 next = o >= 1 ? at + kHistoryRecordBytes : at;
    // Empty records are stepped over toward h, each lowering the index too. h itself has a stamp,
    // so the walk can stop there; after 65 moves an empty record raises an error.
    for (u32 moves = 0; m.u32(at) == kEmptyStamp; ++moves) {
        if (moves == 65) throw std::logic_error("race traffic: 456000 history walk without a state");
        at = next;
        if (r > 0) next += kHistoryRecordBytes;
        r = r > 0 ? r - 1 : 0;
    }
    m.put32(index_at, r);
    return at;
}

void T::motion_angles(u32 work, float vx, float vz) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock d(*this, 32);
    // Subtracting from 0.0 turns a zero speed into +0.0, where a plain negation would give -0.0, a
    // sign that an arctangent can tell apart.
    m.putf(d.at, 0.0f - vx);
    m.putf(d.at + 4, 0.0f - m.f32(work + 0x24));
    m.putf(d.at + 8, 0.0f - vz);
    m.putf(work + 0x1C4, len_40f0e0(d.at).stored());
    angles_449800(d.at + 16, d.at);
    const float k = image_f32(kToUnits);
    for (u32 i = 0; i < 3; ++i) {
        const float a = m.f32(d.at + 16 + 4 * i) * k;
        // The second of these words is work + 0x1FE, which pose_matrix reads, so this routine must
        // run before it.
        m.put16(work + 0x1FC + 2 * i, static_cast<std::uint16_t>(static_cast<u32>(driving::truncate_or(a, 0))));
    }
}

void T::pose_matrix(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    driving::PcMatrixStack& s = context->matrices;
    const X87 k(image_f32(kToRadians));
    const auto radians = [&](u32 at) { return (X87(static_cast<float>(m.i16(at))) * k).stored(); };
    driving::pc_matrix_push_unit(s);
    // The matrix stack is shared, so the pushed matrix is popped on an exception as well before it
    // is passed on.
    try {
        driving::pc_matrix_rotate_y(s, radians(work + 0x2E));
        driving::pc_matrix_rotate_x(s, radians(work + 0x2C));
        driving::pc_matrix_rotate_z(s, radians(work + 0x30));
        driving::pc_matrix_get(s, m.bytes(work + 0x70, 64));
    } catch (...) {
        driving::pc_matrix_pop(s);
        throw;
    }
    driving::pc_matrix_pop(s);
    m.put16(work + 0x162, static_cast<std::uint16_t>(m.u16(work + 0x1FE) - m.u16(work + 0x2E)));
}

// ---- Road placement ------------------------------------------------------------------

u32 T::place_43f730(u32 position, u32 probe, u32 hint) {
    PcRaceCall c;
    c.address = 0x43F730;
    c.count = 3;
    c.args[0] = position;
    c.args[1] = probe;
    c.args[2] = hint;
    if (!context->service) throw std::logic_error("race traffic: no service for PC call");
    return bulk_call(*memory, context->service, c, &context->matrices, nullptr, nullptr);
}

// ---- The twelve routines -------------------------------------------------------------

u32 T::route_456720(u32 table, u32 pattern) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    u32 step = 14;
    if ((pattern & 3u) == 2) {
        step = 0;
    } else {
        for (u32 i = 0; i <= 12; ++i)
            if (((pattern >> (2 + 2 * i)) & 3u) == 2) {
                step = 1 + i;
                break;
            }
    }
    for (u32 i = 0; i < m.u32(table); ++i) {
        const u32 e = entry_at(table, i);
        // A choice time of 0 is no later than any stamp, so route_pick_459c30 does not hold these
        // entries back for their time.
        m.put32(e + 44, 0);
        m.put32(e + 48, pattern);
        m.put32(e + 52, step);
    }
    m.put32(table + 868, pattern);
    m.put32(table + 872, step);
    return step;
}

u32 T::finish_456790(u32 table) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    u32 least = 0;
    for (u32 i = 0; i < m.u32(table); ++i) {
        const u32 f = m.u32(entry_at(table, i) + 56);
        if (f != 0 && (least == 0 || f < least)) least = f;
    }
    // Counts down from the first finish: a finish at 1000 with the clock at 1100 leaves 498. The
    // result is unsigned and wraps once more than 598 ticks have passed; 0 also stands for no
    // finish at all.
    return least == 0 ? 0 : least - m.u32(kClock) + 598;
}

// Agrees on one value by version number: the live entry with the highest version above v supplies
// the value, which is written to the word at a. Returns 1 when the own entry was behind and has
// been brought up to date.
u32 T::shared_4568e0(u32 table, u32 v, u32 a, u32 flag) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (flag != 0) {
        const u32 counter = m.u32(table + 884) + 1;
        m.put32(table + 884, counter);
        m.put32(table + 880, m.u32(a));
        if (v < counter) ++v;
    }
    u32 f = m.u32(kClock);
    for (u32 i = 0; i < m.u32(table); ++i) {
        const u32 e = entry_at(table, i);
        // The strict compare keeps the first of equal versions. From v = 4, entries with 5 and
        // then 7 end at 7, with that entry's value and time.
        if (!alive_456670(e) || m.u32(e + 68) <= v) continue;
        v = m.u32(e + 68);
        m.put32(a, m.u32(e + 72));
        f = m.u32(e + 76);
    }
    const u32 own = entry_at(table, m.u8(kOwnIndex));
    if (m.u32(own + 68) >= v) return 0;
    m.put32(own + 68, v);
    m.put32(own + 72, m.u32(a));
    m.put32(own + 76, f);
    return 1;
}

u32 T::waiting_4569d0(u32 table, u32 offset) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (static_cast<std::int32_t>(offset) > 0) return 0;
    // The offset is zero or negative here, so the sum wraps back to an earlier time: clock 500 and
    // offset -20 give 480, and a live entry stamped 470 makes the answer 0. With no live entry the
    // answer is 1.
    const u32 limit = m.u32(kClock) + offset;
    for (u32 i = 0; i < m.u32(table); ++i) {
        const u32 e = entry_at(table, i);
        if (alive_456670(e) && m.u32(e + 36) < limit) return 0;
    }
    return 1;
}

void T::route_pick_459c30(u32 table) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    u32 o = m.u32(table + 868), step = m.u32(table + 872);
    const u32 l = oldest_459bb0(table);
    u32 t = l;
    for (u32 i = 0; i < m.u32(table); ++i) {
        const u32 e = entry_at(table, i);
        if (!alive_456670(e)) continue;
        const u32 chosen = m.u32(e + 44);
        // A choice is taken only up to the oldest live stamp, with a higher step than the one held
        // and no later than the last one taken. With that stamp at 100, step 5 chosen at 90 gives
        // way to step 6 chosen at 80, but not to step 4.
        if (chosen <= l && m.u32(e + 52) > step && chosen <= t) {
            o = m.u32(e + 48);
            step = m.u32(e + 52);
            t = chosen;
        }
    }
    m.put32(table + 872, step);
    m.put32(table + 868, o);
}

u32 T::place_45a2b0(u32 i) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // Outside race state 16 the place comes from the stored byte, and no standings are worked out.
    if (m.u32(rec::kRaceState) != 16) return m.u8(kPlaces + i);
    const u32 mode = m.u32(rec::kGameMode);
    if (mode != 3 && mode != 4) return 0;
    bool waiting = false;
    for (u32 j = 0; j < m.u32(kTable); ++j) {
        const u32 e = entry_at(kTable, j);
        if (alive_456670(e) && m.u8(e + 88) != 1) {
            waiting = true;
            break;
        }
    }
    const u32 own = entry_at(kTable, i);
    // Once no live entry is still under way, or this one is done, the final ranking applies; its
    // -1 comes back here as 0xFFFFFFFF.
    if (!waiting || m.u8(own + 88) != 0) return static_cast<u32>(rank_459d10(kTable, static_cast<std::int32_t>(i)));
    const float sentinel = image_f32(kOffRoad);
    const auto progress = [&](u32 e, bool live) {
        if (!live) return 0.0f;
        const float a = m.f32(e + 100);
        return a == sentinel ? m.f32(e + 104) : a;
    };
    const float u = progress(own, alive_456670(own));
    u32 n = 0;
    for (u32 j = 0; j < m.u32(kTable); ++j) {
        const u32 e = entry_at(kTable, j);
        const bool live = alive_456670(e);
        const float pj = progress(e, live);
        // A record that is not live stands at 0.0: ahead of a live negative
        // progress, as the game counts it.
        if (pj > u || m.u8(e + 88) != 0 || (j < i && pj == u)) ++n;
    }
    return n & 0xFFu;
}

// ---- Network cars ---------------------------------------------------------------------

void T::lan_setup_4a5f10(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // The slot is read before the set-up call and written back after it, so it holds whatever that
    // call does to the car's fields.
    const u32 k = m.u32(c + kLanSlot);
    call(0x4A5830, {c});
    m.put32(c + kLanSlot, k);
    call(0x4F6E40, {c});
    const float wide = image_f32(0x5B005C);
    m.putf(c + 3544, wide);
    m.putf(c + 3548, wide);

    ScratchBlock shift(*this, 16);
    u32 start = kFixedStart;
    bool mirrored = false;
    if (m.u32(rec::kGameMode) == 4) {
        start = call(0x4963B0, {}) != 0 ? kGrid + 12 * m.u32(entry_at(kTable, k) + 92) : kGrid;
        // Masking out bit 1 leaves zero for course sets 0 and 2 alone, and for these the start's x
        // changes sign.
        mirrored = (m.u32(rec::kCourseSet) & ~2u) == 0;
    }
    for (u32 i = 0; i < 3; ++i) m.put32(c + 20 + 4 * i, image_u32(start + 4 * i));
    if (mirrored) m.putf(c + 20, 0.0f - m.f32(c + 20));
    {
        // The course start point's place record: type, route and section
        // 0, as the game's routine stores them (the section a 16-bit store,
        // the rest of its word and the stage key left as the frame holds
        // them).
        ScratchBlock a(*this, 128);
        m.put32(a.at, 0);
        m.put32(a.at + 4, 0);
        m.put16(a.at + 8, 0);
        call(0x43E3B0, {a.at + 16, a.at, 0xFFFFFFFFu});
        const X87 half(image_f32(kAccelerationFactor));
        for (u32 i = 0; i < 12; i += 4) {
            // The sum is rounded to single precision before it is scaled, so folding the two steps
            // into one could change the last bit.
            const X87 sum = X87(m.f32(a.at + 88 + i)) + X87(m.f32(a.at + 76 + i));
            m.putf(shift.at + i, (half * X87(sum.stored())).stored());
        }
    }
    add_40ef10(c + 20, shift.at);
    call(0x43EB60, {256, c + 20, 0, 0, 0});
    // The ground call is given the address of the position, so the copy is taken after it.
    for (u32 i = 0; i < 12; i += 4) m.put32(c + 3368 + i, m.u32(c + 20 + i));
    m.putf(c + 376, 0.0f);
    m.putf(c + rec::car::kSpeed, 0.0f);
    if (m.u32(rec::kGameMode) == 4) {
        place_43f730(c + 20, c + rec::car::kProbe, m.u32(c + rec::car::kProbe));
        m.put16(c + rec::car::kRoutePosition, m.u16(c + rec::car::kPosition));
    } else {
        call(0x4A2EE0, {c});
    }
    // The tracks start at time 0 from the finished position, so this comes last; a later state
    // with a positive stamp then counts as newer than the start.
    track_set(track_of(k, 0), 0, m.f32(c + 20), 0.0f);
    track_set(track_of(k, 1), 0, m.f32(c + 28), 0.0f);
    track_set(track_of(k, 2), 0, 0.0f, 0.0f);
}

void T::lan_car_control_4a60d0(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const auto copy = [&](u32 dst, u32 src, u32 bytes) {
        for (u32 i = 0; i < bytes; i += 4) m.put32(dst + i, m.u32(src + i));
    };
    // These copies keep the last tick's position, angles and other fields, so they must come
    // before anything below changes the car.
    copy(c + 364, c + 20, 12);
    for (u32 i = 0; i < 6; i += 2) m.put16(c + 380 + i, m.u16(c + 44 + i));
    copy(c + 388, c + 92, 16);
    copy(c + 4160, c + 728, 12);
    copy(c + 4148, c + 740, 12);

    ScratchBlock e(*this, 288);
    const u32 k = m.u32(c + kLanSlot);
    const u32 clock = m.u32(kClock);
    const u32 xt = track_of(k, 0), zt = track_of(k, 1), yt = track_of(k, 2);
    if (const u32 g = state_456000(k, clock); g != 0) {
        // With this bit set the x and z tracks start afresh, because sampling would turn a jump
        // into an acceleration and average it in. Yaw is restarted with each state.
        if ((m.u8(g + 28) & 1u) != 0) {
            track_set(xt, m.u32(g), m.f32(g + 4), m.f32(g + 12));
            track_set(zt, m.u32(g), m.f32(g + 8), m.f32(g + 16));
        } else {
            track_sample_455d50(xt, m.u32(g), m.f32(g + 4), m.f32(g + 12));
            track_sample_455d50(zt, m.u32(g), m.f32(g + 8), m.f32(g + 16));
        }
        track_set(yt, m.u32(g), m.f32(g + 20), m.f32(g + 24));
        const u32 road = m.u32(g + 32);
        // The top two bits are the course type and bits 8 to 23 the route position: 0x40001200
        // gives type 1 and position 0x12.
        m.put32(c + rec::car::kCourseType, road >> 30);
        m.put16(c + 610, m.u16(c + rec::car::kRoutePosition));
        m.put16(c + rec::car::kRoutePosition, static_cast<std::uint16_t>(road >> 8));
    }
    const u32 progress_at = entry_at(kTable, k) + 100;
    // Cleared first and filled in only after a full placement, so a car off the road shows 0.0 for
    // this tick.
    m.putf(progress_at, 0.0f);
    const u32 t = clock - 1;
    const u32 P = e.at, V = e.at + 16, probe = e.at + 32, D = e.at + 48, N = e.at + 64;
    const u32 VN = e.at + 80, VR = e.at + 96, DN = e.at + 112, DR = e.at + 128, W = e.at + 144, old = e.at + 160;
    const u32 road = e.at + 176;
    m.putf(P, track_value(xt, t));
    m.putf(P + 4, m.f32(c + 24));
    m.putf(P + 8, track_value(zt, t));
    m.putf(V, track_rate(xt, t));
    m.putf(V + 4, m.f32(c + 36));
    m.putf(V + 8, track_rate(zt, t));
    const auto yaw_word = [&] {
        return static_cast<std::uint16_t>(static_cast<u32>(driving::truncate_or(track_value(yt, t))));
    };

    bool placed = false;
    // Tries the tracks' position with a local probe; the car's own probe is passed here as the
    // hint, and as the output only after the car has moved.
    if (place_43f730(P, probe, m.u32(c + rec::car::kProbe)) != 0) {
        copy(old, c + 32, 12);
        sub_40efa0(D, P, c + 20);
        if (call(0x43E3B0, {road, probe, 0xFFFFFFFFu}) != 0) {
            const X87 angle(m.f32(road + 20));
            // The road angle gives a level unit vector along the road. The track velocity V and
            // the needed step D are both split into a part along it and the part left over, so
            // that each can be limited by itself.
            m.putf(N, X87(-driving::x87_sin(angle)).stored());
            m.putf(N + 4, 0.0f);
            m.putf(N + 8, X87(-driving::x87_cos(angle)).stored());
            project_40f1f0(VN, V, N);
            sub_40efa0(VR, V, VN);
            project_40f1f0(DN, D, N);
            sub_40efa0(DR, D, DN);
            // Each part's limit is formed in plain single precision (the
            // game's SSE code): a product below the single range rounds once.
            const auto limit = [&](u32 along, u32 part, u32 f1, u32 f2) {
                const float l = len_40f0e0(along).stored();
                const float d = len_40f0e0(part).stored();
                unit_40eeb0(part);
                const float grown = (d - l) * image_f32(f1) + l;
                const float least = image_f32(f2) + l;
                const float cap = grown > least ? grown : least;
                scale_40f050(part, part, cap < d ? cap : d);
            };
            limit(VN, DN, 0x62813C, 0x6280EC);
            limit(VR, DR, 0x6280E8, 0x6281C0);
            add3_40ef40(W, DN, DR);
            // The step held to the previous speed plus the margin: the two
            // lengths compared as stored floats, the step then given its new
            // length by the game's own scaling, whose factor stays on the x87
            // stack (a factor below the single range keeps its bits).
            const float ws = len_40f0e0(W).stored();
            const float o = len_40f0e0(old).stored();
            const float margin = image_f32(0x6280EC);
            // The limit is a double kept as two 32-bit words, the low word first.
            const double floor = std::bit_cast<double>(std::uint64_t{image_u32(0x6282A8)} |
                                                       std::uint64_t{image_u32(0x6282AC)} << 32);
            if ((X87(ws) - X87(o)).value > margin) scale_to_40f080(W, W, o + margin, floor);
            // The limited step serves as both the velocity and the move, so the next tick's speed
            // limit is measured against what the car really did.
            copy(c + 32, W, 12);
            add_40ef10(c + 20, W);
            m.put16(c + rec::car::kYaw, yaw_word());
            motion_angles(c, m.f32(c + 32), m.f32(c + 40));
            if (place_43f730(c + 20, c + rec::car::kProbe, m.u32(c + rec::car::kProbe)) != 0) {
                settle_46e4b0(c);
                pose_matrix(c);
                m.put16(c + 610, m.u16(c + rec::car::kRoutePosition));
                const u32 b0 = m.u32(kBlockBases + 4 * m.u32(c + rec::car::kCourseType));
                m.put16(c + rec::car::kFirstPosition, static_cast<std::uint16_t>(b0));
                m.put16(c + rec::car::kRoutePosition, static_cast<std::uint16_t>(b0 + m.u32(probe + 8)));
                // Bit 0 is clear for a car placed on the road and is set again in the fallback
                // below, so it tells the two cases apart after each tick.
                m.put32(c + rec::car::kFlagsB, m.u32(c + rec::car::kFlagsB) & ~1u);
                m.putf(progress_at, progress_457480(c).stored());
                placed = true;
            } else {
                // The moved car fell off the road: the game says so on its
                // console before the car is snapped onto its tracks.
                call(kPrintf, {kUnplacedLine});
            }
        }
    }
    if (!placed) {
        // Off the road the car follows its tracks exactly.
        if (const u32 g = state_456000(k, clock); g != 0) {
            track_set(xt, m.u32(g), m.f32(g + 4), m.f32(g + 12));
            track_set(zt, m.u32(g), m.f32(g + 8), m.f32(g + 16));
            track_set(yt, m.u32(g), m.f32(g + 20), m.f32(g + 24));
        }
        // x and z replace whatever step was made before the second placement failed; the height is
        // not on a track and keeps the car's value.
        m.putf(c + 20, track_value(xt, t));
        m.putf(c + 28, track_value(zt, t));
        m.putf(c + 32, track_rate(xt, t));
        m.putf(c + 40, track_rate(zt, t));
        m.put16(c + rec::car::kYaw, yaw_word());
        motion_angles(c, m.f32(c + 32), m.f32(c + 40));
        pose_matrix(c);
        m.put32(c + rec::car::kFlagsB, m.u32(c + rec::car::kFlagsB) | 1u);
    }

    // Wheel spin, then the car's common steps.
    const u32 model = 0x650500 + 68 * static_cast<u32>(static_cast<std::int8_t>(m.u8(c + rec::car::kModel)));
    const X87 d = X87(m.f32(c + rec::car::kSpeed)) / X87(m.f32(model + 8)) * X87(image_f32(kToUnits));
    // A quotient that cannot be converted, as from a zero divisor in the model record, leaves both
    // wheel angles as they were.
    if (const auto spin = driving::truncate_checked(d.value)) {
        m.put16(c + 64, static_cast<std::uint16_t>(m.u16(c + 64) + static_cast<u32>(*spin)));
        m.put16(c + 68, static_cast<std::uint16_t>(m.u16(c + 68) + static_cast<u32>(*spin)));
    }
    // These steps read the position, angles and speed settled above, so they run last, in this
    // fixed order.
    for (u32 x86 : {0x4A4010u, 0x504E70u, 0x4A2400u, 0x4A2650u, 0x4A2910u, 0x4A2EE0u}) call(x86, {c});
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

bool traffic_lan_oldest_459bb0(PcRaceMemory& map, std::uint32_t block, std::uint32_t& result) {
    result = traffic_module::VLR_UNITY_ID::entries_oldest(map, block);
    return true;
}

// The signed rank travels as an unsigned word, so a place that is not settled arrives as
// 0xFFFFFFFF.
bool traffic_lan_rank_459d10(PcRaceMemory& map, std::uint32_t block, std::uint32_t index, std::uint32_t& result) {
    result = static_cast<std::uint32_t>(
        traffic_module::VLR_UNITY_ID::entry_rank(map, block, static_cast<std::int32_t>(index)));
    return true;
}

bool traffic_network_call(PcRaceContext& race, std::uint32_t x86, std::uint32_t ecx, const std::uint32_t* args,
                          std::size_t count, std::uint32_t& result) {
    // An argument that was not passed reads as 0, so a short or null list cannot cause a read past
    // its end.
    const auto arg = [&](std::size_t i) -> std::uint32_t { return args != nullptr && i < count && i < 12 ? args[i] : 0; };
    using namespace traffic_module::VLR_UNITY_ID;
    traffic_module::T t(race);
    PcRaceMemory& m = race.memory;
    switch (x86) {
    case 0x43F730:
        result = t.place_43f730(arg(0), arg(1), arg(2));
        return true;
    case 0x456720:
        result = t.route_456720(ecx, arg(0));
        return true;
    case 0x456790:
        result = t.finish_456790(ecx);
        return true;
    case 0x4568E0:
        result = t.shared_4568e0(ecx, arg(0), arg(1), arg(2));
        return true;
    case 0x4569D0:
        result = t.waiting_4569d0(ecx, arg(0));
        return true;
    case 0x456E00:
        result = m.u32(entry_at(kTable, arg(0)) + 92);
        return true;
    case 0x457770: {
        const std::uint32_t index = m.u8(kOwnIndex);
        const std::uint32_t own = entry_at(kTable, index);
        // Off the road this stores the kOffRoad value, which place_45a2b0 answers by reading the
        // entry's field at + 104.
        m.putf(own + 100, t.progress_457480(m.u32(traffic_module::rec::kPlayerWork)).stored());
        // The game leaves the own entry's offset in eax.
        result = kEntryBytes * index;
        return true;
    }
    case 0x459C30:
        t.route_pick_459c30(ecx);
        result = 0;
        return true;
    case 0x45A2B0:
        result = t.place_45a2b0(arg(0));
        return true;
    case 0x4A5F10:
        t.lan_setup_4a5f10(arg(0));
        result = 0;
        return true;
    case 0x4A60D0:
        t.lan_car_control_4a60d0(arg(0));
        result = 0;
        return true;
    case 0x4F9EA0:
        t.collide_4f9ea0();
        result = 0;
        return true;
    default:
        // False tells the caller that the address is not handled here; result is then left
        // untouched.
        return false;
    }
}

}  // namespace velora::platform
