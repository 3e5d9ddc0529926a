// The bulk set against the routines it is meant to hold: the reviewed
// absences are still absent and still named, every other named routine is
// listed, and every list line is named or reviewed.
#include <gtest/gtest.h>

#include <algorithm>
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

// A routine that its description names only by its bare address (a row of
// the screen's own routine table) is in the table too: the set's list
// without it is caught with that address, while the routines its callee
// table names for other owners are no rows of the set.
TEST(BulkCoverage, ARoutineNamedOnlyByAddressIsReportedWhenDropped) {
    struct Case {
        const char* what;
        std::uint32_t address;
    } cases[] = {
        {"rankings board online fill, an interface table row", 0x4CA5E0},
        {"carousel step back, a routine heading", 0x51BBA0},
        {"network dialog of screen 71, a class table's constructor cell", 0x4EB5B0},
        {"event kind's scalar deleting destructor, a destructor pair", 0x510000},
    };
    const std::vector<std::uint32_t> owned = rc::owned_by(kThisSet);
    std::size_t listed = 0;
    for (const platform::TranslatedFunction* f = platform::bulk_functions; f->routine != nullptr; ++f) ++listed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(std::binary_search(owned.begin(), owned.end(), c.address));
        std::vector<platform::TranslatedFunction> table;
        for (const platform::TranslatedFunction* f = platform::bulk_functions; f->routine != nullptr; ++f) {
            if (f->x86 != c.address) table.push_back(*f);
        }
        ASSERT_EQ(table.size() + 1, listed) << "the set lists it";
        table.push_back({0, nullptr});
        EXPECT_EQ(rc::joined(rc::unexplained_absences(kThisSet, table.data())), rc::address_text(c.address));
    }
    // The callees of the rankings fill: the list add and fill answered
    // natively, the text table lookup, the text print of the panels.
    for (const std::uint32_t callee : {0x51E140u, 0x51F280u, 0x465EB0u, 0x48EE80u}) {
        EXPECT_FALSE(std::binary_search(owned.begin(), owned.end(), callee)) << rc::address_text(callee);
    }
}

// Every routine the set is meant to hold is listed, or reviewed absent.
TEST(BulkCoverage, EveryNamedRoutineIsListedOrReviewed) {
    const std::vector<std::string> missing = rc::unexplained_absences(kThisSet, platform::bulk_functions);
    EXPECT_TRUE(missing.empty()) << missing.size() << " named routines the set does not list: " << rc::joined(missing);
}

// Every list line is a routine some row gives the set, or reviewed with
// its reason; and a line that no row names is caught with its address.
TEST(BulkCoverage, EveryListedRoutineIsNamedOrReviewed) {
    const std::vector<std::string> unnamed = rc::unnamed_lines(kThisSet, platform::bulk_functions);
    EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " list lines no row names: " << rc::joined(unnamed);

    std::vector<platform::TranslatedFunction> table;
    for (const platform::TranslatedFunction* f = platform::bulk_functions; f->routine != nullptr; ++f) table.push_back(*f);
    table.insert(table.begin() + 1, {platform::bulk_functions[0].x86 + 2, platform::bulk_functions[0].routine});
    table.push_back({0, nullptr});
    EXPECT_EQ(rc::joined(rc::unnamed_lines(kThisSet, table.data())), rc::address_text(table[1].x86));
}

}  // namespace
}  // namespace velora::test::bulk_coverage
