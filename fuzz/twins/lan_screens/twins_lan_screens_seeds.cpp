// The seeds of the lan screens differential target (twins_lan_screens_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/lan_screens_named_seeds.h"
#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// A seed over one named case of the table: its index first, from the list
// a test holds against the table's names (support/lan_screens_named_seeds.h),
// then the bytes the rig lays the case with.
void write_named(const std::string& folder, const char* name, std::vector<std::uint8_t> rest) {
    const std::uint16_t index = velora::test_support::lan_screens_seed_case(name);
    rest.insert(rest.begin(), {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)});
    write(folder, "twins_lan_screens_fuzz", name, rest, false);
}

// Each of the table's cases as its fixture lays it (the case's index alone,
// no perturbation; an index past the cases' count wraps). The bound stays
// above the table's count, so that every case has its seed.
void screens_table_case_seeds(const std::string& folder) {
    for (std::uint32_t index = 0; index < 1536; ++index)
        write(folder, "twins_lan_screens_fuzz", "case_" + std::to_string(index),
              {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)}, false);
}

// The screens' and widgets' records moved off what their flows lay: lists
// perturbed or drawn past the map, labels over their text, answers off the
// screen, boxes, panels and rooms over other records' bytes, NaN motions
// and windows summing past the sign bit.
void screens_moved_record_seeds(const std::string& folder) {
    // The host list's input with a refill due (0x4C6B40) over a perturbed
    // list, which a campaign found with the native row refused at the
    // list's step; both twins now answer it alike.
    {
        const std::string hex =
            "ff07c0e5867f009c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c04ffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffff000000000000000fffffffffffffffffffffffffffffffff"
            "ffffffffffffffc7ffffffffffffffffffffffffffffffffff";
        write_named(folder, "host_list_input_over_a_perturbed_list", hex_bytes(hex));
    }
    // The message box drawn over a long notice (0x492FB0) with the window's
    // back and confirm bytes set to 0x1C and 0: the scroll keeps the button
    // row free for any set byte, in both bodies.
    write_named(folder, "long_notice_under_a_button_byte_past_1",
               hex_bytes("0000000000000000009c00000000000000000000000000000000000000000000000000001035cee384592c1728f5e6"
                         "000000000000000000000000cee384592c1728f5e60000000000000000000000000000000000000000000000"));
    // The motion started at once handed a NaN target y (-2's word) and a
    // NaN duration (0xFFFFFFC2), which is not 0, so it steps: of the two
    // NaNs the y step keeps the difference's.
    write_named(folder, "motion_of_two_nans", {1, 1, 4, 0x7E, 1, 2, 4, 0x7E, 1, 2, 0, 0xC2});
    // A choice list's scrolling window whose first row and row count sum
    // past the sign bit (0x48DDA0): the game's 32-bit sum wraps.
    write_named(folder, "window_summing_past_the_sign_bit", {0x01, 0x08, 0xE0, 0xAB, 0x36, 0x7F, 0x6F, 0x72, 0x61, 0x39, 0x70,
                                                     0x6C, 0x61, 0x74, 0x66, 0x6F, 0x72, 0x6D});
    // The kept-scroll label setter (0x4EDD50) recorded in the guest room's
    // leave, its text moved onto scratch bytes that run past 100 without
    // an end: both keep 99 characters and end the text at the buffer's
    // last byte.
    {
        const std::vector<std::string> files = velora::fuzz::recorded_files("lan_screens");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::filesystem::path(files[i]).stem().string() != "4EDD50_2") continue;
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))};
            const std::vector<std::uint8_t> ops = hex_bytes("7e7e7d8181817e1b001b7e7e7ef600");
            v.insert(v.end(), ops.begin(), ops.end());
            write(folder, "twins_lan_screens_fuzz", "label_text_past_100_without_an_end", v, false);
            // The same call with its text moved onto the label itself: the
            // ruling of a text over its label names it.
            std::vector<std::uint8_t> over = {v[0], v[1]};
            const std::vector<std::uint8_t> over_ops = hex_bytes("7e7e7d81fa807e7e7d8181817e1b001b7e837e81817e1b001b7e837ef600");
            over.insert(over.end(), over_ops.begin(), over_ops.end());
            write(folder, "twins_lan_screens_fuzz", "label_text_over_its_label", over, false);
        }
    }
    // The guest room's control as a flow called it, with a scratch byte
    // over the room's class word (the flow's room lies where the scratch
    // block does): the room keeps the class its slots were called through.
    write_recorded(folder, "lan_screens", "twins_lan_screens_fuzz", "4C8360_0", "guest_room_control_over_a_moved_class_word",
                   "0000c9000c000114047e0001025f0000", 0x80);
    // The message box drawn with an answer row's
    // indent moved to 0x5E00 and, with the lines and rows perturbed
    // besides, to 0xFF00: the answer menu's labels land off the screen,
    // drawn by the module's menu on both sides and compared as the clip
    // span shows them.
    write_named(folder, "answer_indented_off_the_screen_right",
          hex_bytes("5e005e005e055e5e005e055e00"));
    write_named(folder, "answer_indented_off_the_screen_left",
          hex_bytes("7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c"
              "7c7c7c000000000000006e7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c"
              "7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c00000000000000"
              "6e7c7c7c7c7c7c7c7c7cffffffffffffffffffffffffffffffffffffffff6dffffffffffffffffffffffffffffffffff"
              "7c7c7c7c7c7c7c7c7c01"));
    // The host list destroyed with its object moved to 0x83001B, its
    // choice list running past the globals' map: the native row refuses a
    // record it cannot map whole (ruled), the translation frees the rows it
    // reaches. The input as found.
    write_named(folder, "host_list_destroyed_past_the_map",
          hex_bytes(
              "23232323232323232323232323232323232323232323000009232323232323232323232323232323232323232323"
              "2323232323232323232323232323230000807e7e837ef6007e1b27c10000000000000000000000000000000000000000"
              "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00007e4a7e7fc01f150010610000807e7e837e3500807e7e837ef600017e1b27c1007e4a7e7f837d7e1b011b8280807e"
              "7e837ef6007e1b2bc1007e4b7e7f837d7e1b011b82837ef6007e1b2bc1007e4a7e7f837d7e1b011b82837ef600"));
    // The host list's slot with a row in its list: the native list's sprite
    // calls go through the list object, unseen (ruled). The input as found.
    write_named(folder, "host_list_drawn_over_a_row",
          hex_bytes(
              "a500f80195b90180b9b9b9b900030025676767676767676767673131313100000000010000000000000000000000"
              "0000000000000000170100000000000effffffff00000000000000000005000000000000000000000000000000000080"
              "3f010000000e0000000000000000000000000000000000000000"));
    // A guest room's rows drawn with its object moved to 0x83001B, its
    // record over the game's line table, which only the translation's side
    // draws into: the rig compares no lines there. The input as found.
    write_recorded(folder, "lan_screens", "twins_lan_screens_fuzz", "440DF0_2", "room_rows_over_the_line_table",
                   "bbbbbbbbbbbbbbbbbbbbbb3bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb1e00d801"
                   "958001b9b9b9b9b93131313131313131313131313131313131313131313131313131313131313131af31313100010000"
                   "1062a980bbbbbbbbbbbbbbbbbbffffffffffffbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                   "bbbbbbbbbbbb313131313131313131313131313131313131313131313131313131313131313131313131313131313131"
                   "313131b97e4a307f837d7e1b011b8283d5bbbbbbbbbbd5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5"
                   "e174a301d5d5d5d5d5d5d5d5d5d595d5", 0x80);
    // A guest room built with its object moved to 0x83004E: its labels'
    // array runs over the module's globals, which sit in windows of their
    // own over the image; the array is built whole, as the native rows
    // build it. The input as found.
    write_named(folder, "room_built_over_the_globals_windows",
          hex_bytes(
              "1f00002424242424242424242424242424242424242424242424242424242424242400d80195800128ff2dffffff"
              "fffffffff9ff7cffffffff24ff303339384e304e303030303030303030303035d0cfcfcfcefffff77e1b011b82832c7e"
              "f6b9268008000000d60781"));
    // A recorded list draw moved 25 bytes down, its table word then 0x200:
    // the translation reads that table for its arrows and faults, the
    // native list keeps its own (ruled). The input as found.
    write_recorded(folder, "lan_screens", "twins_lan_screens_fuzz", "48DDA0_1", "list_drawn_over_a_table_not_mapped",
                   "b7b7b7b7b731b7b7b7b700fd004db7b7b7b700b7b7b7b7b722b7ff2db7b7b7b7b7b7b7b7b7db5bdbdbdbdbdbdbdbdbdb"
                   "dbdbdbdbdbdbdbdbdbdbdbdbdbdbdbeb64f1f1f1f10000db001b80", 0x80);
    // A recorded message box's suspension with its object moved to
    // 0x83001B, its panel at +0x70 running past the globals' map: the native
    // row refuses the panel it cannot map whole (ruled). The input as found.
    write_recorded(folder, "lan_screens", "twins_lan_screens_fuzz", "492B70_0", "box_suspended_past_the_map",
                   "4e369b9b9b9b81f4480076656c6f726136706c6174666f7228ae83356d008027c1ae7ef6007e1b27c1000000ae007e4a"
                   "1b27c1007e4a7e7f837d7e1b011b82837ef600", 0x80);
    // The host list drawn with its window's first
    // row at the top of its word and arrows on: the window's end, added
    // in 32 bits, wraps past the sign bit in both bodies.
    write_named(folder, "window_end_past_the_sign_bit_under_arrows",
          hex_bytes("393900000000543439370000000154343938000000005434320054340000000000000000000000000000000000000000"
              "0000000000000000000000000000000000000000000000000000003402ffffffffffffffffffffffffffffffffffffff"
              "ffffff313200000000541d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d"
              "1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d"
              "1d1d1d1d1d1d1d1d1d1d1d1d323136ae00"));
    // The message box set up for a long notice with
    // its panel's class word moved to a table whose reset slot names
    // another routine: the ruling of a moved panel slot names it.
    write_named(folder, "box_set_up_over_a_moved_panel_slot",
          hex_bytes("000000ff1700000000000eff21ffffffffffffffff000000000000000000004300050010000079c20000a06200000000"
              "0000000000000000000000d4ab18003131313131314e293676656c6f0000007200000000603800000000706c61000000"
              "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000000000000074666f9172806d01"));
    // A panel kept on its deletion moved to the
    // module's globals, where its record runs past the map: the ruling of a
    // panel not mapped whole names it.
    write_named(folder, "panel_deleted_past_the_map",
          hex_bytes("807e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b8280807e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b8283"
              "7ef600"));
    // The scrolling draw over a widget moved to the
    // module's globals, where its record runs past the map: the ruling of a
    // widget not mapped whole names it.
    write_named(folder, "text_scrolled_past_the_map",
          hex_bytes("d801958001b9b9b9b9b93131313131313131313131313131313131313131313131313131313131313131313131313131"
              "31313131313131313131313131313131313131313131313131313131313131313131313131313131313131b97e4a7e7f"
              "837d7e1b011b82837ef6b9268008000000d60701"));
    // The text style handed a format record moved to
    // 0x7E0000, across the car block's end: every byte mapped, no one
    // window holding the record whole. The ruling of a format record not
    // mapped whole names it.
    write_named(folder, "widget_styled_from_a_record_across_two_windows",
          hex_bytes("00d801958001b9b9b9b93030b93030303030301f30303030303030303030303030303034303030303030303030303030"
              "303030303030303030303030303030303000000000303030323030303030303030303030303000000000303030303030"
              "30302b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b363836363334373538343234b93008870000000000dd00000006304a7e"
              "7f8330303030303030303030303081"));
    // The host list drawn with its arrows moved to the
    // module's globals, where its record runs past the map: the ruling of a
    // record not mapped whole names it.
    write_named(folder, "list_drawn_past_the_map",
          hex_bytes("00807e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b8280807e7e837e3500807e7e837ef6007e1b27c1007e4a7e7f"
              "837d7e1b011b8280807e7e837ef6007e1b2bc1007e4a7e7f837d7e1b011b82837ef6007e1b2bc1007e4a7e7f837d7e1b"
              "011b82837ef600"));
    // The error screen deleted moved to the module's
    // globals, where its panel runs past the map: the ruling of a record
    // not mapped whole names it.
    write_named(folder, "error_screen_deleted_past_the_map",
          hex_bytes("00877e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b822bc1007e4a7e7f837d7e1b011b82c37ef6007e1b2bc1007e"
              "4a7e7f0000000040000000000000000000000000000000000000003131313131313131313131313131726f72837ef6b9"
              "d5d51e00d801958001b9b9b9b9b9313131313131313131313131313131313131726f72837ef6b9263131313131317283"
              "7ef6b9268008000000d6070100000000000303030303030303030303837d7e1b011b82837ef600"));
    // The panel's message scrolled at scales of 0.0
    // over a panel whose left is a NaN (its word -1), the text moved back
    // 128 bytes: the ruling of a panel placed off the finite floats names
    // it.
    // A run's finding: a choice list drawn with its object in the image's
    // read-only constants (0x5E8910): the native refuses a record it
    // cannot map for writing, the ruling of a record not whole names it.
    write_named(folder, "list_drawn_in_the_read_only_constants",
          hex_bytes(
              "3a6d39037c000118c403625e7f00006d38038300"));
    write_named(folder, "message_scrolled_on_a_panel_off_the_floats",
          hex_bytes("000000000000000000000000000000000000090000000000000000800000002e0000003a3a0000000000000000000000"
              "00000000000000000b00000000000000090000000000000000745c7330b74c7f00000100"));
}

// The flows' recorded calls, one seed each, its index with the second
// byte's top bit (the target picks a recorded call so, ahead of its own
// cases), named by its file (fuzz/recorded/lan_screens/); and a recorded
// host list draw with its arrows' marker entry moved outside the native copy.
void screens_recorded_call_seeds(const std::string& folder) {
    // The LAN screens' target picks a recorded call by the second byte's top
    // bit, ahead of its own cases.
    {
        const std::vector<std::string> files = velora::fuzz::recorded_files("lan_screens");
        for (std::size_t i = 0; i < files.size(); ++i)
            write(folder, "twins_lan_screens_fuzz", "recorded_" + std::filesystem::path(files[i]).stem().string(),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))}, false);
        // A recorded host list draw with its arrows' marker entry moved
        // outside the native copy (a ruling names it).
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::filesystem::path(files[i]).stem().string() != "48DDA0_1") continue;
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))};
            const std::uint8_t ops[] = {0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7,
                                      0xB7, 0xB7, 0xB7, 0x00, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7,
                                      0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7,
                                      0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0x06, 0xB7,
                                      0xB7, 0x00, 0x00, 0x00, 0x00, 0xEB, 0x64, 0xF1, 0xF1, 0xF1, 0xF1, 0x00, 0x00, 0x00,
                                      0x00, 0x1B, 0x80};
            v.insert(v.end(), std::begin(ops), std::end(ops));
            write(folder, "twins_lan_screens_fuzz", "arrows_over_an_entry_outside_the_copy", v, false);
        }
    }
}

// A new race over a session whose player count reads below zero, and the
// host room's row and frame moved up under a kind word off the 12 its
// constructor stores.
void screens_session_count_and_room_kind_seeds(const std::string& folder) {
    // A new race (0x4F50D0) over a hosted session moved onto perturbed
    // bytes whose player count reads below zero: both keep the count as the
    // records in use and reset no record.
    write_named(folder, "new_race_over_a_player_count_below_zero",
          hex_bytes("76767676767676767676767676767676767676307676767676767676767676767676767676768bf300000000000076"
                    "7676767676767676767676767676003e0000002853743133655f6572726f72fffffffffffffffffffffffffaffffffffff"
                    "7fff000000767676000000ffffff04ff390000030042800003"));
    // The host room's row moved up (0x4C73E0) with its kind word moved off
    // the 12 its constructor stores: the native row steps the guest room's
    // cursor, the translation the host room's, each with the selected row.
    write_named(folder, "host_room_row_up_under_another_kind_word", hex_bytes("ff0b00100000082c"));
    // The same over the host room's frame (0x4C7770) handed up with its
    // session closed: the frame's move steps the selected row alike.
    write_named(folder, "host_room_frame_up_under_another_kind_word",
          hex_bytes("e97f62ddff0b000010e90383000000000000082c"));
}

// A framed list's row entry past its table, over the list's own record, and
// wrapped lines whose wrap leaves a lone "%" at a line's end.
void screens_framed_row_and_wrapped_line_seeds(const std::string& folder) {
    // The framed list drawn over text and sprite rows with its
    // second row's sprite entry moved past the four of its table, onto the
    // list's own record, which its rows changed after the list copied it.
    write_named(folder, "framed_row_entry_past_its_table_over_the_list", hex_bytes(
            "00b7000000000000000000000000000000000000000000000000000000fb68040e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e"
            "0e0e0e0e0e0e0e0e0e0e0e0e0efbffe9ffff000000000000000000000000000000ff12810e00000000000000000000000000bb3e"
            "080000000000000d9eff0000000000000d009e"));
    // The wrapped lines drawn inside their box standing on their y over
    // a text whose wrap leaves a lone "%" at a line's end.
    write_named(folder, "wrapped_line_ending_in_a_lone_percent", hex_bytes(
            "72552e0572727272d57258585858252525252525252525252525252525258700005858585858585858585858585858585858"
            "58585858585858585c58585858585858585858585858585858ffff0000ffffdfffffffffffffffffffffffffffffffffffff"
            "ffffd3205858585858585858580100001858010000552e0558585858585858585858585858585858585858585858585858585858"));
}

// A text style over a format record in the image's read-only constants.
void screens_style_in_the_read_only_constants_seeds(const std::string& folder) {
    // The text style over a format record in the image's read-only
    // constants (0x5F0000): the ruling of a record no writable window holds
    // whole names it.
    write_recorded(folder, "lan_screens", "twins_lan_screens_fuzz", "40EF10_1", "widget_styled_from_a_record_in_the_read_only_constants",
                   "80010000726b6c6529642f0000e5b9fe00006c6e73d544ff1743312834305f302e6e025f0000", 0x80);
}

// The message box drawn over a long notice (0x492FB0) whose message widget
// stands at a subnormal scale across.
void screens_long_notice_at_a_subnormal_scale_seeds(const std::string& folder) {
    // The panel's message widget at a subnormal scale across (0x48's word
    // over +0x94C), the notice cut to 767 letters: the native scroll counts
    // the lines at that scale and finds none below the box, the
    // translation's width calls are answered at scale 1 and find some, and
    // the more-below byte follows each count.
    write_named(folder, "long_notice_drawn_at_a_subnormal_scale",
          hex_bytes("00000000000000007a9c000800000000005a0000000000000000000000000000000001000000cee384592c1728f5"
                    "e600000000000000ac0000000000000000005a00000102000000000000000000000000000001000000cee384592c1728"
                    "f5e600000000000000acd8248b17002800592c7f75f53100e600000001d8248be900ffffffffff82036eb7b7b7757f00"
                    "00592c1728f5e604010020000000fd0049484843b7f7b72000db0000000000"));
}

// The rooms' draws: the host room's with its notice up and its command
// list's table word (+12) moved to 8 or to 0, which the translation reads
// from (ruled, the native list keeps the table it was made with); the guest
// room's as a flow drew it, through the class table the flow built in the
// heap, with ops on its object word that would move the room onto other
// records' bytes (the room is kept). The inputs as found, the recorded one
// picked by its file.
void screens_room_table_word_seeds(const std::string& folder) {
    write_named(folder, "host_room_drawn_over_a_table_word_of_8", hex_bytes("08706008"));
    write_named(folder, "host_room_drawn_over_a_table_word_of_0",
          hex_bytes("08706000000000400000000008ffffffffff820be80000040000000000000000"));
    const std::vector<std::string> files = velora::fuzz::recorded_files("lan_screens");
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::filesystem::path(files[i]).stem().string() != "4C8D00_2") continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))};
        const std::vector<std::uint8_t> ops = hex_bytes(
            "010101010101010101010101fa01010101010101010a081d011f005c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c"
            "5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c"
            "5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c1000");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_screens_fuzz", "recorded_guest_room_drawn_with_its_object_word_moved", v, false);
    }
}

// The host list drawn with its arrows, scrolled, its object moved to
// 0x83061B: the list's record lies over the game's line table, and its
// unscrolled window's row count (+1140) with it. The native
// rows work on a host copy of the table, which they store back when the
// draw ends, over what the draw wrote there (ruled). The input as found.
void screens_list_over_the_line_table_seeds(const std::string& folder) {
    write_named(folder, "host_list_drawn_over_the_line_table",
          hex_bytes("00000000313131b97e4a7e7f837d7e1b011b82837ef6b9068008000000d60701"));
    // The room's leave mark over a selected player whose 16-bit id has its
    // top bit set (0x9542): the player's lookup must find that player.
    write_named(folder, "leave_mark_over_an_id_with_its_top_bit", hex_bytes("00580195"));
}

}  // namespace

void twins_lan_screens_seeds(const std::string& folder) {
    screens_table_case_seeds(folder);
    screens_moved_record_seeds(folder);
    screens_recorded_call_seeds(folder);
    screens_session_count_and_room_kind_seeds(folder);
    screens_framed_row_and_wrapped_line_seeds(folder);
    screens_style_in_the_read_only_constants_seeds(folder);
    screens_long_notice_at_a_subnormal_scale_seeds(folder);
    screens_room_table_word_seeds(folder);
    screens_list_over_the_line_table_seeds(folder);
}

}  // namespace velora::fuzz::seeds
