// The LAN screens target's seeds laid over one named case of its table: a
// seed's first two bytes pick the case by its index, so each such seed is
// listed here with the name of the case it lays, and a test holds every
// index against the table's names; a case put in before one of them shows
// there rather than leaving its seed over another case. (Several seeds
// written as raw indices before the list had already moved so: their
// comments in the seed writer name the routine they were made for, the
// list the case they lay.)
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velora::test_support {

struct LanScreensNamedSeed {
    const char* seed;
    std::uint32_t routine;
    const char* case_name;
    std::uint16_t index;
};

inline constexpr LanScreensNamedSeed kLanScreensNamedSeeds[] = {
    {"answer_indented_off_the_screen_left", 0x492B90, "message box closing with an answer", 94},
    {"answer_indented_off_the_screen_right", 0x492B90, "message box closing with an answer", 94},
    {"box_set_up_over_a_moved_panel_slot", 0x4927B0, "message box set up for a long notice", 62},
    {"error_screen_deleted_past_the_map", 0x4DC1A0, "the wait screen's frame after a shutdown", 137},
    {"framed_row_entry_past_its_table_over_the_list", 0x48DDA0, "framed list drawn over text and sprite rows", 1336},
    {"host_list_destroyed_past_the_map", 0x4C7770, "a room's item confirmed", 921},
    {"host_list_drawn_over_a_row", 0x48DDA0, "sprite list drawn", 154},
    {"host_list_drawn_over_the_line_table", 0x4DCD60, "the error screen's frame, confirmed", 141},
    {"host_list_input_over_a_perturbed_list", 0x4C7FB0, "the host room drawn as it finishes", 228},
    {"host_room_drawn_over_a_table_word_of_0", 0x4ED950, "menu built", 49},
    {"host_room_drawn_over_a_table_word_of_8", 0x4ED950, "menu built", 49},
    {"host_room_frame_up_under_another_kind_word", 0x4DC1A0, "the wait screen's frame rewriting the owner's settings", 709},
    {"host_room_row_up_under_another_kind_word", 0x4C8360, "a room's frame by the pad", 993},
    {"leave_mark_over_an_id_with_its_top_bit", 0x491FE0, "an answer passed on over a player's row", 470},
    {"list_drawn_in_the_read_only_constants", 0x4DCD60, "the error screen's frame in a lobby state", 753},
    {"list_drawn_past_the_map", 0x4DCD60, "the error screen's frame, confirmed", 141},
    {"long_notice_drawn_at_a_subnormal_scale", 0x492FB0, "message box drawn", 95},
    {"long_notice_under_a_button_byte_past_1", 0x492FB0, "message box drawn over a long notice", 96},
    {"message_scrolled_on_a_panel_off_the_floats", 0x48CE20, "panel's message scrolled at a scale of 0.0", 58},
    {"motion_of_two_nans", 0x445E60, "motion at once", 24},
    {"new_race_over_a_player_count_below_zero", 0x492B90, "message box confirmed on its first answer", 447},
    {"panel_deleted_past_the_map", 0x48CED0, "panel released, kept", 53},
    {"room_built_over_the_globals_windows", 0x4C6B40, "the host list's input by the hosts found", 1120},
    {"text_scrolled_past_the_map", 0x48E6D0, "text scrolled", 30},
    {"widget_styled_from_a_record_across_two_windows", 0x48F2D0, "widget styled", 29},
    {"window_end_past_the_sign_bit_under_arrows", 0x48DDA0, "host list drawn", 148},
    {"window_summing_past_the_sign_bit", 0x48DDA0, "host list drawn with its window summing past the sign bit", 151},
    {"wrapped_line_ending_in_a_lone_percent", 0x48F0B0, "wrapped lines drawn inside their box", 1305},
};

// The index a named seed picks.
inline std::uint16_t lan_screens_seed_case(std::string_view seed) {
    for (const LanScreensNamedSeed& s : kLanScreensNamedSeeds)
        if (seed == s.seed) return s.index;
    throw std::logic_error("no LAN screens seed named " + std::string(seed));
}

}  // namespace velora::test_support
