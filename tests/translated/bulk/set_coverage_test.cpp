// The bulk set against the routines it is meant to hold: the reviewed
// absences are still absent and still named, and every other named routine
// is listed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../routine_coverage.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test::bulk_coverage {
namespace {

namespace rc = routine_coverage;
constexpr rc::Set kThisSet = rc::Set::bulk;

// A reviewed absence that the set has since listed, or that nothing names
// any more, is a stale line of the reviewed list.
TEST(BulkCoverage, ReviewedAbsencesAreNamedAndStillAbsent) {
    const std::vector<std::string> problems = rc::review_problems(kThisSet, platform::bulk_functions);
    EXPECT_TRUE(problems.empty()) << rc::joined(problems);
}

// The check itself: a table that lacks one named routine is caught with that
// routine's address, and one that holds everything named but the reviewed
// absences leaves nothing unexplained.
TEST(BulkCoverage, AMissingRoutineIsReportedByItsAddress) {
    const vlrx86::Routine any = platform::bulk_functions[0].routine;
    std::vector<platform::TranslatedFunction> table;
    for (const std::uint32_t a : rc::owned_by(kThisSet)) {
        if (rc::reviewed(kThisSet, a) == nullptr) table.push_back({a, any});
    }
    table.push_back({0, nullptr});
    EXPECT_TRUE(rc::unexplained_absences(kThisSet, table.data()).empty());
    const std::uint32_t dropped = table[7].x86;
    table.erase(table.begin() + 7);
    EXPECT_EQ(rc::joined(rc::unexplained_absences(kThisSet, table.data())),
              (std::ostringstream() << "0x" << std::hex << std::uppercase << dropped).str());
}

// Every routine the set is meant to hold is listed, or reviewed absent.
TEST(BulkCoverage, EveryNamedRoutineIsListedOrReviewed) {
    const std::vector<std::string> missing = rc::unexplained_absences(kThisSet, platform::bulk_functions);
    EXPECT_TRUE(missing.empty()) << missing.size() << " named routines the set does not list: " << rc::joined(missing);
}

}  // namespace
}  // namespace velora::test::bulk_coverage
