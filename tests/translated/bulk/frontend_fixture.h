// The fixture of the bulk set's frontend routines: the set's own tables, a
// log of the calls that leave the set as (address, ecx, argument words), and
// guest blocks at the addresses the routines name.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <vector>

#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {

// One call that left the set. `ecx` kAnyEcx: not looked at (a plain
// routine's caller leaves ecx as it was).
struct Logged {
    std::uint32_t address = 0;
    std::uint32_t ecx = 0;
    std::vector<std::uint32_t> args;
    bool operator==(const Logged&) const = default;
};
inline constexpr std::uint32_t kAnyEcx = 0xA11A11A1;

inline std::ostream& operator<<(std::ostream& o, const Logged& l) {
    o << std::hex << "{" << l.address << " ecx " << l.ecx << " (";
    for (std::size_t i = 0; i < l.args.size(); ++i) o << (i ? ", " : "") << l.args[i];
    return o << ")}" << std::dec;
}

class FrontendTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::bulk_functions, platform::bulk_pops_table()};

    // The calls made so far, each cut to the argument words (and ecx) the
    // expected entry at its place names.
    std::vector<Logged> log(const std::vector<Logged>& expected) const {
        std::vector<Logged> out;
        for (std::size_t i = 0; i < f.calls.size(); ++i) {
            const PcRaceCall& c = f.calls[i];
            Logged l;
            l.address = c.address;
            const Logged* e = i < expected.size() ? &expected[i] : nullptr;
            l.ecx = e != nullptr && e->ecx == kAnyEcx ? kAnyEcx : c.ecx;
            const std::size_t n = e != nullptr ? e->args.size() : 0;
            l.args.assign(c.args, c.args + n);
            out.push_back(l);
        }
        return out;
    }
    void expect_log(const std::vector<Logged>& expected) const { EXPECT_EQ(log(expected), expected); }

    std::uint32_t f32(float v) const { return std::bit_cast<std::uint32_t>(v); }
};

}  // namespace velora::test
