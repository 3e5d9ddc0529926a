// The network race settings screen driven through its class table by the
// bulk set and by the network set side by side: opened over the host's and
// the guest's room in both runtime modes, 120 frames of scripted input
// codes, put aside and deleted with flags 1; every frame the screen's
// bytes, its heap, the globals it writes, the control's answer and the
// calls that leave both sets are the same. Then the published record of
// fixed bytes through the rows' sync, the rows' display and the labels'
// refresh: nothing faults and nothing outside the screen, its heap and the
// option words changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/net_setup_record_harness.h"
#include "support/net_setup_rig.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::NetSetupRig;

// Down, up, right, left, accept, back and nothing, in a fixed order that
// reaches every row and both ends of the lists.
std::uint32_t scripted_code(std::uint32_t frame) {
    static constexpr std::uint32_t kCodes[] = {12, 4, 4, 5, 5, 5, 3, 2, 4, 4, 4, 5, 12, 3, 3, 4, 4, 4, 4, 5,
                                               2, 2, 12, 5, 4, 4, 4, 4, 4, 3, 12, 12, 0, 12, 1, 12};
    return kCodes[frame % std::size(kCodes)];
}

TEST(NetSetupFrames, TheBulkSetGivesTheNetworkSetsBytesFrameByFrame) {
    for (const auto& [room, mode] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{12, 1}, {12, 0}, {13, 1}}) {
        NetSetupRig network(NetSetupRig::Set::network), bulk(NetSetupRig::Set::bulk);
        const auto label = ::testing::Message() << "room " << room << " mode " << mode;
        ASSERT_EQ(network.open(room, mode), 1u) << label;
        ASSERT_EQ(bulk.open(room, mode), 1u) << label;
        ASSERT_EQ(network.bytes(), bulk.bytes()) << label << ": after init";
        ASSERT_EQ(network.outside_calls(), bulk.outside_calls()) << label;
        std::uint32_t changed = 0;
        std::vector<std::uint8_t> before = network.bytes();
        for (std::uint32_t frame = 0; frame < 120; ++frame) {
            network.f.calls.clear(), bulk.f.calls.clear();
            const std::uint32_t code = scripted_code(frame);
            if (frame == 40 || frame == 80) {
                // The host publishes other settings: the guest's rows follow.
                std::uint8_t record[40];
                for (std::uint32_t i = 0; i < 40; ++i) record[i] = static_cast<std::uint8_t>(frame / 40 + i % 3);
                network.record(record, sizeof record), bulk.record(record, sizeof record);
            }
            EXPECT_EQ(network.frame(code), bulk.frame(code)) << label << " frame " << frame;
            const std::vector<std::uint8_t> now = network.bytes();
            ASSERT_EQ(now, bulk.bytes()) << label << " frame " << frame;
            ASSERT_EQ(network.outside_calls(), bulk.outside_calls()) << label << " frame " << frame;
            changed += now != before;
            before = now;
        }
        EXPECT_GT(changed, room == 12 ? 5u : 1u) << label << ": the input or the record moves the screen";
        EXPECT_EQ(network.suspend(), bulk.suspend()) << label;
        EXPECT_EQ(network.bytes(), bulk.bytes()) << label << ": put aside";
        network.f.calls.clear(), bulk.f.calls.clear();
        EXPECT_EQ(network.destroy(1), bulk.destroy(1)) << label;
        EXPECT_EQ(network.bytes(), bulk.bytes()) << label << ": deleted";
        EXPECT_EQ(network.outside_calls(), bulk.outside_calls()) << label;
        ASSERT_FALSE(network.f.calls_to(0x5801A7).empty()) << label;
        EXPECT_EQ(network.f.calls_to(0x5801A7).back().args[0], test_support::net_setup::kScreen) << label << ": flags 1 frees the screen last";
    }
}

// Records a host may send: zeros, every byte 0xFF and 0x80 (words of -1
// and -128, past every table), rising bytes, a name without its end, each
// over the guest's and the host's room, with and without a session.
TEST(NetSetupFrames, OutsideRecordsThroughTheBulkRowsAndLabels) {
    test_support::NetSetupRecordHarness harness;
    std::vector<std::vector<std::uint8_t>> records = {std::vector<std::uint8_t>(40, 0), std::vector<std::uint8_t>(40, 0xFF),
                                                      std::vector<std::uint8_t>(40, 0x80), std::vector<std::uint8_t>(40, 0x7F)};
    std::vector<std::uint8_t> rising(40);
    for (std::uint32_t i = 0; i < 40; ++i) rising[i] = static_cast<std::uint8_t>(i);
    records.push_back(rising);
    std::vector<std::uint8_t> name(40, 3);
    for (std::uint32_t i = 20; i < 40; ++i) name[i] = 'a' + static_cast<std::uint8_t>(i % 26);
    records.push_back(name);
    for (const std::vector<std::uint8_t>& record : records)
        for (std::uint8_t flags = 0; flags < 4; ++flags) {
            std::vector<std::uint8_t> input = record;
            input.push_back(flags);
            input.push_back(static_cast<std::uint8_t>(record[0] + 200));
            EXPECT_TRUE(harness.run(input.data(), input.size())) << harness.failure << " (flags " << int(flags) << ")";
        }
    EXPECT_TRUE(harness.run(nullptr, 0)) << harness.failure << " (no input)";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
