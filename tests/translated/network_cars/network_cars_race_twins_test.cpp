// The LAN race entries' questions and ranks as one table of cases, run
// through the network-car set's translations, through the traffic
// runtime's native twins (its entry queries and traffic_network_call's
// cases) and through the network module's native rows: the same bytes in,
// the same bytes and result out, but where a ruling says otherwise.
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "race/race_traffic.h"
#include "support/guest_ranges.h"
#include "support/network_twin_cases.h"
#include "traffic/frame_fixture.h"
#include "traffic/traffic_wrappers.h"
#include "vehicle/race_state.h"

#include "../../lan/lan_rig.h"
#include "network_cars_fixture.h"
#include "network_cars_race_cases.h"

namespace velora::test {
namespace {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;

using namespace network_cars_race_cases;

// Through the translations, every call out refused.
TEST(NetworkCarsRaceTwins, TheTableThroughTheSet) {
    TranslatedFixture f{platform::network_cars_functions, platform::network_cars_pops_table()};
    f.block(platform::kGuestStackBase, platform::kGuestStackSize);
    f.block(test_support::kTwinScratch, test_support::kTwinScratchSize);
    f.block(0x7DD000, 0x3000);
    f.block(0x7F1000, 0x1000);
    f.block(0x780000, 0x1000);
    f.block(0x850000, 0x1000);
    f.image32(0x619A34, {0});
    for (const TwinCase& c : cases()) {
        for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(test_support::kTwinScratch + i, 0);
        std::vector<std::string> faults;
        TranslatedFixture::Result r;
        // The call's whole guest difference: the case's expected bytes that
        // differ from what it placed, and nothing else anywhere (a kept
        // field is stated by the bytes it keeps).
        test_support::GuestWrites writes;
        std::optional<test_support::GuestDiff> diff;
        auto call = [&](u32 routine, u32 self, const std::vector<u32>& args, u32& result) {
            test_support::twin_changed_writes(c.expected, test_support::kTwinScratch, f.memory, writes);
            diff.emplace(test_support::GuestDiff::writable(f.memory));
            r = f.run(routine, self, args);
            result = r.eax;
            return true;
        };
        test_support::run_twin_case(c, test_support::kTwinScratch, f.memory, call, true, faults);
        for (const std::string& text : faults) ADD_FAILURE() << text;
        ASSERT_TRUE(diff.has_value());
        EXPECT_TRUE(diff->wrote(writes)) << c.name;
        EXPECT_EQ(r.removed, c.popped) << c.name;
        EXPECT_TRUE(f.calls.empty()) << c.name;
    }
}

// Through the traffic runtime's twins.
TEST(NetworkCarsRaceTwins, TheTableThroughTheTrafficTwins) {
    test_support::FrameFixture f;
    f.block(test_support::kTwinScratch, test_support::kTwinScratchSize);
    f.block(0x7DD000, 0x3000);
    f.block(0x7F1000, 0x1000);
    f.block(0x780000, 0x1000);
    f.block(0x850000, 0x1000);
    f.block(0x619000, 0x1000);
    std::size_t ran = 0;
    for (const TwinCase& c : cases()) {
        // The all-done question and the goodbye are the network module's
        // rows alone.
        if (c.routine == 0x456870 || c.routine == 0x4F4CD0) continue;
        for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) f.memory.put8(test_support::kTwinScratch + i, 0);
        std::vector<std::string> faults;
        auto call = [&](u32 routine, u32 self, const std::vector<u32>& args, u32& result) {
            switch (routine) {
            case 0x456670: result = f.t.alive_456670(self) ? 1 : 0; return true;
            case 0x459BB0: return platform::traffic_lan_oldest_459bb0(f.memory, self, result);
            case 0x459D10: return platform::traffic_lan_rank_459d10(f.memory, self, args[0], result);
            case 0x4F53B0: result = driving::pc_versus_flag_4f53b0(f.memory.u8(0x850B04)) ? 1 : 0; return true;
            default: return platform::traffic_network_call(f.race, routine, self, args.data(), args.size(), result);
            }
        };
        test_support::run_twin_case(c, test_support::kTwinScratch, f.memory, call, false, faults);
        for (const std::string& text : faults) ADD_FAILURE() << text;
        ++ran;
    }
    EXPECT_EQ(ran, cases().size() - 4);
}

// Through the network module's rows that answer these addresses, the
// entry table in ECX as the game passes it (under VLR_NET_TR=all the
// set's translations take them); its rank of a position is the traffic
// runtime's case, run above.
TEST(NetworkCarsRaceTwins, TheTableThroughTheNetworkModule) {
    platform::lan::State& s = lan_test::started();
    const u32 base = s.heap->alloc(test_support::kTwinScratchSize);
    ASSERT_NE(base, 0u);
    std::size_t ran = 0;
    for (const TwinCase& c : cases()) {
        if (!network_module_answers(c.routine)) continue;
        for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) s.memory.put8(base + i, 0);
        std::vector<std::string> faults;
        auto call = [&](u32 routine, u32 self, const std::vector<u32>& args, u32& result) {
            return platform::native_network_invoke(lan_test::context(), routine, self, args.data(), args.size(),
                                                   result) != 0;
        };
        test_support::run_twin_case(c, base, s.memory, call, false, faults);
        for (const std::string& text : faults) ADD_FAILURE() << text;
        ++ran;
    }
    EXPECT_EQ(ran, 15u);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// The channel sample and the state lookup beside their traffic twins.
TEST(NetworkCarsRaceTwins, ChannelSampleAndStateLookupBesideTheTrafficTwins) {
    TranslatedFixture tr{platform::network_cars_functions, platform::network_cars_pops_table()};
    test_support::FrameFixture nat;
    tr.block(platform::kGuestStackBase, platform::kGuestStackSize);
    tr.block(0x7DD000, 0x3000);
    tr.block(0x7EE000, 0x4000);
    tr.image32(0x62806C, {std::bit_cast<u32>(1.0f)});
    nat.block(0x7DD000, 0x3000);
    nat.block(0x7EE000, 0x4000);
    nat.block(0x628000, 0x1000);
    nat.memory.putf(0x62806C, 1.0f);
    const u32 t = 0x7DD140 + 780;
    struct Sample {
        u32 count, stamp, clock;
        float value, rate;
    };
    for (const Sample& s : {Sample{0, 10, 12, 7.0f, 3.0f}, Sample{58, 10, 13, -2.0f, 0.5f}, Sample{59, 10, 11, 1.0f, 1.0f},
                            Sample{3, 10, 10, 9.0f, 9.0f}}) {
        for (auto* m : {&tr.memory, &nat.memory}) {
            m->put32(t, s.count), m->put32(t + 4, s.stamp), m->putf(t + 8, 5.0f), m->putf(t + 12, 1.0f);
            for (u32 j = 0; j < 60; ++j) m->putf(t + 20 + 4 * j, 0.125f * static_cast<float>(j));
        }
        tr.xmm0 = s.rate;
        tr.run(0x455D50, s.clock, {std::bit_cast<u32>(s.value)}, t);
        nat.t.track_sample_455d50(t, s.clock, s.value, s.rate);
        for (u32 o = 0; o < 260; o += 4) EXPECT_EQ(tr.u32(t + o), nat.memory.u32(t + o)) << s.count << " +" << o;
    }
    struct Lookup {
        u32 index, clock;
        std::vector<std::pair<u32, u32>> stamps;
    };
    for (const Lookup& l : {Lookup{0, 100, {}}, Lookup{3, 100, {{16, 92}, {19, 95}}}, Lookup{0, 100, {{7, 90}, {11, 90}}},
                            Lookup{2, 0x10001, {{3, 1}}}, Lookup{3, 100, {{18, 94}, {19, 95}, {23, 200}}}}) {
        for (auto* m : {&tr.memory, &nat.memory}) {
            for (u32 k = 0; k < 64; ++k) m->put32(0x7EE240 + 2304 * 2 + 36 * k, 0x7FFF);
            for (auto [k, st] : l.stamps) m->put32(0x7EE240 + 2304 * 2 + 36 * k, st);
            m->put32(0x7DF334 + 8, l.index);
        }
        const auto diff = test_support::GuestDiff::writable(tr.memory);
        const u32 a = tr.run(0x456000, 0, {2, l.clock}).eax;
        EXPECT_EQ(a, nat.t.state_456000(2, l.clock)) << l.index << " " << l.clock;
        // The player's history index, as the twin leaves it, is the lookup's
        // one write (where it moves): the history is only read.
        const u32 index = nat.memory.u32(0x7DF334 + 8);
        EXPECT_TRUE(diff.wrote(index != l.index ? test_support::GuestWrites().u32(0x7DF334 + 8, index)
                                                : test_support::GuestWrites()))
            << l.index << " " << l.clock;
    }
}

}  // namespace
}  // namespace velora::test
