// The race area event's own routines over the area globals (0x7D2D80) and
// the records they point to: init and destroy, the sky queries, the fade,
// the stage geometry load and the ending choice. The stage state machine
// lives beside them in race_area_control.cpp.
#include "race_area/race_area_stage.h"

#include "race_area/race_area_local.h"
#include "race_area/race_area_port.h"
#include "vehicle/course_environment.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using race_area::Port;

constexpr u32 kAreaState = 0x7D2E80;
constexpr u32 kStepState = 0x7D2E88;
using race_area_local::kObjectState;
using race_area_local::kCurrent;
using race_area_local::kLeft;
constexpr u32 kStart = 0x7D30A8;
constexpr u32 kFadeFactor = 0x7D3184;
constexpr u32 kFadeStart = 0x7D2E6C;
using race_area_local::kPlayMode;
constexpr u32 kResourceRows = 0x5D4FD8;

u32 layout_of(const PcRaceMemory& m, u32 record) { return m.u32(record + 20); }

// The transition of the current stage as the environment's queries read
// it: the flags byte of event slot 390 and the layout's sky timing record.
driving::PcEnvironmentTransition sky_transition(const PcRaceMemory& m) {
    driving::PcEnvironmentTransition t;
    // The tag is a byte in a table with one byte per event.
    t.tag = m.u8(0x79FB48 + 390);
    const u32 timing = m.u32(layout_of(m, m.u32(kCurrent)) + 88);
    // The view is set when the low two bits of the tag are exactly 2 and a timing record exists:
    // tag 6 passes, tag 3 does not. Otherwise the view keeps its default.
    if ((t.tag & 3) == 2 && timing != 0) t.view = m.bytes(timing, 3);
    return t;
}

}  // namespace

void race_area_init_44cb00(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    // The stage step in race_area_step.cpp runs while the area state is 20, and there sub-state 20
    // is the idle one, so the step begins by waiting.
    m.put32(kAreaState, 20);  // 1
    m.put32(kStepState, 20);
    m.put32(kObjectState, 20);
    // Current and left both name the start record, so a sky query for the previous stage finds a
    // record before the first stage change.
    m.put32(kCurrent, kStart);  // 2
    m.put32(kLeft, kStart);
    const u32 key = m.u32(kStart + 4);  // 3
    m.put32(0x7D2E5C, 15);
    m.put32(0x7D33AC, race_area_value_44c940(m, key));
    // e is the layout of the start record, f its load record for the stage ahead. The globals
    // filled from f are rewritten by the stage step when it moves on.
    const u32 e = m.u32(kStart + 20);  // 4
    const u32 f = m.u32(kStart + 24);
    m.put32(0x7D2E90, m.u32(e + 4));
    m.put32(0x7D2E8C, m.u32(e + 0));
    m.put32(0x7D2E78, m.u32(f + 4));
    m.put32(0x7D3174, m.u32(f + 0));
    m.put32(0x7D3060, m.u32(e + 56));
    m.put32(0x7D31E0, m.u32(f + 56));
    m.put32(0x7D31E4, m.u32(e + 96));
    m.put32(0x7D2E60, m.u32(f + 96));
    m.put32(0x7D2E58, m.u32(e + 68));
    m.put32(0x7D3064, 0);
    m.put8(0x7D31D0, 0);
    port.sky_objects_44c4b0();  // 5
    port.weather_44bd50();
    port.call(0x46FC30, {1});  // 6
    port.stats_reset_44ba00();  // 7
    // A factor of 1 means no fade. The start of -1 further down marks that no start distance has
    // been taken yet.
    m.putf(kFadeFactor, 1.0f);  // 8
    m.put32(0x7D2E84, 0);
    m.put32(0x7D305C, 0);
    m.put32(0x7D33C8, 0);
    m.put32(0x7D33CC, 0);
    m.putf(kFadeStart, -1.0f);
    m.put32(0x7D31D4, m.u32(e + 120));
    // Rows are 16 bytes apart and the first word is used: kind 3 reads 0x5D5008.
    m.put32(0x7D3170, m.u32(kResourceRows + 16 * port.kind(m.u32(kStart + 36))));  // 9
    u32 second = 66;  // 10
    // Row 66 stays when both calls return non-zero. If the first returns 0, the second is not
    // made.
    if (!(port.byte_call(0x48B310) && port.byte_call(0x48B350))) second = port.kind(m.u32(kStart + 40));
    m.put32(0x7D31D8, m.u32(kResourceRows + 16 * second));
    port.stage_tables_44ca00();  // 11
}

// With the current record cleared, the sky id query for the current stage answers with 0xFFFFFFFF
// ids.
void race_area_destroy_44b7f0(PcRaceContext& context) { context.memory.put32(kCurrent, 0); }

std::int16_t race_area_sky_time_44c610(const PcRaceMemory& memory) {
    return static_cast<std::int16_t>(driving::environment_trigger_44c610(sky_transition(memory)));
}

std::uint8_t race_area_sky_steps_44c640(const PcRaceMemory& memory) {
    return static_cast<std::uint8_t>(driving::environment_duration_44c640(sky_transition(memory)));
}

void race_area_sky_ids_44c420(PcRaceContext& context, u32 out, u32 previous) {
    PcRaceMemory& m = context.memory;
    const u32 record = m.u32(previous != 0 ? kLeft : kCurrent);
    // Without a record just the words at +4 and +8 are set to 0xFFFFFFFF; those at +12 and +16
    // keep what they held. The word at +0 is left alone in both branches.
    if (record == 0) {
        m.put32(out + 4, 0xFFFFFFFF);
        m.put32(out + 8, 0xFFFFFFFF);
    } else {
        const u32 layout = layout_of(m, record);
        const bool resident = Port(&context, &m).call(0x448820, {m.u32(layout + 68)}) == 1;
        // The order is not ascending: the word at out + 16 comes from layout + 72, in front of the
        // other three.
        const u32 from[4] = {76, 80, 84, 72};
        for (u32 i = 0; i < 4; ++i) m.put32(out + 4 + 4 * i, resident ? m.u32(layout + from[i]) : 0xFFFFFFFF);
    }
    m.put32(out + 20, 0);
    m.put32(out + 24, 0);
}

u32 race_area_fade_44c530(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    const u32 work = m.u32(0x799D18);
    const std::int16_t position = m.i16(work + 100);
    // Past the fade's range, or with a non-zero-less word at work + 92, the factor is 1 and the
    // fade is over. Positions 133 to 239 are left for the distance-based part.
    if (m.u32(work + 92) == 0 || position >= 240) {  // 1
        m.putf(kFadeFactor, 1.0f);
        return 0;
    }
    // Until position 132 the factor is held at 0 and the start is reset, so that the next part
    // takes a fresh start distance.
    if (position <= 132) {  // 2
        m.putf(kFadeFactor, 0.0f);
        m.putf(kFadeStart, -1.0f);
        return 1;
    }
    float start = m.f32(kFadeStart);  // 3
    const float distance = m.f32(work + 688);
    // The first frame past position 132 takes its own distance as the start, so it moves 0 and
    // yields a factor of 0.
    if (start < 0.0f) {
        start = distance;
        m.putf(kFadeStart, start);
    }
    const u32 mode = m.u32(kPlayMode);  // 4
    // With start 0.30 and distance 0.34 the factor is 0.04 / 0.08 = 0.5 in modes 3 and 4, and 0.04
    // / 0.2 = 0.2 in the others.
    const float length = mode == 3 || mode == 4 ? 0.08f : 0.2f;
    const float moved = distance - start;
    const float f = moved / length;
    m.putf(kFadeFactor, f);
    // A distance below the start gives a negative factor. It is held at 0 and the fade keeps
    // running.
    if (f < 0.0f) {  // 5
        m.putf(kFadeFactor, 0.0f);
        return 1;
    }
    if (f > 1.0f) {
        m.putf(kFadeFactor, 1.0f);
        return 0;
    }
    return 1;
}

// The load itself is the scene owner's one body of 0x44C310, reached
// through the call service; the slot's guest words follow it.
u32 race_area_geometry_load_44c310(PcRaceContext& context, u32 file, u32 slot) {
    PcRaceMemory& m = context.memory;
    // `slot` has to be 0 or 1: the handle word of a slot 2 would be 0x7D2E6C, the fade start.
    const u32 status = 0x7D2E70 + 4 * slot;
    const u32 handle = 0x7D2E64 + 4 * slot;
    // Status 0 is not begun, 1 is under way and 2 is settled. A settled slot returns 0 without a
    // call until its status word is reset.
    switch (m.u32(status)) {
    case 0:
        if (file == 0) {
            m.put32(status, 2);
            return 0;
        }
        [[fallthrough]];
    case 1:
        // A non-zero answer stores status 1, so the next call comes straight back here.
        if (Port(&context, &m).call(0x44C310, {file, slot}) != 0) {
            m.put32(status, 1);
            return 1;
        }
        m.put32(handle, 0);
        m.put32(status, 2);
        return 0;
    default:
        return 0;
    }
}

// The tests run from the worst outcome on and the first match decides, so their order is part of
// the result.
std::int32_t race_area_ending_44d410(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    const std::int32_t forced = m.i32(0x6368C4);  // 1
    if (forced != -1) return forced;
    const u32 mode = m.u32(kPlayMode);
    const u32 p = race_area_value_44c940(m, m.u32(m.u32(0x799D18) + 104));
    if (mode == 3 || mode == 4) {  // 2
        const std::int32_t a = static_cast<std::int32_t>(port.call(0x455B80, {p}));
        const std::int32_t b = static_cast<std::int32_t>(port.call(0x455BA0, {p}));
        // Both values count from 1. The pair 1 and 1 gives index 8, address 0x6366B8, which is
        // also where the rows of the other modes begin.
        if (a < 1 || b < 1) return -1;
        // Unsigned 32-bit, so a large count meets the map's bounds check
        // instead of overflowing.
        const u32 index = 7u * static_cast<u32>(a) + static_cast<u32>(b);
        return m.i32(0x636698 + 4u * index);
    }
    // A row has seven words, columns 0 to 6: mode 1 starts at 0x6366D4.
    const u32 row = 0x6366B8 + 28 * mode;  // 3
    auto r = [&](u32 column) { return m.i32(row + 4 * column); };
    if (m.u32(0x7D3074) != 0 || m.u32(0x7D3078) != 0) return r(0);
    if (m.u32(0x7D307C) != 0) return r(1);
    // Frames off the surface over the reference: 12 of 200 give 0.06 and go on, 20 of 200 give 0.1
    // and end in column 1.
    const float x = static_cast<float>(m.i32(0x7D3088)) / static_cast<float>(m.i32(0x7D3094));
    if (x >= 0.1f) return r(1);
    const std::int32_t slides = m.i32(0x7D3090);
    const std::int32_t lowest = m.i32(0x7D308C);
    const std::int32_t slipstream = m.i32(0x7D30A4);
    if (mode == 0) {
        // The negated comparison also catches a NaN from 0 / 0, which the >= test above lets
        // through.
        if (!(x < 0.1f) || slides == 0) return r(2);
        if (lowest <= 259) return r(3);
        if (lowest <= 274 || slides <= 59) return r(4);
        if (p == 0) return r(4);
        const u32 i = port.call(0x450630, {p, 2});
        const u32 j = port.call(0x47FBD0, {p, 2, 0});
        const u32 k = port.call(0x47FBD0, {p, 2, 1});
        // The unsigned differences are read as signed. With i = 100, j = 120 and k = 110 both are
        // negative, giving column 6; k = 90 gives column 5.
        if (static_cast<std::int32_t>(i - j) < 0) return static_cast<std::int32_t>(i - k) < 0 ? r(6) : r(5);
        return r(5);
    }
    if (mode == 1) {
        if (x != 0.0f) return r(2);
        if (m.u32(0x7D3080) != 0 || m.u32(0x7D3084) != 0) return r(3);
        if (slipstream <= 599 || p == 0) return r(4);
        return lowest < 275 ? r(5) : r(6);
    }
    if (x != 0.0f) return r(2);
    if (m.u32(0x7D3080) != 0) return r(3);
    const u32 six = m.u32(0x7D3084);
    if (six >= 60) return r(4);
    // The columns do not rise with the tests here: fewer than 300 slipstream frames fall back to
    // column 2, even when `six` is 0.
    if (slipstream <= 299) return r(2);
    return six == 0 ? r(6) : r(5);
}

}  // namespace velora::platform
