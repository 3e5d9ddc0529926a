// The density and speed records of the stretch of course a road probe
// stands on, and a car's course progress between two road cross-sections.
#include <bit>

#include "bridge/checked_convert.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {

// Builds the density record and the speed record for a road probe, and measures how far a car has
// got between two road lines. Both record builders pick a table row by the probe's course type and
// position, copy it to a fixed place in race memory and then overwrite single fields.
// speed_rec_4f0030 takes the count from a density record and calls appear_rec_4efb90 itself when
// it is handed none. The records are shared, so a later call rewrites what an earlier result
// points at.
constexpr u32 kOne = 0x62806C;          // single
constexpr u32 kGapCap = 0x628104;       // single
constexpr u32 kFastScale = 0x62821C;    // single
constexpr u32 kNoRoad = 0x6280C4;       // single
constexpr u32 kRequestManager = 0x7F9460;

// A region row k matches a position when start(k) <= position < start(k + 1),
// the upper bound compared unsigned; a start of 0xFFFF ends the table.
u32 region_row(const PcRaceMemory& m, u32 table, u32 stride, u32 rows, std::int32_t position) {
    // Row k + 1 is read even for the last k, so the table needs a readable start after its last
    // row. With starts 0, 40 and 0xFFFF, position 39 gives row 0 and position 40 gives row 1,
    // whose upper bound is then 65535. A negative position fails the signed test and yields 0.
    for (u32 k = 0; k < rows; ++k) {
        const u32 start = m.u16(table + stride * k);
        if (start == 0xFFFF) return 0;
        const u32 next = m.u16(table + stride * (k + 1));
        if (static_cast<std::int32_t>(start) <= position && static_cast<u32>(position) < next)
            return table + stride * k;
    }
    return 0;
}

// The 70-byte row copy of the speed record: 17 words and the u16 at +68.
void speed_row_copy(PcRaceMemory& m, u32 row) {
    for (u32 i = 0; i < rec::speed::kWords; ++i) m.put32(rec::speed::kRecord + 4 * i, m.u32(row + 4 * i));
    m.put16(rec::speed::kRecord + 68, m.u16(row + 68));
}

// A product truncated into a speed word; 0 outside the 32-bit range.
std::uint16_t speed_word(float h, float factor) {
    return static_cast<std::uint16_t>(driving::truncate_or((X87(h) * X87(factor)).value, 0));
}

}  // namespace VLR_UNITY_ID
}  // namespace

u32 T::appear_rec_4efb90(u32 probe) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 type = m.u32(probe + rec::probe::kCourseType);
    const std::int32_t position = m.i16(probe + rec::probe::kPosition);
    u32 row = 0;
    bool scaling = false;
    if (type != 0) {
        // Positions up to 119 take the constant row without making the call. The first region row,
        // which also turns scaling on, needs both tests to pass.
        if (position > 119 && call(0x44BE30, {}) != 0) {
            row = rec::density::kRegions;
            scaling = true;
        } else {
            row = rec::density::kConstantRow;
        }
    } else {
        row = region_row(m, rec::density::kRegions, rec::density::kBytes, rec::density::kRegionRows, position);
        scaling = true;
    }
    const u32 d = rec::density::kRecord;
    // With no matching row the copy is skipped and these twelve bytes keep their earlier contents,
    // apart from the fixed bytes written below.
    if (row != 0)
        for (u32 i = 0; i < 12; i += 4) m.put32(d + i, m.u32(row + i));
    m.put8(d + 2, 0);
    m.put8(d + 3, 0);
    if (call(0x55A930, {}, kRequestManager) != 0 || m.u32(rec::kSpawned) != 0) {
        const u32 course = call(0x44C8D0, {m.u32(probe + rec::probe::kStageKey)});
        if (m.u32(course + 100 + 4 * type) == 0 && scaling) {
            const u32 race = m.u32(rec::kRivalRace);
            float density = race == 0 ? 0.0f : m.f32(race + 32);
            // A missing race record and a stored density of zero both fall back to the image
            // value, so an unset density does not wipe out the count.
            if (race == 0 || density == 0.0f) density = image_f32(kOne);
            const auto count = static_cast<std::int8_t>(m.u8(d + rec::density::kCount));
            m.put8(d + rec::density::kCount,
                   static_cast<std::uint8_t>(driving::truncate_or((X87(density) * X87(count)).value)));
            // Keeps the division away from zero and negative densities. At density 2 a count of 10
            // becomes 20 and a gap of 30 becomes 15, or the cap if that is lower.
            if (density > 0.0f) {
                const auto gap = static_cast<std::int8_t>(m.u8(d + rec::density::kGap));
                const X87 q = X87(gap) / X87(density);
                const X87 cap(image_f32(kGapCap));
                m.put8(d + rec::density::kGap,
                       static_cast<std::uint8_t>(driving::truncate_or((q < cap ? q : cap).value)));
            }
        }
    }
    for (u32 i = 6; i < 10; ++i) m.put8(d + i, 0);
    m.put8(d + 10, 100);
    return d;
}

u32 T::speed_rec_4f0030(u32 probe, u32 density) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 override_record = m.u32(rec::speed::kOverride);
    // An override record is handed back as it is, and the shared speed record stays untouched.
    if (override_record != 0) return override_record;
    const u32 s = rec::speed::kRecord;
    const u32 mode = m.u32(rec::kGameMode);
    auto words = [&](u32 first, std::initializer_list<std::uint16_t> values) {
        for (std::uint16_t v : values) {
            m.put16(first, v);
            first += 2;
        }
    };
    if (mode == 2 && call(0x45C440, {}) == 14) {
        m.put8(0x84C6FA, 2);
        m.put8(0x84C6FB, 2);
        words(0x84C6F8, {0});
        // These 33 words run from 0x84C6FC up to 0x84C73E, which is 70 bytes past 0x84C6F8, so
        // this path needs no table row.
        words(0x84C6FC, {10, 1, 50, 6, 100, 250, 250, 250, 250, 250, 250, 300, 320, 350, 380, 430, 430, 430, 520,
                         70, 75, 80, 85, 90, 95, 95, 75, 80, 85, 90, 95, 98, 98});
        return s;
    }
    const u32 type = m.u32(probe + rec::probe::kCourseType);
    const std::int32_t position = m.i16(probe + rec::probe::kPosition);
    const u32 rows = rec::speed::kRegions;
    auto row_at = [&](u32 k) { return rows + rec::speed::kBytes * k; };
    if (type == 0) {
        // Row 0 goes in first as the default for a position that no region matches; a matching row
        // then replaces it whole.
        speed_row_copy(m, row_at(0));
        const u32 row = region_row(m, rows, rec::speed::kBytes, rec::speed::kRegionRows, position);
        if (row != 0) speed_row_copy(m, row);
    } else if (position >= 120 && call(0x44BE30, {}) != 0) {
        speed_row_copy(m, row_at(0));
    } else {
        bool open_end = false;
        // Row 4 is copied when any of rows 0 to 4 starts with 0xFFFF. Otherwise nothing is copied,
        // and fields not set below keep their earlier contents.
        for (u32 k = 0; k < 4; ++k) open_end = open_end || m.u16(row_at(k)) == 0xFFFF;
        if (open_end || m.u16(row_at(4)) == 0xFFFF) speed_row_copy(m, row_at(4));
    }
    std::int8_t byte;
    if (density != 0) {
        byte = static_cast<std::int8_t>(m.u8(density + rec::density::kCount));
    } else {
        // This call also rewrites the shared density record, a side effect that callers passing 0
        // have to expect.
        appear_rec_4efb90(probe);
        byte = static_cast<std::int8_t>(m.u8(rec::density::kRecord + rec::density::kCount));
    }
    // The signed count picks the word: a count of 9 gives 10, a count of 10 gives 7.
    m.put16(0x84C6FC, byte < 10 ? 10 : 7);
    const float h = image_f32(mode == 3 || mode == 4 ? kFastScale : kOne);
    m.put16(0x84C714, speed_word(h, image_f32(0x5DA03C)));
    m.put16(0x84C716, speed_word(h, image_f32(0x5DA038)));
    // The game takes 0x5DA038 here too, not the next factor.
    m.put16(0x84C718, speed_word(h, image_f32(0x5DA038)));
    m.put16(0x84C71A, speed_word(h, image_f32(0x5DA040)));
    m.put16(0x84C71C, speed_word(h, image_f32(0x5DA044)));
    m.put16(0x84C71E, speed_word(h, image_f32(0x5DA048)));
    words(0x84C706, {250, 250, 250, 290, 290, 310});
    m.put16(0x84C6FE, 1);
    words(0x84C722, {35, 40, 35, 50, 60, 94});
    words(0x84C730, {70, 75, 75, 93, 95, 97});
    // Has to follow the general writes, because the 8 replaces the 10 or 7 stored in the same word
    // above.
    if (mode == 2) {
        m.put8(0x84C6FA, 10);
        m.put8(0x84C6FB, 10);
        m.put16(0x84C6FC, 8);
    }
    return s;
}

float T::progress_4a6cf0(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    namespace pr = rec::progress;
    for (u32 i = 0; i < pr::kWords; ++i) m.put32(pr::kFirst + 4 * i, 0);
    if (call(0x4A3F80, {car, m.u32(car + rec::car::kRoadIndex)}) == 0) return image_f32(kNoRoad);
    // The projections take their blocks below the fixed words.
    const u32 saved = scratch;
    if (scratch > pr::kFirst) scratch = pr::kFirst;
    m.putf(pr::kPoint, m.f32(car + rec::car::kX));
    m.put32(pr::kPoint + 4, 0);
    m.putf(pr::kPoint + 8, m.f32(car + rec::car::kZ));
    auto foot = [&](u32 start, u32 end, u32 out) {
        // Heights are zeroed in the point, the line and the direction, so slopes do not enter the
        // distances.
        for (u32 c = 0; c < 12; c += 4) m.put32(pr::kLinePoint + c, m.u32(car + start + c));
        m.put32(pr::kLinePoint + 4, 0);
        sub_40efa0(pr::kDirection, car + end, car + start);
        m.put32(pr::kDirection + 4, 0);
        project_449860(out, pr::kPoint, pr::kLinePoint, pr::kDirection);
    };
    foot(rec::car::kLine1, rec::car::kLine1End, pr::kFoot1);
    foot(rec::car::kLine2, rec::car::kLine2End, pr::kFoot2);
    const float c1 = dist_40f140(pr::kPoint, pr::kFoot1).stored();
    const float c2 = dist_40f140(pr::kPoint, pr::kFoot2).stored();
    sub_40efa0(pr::kOffset1, pr::kPoint, pr::kFoot1);
    sub_40efa0(pr::kOffset2, pr::kPoint, pr::kFoot2);
    const X87 position(static_cast<std::int32_t>(m.i16(car + rec::car::kPosition)));
    const bool same_side = dot_40efd0(pr::kOffset1, pr::kOffset2) > X87(0.0);
    scratch = saved;
    const X87 p = same_side ? position - X87(c1) / (X87(c2) - X87(c1)) : position + X87(c1) / (X87(c1) + X87(c2));
    return p.stored();
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

std::uint32_t traffic_appear_rec_4efb90(PcRaceContext& race, std::uint32_t probe) {
    traffic_module::T t(race);
    return t.appear_rec_4efb90(probe);
}

std::uint32_t traffic_speed_rec_4f0030(PcRaceContext& race, std::uint32_t probe, std::uint32_t density) {
    traffic_module::T t(race);
    return t.speed_rec_4f0030(probe, density);
}

float traffic_progress_4a6cf0(PcRaceContext& race, std::uint32_t car) {
    traffic_module::T t(race);
    return t.progress_4a6cf0(car);
}

}  // namespace velora::platform
