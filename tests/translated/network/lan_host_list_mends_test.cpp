// Two bounds of the host list's translations over outside bytes: the list
// rebuild adds at most the host table's 25 rows whatever the count word
// says, and a label text without a terminator within 64 KiB is refused
// before the label's length or text is written.
#include <string>
#include <vector>

#include "net_screens_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kHostTable = 0x7DBDD8, kHostRowBytes = 144, kCount = 0x659930;

class LanHostListBoundsTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanHostListBoundsTest() : NetScreensTest(GetParam()) {}
protected:
    std::vector<std::uint32_t> added, looked_up;

    void SetUp() override {
        NetScreensTest::SetUp();
        // The host table with room for two rows past its 25, marked to show
        // that none of them is read as a row.
        f.block(0x659900, 0x40);
        f.block(0x7DB000, 0x3000);
        f.block(0x68D580, 0x40);
        for (std::uint32_t a : {0x48E440u, 0x48D570u}) watch(a);
        for (const auto& [a, pops] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48D970, 32}, {0x48E260, 8}, {0x48E280, 8}, {0x48E250, 4}, {0x48E2A0, 4}})
            f.stand_in(a, pops, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(0x48DB30, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kScreensRecords + 0x1D80);
            added.push_back(c.args[0]);
            return static_cast<std::uint32_t>(added.size() - 1);
        });
        f.stand_in(0x465EB0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            looked_up.push_back(c.args[0]);
            return 0x10000000u + c.args[0];
        });
    }
};

// Counts up to 25 add that many rows, each the name of its own table row;
// 26 or more add the 25 the table holds, the result still the count, and
// the two rows' worth of bytes past the table are neither shown nor changed.
INSTANTIATE_TEST_SUITE_P(Sets, LanHostListBoundsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanHostListBoundsTest, TheRebuildAddsAtMostTheTablesRows) {
    const std::uint32_t past = kHostTable + kHostRowBytes * 25;
    for (std::uint32_t i = 0; i < 2 * kHostRowBytes; ++i) f.put8(past + i, 0xE7);
    for (const std::uint32_t count : {25u, 26u, 40u, 0x7FFFFFFFu}) {
        added.clear(), looked_up.clear();
        f.put32(kCount, count);
        const auto r = f.run(0x4C6860, kScreensRecords, {});
        EXPECT_EQ(r.eax, count) << count;
        EXPECT_EQ(r.removed, 0u);
        ASSERT_EQ(added.size(), 25u) << count;
        for (std::uint32_t i = 0; i < 25; ++i) EXPECT_EQ(added[i], kHostTable + kHostRowBytes * i + 0x10) << i;
        EXPECT_TRUE(looked_up.empty()) << "no empty-list text while hosts were found";
        for (std::uint32_t i = 0; i < 2 * kHostRowBytes; ++i) ASSERT_EQ(f.u8(past + i), 0xE7u) << i;
    }
}

// A label text of 64 KiB and its terminator is taken whole (its length
// counts it all); one byte more without a terminator is refused as the
// text without an end, before the length or the text is written.
TEST_P(LanHostListBoundsTest, ALabelTextWithoutAnEndIsRefused) {
    const std::uint32_t label = kScreensRecords, text = kScreensRecords + 0x1000;
    f.block(0x0D000000, 0x20000);
    const std::uint32_t long_text = 0x0D000000;
    for (std::uint32_t i = 0; i < 0x10001; ++i) f.put8(long_text + i, 'a' + i % 26);
    f.stand_in(0x42C360, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x42C370, 0, [](TranslatedFixture&, const PcRaceCall&) { return 9u; });
    std::uint32_t copies = 0;
    f.stand_in(0x581780, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        ++copies;
        for (std::uint32_t i = 0; i < c.args[2]; ++i) x.put8(c.args[0] + i, x.u8(c.args[1] + i));
        return c.args[0];
    });
    // Exactly 0x10000 characters, then the end.
    f.put8(long_text + 0x10000, 0);
    EXPECT_EQ(f.run(0x4EDD50, label, {long_text}).removed, 4u);
    EXPECT_EQ(f.u32(label + 0x18), 0x10000u);
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(f.u8(label + 0x87), 0u);
    // One more character and no end in the next bytes either.
    f.put32(label + 0x18, 7);
    f.put8(label + 0x24, 'k');
    f.put8(long_text + 0x10000, 'z');
    for (std::uint32_t i = 0x10001; i < 0x10100; ++i) f.put8(long_text + i, 'z');
    copies = 0;
    try {
        f.run(0x4EDD50, label, {long_text});
        ADD_FAILURE() << "a text without an end was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("label text without an end"), std::string::npos) << e.what();
    }
    EXPECT_EQ(f.u32(label + 0x18), 7u) << "the length stays";
    EXPECT_EQ(f.u8(label + 0x24), 'k') << "the text stays";
    EXPECT_EQ(copies, 0u);
    // A short text after it is taken as ever.
    const std::string shortText = "Room";
    for (std::size_t i = 0; i <= shortText.size(); ++i)
        f.put8(text + static_cast<std::uint32_t>(i), i < shortText.size() ? shortText[i] : 0);
    f.run(0x4EDD50, label, {text});
    EXPECT_EQ(f.u32(label + 0x18), 4u);
    EXPECT_EQ(f.u8(label + 0x24), 'R');
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
