// The seeds of the lan race differential target (twins_lan_race_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// An input the LAN race target was found to fail on, as it stands: its
// first two bytes pick its case modulo the count of cases the target had
// then, 344; pinned to the index they picked, so that the cases appended
// since leave its pick where it was.
std::vector<std::uint8_t> race_found(std::vector<std::uint8_t> v) {
    constexpr std::size_t kCasesWhenFound = 344;
    const std::size_t at = (std::size_t{v[0]} | (std::size_t{v[1]} << 8)) % kCasesWhenFound;
    v[0] = static_cast<std::uint8_t>(at);
    v[1] = static_cast<std::uint8_t>(at >> 8);
    return v;
}

// The LAN race target's case `name` of the routine list `list`: its cases
// follow the recorded calls and the cases of the routines listed before it.
template <std::size_t N, std::size_t M>
std::size_t race_case_at(const std::uint32_t (&before)[N], const std::uint32_t (&list)[M], const char* name) {
    std::size_t at = velora::fuzz::recorded_files("lan_race").size() + velora::fuzz::family_cases(before).size();
    for (const velora::fuzz::TwinCase& c : velora::fuzz::family_cases(list)) {
        if (std::string(c.name) == name) break;
        ++at;
    }
    return at;
}

// The table's seeds (twins/shared/twins_seed_writer.h), then the race
// target's cases over the states its flows leave out: mission stage scores
// past the table, entries and players in states no join stores, and its
// race through its start, every call in order.
void race_case_state_seeds(const std::string& folder) {
    write_lan_table_seeds(folder, "lan_race");
    // A mission stage's score (0x4E9FD0) asked for a position past the
    // fifteen of its table, which no caller sends: 15, and 248, whose count
    // word in the image is an address, which the translation would loop on
    // for hours; the rig runs neither twin there (a ruling names the state).
    // 14, the table's last, both run. Its case follows the recorded calls
    // and the cases of the routines the LAN race target lists before it;
    // the position is set whole, then 248 by its low byte, and the course
    // to 93, so that each round's grade read lands in the licence record.
    {
        constexpr std::uint32_t kRaceListedBefore[] = {0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0};
        const std::size_t stage = velora::fuzz::recorded_files("lan_race").size() +
                                  velora::fuzz::family_cases(kRaceListedBefore).size();
        const std::uint8_t lo = static_cast<std::uint8_t>(stage), hi = static_cast<std::uint8_t>(stage >> 8);
        write(folder, "twins_lan_race_fuzz", "stage_14", {lo, hi, 1, 0, 4, 14}, false);
        write(folder, "twins_lan_race_fuzz", "stage_past_the_table", {lo, hi, 1, 0, 4, 15}, false);
        write(folder, "twins_lan_race_fuzz", "stage_248", {lo, hi, 1, 0, 4, 14, 1, 0, 0, 248, 1, 1, 4, 93}, false);
    }
    // The lost players' drop (0x459F60) over an entry whose active byte is
    // 0x10: the game drops only an entry whose byte is 1, as the join
    // stores it. The rig's fonts and texts let both twins measure the
    // notice. The input as found, its case picked by its first two bytes.
    {
        const std::string hex =
            "6d0b6f0b0310f4003f6bffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff00"
            "0800000000d7001f003affff6d036f01210000000000ffffff02a60056010000ff00000b1f1fa4ff000a";
        write(folder, "twins_lan_race_fuzz", "lost_drop_active_byte_not_one", race_found(hex_bytes(hex)), false);
    }
    // The same drop over a lost entry that names no player record (its id
    // held by no session player): no state to read, the notice says lost.
    {
        const std::string hex =
            "4101fffff7ffffffffffffffffffffffffff00000000000000000000000000000000fffb00000000ffffffff55ffffff"
            "ffffff163900ffffffffff00ff";
        write(folder, "twins_lan_race_fuzz", "lost_drop_entry_without_player", hex_bytes(hex), false);
    }
    // The same drop over a notice ticker whose read index is 17, and over
    // one whose count is 108: words the append and the race's reset never
    // leave (a ruling names them).
    {
        const std::string hex =
            "4101fffff7fffff8000063100011b700880003ffff939393938e939393010062300000fd00ff";
        write(folder, "twins_lan_race_fuzz", "lost_drop_ticker_index_past_15", hex_bytes(hex), false);
    }
    {
        const std::string hex =
            "4e363f76656c6f72a3c78f939efffbb8c99e9e00";
        write(folder, "twins_lan_race_fuzz", "lost_drop_ticker_count_past_16", race_found(hex_bytes(hex)), false);
    }
    // The append (0x459AA0) laid by its shape: its answer, the ticker's
    // count, which its one caller never reads (a ruling names it).
    write(folder, "twins_lan_race_fuzz", "notice_append_answer", hex_bytes("99fbfb87280d0d2a0d0d0404"), false);
    // The same drop of entry 0 in a session that names no host player: no
    // goodbye to send.
    {
        const std::string hex =
            "4101ffff63ffffff000000f801ffff63ffffff000000f862006200fd00ff";
        write(folder, "twins_lan_race_fuzz", "lost_drop_session_without_host", hex_bytes(hex), false);
    }
    // A finish rank (0x459D10) over a table moved off its block, the
    // entry's course word unmapped: the game reads it only for an entry
    // that finished by distance, and neither twin reads it here. The input
    // as found, its case picked by its first two bytes.
    {
        const std::string hex =
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff21ffffffffffffffffffffffff"
            "ffffffffffffffc5c5c501007f4a0a441800ffffffffffffffffffffffffffffffffffffff3bffffffffffffffffffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff99999999999999"
            "996d9999999999999999ffffffffffffffffffffffffffffffffff3bffffffffffffffffffffffffffffffffffffffff"
            "ffffffffff3bffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
            "ffffffffffffffffffffffffffffffff5001";
        write(folder, "twins_lan_race_fuzz", "rank_over_a_moved_table", hex_bytes(hex), false);
    }
    // The slot fill (0x520840) with a wins ratio whose quotient is
    // subnormal: each step rounded to a float on both twins. The input as
    // found, its case picked by its first two bytes.
    {
        const std::string hex =
            "fe269b01d3e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7f9a5004e"
            "3676656c6f000000000000000000000000000000000000000000000000010000000000000e0000000000000000000000"
            "0000000000000000000000000000f7230100000000000000020070656445";
        write(folder, "twins_lan_race_fuzz", "slot_fill_with_a_subnormal_ratio", race_found(hex_bytes(hex)), false);
    }
    // The player-state read (0x4F4950) behind a reader laid inside the
    // player's second seat, its bytes word under the seat's id: the id's
    // store moves the word, so that the count read is not the one checked
    // (ruled). Its case, "laid by its state, on a guest", follows the
    // recorded calls and the cases of the routines the LAN race target
    // lists before it; the ops as found.
    {
        constexpr std::uint32_t kRaceListedBefore[] = {0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0,
                                                       0x4E9FD0, 0x4F4680, 0x4F4700, 0x4F4740};
        constexpr std::uint32_t kList[] = {0x4F4950};
        const std::size_t at = race_case_at(kRaceListedBefore, kList, "laid by its state, on a guest");
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F)};
        const std::vector<std::uint8_t> ops = hex_bytes(
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000f8f8013b01013f820000f8f80109335db1b1b1b1b1b1b1b1b1");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_race_fuzz", "state_read_behind_a_reader_in_a_seat", v, false);
        // The same read on the host of a block that holds its entries: the
        // state's reader holds 65 counting bytes, too few for the count its
        // byte gives, so that its block is refused. Here the reader holds
        // 192, the block names the player's own id (4) and its two seats,
        // and each entry's fields are read from counting bytes apart.
        const std::size_t host = race_case_at(kRaceListedBefore, kList, "laid by its state, on the host");
        const std::vector<std::uint8_t> two = {static_cast<std::uint8_t>(host),
                                               static_cast<std::uint8_t>((host >> 8) & 0x7F),
                                               0x00, 1, 4, 0xC0, 0x00, 1, 0x41, 4, 0x00, 1, 0x42, 0, 0x00, 1, 0x43, 2};
        write(folder, "twins_lan_race_fuzz", "state_read_of_two_entries_on_the_host", two, false);
        // Its edges, each an op more (a byte of a placed entry: the reader
        // is the case's second, the host player its fourth, the session
        // word its third): five entries, another id, one entry for two
        // seats (each refused), a player of no seats or no id yet (the
        // join's test not made), no session, and an entry's flag byte 0.
        const std::pair<const char*, std::vector<std::uint8_t>> edges[] = {
            {"state_read_of_five_entries", {0x00, 1, 0x43, 5}},
            {"state_read_naming_another_id", {0x00, 1, 0x41, 5}},
            {"state_read_of_one_entry_for_two_seats", {0x00, 1, 0x43, 1}},
            {"state_read_for_a_player_of_no_seats", {0x00, 3, 24, 0}},
            {"state_read_for_a_player_of_no_id", {0x00, 3, 0, 0, 0x00, 3, 1, 0}},
            {"state_read_with_no_session", {0x00, 2, 0, 0, 0x00, 2, 1, 0, 0x00, 2, 2, 0, 0x00, 2, 3, 0}},
            {"state_read_of_an_entry_flag_0", {0x00, 1, 0x70, 0}},
        };
        for (const auto& [name, ops] : edges) write(folder, "twins_lan_race_fuzz", name, join(two, ops), false);
    }
    // The send test (0x4F4B90) with the player's stamp past the sign bit:
    // the game compares the session's clock with it signed, so a stamp a
    // peer's records moved that far is older than the clock, not newer.
    // The table's case with the stamp's top byte set (its third entry).
    {
        constexpr std::uint32_t kRaceListedBefore[] = {0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0,
                                                       0x4E9FD0, 0x4F4680, 0x4F4700, 0x4F4740, 0x4F4950};
        constexpr std::uint32_t kList[] = {0x4F4B90};
        const std::size_t at = race_case_at(kRaceListedBefore, kList, "a newer stamp may be sent");
        write(folder, "twins_lan_race_fuzz", "send_test_of_a_stamp_past_the_sign_bit",
              {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F), 0x00, 2, 3, 0x80}, false);
    }
    // The connected test (0x456AE0) asked for entry 29, past the table's
    // eight: ruled, the translation reading the entry's clock word first.
    // The input as found.
    write(folder, "twins_lan_race_fuzz", "connected_test_past_the_eighth_entry", race_found(hex_bytes("4e313018005f5f63780ef10000786162761d313103375f5f636c611d03737321747970655f696e666f458201")), false);
    // The clock (0x457410) over a race table whose count word is 2^24: the
    // translation finds the id thousands of entries in, the ruling names
    // that entry.
    write(folder, "twins_lan_race_fuzz", "clock_past_the_eighth_entry",
          race_found(hex_bytes("2a7a0304001801040e01004b03010104")),
          false);
    // The race state's unpack (0x457210) as a guest's race recorded it, its
    // table's count word moved to 0x7E000002: the translation finds the
    // sender's id thousands of entries in and writes that entry, which the
    // ruling names. The input as found, its case picked by the recording.
    write_recorded(folder, "lan_race", "twins_lan_race_fuzz", "457210_0", "unpack_past_the_eighth_entry",
                   "4e31301800df5f63780ef10000761d7ed5ba84180000666f4582b701");
    // The lost players' drop (0x459F60) over a race table whose count word
    // is 0x1002: the translation walks on through the data image after the
    // table, drops the entry whose joined byte is the service's ready byte
    // and posts its notice, the text copied into the module's text ring
    // (ruled, with the bytes the walk reaches). The two inputs as found,
    // their case "a peer in state 4 counts" picked by name: it follows the
    // recorded calls and the cases of the routines the LAN race target
    // lists before the drop.
    {
        constexpr std::uint32_t kRaceListedBefore[] = {
            0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0, 0x4E9FD0, 0x4F4680, 0x4F4700, 0x4F4740,
            0x4F4950, 0x4F4B90, 0x4F4CD0, 0x4F5360, 0x4F53A0, 0x4F53B0, 0x4F53D0, 0x4F5A60, 0x515EC0,
            0x515EE0, 0x515EF0, 0x515F70, 0x5162F0, 0x5207F0, 0x520840, 0x456870, 0x45A2B0};
        constexpr std::uint32_t kList[] = {0x459F60};
        const std::size_t at = race_case_at(kRaceListedBefore, kList, "a peer in state 4 counts");
        const std::pair<const char*, const char*> found[] = {
            {"lost_drop_far_count_posts_a_notice",
             "ffff26f7fffff8a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a78e9393930100000000000000000000fbfbfbfbfbfbfbfbfb"
             "fb0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000800000"
             "00000000000000000000000000000000000000000001007f4fbd32fa660000000000000000000000000000000b01100000fd2b"
             "00ff"},
            {"lost_drop_far_count_clears_the_ready_byte",
             "fffff711b700880003ffff1c1c1c11b7001c011000ff17850b141c003e1c1c93"},
        };
        for (const auto& [name, hex] : found) {
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F)};
            const std::vector<std::uint8_t> ops = hex_bytes(hex);
            v.insert(v.end(), ops.begin(), ops.end());
            write(folder, "twins_lan_race_fuzz", name, v, false);
        }
    }
    // A player word (0x4F5F00's case) laid on the image's read-only bytes:
    // the rulings' bytes through it are cut to those a twin can write, so
    // that the rig puts back no byte there.
    write(folder, "twins_lan_race_fuzz", "player_on_read_only_bytes",
          race_found(std::vector<std::uint8_t>{0x25, 0x06, 0x8E, 0x8E, 0x39, 0x00, 0x0B, 0x8E, 0xBC, 0x8E, 0x8E, 0x8E, 0x00, 0x1C, 0x8E, 0x8E, 0x8E, 0x24}),
          false);
    // The race target's race through its start, every call in order.
    const std::vector<velora::test_support::TwinSteps> race_steps = velora::fuzz::lan_race_family_steps();
    for (std::size_t i = 0; i < race_steps.size(); ++i)
        write(folder, "twins_lan_race_fuzz", "steps_" + std::to_string(i),
              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))}, false);
}

// Player and session words bent off the records they name: into the
// executable's code, the module's data, the data before the session
// records, and the translation's own stack.
void race_player_word_moved_seeds(const std::string& folder) {
    // The session word bent into the executable's code, which the network
    // set keeps code data of: both twins read the host's player word there.
    write(folder, "twins_lan_race_fuzz", "start_ask_of_a_session_in_the_code",
          race_found(hex_bytes("40086e17313372756e74696d650d003200000000bf00000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000006e41676174000000007473815e04")),
          false);
    // An entry's player word bent into the module's data past the windows
    // the race's traffic runtime is lent, in a racing LAN race: the
    // runtime latches, the translation reads the module's bytes (ruled).
    write(folder, "twins_lan_race_fuzz", "rank_of_a_player_word_in_the_module_data",
          race_found(hex_bytes("2b23fc1919196cffffffffff00008e878ef8a43e72f8a43e728e8ef8a420e2e2103e7201002f24")), false);
    // The first entry's player word bent into the data before the session
    // records, ranked by progress (ruled as above).
    write(folder, "twins_lan_race_fuzz", "rank_by_progress_of_a_player_word_before_the_session",
          hex_bytes("2d010017000000ffffffffffbdbdbdbdbdbdbdbdbd2d01001700f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9"
                    "f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9"
                    "0000ffffffbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdf9f9f9f96210000e00000000000000"
                    "00000000000000000000fc00000000000020000000002b0000002b00bdbdbdffffffffff7cf108c7bdbdbd30500500306200"
                    "00d0ffffffffffffffffffffff"),
          false);
    // The lost players' drop over a race entry naming a player in the
    // translation's own stack (0x0FF00000 on): only a translation's run
    // maps it, and the rig runs no input that names it.
    write(folder, "twins_lan_race_fuzz", "lost_drop_player_in_the_translation_stack",
          hex_bytes("8700ccffff5374391c931c40930f"), false);
    write(folder, "twins_lan_race_fuzz", "lost_drop_silent_player_in_the_translation_stack",
          race_found(hex_bytes("0c0f765d301800df5f909cfaff0ff089a2170000001801")), false);
}

}  // namespace

void twins_lan_race_seeds(const std::string& folder) {
    race_case_state_seeds(folder);
    race_player_word_moved_seeds(folder);
}

}  // namespace velora::fuzz::seeds
