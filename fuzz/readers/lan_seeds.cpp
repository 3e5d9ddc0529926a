// The seeds of LAN play's readers' targets: datagrams, lobby packets,
// session and set-up records, the virtual LAN's names and receives,
// scripts, widget texts, race packets and ready marks, screens, the bulk
// screens, dialogs and settings, race progress, cars, record pages, the
// course board, the query screens and attachments, announcements and the
// lobby's query texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/twins/shared/twins_recorded.h"
#include "fuzz/seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// LAN datagrams: a mode byte (role, sender, session), then the datagram as
// it arrives (its head the sender's id, big-endian); and sender names of
// the virtual LAN. A host hears its member: a flag and a player state block
// of one entry.
void lan_datagram_seeds(const std::string& folder) {
    std::vector<std::uint8_t> state = {0x01, 0x00, 0x08, 19 | 0x20, 1, 25, 0x08, 0x00, 1, 10, 0, 0, 3, 0xEF, 0xA1,
                                       10, 0, 0, 3, 0, 2};
    state.resize(state.size() + 75, 'n');
    state.push_back(2);
    write(folder, "lan_datagram_fuzz", "member_state", state, false);
    // A stranger's race state (answered with a leave) and a guest reading
    // its host's numbered message.
    write(folder, "lan_datagram_fuzz", "stranger", {0x05, 0x00, 0x0C, 23, 1, 2, 3}, false);
    write(folder, "lan_datagram_fuzz", "from_host", {0x02, 0x00, 0x0C, 11 | 0x40, 1, 2, 20, 3, 0, 0x00}, false);
}

// A search request to a hosting copy, and a whole reply to a searching one.
void lan_lobby_seeds(const std::string& folder) {
    write(folder, "lan_lobby_fuzz", "request", {0x01, 0x01, 0x00, 26}, false);
    std::vector<std::uint8_t> reply = {0x06, 0x00, 0x00, 27, 10, 0, 0, 3, 0xEF, 0xA1, 10, 0, 0, 3, 5, 1};
    reply.resize(reply.size() + 34, 'h');
    reply.resize(reply.size() + 14, 1);
    write(folder, "lan_lobby_fuzz", "reply", reply, false);
    // The same through the translations: the lobby's receive hook, the
    // search tick.
    write(folder, "lan_lobby_fuzz", "request_translated", {0x11, 0x01, 0x00, 26}, false);
    reply[0] = 0x16;
    write(folder, "lan_lobby_fuzz", "reply_translated", reply, false);
    // The bulk set's packet reads over a host's received datagram: a byte
    // run that fits, and one longer than the bytes held.
    write(folder, "lan_lobby_fuzz", "bulk_reads_fit", {0x21, 0x00, 0x00, 4, 1, 2, 3, 4, 5, 6}, false);
    write(folder, "lan_lobby_fuzz", "bulk_reads_past", {0x21, 0x00, 0x00, 200, 1, 2}, false);
}

// A player state block of two slots read into a player record, one cut
// short, and the start sync's echo as a guest takes it and as a host
// answers an ask.
void lan_session_state_seeds(const std::string& folder) {
    {
        std::vector<std::uint8_t> block = {0x00, 0x00, 0x08, 0x01, 2, 10, 0, 0, 3, 0xEF, 0xA1, 0, 0, 0, 0, 5, 0xFF};
        block.resize(block.size() + 150, 'p');
        write(folder, "lan_session_state_fuzz", "two_slots", block, false);
        block.resize(block.size() - 1);
        write(folder, "lan_session_state_fuzz", "cut_short", block, false);
        write(folder, "lan_session_state_fuzz", "guest_echo", {0x0D, 0, 3, 0, 0, 0, 100, 0, 0, 0, 100, 0}, false);
        write(folder, "lan_session_state_fuzz", "host_ask", {0x0B, 0, 3, 0, 0, 0, 100, 0, 0, 0}, false);
    }
}

// A set-up record of level 4 on every course with its name, for each of
// the unpack, the pack, the group rule and the address pick (two
// interfaces, the second outside the private ranges).
void lan_setup_record_seeds(const std::string& folder) {
    {
        std::vector<std::uint8_t> record = {1, 2, 3, 0, 1, 5, 0, 4, 0, 1, 0, 1, 0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0x3F};
        for (const char ch : {'H', 'O', 'S', 'T'}) record.push_back(static_cast<std::uint8_t>(ch));
        record.resize(0x24, 0);
        for (std::uint8_t mode = 0; mode < 3; ++mode) {
            std::vector<std::uint8_t> in = {mode};
            in.insert(in.end(), record.begin(), record.end());
            write(folder, "lan_setup_record_fuzz", "record_" + std::to_string(mode), in, false);
        }
        std::vector<std::uint8_t> pick(1 + 0x24 + 0x40 + 4 + 120 + 4 + 1036, 0);
        pick[0] = 3;
        std::vector<std::uint8_t> table(760, 0);
        const std::uint8_t first[4] = {192, 168, 1, 5}, second[4] = {172, 16, 0, 9};
        std::copy(first, first + 4, table.begin() + 8);
        std::copy(second, second + 4, table.begin() + 76 + 8);
        pick.insert(pick.end(), table.begin(), table.end());
        pick.push_back(3);  // two entries
        write(folder, "lan_setup_record_fuzz", "address_pick", pick, false);
    }
}

void lan_vlan_sender_seeds(const std::string& folder) {
    const std::string name = "/tmp/lan/10.0.0.3:41456";
    write(folder, "lan_vlan_sender_fuzz", "socket_name", std::vector<std::uint8_t>(name.begin(), name.end()), false);
}

// Scripts for a hosting copy: a source byte, a 16-bit length, the
// datagram. A stranger's nine joins, its state block under the id it
// was given, a flood of host-location requests, and the guest's flag.
void lan_script_seeds(const std::string& folder) {
    const auto step = [](std::vector<std::uint8_t>& script, std::uint8_t source, const std::vector<std::uint8_t>& d) {
        script.push_back(source);
        script.push_back(static_cast<std::uint8_t>(d.size()));
        script.push_back(static_cast<std::uint8_t>(d.size() >> 8));
        script.insert(script.end(), d.begin(), d.end());
    };
    const auto repeated = [](std::uint16_t head, const std::vector<std::uint8_t>& record, std::size_t n) {
        std::vector<std::uint8_t> d = {static_cast<std::uint8_t>(head >> 8), static_cast<std::uint8_t>(head)};
        for (std::size_t i = 0; i < n; ++i) {
            d.insert(d.end(), record.begin(), record.end());
            if (i + 1 < n) d[d.size() - record.size()] |= 0x20;
        }
        for (std::size_t i = 1; i < n; ++i) d.push_back(static_cast<std::uint8_t>(record.size()));
        return d;
    };
    const std::vector<std::uint8_t> join_request = {10, 0x44, 0, 0, 0, 1, 0, 10, 0, 0, 50, 0xEF, 0xA1, 10, 0, 0, 50};
    std::vector<std::uint8_t> block = {12, 8, 0, 1, 10, 0, 0, 9, 0xEF, 0xA1, 10, 0, 0, 9, 0, 1};
    block.resize(block.size() + 75, 'b');
    const std::vector<std::uint8_t> where = {18, 10, 0, 0, 50, 0xEF, 0xA1, 0, 0, 0, 0};
    std::vector<std::uint8_t> script;
    step(script, 1, repeated(0, join_request, 9));
    step(script, 1, repeated(8, block, 1));
    step(script, 2, repeated(0, where, 169));
    step(script, 0, repeated(8, {19, 1}, 1));
    write(folder, "lan_script_fuzz", "join_block_flood", script, false);
}

// The back ends' receives: a buffer size, then datagrams (UDP: a 16-bit
// length and bytes; virtual LAN: a sender kind, an address octet and
// the length).
void lan_udp_receive_seeds(const std::string& folder) {
    write(folder, "lan_udp_receive_fuzz", "fits_and_long", {20, 100, 0, 1, 2, 3, 200, 0, 9, 9, 9}, false);
}

void lan_vlan_receive_seeds(const std::string& folder) {
    write(folder, "lan_vlan_receive_fuzz", "kinds", {40, 0, 3, 20, 0, 7, 7, 1, 4, 20, 0, 2, 5, 20, 0, 3, 6, 20, 0, 0, 8, 255, 1},
          false);
}

// Remote names and texts: a use byte, then the bytes.
void lan_widget_text_seeds(const std::string& folder) {
    const std::string player = "\x00Big  Cat_%s";
    write(folder, "lan_widget_text_fuzz", "name", std::vector<std::uint8_t>(player.begin(), player.end()), false);
    std::vector<std::uint8_t> wrapped = {0x09, 120};
    for (const char c : std::string("alpha beta\ngamma-delta <newline>epsilon 100%"))
        wrapped.push_back(static_cast<std::uint8_t>(c));
    write(folder, "lan_widget_text_fuzz", "wrapped", wrapped, false);
    write(folder, "lan_widget_text_fuzz", "marquee", std::vector<std::uint8_t>(80, 0x4A), false);
}

// Race records from the other copy (id 8 to a host, 12 to a guest): a
// race state, a start packet of one entry, a race mark, and a guest
// message of one start record.
void lan_race_seeds(const std::string& folder) {
    std::vector<std::uint8_t> race_state(62, 0);
    race_state[0] = 23;
    write(folder, "lan_race_fuzz", "race_state", join({0x07, 0x00, 0x08}, race_state), false);
    std::vector<std::uint8_t> start = {0x04, 0x00, 0x0C, 4, 60, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
    start.resize(start.size() + 40, 0);
    start.insert(start.end(), {1, 4, 0, 1});
    start.resize(start.size() + 27, 0);
    write(folder, "lan_race_fuzz", "start_packet", start, false);
    write(folder, "lan_race_fuzz", "race_mark", {0x06, 0x00, 0x0C, 24, 1, 8, 0, 0, 0}, false);
    std::vector<std::uint8_t> records = {0x04, 0x00, 0x0C, 5, 60, 0, 0, 0, 1};
    records.resize(records.size() + 32, 0);
    write(folder, "lan_race_fuzz", "start_records", records, false);
    // Both result records whole (their fields passed over as one run).
    std::vector<std::uint8_t> results = {0x07, 0x00, 0x1D, 28};
    results.resize(results.size() + 14, 0x11);
    results.push_back(29);
    results.resize(results.size() + 12, 0x22);
    write(folder, "lan_race_fuzz", "results", results, false);
    // The same records through the network set's translated receive loop
    // (bit 3 of the first byte) and its translated parse alone (bit 4).
    write(folder, "lan_race_fuzz", "race_state_translated", join({0x0F, 0x00, 0x08}, race_state), false);
    results[0] = 0x0F;
    write(folder, "lan_race_fuzz", "results_translated", results, false);
    write(folder, "lan_race_fuzz", "race_mark_parse", {0x17, 0x00, 0x0C, 24, 1, 8, 0, 0, 0}, false);
    // One race control record through the bulk set's handler (bit 5): a
    // progress mark its sender relays, a host's ask, a guest's answer, a
    // ping and a record cut short.
    write(folder, "lan_race_fuzz", "control_relay_bulk", {0x25, 1, 8, 0, 0, 0, 5, 0, 0, 0, 0x81}, false);
    write(folder, "lan_race_fuzz", "control_ask_bulk", {0x21, 2, 3, 0, 0, 0, 1, 0, 0, 0}, false);
    write(folder, "lan_race_fuzz", "control_answer_bulk", {0x20, 2, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0}, false);
    write(folder, "lan_race_fuzz", "control_ping_bulk", {0x20, 0, 1, 0, 0, 0}, false);
    write(folder, "lan_race_fuzz", "control_short_bulk", {0x24, 1, 8, 0}, false);
}

// A room of two ready players (a styled mark of 2.5, then a NaN one) and
// one hidden, at (16, 32) on layer 2.
void lan_ready_marks_seeds(const std::string& folder) {
    write(folder, "lan_ready_marks_fuzz", "room",
          {0x21, 7, 16, 0, 0, 0, 32, 0, 0, 0,                 // open, count 3, x, y
           0x0F, 3, 0x00, 0x00, 0x20, 0x40, 1, 0, 0, 0,        // present, shown, styled, ready; 2.5
           0x0B, 3, 0x00, 0x00, 0xC0, 0x7F, 2, 0, 0, 0,        // NaN
           0x09, 3, 0x00, 0x00, 0x80, 0x3F, 3, 0, 0, 0},       // not shown
          false);
}

// The network screens: two hosts as the search stores them (player
// count, limit index and settings words), then up to six players, four
// actions each screen.
void lan_screens_seeds(const std::string& folder) {
    std::vector<std::uint8_t> screens = {2 + 5 * 5};
    for (std::uint8_t h = 0; h < 2; ++h) {
        std::vector<std::uint8_t> host(144, 0);
        host[44] = static_cast<std::uint8_t>(2 + h);
        host[48] = 'h';
        host[49] = static_cast<std::uint8_t>('0' + h);
        host[96] = 4;
        host[100] = h;
        host[104] = static_cast<std::uint8_t>(3 * h);
        host[116] = 1;
        screens.insert(screens.end(), host.begin(), host.end());
    }
    screens.insert(screens.end(), {4, 2, 4, 3});
    for (std::uint8_t k = 0; k < 6; ++k) {
        std::vector<std::uint8_t> player(37, 0);
        player[0] = static_cast<std::uint8_t>(3 + k);  // car
        player[4] = 1;                                  // colour
        player[12] = static_cast<std::uint8_t>(k % 4);  // state
        player[16] = k == 2 ? 1 : 0;                    // highlight
        player[20] = 1;                                 // ready
        player[21] = 'p';
        player[22] = static_cast<std::uint8_t>('0' + k);
        screens.insert(screens.end(), player.begin(), player.end());
    }
    screens.insert(screens.end(), {4, 5, 3, 2});
    write(folder, "lan_screens_fuzz", "two_hosts_six_players", screens, false);
    std::vector<std::uint8_t> odd = {1};
    odd.resize(1 + 144, 0xC8);  // one host, every setting word far past the texts
    odd.insert(odd.end(), {4, 4, 2, 4});
    odd.resize(odd.size() + 37, 0xC8);  // one player with car 0xC8C8C8C8
    write(folder, "lan_screens_fuzz", "odd_records", odd, false);
}

// The bulk set's hosts list over 26 host records: counts -1, 0, 25 and
// 26 (picks 0 to 3), names of 16 letters without their end and setting
// words far past the texts, then the frames' selections and refills.
void lan_bulk_host_list_seeds(const std::string& folder) {
    for (std::uint8_t pick = 0; pick < 4; ++pick) {
        std::vector<std::uint8_t> table = {pick};
        for (std::uint32_t h = 0; h < 26; ++h) {
            std::vector<std::uint8_t> host(144, 0);
            for (std::uint32_t i = 0; i < 16; ++i) host[48 + i] = static_cast<std::uint8_t>('a' + (h + i) % 26);
            host[44] = static_cast<std::uint8_t>(h);
            host[96] = 0xC8;
            host[100] = static_cast<std::uint8_t>(h % 8);
            host[104] = 0x7F;
            host[116] = 0xFE;
            host[128] = static_cast<std::uint8_t>(h);
            table.insert(table.end(), host.begin(), host.end());
        }
        table.insert(table.end(), {3, 7, 1, 24, 0, 13, 1});
        static const char* const kNames[] = {"hosts_minus_one", "hosts_none", "hosts_25", "hosts_26"};
        write(folder, "lan_bulk_host_list_fuzz", kNames[pick], table, false);
    }
}

// A guest's settings screen: defaults and a name, then a menu of twelve
// entries whose eleventh leads back to the sixth under the largest count;
// and every byte 0xFD (a group byte of -3, every option word past its
// table).
void lan_settings_seeds(const std::string& folder) {
    std::vector<std::uint8_t> settings = {1, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 1, 6, 0, 0, 0, 0, 0, 0, 'h', 'o', 's', 't'};
    settings.resize(1 + 4 * 40, 0);
    settings.insert(settings.end(), {0x8C, 3, 1, 6});
    for (int i = 0; i < 12; ++i) settings.push_back(static_cast<std::uint8_t>(i == 10 ? 0x53 : 3));
    settings.push_back(5);
    write(folder, "lan_settings_fuzz", "guest_and_loop", settings, false);
    write(folder, "lan_settings_fuzz", "all_fd", std::vector<std::uint8_t>(200, 0xFD), false);
}

// A host's record: a guest with no session, then the host's room with a
// session of five; and every byte 0x80 (each row's word -128).
void net_setup_bulk_seeds(const std::string& folder) {
    std::vector<std::uint8_t> record = {1, 0, 0, 0, 4, 0, 1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 'o', 's', 't'};
    record.resize(40, 0);
    record.push_back(0);
    write(folder, "net_setup_bulk_fuzz", "guest_alone", record, false);
    record.back() = 3;
    record.push_back(5);
    write(folder, "net_setup_bulk_fuzz", "host_with_session", record, false);
    write(folder, "net_setup_bulk_fuzz", "all_80", std::vector<std::uint8_t>(42, 0x80), false);
}

// The option screen's lists: a host's record of every course under
// selector 0 with course 3, car 2, entry 4 and every car allowed; class
// form with a stored course and entry of 255; selector 4 with no bits
// and no car (every list empty); and every byte 0x80.
void net_options_bulk_seeds(const std::string& folder) {
    std::vector<std::uint8_t> options(40, 0);
    for (std::uint32_t i = 16; i < 20; ++i) options[i] = 0xFF;
    options.insert(options.end(), {3, 2, 1, 4, 2, 0xFF});
    options.resize(options.size() + 16, 0x0F);
    options.push_back(2);
    write(folder, "net_options_bulk_fuzz", "every_course", options, false);
    options[8] = 1, options[40] = 0xFF, options[43] = 0xFF;
    write(folder, "net_options_bulk_fuzz", "class_form_255", options, false);
    std::vector<std::uint8_t> empty(63, 0);
    empty[7] = 4;
    write(folder, "net_options_bulk_fuzz", "no_course_no_car", empty, false);
    write(folder, "net_options_bulk_fuzz", "all_80", std::vector<std::uint8_t>(63, 0x80), false);
}

// A peer's race progress: three entries, the second sending, history
// slot 8; a 60-byte payload of flags 0 and a 68-byte one of flags 3
// (both optional parts), and one cut short of what its flags give.
void lan_race_progress_seeds(const std::string& folder) {
    for (const auto& [name, flags, length] : {std::tuple<const char*, std::uint8_t, std::size_t>{"plain", 0, 60},
                                              {"both_parts", 3, 68},
                                              {"cut_short", 3, 63}}) {
        std::vector<std::uint8_t> progress = {2, 1, 2};
        for (std::size_t i = 0; i < length; ++i) progress.push_back(static_cast<std::uint8_t>(i * 13 + 5));
        progress[3] = flags;
        write(folder, "lan_race_progress_fuzz", name, progress, false);
    }
}

// The LAN cars: every routine on a running race (state 16) with the
// network placement answering 0, then the ending race (13) placed, each
// over counting bytes; and every routine over bytes of 0xFF.
void lan_cars_seeds(const std::string& folder) {
    for (const auto& [name, state, placed] :
         {std::tuple<const char*, std::uint8_t, std::uint8_t>{"running", 1, 0}, {"ending_placed", 0, 1}}) {
        std::vector<std::uint8_t> cars = {7, state, 9, 2, placed, 1, 0x3F, 0};
        for (std::size_t i = 0; i < 512; ++i) cars.push_back(static_cast<std::uint8_t>(i * 29 + 3));
        write(folder, "lan_cars_fuzz", name, cars, false);
    }
    write(folder, "lan_cars_fuzz", "all_ff", std::vector<std::uint8_t>(300, 0xFF), false);
}

// The race choice screen: a quiet record and no buttons; a run of every
// button in turn over counting bytes; and every byte 0xFF.
void lan_dialogs_seeds(const std::string& folder) {
    write(folder, "lan_dialogs_fuzz", "quiet", std::vector<std::uint8_t>(48, 0), false);
    std::vector<std::uint8_t> choices;
    for (int i = 0; i < 96; ++i) choices.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    write(folder, "lan_dialogs_fuzz", "buttons", choices, false);
    write(folder, "lan_dialogs_fuzz", "all_ff", std::vector<std::uint8_t>(96, 0xFF), false);
}

// The record request's completions: each of the four steps over a page
// of three entries from a manager with two slots used, then a reply
// stream for the sign-on poll.
void lan_record_pages_seeds(const std::string& folder) {
    for (std::uint8_t step = 0; step < 4; ++step) {
        std::vector<std::uint8_t> page = {step, 0x03, 2, 0, 3, 0, 0, 0};
        for (int i = 0; i < 3 * 40; ++i) page.push_back(static_cast<std::uint8_t>('a' + (i * 7 + step) % 26));
        write(folder, "lan_record_pages_fuzz", "step_" + std::to_string(step), page, false);
    }
    write(folder, "lan_record_pages_fuzz", "full_page", std::vector<std::uint8_t>(8 + 16 * 128, 0x41), false);
}

// The course board: a quiet local board and one input; a network page
// whose row count and total lie far past the list, with every flag set
// and a run of moves; and every byte 0xFF.
void course_board_seeds(const std::string& folder) {
    {
        std::vector<std::uint8_t> quiet(8 + 1 + 5 + 4 + 24, 0);
        quiet.push_back(1);
        write(folder, "course_board_fuzz", "quiet", quiet, false);
        std::vector<std::uint8_t> far = {0xE8, 0x03, 0, 0, 0x18, 0xFC, 0xFF, 0xFF, 0xFF, 2, 5, 44, 14, 0, 0, 1, 0, 0};
        for (int i = 0; i < 24; ++i) far.push_back(static_cast<std::uint8_t>(i * 11));
        for (std::uint8_t code : {1, 2, 3, 4, 7, 9, 10, 11, 12, 0, 5, 6}) far.push_back(code);
        write(folder, "course_board_fuzz", "far_page", far, false);
        write(folder, "course_board_fuzz", "all_ff", std::vector<std::uint8_t>(60, 0xFF), false);
        // The page rows' count at the sign bit: the control's row steps
        // take the game's 32-bit differences too.
        write(folder, "course_board_fuzz", "page_rows_at_the_sign_bit", hex_bytes("0000008000000000b32b58000000000000000000000058636e79848fa5bb8f879a9ac6b0d1dce7f22e2e2e000000000000fb2bffffff0000000001"), false);
        // A received count at the sign bit: the last-received test takes
        // the game's 32-bit difference.
        write(folder, "course_board_fuzz", "received_at_the_sign_bit",
              {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0xDD, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01},
              false);
    }
}

// The network screens: each kind over four entries whose texts hold
// '%' conversions, with a run of every input; and every byte 0xFF.
void net_screens_seeds(const std::string& folder) {
    for (std::uint8_t kind : {0, 1}) {
        std::vector<std::uint8_t> run = {static_cast<std::uint8_t>(kind | 0x5C), 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        for (std::uint32_t n = 0; n < 4; ++n) {
            std::vector<std::uint8_t> entry(184, 0);
            entry[0] = static_cast<std::uint8_t>(n);
            entry[3] = 0xEE;
            entry[0x1C] = 1;
            entry[0x20] = static_cast<std::uint8_t>(n & 1);
            entry[0x25] = static_cast<std::uint8_t>(n == 2);
            const std::string name = "p%s%n" + std::to_string(n);
            std::copy(name.begin(), name.end(), entry.begin() + 0x2B);
            run.insert(run.end(), entry.begin(), entry.end());
        }
        for (std::uint32_t n = 0; n < 4; ++n) {
            std::string text = "100% %x%s%n " + std::to_string(n);
            text.resize(64, 0);
            run.insert(run.end(), text.begin(), text.end());
        }
        for (std::uint8_t code : {4, 4, 2, 0, 4, 0, 2, 0, 1, 6, 8, 3, 5}) run.push_back(code);
        write(folder, "net_screens_fuzz", kind ? "list_run" : "players_run", run, false);
    }
    write(folder, "net_screens_fuzz", "all_ff", std::vector<std::uint8_t>(15 + 4 * 184 + 4 * 64 + 24, 0xFF), false);
}

// The lobby's query screens: the game's own short texts; a peer's query and
// name far past the 256-byte messages; and table texts that fill the
// message alone.
void lobby_query_seeds(const std::string& folder) {
    auto seed = [](std::int8_t row, const std::vector<std::string>& texts) {
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(row)};
        for (const std::string& t : texts) {
            out.insert(out.end(), t.begin(), t.end());
            out.push_back(0);
        }
        return out;
    };
    write(folder, "lobby_query_texts_fuzz", "plain",
          seed(1, {"who is racing?", "Query from", ": ", "Query: ", "Join ?", "Watch ?"}), false);
    write(folder, "lobby_query_texts_fuzz", "long_peer",
          seed(5, {std::string(700, 'q'), "Query from", ":", "", "", "[]"}), false);
    write(folder, "lobby_query_texts_fuzz", "long_table",
          seed(-1, {"q", std::string(600, 'o'), std::string(300, ':'), std::string(300, 'f'), "%d", "%x"}),
          false);
}

// The LAN query object: each mode over three messages of kinds 1, 2 and
// 5 (sender words, a name without its NUL, a session id), and a list of
// 120 records.
void lan_query_seeds(const std::string& folder) {
    std::vector<std::uint8_t> queue;
    for (std::uint8_t kind : {1, 2, 5}) {
        queue.push_back(kind);
        for (int b = 0; b < 8; ++b) queue.push_back(static_cast<std::uint8_t>(0x10 * kind + b));
        for (int b = 0; b < 72; ++b) queue.push_back(static_cast<std::uint8_t>('a' + b % 26));
        for (int b = 0; b < 8; ++b) queue.push_back(static_cast<std::uint8_t>(0x40 + b));
    }
    for (std::uint8_t mode = 0; mode < 3; ++mode) {
        std::vector<std::uint8_t> seed = {mode, 3};
        seed.insert(seed.end(), queue.begin(), queue.end());
        write(folder, "lan_query_fuzz", "queue_" + std::to_string(mode), seed, false);
    }
    write(folder, "lan_query_fuzz", "list", {3, 102, 'n', 'a', 'm', 'e'}, false);
}

// The attachment's fetch: a counted list (kind 2) of one blob of 5
// bytes, one of a ghost record's 40,108 and one a byte over; a list
// whose first entry is null; three blobs; a failing status.
void lan_attachment_seeds(const std::string& folder) {
    auto entry = [](std::uint8_t null, std::uint32_t length) {
        return std::vector<std::uint8_t>{null, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length >> 16)};
    };
    auto seed = [&](std::uint8_t flags, const std::vector<std::vector<std::uint8_t>>& entries) {
        std::vector<std::uint8_t> s = {flags, static_cast<std::uint8_t>(entries.size())};
        for (const auto& e : entries) s.insert(s.end(), e.begin(), e.end());
        for (const char c : std::string("ghost")) s.push_back(static_cast<std::uint8_t>(c));
        return s;
    };
    write(folder, "lan_attachment_fuzz", "five", seed(0x08, {entry(0, 5)}), false);
    write(folder, "lan_attachment_fuzz", "ghost_record", seed(0x08, {entry(0, 40108)}), false);
    write(folder, "lan_attachment_fuzz", "one_over", seed(0x08, {entry(0, 40109)}), false);
    write(folder, "lan_attachment_fuzz", "null_first", seed(0x08, {entry(1, 5), entry(0, 3)}), false);
    write(folder, "lan_attachment_fuzz", "three", seed(0x08, {entry(0, 3), entry(0, 4), entry(0, 5)}), false);
    write(folder, "lan_attachment_fuzz", "failing", seed(0x09, {entry(0, 5)}), false);
}

// The session service's peer data: a reply of status 0, kind 5 and a
// count of 60 records with none behind it; two probe datagrams, one an
// answer; a name slot's text with a sequence cut short.
void lan_announcement_seeds(const std::string& folder) {
    std::vector<std::uint8_t> image(16, 0);
    std::uint32_t pos = 0;
    auto put = [&](std::uint32_t v, std::uint32_t n) {
        for (std::uint32_t b = 0; b < n; ++b, ++pos)
            if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    };
    put(1, 1);
    put(8, 5), put(0, 32), put(3, 5), put(5, 8), put(8, 5), put(60, 32);
    std::vector<std::uint8_t> seed = {0, 0};
    seed.insert(seed.end(), image.begin(), image.end());
    write(folder, "lan_announcement_fuzz", "reply_60", seed, false);
    write(folder, "lan_announcement_fuzz", "probes", {1, 0, 13, 0, 0, 18, 1, 2, 3, 4, 0xEF, 0xA1, 0, 0, 0, 0, 2, 0, 0}, false);
    write(folder, "lan_announcement_fuzz", "name", {2, 1, 'H', 0xC3, 0xA9, 0xE2, 0x82, 'o', 0xF0, 0x9F, 0x98, 0x80}, false);
}

}  // namespace

void readers_lan_seeds(const std::string& folder) {
    lan_datagram_seeds(folder);
    lan_lobby_seeds(folder);
    lan_session_state_seeds(folder);
    lan_setup_record_seeds(folder);
    lan_vlan_sender_seeds(folder);
    lan_script_seeds(folder);
    lan_udp_receive_seeds(folder);
    lan_vlan_receive_seeds(folder);
    lan_widget_text_seeds(folder);
    lan_race_seeds(folder);
    lan_ready_marks_seeds(folder);
    lan_screens_seeds(folder);
    lan_bulk_host_list_seeds(folder);
    lan_settings_seeds(folder);
    net_setup_bulk_seeds(folder);
    net_options_bulk_seeds(folder);
    lan_race_progress_seeds(folder);
    lan_cars_seeds(folder);
    lan_dialogs_seeds(folder);
    lan_record_pages_seeds(folder);
    course_board_seeds(folder);
    net_screens_seeds(folder);
    lobby_query_seeds(folder);
    lan_query_seeds(folder);
    lan_attachment_seeds(folder);
    lan_announcement_seeds(folder);
}

}  // namespace velora::fuzz::seeds
