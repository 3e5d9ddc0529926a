// The seeds of the modules differential target (twins_modules_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "race/sprite_2d_runtime.h"
#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The modules twins: byte 0 the pair, eight argument words, then byte edits
// of the laid state; the cases the twin tables run.
void modules_table_case_seeds(const std::string& folder) {
    const auto seed = [&](const std::string& name, std::uint8_t pair, std::initializer_list<std::uint32_t> words,
                          std::initializer_list<std::uint8_t> edits = {}) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = pair;
        std::size_t i = 0;
        for (const std::uint32_t w : words) {
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(w >> (8 * b));
            ++i;
        }
        bytes.insert(bytes.end(), edits.begin(), edits.end());
        write(folder, "twins_modules_fuzz", name, bytes, false);
    };
    const auto real = [](double v, std::uint32_t half) {
        return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v) >> (32 * half));
    };
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    std::uint32_t n = 0;
    for (const double v : {3.7, -3.7, 2147483648.0, 4294967301.0, 9223372036854775808.0, 1e300})
        seed("ftol2_" + std::to_string(n++), 0, {real(v, 0), real(v, 1)});
    seed("pow_ten_two", 1, {real(10.0, 0), real(10.0, 1), real(2.0, 0), real(2.0, 1)});
    seed("pow_half_big", 1, {real(0.5, 0), real(0.5, 1), real(1e300, 0), real(1e300, 1)});
    // The power's edges: a base of zero under a positive and a negative
    // exponent, a negative base, and an infinite or undefined base or
    // exponent (the domain's).
    for (const auto& [name, b, e] : {std::tuple<const char*, double, double>{"pow_zero_two", 0.0, 2.0},
                                     {"pow_zero_minus_one", 0.0, -1.0},
                                     {"pow_minus_two_half", -2.0, 0.5},
                                     {"pow_infinite_base", HUGE_VAL, 2.0},
                                     {"pow_undefined_base", std::nan(""), 2.0},
                                     {"pow_infinite_exponent", 10.0, HUGE_VAL},
                                     {"pow_undefined_exponent", 10.0, std::nan("")}})
        seed(name, 1, {real(b, 0), real(b, 1), real(e, 0), real(e, 1)});
    seed("transition_active", 2, {0x12345600, 1, 0xCAFE});
    seed("transition_token", 3, {0xCAFE, 1, 0x1234});
    for (const std::uint32_t i : {0u, 65u, 66u, 1000u}) seed("course_word_" + std::to_string(i), 4, {i, 0x1000, 0});
    seed("course_word_negative", 4, {0xFF, 0x1000, 1});
    for (std::uint8_t pair : {std::uint8_t{5}, std::uint8_t{6}})
        for (const std::uint32_t stage : {1u, 4u, 9u})
            seed("voice_bank_" + std::to_string(pair) + "_" + std::to_string(stage), pair, {stage, 0, 3, 7, 12, 18, 25, 31},
                 {4, 0x48, 0x06, 0x02});
    // The same through the race area's call service (word 7 bit 31), as the
    // stage machine asks for the weather's bank: a decided stage, one with
    // results that set its class, an undecided one, one the table lacks.
    for (std::uint8_t pair : {std::uint8_t{5}, std::uint8_t{6}})
        for (const std::uint32_t stage : {1u, 4u, 9u, 40u})
            seed("voice_bank_race_area_" + std::to_string(pair) + "_" + std::to_string(stage), pair,
                 {stage, 0, 3, 7, 12, 18, 25, 0x80000000u | 31}, {3, 0x80, 0x0C, 0x01});
    // Stage 1's course value behind a pointer into no block: both refuse.
    for (std::uint8_t pair : {std::uint8_t{5}, std::uint8_t{6}})
        seed("voice_bank_race_area_unmapped_" + std::to_string(pair), pair, {1, 0, 3, 7, 12, 18, 25, 0x80000000u | 31},
             {4, 0x17, 0x00, 0xE0});
    for (const float x : {50.0f, -3.0f, 2399.0f, 2400.0f})
        seed("rating_" + std::to_string(static_cast<int>(x)), 7, {single(x), 0, single(1.0f), 0, 5});
    seed("rating_nan", 7, {0x7FC00001, 0, single(1.0f), 0, 5});
    for (const float x : {250.0f, -3.0f, 2400.0f})
        seed("licence_rating_" + std::to_string(static_cast<int>(x)), 10, {0, 0, single(x), 0, 99});
    seed("licence_rating_nan", 10, {0, 0, 0x7FC00001, 0, 99});
    for (std::uint8_t pair : {std::uint8_t{11}, std::uint8_t{12}})
        for (const std::uint32_t flags : {0xFFFFFFFFu, 0u})
            seed("lan_end_" + std::to_string(pair) + (flags != 0 ? "_lan_run" : ""), pair, {0, 0, flags, 1, 7});
    seed("handle_key", 8, {0, 8}, {0, 12, 0, 0x2A});
    seed("handle_key_unmapped", 8, {0, 0x80000000});
    // Through the robots' call hook (word 0 bit 0).
    seed("handle_key_robots", 8, {1, 8}, {0, 12, 0, 0x2A});
    seed("handle_key_robots_unmapped", 8, {1, 0x80000000});
    seed("reset_timer", 9, {0, 0x100}, {0, 0xB1, 0x0D, 0x7F});
    seed("reset_timer_unmapped", 9, {0, 0x80000000});
    // The LAN ratings: two and four participants whose ratings round apart
    // in the last bit when each step is not stored to single.
    seed("ratings_two", 27, {0x80000C02, 1, 0x0001, 0, single(1450.5f), single(1888.75f), 0, 0});
    seed("ratings_four", 27,
                     {0x80000C04, 1, 0x02030001, 0, single(1908.25f), single(1977.75f), single(1560.25f), single(1053.0f)});
    // Three whose first and last share a place, and two before the results
    // are all in (word 0's top bit clear: 0x456D70 answers 0).
    seed("ratings_a_shared_place", 27,
                     {0x80000C03, 1, 0x00010001, 0, single(1908.25f), single(1977.75f), single(1560.25f), 0});
    seed("ratings_results_not_in", 27, {0x00000C02, 1, 0x0001, 0, single(1450.5f), single(1888.75f), 0, 0});
    // A peer's count past the 75 records the CommRace block holds (word 1
    // bit 8): 76 and 255 participants rate as the block's 75.
    seed("ratings_count_76", 27, {0x80000C00, 0x101, 0x02030001, 0, single(1908.25f), single(1977.75f), single(1560.25f), single(1053.0f)});
    seed("ratings_count_255", 27, {0x80000CB3, 0x103, 0x02030001, 0, single(1450.5f), single(1888.75f), single(1560.25f), single(1053.0f)});
    // A peer's rating before the race that is not a number, one infinite,
    // and a NaN in the player's own entry: each counts as 0.
    seed("ratings_a_nan_peer_rating", 27, {0x80000C02, 0, 0x0001, 0, single(1500.0f), 0x7FC00000, 0, 0});
    seed("ratings_an_infinite_peer_rating", 27,
                     {0x80000C03, 2, 0x00010002, 0, single(1733.0f), 0xFF800000, single(2410.25f), 0});
    seed("ratings_a_nan_in_the_own_entry", 27, {0x80000C02, 0, 0x0100, 0, 0xFFC00000, single(1400.0f), 0, 0});
    // The race variants (pairs 13 to 18): word 0 the code (16 a course with
    // a goal, 85 none), variant 9's state, grade, count and countdown; word
    // 1 the speed in thousandths a frame; word 2 the reference (2.3 at
    // 0x8000); word 3 the sector, the stage and race state 16; word 4 the
    // grip, the active byte and the mission kind; words 5 to 7 the counters.
    struct Variant {
        const char* name;
        std::uint32_t code, attack, speed_thousandths, sector, stage, flags;
    };
    const Variant kVariants[] = {
        {"fast", 16, 5, 1500, 1, 2, 0},         {"slow", 16, 1, 100, 0, 0, 0x10000},
        {"next_stage", 20, 5, 1480, 3, 5, 0x10000}, {"last_stage", 7, 2, 1480, 2, 14, 0},
        {"no_goal", 85, 5, 1500, 1, 2, 0},      {"no_grip", 16, 5, 1500, 1, 2, 0x100},
    };
    for (std::uint8_t pair = 13; pair <= 18; ++pair)
        for (const Variant& v : kVariants)
            seed("variant_" + std::to_string(pair) + "_" + v.name, pair,
                 {v.code | v.attack << 8 | 2u << 11 | 3u << 14 | 20u << 20, v.speed_thousandths << 8, 0x8000,
                  v.sector | v.stage << 2 | 1u << 10, v.flags | 1u << 9, 100, 0x01020304, 500});
    // The frame at its two edges: a speed of exactly 10 km/h (no point) and
    // exactly the fast threshold (one point), with and without the
    // mission's kind 3 (word 2 bit 1: word 1 the speed's bits).
    for (const auto& [name, speed, flags] : {std::tuple{"at_the_lowest", 0x3D3CFFE8u, 0u},
                                             std::tuple{"at_the_threshold", 0x3FB26D6Eu, 0u},
                                             std::tuple{"at_the_kind3_threshold", 0x3FBBD181u, 0x10000u}})
        seed(std::string("variant_14_") + name, 14,
             {16u | 5u << 8, speed, 0x8002, 1u | 2u << 2 | 1u << 10, flags | 1u << 9, 100, 0x01020304, 500});
    // The frame outside the driving state (word 3's bits 10 to 12 clear,
    // state 5 from bit 13) and once the race is over (bit 20).
    seed("variant_14_not_driving", 14,
         {16u | 5u << 8 | 2u << 11 | 3u << 14 | 20u << 20, 1500u << 8, 0x8000, 1u | 2u << 2 | 5u << 13, 1u << 9, 100,
          0x01020304, 500});
    seed("variant_14_race_over", 14,
         {16u | 5u << 8 | 2u << 11 | 3u << 14 | 20u << 20, 1500u << 8, 0x8000, 1u | 2u << 2 | 1u << 10 | 1u << 20, 1u << 9,
          100, 0x01020304, 500});
    seed("name_check", 19, {0x12345678, 8});
    seed("camera_override", 20, {0, 0xCAFE0001});
    // Through the race area's service (word 2 bit 0).
    seed("camera_override_race_area", 20, {0, 0xCAFE0001, 1});
    seed("class_flag", 21, {0x12345600, 1});
    // The camera record's steps (pairs 22 to 24): word 0 the frames of the
    // save (high half) and the screen's shape, words 1 to 7 the record's
    // values.
    for (std::uint8_t pair = 22; pair <= 24; ++pair) {
        seed("camera_" + std::to_string(pair), pair, {30u << 16, 1, 2, 3, 4, 5, 6, 7});
        seed("camera_wide_" + std::to_string(pair), pair, {0x00035002u, 0xA5A5A5A5, 9, 8, 7, 6, 5, 4});
        // A blend that still runs (+828 above 0) and an eye over its look-at point.
        seed("camera_blending_" + std::to_string(pair), pair, {12u << 16, 77, 1, 2, 3, 4, 5, 6},
             {0, 0x3C, 0x03, 0x05, 0, 0x3D, 0x03, 0x00, 0, 0x04, 0x01, 0x00, 0, 0x0C, 0x01, 0x00});
        // A blend in its last frame (+828 exactly 1) and one just ended (0).
        for (const std::uint8_t frames : {std::uint8_t{1}, std::uint8_t{0}})
            seed("camera_blend_" + std::to_string(frames) + "_" + std::to_string(pair), pair, {12u << 16, 77, 1, 2, 3, 4, 5, 6},
                 {0, 0x3C, 0x03, frames, 0, 0x3D, 0x03, 0x00, 0, 0x68, 0x03, 0x09, 0, 0x69, 0x03, 0x00});
    }
    // The perspective (pair 25): a race's field of view, aspect and planes,
    // moved a little, and one offset off the centre.
    seed("perspective", 25, {0, 0, 0, 0, 0, 0});
    seed("perspective_moved", 25, {0x0400, 0xFF00, 0x0010, 0x7000, 0x0800, 0xF800});
    seed("perspective_bits", 25, {0x3F8CCCCD, 0x3FAAAAAB, 0x3F000000, 0x44FA0000, 0x3E800000, 0, 0, 0x3F});
    // The racers' release (pair 26): word 0 the racers (low two bits),
    // word 1 which keep their values, word 2 their rival indexes by nibble
    // (7 past the table), word 3 their values, words 4 and 6 the table.
    seed("racers_release", 26, {3, 0b101, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_past_the_table", 26, {3, 0b111, 0x572, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_none", 26, {0, 0, 0, 0, 0xAAAA0000, 0x1234, 0x55, 0});
    // Racers with cars, released through the traffic module (word 1 bits 4
    // to 6 which have one, bit 8 the car the module holds, bit 9 a module
    // stopped at an earlier fault, the top half the player's route
    // position; word 5 the car's value, word 6 its flags).
    seed("racers_release_cars_held", 26, {3, 0x00400155, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_cars_held_flagged", 26, {2, 0x7FFF0133, 0x210, 0x3F000000, 0xAAAA0000, 0x9876, 0x40055, 0});
    seed("racers_release_car_not_held", 26, {3, 0x00000025, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_traffic_stopped", 26, {3, 0x00400355, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    // The renderer's slots (pairs 28 to 31): word 0 the slot set or the
    // stage's flags, word 1 the stage and the stages' modes, follow and
    // flag bits, word 2 the lights' switches and types, words 3 to 7 the
    // matrix and the blocks' values.
    for (std::uint8_t pair = 28; pair <= 31; ++pair)
        for (const std::uint32_t slot : {0u, 3u, 6u, 8u, 11u}) {
            const std::uint32_t stage = slot & 3;
            seed("render_" + std::to_string(pair) + "_" + std::to_string(slot), pair,
                 {slot, stage | 0x2D00u | 0xF0000u * (slot & 1), 0x15501Fu ^ (slot << 9), 0x11 * slot, 0x82, 0x7F01,
                  0x40C0, slot * 0x1234567u});
        }
    // The world matrix's lights with two switched off (word 2's bits 1
    // and 3), and a texture stage's matrix of stage 1 by the camera (mode
    // 0x20000, word 1's bits 10 and 11 at 1) and of the mode with the
    // coordinate index (3).
    seed("render_29_lights_off", 29, {0, 0x2D00, 0x155015, 0x11, 0x82, 0x7F01, 0x40C0, 0x1234567});
    seed("render_30_stage_1_camera", 30, {1, 1 | 0x2500, 0x15501F, 0x11, 0x82, 0x7F01, 0x40C0, 0x1234567});
    seed("render_30_stage_1_indexed", 30, {1, 1 | 0x2D00, 0x15501F, 0x11, 0x82, 0x7F01, 0x40C0, 0x1234567});
    // A NaN in the view's copy under the reflection matrix (the camera
    // record's word at 0x95BFE0), set alone and through slot 0.
    for (std::uint8_t pair : {std::uint8_t{28}, std::uint8_t{31}})
        seed("render_" + std::to_string(pair) + "_nan", pair, {0, 0x2D00, 0x15501F, 0, 0x82, 0x7F01, 0x40C0, 0},
             {1, 0xA2, 0x00, 0xC0, 1, 0xA3, 0x00, 0xFF});
    // The sound stop (pair 32): word 0 the voice (top bit every voice),
    // word 1 the count, word 2 which voices have a buffer, word 3 their
    // statuses by nibble (bit 0 playing).
    for (const std::uint32_t which : {0x80000000u, 0u, 2u, 5u})
        seed((which & 0x80000000u) != 0 ? std::string("sound_stop_every_voice") : "sound_stop_" + std::to_string(which),
             32, {which, 5, 0b10111, 0x51051});
    seed("sound_stop_none", 32, {0x80000000u, 0, 0, 0});
    // A record with no voice array (word 6 bit 0), every voice asked.
    seed("sound_stop_no_voice_array", 32, {0x80000000u, 5, 0b10111, 0x51051, 0, 0, 1});
    // A voice past a full array of eight: its word lies past the record's.
    seed("sound_stop_past_the_count", 32, {8, 8, 0xFF, 0x11111111});
    // The camera's view and projection (pairs 33 and 34): word 0 the
    // screen, the smoothing (bit 2), the lens (bit 3), the stack's depth
    // (bits 4 to 8, its last slot 23); word 1 the blend's override,
    // the automatic scene's state 3 and state byte; word 2 the frame's
    // weight (bit 0 whole); words 3 to 7 the record's values.
    struct CameraSeed {
        const char* name;
        std::uint32_t screen_and_stack, blend, weight;
    };
    const CameraSeed kCameras[] = {
        {"smoothed", 0x4u | 1u << 4 | 3u << 9, 0, 0x200u << 8},
        {"jumped", 0u | 3u << 4 | 3u << 9, 0, 0x3FFu << 8},
        {"overridden", 0x4u | 1u << 4 | 3u << 9, 0x80000007u, 0x100u << 8},
        {"automatic_scene_state_3", 0x4u | 2u << 4 | 3u << 9, 0x42000000u, 0x155u << 8},
        {"at_the_stack_limit", 0x4u | 22u << 4 | 3u << 9, 0, 0x80u << 8},
        {"stack_pushed_past_its_end", 0x4u | 27u << 4, 0, 0x80u << 8},
        {"wide_screen", 0x7u | 1u << 4 | 3u << 9 | 1023u << 16 | 9u << 27, 0, 1},
        {"own_lens", 0xCu | 1u << 4 | 3u << 9, 0, 0x20u << 8},
    };
    for (std::uint8_t pair = 33; pair <= 34; ++pair)
        for (const CameraSeed& c : kCameras)
            seed("camera_step_" + std::to_string(pair) + "_" + c.name, pair,
                 {c.screen_and_stack, c.blend, c.weight, 0x1234, 0x5678, single(1.1f), 0x0380197F, 0x0408});
    // Race variant 9's model list (pair 35): word 0 the races, word 1
    // their classes by nibble, word 2 which have rivals and how many,
    // words 3 to 5 the rivals' code bytes (30 is model 29's, 37 pairs past
    // the flags), word 6 the codes' upper bytes.
    seed("models_three_races", 35, {3, 0x420, 0x3F07, 0x1E0201, 0x0A0B0C, 0x282726, 0x1234500, 7});
    seed("models_past_the_flags", 35, {2, 0x03, 0x0D03, 0x25, 0x25, 0, 0, 0});
    seed("models_rival_past_the_flags", 35, {1, 0x5, 0x0301, 0x250201, 0, 0, 0x100, 0});
    seed("models_none", 35, {0, 0, 0, 0, 0, 0, 0, 0});
    // Two races, the second without rivals (word 2 bit 1 clear).
    seed("models_a_race_without_rivals", 35, {2, 0x20, 0x0301, 0x0201, 0, 0, 0x100, 0});
    // A race file's first class word past the executable's lists (word 0
    // bit 2): the list's entry lies outside the tables, a refusal.
    seed("models_class_past_the_lists", 35, {2 | 4 | 0x1200, 0x20, 0, 0, 0, 0, 0, 0});
    // A class word past the table (54, word 0 bit 3), whose entry reads
    // class 4's models as a list word and count: a list outside the tables.
    seed("models_class_among_the_lists", 35, {2 | 8 | 0x600, 0x20, 0, 0, 0, 0, 0, 0});
    // A rival's code byte that no pair holds (word 0 bit 4; 41, the first
    // past the pairs, and 127, the last): the walk leaves the tables.
    seed("models_rival_code_past_the_pairs", 35, {1 | 0x10, 0x5, 0x0301, 0x0201, 0, 0, 0x100, 0});
    seed("models_rival_code_127", 35, {2 | 0x10 | 86u << 24, 0x25, 0x0303, 0x0201, 0x0302, 0, 0x100, 0});
    // The sun's depth restore (pair 36): word 0 bit 0 the device already
    // holds the kept value, word 1 the kept value, word 2 the device's.
    seed("depth_restore_kept", 36, {1, 1, 0, 0x11});
    seed("depth_restore_changed", 36, {0, 1, 0, 0x11});
    seed("depth_restore_off", 36, {0, 0, 1, 0x11});
    // The LAN ends' controls (pairs 37 and 38): word 0 LAN play (bit 0),
    // word 1 the own entry, word 2 the count and goal stamps, word 3 the
    // callees' answers, word 4 the clock, word 5 the finish counted (bit 0)
    // and the finish times, word 6 the wins, word 7 the least stamp.
    for (std::uint8_t pair = 37; pair <= 38; ++pair)
        for (const std::uint32_t answers : {1u, 0x12345u, 0x9ABCDEFu})
            for (const std::uint32_t lan : {1u, 0x300u}) {
                seed("lan_control_" + std::to_string(pair) + "_" + std::to_string(answers % 97) + (lan == 1 ? "_lan" : ""),
                     pair, {lan, 2, 0x3F03 | 0x700u << 8, answers, 5000, 0x64002, single(3.0f), 0});
            }
    // The same with the results not all in (word 3 makes 0x456D70's answer
    // 0) while the timer runs out: the tally made at the timer.
    for (std::uint8_t pair = 37; pair <= 38; ++pair)
        seed("lan_control_" + std::to_string(pair) + "_results_not_in", pair,
             {1, 2, 0x3F03 | 0x700u << 8, 0x60DF3070u, 5000, 0x64002, single(3.0f), 0});
    // Mode 21 with its timer still running (0x43FA90 answers 0), and with
    // LAN play while one participant or none is counted (0x456D60 answers
    // 0); mode 22 with its mode state clear (0x43F980 answers 0) and past
    // its edge before the results are all in (0x456D70 answers 0).
    // Mode 21 with its tally already made (word 5 bit 0).
    seed("lan_control_38_tallied", 38, {1, 2, 0x3F03 | 0x700u << 8, 1, 5000, 0x64003, single(3.0f), 0});
    seed("lan_control_38_timer_running", 38, {1, 2, 0x3F03 | 0x700u << 8, 0x7CB2B790u, 5000, 0x64002, single(3.0f), 0});
    seed("lan_control_38_one_participant", 38, {1, 2, 0x3F03 | 0x700u << 8, 0x782C3B60u, 5000, 0x64002, single(3.0f), 0});
    seed("lan_control_37_mode_state_clear", 37, {1, 2, 0x3F03 | 0x700u << 8, 0x08D07180u, 5000, 0x64002, single(3.0f), 0});
    seed("lan_control_37_past_the_edge_results_not_in", 37,
         {1, 2, 0x3F03 | 0x700u << 8, 0x60DF3070u, 5000, 0x64002, single(3.0f), 0xFFFFFD6Bu});
    // Mode 22 at its edge: the least stamp 660 ticks back and one more
    // (word 7), with the goal met (word 3's answers).
    for (const std::uint32_t stamp : {0xFFFFFD6Cu, 0xFFFFFD6Bu})
        for (const std::uint32_t answers : {1u, 2u, 3u, 5u})
            seed("lan_control_37_edge_" + std::to_string(stamp & 0xF) + "_" + std::to_string(answers), 37,
                 {1, 2, 0x3F03, answers, 5000, 0x64002, single(3.0f), stamp});
    // The eye and look-at step (pair 39): word 0's bits 11 to 15 the mode
    // (0, 1, the tables' 2 to 21, 27 with its lift, 30 past them) and bits
    // 16 to 18 the blend's frames left; word 1's top byte the model; word
    // 2's top byte the blend's total (0: no total); word 4 the presets'
    // selectors, word 7 the pitch sample and bank.
    for (const std::uint32_t mode : {0u, 1u, 2u, 9u, 21u, 27u, 28u, 30u})
        for (const std::uint32_t frames : {0u, 3u})
            for (const std::uint32_t total : {30u, 0u}) {
                if (frames == 0 && total == 0) continue;
                seed("eye_look_" + std::to_string(mode) + "_" + std::to_string(frames) + "_" + std::to_string(total), 39,
                     {mode << 11 | frames << 16 | 1u << 4 | 3u << 9, 5u << 24, total << 24, 0x1234, 0x55AA55AAu ^ mode,
                      0x777, 0x999, 0x01F40FFFu});
            }
    // Mode 0 with its preset's selector set (word 4 bit 0), out of a blend
    // and in one.
    for (const std::uint32_t frames : {0u, 3u})
        seed("eye_look_0_selected_" + std::to_string(frames), 39,
             {frames << 16 | 1u << 4 | 3u << 9, 5u << 24, 30u << 24, 0x1234, 0x55AA55ABu, 0x777, 0x999, 0x01F40FFFu});
    // The race close after the continue mode (pair 40): word 0 bit 1 the
    // close runs (bit 0 LAN play, bits 8 to 11 the variant), words 1 and 2
    // the caller's words, word 3 the callees' answers.
    for (const std::uint32_t variant : {0u, 4u, 6u, 7u, 8u, 9u})
        seed("race_close_" + std::to_string(variant), 40, {2u | variant << 8, 3, 4, 0x2468ACE0u + variant});
    seed("race_close_not_now", 40, {0x1900u, 3, 4, 1});
    // Outside the continue mode (0x43F8E0 answers 26): nothing closes.
    seed("race_close_in_another_mode", 40, {0x1A00u, 3, 4, 1});
    // The same with the continue answer 0 (word 3 makes 0x55A930's answer
    // 0), so that the variant names the slot it closes.
    for (const std::uint32_t variant : {0u, 4u, 7u, 8u, 9u})
        seed("race_close_no_continue_" + std::to_string(variant), 40, {2u | variant << 8, 3, 4, 0x523A5830u});
    // The demo camera (pair 41): word 1's low bits no record (0), a fixed
    // point (1) or a preset on the car (2), bit 4 the car's lane, bits 5
    // and 6 the view timer, bits 16 to 23 the preset, bits 24 to 29 the
    // zoom; word 5 the view timers' and switch's inputs, word 6 the seed.
    for (const std::uint32_t kind : {0u, 1u, 2u})
        for (const std::uint32_t lane_and_timer : {0u, 0x30u})
            seed("demo_" + std::to_string(kind) + (lane_and_timer != 0 ? "_lane_timer" : ""), 41,
                 {0x4u | 1u << 4 | 3u << 9, kind | lane_and_timer | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234,
                  0x55AA55AAu, 0x00030107u, 77, 0x01F40FFFu});
    // A record's near plane of 0.0 and -0.0 (word 1 bits 7 and 11), where
    // the fallback of 0.1 takes over, for each kind of record.
    for (const std::uint32_t kind : {1u, 2u, 3u})
        for (const std::uint32_t zero : {0x80u, 0x880u})
            seed("demo_near_" + std::to_string(kind) + (zero == 0x80 ? "_zero" : "_minus_zero"), 41,
                 {0x4u | 1u << 4 | 3u << 9, kind | zero | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu,
                  0x00030107u, 77, 0x01F40FFFu});
    // A fixed point that does not shake (word 1 bit 12) and one whose zoom
    // reaches past the distance to its target (bit 13), so that the field
    // of view blends towards the close one.
    for (const std::uint32_t still_and_zoom : {0x1000u, 0x2000u, 0x3000u})
        seed("demo_fixed_" + std::string((still_and_zoom & 0x1000) != 0 ? "still" : "shaking") +
                 ((still_and_zoom & 0x2000) != 0 ? "_zoomed" : ""),
             41,
             {0x4u | 1u << 4 | 3u << 9, 1u | still_and_zoom | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu,
              0x00030107u, 77, 0x01F40FFFu});
    // A record of another kind than the two (word 1's kind 3, the record's
    // 2 from bits 8 to 10), and a shaking record whose near plane lies past
    // zero (bit 15) as a fixed point and as a preset on the car.
    seed("demo_record_of_another_kind", 41,
         {0x4u | 1u << 4 | 3u << 9, 3u | 2u << 8 | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu, 0x00030107u, 77,
          0x01F40FFFu});
    for (const std::uint32_t kind : {1u, 2u})
        seed("demo_shaking_near_" + std::to_string(kind), 41,
             {0x4u | 1u << 4 | 3u << 9, kind | 0x8000u | 0x4000u | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu,
              0x00030107u, 77, 0x01F40FFFu});
    // The same over the anchor matrices of a loaded course (word 1 bit 14),
    // either anchor (bit 4 the car's lane), with the zoom past the distance
    // and within it.
    for (const std::uint32_t lane : {0u, 0x10u})
        for (const std::uint32_t zoom : {0u, 0x2000u})
            seed("demo_fixed_anchored" + std::string(lane != 0 ? "_lane" : "") + (zoom != 0 ? "_zoomed" : ""), 41,
                 {0x4u | 1u << 4 | 3u << 9, 1u | lane | zoom | 0x4000u | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234,
                  0x55AA55AAu, 0x00030107u, 77, 0x01F40FFFu});
    // The robots' reset (pair 42): word 0 the race mode (3, 4 or the
    // byte at bits 8 to 15), word 1 the local player's byte (0, 3 and the
    // 0xFF of none), word 2 the traffic count, words 3 and 4 the globals.
    for (const std::uint32_t mode : {0u, 1u, 0x202u})
        for (const std::uint32_t local : {0u, 3u, 0xFFu})
            seed("robots_reset_" + std::to_string(mode) + "_" + std::to_string(local), 42,
                 {mode, local, 5 + local % 7, 0x1234567, 0x89ABCDEF});
    // The configuration screen hides a row (pair 43): word 0 the rows less
    // one, word 1 each row's shown and choosable bits, word 2 the selected
    // row plus one, word 3 the row hidden. The selection on the row with
    // the next one free, hidden or past the rows, and elsewhere.
    struct HideSeed {
        const char* name;
        std::uint32_t rows, flags, selected, row;
    } const kHides[] = {{"next_free", 2, 0x3F, 2, 1},   {"next_hidden", 2, 0x0F, 2, 1}, {"last_row", 2, 0x3F, 3, 2},
                        {"next_disabled", 3, 0xDF, 2, 1}, {"elsewhere", 4, 0x3FF, 1, 3}, {"none", 0, 3, 0, 0},
                        {"past_the_rows", 7, 0xFFFF, 9, 7}};
    for (const HideSeed& h : kHides) seed("config_hide_" + std::string(h.name), 43, {h.rows, h.flags, h.selected, h.row});
    // The other device's rows shown again (word 4's bit 0): a hidden and
    // disabled row, a shown one, the selected one and the last.
    const HideSeed kShows[] = {{"hidden", 3, 0x33, 1, 1},  {"shown", 2, 0x3F, 0, 1},
                               {"selected", 3, 0x03, 3, 2}, {"last_row", 7, 0x3FFF, 0, 7}};
    for (const HideSeed& h : kShows) seed("config_show_" + std::string(h.name), 43, {h.rows, h.flags, h.selected, h.row, 1});
    // The LAN finish (pair 44): the count, the own car, the clock, the
    // race's frames, three goal stamps and the earlier finish time; the
    // twin table's rows, a full table with the last car, a countdown and
    // frames that wrap, the network module stopped and the traffic
    // runtime latched.
    struct FinishSeed {
        const char* name;
        std::uint32_t words[8];
    } const kFinishes[] = {
        {"frames_alone", {3, 0, 400, 5000, 0, 0, 0, 0}},       {"earliest_goal", {3, 1, 400, 5000, 500, 300, 0, 0}},
        {"countdown_below_0", {3, 2, 1000, 5000, 0, 300, 0, 0}}, {"first_time_kept", {3, 1, 400, 5000, 500, 300, 0, 77}},
        {"empty_table", {0, 0, 400, 6000, 500, 300, 0, 0}},      {"past_the_count", {1, 0, 400, 6000, 0, 300, 0, 0}},
        {"frames_wrap", {3, 0, 400, 0xFFFFFFF0u, 0, 500, 0, 0}}, {"last_car", {8, 7, 5, 9, 1, 2, 3, 0}},
        {"stamps_wrap", {5, 6, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0x80000000u, 7, 0}},
        // Word 1's top bit: the network module stopped at its faults.
        {"module_stopped", {3, 0x80000001u, 400, 5000, 500, 300, 0, 0}},
        {"module_stopped_time_kept", {3, 0x80000002u, 400, 5000, 0, 300, 0, 91}},
        // Bit 30: the traffic runtime latched earlier in the race.
        {"after_the_traffic_latched", {3, 0x40000001u, 400, 5000, 500, 300, 0, 0}},
    };
    for (const FinishSeed& f : kFinishes) {
        const std::uint32_t* w = f.words;
        seed("lan_finish_" + std::string(f.name), 44, {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]});
    }
    // The race area's leader rows (pairs 51 to 53): offline and in a LAN
    // race (word 0 bit 0, word 1 the LAN mode), at the first level or
    // index and the last the record holds, over leader bytes that differ
    // in every field; the automatic scene's state (pair 54) by the state
    // byte of event slot 6, idle, opening, closing and with high bits set.
    for (const std::uint8_t pair : {std::uint8_t{51}, std::uint8_t{52}, std::uint8_t{53}})
        for (const std::uint32_t lan : {0u, 1u})
            for (const std::uint32_t index : {0u, 3u, 0x7Fu})
                seed("leader_" + std::to_string(pair) + (lan != 0 ? "_lan_" : "_offline_") + std::to_string(index), pair,
                     {lan, 2, index, 0x1F0E1B07, 0x9D2C3A48, 0x05E4F361, 0xB7A69588, 0x7C6B5A49});
    for (const std::uint32_t flags : {0x00u, 0x01u, 0x03u, 0x84u, 0xFFu})
        seed("scene_state_" + std::to_string(flags), 54, {flags, 3});
    // A wheel's radius (pair 55): models 0, 2 and 29, each wheel of model
    // 2, over layouts that differ per model.
    for (const std::uint32_t model : {0u, 2u, 29u})
        for (const std::uint32_t wheel : {0u, 1u, 2u, 3u})
            if (model == 2 || wheel == 3)
                seed("wheel_radius_" + std::to_string(model) + "_" + std::to_string(wheel), 55,
                     {model, wheel, 11, 5, 0x3E99999A, 0x3ECCCCCD, 0x3F000000, 0x3F19999A});
}

// The modules twins' HUD draws (byte 0 from 0xF8; fuzz/twins/modules/twins_modules_hud.h):
// the ticker over its fade bounds, one and two lines and the last tick, a
// text past the table and a full name; the rank marks by bar kind, racer
// count and a race record past the six; the LAN markers by depth (tag,
// fading tag, marker, the nearest depth, behind), the ground, the route
// window, two tags and a record past the name colours.
void modules_hud_draw_seeds(const std::string& folder) {
    const auto put16 = [](std::vector<std::uint8_t>& v, std::int16_t x) {
        v.push_back(static_cast<std::uint8_t>(x)), v.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8));
    };
    struct Tick {
        const char* name;
        std::uint8_t waiting, shown;
        std::int16_t timer, name_width, text_width;
        std::uint8_t step, text;
        const char* who;
    };
    for (const Tick& t : {Tick{"fade_in_start", 2, 3, 240, 60, 68, 1, 1, "ANNA"}, Tick{"fade_in_end", 2, 3, 211, 60, 68, 1, 1, "ANNA"},
                          Tick{"full", 2, 3, 210, 60, 69, 1, 1, "ANNA"}, Tick{"fade_out_start", 2, 3, 30, 100, 28, 1, 0, "B"},
                          Tick{"fade_out_before", 2, 3, 31, 100, 29, 1, 2, "B"}, Tick{"last_tick", 2, 15, 1, 60, 68, 9, 1, "C"},
                          Tick{"text_past_the_table", 1, 3, 120, 60, 68, 1, 3, "ANNA"},
                          Tick{"full_name", 1, 3, 120, 60, 68, 1, 1, "ABCDEFGHIJKLMNOP"},
                          Tick{"nothing_waiting", 0, 3, 120, 60, 68, 1, 1, "ANNA"}}) {
        std::vector<std::uint8_t> v{0xF8, t.waiting, t.shown};
        for (const std::int16_t x : {t.timer, t.name_width, t.text_width, std::int16_t{600}, std::int16_t{400}}) put16(v, x);
        v.push_back(t.step), v.push_back(t.text);
        for (std::size_t i = 0; i < 16; ++i) v.push_back(i < std::strlen(t.who) ? static_cast<std::uint8_t>(t.who[i]) : 0);
        write(folder, "twins_modules_fuzz", std::string("hud_ticker_") + t.name, v, false);
    }
    struct Ranks {
        const char* name;
        std::uint8_t count, kind, last_record, shown = 0xFF;
    };
    for (const Ranks& r : {Ranks{"short_bar", 3, 2, 5}, Ranks{"short_bar_kind_3", 3, 3, 5}, Ranks{"long_bar", 3, 4, 5},
                           Ranks{"no_bar", 3, 5, 5},
                           Ranks{"alone", 1, 2, 5}, Ranks{"record_past", 6, 1, 8},
                           Ranks{"some_cars_hidden", 6, 2, 5, 0xF5}}) {
        std::vector<std::uint8_t> v{0xF9, r.count, r.kind, 2, 2, 0, 2, 2, r.shown, 0, 1, 2, 3, 4, r.last_record};
        for (std::uint8_t i = 0; i < 9; ++i) v.push_back(static_cast<std::uint8_t>(1 + i));
        write(folder, "twins_modules_fuzz", std::string("hud_ranks_") + r.name, v, false);
    }
    struct Racer {
        float z;
        std::uint8_t record;
        std::int16_t index;
        bool skipped;
        bool out = false;
    };
    struct Markers {
        const char* name;
        std::uint8_t ground;
        std::int16_t player;
        std::vector<Racer> racers;
    };
    const std::vector<Markers> markers = {
        {"tag", 0, 0, {{-20.0f, 1, 0, false}}},
        {"tag_at_full_distance", 0, 0, {{-99.5f, 2, 0, false}}},
        {"fading_tag", 0, 0, {{-125.0f, 3, 0, false}}},
        {"band_end", 0, 0, {{-150.0f, 4, 0, false}}},
        {"marker_fading", 0, 0, {{-450.0f, 0, 0, false}}},
        {"nearest_depth", 0, 0, {{-500.0f, 1, 0, false}}},
        {"past_the_nearest_depth", 0, 0, {{-520.0f, 1, 0, false}, {-200.0f, 2, 0, false}}},
        {"a_car_out_of_the_race", 0, 0, {{-200.0f, 1, 0, false, true}, {-220.0f, 2, 0, false}}},
        {"behind", 0, 0, {{30.0f, 1, 0, false}}},
        {"under_the_ground", 1, 0, {{-200.0f, 1, 0, false}}},
        {"route_window", 0, 100, {{-200.0f, 1, 150, false}, {-220.0f, 2, 151, false}, {-240.0f, 3, 50, false}, {-260.0f, 4, 49, false}}},
        {"order_flag", 0, 0, {{-200.0f, 1, 0, false}, {-300.0f, 2, 0, true}, {-120.0f, 4, 0, false}}},
        {"two_tags", 0, 0, {{-30.0f, 0, 0, false}, {-60.0f, 5, 0, false}}},
        {"record_6_tag", 0, 0, {{-50.0f, 6, 0, false}}},
        // Racers placed off the numbers: a NaN depth beside a tag, and a NaN
        // depth of race record 6.
        {"nan_beside_a_tag", 0, 0, {{std::numeric_limits<float>::quiet_NaN(), 1, 0, false}, {-20.0f, 2, 0, false}}},
        {"nan_record_6", 0, 0, {{std::numeric_limits<float>::quiet_NaN(), 6, 0, false}}},
    };
    for (const Markers& mk : markers) {
        std::vector<std::uint8_t> v{0xFA, mk.ground};
        put16(v, mk.player);
        for (std::size_t k = 0; k < 5; ++k) {
            const Racer r = k < mk.racers.size() ? mk.racers[k] : Racer{0.0f, 0, 0, false};
            v.push_back(k < mk.racers.size() ? static_cast<std::uint8_t>((r.skipped ? 0x40 : 0) | (r.out ? 0x20 : 0)) : 0x80);
            v.push_back(r.record);
            put16(v, r.index);
            std::uint32_t bits;
            std::memcpy(&bits, &r.z, 4);
            for (int b = 0; b < 4; ++b) v.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
        }
        write(folder, "twins_modules_fuzz", "hud_markers_" + std::string(mk.name), v, false);
    }
}

// The modules twins' router renderer rows (fuzz/twins/modules/twins_draw_rows.h; pairs
// 45 and 46 of the target's table): the transform row by each state of its
// table, the two past it and a word far past, and the draw list's leaf by
// the view, a world slot, a texture slot and the last, also outside a
// display (drawn at once); the matrix words
// (3 to 7) and the renderer's blocks (word 7) differ between seeds.
void modules_draw_row_seeds(const std::string& folder) {
    const auto seed = [&](const std::string& name, std::uint8_t pair, std::uint32_t slot, std::uint32_t spread) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = pair;
        const std::uint32_t words[8] = {slot,        0x00550000u ^ spread, 0x0000031Fu, 0x11223344u ^ spread,
                                        0x40C0F020u, 0x7F01FF80u,          0x08F8E010u ^ spread, spread};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
        write(folder, "twins_modules_fuzz", name, bytes, false);
    };
    for (const std::uint32_t k : {0u, 1u, 2u, 5u, 6u, 9u, 10u, 11u})
        seed("draw_transform_" + std::to_string(k), 45, k, 0x9E3779B1u * (k + 1));
    seed("draw_transform_far", 45, 0xFFFFFF00u, 0x2545F491u);
    for (const std::uint32_t k : {0u, 1u, 2u, 6u, 7u, 15u})
        seed("draw_leaf_" + std::to_string(k), 46, k, 0x85EBCA6Bu * (k + 1));
    // The same rows as their other callers reach them: the transform
    // through the robots' call hook (word 0 bit 7), the slot's matrix
    // through the particles' display (bit 4).
    for (const std::uint32_t k : {0u, 2u, 6u, 9u, 11u})
        seed("draw_transform_robots_" + std::to_string(k), 45, 0x80u | k, 0x27D4EB2Fu * (k + 1));
    for (const std::uint32_t k : {0u, 1u, 6u, 15u})
        seed("draw_leaf_display_" + std::to_string(k), 46, 0x10u | k, 0x165667B1u * (k + 1));
    // The rows among their neighbours: the transform after a pass's end
    // (bit 6) through the router and through the robots' hook, the leaf in
    // a model's display frame (bit 5).
    for (const std::uint32_t k : {0u, 7u, 10u})
        seed("draw_transform_after_pass_" + std::to_string(k), 45, 0x40u | k, 0x61C88647u * (k + 1));
    seed("draw_transform_robots_after_pass", 45, 0xC0u | 3u, 0x7A3B9D15u);
    for (const std::uint32_t k : {0u, 3u, 14u})
        seed("draw_leaf_in_a_frame_" + std::to_string(k), 46, 0x20u | k, 0x2C1B3C6Du * (k + 1));
    // The leaf outside a display (bit 6): no draw list, drawn at once.
    for (const std::uint32_t k : {0u, 1u, 6u, 15u})
        seed("draw_leaf_at_once_" + std::to_string(k), 46, 0x40u | k, 0x5851F42Du * (k + 1));
}

// The modules twins' course data request (pair 47, fuzz/twins/modules/twins_modules_requests.h):
// word 0 the request index (a file of its own, the pack's course file, one
// of a single stage, a missing file), word 1 the goal mode (off when its
// low two bits are clear), word 2 the goal record, word 3 the level (at 3
// nothing loads).
void modules_course_request_seeds(const std::string& folder) {
    for (const std::uint32_t index : {0u, 5u, 6u, 11u, 4u})
        for (const auto& [mode, goal, level] : {std::tuple{0u, 0u, 0u}, std::tuple{1u, 2u, 1u}, std::tuple{0u, 0u, 3u}}) {
            std::vector<std::uint8_t> bytes(33, 0);
            bytes[0] = 47;
            const std::uint32_t words[] = {index, mode, goal, level, 6, 0xE7};
            for (std::size_t i = 0; i < 6; ++i)
                for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
            write(folder, "twins_modules_fuzz",
                  "course_request_" + std::to_string(index) + "_" + std::to_string(mode) + "_" + std::to_string(level),
                  bytes, false);
        }
    // The stage script load (pair 48): word 0 the course (3 and 65 with
    // scripts, 7 without, 9 of too long a name, 70 outside the names; 11 to
    // 16 at 5 to 10: a relocation past the file, categories out of order, a
    // count past the block, a kind record unrelocated, four bytes, the first
    // script with the input's edits; 66 at 11, the first past the names), word 1 the script file's state (1
    // asked for, 3 loaded), word 2 the load depth plus one, word 3 the stage
    // key, word 4 the category enabled bit, the active category before
    // (bits 4 to 7) and the enabled one (from bit 8: EASY, HARD, a name no
    // script holds, none), word 5 the pop after the load (bit 0) and the
    // file dropped first through the same row (from bit 1: none, the course
    // file, the script file), word 6 the request
    // list (none, empty, with an earlier item; bit 8 owning), word 7 a
    // requested stage (bit 0, its token from bit 4, its level from bit 8).
    struct Load {
        const char* name;
        std::uint32_t course, state, depth, enabled, pop, list, requested = 0;
        std::vector<std::uint8_t> edits = {};
    };
    const Load kLoads[] = {{"stage3", 0, 1, 0, 0x301, 0, 0},
                           {"last", 1, 1, 5, 0x301, 1, 0},
                           {"no_file", 2, 1, 0, 0, 0, 0},
                           {"long_name", 3, 1, 0, 0, 0, 0},
                           {"no_name", 4, 1, 0, 0, 0, 0},
                           {"loaded", 0, 3, 0, 0, 0, 0},
                           {"not_asked", 1, 0, 0, 0, 0, 0},
                           {"history_full", 0, 1, 15, 0, 0, 0},
                           {"last_entry", 1, 1, 14, 0x301, 1, 0},
                           {"listed_enabled", 0, 1, 0, 0x001, 0, 1},
                           {"listed_kept_category", 0, 1, 2, 0x010, 0, 1},
                           {"listed_after_an_item", 1, 1, 0, 0x101, 0, 0x102},
                           {"listed_popped_last_entry", 1, 1, 14, 0x101, 1, 2},
                           {"listed_category_missing", 0, 1, 0, 0x201, 0, 1},
                           {"listed_category_unnamed", 0, 1, 0, 0x301, 0, 1},
                           {"listed_no_file", 2, 1, 0, 0x001, 0, 1},
                           {"listed_loaded", 0, 3, 0, 0x001, 0, 2},
                           {"damaged_relocation", 5, 1, 0, 0x001, 0, 1},
                           {"damaged_order", 6, 1, 0, 0x001, 0, 1},
                           {"damaged_count", 7, 1, 0, 0x001, 0, 1},
                           {"damaged_kind", 8, 1, 0, 0x001, 0, 1},
                           {"damaged_short", 9, 1, 0, 0x001, 0, 1},
                           // The relocation count cleared; the first kind record's kind 7.
                           {"edited_relocations", 10, 1, 0, 0x001, 0, 1, 0, {0, 4, 0, 0}},
                           {"edited_kind", 10, 1, 0, 0x001, 0, 1, 0, {0, 0x14, 0x02, 7}},
                           {"requested_stage", 0, 1, 0, 0x101, 0, 1, 0x931},
                           {"requested_no_file", 2, 1, 3, 0x001, 0, 2, 0x0F1},
                           {"requested_no_name", 4, 1, 0, 0x001, 0, 1, 0x101},
                           {"past_the_names", 11, 1, 0, 0x001, 0, 1},
                           {"requested_past_the_names", 11, 1, 0, 0x001, 0, 1, 0x501},
                           // The start phase's drop of the course file leaves a
                           // loaded script as it is; a stage set-up's drop of
                           // the script file clears the list and loads it again.
                           {"course_file_dropped", 0, 3, 0, 0x001, 1u << 1, 1},
                           {"script_file_dropped", 0, 3, 0, 0x001, 2u << 1, 0x102},
                           {"script_file_dropped_popped", 1, 3, 14, 0x101, 1 | 2u << 1, 2},
                           {"script_file_dropped_asked", 0, 1, 0, 0x301, 2u << 1, 0}};
    for (const Load& l : kLoads) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = 48;
        const std::uint32_t words[] = {l.course, l.state, l.depth, 0x15, l.enabled, l.pop, l.list, l.requested};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
        bytes.insert(bytes.end(), l.edits.begin(), l.edits.end());
        write(folder, "twins_modules_fuzz", std::string("stage_script_") + l.name, bytes, false);
    }
}

// The modules twins' race variant 9 display (pairs 49 and 50, the routine
// and its event entry; fuzz/twins/modules/twins_modules_attack.h): word 0 the state, the
// race state, the language, the records and the current one; word 1 the
// start and goal offsets from the player's course position (word 2);
// words 3 to 6 the places of cars 1 to 15 and the player's; word 7 the
// cars' depths and gaps. Racing with three leading rivals, with fewer
// (a place no car holds), with two cars at one place, with a rival at the
// player's own place; the markers out of the player's window, no current
// record, waiting and started, outside the race, a language past the
// marker tables, and a car slot without a car before and past the rivals.
void modules_variant9_display_seeds(const std::string& folder) {
    struct Attack {
        const char* name;
        std::uint32_t state, race, language, records, current;
        std::uint32_t offsets;
        std::array<std::uint32_t, 4> places;
    };
    constexpr std::array<std::uint32_t, 4> kLeading = {0x03020100, 0x03030303, 0x03030303, 0x03030303};
    const Attack kAttacks[] = {
        {"racing", 5, 0, 1, 3, 1, 0x1E00140A, {0x03020100, 0x03030303, 0x03030303, 0x03030303}},
        {"fewer_rivals", 5, 0, 0, 2, 2, 0x1E00140A, {0x03030200, 0x03030303, 0x03030303, 0x03030303}},
        {"one_place_twice", 5, 0, 2, 3, 3, 0x1E0A0514, {0x03000100, 0x02030303, 0x03030303, 0x03030303}},
        {"rival_at_the_players_place", 5, 0, 3, 1, 1, 0x1E00140A, {0x03020100, 0x03030303, 0x03030303, 0x01030303}},
        {"no_places", 5, 0, 4, 1, 1, 0x1E00140A, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x03FFFFFF}},
        {"out_of_the_window", 5, 0, 5, 3, 1, 0x80009CC4, kLeading},
        {"no_record", 5, 0, 1, 0, 1, 0x1E00140A, kLeading},
        {"waiting", 3, 0, 1, 3, 2, 0x1E00140A, kLeading},
        {"started", 4, 0, 1, 3, 3, 0x1E00140A, kLeading},
        {"finished", 6, 0, 1, 3, 1, 0x1E00140A, kLeading},
        {"before_the_countdown", 2, 0, 1, 3, 1, 0x1E00140A, kLeading},
        {"outside_the_race", 5, 1, 1, 3, 1, 0x1E00140A, kLeading},
        {"language_past_the_tables", 4, 0, 6, 3, 1, 0x1E00140A, kLeading},
        // Word 0 bit 14: slot 1 without a car (the search stops there), and
        // slot 11 (bits 15-18 at 10) past the three leading rivals.
        {"a_slot_without_a_car", 5 | 1u << 14, 0, 1, 3, 1, 0x1E00140A, kLeading},
        {"a_later_slot_without_a_car", 5 | 1u << 14 | 10u << 15, 0, 1, 3, 1, 0x1E00140A, kLeading},
    };
    for (const std::uint8_t pair : {std::uint8_t{49}, std::uint8_t{50}})
        for (const Attack& a : kAttacks) {
            std::vector<std::uint8_t> bytes(33, 0);
            bytes[0] = pair;
            const std::uint32_t words[8] = {a.state | a.race << 3 | a.language << 6 | a.records << 9 | a.current << 11,
                                            a.offsets, 200, a.places[0], a.places[1], a.places[2], a.places[3],
                                            0x10F0E0C0};
            for (std::size_t i = 0; i < 8; ++i)
                for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
            write(folder, "twins_modules_fuzz", std::string(pair == 49 ? "attack_" : "attack_entry_") + a.name, bytes,
                  false);
        }
}

// A pair's input form: byte 0 the pair, then its eight argument words.
void write_pair_words(const std::string& folder, const std::string& name, std::uint8_t pair,
                      const std::array<std::uint32_t, 8>& words) {
    std::vector<std::uint8_t> bytes(33, 0);
    bytes[0] = pair;
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    write(folder, "twins_modules_fuzz", name, bytes, false);
}

// The LAN ratings (pair 27) with the player's own slot at the count and
// past it (no one is rated) beside the last slot the count holds, a count
// of none, and the player alone in the race.
void modules_ratings_seeds(const std::string& folder) {
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const auto& [name, count, me] : {std::tuple<const char*, std::uint32_t, std::uint32_t>{"ratings_own_last", 3, 2},
                                          {"ratings_own_at_the_count", 3, 3}, {"ratings_own_past_the_count", 2, 5},
                                          {"ratings_no_participants", 0, 0}}) {
        const std::uint32_t words[] = {0x80000C00u | count, me, 0x00020001, 0, single(1500.0f), single(1620.5f),
                                       single(1733.25f), single(1410.0f)};
        write_pair_words(folder, name, 27, std::to_array(words));
    }
    // The LAN ratings with the player alone in the race, the licence's grade
    // (12) at odds with its rating of 1500: no pairwise update, the rating
    // graded again.
    write_pair_words(folder, "ratings_one_participant", 27,
                     {0x80000C00u | 1, 0x00070000u, 0x00020001, 0, single(1500.0f), single(1620.5f), single(1733.25f), single(1410.0f)});
    // The same with a negative rating kept in the licence, stored as 0.
    write_pair_words(folder, "ratings_one_participant_negative_rating", 27,
                     {0x80000300u | 1, 0, 0x00020001, 0, single(-40.0f), single(1620.5f), single(1733.25f), single(1410.0f)});
}

// The racers' release with a rival index past the table and both cars on
// one slot, whose release writes the racers' values back (its input as it
// was written); and the model lists (pair 35) of races whose class names a
// list that runs off the image after its first model, a list past the
// game's six holding a model below 0, and a list whose count is below 0.
void modules_racers_and_model_list_seeds(const std::string& folder) {
    write(folder, "twins_modules_fuzz", "racers_release_rival_past_the_table_after_the_cars",
          hex_bytes("1a0300000055014000202700000000003f0000aaaa341200005500000000000000"), false);
    write(folder, "twins_modules_fuzz", "attack_models_list_off_the_image",
          hex_bytes("233b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b"
                    "3b3b3b3b3b3b3b3b3b3b3b3b3b3b11000000010300000102000023110000000103000001000000200000"),
          false);
    // The model list of two races whose first names class 6, past the game's
    // six lists, whose list holds a model below 0 after one it could mark.
    write_pair_words(folder, "models_class_naming_a_model_below_0", 35, {2 | 0x20, 0x20, 0x0301, 0x0201, 0, 0, 0x100, 0});
    // The same race's class 7, whose list's count has its top bit set: the
    // list names no model, the race's rivals are marked.
    write_pair_words(folder, "models_class_count_below_0", 35, {2 | 0x40, 0x20, 0x0301, 0x0201, 0, 0, 0x100, 0});
}

// The modules twins' pass request ends (pairs 56 and 57, the first and the
// second pass kind; fuzz/twins/modules/twins_modules_passes.h): full marks at, past and
// short of the goal, at the floor, with the bonus taken by either mishap
// word, the grade by the score's marks and the mishaps (5, 4 and the -2 the
// translation's grade reaches with every mishap), a score below 0, a
// shortfall's scale of no number, each request count and one past them, a
// class below the table, the passenger's character 9 at grade 5, the robot
// held by the network gate, and a level past the records.
void modules_pass_end_seeds(const std::string& folder) {
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    struct Pass {
        const char* name;
        std::array<std::uint32_t, 8> words;
    };
    // Word 3: floor, count and goal bytes, then their spread less one.
    const Pass passes[] = {
        {"past_the_goal", {2, 850000, 0, 0x00060A02, single(250000.0f), 0x00020301, 0x10, 3}},
        {"at_the_goal", {1, 812345, 0, 0x00060602, single(250000.0f), 0x00010201, 0x21, 5}},
        {"short_of_the_goal", {0, 950000, 0, 0x000A0502, single(250000.0f), 0x00030401, 0x30, 9}},
        {"short_of_the_goal_second_count", {4, 950000, 0x10, 0x000A0502, single(250000.0f), 0x00040003, 0x40, 14}},
        {"short_of_the_goal_mishap_count", {3, 950000, 0x08, 0x000A0502, single(250000.0f), 0x00000102, 0x51, 12}},
        {"at_the_floor", {2, 900000, 0, 0x00090606, single(250000.0f), 0x00010101, 0x60, 2}},
        {"below_the_floor_wide", {1, 900000, 0, 0x7F04067F, single(250000.0f), 0x00020201, 0x70, 6}},
        {"grade_five", {1, 900000, 0x01, 0x00060A02, single(250000.0f), 0x05000201, 0x81, 7}},
        {"grade_five_character_nine", {2, 900000, 0x01, 0x00060A02, single(250000.0f), 0x09000201, 0x80, 7}},
        {"grade_four", {0, 900000, 0x02, 0x00060A02, single(250000.0f), 0x00010201, 0x90, 1}},
        {"every_mishap", {1, 950000, 0x07, 0x000A0502, single(250000.0f), 0x00010201, 0x13, 4}},
        {"score_marks_449999", {3, 449999, 0, 0x00060A02, single(250000.0f), 0x00020202, 0xA0, 8}},
        {"score_below_0", {2, 0xFFFEEEEEu, 0, 0x00060A02, single(250000.0f), 0x00030301, 0xB1, 10}},
        {"scale_of_no_number", {4, 950000, 0, 0x000A0502, 0x7FC00001u, 0x00010201, 0xC0, 11}},
        {"request_count_0", {1, 850000, 0, 0x00060A02, single(250000.0f), 0x00010200, 0xD0, 3}},
        {"request_count_3", {1, 850000, 0, 0x00060A02, single(250000.0f), 0x00010203, 0xD1, 3}},
        {"request_count_past", {1, 850000, 0, 0x00060A02, single(250000.0f), 0x00010205, 0xD2, 3}},
        {"class_below_the_table", {2, 850000, 0, 0x00060A02, single(250000.0f), 0x00028001, 0xE0, 13}},
        {"robot_held_by_the_gate", {0, 850000, 0, 0x00060A02, single(250000.0f), 0x00010201, 0x16, 5}},
        {"level_past_the_records", {0x80000009u, 850000, 0, 0x00060A02, single(250000.0f), 0x00010201, 0x10, 3}},
    };
    for (const std::uint8_t pair : {56, 57})
        for (const Pass& p : passes) {
            std::vector<std::uint8_t> bytes(33, 0);
            bytes[0] = pair;
            for (std::size_t i = 0; i < 8; ++i)
                for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(p.words[i] >> (8 * b));
            write(folder, "twins_modules_fuzz", std::string(pair == 56 ? "pass_end_first_" : "pass_end_second_") + p.name,
                  bytes, false);
        }
}

// The modules' recorded calls (byte 0 0xF7 picks the flows' calls).
void modules_recorded_call_seeds(const std::string& folder) {
    write_recorded_picks(folder, "modules", "twins_modules_fuzz", 0xF7);
}

}  // namespace

void twins_modules_seeds(const std::string& folder) {
    modules_table_case_seeds(folder);
    modules_hud_draw_seeds(folder);
    modules_draw_row_seeds(folder);
    modules_course_request_seeds(folder);
    modules_variant9_display_seeds(folder);
    modules_ratings_seeds(folder);
    modules_racers_and_model_list_seeds(folder);
    modules_pass_end_seeds(folder);
    modules_recorded_call_seeds(folder);
}

}  // namespace velora::fuzz::seeds
