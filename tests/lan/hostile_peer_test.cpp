// A scripted peer sends malformed records of every type the race handlers
// read, to a host and a guest, in the lobby and racing: no crash, no fault,
// nothing written past the records (the harness's guard words).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/lan_race_harness.h"
#include "support/process.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le(Bytes& b, std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A datagram from player `id` holding one record.
Bytes datagram(std::uint16_t id, const Bytes& record) {
    Bytes d = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    d.insert(d.end(), record.begin(), record.end());
    return d;
}

struct Record {
    std::string what;
    Bytes bytes;
};

std::vector<Record> malformed_records() {
    std::vector<Record> out;
    // Every type truncated to its type byte and one more.
    for (std::uint8_t type : {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 28, 29})
        out.push_back({"type " + std::to_string(type) + " truncated", Bytes{type, 0x01}});
    for (std::uint8_t kind : {0, 1, 2}) out.push_back({"record 24 kind " + std::to_string(kind), Bytes{24, kind, 1}});
    Bytes eleven = {2};
    put_le(eleven, 50, 4);
    for (std::uint32_t i = 0; i < 11; ++i) {
        put_le(eleven, 4 * (i + 20), 2);
        eleven.push_back(2);
    }
    out.push_back({"eleven pairs", eleven});
    Bytes six = {8};
    for (int k = 0; k < 7; ++k) put_le(six, 0, 4);
    for (std::uint32_t id : {40u, 44u, 48u, 52u, 56u, 60u}) put_le(six, id, 2);
    out.push_back({"six ids", six});
    Bytes nine = {10};
    put_le(nine, 0, 4);
    nine.push_back(9);
    nine.push_back(0);
    put_le(nine, 0x0500000A, 4);
    put_le(nine, 41455, 2);
    put_le(nine, 0, 4);
    out.push_back({"nine seats", nine});
    Bytes five = {5};
    put_le(five, 60, 4);
    five.push_back(3);
    for (int i = 0; i < 7 * 32; ++i) five.push_back(0xEE);
    out.push_back({"seven start records", five});
    Bytes start = {4};
    put_le(start, 60, 4);
    put_le(start, 4, 4);
    put_le(start, 1, 4);
    for (int i = 0; i < 40; ++i) start.push_back(0);
    start.push_back(7);
    for (int i = 0; i < 7; ++i) put_le(start, 4, 2);
    start.push_back(7);
    for (int i = 0; i < 7 * 27; ++i) start.push_back(0xEE);
    out.push_back({"start packet of seven", start});
    Bytes claims = start;
    claims.resize(80);
    out.push_back({"start packet claiming more", claims});
    Bytes state(62, 0);
    state[0] = 23;
    state[60] = 3;  // flags that want eight more bytes
    out.push_back({"race state disagreeing with its flags", state});
    Bytes sum(62, 0);
    sum[0] = 23;
    sum[61] = 0x55;
    out.push_back({"race state with a bad checksum", sum});
    // The two result records whole, then cut one byte short.
    for (const auto& [type, size] : {std::pair<std::uint8_t, std::size_t>{28, 14}, {29, 12}}) {
        Bytes whole = {type};
        whole.resize(1 + size, 0x33);
        out.push_back({"result " + std::to_string(type) + " whole", whole});
        whole.pop_back();
        out.push_back({"result " + std::to_string(type) + " cut short", whole});
    }
    Bytes mark = {24, 1};
    put_le(mark, 8, 4);
    out.push_back({"race mark cut short", mark});
    return out;
}

TEST(LanHostilePeer, MalformedRecordsChangeNothingOutsideTheRecords) {
    velora::test_support::LanRaceHarness harness;
    for (const Record& r : malformed_records()) {
        for (std::uint8_t mode = 0; mode < 8; ++mode) {
            for (std::uint16_t id : {std::uint16_t{8}, std::uint16_t{12}, std::uint16_t{99}}) {
                Bytes input = {mode};
                const Bytes d = datagram(id, r.bytes);
                input.insert(input.end(), d.begin(), d.end());
                EXPECT_TRUE(harness.run(input.data(), input.size()))
                    << r.what << " mode " << int{mode} << " from " << id << ": " << harness.failure;
            }
        }
    }
}

// Under VLR_NET_DEBUG the first error each record type meets is printed
// once per module, by the native receive loop and the translated one alike:
// a handler that fails on every datagram is seen in a run, not only counted.
TEST(LanHostileChild, FirstDropLines) {
    if (std::getenv("VLR_LAN_CHILD") == nullptr) GTEST_SKIP() << "runs in a child";
    // A host hearing its guest, through the native loop and the translated one.
    for (const std::uint8_t mode : {std::uint8_t{5}, std::uint8_t{5 | 8}}) {
        velora::test_support::LanRaceHarness harness;
        for (int i = 0; i < 3; ++i) {
            Bytes input = {mode};
            const Bytes d = datagram(8, {23, 1, 2, 3});
            input.insert(input.end(), d.begin(), d.end());
            EXPECT_TRUE(harness.run(input.data(), input.size())) << harness.failure;
        }
        const velora::platform::NativeNetworkStats& stats = velora::platform::native_network_stats();
        ASSERT_EQ(stats.first_drops.size(), 1u) << int{mode};
        EXPECT_EQ(stats.first_drops[0].type, 23u) << int{mode};
        EXPECT_NE(stats.first_drops[0].text.find("race state"), std::string::npos) << stats.first_drops[0].text;
    }
}

TEST(LanHostilePeer, FirstDropLines) {
    const velora::test_support::RunResult r = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=LanHostileChild.FirstDropLines"},
        {"VLR_LAN_CHILD=1", "VLR_NET_DEBUG=1"}, {"VLR_NET_TR"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test."), std::string::npos) << r.output;
    const std::string line = "[net] first drop of record type 23: ";
    std::size_t count = 0;
    for (std::size_t at = r.output.find(line); at != std::string::npos; at = r.output.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << r.output;
}

}  // namespace
