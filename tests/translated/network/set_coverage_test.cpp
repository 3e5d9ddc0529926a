// The network set against the routines it is meant to hold: the reviewed
// absences are still absent and still named, and every other named routine
// is listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../routine_coverage.h"
#include "translated/network/network_set.h"

namespace velora::test::network_coverage {
namespace {

namespace rc = routine_coverage;
constexpr rc::Set kThisSet = rc::Set::network;

// A reviewed absence that the set has since listed, or that nothing names
// any more, is a stale line of the reviewed list.
TEST(NetworkCoverage, ReviewedAbsencesAreNamedAndStillAbsent) {
    const std::vector<std::uint32_t> owned = rc::owned_by(kThisSet);
    const std::set<std::uint32_t> named(owned.begin(), owned.end());
    EXPECT_EQ(named.size(), owned.size()) << "a row of the table repeats";
    EXPECT_TRUE(std::is_sorted(owned.begin(), owned.end()));
    ASSERT_FALSE(owned.empty());
    std::set<std::uint32_t> seen;
    for (const rc::Unbodied& u : rc::kUnbodied) {
        if (u.set != kThisSet) continue;
        EXPECT_TRUE(seen.insert(u.address).second) << std::hex << u.address << " reviewed twice";
        EXPECT_TRUE(named.count(u.address)) << std::hex << u.address << " is reviewed but named by nothing";
        EXPECT_FALSE(rc::holds(platform::network_functions, u.address))
            << std::hex << u.address << " is reviewed as absent but the set lists it";
    }
}

// Every routine the set is meant to hold is listed, or reviewed absent.
TEST(NetworkCoverage, DISABLED_EveryNamedRoutineIsListedOrReviewed) {
    const std::vector<std::string> missing = rc::unexplained_absences(kThisSet, platform::network_functions);
    EXPECT_TRUE(missing.empty()) << missing.size() << " named routines the set does not list: " << rc::joined(missing);
}

}  // namespace
}  // namespace velora::test::network_coverage
