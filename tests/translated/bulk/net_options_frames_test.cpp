// The network game option screen opened and driven through its class table
// by the bulk set and by the network set side by side, over records of each
// course selector and class form: init, scripted actions over every row and
// both ends of the lists, accept; after every frame the screen's bytes, the
// frontend choice bytes, the control's answer and the calls that leave both
// sets are the same, and accept stores the same choice bytes in both. Then
// outside records and choice bytes through the bulk set's value lists and
// labels: nothing faults, every list stays within its storage.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/net_options_rig.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::NetOptionsRig;

// Down, up, right, left and nothing, in an order that reaches every row and
// both ends of the course and car lists.
std::uint32_t scripted_action(std::uint32_t frame) {
    static constexpr std::uint32_t kActions[] = {5, 5, 5, 12, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 5, 3,
                                                 4, 5, 5, 5, 3, 2, 2, 2, 3, 3, 12, 6, 5, 5, 4, 4, 4, 5};
    return kActions[frame % std::size(kActions)];
}

TEST(NetOptionsFrames, TheBulkSetStoresTheNetworkSetsChoiceBytesFrameByFrame) {
    struct Start {
        std::uint8_t selector, class_form;
        std::uint32_t bits;
        std::uint8_t course, car, entry, onoff, mask;
    };
    const Start starts[] = {
        {0, 0, 0xFFFFFFFF, 3, 2, 4, 1, 0xFF}, {0, 0, 0, 4, 5, 9, 0xFF, 0x12}, {1, 1, 0, 7, 8, 0xFF, 2, 0xFF},
        {4, 0, 0, 1, 1, 0, 0, 0},             {2, 0, 0x00F0F0F0, 16, 3, 27, 1, 0x5A}, {6, 0, 0x12345678, 29, 7, 6, 0, 0x81},
    };
    for (const Start& s : starts) {
        NetOptionsRig network(NetOptionsRig::Set::network), bulk(NetOptionsRig::Set::bulk);
        const auto label = ::testing::Message() << "selector " << int(s.selector) << " class form " << int(s.class_form);
        std::uint8_t record[40] = {};
        for (std::uint32_t i = 0; i < 40; ++i) record[i] = static_cast<std::uint8_t>(3 * i + 1);
        record[7] = s.selector, record[8] = s.class_form;
        for (std::uint32_t i = 0; i < 4; ++i) record[16 + i] = static_cast<std::uint8_t>(s.bits >> (8 * i));
        for (NetOptionsRig* r : {&network, &bulk}) {
            r->record(record, sizeof record);
            r->f.put8(0x655B59, s.course), r->f.put8(0x655B5A, s.car), r->f.put8(0x830364, s.entry);
            r->f.put8(0x830374, s.onoff);
            r->f.put8(0x7C23E0 + 40 + 8, 0x0F), r->f.put8(0x7C23E0 + 40 + 11, 0x80);  // entries 0 to 3 and 27
            r->car_mask = s.mask;
        }
        const std::vector<std::uint8_t> start = network.choices();
        ASSERT_EQ(network.open(), 1u) << label;
        ASSERT_EQ(bulk.open(), 1u) << label;
        ASSERT_EQ(network.bytes(), bulk.bytes()) << label << ": after init";
        ASSERT_EQ(network.outside_calls(), bulk.outside_calls()) << label << ": init";
        std::uint32_t moved = 0;
        std::vector<std::uint8_t> before = network.bytes();
        for (std::uint32_t frame = 0; frame < 72; ++frame) {
            network.f.calls.clear(), bulk.f.calls.clear();
            const std::uint32_t a = scripted_action(frame);
            ASSERT_EQ(network.frame(a), 0u) << label << " frame " << frame;
            ASSERT_EQ(bulk.frame(a), 0u) << label << " frame " << frame;
            const std::vector<std::uint8_t> now = network.bytes();
            ASSERT_EQ(now, bulk.bytes()) << label << " frame " << frame;
            ASSERT_EQ(network.outside_calls(), bulk.outside_calls()) << label << " frame " << frame;
            ASSERT_EQ(network.choices(), start) << label << ": only accept stores, frame " << frame;
            moved += now != before;
            before = now;
        }
        EXPECT_GT(moved, 10u) << label << ": the actions move the screen";
        network.f.calls.clear(), bulk.f.calls.clear();
        EXPECT_EQ(network.frame(0), 2u) << label;
        EXPECT_EQ(bulk.frame(0), 2u) << label;
        EXPECT_EQ(network.choices(), bulk.choices()) << label << ": accept";
        EXPECT_EQ(network.bytes(), bulk.bytes()) << label << ": accept";
        EXPECT_EQ(network.outside_calls(), bulk.outside_calls()) << label << ": accept";
        EXPECT_EQ(network.f.calls_to(0x48B1D0).size(), 1u) << label;
        // Accept stored the picks the lists name, not the start's bytes.
        EXPECT_NE(network.choices(), start) << label;
        EXPECT_EQ(network.suspend(), bulk.suspend()) << label;
        EXPECT_EQ(network.bytes(), bulk.bytes()) << label << ": put aside";
        EXPECT_EQ(bulk.f.u32(0x68A670), 7u) << label << ": the leaving token";
    }
}

// Records and choice bytes a host or a damaged profile may give: zeros,
// every byte 0xFF and 0x80, 0x7F, rising bytes, each selector with and
// without class form.
TEST(NetOptionsFrames, OutsideRecordsThroughTheBulkValueListsAndLabels) {
    test_support::NetOptionsListsHarness harness;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (const std::uint8_t b : {0x00, 0xFF, 0x80, 0x7F}) inputs.push_back(std::vector<std::uint8_t>(64, b));
    for (std::uint8_t selector = 0; selector < 8; ++selector)
        for (std::uint8_t class_form = 0; class_form < 3; ++class_form) {
            std::vector<std::uint8_t> in(64);
            for (std::uint32_t i = 0; i < 64; ++i) in[i] = static_cast<std::uint8_t>(i * 37 + selector);
            in[7] = selector, in[8] = class_form;
            inputs.push_back(in);
        }
    for (const std::vector<std::uint8_t>& in : inputs)
        EXPECT_TRUE(harness.run(in.data(), in.size())) << harness.failure << " (first byte " << int(in[0]) << ")";
    EXPECT_TRUE(harness.run(nullptr, 0)) << harness.failure << " (no input)";
    EXPECT_EQ(harness.runs, inputs.size() + 1);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
