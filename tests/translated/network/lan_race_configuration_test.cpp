// The race configuration words from the frontend's ten race option indices:
// one table of cases through LAN play's row of the network game object's
// conversion (on the fixed record) and through the network set's
// translation of the conversion on the record in ecx.
#include <map>
#include <string>

#include "../../lan/lan_rig.h"
#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
constexpr u32 kIndices = 0x8360D8, kRecord = 0x77FFEC, kBefore = 0x55, kAny = 0xFFFFFFFF;

struct ConfigurationCase {
    const char* name;
    std::map<u32, u32> indices;  // option -> index; the others 0
    std::map<u32, u32> before;   // field -> word; the others kBefore
    std::map<u32, u32> changed;  // field -> word, over what the all-zero indices give
    u32 result = 0;              // the LAN row's EAX
};

// The words all-zero indices give: 1, then -1 everywhere.
std::map<u32, u32> all_any() {
    std::map<u32, u32> w;
    w[0] = 1;
    for (u32 f = 4; f <= 52; f += 4) w[f] = kAny;
    return w;
}

const std::vector<ConfigurationCase>& configuration_cases() {
    static const std::vector<ConfigurationCase> all = {
        {"all indices 0: any everywhere", {}, {}, {}, 0},
        {"the first choices", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {7, 1}, {8, 1}, {9, 1}, {6, 2}},
         {}, {{4, 0}, {8, 1}, {16, 0}, {12, 0}, {32, 0}, {40, 0}, {48, 0}, {36, 0}}, 0},
        {"the last choices", {{0, 2}, {1, 25}, {2, 5}, {3, 6}, {7, 5}, {8, 2}, {9, 2}, {6, 3}},
         {}, {{4, 1}, {8, 25}, {16, 4}, {12, 5}, {32, 4}, {40, 1}, {48, 1}, {36, 1}}, 0},
        {"indices past their choices leave their words",
         {{0, 3}, {1, 26}, {2, 6}, {3, 7}, {7, 6}, {8, 3}, {9, 3}, {6, 4}},
         {},
         {{4, kBefore}, {8, kBefore}, {16, kBefore}, {12, kBefore}, {32, kBefore}, {40, kBefore}, {48, kBefore},
          {36, kBefore}},
         1},
        {"option 6's index 1 leaves its word", {{6, 1}, {9, 7}}, {}, {{36, kBefore}, {48, kBefore}}, 5},
        {"set 1, course 2", {{4, 1}, {5, 2}}, {}, {{20, 0}, {24, 1}}, 0},
        {"set 1, course 3 leaves the course", {{4, 1}, {5, 3}}, {}, {{20, 0}, {24, kBefore}}, 0},
        {"set 2, course 0", {{4, 2}}, {}, {{20, 1}, {24, static_cast<u32>(-3)}}, 0},
        {"set 3, course 0", {{4, 3}}, {}, {{20, 2}, {24, static_cast<u32>(-23)}}, 0},
        {"set 4, course 0", {{4, 4}}, {}, {{20, 3}, {24, static_cast<u32>(-27)}}, 0},
        {"set 2, course 20", {{4, 2}, {5, 20}}, {}, {{20, 1}, {24, 19}}, 0},
        {"set 3, course 4", {{4, 3}, {5, 4}}, {}, {{20, 2}, {24, 3}}, 0},
        {"set 4, course 1", {{4, 4}, {5, 1}}, {}, {{20, 3}, {24, 0}}, 0},
        {"set 2 past its courses lowers the old word by 2", {{4, 2}, {5, 21}}, {{24, 100}}, {{20, 1}, {24, 98}}, 0},
        {"set 3 past its courses lowers it by 22", {{4, 3}, {5, 5}}, {{24, 100}}, {{20, 2}, {24, 78}}, 0},
        {"set 4 past its courses lowers it by 26", {{4, 4}, {5, 4}}, {{24, 100}}, {{20, 3}, {24, 74}}, 0},
        {"set 5 leaves both words", {{4, 5}, {5, 1}}, {}, {{20, kBefore}, {24, kBefore}}, 0},
    };
    return all;
}

std::map<u32, u32> expected_words(const ConfigurationCase& c) {
    std::map<u32, u32> w = all_any();
    for (const auto& [f, v] : c.changed) w[f] = v == kBefore && c.before.count(f) != 0 ? c.before.at(f) : v;
    return w;
}

// The words the conversion writes: the expected ones that differ from what
// was placed (a word left as it was is stated by the difference keeping
// it), and nothing else: not the indices, nothing beside the record.
template <class Get>
test_support::GuestWrites written(const ConfigurationCase& c, u32 record, Get get) {
    test_support::GuestWrites w;
    for (const auto& [f, v] : expected_words(c))
        if (get(record + f) != v) w.u32(record + f, v);
    return w;
}

template <class Put>
void place(const ConfigurationCase& c, u32 record, Put put) {
    for (u32 i = 0; i < 10; ++i) put(kIndices + 4 * i, c.indices.count(i) != 0 ? c.indices.at(i) : 0);
    for (u32 f = 0; f <= 52; f += 4) put(record + f, c.before.count(f) != 0 ? c.before.at(f) : kBefore);
}

TEST(LanRaceConfiguration, TheLanRowConvertsOnTheFixedRecord) {
    platform::lan::State& s = lan_test::started();
    for (const ConfigurationCase& c : configuration_cases()) {
        place(c, kRecord, [&](u32 a, u32 v) { s.memory.put32(a, v); });
        const auto writes = written(c, kRecord, [&](u32 a) { return s.memory.u32(a); });
        const auto diff = test_support::GuestDiff::writable(s.memory);
        u32 out = 0xCDCDCDCD;
        ASSERT_NE(platform::native_network_invoke(lan_test::context(), 0x48F950, 0x659930, nullptr, 0, out), 0u)
            << c.name << ": " << platform::native_network_stats().last_fault;
        EXPECT_EQ(out, c.result) << c.name;
        EXPECT_TRUE(diff.wrote(writes)) << c.name;
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

class LanRaceConfigurationTest : public NetScreensTest {};

TEST_F(LanRaceConfigurationTest, TheTranslationConvertsOnTheRecordInEcx) {
    f.block(0x8360C0, 0x80);
    const u32 record = f.block(kScreensRecords + 0x400, 0x40);
    for (const ConfigurationCase& c : configuration_cases()) {
        place(c, record, [&](u32 a, u32 v) { f.put32(a, v); });
        // The word after the record patterned, so a write past it shows.
        f.put32(record + 56, 0xA5A5A5A5);
        const auto writes = written(c, record, [&](u32 a) { return f.u32(a); });
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x434F70, record, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(f.calls.empty()) << c.name << ": it calls nothing";
        EXPECT_TRUE(diff.wrote(writes)) << c.name;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
