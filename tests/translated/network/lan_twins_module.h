// A twin table run on the network module's own memory through its guarded
// entry point: the native rows, or, in a child whose VLR_NET_TR lists the
// table's addresses, the translations. Each case starts on zeroed scratch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../lan/lan_rig.h"
#include "support/network_twin_cases.h"

namespace velora::test {

// The faults the cases found, one line each.
inline std::vector<std::string> run_twins_on_module(const std::vector<test_support::TwinCase>& cases,
                                                    bool translated) {
    platform::lan::State& s = lan_test::started();
    const std::uint32_t base = s.heap->alloc(test_support::kTwinScratchSize);
    EXPECT_NE(base, 0u);
    std::vector<std::string> faults;
    auto call = [](std::uint32_t routine, std::uint32_t self, const std::vector<std::uint32_t>& args, std::uint32_t& out) {
        return platform::native_network_invoke(lan_test::context(), routine, self, args.data(), args.size(), out) != 0;
    };
    for (const test_support::TwinCase& c : cases) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) s.memory.put8(base + i, 0);
        test_support::run_twin_case(c, base, s.memory, call, translated, faults);
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
    return faults;
}

}  // namespace velora::test
