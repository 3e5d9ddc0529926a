// The seeds of the network library's readers' targets: endpoints, streams,
// replies, the lobby client, records, requests, chains, set-up replies and
// session messages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/twins/shared/twins_recorded.h"
#include "fuzz/seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// Endpoint wire forms: a host at 10.1.2.3:41455 with an invalid public
// address and tag 1, read with the same host as the host endpoint; then
// four invalid records. Each is followed by a public record, a buffer
// size, a position and the bytes an address record is read from.
void netlib_endpoint_seeds(const std::string& folder) {
    const std::vector<std::uint8_t> filler = {0, 0xFF, 0, 0xFF, 0, 0};
    std::vector<std::uint8_t> host = {1, 10, 1, 2, 3, 0xEF, 0xA1};
    for (int i = 0; i < 3; ++i) host.insert(host.end(), filler.begin(), filler.end());
    host.push_back(1);
    host.insert(host.end(), {10, 1, 2, 3, 0xEF, 0xA1});
    host.insert(host.end(), {25, 0, 0, 0, 19, 0});
    host.insert(host.end(), 25, 0x5A);
    write(folder, "netlib_endpoint_fuzz", "host_and_record", host, false);
    std::vector<std::uint8_t> none = {0};
    for (int i = 0; i < 4; ++i) none.insert(none.end(), filler.begin(), filler.end());
    none.push_back(0xFF);
    none.insert(none.end(), {0, 0, 0, 0, 0, 0});
    none.insert(none.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF});
    none.insert(none.end(), 6, 0x11);
    write(folder, "netlib_endpoint_fuzz", "no_address_wide_size", none, false);
    host[0] |= 2;  // the bulk set's copies
    write(folder, "netlib_endpoint_fuzz", "host_and_record_bulk", host, false);
}

// Bit streams: a typed image holding a ranged integer in [0, 7] with its
// bounds and a typed 32-bit value, read back in order and then past the
// end; and raw bytes read as an untyped stream.
void netlib_stream_seeds(const std::string& folder) {
    std::vector<std::uint8_t> image(16, 0);
    std::uint32_t pos = 0;
    auto put = [&](std::uint32_t v, std::uint32_t n) {
        for (std::uint32_t b = 0; b < n; ++b, ++pos)
            if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    };
    put(1, 1);
    put(12, 5), put(8, 5), put(0, 32), put(8, 5), put(7, 32), put(5, 3);
    put(8, 5), put(0xC0FFEE, 32);
    std::vector<std::uint8_t> typed = {1, 16};
    typed.insert(typed.end(), image.begin(), image.end());
    typed.insert(typed.end(), {0x81, 0, 0, 0, 0, 7, 0, 0, 0, 0x02, 0x00, 40, 0x03, 9});
    write(folder, "netlib_stream_fuzz", "typed_reads", typed, false);
    write(folder, "netlib_stream_fuzz", "raw_reads", {0, 3, 0xA5, 0x5A, 0xFF, 0x00, 9, 0x03, 200, 0x02, 0x00, 24},
          false);
}

// A service reply for each typed reply reader: status 0, a kind, a count
// of 3, then a string of "AB"; the reader is the first byte.
void netlib_replies_seeds(const std::string& folder) {
    std::vector<std::uint8_t> image(24, 0);
    std::uint32_t pos = 0;
    auto put = [&](std::uint32_t v, std::uint32_t n) {
        for (std::uint32_t b = 0; b < n; ++b, ++pos)
            if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    };
    put(1, 1);
    put(8, 5), put(0, 32), put(3, 5), put(5, 8), put(8, 5), put(3, 32);
    put(16, 5), put('A', 8), put('B', 8), put(0, 8);
    for (std::uint8_t reader = 0; reader < 7; ++reader) {
        std::vector<std::uint8_t> seed = {reader, 0x0F};
        seed.insert(seed.end(), image.begin(), image.end());
        write(folder, "netlib_replies_fuzz", "reply_" + std::to_string(reader), seed, false);
    }
}

// The lobby client: a reply of status 0, kind 1 and value 7 read with
// and without a target, and a pump over messages of kinds 1, 5 and 1.
void netlib_lobby_client_seeds(const std::string& folder) {
    std::vector<std::uint8_t> image(16, 0);
    std::uint32_t pos = 0;
    auto put = [&](std::uint32_t v, std::uint32_t n) {
        for (std::uint32_t b = 0; b < n; ++b, ++pos)
            if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    };
    put(1, 1);
    put(8, 5), put(0, 32), put(3, 5), put(1, 8), put(8, 5), put(7, 32);
    for (std::uint8_t mode = 0; mode < 2; ++mode) {
        std::vector<std::uint8_t> seed = {mode, 1};
        seed.insert(seed.end(), image.begin(), image.end());
        write(folder, "netlib_lobby_client_fuzz", "reply_" + std::to_string(mode), seed, false);
    }
    write(folder, "netlib_lobby_client_fuzz", "pump", {2, 4, 1, 5, 1}, false);
}

// Replies for the result list and the record inbox: one whole result
// record with a two-byte block, announced once; two records of type 5
// with the same id, then one of type 30.
void netlib_records_seeds(const std::string& folder) {
    std::vector<std::uint8_t> image(64, 0);
    std::uint32_t pos = 0;
    auto put = [&](std::uint64_t v, std::uint32_t n) {
        for (std::uint32_t b = 0; b < n; ++b, ++pos)
            if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    };
    auto tagged = [&](std::uint32_t tag, std::uint64_t v, std::uint32_t n) { put(tag, 5), put(v, n); };
    put(1, 1);
    tagged(8, 4, 32), tagged(10, 0x0102030405060708ull, 64), tagged(8, 9, 32), tagged(8, 10, 32);
    tagged(1, 1, 1), tagged(1, 0, 1), tagged(10, 11, 64);
    tagged(16, 'a', 8), put('b', 8), put(0, 8);
    put(19, 5), tagged(8, 2, 32), put(0xBEEF, 16);
    std::vector<std::uint8_t> list = {2};
    list.insert(list.end(), image.begin(), image.begin() + (pos + 7) / 8);
    write(folder, "netlib_records_fuzz", "one_result", list, false);
    std::fill(image.begin(), image.end(), 0);
    pos = 0;
    put(1, 1);
    for (int i = 0; i < 2; ++i) tagged(8, 5, 32), tagged(8, 7, 32), tagged(8, 0, 32), tagged(1, 1, 1);
    tagged(8, 30, 32);
    std::vector<std::uint8_t> inbox = {1};
    inbox.insert(inbox.end(), image.begin(), image.begin() + (pos + 7) / 8);
    write(folder, "netlib_records_fuzz", "two_records", inbox, false);
}

// Server requests (the network set's, then the bulk set's copies): the
// address request with a packed reply from the server and a padded one
// from another port; the probe in its first stage, timed out, with a
// packed reply header; a flood of foreign replies (selector 0xF2:
// another host, sixteen copies).
void netlib_requests_seeds(const std::string& folder) {
    const std::vector<std::uint8_t> addresses = {10, 0, 0, 7, 0x0C, 0x0C, 0, 0, 10, 0, 0, 2, 0x02, 0x0C, 0, 0};
    std::vector<std::uint8_t> ask = {0x00, 0x00};
    ask.insert(ask.end(), addresses.begin(), addresses.end());
    ask.insert(ask.end(), {0, 9, 30, 2, 0, 10, 0, 0, 2, 0x02, 0x0C});
    ask.insert(ask.end(), {1, 12, 30, 0, 1, 0, 10, 0, 0, 2, 0x02, 0x0C, 0, 0});
    write(folder, "netlib_requests_fuzz", "address_replies", ask, false);
    std::vector<std::uint8_t> probe = {0x07, 0x00};
    probe.insert(probe.end(), addresses.begin(), addresses.end());
    probe.insert(probe.end(), {0, 15, 21, 2, 0, 10, 0, 0, 2, 0x02, 0x0C, 10, 0, 0, 9, 0x04, 0x0C});
    write(folder, "netlib_requests_fuzz", "probe_first_stage", probe, false);
    std::vector<std::uint8_t> flood = {0x00, 0x00};
    flood.insert(flood.end(), addresses.begin(), addresses.end());
    for (int i = 0; i < 20; ++i) flood.insert(flood.end(), {0xF2, 9, 30, 2, 0, 10, 0, 0, 2, 0x02, 0x0C});
    write(folder, "netlib_requests_fuzz", "flood", flood, false);
    ask[1] = probe[1] = flood[1] = 1;
    write(folder, "netlib_requests_fuzz", "address_replies_bulk", ask, false);
    write(folder, "netlib_requests_fuzz", "probe_first_stage_bulk", probe, false);
    write(folder, "netlib_requests_fuzz", "flood_bulk", flood, false);
}

// The processing chain's receive: two short datagrams from two hosts,
// and a flood past one call's 256 reads (selector 0xF0: sixteen copies).
void netlib_chain_seeds(const std::string& folder) {
    write(folder, "netlib_chain_fuzz", "two_datagrams", {0x00, 0x00, 3, 14, 2, 0, 0x01, 29, 10}, false);
    std::vector<std::uint8_t> flood = {0x00};
    for (int i = 0; i < 20; ++i) flood.insert(flood.end(), {0xF0, 4, 40, 1, 2, 3});
    write(folder, "netlib_chain_fuzz", "flood", flood, false);
    write(folder, "netlib_chain_fuzz", "closed_socket", {0x01, 0x00, 2, 1, 2}, false);
    // The same through the bulk set's connection manager intake.
    write(folder, "netlib_chain_fuzz", "two_datagrams_bulk", {0x02, 0x00, 3, 14, 2, 0, 0x01, 29, 10}, false);
    flood[0] = 0x02;
    write(folder, "netlib_chain_fuzz", "flood_bulk", flood, false);
    write(folder, "netlib_chain_fuzz", "closed_socket_bulk", {0x03, 0x00, 2, 1, 2}, false);
}

// Set-up replies: kind 11 with status 700 set, then the nonce and two
// data blocks; kind 15; a refused status 701 in a typed stream.
void netlib_setup_reply_seeds(const std::string& folder) {
    std::vector<std::uint8_t> blocks(1 + 4 + 4 + 256, 0);
    for (std::size_t i = 9; i < blocks.size(); ++i) blocks[i] = static_cast<std::uint8_t>(i * 13);
    std::vector<std::uint8_t> eleven = {11, 4};
    eleven.insert(eleven.end(), blocks.begin(), blocks.end());
    write(folder, "netlib_setup_reply_fuzz", "kind_11", eleven, false);
    eleven[0] = 15;
    write(folder, "netlib_setup_reply_fuzz", "kind_15", eleven, false);
    // Typed: flag 1, tag 8 (5 bits), 701 (32 bits).
    std::vector<std::uint8_t> typed = {13, 0, 0x11, 0xBA, 0x15, 0, 0, 0};
    write(folder, "netlib_setup_reply_fuzz", "typed_refused", typed, false);
}

// Session messages: a 209-byte offer (header, a record of kind 7, the
// address block, link value and key) and a bare record.
void netlib_session_messages_seeds(const std::string& folder) {
    std::vector<std::uint8_t> offer = {3, 2, 0x78, 0x56, 0, 0, 7, 2, 0x11, 0x22, 0x33, 0x44};
    for (std::uint8_t i = 0; offer.size() < 209; ++i) offer.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    write(folder, "netlib_session_messages_fuzz", "offer", offer, false);
    write(folder, "netlib_session_messages_fuzz", "record",
          std::vector<std::uint8_t>(offer.begin() + 6, offer.begin() + 36), false);
}

}  // namespace

void readers_netlib_seeds(const std::string& folder) {
    netlib_endpoint_seeds(folder);
    netlib_stream_seeds(folder);
    netlib_replies_seeds(folder);
    netlib_lobby_client_seeds(folder);
    netlib_records_seeds(folder);
    netlib_requests_seeds(folder);
    netlib_chain_seeds(folder);
    netlib_setup_reply_seeds(folder);
    netlib_session_messages_seeds(folder);
}

}  // namespace velora::fuzz::seeds
