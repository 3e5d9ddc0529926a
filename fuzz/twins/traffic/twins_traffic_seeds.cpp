// The seeds of the traffic differential target (twins_traffic_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The traffic twins' LAN car tick (byte 0 0xFA; fuzz/twins/traffic/twins_traffic_lan_cars.h):
// the car on its prediction, far behind it and past it, a slow car whose
// step is held, the predicted place off the road, a state taken at once, an
// older state and none, the car moved off the lane, a second course type,
// no probe hint, and a zero blend and margin.
void traffic_lan_car_tick_seeds(const std::string& folder) {
    struct Tick {
        const char* name;
        std::uint8_t flags;
        std::int8_t x, z, speed;
        std::uint8_t blend, margin, type, hint;
        // The car's vertical velocity step, and raw words laid by the ops
        // (the field's index, the float).
        std::int8_t vy = 0;
        std::vector<std::pair<int, float>> ops = {};
        std::uint8_t model = 0;
    };
    for (const Tick& t : {Tick{"lan_tick_on_the_road", 0, 0, 0, 0, 25, 8, 0, 0},
                          // A model with no wheel-spin divisor (past the
                          // eight that turn their wheels): the spin is out of
                          // range and turns nothing.
                          Tick{"lan_tick_model_without_a_wheel_divisor", 0, 0, 0, 0, 25, 8, 0, 0, 0, {}, 9},
                          // Off the lane, and off the road, with no state to
                          // follow.
                          Tick{"lan_tick_moved_off_lane_no_state", 8, 127, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_predicted_off_road_no_state", 9, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_on_the_prediction", 0, 0, 2, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_far_behind", 0, 0, -20, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_prediction_behind", 0, 0, 40, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_slow_car_held", 0, 0, -20, -120, 25, 8, 0, 0},
                          Tick{"lan_tick_predicted_off_road", 1, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_state_at_once", 2, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_older_state", 4, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_no_state", 8, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_moved_off_lane", 0, 127, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_second_course_type", 0, 0, 0, 0, 25, 8, 1, 0},
                          Tick{"lan_tick_no_hint", 0, 0, 0, 0, 25, 8, 0, 0xFF},
                          Tick{"lan_tick_no_blend_no_margin", 0, 0, -20, 0, 0, 0, 0, 0},
                          // Both step limits below zero (blends of 3,
                          // margins of -2): a part with no length is
                          // scaled by its negative limit.
                          Tick{"lan_tick_on_the_prediction_limits_below_zero", 0, 0, 2, 0, 25, 8, 0, 0, 4,
                               {{22, 3.0f}, {23, -2.0f}, {24, 3.0f}, {25, -2.0f}}},
                          // A step of 11 + 2^-20 over a previous speed of
                          // 2^-21 exceeds it by the margin 11 exactly (the
                          // ties round to even), which does not hold it.
                          Tick{"lan_tick_step_over_the_speed_by_the_margin", 0, 0, 0, 0, 25, 8, 0, 0, 0,
                               {{2, 0.0f}, {14, 11.0f + 0x1p-20f}, {5, 0x1p-21f}, {23, 11.0f}}}}) {
        std::vector<std::uint8_t> v(24, 0);
        v[0] = 0xFA;
        v[1] = t.flags;
        v[2] = static_cast<std::uint8_t>(t.x);
        v[3] = static_cast<std::uint8_t>(t.z);
        v[8] = static_cast<std::uint8_t>(t.speed);
        v[14] = t.blend, v[15] = t.margin, v[16] = 128, v[17] = 32;
        v[20] = t.type, v[21] = t.hint;
        v[18] = t.model;
        v[7] = static_cast<std::uint8_t>(t.vy);
        for (const auto& [field, value] : t.ops) {
            v.push_back(static_cast<std::uint8_t>(field));
            const std::uint32_t w = std::bit_cast<std::uint32_t>(value);
            for (int b = 0; b < 4; ++b) v.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
        }
        write(folder, "twins_traffic_fuzz", t.name, v, false);
    }
}

// The traffic twins' race-entry rows (fuzz/twins/traffic/twins_traffic_fuzz.cpp): the
// shared-version row 0x4568E0 given a value's address inside the native
// runtime's scratch stack, which the fixture does not map.
void traffic_entry_value_in_the_scratch_stack_seeds(const std::string& folder) {
    write(folder, "twins_traffic_fuzz", "shared_version_into_a_frame_word",
          {0xE0, 0x66, 0xFB, 0xD0, 0x8E, 0x29, 0x28, 0xFC, 0x7F, 0x00, 0x00, 0x89, 0xF0}, false);
}

// The traffic twins' LAN car start (byte 0 0xFB; fuzz/twins/traffic/twins_traffic_lan_start.h):
// a LAN race on its grid slot and, without the grid flag, on the first
// record, mirrored for start sides 0 and 2, a slot past the eight grid
// records, outside a LAN race on the fixed start, models with one and two
// collision bodies, the queue's last entry, a class flag and variant word,
// the player's racer index and the last, and a start off the lane whose
// placement is refused.
void traffic_lan_car_start_seeds(const std::string& folder) {
    struct Start {
        const char* name;
        std::uint8_t grid, mode, side, slot, model, next, filled, cls;
        std::int8_t x, z;
        std::uint8_t index;
    };
    for (const Start& t : {Start{"lan_start_grid_slot", 1, 4, 1, 2, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_no_grid_flag", 0, 4, 1, 2, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_mirrored_side_0", 1, 4, 0, 3, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_mirrored_side_2", 1, 4, 2, 1, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_slot_past_the_grid", 1, 4, 3, 9, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_outside_lan_race", 1, 3, 0, 2, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_model_one_body", 1, 4, 1, 4, 0, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_model_two_bodies", 1, 4, 1, 6, 11, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_last_model_last_entry", 1, 4, 1, 7, 29, 15, 0, 1, 0, 0, 1},
                           Start{"lan_start_player_index", 1, 4, 1, 0, 5, 1, 3, 0, 0, 0, 0},
                           Start{"lan_start_last_index", 1, 4, 1, 5, 5, 1, 3, 0, 0, -16, 7},
                           Start{"lan_start_placement_refused", 1, 4, 1, 2, 5, 1, 3, 0, 127, 0, 1},
                           Start{"lan_start_fixed_off_the_lane", 0, 2, 1, 0, 5, 1, 3, 0, 0, 100, 1}}) {
        std::vector<std::uint8_t> v(16, 0);
        v[0] = 0xFB;
        v[1] = t.grid, v[2] = t.mode, v[3] = t.side, v[4] = t.slot, v[5] = t.model;
        v[6] = t.next, v[7] = t.filled, v[8] = t.cls;
        v[9] = t.cls != 0 ? 0x34 : 0, v[10] = t.cls != 0 ? 0x12 : 0;
        v[11] = static_cast<std::uint8_t>(t.x), v[12] = static_cast<std::uint8_t>(t.z);
        v[14] = t.index;
        write(folder, "twins_traffic_fuzz", t.name, v, false);
    }
}

// The traffic twins' LAN contact pass (byte 0 0): two passes whose contact
// records' last corner entry (which the record's clear leaves) is copied out
// of the translation's frame; run one after the other in one process, the
// one met the frame words the other left on the guest stack, in either order.
void traffic_contact_pass_frame_seeds(const std::string& folder) {
    // A pass alone, whose contact record's last corner entry was copied out
    // of the translation's frame over the guest stack as the rig had left it
    // (a byte 0xCD where the native frame holds 0).
    write(folder, "twins_traffic_fuzz", "pass_frame_over_the_stack_as_the_rig_left_it",
          hex_bytes("0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
                    "00000000000000000000000000fc00000000000000000400000000000000000000000000010061ff0000000000e60300"
                    "00000000000300000000000000000000003601000000000000000000000000000000000400000000f600000000005777"
                    "7777770000000012000000000000000000000000000000000000000000000000000000000000000000000400000000f6"
                    "00000000005777777777000000001200000000000000000000000000000000000000000000000000000000000000ff01"
                    "000000000000000000000076"),
          false);
    write(folder, "twins_traffic_fuzz", "pass_frame_after_a_pass_first",
          hex_bytes("0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
                    "000000000000004200000002000000000000000000000400000000000000000000000000010061ff0000000000e60300"
                    "00000000000300000000000000000000003601000000000000000000000000000000000400000000f600000000005777"
                    "777777000000001200106300ffffffffffff01000000000000000000000076"),
          false);
    write(folder, "twins_traffic_fuzz", "pass_frame_after_a_pass_second",
          hex_bytes("0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
                    "000000000000004200000002000000000000000000000400000000000000000000000000010061ff0000000000e60300"
                    "000000000003000000000000000000000035010000000000000000000000000000000004000000000000000000005777"
                    "777777000000001200106300bfffffffffff010000000000000000000000000000020000000000000000000000000000"
                    "00000000000000000000010061ff0000000000e603000000000000030000000000000000000000300100000000000000"
                    "00000000000000000000000000000000000000000077777757770000001200106300ffffffffffff0000000000000000"
                    "0000000000016a3063786178626976"),
          false);
}

// The traffic twins' collision pass and contact helpers (fuzz/twins/traffic/twins_traffic_fuzz.cpp)
// at the states the cars' records leave unlaid, laid by pokes past the
// eight records: two cars of one box each closing along z (car 0 at z 0
// moving +s, car 1 at z 1.5 moving -s), each watching no partner (410)
// and with no face code on its box's first contact entry (-1), then each
// case's pokes. Car 0 is the player's slot 8, car 1 slot 9; a helper's first
// car is car 0, its second car 1.
void traffic_closing_pair_seeds(const std::string& folder) {
    struct Poke {
        std::uint8_t kind, car;
        std::uint16_t place;
        std::uint32_t value;
    };
    const auto W = [](std::uint8_t car, std::uint16_t at, std::uint32_t v) { return Poke{0, car, at, v}; };
    const auto F = [](std::uint8_t car, std::uint16_t at, float v) {
        return Poke{0, car, at, std::bit_cast<std::uint32_t>(v)};
    };
    const auto B = [](std::uint8_t car, std::uint16_t at, std::uint8_t v) { return Poke{1, car, at, v}; };
    // The guest words and the rig's answers, as the target numbers them.
    enum : std::uint16_t { kCourseSet, kSectionMode, kContactFlag, kPushFlag, kDistanceRow, kKindLight, kLane1Sections = 13 };
    enum : std::uint16_t { kCalcMode, kSession, kMainEnd, kTrace, kSection, kBranch };
    const auto G = [](std::uint16_t word, std::uint32_t v) { return Poke{2, 0, word, v}; };
    const auto K = [](std::uint16_t knob, std::uint32_t v) { return Poke{3, 0, knob, v}; };
    // The cars' records as the pass lays them (a record's word i goes to
    // the work field the target's table names).
    const auto records = [](std::uint8_t variant, float s) {
        std::vector<std::uint8_t> d(8 + 224 * 8, 0);
        const auto put32 = [&d](std::size_t at, std::uint32_t v) { std::memcpy(d.data() + at, &v, 4); };
        const auto putf = [&d](std::size_t at, float v) { std::memcpy(d.data() + at, &v, 4); };
        put32(0, 2u | (16u << 8) | (std::uint32_t{variant} << 16));
        put32(4, 3);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::size_t car = 8 + 224 * k;
            put32(car + 0, 1);                                   // +4 flags
            put32(car + 8, k);                                   // +16 participant, model 0
            putf(car + 20, 1.5f * static_cast<float>(k));        // +28 position z
            putf(car + 32, k == 0 ? s : -s);                     // +40 velocity z
            putf(car + 52, 4.0f * static_cast<float>(k));        // +372 previous z
            putf(car + 64, 0.5f);                                // +452 speed
            putf(car + 88, 1.0f);                                // +768 ranking
            put32(car + 104, 1u << 8);                           // +821 one box
            put32(car + 120, 410);                               // +3168 watching no partner
            putf(car + 144, 1.0f), putf(car + 148, 1.0f), putf(car + 152, 2.0f);   // x max, height, z max
            putf(car + 156, -1.0f), putf(car + 160, -2.0f), putf(car + 164, 2.5f);  // x min, z min, radius
            put32(car + 176, 0xFFFFFFFFu);                       // +888 no face code
        }
        return d;
    };
    const auto with_pokes = [](std::vector<std::uint8_t> v, std::size_t at, const std::vector<Poke>& pokes) {
        v.resize(at, 0);
        for (const Poke& p : pokes) {
            const std::uint8_t b[8] = {p.kind, p.car, static_cast<std::uint8_t>(p.place), static_cast<std::uint8_t>(p.place >> 8),
                                       static_cast<std::uint8_t>(p.value), static_cast<std::uint8_t>(p.value >> 8),
                                       static_cast<std::uint8_t>(p.value >> 16), static_cast<std::uint8_t>(p.value >> 24)};
            v.insert(v.end(), b, b + 8);
        }
        return v;
    };
    // Car 0's first box's second group with no face code (as the record's
    // clear leaves it), so that the contact side finds no entry there.
    const auto no_second_group = [&W](std::vector<Poke> p) {
        for (const std::uint16_t at : {1100, 1152, 1204, 1256}) p.push_back(W(0, at, 0xFFFFFFFFu));
        return p;
    };
    struct Case {
        const char* name;
        std::uint8_t pick;  // byte 0: 0 the pass, 0xA0 on a contact helper
        std::uint8_t variant, groups;
        float s;  // each car's speed along z, toward the other
        std::vector<Poke> pokes;
    };
    constexpr std::uint8_t kSide = 0xA0, kReplace = 0xA5, kExchange = 0xA6, kExchangeHeld = 0xA7, kRivalSound = 0xA8,
                           kSound = 0xA9, kBoxes = 0xAA, kDriven = 0xAB, kRival = 0xAC;
    const Case cases[] = {
        // The driven car's reaction 0x4F6FE0: the network hold, the repeat,
        // the releases, the interlocks, the push and the full grading.
        {"driven_hold_without_a_session", kDriven, 4, 0, 0.5f, {W(0, 4144, 1)}},
        {"driven_hold_in_thrill_mode", kDriven, 4, 0, 0.5f, {W(0, 4144, 1), K(kCalcMode, 20)}},
        {"driven_hold_in_a_session", kDriven, 4, 0, 0.5f, {W(0, 4144, 1), K(kSession, 1), G(kContactFlag, 1)}},
        {"driven_hold_session_without_contact_flag", kDriven, 4, 0, 0.5f, {W(0, 4144, 1), K(kSession, 1)}},
        {"driven_repeat", kDriven, 4, 0, 0.5f, {W(0, 3488, 9), B(0, 3492, 5)}},
        {"driven_repeat_timer_negative", kDriven, 4, 0, 0.5f, {W(0, 3488, 9), B(0, 3492, 0x80)}},
        {"driven_release_hit_state_18", kDriven, 4, 0, 0.5f, {W(1, 2904, 18)}},
        {"driven_release_gate_a", kDriven, 4, 0, 0.5f, {F(1, 712, 6.0f)}},
        {"driven_release_gate_b", kDriven, 4, 0, 0.5f, {F(1, 760, 6.0f)}},
        {"driven_thrill_mode", kDriven, 2, 0, 0.5f, {K(kCalcMode, 20)}},
        {"driven_thrill_mode_calc_other", kDriven, 2, 0, 0.5f, {K(kCalcMode, 19)}},
        {"driven_thrill_push_class_3", kDriven, 2, 0, 0.5f, {K(kCalcMode, 20), W(1, 804, 3)}},
        {"driven_session_push_flag", kDriven, 4, 0, 0.5f,
         {K(kSession, 1), G(kContactFlag, 1), G(kPushFlag, 1)}},
        {"driven_session_no_push_flag", kDriven, 4, 0, 0.5f, {K(kSession, 1), G(kContactFlag, 1)}},
        {"driven_corner_3", kDriven, 4, 0, 0.5f, {W(0, 1312, 1)}},
        {"driven_a_face_2_entry_0", kDriven, 4, 0, 0.5f, {W(0, 888, 2)}},
        {"driven_a_face_0_entry_1", kDriven, 4, 0, 0.5f, {W(0, 940, 0)}},
        {"driven_a_face_1_entry_1", kDriven, 4, 0, 0.5f, {W(0, 940, 1)}},
        {"driven_a_face_2_entry_2", kDriven, 4, 0, 0.5f, {W(0, 992, 2)}},
        {"driven_b_face_2_far_entry_0", kDriven, 4, 0, 0.5f, {W(1, 888, 2), F(1, 892, 0.25f)}},
        {"driven_b_face_1_entry_1", kDriven, 4, 0, 0.5f, {W(1, 940, 1)}},
        {"driven_b_face_0_far_entry_1", kDriven, 4, 0, 0.5f, {W(1, 940, 0), F(1, 944, 0.25f)}},
        {"driven_b_face_2_near_entry_2", kDriven, 4, 0, 0.5f, {W(1, 992, 2), F(1, 996, 0.0f)}},
        {"driven_b_body_class_1", kDriven, 4, 0, 0.5f, {W(1, 800, 1)}},
        {"driven_b_body_class_1_a_face_1", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(0, 888, 1)}},
        {"driven_b_body_class_1_b_face_0", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(1, 888, 0)}},
        {"driven_b_body_class_1_b_face_2", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(1, 888, 2)}},
        {"driven_b_body_class_1_b_face_3", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(1, 888, 3)}},
        {"driven_a_gate_a", kDriven, 4, 0, 0.5f, {F(0, 712, 6.0f)}},
        {"driven_a_face_3", kDriven, 4, 0, 0.5f, {W(0, 888, 3)}},
        {"driven_b_flags_3", kDriven, 4, 0, 0.5f, {W(1, 4, 3)}},
        {"driven_impact_gate", kDriven, 4, 0, 0.5f, {F(0, 3508, 0.75f)}},
        {"driven_impact_gate_thrill", kDriven, 2, 0, 0.5f, {F(0, 3508, 0.75f), K(kCalcMode, 20)}},
        {"driven_impact_gate_session", kDriven, 4, 0, 0.5f, {F(0, 3508, 0.75f), K(kSession, 1), G(kContactFlag, 1)}},
        {"driven_b_gate_a_above_zero", kDriven, 4, 0, 0.5f, {F(1, 712, 0.25f)}},
        {"driven_grade_2", kDriven, 4, 0, 0.5f, {}},
        {"driven_grade_2_variant_3", kDriven, 3, 0, 0.5f, {}},
        {"driven_grade_2_variant_1", kDriven, 1, 0, 0.5f, {}},
        {"driven_moving_away", kDriven, 4, 0, 0.5f, {F(0, 40, -0.5f)}},
        {"driven_fast_grade_1", kDriven, 4, 0, 5.0f, {}},
        {"driven_fast_grade_1_no_side_entry", kDriven, 4, 0, 5.0f, no_second_group({})},
        {"driven_thrill_push_top_bit_class", kDriven, 2, 0, 0.5f, {K(kCalcMode, 20), W(1, 804, 0x80000001u)}},
        {"driven_fast_corner_1", kDriven, 4, 0, 5.0f, {W(0, 1304, 1)}},
        {"driven_fast_no_trace_ending", kDriven, 4, 0, 5.0f, {K(kTrace, 2)}},
        {"driven_fast_trace_ending_1", kDriven, 4, 0, 5.0f, {K(kTrace, 1)}},
        {"driven_a_at_the_hard_speed", kDriven, 4, 0, 0.5f, {F(0, 452, 8.0f)}},
        {"driven_b_body_class_3_hard_speed", kDriven, 4, 0, 0.5f, {F(0, 452, 8.0f), W(1, 800, 3)}},
        {"driven_grade_3_side_value_negative", kDriven, 4, 0, 0.5f, {W(1, 2904, 18), F(1, 620, -1.0f)}},
        {"driven_b_bit_19_slow", kDriven, 4, 0, 0.5f, {W(1, 4, 0x80001)}},
        {"driven_b_bit_19_fast", kDriven, 4, 0, 5.0f, {W(1, 4, 0x80001)}},
        // The rival car's reaction 0x4F76E0.
        {"rival_gate_a", kRival, 4, 0, 0.5f, {F(0, 712, 6.0f)}},
        {"rival_gate_b", kRival, 4, 0, 0.5f, {F(0, 760, 6.0f)}},
        {"rival_hit_word_1a", kRival, 4, 0, 0.5f, {W(0, 752, 0x1A)}},
        {"rival_running_contact", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9)}},
        {"rival_state_18", kRival, 4, 0, 0.5f, {W(0, 2908, 18)}},
        {"rival_state_18_no_side_entry", kRival, 4, 0, 0.5f, no_second_group({W(0, 2908, 18)})},
        {"rival_state_18_corner_0", kRival, 4, 0, 0.5f, no_second_group({W(0, 2908, 18), W(0, 1300, 1)})},
        {"rival_state_bit_1", kRival, 4, 0, 0.5f, {W(0, 4, 3)}},
        {"rival_top_bit_class", kRival, 4, 0, 0.5f, {W(0, 804, 0x80000000u)}},
        {"rival_class_3", kRival, 4, 0, 0.5f, {W(0, 804, 3)}},
        {"rival_not_driven", kRival, 4, 0, 0.5f, {W(0, 4, 0)}},
        {"rival_light_b_without_bit_0", kRival, 4, 0, 0.5f, {W(1, 4, 0)}},
        {"rival_face_0_entry_1", kRival, 4, 0, 0.5f, {W(0, 940, 0)}},
        {"rival_face_1_entry_1", kRival, 4, 0, 0.5f, {W(0, 940, 1)}},
        {"rival_face_2_entry_1", kRival, 4, 0, 0.5f, {W(0, 940, 2)}},
        {"rival_b_lane_1", kRival, 4, 0, 0.5f, {W(1, 92, 1)}},
        {"rival_b_lane_2", kRival, 4, 0, 0.5f, {W(1, 92, 2)}},
        {"rival_b_near_the_road_end", kRival, 4, 0, 0.5f, {B(1, 100, 70), B(1, 101, 0)}},
        {"rival_b_near_the_road_end_course_set_1", kRival, 4, 0, 0.5f, {B(1, 100, 70), B(1, 101, 0), G(kCourseSet, 1)}},
        {"rival_b_near_the_road_end_course_set_3", kRival, 4, 0, 0.5f, {B(1, 100, 70), B(1, 101, 0), G(kCourseSet, 3)}},
        {"rival_medium_b_without_bit_0_near", kRival, 4, 0, 3.0f, {W(1, 4, 0), G(kDistanceRow, std::bit_cast<std::uint32_t>(1.0f))}},
        {"rival_medium_b_without_bit_0_far", kRival, 4, 0, 3.0f, {W(1, 4, 0), G(kDistanceRow, std::bit_cast<std::uint32_t>(5.0f))}},
        {"rival_medium_b_with_bit_0", kRival, 4, 0, 3.0f, {}},
        {"rival_heavy", kRival, 4, 0, 6.0f, {}},
        {"rival_light_running_contact_code_14", kRival, 4, 0, 0.5f,
         {W(0, 2892, 5), W(0, 2792, 9), G(kKindLight + 1, 14)}},
        {"rival_crashing_higher_priority", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9), F(0, 712, 6.0f), W(0, 752, 5 << 2)}},
        {"rival_crashing_lower_priority", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9), F(0, 712, 6.0f), W(0, 752, 1 << 2)}},
        {"rival_shake_already_higher", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9), B(0, 642, 200)}},
        // The velocity exchanges 0x4F7BF0 and 0x4F8210.
        {"exchange_course_set_1", kExchange, 4, 0, 0.5f, {G(kCourseSet, 1)}},
        {"exchange_medium", kExchange, 4, 0, 3.0f, {}},
        {"exchange_heavy", kExchange, 4, 0, 6.0f, {}},
        {"exchange_heavy_course_set_3", kExchange, 4, 0, 6.0f, {G(kCourseSet, 3)}},
        {"exchange_heavy_first_car_past_the_medium_speed", kExchange, 4, 0, 6.0f, {F(0, 452, 9.0f)}},
        {"exchange_b_held", kExchange, 4, 0, 0.5f, {W(1, 4, 0x400001)}},
        {"exchange_feedback_level_3", kExchange, 4, 0, 3.5f, {W(1, 4, 0x21), G(kSectionMode, 1)}},
        {"exchange_feedback_level_4", kExchange, 4, 0, 2.0f, {W(1, 4, 0x21), G(kSectionMode, 1)}},
        {"exchange_feedback_level_5", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21), G(kSectionMode, 1)}},
        {"exchange_feedback_gated", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21), G(kSectionMode, 1), F(1, 712, 1.0f)}},
        {"exchange_feedback_no_section_mode", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21)}},
        {"exchange_feedback_a_without_bit_0", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21), W(0, 4, 0), G(kSectionMode, 1)}},
        {"exchange_held_heavy", kExchangeHeld, 4, 0, 6.0f, {}},
        {"exchange_held_medium", kExchangeHeld, 4, 0, 3.0f, {}},
        {"exchange_held_by_the_partner", kExchangeHeld, 4, 0, 0.5f, {W(1, 4, 0x400001), W(0, 3488, 9)}},
        {"exchange_held_by_another", kExchangeHeld, 4, 0, 0.5f, {W(1, 4, 0x400001), W(0, 3488, 12)}},
        // The impact sounds 0x4F67A0 and 0x4F65D0.
        {"rival_sound_held", kRivalSound, 4, 0, 0.5f, {B(0, 3362, 5)}},
        {"rival_sound_session_role_2", kRivalSound, 4, 0, 0.5f, {K(kSession, 1), W(0, 3348, 2)}},
        {"rival_sound_session_role_0", kRivalSound, 4, 0, 0.5f, {K(kSession, 1)}},
        {"rival_sound_class_1", kRivalSound, 4, 0, 0.5f, {W(0, 796, 1)}},
        {"rival_sound_class_2", kRivalSound, 4, 0, 0.5f, {W(0, 796, 2)}},
        {"rival_sound_below_the_loudness_floor", kRivalSound, 4, 0, 0.5f, {F(0, 768, -0.25f)}},
        {"sound_session_role_2", kSound, 4, 0, 0.5f, {K(kSession, 1), W(0, 3348, 2)}},
        {"sound_session_role_0", kSound, 4, 0, 0.5f, {K(kSession, 1)}},
        {"sound_held", kSound, 4, 0, 0.5f, {B(0, 3362, 5)}},
        {"sound_model_31", kSound, 4, 0, 0.5f, {B(1, 17, 31)}},
        {"sound_model_40", kSound, 4, 0, 0.5f, {B(1, 17, 40)}},
        {"sound_model_45", kSound, 4, 0, 0.5f, {B(1, 17, 45)}},
        // The contact side 0x4F6640 off the first box's two groups' entries.
        {"side_no_entry", kSide, 4, 0, 0.5f,
         {W(0, 940, 0xFFFFFFFFu), W(0, 992, 0xFFFFFFFFu), W(0, 1044, 0xFFFFFFFFu), W(0, 1100, 0xFFFFFFFFu),
          W(0, 1152, 0xFFFFFFFFu), W(0, 1204, 0xFFFFFFFFu), W(0, 1256, 0xFFFFFFFFu)}},
        {"side_face_2_past_the_half", kSide, 4, 0, 0.5f, {W(0, 888, 2), F(0, 892, 0.75f)}},
        {"side_face_2_before_the_half", kSide, 4, 0, 0.5f, {W(0, 888, 2), F(0, 892, 0.25f)}},
        {"side_face_3", kSide, 4, 0, 0.5f, {W(0, 888, 3)}},
        // The re-placing 0x4F69F0 and the box test's second box 0x4F9000.
        {"replace_state_bit_1", kReplace, 4, 0, 0.5f, {W(0, 4, 3)}},
        {"replace_on_a_section_of_lane_1", kReplace, 4, 0, 0.5f, {K(kSection, 0), K(kBranch, 1), G(kLane1Sections, 0x7F9000)}},
        {"replace_back_to_lane_0", kReplace, 4, 0, 0.5f, {K(kSection, 0), W(0, 92, 1)}},
        {"replace_hold_pair", kReplace, 4, 0, 0.5f, {W(0, 936, 1), W(0, 940, 3)}},
        {"replace_while_held", kReplace, 4, 0, 0.5f, {B(0, 2894, 30)}},
        // The same pair in the second box's records, past the car's one box
        // (as a car of two boxes left them): no hold.
        {"replace_hold_pair_past_the_box_count", kReplace, 4, 0, 0.5f, {W(0, 936 + 492, 1), W(0, 940 + 492, 3)}},
        {"boxes_second_boxes", kBoxes, 4, 3, 0.5f, {}},
        // The gear speeds 0x487570 of a column of seven gears (one past the
        // tables) and of one.
        {"gear_count_past_the_tables", 0xB3, 4, 7, 0.5f, {}},
        {"gear_count_one", 0xB3, 4, 1, 0.5f, {}},
        {"boxes_second_box_of_the_first", kBoxes, 4, 1, 0.5f, {}},
        // A car of two boxes whose second box, laid as its first with its
        // box matrices (before and now) the identity, takes the other car's
        // corners: the test in that box's frame.
        {"boxes_second_box_of_a_two_box_car_hit", kBoxes, 4, 1, 0.5f,
         {B(0, 821, 2), F(0, 1316, 1.0f), F(0, 1320, 1.0f), F(0, 1324, 2.0f), F(0, 1328, -1.0f), F(0, 1336, -2.0f),
          F(0, 1340, 2.5f), F(0, 3216, 1.0f), F(0, 3236, 1.0f), F(0, 3256, 1.0f), F(0, 3276, 1.0f), F(0, 3280, 1.0f),
          F(0, 3300, 1.0f), F(0, 3320, 1.0f), F(0, 3340, 1.0f)}},
        // The second car closing across x from the first's +x side (from x
        // 4 to 1.5 while the first moves toward it): its corners cross the
        // first's x max face.
        {"boxes_closing_across_x_from_the_plus_side", kBoxes, 4, 0, 0.5f,
         {F(0, 32, 0.5f), F(0, 40, 0.0f), F(1, 20, 1.5f), F(1, 28, 0.0f), F(1, 364, 4.0f), F(1, 372, 0.0f),
          F(1, 32, -0.5f), F(1, 40, 0.0f)}},
        // The pass itself: the reactions of a LAN race (each order), of
        // another race (slot 8 driven, the other a rival), in race state 3,
        // and the exchanges after them.
        {"pass_lan_reactions", 0, 4, 0, 0.5f, {}},
        {"pass_lan_reactions_second_first", 0, 4, 0, 0.5f, {B(0, 16, 1), B(1, 16, 0)}},
        {"pass_other_race_reactions", 0, 1, 0, 0.5f, {}},
        {"pass_other_race_player_second", 0, 1, 0, 0.5f, {W(0, 0, 9), W(1, 0, 8)}},
        {"pass_race_state_3", 0, 4, 0, 0.5f, {}},
        {"pass_count_past_the_order", 0, 4, 0, 0.5f, {}},
        // A count word past the 24 slots the order walk reads: the walk
        // stops at the slots (both refuse the order past its eight).
        {"pass_count_past_every_slot", 0, 4, 0, 0.5f, {}},
        {"pass_exchange_both_driven_one_flagged", 0, 4, 0, 0.5f, {W(0, 4, 3)}},
        {"pass_exchange_crash_time_above", 0, 4, 0, 0.5f, {F(0, 712, 1.0f)}},
        {"pass_exchange_second_not_driven", 0, 4, 0, 0.5f, {W(1, 4, 0)}},
        {"pass_second_shallow", 0, 4, 0, 0.5f, {F(1, 768, 0.0f)}},
        {"pass_second_below_the_floor", 0, 4, 0, 0.5f, {F(1, 768, -2000.0f)}},
        {"pass_weight_of_the_states_above_the_share", 0, 4, 0, 0.5f, {W(0, 804, 2), W(1, 804, 1)}},
        {"pass_exchange_first_not_driven", 0, 4, 0, 0.5f, {W(0, 4, 0)}},
        {"pass_second_near_11", 0, 4, 0, 0.5f, {B(1, 809, 11)}},
        {"pass_second_off", 0, 4, 0, 0.5f, {B(1, 8, 1)}},
        {"pass_second_flag_17", 0, 4, 0, 0.5f, {W(1, 4, 0x20001)}},
        {"pass_second_slow", 0, 4, 0, 0.5f, {F(1, 452, 0.01f)}},
        {"pass_first_high", 0, 4, 0, 0.5f, {F(0, 732, 10.0f)}},
        {"pass_second_high", 0, 4, 0, 0.5f, {F(1, 732, 10.0f)}},
        {"pass_participant_past_the_order", 0, 4, 0, 0.5f, {B(1, 16, 8)}},
        // The first car following the second (slot 9) while the second's
        // crash time runs (kept) and once it has run out (dropped).
        {"pass_following_a_partner_still_crashing", 0, 4, 0, 0.5f, {W(0, 3168, 9), F(1, 712, 6.0f)}},
        {"pass_following_a_partner_done_crashing", 0, 4, 0, 0.5f, {W(0, 3168, 9), F(1, 712, 0.0f)}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> v;
        std::vector<std::uint8_t> d = records(c.variant, c.s);
        if (std::string(c.name) == "pass_race_state_3") d[1] = 3;
        // By slot (a count of 0), so that the first car met is the later
        // participant; nine counted cars, one past the order's room.
        if (std::string(c.name) == "pass_lan_reactions_second_first") d[0] = 0;
        if (std::string(c.name) == "pass_count_past_the_order") d[0] = 9;
        if (std::string(c.name) == "pass_count_past_every_slot") d[0] = 25;
        std::size_t at = 0;
        if (c.pick == 0) {
            v.push_back(0);
            at = 1 + d.size();
        } else {
            const float ratio = 0.75f;
            v = {c.pick, 0, 1, c.groups, 0, 0, 0, 0};
            std::memcpy(v.data() + 4, &ratio, 4);
            at = 8 + d.size();
        }
        v.insert(v.end(), d.begin(), d.end());
        write(folder, "twins_traffic_fuzz", std::string("closing_pair_") + c.name, with_pokes(v, at, c.pokes), false);
    }
}

// The separation (byte 0 0xA3) of a car's two box groups whose deepest
// contacts are both a few units of the smallest single long: the second
// rounds up to the first's length as a single but lies below it as the
// x87 leaves it, so the first block's push is taken. The input as found.
void traffic_separation_of_two_groups_seeds(const std::string& folder) {
    const std::string hex =
        "a39a9a9a9a9a9a9a9a9a9a0001000000403f02100400030000000100000000000000b7b7b7b7b7b7b7b7b7b7b7b7b7b7"
        "b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7"
        "00000000000000f9ffffff0000000000d0010000000000000000003f0000000000000000000000000000000000004000"
        "00803f0000003f00004040000000000000803f0000804000000000000000000000000000000000000000400000803f00"
        "00003f00004040000000000000803f00008040000080bf0000c03f0000a040000000c0000000400000c040000040c000"
        "0020400000e040000080c000004040000000410000a0c000006040000010410000c0c000008040000020410000e0c000"
        "00904000003041000000c10000a0400040004041000010c10000b04000005041000020c10000c04000006041000030c1"
        "0000d04000007041000040c10000e04000008041000050c10000f04000008841000060c10000004100009041000070c1"
        "00000841000000000000803f00008040000080bf0000c03f0000a040000000c0000000400000c0400000000040000000"
        "00000000000000000000000000000080bf0000c03f0000a040000000c0000000400000c040000040c0000020400000e0"
        "40000080c000004040000000410000a0c000006040000010410000c0c000008040000020410000e0c000009040000030"
        "41000000c10000a0400040004041000010c10000b04000005041000020c10000c04000006041000030c10000d0400000"
        "7041000040c10000e04000008041000050c10000f04000008841000060c10000004100009041000070c1000008410000"
        "00000000803f00008040000080bf0000c03f0000a040000000c0000000400000c0400000000040000000000000000000"
        "00000000000000000040";
    write(folder, "twins_traffic_fuzz", "contact_separate_subnormal_depths", hex_bytes(hex), false);
}

// The traffic twins' LAN car rows (byte 0 0x90 the parameter column,
// 0x91 the construction; fuzz/twins/traffic/twins_traffic_cars.h): a LAN race and a
// race outside it, the settings record's car mode byte at 1, the last
// entry of a full queue, the models on each side of the pairs' split and
// one past the tables, six and seven gears, an idle speed past the
// 32-bit engine speed or infinite, a column past the table, a latched
// queue fault, a queue position below the first entry, a queue (and a
// full one) whose entries are all built.
void traffic_lan_car_row_seeds(const std::string& folder) {
    struct Car {
        const char* name;
        std::uint8_t pick, cls, mode, variant, word, model, next, filled, g0, g1, past, idle;
        float speed;
        std::uint8_t fault = 0;
    };
    for (const Car& c : {Car{"lan_car_column_lan", 0x90, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_column_outside_word", 0x90, 1, 2, 0, 7, 20, 1, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_column_settings_byte", 0x90, 0, 4, 1, 0, 5, 1, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_column_model_14", 0x90, 0, 2, 0, 0, 14, 1, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_column_model_15", 0x90, 0, 2, 0, 0, 15, 1, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_column_model_30", 0x90, 0, 2, 0, 0, 30, 1, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_build_lan", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 1, 0, 0, 0},
                         Car{"lan_car_build_settings_byte", 0x91, 0, 4, 1, 7, 5, 1, 3, 4, 1, 0, 0, 0},
                         Car{"lan_car_build_outside", 0x91, 1, 2, 0, 7, 20, 1, 3, 2, 1, 0, 0, 0},
                         Car{"lan_car_build_model_15", 0x91, 0, 2, 0, 0, 15, 1, 3, 4, 1, 0, 0, 0},
                         Car{"lan_car_build_last_entry", 0x91, 0, 4, 0, 0, 29, 15, 16, 6, 0, 0, 0, 0},
                         Car{"lan_car_build_seven_gears", 0x91, 0, 4, 0, 0, 5, 1, 3, 7, 0, 0, 0, 0},
                         Car{"lan_car_build_engine_past", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 1, 3.0e8f},
                         Car{"lan_car_build_column_past", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0xB9, 0, 0},
                         Car{"lan_car_build_fault_latched", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 0, 0, 1},
                         Car{"lan_car_build_queue_position_negative", 0x91, 0, 4, 0, 0, 5, 0xFF, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_build_queue_used_up", 0x91, 0, 4, 0, 0, 5, 3, 3, 4, 0, 0, 0, 0},
                         Car{"lan_car_build_full_queue_used_up", 0x91, 0, 4, 0, 0, 5, 16, 16, 4, 0, 0, 0, 0},
                         Car{"lan_car_build_model_30", 0x91, 0, 2, 0, 0, 30, 1, 3, 4, 1, 0, 0, 0},
                         Car{"lan_car_build_engine_infinite", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 1,
                             std::numeric_limits<float>::infinity()}}) {
        std::vector<std::uint8_t> v{c.pick, c.cls, c.mode, c.variant, c.word, 0, c.model, c.next, c.filled,
                                    c.g0, c.g1, 0, c.past, 0x11, c.idle, c.fault};
        v.resize(20);
        std::memcpy(v.data() + 16, &c.speed, 4);
        write(folder, "twins_traffic_fuzz", c.name, v, false);
    }
}

// A library row's input over the rows' usual data block: small vectors
// (x, y, z at every 12 bytes: 1 + i, 2 - i, 0.5 i) and, for the stack, a
// turn and a lift; the head and the argument words are the caller's.
std::vector<std::uint8_t> library_row_block() {
    std::vector<std::uint8_t> row(32 + 256 + 128, 0);
    const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
    for (std::uint32_t i = 0; i < 21; ++i) {
        putf(32 + 12 * i, 1.0f + static_cast<float>(i));
        putf(32 + 12 * i + 4, 2.0f - static_cast<float>(i));
        putf(32 + 12 * i + 8, 0.5f * static_cast<float>(i));
    }
    const float turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    std::memcpy(row.data() + 288, turn, 64);
    std::memcpy(row.data() + 352, lift, 64);
    return row;
}

// The traffic twins target's library rows: each row over a data block
// of small vectors (x, y, z at every 12 bytes: 1 + i, 2 - i, 0.5 i), the
// stack at depth 1 over a turn and a lift, and arguments at 0, 12 and 24
// of the block (floats 0.75, -2.5, 3 and 0.25 where the row takes them).
void traffic_library_row_seeds(const std::string& folder) {
    std::vector<std::uint8_t> row = library_row_block();
    const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
    const auto put32 = [&row](std::size_t at, std::uint32_t v) { std::memcpy(row.data() + at, &v, 4); };
    row[5] = 1;
    put32(1, 0x1234);
    put32(8, 7);
    for (std::uint8_t pick = 1; pick <= 42; ++pick) {
        row[0] = pick;
        // Pointers at words 0, 3 and 6; the float words by the row's shape
        // read the same words as floats, so both kinds are laid: the
        // first three as pointers, the last two as floats.
        put32(12, 0), put32(16, 3), put32(20, 6);
        putf(24, -2.5f), putf(28, 0.25f);
        write(folder, "twins_traffic_fuzz", "row_" + std::to_string(pick), row, false);
    }
    // The vector set to a length (0x40F080, pick 25) over vectors just
    // past the length floor and one at it, set in place to length 2.
    for (const auto& [name, x, y] : {std::tuple<const char*, float, float>{"row_set_length_past_floor", 3e-4f, 4e-4f},
                                     {"row_set_length_near_floor", 6.6e-5f, 8.8e-5f},
                                     {"row_set_length_at_floor", 6e-5f, 8e-5f}}) {
        row[0] = 25;
        put32(12, 3), put32(16, 3), putf(20, 2.0f);
        putf(32 + 12, x), putf(32 + 16, y), putf(32 + 20, 0.0f);
        write(folder, "twins_traffic_fuzz", name, row, false);
    }
    putf(32 + 12, 2.0f), putf(32 + 16, 1.0f), putf(32 + 20, 0.5f);
    // The float rows with float words first.
    for (const std::uint8_t pick : {12, 13, 14, 32, 33, 34, 35, 36, 38, 39}) {
        row[0] = pick;
        putf(12, 0.75f), putf(16, -2.5f), putf(20, 3.0f);
        write(folder, "twins_traffic_fuzz", "row_floats_" + std::to_string(pick), row, false);
    }
    // The rows whose first pointer may be null, handed none: the matrix
    // read (pick 6) and the vector normalised with its frame (pick 42).
    for (const std::uint8_t pick : {6, 42}) {
        row[0] = pick;
        put32(12, 0x100), put32(16, 3), put32(20, 6), put32(24, 9);
        write(folder, "twins_traffic_fuzz", "row_null_first_" + std::to_string(pick), row, false);
    }
    // The foot of a point on a line (pick 42) whose direction counts as
    // a point (every component below the float epsilon: the foot is the
    // line's origin, written where an out is given), directions along
    // y or z alone, which the test of each component passes, and one
    // along x of the epsilon itself (a line, not a point).
    for (const auto& [name, out, x, y, z] :
         {std::tuple<const char*, std::uint32_t, float, float, float>{"row_foot_on_a_point_line", 0, 0.0f, 0.0f, 0.0f},
          {"row_foot_on_a_point_line_no_out", 0x100, 1e-8f, 0.0f, 1e-8f},
          {"row_foot_along_y", 0, 0.0f, 1.0f, 0.0f},
          {"row_foot_along_z", 0, 0.0f, 1e-8f, -2.0f},
          {"row_foot_along_x_at_the_epsilon", 0, 0x1p-23f, 0.0f, 0.0f}}) {
        row[0] = 42;
        put32(12, out), put32(16, 3), put32(20, 6), put32(24, 9);
        putf(32 + 36, x), putf(32 + 40, y), putf(32 + 44, z);
        write(folder, "twins_traffic_fuzz", name, row, false);
    }
    // The rotation angles of a matrix (pick 40) at word 12 of the block:
    // its second row level (the first row's y decides), and both level
    // with the third row straight up or down, the second row's y at the
    // floor 1e-4 itself (still level); then those of the current matrix
    // (the matrix handed as null).
    const float turns[4][9] = {{0, 1, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 0, -1, 0, -1, 0},
                               {0, 1, 0, 1, 1e-4f, 0, 0, 0, 1}};
    const char* const turn_names[4] = {"row_angles_second_row_level", "row_angles_third_row_up", "row_angles_third_row_down",
                                       "row_angles_second_row_at_the_floor"};
    for (std::size_t i = 0; i < 4; ++i) {
        row[0] = 40;
        put32(12, 0), put32(16, 12);
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 4; ++c) putf(32 + 48 + 16 * r + 4 * c, c < 3 ? turns[i][3 * r + c] : 0.0f);
        write(folder, "twins_traffic_fuzz", turn_names[i], row, false);
    }
    put32(12, 0), put32(16, 0x100);
    write(folder, "twins_traffic_fuzz", "row_angles_of_the_current_matrix", row, false);
    // The inverse (pick 9) of a current matrix that has none (all zero),
    // and the unit vector (pick 19) of a zero vector.
    {
        std::vector<std::uint8_t> flat = row;
        flat[0] = 9;
        std::fill(flat.begin() + 352, flat.begin() + 416, std::uint8_t{0});
        write(folder, "twins_traffic_fuzz", "row_inverse_of_a_singular_matrix", flat, false);
        std::vector<std::uint8_t> zero = row;
        zero[0] = 19;
        std::memset(&zero[12], 0, 4);
        std::fill(zero.begin() + 32, zero.begin() + 44, std::uint8_t{0});
        write(folder, "twins_traffic_fuzz", "row_unit_vector_of_zero", zero, false);
    }
    // The three pushes (picks 1 to 3) one push short of the stack's
    // limit, where the game's push counts the depth and fills no slot.
    for (const std::uint8_t pick : {1, 2, 3}) {
        row[0] = pick, row[5] = 0xF0;
        put32(12, 0);
        write(folder, "twins_traffic_fuzz", "row_push_at_the_limit_" + std::to_string(pick), row, false);
    }
    row[5] = 1;
}

// The traffic twins target's race-entry rows (byte 0 from 0xC0): clock
// 1000, three entries of live session players heard at 998 with state
// clocks 995 to 999, finish clocks and versions apart, the second
// finished; a history of block ends 2, 6, 10 ... frames old, lag 3; a
// channel of three changes sampled at 990. Each row with arguments 1,
// -5 and 3 (a as a clock 1001 for the sample and the lookup).
void traffic_race_entry_row_seeds(const std::string& folder) {
    std::vector<std::uint8_t> in(30 + 108 * 8 + 64 + 260 + 20, 0);
    const auto put32 = [&in](std::size_t at, std::uint32_t v) { std::memcpy(in.data() + at, &v, 4); };
    const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
    put32(13, 1000);
    in[17] = 3, in[18] = 1, in[19] = 1, in[20] = 2, in[21] = 3;
    for (std::size_t r = 0; r < 8; ++r) in[22 + r] = static_cast<std::uint8_t>(r == 4 ? 6 : 3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::size_t e = 30 + 108 * i;
        put32(e, i), put32(e + 4, 0);
        put32(e + 36, 995 + 2 * i), put32(e + 44, 990 + i), put32(e + 48, 0x8 << (2 * i)), put32(e + 52, 3 + i);
        put32(e + 56, i == 1 ? 990 : 0), put32(e + 68, 4 + i), put32(e + 72, 70 + i), put32(e + 76, 900 + i);
        put32(e + 84, 998), put32(e + 88, i == 1 ? 1 : 0), put32(e + 92, 5 - i);
    }
    const std::size_t stamps = 30 + 108 * 8, track = stamps + 64, tail = track + 260;
    for (std::size_t r = 0; r < 64; ++r) in[stamps + r] = static_cast<std::uint8_t>(r % 4 == 3 ? r / 2 : (r % 3 == 0 ? 0xFF : r));
    put32(track, 3), put32(track + 4, 990), putf(track + 8, 5.0f), putf(track + 12, 1.5f), putf(track + 16, 0.25f);
    for (std::size_t j = 0; j < 3; ++j) putf(track + 20 + 4 * j, 0.125f * static_cast<float>(j + 1));
    put32(tail, 0x20), put32(tail + 4, 4), put32(tail + 12, 61), put32(tail + 16, 6);
    const float rate = 2.5f, value = 7.0f;
    for (std::uint8_t pick = 0; pick < 9; ++pick) {
        in[0] = static_cast<std::uint8_t>(0xC0 + pick);
        std::uint32_t a = 1, b = static_cast<std::uint32_t>(-5), c = 3;
        if (pick == 0) std::memcpy(&b, &value, 4), std::memcpy(&c, &rate, 4), a = 1001;
        if (pick == 1) a = 1001;
        if (pick == 5) a = 4, b = 2, c = 0x100;
        if (pick == 6) a = static_cast<std::uint32_t>(-5);
        put32(1, a), put32(5, b), put32(9, c);
        write(folder, "twins_traffic_fuzz", "entry_" + std::to_string(pick), in, false);
    }
    // The rows at their edges: the route of a pattern whose first pair
    // is 2, and of one whose second is; the earliest finish of three
    // finished entries, the last finishing later; the wait for a clock
    // still ahead, and for an entry not heard since 900; the shared value
    // the own entry already holds; the state lookup one record behind
    // the freshest block end, over an empty record.
    const auto edge = [&](const char* name, std::uint8_t pick, std::uint32_t a, auto&& change) {
        std::vector<std::uint8_t> c = in;
        c[0] = static_cast<std::uint8_t>(0xC0 + pick);
        std::memcpy(c.data() + 1, &a, 4);
        // The arguments as the rows' seeds above hand them.
        const std::uint32_t b = pick == 5 ? 2 : static_cast<std::uint32_t>(-5), k = pick == 5 ? 0x100 : 3;
        std::memcpy(c.data() + 5, &b, 4), std::memcpy(c.data() + 9, &k, 4);
        change(c);
        write(folder, "twins_traffic_fuzz", name, c, false);
    };
    const auto entry_word = [](std::vector<std::uint8_t>& c, std::size_t i, std::size_t at, std::uint32_t v) {
        std::memcpy(c.data() + 30 + 108 * i + at, &v, 4);
    };
    // The route pick over an entry whose chosen clock is past the
    // oldest heard one (which it passes over); the sample of a channel
    // one short of full and of a full one, which stays at 59 changes.
    edge("entry_route_pick_chosen_after_the_oldest", 8, 1,
         [&](std::vector<std::uint8_t>& c) { entry_word(c, 2, 44, 999); });
    for (const std::uint32_t count : {58u, 59u})
        edge(count == 58 ? "entry_sample_channel_one_short_of_full" : "entry_sample_full_channel", 0, 1001,
             [&](std::vector<std::uint8_t>& c) {
                 std::memcpy(c.data() + 5, &value, 4), std::memcpy(c.data() + 9, &rate, 4);
                 std::memcpy(c.data() + track, &count, 4);
                 for (std::size_t j = 0; j < 59; ++j) {
                     const float change = 0.0625f * static_cast<float>(j % 7) - 0.125f;
                     std::memcpy(c.data() + track + 20 + 4 * j, &change, 4);
                 }
             });
    // The sample at the channel's own clock (no newer), and the state
    // lookup at a clock before every block end.
    edge("entry_sample_at_the_channel_clock", 0, 990, [&](std::vector<std::uint8_t>& c) {
        std::memcpy(c.data() + 5, &value, 4), std::memcpy(c.data() + 9, &rate, 4);
    });
    edge("entry_state_before_every_block_end", 1, 900, [](std::vector<std::uint8_t>&) {});
    // The route pick from a table step below every entry's (each newer
    // step taken in turn) and over an entry whose player has left; the
    // shared value at or past the table's counter, and over an entry
    // whose player has left; the wait over such an entry.
    edge("entry_route_pick_from_step_0", 8, 1, [&](std::vector<std::uint8_t>& c) {
        const std::uint32_t zero = 0;
        std::memcpy(c.data() + tail + 4, &zero, 4);
    });
    edge("entry_route_pick_over_a_player_gone", 8, 1, [](std::vector<std::uint8_t>& c) { c[22 + 1] = 1; });
    edge("entry_shared_at_the_counter", 5, 8, [](std::vector<std::uint8_t>&) {});
    edge("entry_shared_over_a_player_gone", 5, 4, [](std::vector<std::uint8_t>& c) { c[22 + 1] = 1; });
    edge("entry_waiting_over_a_player_gone", 6, static_cast<std::uint32_t>(-5),
         [](std::vector<std::uint8_t>& c) { c[22 + 1] = 1; });
    edge("entry_route_first_pair_2", 3, 2, [](std::vector<std::uint8_t>&) {});
    edge("entry_route_second_pair_2", 3, 8, [](std::vector<std::uint8_t>&) {});
    edge("entry_finish_three_finished", 4, 1, [&](std::vector<std::uint8_t>& c) {
        entry_word(c, 0, 56, 995), entry_word(c, 2, 56, 999);
    });
    edge("entry_finish_none_finished", 4, 1, [&](std::vector<std::uint8_t>& c) { entry_word(c, 1, 56, 0); });
    edge("entry_waiting_clock_ahead", 6, 5, [](std::vector<std::uint8_t>&) {});
    edge("entry_waiting_one_not_heard", 6, static_cast<std::uint32_t>(-5),
         [&](std::vector<std::uint8_t>& c) { entry_word(c, 0, 36, 900); });
    // The wait for a window of 1, which no clock answers, while every
    // peer's state is stamped past the clock (their clocks run ahead).
    edge("entry_waiting_window_1_with_every_state_ahead", 6, 1, [&](std::vector<std::uint8_t>& c) {
        for (std::size_t i = 0; i < 3; ++i) entry_word(c, i, 36, 1002 + static_cast<std::uint32_t>(i));
    });
    edge("entry_shared_held_by_the_own_entry", 5, 4, [&](std::vector<std::uint8_t>& c) { entry_word(c, 1, 68, 100); });
    edge("entry_state_lag_1_over_an_empty_record", 1, 1001, [&](std::vector<std::uint8_t>& c) {
        c[21] = 1;
        c[stamps + 2] = 0xFF;
    });
}

// The traffic twins target's router rows over the race's host records
// (byte 0 from 0xF0): the flag-B word, the last rank, and the start
// speed of rank 2 while a race runs with its start flag up, with it down,
// and outside a race, and of rank 7 (past the factor table).
void traffic_router_row_seeds(const std::string& folder) {
    struct Router {
        const char* name;
        std::uint8_t pick;
        std::uint32_t a;
        float speed;
        std::uint8_t rank, state, flag;
        float car_speed;
    };
    for (const Router& r : {Router{"router_flag_b", 0xF0, 0x01010001u, 0, 0, 0, 0, 0},
                            Router{"router_last_rank", 0xF1, 3, 0, 0, 0, 0, 0},
                            Router{"router_start_speed_racing", 0xF2, 0, 1.5f, 2, 5, 1, 2.75f},
                            Router{"router_start_speed_no_flag", 0xF2, 0, 1.5f, 2, 5, 0, 2.75f},
                            Router{"router_start_speed_no_race", 0xF2, 0, 1.5f, 2, 1, 1, 2.75f},
                            Router{"router_start_speed_rank_7", 0xF2, 0, 1.5f, 7, 5, 1, 2.75f}}) {
        std::vector<std::uint8_t> in(16, 0);
        in[0] = r.pick;
        std::memcpy(in.data() + 1, &r.a, 4);
        std::memcpy(in.data() + 5, &r.speed, 4);
        in[9] = r.rank, in[10] = r.state, in[11] = r.flag;
        std::memcpy(in.data() + 12, &r.car_speed, 4);
        write(folder, "twins_traffic_fuzz", r.name, in, false);
    }
    // The category search by name (0xF3) and its count (0xF4) over a
    // loaded file of three categories and one relocation: a name of the
    // file, one it does not hold, the file cut short of its table, a
    // name above every entry that the further entry holds, and a byte
    // count that runs past the loaded block.
    for (const auto& [name, pick, which, change] :
         {std::tuple<const char*, std::uint8_t, std::uint8_t, std::uint8_t>{"category_records_found", 0xF3, 1, 0},
          {"category_count_found", 0xF4, 2, 0}, {"category_records_absent", 0xF3, 8, 0},
          {"category_file_cut_short", 0xF3, 1, 0xC0}, {"category_records_further", 0xF3, 8, 0x80},
          {"category_count_further", 0xF4, 8, 0x80}, {"category_file_past_its_block", 0xF3, 1, 0x7F}}) {
        // The further entry seeds (change 0x80 here) hold the ninth
        // name's hash after the table, with the byte count the file's;
        // the ninth name's first letter is the first whose hash lies
        // above the three categories' (the router's name hash, unsigned).
        const bool further = change == 0x80;
        std::vector<std::uint8_t> in{pick, 3, static_cast<std::uint8_t>(further ? 0x81 : 1), which,
                                     static_cast<std::uint8_t>(further ? 0 : change)};
        for (std::uint8_t i = 0; i < 54; ++i) in.push_back(static_cast<std::uint8_t>(5 + 7 * i));
        const auto hash_of = [&](std::size_t name) {
            std::uint32_t h = 0;
            for (std::size_t c = 0; c < 6; ++c) h = h * 131u + static_cast<std::uint32_t>('A' + in[5 + 6 * name + c] % 26);
            return h;
        };
        if (further) {
            const std::uint32_t top = std::max({hash_of(0), hash_of(1), hash_of(2)});
            for (std::uint8_t letter = 0; letter < 26 && hash_of(8) <= top; ++letter) in[5 + 48] = letter;
        }
        for (std::uint8_t i = 0; i < 64; ++i) in.push_back(static_cast<std::uint8_t>(i % 32));
        write(folder, "twins_traffic_fuzz", name, in, false);
        // The same request with its file not loaded (its file word, its
        // table word cleared), handed as no record, and with a byte count
        // of 4, short of the file's head.
        if (!further && change == 0)
            for (const auto& [how, bits, cut] : {std::tuple<const char*, std::uint8_t, std::uint8_t>{"_file_not_loaded", 0x40, 0},
                                                 {"_table_not_loaded", 0x60, 0}, {"_no_record", 0x50, 0},
                                                 {"_four_bytes", 0, 0xFC}}) {
                std::vector<std::uint8_t> c = in;
                c[2] = static_cast<std::uint8_t>(c[2] | bits);
                if (cut != 0) c[4] = cut;
                write(folder, "twins_traffic_fuzz", std::string(name) + how, c, false);
            }
    }
    // The race end's miles file: its two categories PRICES and SETUP
    // (the latter five letters: a sixth byte of 0xFF) among three, each
    // looked up, and PRICES asked of a file that does not hold it.
    for (const auto& [name, which, held] : {std::tuple<const char*, std::uint8_t, bool>{"category_miles_prices", 0, true},
                                           {"category_miles_setup", 1, true},
                                           {"category_miles_prices_absent", 8, false}}) {
        std::vector<std::uint8_t> in{0xF3, 3, 1, which, 0};
        for (std::uint8_t i = 0; i < 54; ++i) in.push_back(static_cast<std::uint8_t>(5 + 7 * i));
        const auto put_name = [&in](std::size_t k, const char* letters) {
            for (std::size_t c = 0; c < 6; ++c)
                in[5 + 6 * k + c] = letters[c] == 0 ? 0xFF : static_cast<std::uint8_t>(letters[c] - 'A');
        };
        put_name(held ? 0 : 8, "PRICES");
        if (held) put_name(1, "SETUP");
        for (std::uint8_t i = 0; i < 64; ++i) in.push_back(static_cast<std::uint8_t>(i % 32));
        write(folder, "twins_traffic_fuzz", name, in, false);
    }
    // The LAN traffic hand-over (0xF6): two racing cars (slots 8 and 9)
    // and four traffic cars driven here (own machine 1, driver 0), all
    // on the main course at positions 100 on; a car whose entry left
    // (released), one beside the local player (kept), one beside the
    // second racer with the manager bit up (handed to its machine), one
    // far from both (no one); and a racing count past the table.
    for (const auto& [name, count, manager] :
         {std::tuple<const char*, std::uint8_t, std::uint8_t>{"handover_two_racers", 2, 0},
          {"handover_manager_bit", 2, 1}, {"handover_one_racer", 1, 0}, {"handover_racing_count_7", 7, 0}}) {
        std::vector<std::uint8_t> in(280, 0);
        in[0] = 0xF6, in[1] = count;
        const std::uint32_t states = 0xAAAu;  // slots 8 to 13 running
        std::memcpy(in.data() + 2, &states, 4);
        in[6] = 1, in[7] = manager;
        in[8] = 0x0E;  // records 1 to 3 take part, record 0 left
        in[11] = 8;    // lane ends from 0x200
        const std::int16_t positions[6] = {100, 300, 110, 104, 305, 700};
        for (std::size_t i = 0; i < 6; ++i) {
            const std::size_t c = 16 + 16 * i;
            std::memcpy(in.data() + c + 2, &positions[i], 2);
            in[c + 9] = static_cast<std::uint8_t>(i);
        }
        for (std::size_t p = 0; p < 8; ++p) in[272 + p] = static_cast<std::uint8_t>(0x30 + p);
        write(folder, "twins_traffic_fuzz", name, in, false);
    }
    // The same race on a branch (course type 1, whose last index is
    // 0x211), where the pair test reaches the ways and stage keys: every
    // car on way 100, on 101, on none; the racers on another stage key,
    // on another way; the first racer near the branch's start and the
    // second near its end; with the manager bit up, the second racer
    // of no player, and not running; a traffic car whose leave timer
    // runs out or still runs.
    {
        struct Branch {
            const char* name;
            std::uint8_t way, racer_way, racer_key, manager;
            std::int16_t first_at, second_at;
            std::uint8_t second_player, timer_flag;
            std::int16_t timer;
            std::uint32_t states;
        };
        for (const Branch& b : {Branch{"way_100", 1, 1, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                Branch{"way_101", 2, 2, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                Branch{"way_0", 0, 0, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                Branch{"other_stage_key", 1, 1, 1, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                Branch{"other_way", 2, 1, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                Branch{"racers_at_the_ends", 1, 1, 0, 0, 50, 500, 1, 0, 0, 0xAAAu},
                                // The second racer exactly 50 short of the
                                // branch's end, its way not the cars'.
                                Branch{"racer_fifty_from_the_end_other_way", 2, 1, 0, 0, 100, 479, 1, 0, 0, 0xAAAu},
                                Branch{"manager_second_of_no_player", 1, 1, 0, 1, 100, 300, 255, 0, 0, 0xAAAu},
                                Branch{"manager_second_not_running", 1, 1, 0, 1, 100, 300, 1, 0, 0, 0xAA2u},
                                Branch{"leave_timer_out", 1, 1, 0, 0, 100, 300, 1, 1, 0, 0xAAAu},
                                Branch{"leave_timer_running", 1, 1, 0, 0, 100, 300, 1, 1, 5, 0xAAAu}}) {
            std::vector<std::uint8_t> in(280, 0);
            in[0] = 0xF6, in[1] = 2;
            std::memcpy(in.data() + 2, &b.states, 4);
            in[6] = 1, in[7] = b.manager;
            in[8] = 0x0E;
            in[11] = 8;
            // The traffic cars beside the racers, two near each.
            const std::int16_t positions[6] = {b.first_at, b.second_at, static_cast<std::int16_t>(b.first_at + 2),
                                               static_cast<std::int16_t>(b.second_at + 2),
                                               static_cast<std::int16_t>(b.first_at + 4),
                                               static_cast<std::int16_t>(b.second_at + 4)};
            for (std::size_t i = 0; i < 6; ++i) {
                const std::size_t c = 16 + 16 * i;
                const bool racer = i < 2;
                in[c] = 1;
                in[c + 1] = racer ? b.racer_way : b.way;
                std::memcpy(in.data() + c + 2, &positions[i], 2);
                in[c + 4] = racer ? b.racer_key : 0;
                if (!racer) {
                    in[c + 6] = b.timer_flag;
                    std::memcpy(in.data() + c + 7, &b.timer, 2);
                }
                in[c + 9] = i == 1 ? b.second_player : static_cast<std::uint8_t>(i);
            }
            for (std::size_t p = 0; p < 8; ++p) in[272 + p] = static_cast<std::uint8_t>(0x30 + p);
            write(folder, "twins_traffic_fuzz", std::string("handover_on_a_branch_") + b.name, in, false);
        }
    }
    // The car work's clear (0xF7), whole and in part, and its gear speeds
    // (0xF8) of columns of no gear, one, five, six and seven (one past
    // the tables), over a work of a repeated pattern: the wheel, tyre,
    // seven ratios, final drive, the shift numerators, idle and reverse.
    for (const auto& [name, pick, flag] : {std::tuple<const char*, std::uint8_t, std::uint8_t>{"car_work_clear_whole", 0xF7, 1},
                                           {"car_work_clear_in_part", 0xF7, 0}, {"car_work_gears_0", 0xF8, 0},
                                           {"car_work_gears_1", 0xF8, 1}, {"car_work_gears_5", 0xF8, 5},
                                           {"car_work_gears_6", 0xF8, 6}, {"car_work_gears_7", 0xF8, 7}}) {
        std::vector<std::uint8_t> in(71 + 64, 0);
        in[0] = pick, in[1] = flag, in[2] = flag;
        for (std::size_t i = 0; const float f : {0.3f, 1.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.8f, 3.2f, 4.0f, 6000.0f,
                                                 5500.0f, 5000.0f, 4500.0f, 7000.0f, 800.0f, 5000.0f})
            std::memcpy(in.data() + 3 + 4 * i++, &f, 4);
        for (std::size_t i = 0; i < 64; ++i) in[71 + i] = static_cast<std::uint8_t>(0x11 * (i % 7) + i);
        write(folder, "twins_traffic_fuzz", name, in, false);
    }
    // The camera blend weight (0xF5): a frame weight of a quarter with
    // nothing holding the whole weight, the override up, the automatic
    // scene's slot stopped in its state 3 and idle in a state of bit 2,
    // the weight 1.0, and the scene running (its work asked for).
    for (const auto& [name, override_word, flags, state, one] :
         {std::tuple<const char*, std::uint32_t, std::uint8_t, std::uint8_t, std::uint8_t>{"camera_blend_frame", 0, 0, 0, 0},
          {"camera_blend_override", 1, 0, 0, 0}, {"camera_blend_scene_stopped", 0, 3, 3, 0},
          {"camera_blend_scene_bit_2", 0, 4, 1, 0}, {"camera_blend_whole_frame", 0, 1, 0, 1},
          {"camera_blend_scene_running", 0, 2, 5, 0}}) {
        std::vector<std::uint8_t> in(16, 0);
        in[0] = 0xF5;
        const float weight = 0.25f;
        std::memcpy(in.data() + 1, &override_word, 4);
        std::memcpy(in.data() + 5, &weight, 4);
        in[9] = flags, in[10] = state, in[11] = one;
        write(folder, "twins_traffic_fuzz", name, in, false);
    }
    // A run's finding: a signalling NaN frame weight (0xFFA30000) with
    // nothing holding the whole weight and the scene's state 5; the
    // translation's load leaves it quiet.
    write(folder, "twins_traffic_fuzz", "camera_blend_signalling_nan_weight", hex_bytes("f5000000000000a3ff005d"),
          false);
    // A run's finding: a rival's start speed handed a signalling NaN;
    // its caller's store from the x87 stack leaves it quiet.
    write(folder, "twins_traffic_fuzz", "start_speed_signalling_nan",
          hex_bytes(
              "f2000000000000a3ff005d"),
          false);
    // A run's finding: the contact boost (0xA4) of a car whose velocity
    // scales into the subnormals, where the x87's product is rounded twice.
    write(folder, "twins_traffic_fuzz", "contact_boost_into_the_subnormals",
          hex_bytes(
                  "a40001000000403f021004000300000001000000000000000000000000000000000000000000000000003f00000080bf"
                  "00000040000000000000000000000000000000000000000000000000000000000000c07f000000000000000000000000"
                  "1d0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000"),
          false);
    // A run's finding: the collision pass (byte 0 zero) over a car
    // following the player's slot 8 whose crash time is a NaN, which the
    // pass's compare keeps followed.
    write(folder, "twins_traffic_fuzz", "pass_followed_car_with_a_nan_crash_time",
          hex_bytes(
                  "0002100400030000000100000800000000003f0001007fffe3c416730091000000000000fa0000000000000000000000"
                  "00001f08000000000000009292929292929292929292929292929292ffffffffffffffffffffffffffffffffffffffff"
                  "ffffffffffffffffffffffffffffff92000000000000000000000001000100007a08000000000000c040000060410000"
                  "30c10000d04000007041000040c10000e04000008041000050c10000f04000008841000060c100000041000090410000"
                  "70c10000084100009841000080c1000010410000a041000088c1000018410000a841000090c100002041000000000000"
                  "000000000000000080bf00000000000000000000803f00000000000000000000803f0000000000000000000000000000"
                  "000000000000000000000000000000004000000000000000"),
          false);
}

// The traffic twins' collision pass (byte 0 0) over the collision
// target's two touching cars (readers/race_seeds.cpp), and its contact
// helpers (byte 0 from 0xA0) over the same pair; then the pair by slot and
// with participant 8.
void traffic_collision_pass_seeds(const std::string& folder) {
    std::vector<std::uint8_t> pass = network_cars_touching_pair();
    // The traffic twins target's input: byte 0 picks the collision pass.
    const auto twin_pass = [&pass] {
        std::vector<std::uint8_t> v{0};
        v.insert(v.end(), pass.begin(), pass.end());
        return v;
    };
    const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
    write(folder, "twins_traffic_fuzz", "touching_pair", twin_pass(), false);
    // Its contact helpers (byte 0 from 0xA0) over the same pair: cars 0
    // and 1, group 0 of each, a ratio of 0.75 (sound row 0).
    for (std::uint8_t pick = 0; pick < 20; ++pick) {
        std::vector<std::uint8_t> v{static_cast<std::uint8_t>(0xA0 + pick), 0, 1, 0};
        const float ratio = 0.75f;
        v.resize(8);
        std::memcpy(v.data() + 4, &ratio, 4);
        v.insert(v.end(), pass.begin(), pass.end());
        // The edge hit's corner path (from the second car's record):
        // from outside car 0's box across its x max edge to inside, the
        // direction pointing in.
        if (pick == 17)
            for (std::size_t i = 0; const float f : {2.0f, 0.0f, 0.25f, 0.5f, 0.0f, 0.5f, -1.0f, 1.0f, 1.0f})
                std::memcpy(v.data() + 8 + 8 + 224 + 4 * i++, &f, 4);
        // The gear speeds' parameter rows (from the second car's record)
        // of a five-gear column: wheel, tyre, seven ratios, final drive,
        // the shift numerators, idle and reverse.
        if (pick == 19) {
            v[3] = 5;
            for (std::size_t i = 0; const float f : {0.3f, 1.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.8f, 3.2f, 4.0f,
                                                     6000.0f, 5500.0f, 5000.0f, 4500.0f, 7000.0f, 800.0f, 5000.0f})
                std::memcpy(v.data() + 8 + 8 + 224 + 4 * i++, &f, 4);
        }
        write(folder, "twins_traffic_fuzz", "contact_" + std::to_string(pick), v, false);
        // The course position difference (pick 16) of the two cars'
        // probes {type, -, position, key}: by stage levels (same key,
        // other keys, other types; stages one, two and four levels
        // apart on other types, where only the levels' test answers),
        // plainly (spawned with a wrap length; the network race with a
        // session); by levels in a session outside a network race,
        // spawned from type 0 onto another key, the keys the other way
        // round and type 2 on one key; plainly with the cars' order
        // and types the other way round.
        if (pick == 16) {
            struct Diff {
                const char* name;
                std::uint8_t modes, wrap;
                std::uint32_t type_a, position_a, key_a, type_b, position_b, key_b;
            };
            for (const Diff& d : {Diff{"levels_same_key", 0, 0, 0, 10, 1, 0, 3, 1},
                                  Diff{"levels_other_keys", 0, 0, 0, 10, 1, 0, 3, 3},
                                  Diff{"levels_other_types", 0, 0, 0, 10, 1, 1, 3, 1},
                                  Diff{"levels_type_1_other_keys", 1, 0, 1, 10, 1, 0, 3, 2},
                                  Diff{"levels_one_ahead_other_types", 0, 0, 0, 10, 1, 1, 3, 0},
                                  Diff{"levels_two_ahead_other_types", 0, 0, 0, 10, 3, 1, 3, 0},
                                  Diff{"levels_two_behind_other_types", 0, 0, 1, 10, 0, 0, 3, 3},
                                  Diff{"levels_four_ahead_other_types", 0, 0, 2, 10, 14, 3, 3, 0},
                                  Diff{"plain_other_types", 1, 5, 0, 10, 1, 1, 3, 1},
                                  Diff{"plain_same_type", 1, 5, 2, 10, 1, 2, 30, 1},
                                  Diff{"network_session", 6, 0, 0, 10, 1, 1, 3, 1},
                                  Diff{"levels_session_outside_a_network_race", 4, 0, 0, 10, 1, 1, 3, 1},
                                  Diff{"levels_spawned_type_0_other_keys", 1, 0, 0, 10, 1, 1, 3, 2},
                                  Diff{"levels_same_type_other_keys_reversed", 0, 0, 0, 10, 3, 0, 3, 1},
                                  Diff{"levels_type_2_same_key", 0, 0, 2, 10, 1, 0, 3, 1},
                                  Diff{"plain_other_types_behind", 1, 5, 1, 3, 1, 0, 10, 1},
                                  Diff{"plain_other_types_reversed", 1, 5, 0, 3, 1, 1, 10, 1}}) {
                std::vector<std::uint8_t> c = v;
                c[4] = d.modes, c[5] = d.wrap;
                const std::uint32_t words[2][4] = {{d.type_a, 0, d.position_a, d.key_a}, {d.type_b, 0, d.position_b, d.key_b}};
                for (std::size_t car = 0; car < 2; ++car)
                    std::memcpy(c.data() + 8 + 8 + 224 * car, words[car], 16);
                write(folder, "twins_traffic_fuzz", std::string("contact_course_diff_") + d.name, c, false);
            }
        }
        // Contact helpers at the states their cases' edges turn on. A
        // car's record in the input: +12 position, +24 velocity, the box
        // bounds at +144 (x max), +152 (z max), +156 (x min) and +160
        // (z min); the picked group's contact records from +64, 40 bytes
        // each (flag word, normal, inner and outer points); the box's
        // corner words from +184.
        {
            const auto put_floats = [](std::vector<std::uint8_t>& c, std::size_t at, std::initializer_list<float> fs) {
                for (const float f : fs) std::memcpy(c.data() + at, &f, 4), at += 4;
            };
            const auto car_at = [](std::size_t car) { return std::size_t{8 + 8 + 224 * car}; };
            const auto contact = [&](std::vector<std::uint8_t>& c, std::size_t car, std::size_t j, float depth,
                                     float nx, float nz) {
                const std::uint32_t flag = 1;
                const std::size_t at = car_at(car) + 64 + 40 * j;
                std::memcpy(c.data() + at, &flag, 4);
                put_floats(c, at + 4, {nx, 0.0f, nz, depth * nx, 0.0f, depth * nz, 0.0f, 0.0f, 0.0f});
            };
            const auto clear_contacts = [&](std::vector<std::uint8_t>& c, std::size_t car) {
                std::memset(c.data() + car_at(car) + 64, 0, 160);
            };
            // The contact side (pick 0) with one corner of car 0's box
            // set, each in turn (bit 0 of the words from +184).
            if (pick == 0)
                for (std::size_t corner = 0; corner < 4; ++corner) {
                    std::vector<std::uint8_t> c = v;
                    const std::uint32_t set = 1;
                    std::memset(c.data() + car_at(0) + 184, 0, 16);
                    std::memcpy(c.data() + car_at(0) + 184 + 4 * corner, &set, 4);
                    write(folder, "twins_traffic_fuzz", "contact_side_corner_" + std::to_string(corner), c, false);
                }
            // The hit kind (pick 13) at a closing speed of exactly the
            // hard threshold (8): A at 8 along the line to B.
            if (pick == 13) {
                std::vector<std::uint8_t> c = v;
                put_floats(c, car_at(0) + 12, {0.0f, 0.0f, 0.0f, 8.0f, 0.0f, 0.0f});
                put_floats(c, car_at(1) + 12, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
                write(folder, "twins_traffic_fuzz", "contact_hit_kind_at_the_hard_speed", c, false);
            }
            // The edge hit (pick 17) of a corner that stays inside car
            // 0's box ([-1, 1] both ways) moving away from its x min, then
            // its z min, edge: the edge behind it is the one found.
            if (pick == 17) {
                for (const bool along_z : {false, true}) {
                    std::vector<std::uint8_t> c = v;
                    put_floats(c, car_at(0) + 144, {1.0f});
                    put_floats(c, car_at(0) + 152, {1.0f, -1.0f});
                    put_floats(c, car_at(0) + 160, {-1.0f});
                    const float from = 0.25f, to = 0.5f;
                    if (along_z)
                        put_floats(c, car_at(1), {0.5f, 0.0f, from, 0.5f, 0.0f, to, 0.0f, 0.0f, 1.0f});
                    else
                        put_floats(c, car_at(1), {from, 0.0f, 0.5f, to, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f});
                    write(folder, "twins_traffic_fuzz",
                          std::string("contact_edge_hit_inside_off_the_") + (along_z ? "z" : "x") + "_min_edge", c,
                          false);
                }
                // A corner coming in across the x min edge from beyond the
                // z min one, to a point inside: the crossing, short of the
                // edge's end, is clamped onto it.
                std::vector<std::uint8_t> c = v;
                put_floats(c, car_at(0) + 144, {1.0f});
                put_floats(c, car_at(0) + 152, {1.0f, -1.0f});
                put_floats(c, car_at(0) + 160, {-1.0f});
                put_floats(c, car_at(1), {-2.0f, 0.0f, -3.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f});
                write(folder, "twins_traffic_fuzz", "contact_edge_hit_from_beyond_the_z_min_end_clamped", c, false);
            }
            // The deepest contact (pick 2) of a group whose second contact
            // is the deeper; the separation (pick 3) of two cars whose
            // groups both hold one, the first car's the shallower, then
            // the deeper, then as deep.
            if (pick == 2) {
                std::vector<std::uint8_t> c = v;
                clear_contacts(c, 0);
                contact(c, 0, 0, 0.25f, 1.0f, 0.0f);
                contact(c, 0, 2, 0.5f, 0.0f, 1.0f);
                write(folder, "twins_traffic_fuzz", "contact_longest_the_later_deeper", c, false);
            }
            if (pick == 3) {
                for (const auto& [name, first] : {std::pair{"shallower", 0.25f}, {"deeper", 0.75f}, {"as_deep", 0.5f}}) {
                    std::vector<std::uint8_t> c = v;
                    clear_contacts(c, 0);
                    clear_contacts(c, 1);
                    contact(c, 0, 0, first, 1.0f, 0.0f);
                    contact(c, 1, 1, 0.5f, 0.0f, 1.0f);
                    write(folder, "twins_traffic_fuzz", std::string("contact_separate_first_") + name, c, false);
                }
            }
        }
        // The contact side (pick 0) from a record of face 1 exactly at
        // the half of its edge (+888 the face, +892 the position along).
        if (pick == 0) {
            std::vector<std::uint8_t> c = v;
            const std::uint32_t face = 1;
            const float half = 0.5f;
            std::memcpy(c.data() + 8 + 8 + 4 * 44, &face, 4);
            std::memcpy(c.data() + 8 + 8 + 4 * 45, &half, 4);
            write(folder, "twins_traffic_fuzz", "contact_side_at_half", c, false);
        }
        // The contact boost (pick 4) of car 0 in hit code 7 (word +752
        // 0x1D) with its speed (+452) above the rig's limit of 20, at it
        // and NaN, which the game's compare lets through; its velocity
        // (+32) with three components that differ, so that each stored
        // one shows.
        if (pick == 4) {
            struct Boost {
                const char* name;
                std::uint32_t speed;
            };
            for (const Boost& b : {Boost{"above", std::bit_cast<std::uint32_t>(40.0f)},
                                   Boost{"at_limit", std::bit_cast<std::uint32_t>(20.0f)},
                                   Boost{"nan_speed", 0x7FC00000u}}) {
                std::vector<std::uint8_t> c = v;
                const std::uint32_t hit = 0x1D;
                std::memcpy(c.data() + 8 + 8 + 4 * 16, &b.speed, 4);
                std::memcpy(c.data() + 8 + 8 + 4 * 20, &hit, 4);
                for (std::size_t i = 0; const float f : {3.0f, -1.0f, 2.0f})
                    std::memcpy(c.data() + 8 + 8 + 4 * (6 + i++), &f, 4);
                write(folder, "twins_traffic_fuzz", std::string("contact_boost_") + b.name, c, false);
            }
        }
        // The car work's clear (pick 18) of a work whose state bits 24
        // and 26 are set: the clear takes bit 24 down and leaves 26.
        if (pick == 18) {
            std::vector<std::uint8_t> c = v;
            const std::uint32_t flags = 0x05000001;
            std::memcpy(c.data() + 8 + 8, &flags, 4);
            write(folder, "twins_traffic_fuzz", "contact_clear_state_bits", c, false);
        }
        // The rival reaction (pick 12) reaching its kind by the other
        // car's hit code (3, 6 and 7: light, light, medium), that car
        // flagged 0x80001; and with the first car's corner side 0
        // (touching) or none.
        if (pick == 12) {
            for (const std::uint32_t code : {3u, 6u, 7u}) {
                std::vector<std::uint8_t> c = v;
                const std::uint32_t flags = 0x80001, hit = code << 2, none = 0xFFFFFFFF;
                std::memcpy(c.data() + 8 + 8 + 224, &flags, 4);
                std::memcpy(c.data() + 8 + 8 + 224 + 4 * 20, &hit, 4);
                for (std::size_t car = 0; car < 2; ++car) std::memcpy(c.data() + 8 + 8 + 224 * car + 4 * 44, &none, 4);
                write(folder, "twins_traffic_fuzz", "contact_rival_hit_code_" + std::to_string(code), c, false);
            }
            // (Side 0 is the pick's own seed.)
            for (const std::uint32_t side : {2u, 0xFFFFFFFFu}) {
                std::vector<std::uint8_t> c = v;
                for (std::size_t car = 0; car < 2; ++car) std::memcpy(c.data() + 8 + 8 + 224 * car + 4 * 44, &side, 4);
                write(folder, "twins_traffic_fuzz", "contact_rival_corner_side_" + std::to_string(side & 0xF), c, false);
            }
        }
        // The hit kind (pick 13) on a second car of class 2 and 3, the
        // last light class and the first heavy one, closing slowly and
        // at 80 units a frame.
        if (pick == 13)
            for (const std::uint32_t cls : {2u, 3u})
                for (const float speed : {0.5f, 40.0f}) {
                    std::vector<std::uint8_t> c = v;
                    std::memcpy(c.data() + 8 + 8 + 224 + 4 * 24, &cls, 4);
                    const float toward = -speed;
                    std::memcpy(c.data() + 8 + 8 + 32, &speed, 4);
                    std::memcpy(c.data() + 8 + 8 + 224 + 32, &toward, 4);
                    write(folder, "twins_traffic_fuzz",
                          "contact_hit_kind_class_" + std::to_string(cls) + (speed > 1 ? "_hard" : "_soft"), c,
                          false);
                }
    }
    put32(0, 0xFFu | (16u << 8) | (4u << 16));
    write(folder, "twins_traffic_fuzz", "touching_pair_by_slot", twin_pass(), false);
    put32(0, 2u | (16u << 8) | (4u << 16));
    put32(8 + 224 + 8, 8);
    write(folder, "twins_traffic_fuzz", "participant_8", twin_pass(), false);
}

// States the race makes that the traffic seeds above hold no layout for:
// each function gives named inputs, laid as twins_traffic_fuzz.cpp reads them.
namespace traffic_laid {

using Seed = std::pair<std::string, std::vector<std::uint8_t>>;

// The collision pass's head and eight car records (fuzz/twins_traffic_fuzz.cpp:
// an 8-byte head, 224 bytes a car over its work's fields): two LAN cars,
// both with state bit 0, race state 16, game mode 4, the second's box
// moving into the first's from the front; the other six absent.
inline std::vector<std::uint8_t> touching_pair() {
    std::vector<std::uint8_t> pass(8 + 224 * 8, 0);
    const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
    const auto putf = [&pass](std::size_t at, float v) { std::memcpy(pass.data() + at, &v, 4); };
    put32(0, 2u | (16u << 8) | (4u << 16));
    put32(4, 3);
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::size_t car = 8 + 224 * k;
        put32(car + 0, 1);
        put32(car + 8, k);
        putf(car + 12, 0), putf(car + 16, 0), putf(car + 20, 1.5f * static_cast<float>(k));
        putf(car + 44, 0), putf(car + 48, 0), putf(car + 52, 4.0f * static_cast<float>(k));
        putf(car + 32, k == 0 ? 0.5f : -0.5f);
        putf(car + 64, 0.5f);
        putf(car + 88, 1.0f);
        put32(car + 104, 1u << 8);
        putf(car + 144, 1.0f), putf(car + 148, 1.0f), putf(car + 152, 2.0f);
        putf(car + 156, -1.0f), putf(car + 160, -2.0f), putf(car + 164, 2.5f);
    }
    return pass;
}

// The pass's two cars as a LAN race leaves them at a contact: those of the
// touching pair, closing along z only (car 0 at z 0, car 1 at 1.5, each at
// 0.5 toward the other), each watching no partner (410) and with no face
// code on its box's first contact entry (-1).
inline std::vector<std::uint8_t> closing_pair() {
    std::vector<std::uint8_t> pass = touching_pair();
    const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::size_t car = 8 + 224 * k;
        put32(car + 12, 0), put32(car + 16, 0), put32(car + 44, 0), put32(car + 48, 0);
        put32(car + 120, 410);
        put32(car + 176, 0xFFFFFFFFu);
    }
    return pass;
}

// A poke of a word into car `car`'s work at `place` (kind 0), after the records.
struct Poke {
    std::uint8_t car;
    std::uint16_t place;
    std::uint32_t value;
};
inline void add_pokes(std::vector<std::uint8_t>& in, std::initializer_list<Poke> pokes) {
    for (const Poke& p : pokes) {
        const std::uint8_t head[4] = {0, p.car, static_cast<std::uint8_t>(p.place & 0xFF), static_cast<std::uint8_t>(p.place >> 8)};
        in.insert(in.end(), head, head + 4);
        for (int k = 0; k < 4; ++k) in.push_back(static_cast<std::uint8_t>(p.value >> (8 * k)));
    }
}

// The collision pass (byte 0 0) over the closing pair on one course type
// and stage, one car ten road indices ahead of the other (the probe's
// position, +100): the later car of the order lies behind, and the pass
// leaves the pair alone; the other way round it takes them.
inline std::vector<Seed> racers_apart_on_the_course_seeds() {
    std::vector<Seed> out;
    for (const std::uint8_t ahead : {0, 1}) {
        std::vector<std::uint8_t> in{0};
        const std::vector<std::uint8_t> pass = closing_pair();
        in.insert(in.end(), pass.begin(), pass.end());
        add_pokes(in, {{ahead, 100, 10}});
        out.push_back({std::string("pass_car_") + char('0' + ahead) + "_ten_ahead", in});
    }
    // The closing pair with one car's box three times as wide as the
    // other's: the narrow car's corners cross into the wide box, the wide
    // car's pass beside the narrow one.
    for (const std::uint8_t wide : {0, 1}) {
        std::vector<std::uint8_t> in{0};
        std::vector<std::uint8_t> pass = closing_pair();
        const float x_max = 3.0f, x_min = -3.0f;
        std::memcpy(pass.data() + 8 + 224 * wide + 144, &x_max, 4);
        std::memcpy(pass.data() + 8 + 224 * wide + 156, &x_min, 4);
        in.insert(in.end(), pass.begin(), pass.end());
        out.push_back({std::string("pass_car_") + char('0' + wide) + "_three_times_as_wide", in});
    }
    // The same two racers counted while the second's slot has gone (its
    // slot state 0): the order holds the first alone.
    std::vector<std::uint8_t> in{0};
    std::vector<std::uint8_t> pass = closing_pair();
    const std::uint32_t first_only = 1;
    std::memcpy(pass.data() + 4, &first_only, 4);
    in.insert(in.end(), pass.begin(), pass.end());
    out.push_back({"pass_second_racer_gone", in});
    return out;
}

// The car reactions 0x4F6FE0 (byte 0 0xAB) and 0x4F76E0 (0xAC) over the
// touching pair, the cars' first box records' corner entries given sides
// (+888 + 52 k) and fractions along (+892 + 52 k): the first car's last
// corner touching (side 0), the second car's last corner touching far
// along, its first corner on side 0 far along, its third on side 1, its
// second on side 2 far along and near. Sides not laid stay none (-1).
inline std::vector<Seed> corner_sides_of_a_contact_seeds() {
    struct Corner {
        const char* name;
        std::uint8_t car, corner;
        std::uint32_t side;
        float along;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<Seed> out;
    for (const std::uint8_t pick : {11, 12}) {
        for (const Corner& c : {Corner{"first_car_last_corner_touching", 0, 3, 0, 0.0f},
                                Corner{"first_car_third_corner_on_side_1", 0, 2, 1, 0.0f},
                                Corner{"second_car_last_corner_far", 1, 3, 2, 1e6f},
                                Corner{"second_car_first_corner_side_0_far", 1, 0, 0, 1e6f},
                                Corner{"second_car_third_corner_on_side_1", 1, 2, 1, 0.0f},
                                Corner{"second_car_second_corner_side_2_far", 1, 1, 2, 1e6f},
                                Corner{"second_car_second_corner_side_2_near", 1, 1, 2, -1e6f}}) {
            std::vector<std::uint8_t> in{static_cast<std::uint8_t>(0xA0 + pick), 0, 1, 0};
            const float ratio = 0.75f;
            in.resize(8);
            std::memcpy(in.data() + 4, &ratio, 4);
            std::vector<std::uint8_t> pass = touching_pair();
            // Entry 0's side and fraction are the records' words 44 and 45.
            for (std::size_t car = 0; car < 2; ++car) std::memcpy(pass.data() + 8 + 224 * car + 4 * 44, &kNone, 4);
            in.insert(in.end(), pass.begin(), pass.end());
            std::uint32_t along = 0;
            std::memcpy(&along, &c.along, 4);
            add_pokes(in, {{c.car, static_cast<std::uint16_t>(888 + 52 * c.corner), c.side},
                           {c.car, static_cast<std::uint16_t>(892 + 52 * c.corner), along}});
            out.push_back({std::string(pick == 11 ? "react_" : "rival_react_") + c.name, in});
        }
    }
    return out;
}

// The contact side 0x4F6640 (byte 0 0xA0) over the touching pair from the
// first car's contact record on each face (+888) past the half of its edge
// (+892, 0.75 along).
inline std::vector<Seed> contact_past_the_half_seeds() {
    std::vector<Seed> out;
    for (const std::uint32_t face : {0u, 1u, 2u, 3u}) {
        std::vector<std::uint8_t> in{0xA0, 0, 1, 0};
        const float ratio = 0.75f, along = 0.75f;
        in.resize(8);
        std::memcpy(in.data() + 4, &ratio, 4);
        std::vector<std::uint8_t> pass = touching_pair();
        pass.resize(8 + 224 * 2);
        std::memcpy(pass.data() + 8 + 4 * 44, &face, 4);
        std::memcpy(pass.data() + 8 + 4 * 45, &along, 4);
        in.insert(in.end(), pass.begin(), pass.end());
        out.push_back({"contact_side_face_" + std::to_string(face) + "_past_the_half", in});
    }
    return out;
}

// The edge hit 0x4F86C0 (byte 0 0xB1) of a corner moving along x from
// 0.25 to 0.5 across a box whose x min edge is not a number (its other
// edges at 1 and -1): the crossing of that edge has no place along the
// path, so it is neither ahead nor behind.
inline std::vector<Seed> edge_not_a_number_seeds() {
    std::vector<std::uint8_t> in{0xB1, 0, 1, 0};
    const float ratio = 0.75f;
    in.resize(8);
    std::memcpy(in.data() + 4, &ratio, 4);
    std::vector<std::uint8_t> pass = touching_pair();
    pass.resize(8 + 224 * 2);
    const auto put_floats = [&pass](std::size_t at, std::initializer_list<float> fs) {
        for (const float f : fs) std::memcpy(pass.data() + at, &f, 4), at += 4;
    };
    put_floats(8 + 144, {1.0f});
    put_floats(8 + 152, {1.0f, __builtin_nanf("")});
    put_floats(8 + 160, {-1.0f});
    put_floats(8 + 224, {0.25f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f});
    in.insert(in.end(), pass.begin(), pass.end());
    return {{"contact_edge_hit_across_an_edge_not_a_number", in}};
}

// The momentum exchange 0x4F7BF0 (byte 0 0xA6) of the touching pair at a
// hard contact, both cars far past the medium speed (+452, 1,000 a frame).
inline std::vector<Seed> exchange_past_the_medium_speed_seeds() {
    std::vector<std::uint8_t> in{0xA6, 0, 1, 0};
    const float ratio = 0.75f, speed = 1000.0f;
    in.resize(8);
    std::memcpy(in.data() + 4, &ratio, 4);
    std::vector<std::uint8_t> pass = touching_pair();
    pass.resize(8 + 224 * 2);
    for (std::size_t car = 0; car < 2; ++car) std::memcpy(pass.data() + 8 + 224 * car + 64, &speed, 4);
    in.insert(in.end(), pass.begin(), pass.end());
    return {{"contact_exchange_past_the_medium_speed", in}};
}

// The rotation angles of a matrix (library row pick 40, 0x449640) whose
// third row's y is not a number, the second row level: the pitch is not a
// number either, which turns the heading round.
inline std::vector<Seed> matrix_with_an_unknown_row_seeds() {
    std::vector<std::uint8_t> row(32 + 256 + 128, 0);
    const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
    const auto put32 = [&row](std::size_t at, std::uint32_t v) { std::memcpy(row.data() + at, &v, 4); };
    row[0] = 40, row[5] = 1;
    put32(1, 0x1234), put32(8, 7), put32(12, 0), put32(16, 12);
    const float unknown = __builtin_nanf("");
    const float turn[9] = {1, 0, 0, 0, 1, 0, 0, unknown, 1};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) putf(32 + 48 + 16 * r + 4 * c, turn[3 * r + c]);
    return {{"row_angles_third_row_y_unknown", row}};
}

// A library row over the rows' usual block of small vectors and matrices
// (fuzz/twins_traffic_fuzz.cpp: EAX 0x1234, ECX 7, the stack at `depth`
// over a turn and a lift, argument words 0, 3 and 6): the pop (pick 4,
// 0x40A010) of a stack at its floor, whose depth goes below 0 and whose
// current matrix stays; the unit vector of vectors past the float range.
inline std::vector<Seed> matrix_stack_at_its_floor_seeds() {
    std::vector<std::uint8_t> row = library_row_block();
    const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
    const auto put32 = [&row](std::size_t at, std::uint32_t v) { std::memcpy(row.data() + at, &v, 4); };
    row[0] = 4, row[5] = 0;
    put32(1, 0x1234), put32(8, 7), put32(12, 0), put32(16, 3), put32(20, 6);
    std::vector<Seed> out{{"row_pop_at_the_floor", row}};
    // The unit vector (pick 19, 0x40EF00) of a vector whose squared length
    // overflows a float, and of one with a component not a number.
    row[0] = 19, row[5] = 1;
    for (const auto& [name, x] : {std::pair<const char*, float>{"row_unit_vector_past_the_float_range", 1e30f},
                                  {"row_unit_vector_of_an_unknown", __builtin_nanf("")}}) {
        putf(32, x), putf(36, 1.0f), putf(40, 0.5f);
        out.push_back({name, row});
    }
    return out;
}

// The camera blend weight (router row 0xF5, 0x4493E0) while the automatic
// scene's slot runs (flags 2) and its work stands in state 3, where the
// blend takes the whole weight; the frame weight a quarter.
inline std::vector<Seed> scene_camera_in_its_state_3_seeds() {
    std::vector<std::uint8_t> in(16, 0);
    in[0] = 0xF5;
    const float weight = 0.25f;
    std::memcpy(in.data() + 5, &weight, 4);
    in[9] = 2, in[10] = 3;
    return {{"camera_blend_scene_running_in_state_3", in}};
}

// The earliest goal's wait (race-entry row 0xC4, 0x456790) over a race
// table of no entries; an entry's liveness over one without a player.
inline std::vector<Seed> empty_race_table_seeds() {
    std::vector<std::uint8_t> in(30, 0);
    in[0] = 0xC4;
    const std::uint32_t clock = 1000;
    std::memcpy(in.data() + 13, &clock, 4);
    std::vector<Seed> out{{"entry_goal_wait_over_no_entries", in}};
    // An entry's liveness (row 0xC2, 0x456670) over a table of three whose
    // first entry names no session player (its player word 0xF...: none).
    std::vector<std::uint8_t> alive(30 + 108 * 8, 0);
    alive[0] = 0xC2, alive[17] = 3;
    std::memcpy(alive.data() + 13, &clock, 4);
    const std::uint32_t none = 0xF0000000u;
    std::memcpy(alive.data() + 30, &none, 4);
    out.push_back({"entry_alive_of_an_entry_without_a_player", alive});
    return out;
}

// The LAN traffic hand-over (router row 0xF6, 0x4780D0) on a spawned
// course whose traffic cars run on course type 1 at stage key 0 and whose
// two racers run on type 2 at key 1, a level apart, all on way 100: each
// traffic car ten road indices ahead of the racers across the types'
// join, which the pair test measures and then finds on another stage.
inline std::vector<Seed> racers_on_another_stage_seeds() {
    std::vector<std::uint8_t> in(280, 0);
    in[0] = 0xF6, in[1] = 2;
    const std::uint32_t states = 0xAAAu;  // slots 8 to 13 running
    std::memcpy(in.data() + 2, &states, 4);
    in[6] = 1;      // own machine 1, the traffic cars' driver 0
    in[8] = 0x0E;   // records 1 to 3 take part
    in[10] = 1;     // spawned
    in[11] = 8;     // lane ends from 0x200: type 1's last index 0x211
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t c = 16 + 16 * i;
        const bool racer = i < 2;
        const std::int16_t position = racer ? 100 : 100 + 0x212 + 10;
        in[c] = racer ? 2 : 1;
        in[c + 1] = 1;
        std::memcpy(in.data() + c + 2, &position, 2);
        in[c + 4] = racer ? 1 : 0;
        in[c + 9] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t p = 0; p < 8; ++p) in[272 + p] = static_cast<std::uint8_t>(0x30 + p);
    return {{"handover_racers_on_another_stage", in}};
}

// The category search by name (router row 0xF3, 0x4F1A90) and its count
// (0xF4, 0x4F1BA0) over a loaded file of three categories and one
// relocation, as the router's category seeds lay it (names and words from
// the same bytes): a name above every category, which the further entry
// after the table holds with its record offset at the file's end (128),
// in a file whose byte count stops 8 bytes short of it; and the count of a
// name the file does not hold.
inline std::vector<Seed> categories_of_a_short_file_seeds() {
    std::vector<Seed> out;
    for (const auto& [name, pick, which] : {std::tuple<const char*, std::uint8_t, std::uint8_t>{"category_further_record_past_the_file", 0xF3, 8},
                                           {"category_count_absent", 0xF4, 8}}) {
        const bool further = pick == 0xF3;
        std::vector<std::uint8_t> in{pick, 3, static_cast<std::uint8_t>(further ? 0x81 : 1), which,
                                     static_cast<std::uint8_t>(further ? 0x88 : 0)};
        for (std::uint8_t i = 0; i < 54; ++i) in.push_back(static_cast<std::uint8_t>(5 + 7 * i));
        // The ninth name's first letter the first whose hash lies above the
        // three categories' (the router's name hash, unsigned).
        const auto hash_of = [&](std::size_t k) {
            std::uint32_t h = 0;
            for (std::size_t c = 0; c < 6; ++c) h = h * 131u + static_cast<std::uint32_t>('A' + in[5 + 6 * k + c] % 26);
            return h;
        };
        if (further) {
            const std::uint32_t top = std::max({hash_of(0), hash_of(1), hash_of(2)});
            for (std::uint8_t letter = 0; letter < 26 && hash_of(8) <= top; ++letter) in[5 + 48] = letter;
        }
        for (std::uint8_t i = 0; i < 64; ++i) in.push_back(static_cast<std::uint8_t>(i % 32));
        if (further) {
            const std::uint32_t end = 128;
            std::memcpy(in.data() + 5 + 54 + 36 + 8 * 3, &end, 4);
        }
        out.push_back({name, in});
    }
    return out;
}

}  // namespace traffic_laid

void traffic_laid_state_seeds(const std::string& folder) {
    for (const auto& seeds : {traffic_laid::racers_apart_on_the_course_seeds(), traffic_laid::corner_sides_of_a_contact_seeds(), traffic_laid::matrix_with_an_unknown_row_seeds(), traffic_laid::empty_race_table_seeds(), traffic_laid::racers_on_another_stage_seeds(), traffic_laid::categories_of_a_short_file_seeds(), traffic_laid::matrix_stack_at_its_floor_seeds(), traffic_laid::scene_camera_in_its_state_3_seeds(), traffic_laid::contact_past_the_half_seeds(), traffic_laid::edge_not_a_number_seeds(), traffic_laid::exchange_past_the_medium_speed_seeds()})
        for (const auto& [name, bytes] : seeds) write(folder, "twins_traffic_fuzz", name, bytes, false);
}

}  // namespace

void twins_traffic_seeds(const std::string& folder) {
    traffic_laid_state_seeds(folder);
    traffic_collision_pass_seeds(folder);
    traffic_lan_car_tick_seeds(folder);
    traffic_entry_value_in_the_scratch_stack_seeds(folder);
    traffic_lan_car_start_seeds(folder);
    traffic_contact_pass_frame_seeds(folder);
    traffic_closing_pair_seeds(folder);
    traffic_separation_of_two_groups_seeds(folder);
    traffic_lan_car_row_seeds(folder);
    traffic_library_row_seeds(folder);
    traffic_race_entry_row_seeds(folder);
    traffic_router_row_seeds(folder);
}

}  // namespace velora::fuzz::seeds
