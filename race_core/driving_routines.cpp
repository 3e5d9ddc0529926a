#include "race_core/driving_routines.h"

#include <stdexcept>


namespace velora::driving {

namespace {

std::uint8_t byte_at(Bytes b, std::size_t offset) { return b.sub(offset, 1).data[0]; }
void put_byte(Bytes b, std::size_t offset, std::uint8_t v) { b.sub(offset, 1).data[0] = v; }
void put16(Bytes b, std::size_t offset, std::uint16_t v) {
    std::uint8_t* p = b.sub(offset, 2).data;
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::uint32_t platform_flag_bit2_44ff10(std::uint32_t w) { return (w >> 2) & 1u; }
std::uint32_t platform_index_value_4505a0(Bytes view, std::uint32_t i) {
    return view.u32(4 * static_cast<std::size_t>(i));
}
std::uint32_t platform_pair_value_450630(Bytes view, std::uint32_t a, std::uint32_t b) {
    return view.u32(16 * static_cast<std::uint64_t>(a) + 4 * static_cast<std::uint64_t>(b));
}
std::uint32_t platform_slot_kind_450750(std::int32_t a, bool f) { return a == (f ? 14 : 4) ? 1u : 0u; }
std::uint32_t platform_counter_lt_60_48b350(std::int32_t n) { return n < 60 ? 1u : 0u; }
std::uint32_t course_nested_marker_44bdb0(bool flag, std::uint32_t a) { return flag ? a : 0u; }
std::uint32_t course_stage_limit_44be00(std::uint32_t a) { return a; }
std::uint32_t course_active_slot_44be10(bool flag, std::uint32_t a) { return flag ? a : 15u; }
std::uint32_t course_primary_ready_44be30(std::int32_t a) { return a > 17 ? 1u : 0u; }
std::uint32_t course_secondary_ready_44be40(std::int32_t a) { return a != 20 ? 1u : 0u; }
std::uint32_t course_type_gate_44be50(bool flag, std::int32_t a, std::int32_t b) {
    return (flag ? b == 20 : a > 9) ? 1u : 0u;
}
std::uint32_t course_index_lookup_44be80(Bytes view, std::int32_t i) {
    if (i < 0) throw std::out_of_range("negative course lookup index");
    return view.u32(i < 66 ? 4 * static_cast<std::size_t>(i) : 0);
}
std::uint32_t course_disp_matrix_choice_44bed0(bool flag) { return flag ? 1u : 0u; }
std::uint32_t course_area_matrix_choice_44bef0(bool flag) { return flag ? 1u : 0u; }
std::uint32_t course_stage_unique_44dc50(bool flag, std::uint32_t a, std::uint32_t b) { return flag ? a : b; }

namespace {
std::uint32_t session_mode(Bytes inputs, std::uint32_t mode) {
    return byte_at(inputs, 0) == 1 && (byte_at(inputs, 1) & 1) != 0 && inputs.u32(4) == mode ? 1u : 0u;
}
}  // namespace

std::uint32_t session_mode4_4962a0(Bytes inputs) { return session_mode(inputs, 4); }
std::uint32_t session_mode6_4962d0(Bytes inputs) { return session_mode(inputs, 6); }
std::uint32_t get_now_thrill_calc_mode_45c440(std::uint32_t mode) { return mode; }
float tcm_nos_speed_45d0e0(float speed) { return speed; }
std::uint32_t race_counter_44fdf0(std::uint32_t n) { return n; }
std::uint32_t get_timeup_counter_44fe40(std::uint32_t n) { return n; }
std::uint32_t get_race_flag0_44fe70(std::uint32_t w) { return w & 1u; }

void set_timeup_counter_44fe30(std::uint32_t& w, std::uint32_t n) { w = n; }
void set_race_flag0_44fe50(std::uint32_t& w, bool flag) { w = (w & ~1u) | (flag ? 1u : 0u); }
void set_race_flag2_44fef0(std::uint32_t& w, bool flag) { w = (w & ~4u) | (flag ? 4u : 0u); }

std::uint8_t game_flag_43f9c0(const PcGameControlGlobals& globals) { return globals.flag; }
void set_game_flag_43f9d0(PcGameControlGlobals& globals, std::uint8_t value) { globals.flag = value; }
std::uint8_t game_state_byte_43f9f0(const PcGameControlGlobals& globals) { return globals.state_byte; }
std::uint32_t game_state_dword_43fa00(const PcGameControlGlobals& globals) { return globals.state_word; }
void set_game_state_dword_43fa10(PcGameControlGlobals& globals, std::uint32_t value) { globals.state_word = value; }

void game_broadcast_43cc20(Bytes block, std::uint32_t v) {
    block.require(68);
    for (std::size_t i = 0; i < 17; ++i) block.put32(4 * i, i == 15 ? 0u : v);
}

void course_clear_service_state_44bf10(PcCourseServiceState& state) {
    for (std::uint8_t& b : state.cleared) b = 0;
}
void course_mark_ready_44c080(PcCourseServiceState& state) { state.ready = 1; }
std::uint8_t course_get_mode_byte_44c090(const PcCourseServiceState& state) { return state.mode; }
void course_set_mode_byte_44c0a0(PcCourseServiceState& state, std::uint8_t value) { state.mode = value; }

void course_copy_snapshot_44c0b0(Bytes destination, Bytes source) {
    const Bytes from = source.sub(0, 120);
    const Bytes to = destination.sub(0, 120);
    for (std::size_t i = 0; i < 120; ++i) to.data[i] = from.data[i];
}

void platform_ghost_route_4671d0(Bytes car, Bytes inputs, Bytes state) {
    const std::uint32_t mode = inputs.u32(0);
    if (mode != 16 && mode != 18) return;
    const bool session = byte_at(inputs, 8) == 1 && (byte_at(inputs, 9) & 1) != 0 && inputs.u32(12) == 4;
    if (inputs.u32(4) != 7 && !session) return;
    if (inputs.i16(16) <= 60) {
        put_byte(state, 14, 1);
        if ((byte_at(inputs, 18) & 0xF) == 0) {
            put_byte(state, 20, 1);
            state.put32(16, inputs.i32(20) < 60 ? 1u : 0u);
        }
        return;
    }
    state.put32(0, 288);
    state.put32(4, 288);
    state.put32(8, 0);
    put_byte(state, 12, byte_at(car, 17));
    put_byte(state, 13, byte_at(car, 18));
}

namespace {

constexpr std::size_t kGhostSlotBytes = 4052;

Bytes ghost_slot(Bytes records, std::int32_t t) {
    if (t < 0) throw std::out_of_range("platform ghost record slot");
    return records.sub(kGhostSlotBytes * static_cast<std::size_t>(t), kGhostSlotBytes);
}

void ghost_common_write(Bytes records, Bytes words, Bytes entries, Bytes state, std::int32_t t, std::int32_t k) {
    const Bytes slot = ghost_slot(records, t);
    const std::size_t ti = static_cast<std::size_t>(t);
    if (state.u32(0) == 1) {
        const char tag[4] = {'Q', 'H', 'O', 'T'};
        for (std::size_t i = 0; i < 4; ++i) slot.data[i] = static_cast<std::uint8_t>(tag[i]);
        slot.put32(12, state.u32(4));
        slot.put32(4, words.u32(4 * ti));
    }
    const Bytes entry = entries.sub(16 * ti, 16);
    slot.put32(20, entry.u32(0));
    slot.put32(24, entry.u32(4));
    slot.put32(28, entry.u32(8));
    slot.put32(32, words.u32(4 * ti));
    if (t == k) slot.put32(28, words.u32(4 * ti));
    state.put32(0, 1);
    state.put32(4, 0);
    state.put32(8, 0);
    for (std::size_t o : {12u, 16u, 20u}) state.put32(o, 0xC7C34FFFu);
    put16(state, 24, 0);
}

}  // namespace

void platform_ghost_record_47f780(Bytes car, Bytes records, Bytes words, Bytes entries, Bytes inputs, Bytes state) {
    const std::int32_t s = inputs.i32(0);
    const std::int32_t k = byte_at(inputs, 24) != 0 ? 14 : 4;
    if (inputs.u32(4) != 16 || inputs.u32(8) != 0) return;
    if ((inputs.u32(16) & 4) != 0) {
        ghost_slot(records, s).put32(8, inputs.u32(20));
        ghost_common_write(records, words, entries, state, s, k);
        return;
    }
    if ((byte_at(inputs, 12) & 1) != 0) {
        const Bytes slot = ghost_slot(records, s);
        if (s == k) slot.put32(16, inputs.u32(28));
        put_byte(slot, 47, byte_at(car, 104));
        ghost_common_write(records, words, entries, state, s - 1, k);
    }
    if (inputs.i16(26) <= 60) {
        put_byte(state, 26, 1);
        put_byte(state, 28, 1);
    } else {
        put_byte(state, 27, 1);
    }
}

}  // namespace velora::driving

namespace velora::platform {

void set_game_state_byte_43f9e0(PcGameControlGlobals& globals, unsigned char value) { globals.state_byte = value; }

}  // namespace velora::platform
