// The seeds of the lan transport differential target (twins_lan_transport_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The table's seeds (twins/shared/twins_seed_writer.h), joins over seat
// counts at the sign bit and on a full host, sockets and relays the flows
// leave out, and the transport target's cases of several calls, every
// call in order and with each call refused in turn.
void transport_case_state_seeds(const std::string& folder) {
    write_lan_table_seeds(folder, "lan_transport");
    // A join on the LAN session whose seat counts sit at the sign bit: the
    // free seats are taken in 32 bits, as the game subtracts them (the
    // translation's sum had overflowed a signed int). The input as found.
    write(folder, "twins_lan_transport_fuzz", "join_over_seat_counts_at_the_sign_bit",
          hex_bytes(
                   "0b80ff00000004060000ff07070000ff0b000000ff01007f0780ff00000004060000ff07070000ff0b000000ff01007f"
                   "0779c880ad090000ff0a005a5b650000ffffff02000101000079c880ad090000ff0a005a5b650000ffffff0200010100"
                   "0000ff"), false);
    // A stranger's join of too few bytes on a host whose session is full
    // (0x516AC0 in the joins' case of several calls): not taken, as the
    // game takes it, rather than refused.
    write(folder, "twins_lan_transport_fuzz", "short_join_on_a_full_host",
          hex_bytes("0b80ff000000ff010000ff0200945959595959d359595959595959595959595959595959595959595859595959595959"
                   "59595902000300ff030000ff040000ff050000ffff070000ff080000ff090000ff0a01007f5bd64686bf0000ff0d0000"
                   "ff0e0000ff0fffffffffffffff030000fcfcfcfcfcfcfcfcfcfcfcfcfcfcfcfcfcfc7d7d7d7d7d7dfcfcfcff12ffffff"
                   "ffffffffffffffffffffffffffffffffffff060000ff070000ff080100ff090001a363d75b7f000000ff0a0000ff0b00"
                   "00"), false);
    // A waiting sender's relayed mark sent through its full packet, which
    // opens a socket in the translation alone (ruled), then a later open:
    // the twins go on from the native run's sockets, so that the later
    // open gets the same handle.
    write(folder, "twins_lan_transport_fuzz", "socket_opened_by_a_ruled_send",
          hex_bytes("0680ff240000002f010000ff0200fefe030000ff040000ff0d000000050000ff0e0030ff000000000000000000000000"
                   "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000ff040000ff02ff000000"
                   "050eff0f0f0000ff100000ff110000ff120000"), false);
    // A waiting sender's relayed mark through a queue whose closed-record
    // count is 512: the translation's flush writes a length for each, into
    // the next player's record; the ruling names those bytes.
    write(folder, "twins_lan_transport_fuzz", "relay_through_a_queue_of_512_closed_records",
          hex_bytes("0edeff0400ffffffffffffffffff08ff0102ff5d0100ff0028004302ffffffff08ff000000000000ff00280000"), false);
    const std::vector<velora::test_support::TwinSteps> transport = velora::fuzz::transport_family_steps();
    for (std::size_t i = 0; i < transport.size(); ++i) {
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        for (std::size_t k = 0; k < transport[i].steps.size() && k < 64; ++k)
            v.insert(v.end(), {velora::test_support::kTwinCallNow, static_cast<std::uint8_t>(k), 0, 0});
        write(folder, "twins_lan_transport_fuzz", "steps_" + std::to_string(i), v, false);
        // A call both sides refuse ends the run of the case: each such call
        // made alone as well, from the case's state (a case of one call is
        // that call alone already).
        for (std::size_t k = 0; transport[i].steps.size() > 1 && k < transport[i].steps.size() && k < 256; ++k) {
            if (!transport[i].steps[k].native_refuses || !transport[i].steps[k].translated_refuses) continue;
            write(folder, "twins_lan_transport_fuzz", "steps_" + std::to_string(i) + "_refused_" + std::to_string(k),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8)),
                   velora::test_support::kTwinCallNow, static_cast<std::uint8_t>(k), 0, 0},
                  false);
        }
    }
    // The parse's first case made twelve times, the last behind a placed
    // word moved (here the receive record's read position): the two walks
    // part from the head each reads, and the ruling lists the type bytes
    // either rewrites as well as the record's words.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (std::string(transport[i].name) != "datagrams parsed") continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        const std::uint8_t calls[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0x5B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0x01, 0x53, 0x5B, 0x94, 0xFF, 0x35, 0xFF, 0xFF, 0x56, 0x09};
        v.insert(v.end(), std::begin(calls), std::end(calls));
        write(folder, "twins_lan_transport_fuzz", "parse_behind_a_moved_reader", v, false);
    }
    // The in-race records with the waiting sender's count of closed records
    // moved to 512 (no queue holds more than eight): its flush's lengths
    // overrun the next player's writer, so that the translation's relay
    // there is dropped; once straight after two sub-type 3 records, once
    // followed by the host's mark, which relays to both again.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (std::string(transport[i].name) != "in-race records") continue;
        const std::vector<std::uint8_t> full = {
            0xff, 0xff, 0x04, 0xce, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x08, 0xff, 0x01, 0x02, 0xff,
            0x5d, 0x01, 0x00, 0xff, 0x00, 0x28, 0x00, 0x43, 0x02, 0xff, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9,
            0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xff, 0xff, 0xff,
            0x08, 0xff, 0x00, 0x12, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x28, 0x00, 0x00};
        const std::vector<std::uint8_t> marked = {
            0xff, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x61, 0xff, 0xff, 0xff, 0x0a, 0x00, 0x00,
            0xff, 0x0b, 0x00, 0x00, 0xff, 0x0c, 0x00, 0x00, 0xff, 0x0d, 0x00, 0x00, 0xff, 0x0e, 0x00, 0x00, 0xff,
            0x0f, 0x00, 0x00, 0xff, 0x10, 0x00, 0x00, 0xff, 0x11, 0x00, 0x08, 0xff, 0x01, 0x02, 0xff, 0x5d, 0x01,
            0x20, 0xff, 0x23, 0x28, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xff, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff,
            0xff, 0x08, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd5, 0x00, 0x28, 0x00, 0x00};
        for (const auto& [name, ops] : {std::pair{"relay_past_a_queue_of_512_records", &full},
                                        std::pair{"mark_after_a_queue_of_512_records", &marked}}) {
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
            v.insert(v.end(), ops->begin(), ops->end());
            write(folder, "twins_lan_transport_fuzz", name, v, false);
        }
    }
    // The session's close (0x490530) with no session, its listener's class
    // slot 1 moved to a routine that leaves a word in EAX: the translation
    // hands that word on, the native row answers 0, and no caller reads it.
    // The input as found after the case's two bytes.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (std::string(transport[i].name) != "the session closed") continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        const std::vector<std::uint8_t> ops = hex_bytes("95959595959595959595000000fe000118440c407b0000ff0200");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_transport_fuzz", "close_handing_on_its_slot_answer", v, false);
    }
    // A run's finding: the player-state trampoline laid by its shape, whose
    // answer (what the reader left in EAX) the parse never reads.
    write(folder, "twins_lan_transport_fuzz", "state_trampoline_answer_unread",
          hex_bytes(
              "22022f776f72ffffffffffffffffffffffff9ce2ffffffff01ffffffffffffffffffffffff138078ffffffffffffffff"
              "ffffffffffffffffffffffffffffffffffffcacacacacacacac8cacacaca539e9e9e00ffffffcacacacacacacacacafe"
              "ffffff31ffffffffffffffff00ab0000"),
          false);
    // A guest's player list (0x515C30 to 0x515440) over a session list whose
    // first entry lies 64 bytes below the host's record: the removal resets
    // the host's id, which both twins read again where the game reads it.
    // Its case, "player list naming a stranger", follows the recorded calls
    // and the cases of the routines the transport target lists before it;
    // the ops as found.
    {
        constexpr std::uint32_t kTransportListedBefore[] = {
            0x453C10, 0x453C40, 0x453F80, 0x48F8E0, 0x48F900, 0x48FFD0, 0x490020, 0x490030, 0x490530, 0x490690,
            0x4917A0, 0x4917D0, 0x491800, 0x491840, 0x491860, 0x491890, 0x4918A0, 0x491900, 0x491940, 0x491990,
            0x491A90, 0x491B60, 0x491C50, 0x491E60, 0x4F4790, 0x4F4B80, 0x4F4D80, 0x4F4ED0, 0x4F51E0, 0x4F5910,
            0x4F5970, 0x4F59F0, 0x4F6020, 0x5152B0, 0x515300, 0x5153E0, 0x515410, 0x515440, 0x5155A0, 0x515660,
            0x5156A0, 0x515700, 0x515780, 0x5157B0, 0x515800, 0x515B60};
        constexpr std::uint32_t kList[] = {0x515C30};
        std::size_t at = velora::fuzz::recorded_files("lan_transport").size() +
                         velora::fuzz::family_cases(kTransportListedBefore).size();
        for (const velora::fuzz::TwinCase& c : velora::fuzz::family_cases(kList)) {
            if (std::string(c.name) == "player list naming a stranger") break;
            ++at;
        }
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F)};
        const std::vector<std::uint8_t> ops = hex_bytes(
            "1818181818181818181818181818181818181818181818181818181818181818181818181818181818181818181c18"
            "181818181818181818181818181818c8");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_transport_fuzz", "player_list_after_a_removal_over_the_host", v, false);
    }
}

// The transport target's cases of several calls (chosen by name) over
// records and readers bent onto other bytes: a reader over its own data,
// player lists with an empty slot, relays through bent positions and full
// queues, tails behind the head word, line-ups over their reader, moved
// receive records.
void transport_steps_over_moved_records_seeds(const std::string& folder) {
    const std::vector<velora::test_support::TwinSteps> transport = velora::fuzz::transport_family_steps();
    const auto in_case = [&](const char* name, const char* seed, const std::string& ops) {
        write_steps_case(folder, transport, "twins_lan_transport_fuzz", name, seed, ops);
    };
    // A race state record read through a reader whose data pointer names
    // the reader itself: both twins move the reader to the sum byte before
    // they sum the record, so the sum takes the moved position's bytes (a
    // campaign run's input, its case picked by its index in the table).
    write(folder, "twins_lan_transport_fuzz", "race_state_through_a_reader_over_its_data",
          hex_bytes("73000000000000260010040b802f776f72010000186b2f6d61696effffffffffffffffff00a2ffffeeffffff970000000000"
                    "00000000000000000005ff0d0000"),
          false);
    // A guest's race mark from its host over a player list with an empty
    // slot within its count: both twins look the id up through the
    // session's player search, which reads the empty slot and is refused.
    in_case("in-race records", "host_mark_over_a_list_with_an_empty_slot",
            "ff04ff00c7bc070030620000ff5b5b5b5b5b5b5b5b5b5b5bff65642f6c616e5f74726100ff0d000f00000000000000000000"
            "ff1a80ff0000000e000000ff010000ff020000ff030000ff040000ff0500008b1bc4b6bc7f0000ff06100000ff11000815ff"
            "0102ff5d0120ff2328004302ffff005b5b5b5b5bff65642f6c616e5f74726100ff0d000f00000000000000000000ff1a80ff"
            "0000000e000000ff010000ff020000ff030000ff040000ff0500000e000000ff0100898989898989898989898989898989898989"
            "898989898989ffff004389898989898989898902ffff8989890189");
    // A waiting sender's mark relayed back to it through a packet whose
    // write position lies off its buffer: both twins queue to the sender
    // and are refused there.
    in_case("in-race records", "mark_relayed_back_through_a_bent_position",
            "00006310001286aafffff6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6207468652076657262206578706563747320"
            "f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6ff2076657262206578706563747320f6ff000020f6280000");
    // The same relay through the sender's queue of 512 closed records while
    // the next player's packet holds more than its room: both twins flush
    // the sender's queue first, its lengths over the next player's writer.
    in_case("in-race records", "mark_relayed_back_past_a_queue_of_512_records",
            "ff0400ffffffffffffffffff0102ffdef8f8f8f8f8d4f8f8f8f8f8f8f8f3f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f9"
            "080effff0400ff0102ff5d0100ff0028004302ffffffff08ff005d0100ff0028004302ffffffff08ff000000000000ff00280000");
    // A flush of an emptied packet with a tail block of 84 bytes waiting
    // (laid over the no-address step): the tail goes behind the head word
    // in both twins, where the translation had stored it over the head.
    in_case("records queued and flushed", "tail_alone_behind_the_head_word",
            "ff000000ff010000ff020000ff030000ff040000ff050000ff000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000008e000000010000000000000000000000d30000ff130000ff5454545454545454545454545454545454545454440000ff1a0000");
    // The same over an emptied packet whose tail block waited behind a
    // flush that could not take it (a campaign run's input, -seed=1).
    in_case("records queued and flushed", "tail_kept_then_sent_behind_the_head_word",
            "ff000000ff010000ff020000ff030000ffbbbbbb827700000000000000bbbbbbbbbbbbbbbbbbbbbb00ff0a0000ff0b0000ff"
            "0c1600bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb04ff060000ff070000ff080000ff0900000000000e"
            "0000009000190000ff1a0000");
    // And a tail block of 255 bytes after a record whose length word is
    // near the top of its word was dropped: 258 bytes sent, not 256
    // (a campaign run's input, -seed=2).
    in_case("records queued and flushed", "tail_of_255_bytes_behind_the_head_word",
            "ff000000ff010000ff020000ff030000ff040000ff050000ff060000ff070000ff0800000000ff010000ff020000ff030000"
            "ff040000ff050080ffffffffffffffffff000000ff010000ff020000ff030000ff040000ff0500090000ff0a3400090000ff"
            "0a3400ff0b0000ff090000ff0a0000ff0b0000ff0c0800ff0d0000ff00ff0400000e0000ff0f0000ff100000ff110000ff12"
            "0000ff130000ff140000ff150000ff160000ff1700f7fe18000000ff00ffff1a0000");
    // A line-up table (0x5156A0) laid over the reader's own words: the
    // copy rewrites the read position as it goes, and the reader is left
    // past the bytes from where the copy began (the fixed-seed run of the
    // target found it once these seeds were in).
    in_case("the line-ups on a guest", "line_up_table_over_its_reader",
            "ff0000008888888800880100ff8888ff020080ff00000088888888888888ff010000ff020000ff030000ff04ffffffffffff"
            "ffffffffffff00ff030000ff04ffffffffffffffffffffffffffff0000");
    // A repeat join whose sender's address record lies over the player's
    // address words: both twins read the request's address into the
    // player's words before the sender's, so its welcome goes where the
    // game's would (a campaign run's input, -seed=2).
    in_case("joins on the host", "repeat_join_from_a_sender_over_the_player",
            "ff000000ff010000ff020000ff030000ff040000ff050000ff060000ff070000ff080000fbff090000070000ff08ff0b0000");
    // A race line-up record on a guest whose stored line-up's buffer word
    // names no memory: both twins store its length before the copy that
    // is refused, as the game does (a campaign run's input, -seed=3).
    in_case("refused records", "line_up_into_a_buffer_word_naming_no_memory",
            "ebebebeb1aebebebebebeb9cebebebebebeb8f8f8f8f5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a8f8f"
            "8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8c8f0680ff0400ffffffff5bffffff61ffffff"
            "0a00ebebebebebebeb02");
    // The parse behind a moved receive record answering a stranger's
    // where-are-you on one side alone: the socket that walk opens and the
    // answer it sends to the datagram's sender are the ruling's too.
    in_case("datagrams parsed", "moved_reader_answers_a_stranger_on_one_side",
            "ffffffff9c00efff2e3a012b000000007df1ffffffff03ffffffffffffffffffffffffffffffff015361090494ff35ff"
            "fffb5609");
    // The same behind a join from a player, which one walk alone takes:
    // the id counter it spends is the ruling's too.
    in_case("datagrams parsed", "moved_reader_takes_a_join_on_one_side",
            "ffffffff9c00efff2e3a012b000000007df1ffffffff03fffffffffffffffffffffffdffffffff0153610904aa94ff34"
            "fc03030303bffffffffeff030303030303030303030303595959d3595959d95959595959595959595959595959595958"
            "5959595959595959595902000300ffffffffffffffffffffffffffffffffffffffffffffffff35ffffffffffffffffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff09");
    // The same behind a join from a stranger: the player the walk that
    // takes it adds, the session's count and list, are the ruling's too
    // (a campaign run's input, -seed=1).
    in_case("datagrams parsed", "moved_reader_takes_a_stranger_join_on_one_side",
            "ffffffff9c00efff2e3a012b000000007df1ffffffff03fffffffffffffffffffffffffffffffd0153610904aa94ff59ffdf"
            "ffffffffffffffffffffffffffffffffff35ffffffffffffffff4e31305f5f63787861626976ffffffffffffffffffffffff"
            "ffffffffffffff09");
    // The receive loop draining with the session word bent into the
    // translation's own stack (0x0FF000D4), which only a translation's run
    // maps: the rig runs no input that names that stack.
    in_case("datagrams received", "session_word_into_the_translation_stack",
            "d4d4d4d4d4d4d4d4d4d4d4d4d4d40f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"
            "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"
            "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0fd4d4d4d4"
            "d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d403");
}

}  // namespace

void twins_lan_transport_seeds(const std::string& folder) {
    transport_case_state_seeds(folder);
    transport_steps_over_moved_records_seeds(folder);
}

}  // namespace velora::fuzz::seeds
