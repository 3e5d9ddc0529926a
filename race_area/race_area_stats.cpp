// The player's race statistics: once a frame of a running race, what the
// player's car work shows is counted into the area globals, where the
// ending choice reads it. In the two network modes the routine also keeps
// two bits of the car's network flag byte.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bridge/checked_convert.h"
#include "race/race_area_record.h"
#include "race_area/race_area_local.h"
#include "race_area/race_area_port.h"
#include "race_area/race_area_stage.h"

namespace velora::platform {

namespace {

using race_area_local::bits_float;

using u32 = std::uint32_t;

// kLowest, kReference and kAdvance hold values; the other words count frames and are raised by one
// through add.
constexpr u32 kCrashA = 0x7D3074, kCrashB = 0x7D3078, kEvent1 = 0x7D307C, kEvent0 = 0x7D3080, kEvent6 = 0x7D3084,
              kSurface = 0x7D3088, kLowest = 0x7D308C, kSlide = 0x7D3090, kReference = 0x7D3094,
              kCurve = 0x7D3098, kAdvance = 0x7D309C, kSlipstream = 0x7D30A4;
using race_area_local::kLatch;

// Magnitudes of i16 fields in int, so -32768 has one.
int magnitude(std::int16_t v) { return v < 0 ? -static_cast<int>(v) : static_cast<int>(v); }

void add(PcRaceMemory& m, u32 address) { m.put32(address, m.u32(address) + 1); }

}  // namespace

void race_area_stats_44ede0(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    race_area::Port port(&context, &m);
    const u32 w = m.u32(0x799D18);

    // The unsigned 16-bit cast turns two bounds into one test: magnitudes 6145 to 16383 pass,
    // while 6144 wraps to 65535 and fails.
    const bool drift = m.u32(w + 500) > 99 &&  // 1
                       static_cast<std::uint16_t>(magnitude(m.i16(w + 78)) - 6145) < 10239;
    // The reset stands before the early returns, so it also happens on frames that are not
    // counted.
    if (port.call(0x450130) != 0) port.stats_reset_44ba00();  // 2
    if (m.u32(0x78026C) != 16) return;  // 3
    if ((m.u8(w + 4) & 8) != 0) return;
    if (port.call(0x4556F0) == 0) {  // 4
        // The old flag byte is kept at +4123 before the new one overwrites it.
        m.put8(w + 4123, m.u8(w + 4108));
        m.put8(w + 4108, static_cast<std::uint8_t>(port.call(0x455BD0, {m.u8(w + 16)})));
    }
    // The new byte above drops both bits, so they are set again each frame from the counters until
    // the latch closes. Those counters hold earlier frames, as this frame is counted further down.
    if (const u32 mode = m.u32(0x780258); (mode == 3 || mode == 4) && m.u8(kLatch) == 0) {  // 5
        if (port.both_none(m.u32(0x7D3188))) {
            m.put8(kLatch, 1);
        } else {
            if (m.u32(kCrashA) != 0 || m.u32(kCrashB) != 0) m.put8(w + 4108, m.u8(w + 4108) | 1);
            if ((m.u8(w + 580) & 0x9C) != 0 || m.u32(kEvent0) != 0 || m.u32(kEvent1) != 0)
                m.put8(w + 4108, m.u8(w + 4108) | 2);
        }
    }
    if (m.u32(w + 92) != 0) return;  // 6

    const u32 key = m.u32(w + 104);  // 7
    const u32 record = race_area_record_44c8d0(m, key);
    const std::int32_t reference = record != 0 ? m.i16(m.u32(record + 20) + 124) : 0;
    m.put32(kReference, static_cast<u32>(reference));
    const int position = m.i16(w + 100);
    const int previous = m.i16(w + 396);
    const float threshold = m.f32(0x636BBC);
    const float radius = m.f32(w + 2900);
    // The first 160 positions of the course are left out: a reference of 600 becomes 440, and
    // neither speed, curve nor surface is counted there.
    if (key == 0 && position <= 159) {  // 8
        m.put32(kReference, static_cast<u32>(reference - 160));
    } else {
        const float speed = m.f32(w + 504);  // 9
        if (speed < static_cast<float>(m.i32(kLowest)))
            m.put32(kLowest, static_cast<u32>(driving::truncate_or(speed)));
        // Requiring the position to have grown keeps a standing car from adding frames.
        if (threshold > std::fabs(radius) && position > previous) add(m, kCurve);  // 10
        if (!drift && (m.u8(w + 580) & 0x9C) != 0 && position > previous) add(m, kSurface);  // 11
    }
    m.put32(kAdvance, static_cast<u32>(position - previous));  // 12

    const std::uint8_t flags = m.u8(w + 6);
    if (const u32 crash = m.u32(w + 752); (flags & 8) != 0 || (crash & 1) != 0) {  // 13
        // The kind is bits 2 to 6: a word of 0x15 has bit 0 set and kind 5, so it counts in
        // kCrashB.
        const u32 kind = (crash >> 2) & 31;
        if (kind == 1) add(m, kCrashA);
        if (kind == 2 || kind == 5 || kind == 6 || kind == 12 || kind == 13) add(m, kCrashB);
    }
    if ((flags & 1) != 0) add(m, kEvent0);  // 14
    if ((flags & 2) != 0) add(m, kEvent1);
    if ((flags & 0x40) != 0) add(m, kEvent6);

    // The four words are merged, so a matching bit in one of them is enough.
    const u32 surfaces = m.u32(w + 588) | m.u32(w + 592) | m.u32(w + 596) | m.u32(w + 600);  // 15
    if (threshold > std::fabs(radius) && (flags & 8) == 0 && (surfaces & 0x2003B00) != 0 &&
        (m.u32(w + 680) & 0x10F407C) == 0) {
        const float lateral = m.f32(w + 620);
        // Radius and lateral value must have the same sign; a zero in either counts nothing.
        if ((radius > 0.0f && lateral > 0.0f) || (radius < 0.0f && lateral < 0.0f)) add(m, kSlide);
    }
    // The bit pattern is the float nearest 0.18.
    if (m.f32(w + 3688) > bits_float(0x3E3851EC)) {  // 16
        // A magnitude of 1499 still counts, 1500 does not.
        if (magnitude(m.i16(w + 354)) > 1499) return;
        add(m, kSlipstream);
    }
}

}  // namespace velora::platform
