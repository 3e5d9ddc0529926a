// The seeds of the lan session differential target (twins_lan_session_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The table's seeds (twins/shared/twins_seed_writer.h), the names' marks
// over a session set to 0 and the session's cases of several calls, every
// call in order.
void session_table_seeds(const std::string& folder) {
    write_lan_table_seeds(folder, "lan_session");
    // The names' marks (0x490810) over a session whose guests are in states
    // 7 and 6, its session word then set to 0: a state the network update
    // never calls it in, where the translation faults on the session's
    // count and the native row walks no one (a ruling names it). Its case
    // follows the cases of the routines the LAN session target lists
    // before it; the op sets the third placed entry's word, the session's.
    {
        constexpr std::uint32_t kSessionListedBefore[] = {
            0x430630, 0x430690, 0x4306A0, 0x4306D0, 0x430700, 0x430740, 0x430770, 0x4307B0, 0x430B00,
            0x430B40, 0x430EE0, 0x431380, 0x431B10, 0x431BA0, 0x432C60, 0x433270, 0x434C60, 0x434E00,
            0x434EB0, 0x4355F0, 0x435AE0, 0x435EF0, 0x453CA0, 0x453E70, 0x454100, 0x454140, 0x454180,
            0x454490, 0x4544F0, 0x4545D0, 0x4549F0, 0x454A90, 0x454B00, 0x454BB0, 0x454C60, 0x459210,
            0x45AC10, 0x48F910, 0x48F930, 0x48F940, 0x48F950, 0x48FEA0, 0x48FF00, 0x490670};
        const std::size_t names = velora::fuzz::family_cases(kSessionListedBefore).size();
        write(folder, "twins_lan_session_fuzz", "names_without_a_session",
              {static_cast<std::uint8_t>(names), static_cast<std::uint8_t>(names >> 8), 3, 2, 0, 0}, false);
    }
    // The session target's cases of several calls, every call in order.
    const std::vector<velora::test_support::TwinSteps> session = velora::fuzz::session_family_steps();
    for (std::size_t i = 0; i < session.size(); ++i)
        write(folder, "twins_lan_session_fuzz", "steps_" + std::to_string(i),
              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))}, false);
}

// The session's calls as its flows recorded them, each over a word or a
// block moved off what the flow had: a record count and a race number past
// the sign bit, service descriptors without storage, the name map over its
// own source, a name copy past its words.
void session_recorded_flow_seeds(const std::string& folder) {
    // The inputs as they were written (hex).
    // The network update as a host flow recorded it, with the session's
    // race record count moved past the sign bit: the line-up message takes
    // min(count, 6) signed on both twins. The input as found, its case's
    // index (0xE3E4 of 271 cases) written as the case's own number, below
    // the bit that picks a case of several calls.
    write(folder, "twins_lan_session_fuzz", "line_up_under_a_record_count_past_the_sign_bit", hex_bytes("4b000338167e00"), false);
    // The network start-up (0x45ACB0) as a flow recorded it, over a service
    // descriptor whose name list holds no storage: its emptying hands the
    // null block to the release hook, as the game's does. The input as found.
    write(folder, "twins_lan_session_fuzz", "start_up_over_names_without_storage",
          hex_bytes("016902305f312eb1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b178cee3ec7f62000000000041cee3ec2c"
                   "26ff6f72ff64"), false);
    // The network update (0x490940) on a recorded host frame with the race
    // number past the sign bit: below the settled one, as the game compares.
    // As found, its case's index (0x9696) written as the case's own number.
    write(folder, "twins_lan_session_fuzz", "race_number_past_the_sign_bit",
          hex_bytes("4400969696969696969696969696969696969696969696969696969696963a009696969696969696969696966e969696"
                   "9696f6f6ff37f6f6f6f6969696969696969696969696969634969696963a009696969696969696969696966e96969696"
                   "96f6f6ff37f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6"
                   "f6f6f6f6f6f6f6f6f696ac8068034010fffaffffffffff327ff6ffff000000001f0000bb00030800f6f6f6f60000f6f6"
                   "f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6dfdfdfdfdfdf7ddf00000000dfdfdf0000e600dfdf"
                   "03"), false);
    // The name map (0x48FD90) as a flow recorded it, its source moved to the
    // scratch block over "abcdefgh" and its destination three bytes on: the
    // game's walk reads back the characters it writes ahead of itself.
    {
        const std::vector<std::string> files = velora::fuzz::recorded_files("lan_session");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::filesystem::path(files[i]).stem().string().rfind("48FD90_", 0) != 0) continue;
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i >> 8) & 0x7F),
                                           1, 2, 4, 0x80, 1, 0, 4, 0x80, 1, 0, 0, 0x83};
            const char text[] = "abcdefgh";
            for (std::uint8_t k = 0; k < sizeof text; ++k)
                v.insert(v.end(), {2, k, 0, static_cast<std::uint8_t>(text[k])});
            write(folder, "twins_lan_session_fuzz", "name_map_over_its_own_source", v, false);
            break;
        }
    }
    // The lobby wait's step (0x4946E0) as a flow recorded it, its names
    // moved: the copy of a name takes three words, and the twelve a
    // translation's call records go on into the caller's frame, which the
    // two runs lay out apart. The input as found.
    write(folder, "twins_lan_session_fuzz", "lobby_step_copy_past_its_words", hex_bytes("680021fddcb0c8695f30312e58"), false);
    // The network start-up (0x45ACB0) as a flow recorded it, over a service
    // descriptor whose address array has no storage and room to spare: the
    // invalid address's slot is at 0, where the element construction makes
    // nothing. The input as found.
    write(folder, "twins_lan_session_fuzz", "start_up_over_an_address_slot_at_zero",
          hex_bytes("016902305f00000000000000000000400000000000000000001800002f776f726b2f6d61696e2f66757a7a2f7265636f"
                    "726465642f6c616e5f73657373696f6e2f3439343431305f322e7477696e0000000000000000000027000000000000"
                    "0000000000004e300443117f000043117f000060ff27ff4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4bff69270ef000b0"
                    "696e00666fb1b1b1b10000000000002300ffff2c000023ffff0004ff2c0000e3ec2c26ff6f72ff64"),
          false);
}

// The error notice's flag word, the banned-word test over no text, and the
// host's leave and frames over moved words of the own player's record.
void session_notice_words_and_host_frames_seeds(const std::string& folder) {
    // The error notice (0x48FC70) as a flow recorded it, for code 2 with a
    // flag word whose low byte is 0 and whose higher bytes are not: the flag
    // is that low byte, and the notice's text is 620.
    write_recorded(folder, "lan_session", "twins_lan_session_fuzz", "48FC70_2", "error_notice_flag_in_the_low_byte",
                   "45a4dddddd000000");
    // The banned-word test (0x48FDF0) of a text at address 0 over a list
    // whose words before its end are all empty: the text is never copied.
    // The inputs as found, in the cases of the word the stored 1 ends early
    // and of the name whose banned word lies past the characters kept.
    write(folder, "twins_lan_session_fuzz", "banned_words_all_empty_over_no_text",
          hex_bytes("3d2f770068000000000f65989400"), false);
    write(folder, "twins_lan_session_fuzz", "banned_words_empty_then_cut_over_no_text",
          hex_bytes("3c2f07000e00000000ff39005431"), false);
    // The session's cases of several calls, chosen by name, with the ops of
    // the inputs found.
    const std::vector<velora::test_support::TwinSteps> session = velora::fuzz::session_family_steps();
    const auto in_case = [&](const char* name, const char* seed, const std::string& ops) {
        write_steps_case(folder, session, "twins_lan_session_fuzz", name, seed, ops);
    };
    // The host's leave heard in the LAN session's frame, its listener moved
    // onto the own player's record: the lost link's event is cleared before
    // the own state is read, which the clear has made 0.
    in_case("the host gone in the LAN session", "host_gone_with_the_event_over_the_own_state", "ff01d22e2d2d05d2ff002c01");
    // The host's frames with a guest's pending-record count pushed past the
    // eight its queue keeps: that guest's frame writes over the session's
    // own-player word, which both twins read again for the host's message
    // work and the own block's write (a campaign run's input).
    in_case("the session's frames on the host", "host_frames_own_word_moved_by_a_guest_frame", "eaea6901");
}

// States no flow makes: a race category marked loaded without race data,
// the services stopped over a recorded state under another frame, and the
// leave through a session table whose slot names the packet read.
void session_moved_word_seeds(const std::string& folder) {
    // The race count before any race data with the race category bent to
    // loaded: a state no flow makes, which neither twin runs.
    write(folder, "twins_lan_session_fuzz", "race_count_of_a_category_marked_loaded_without_race_data",
          hex_bytes("0f0fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                    "ffffffffffffffffffffffff0303"),
          false);
    // The services stopped over a recorded state, the widget base
    // destructor called from frames the two runs lay out apart: it reads no
    // stack word, and the call watch compares none.
    write(folder, "twins_lan_session_fuzz", "service_down_destructor_over_a_stale_frame",
          hex_bytes("6800c869e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e55f7058"), false);
    // The leave through a session table moved so that its slot 1 names the
    // packet read, which reads two words where the leave hands one.
    write(folder, "twins_lan_session_fuzz", "leave_through_a_slot_naming_the_packet_read",
          hex_bytes("a3010001000c005800401063ff"), false);
}

}  // namespace

void twins_lan_session_seeds(const std::string& folder) {
    session_table_seeds(folder);
    session_recorded_flow_seeds(folder);
    session_notice_words_and_host_frames_seeds(folder);
    session_moved_word_seeds(folder);
}

}  // namespace velora::fuzz::seeds
