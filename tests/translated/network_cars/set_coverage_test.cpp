// The network-car set against the routines it is meant to hold: the reviewed
// absences are still absent and still named, every other named routine is
// listed, and every list line is named or reviewed.
#include <gtest/gtest.h>

#include <string>
#include <vector>


#include "../routine_coverage.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::test::network_cars_coverage {
namespace {

namespace rc = routine_coverage;
constexpr rc::Set kThisSet = rc::Set::network_cars;

// A reviewed absence that the set has since listed, or that nothing names
// any more, is a stale line of the reviewed list.
TEST(NetworkCarsCoverage, ReviewedAbsencesAreNamedAndStillAbsent) {
    const std::vector<std::string> problems = rc::review_problems(kThisSet, platform::network_cars_functions);
    EXPECT_TRUE(problems.empty()) << rc::joined(problems);
}

// Every routine the set is meant to hold is listed, or reviewed absent.
TEST(NetworkCarsCoverage, EveryNamedRoutineIsListedOrReviewed) {
    const std::vector<std::string> missing = rc::unexplained_absences(kThisSet, platform::network_cars_functions);
    EXPECT_TRUE(missing.empty()) << missing.size() << " named routines the set does not list: " << rc::joined(missing);
}

// Every list line is a routine some row gives the set, or reviewed with its
// reason.
TEST(NetworkCarsCoverage, EveryListedRoutineIsNamedOrReviewed) {
    const std::vector<std::string> unnamed = rc::unnamed_lines(kThisSet, platform::network_cars_functions);
    EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " list lines no row names: " << rc::joined(unnamed);
}

}  // namespace
}  // namespace velora::test::network_cars_coverage
