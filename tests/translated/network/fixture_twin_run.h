// One case of a twin table through a translated fixture: the case's bytes
// placed at `base`, its routine run on the fixture, its faults reported and
// the bytes its routine removed compared; the run's result is returned for
// the checks a table adds of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace velora::test
