// One case of a twin table through a translated fixture: the case's bytes
// placed at `base`, its routine run on the fixture, its faults reported and
// the bytes its routine removed compared; the run's result is returned for
// the checks a table adds of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "support/network_twin_cases.h"
#include "support/translated_fixture.h"

namespace velora::test {

inline TranslatedFixture::Result run_twin_in_fixture(const test_support::TwinCase& c, std::uint32_t base,
                                                     TranslatedFixture& f) {
    std::vector<std::string> faults;
    TranslatedFixture::Result result{};
    auto call = [&](std::uint32_t routine, std::uint32_t self, const std::vector<std::uint32_t>& args,
                    std::uint32_t& out) {
        result = f.run(routine, self, args);
        out = result.eax;
        return true;
    };
    test_support::run_twin_case(c, base, f.memory, call, true, faults);
    for (const std::string& text : faults) ADD_FAILURE() << text;
    EXPECT_EQ(result.removed, c.popped) << c.name;
    return result;
}

// The same, with the run's whole guest difference checked: the case's
// expected bytes, and the `unlisted` ones its table leaves out, that differ
// from what the case placed, and nothing else anywhere; then the calls the
// run made, against the case's.
inline void run_twin_in_fixture_whole(const test_support::TwinCase& c, std::uint32_t base, TranslatedFixture& f,
                                      const std::vector<test_support::TwinBytes>& unlisted) {
    f.calls.clear();
    // Placed first, so that the expected bytes that differ from them are the
    // call's writes (the runner places the same bytes again).
    test_support::twin_place(c.placed, base, f.memory);
    test_support::GuestWrites writes;
    std::vector<test_support::TwinBytes> expected = c.expected;
    expected.insert(expected.end(), unlisted.begin(), unlisted.end());
    test_support::twin_changed_writes(expected, base, f.memory, writes);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run_twin_in_fixture(c, base, f);
    EXPECT_TRUE(diff.wrote(writes)) << c.name;
    std::vector<std::uint32_t> made;
    for (const PcRaceCall& p : f.calls) made.push_back(p.address);
    EXPECT_EQ(made, c.calls) << c.name;
}

}  // namespace velora::test
