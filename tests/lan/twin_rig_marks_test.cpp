// The LAN differential rig compares and puts back only the chunks of the
// network module's data image and heap that a run's writes marked: a write
// it finds and puts back, one that passes the maps and its audit catches,
// and the twin tables' cases run with every pass audited, so that a body
// or a translation whose write goes unmarked turns a test red here rather
// than hiding a difference in the fuzz targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "lan/lan_state.h"
#include "support/twin_diff_rig.h"
#include "translated/network/lan_peer_records_cases.h"
#include "translated/network/lan_query_cases.h"
#include "translated/network/lan_session_cases.h"
#include "translated/network/lan_transport_cases.h"
#include "translated/network/lan_transport_steps.h"
#include "translated/network/netlib_core_cases.h"

namespace {

namespace lan = velora::platform::lan;
using velora::test_support::TwinCase;
using velora::test_support::TwinDiffRig;
using velora::test_support::TwinSteps;

struct MarksRig : TwinDiffRig {
    using TwinModuleRig::audit_every;
    using TwinModuleRig::Outcome;
    std::vector<std::uint32_t> dirty_at() {
        Outcome o;
        dirty(o);
        std::vector<std::uint32_t> out;
        for (const std::size_t i : o.dirty) out.push_back(chunk_guest(i));
        return out;
    }
    void put_back() {
        Outcome o;
        restore_module(o);
    }
    std::uint8_t* host(std::uint32_t at) { return memory().at(at, 1, false); }
    std::uint32_t heap_base() { return lan::state(context()).heap->base(); }
};

// Whether one of the chunks found holds the byte at `at`.
bool holds(const std::vector<std::uint32_t>& chunks, std::uint32_t at) {
    return std::any_of(chunks.begin(), chunks.end(), [at](std::uint32_t c) { return at >= c && at - c < 4096; });
}

TEST(TwinRigMarks, WritesThroughTheMapAreFoundAndPutBackAndOnePastThemIsCaughtByTheAudit) {
    // A rig of the case's own: its maps view the installed image, which the
    // test environment drops at the end of every case.
    MarksRig r;
    // An audited pass compares every chunk; the others find the chunks
    // from the marks alone, eight blocks' marks at a time: one write
    // across two chunks within such a word of marks, one across two words.
    // Both find the same chunks, in the same order.
    std::vector<std::vector<std::uint32_t>> found_by;
    for (const unsigned every : {1u, 1000000u}) {
        SCOPED_TRACE(every);
        r.audit_every(every);
        const std::uint32_t image = lan::kDataImage + 0x2345, heap = r.heap_base() + 0x10FFE,
                            across = r.heap_base() + 0x7FFE;
        const std::uint32_t before_image = r.memory().u32(image), before_heap = r.memory().u32(heap),
                            before_across = r.memory().u32(across);
        r.memory().put32(image, ~before_image);
        r.memory().put32(heap, ~before_heap);
        r.memory().put32(across, ~before_across);
        const std::vector<std::uint32_t> found = r.dirty_at();
        EXPECT_EQ(found.size(), 5u);
        found_by.push_back(found);
        for (const std::uint32_t at : {image, heap, heap + 3, across, across + 3})
            EXPECT_TRUE(holds(found, at)) << std::hex << at;
        r.put_back();
        EXPECT_EQ(r.memory().u32(image), before_image);
        EXPECT_EQ(r.memory().u32(heap), before_heap);
        EXPECT_EQ(r.memory().u32(across), before_across);
        EXPECT_TRUE(r.dirty_at().empty());
    }
    EXPECT_EQ(found_by[0], found_by[1]);
    r.audit_every(1);
    const std::uint32_t image = lan::kDataImage + 0x2345;

    // A byte stored past every map, as a writer that forgot its mark would:
    // the audited pass refuses to go on as if nothing changed.
    std::uint8_t* direct = r.host(image);
    const std::uint8_t kept = *direct;
    *direct = static_cast<std::uint8_t>(kept ^ 0x5A);
    try {
        (void)r.dirty_at();
        ADD_FAILURE() << "an unmarked write went unseen";
    } catch (const std::logic_error& e) {
        unsigned at = 0;
        const std::string what = e.what();
        const std::size_t k = what.find(" at ");
        ASSERT_NE(k, std::string::npos) << what;
        std::sscanf(what.c_str() + k + 4, "%X", &at);
        EXPECT_TRUE(holds({at}, image)) << what;
    }
    *direct = kept;
    r.audit_every(64);
}

TEST(TwinRigMarks, EveryTwinTableCaseRunsWithNoWriteUnmarked) {
    // A rig of the case's own: its maps view the installed image, which the
    // test environment drops at the end of every case.
    MarksRig r;
    r.audit_every(1);
    std::vector<TwinCase> cases;
    namespace t = velora::test;
    for (auto&& table : {t::lan_session_cases::lan_session_twin_cases(), t::lan_query_cases::query_twin_cases(),
                         t::lan_transport_cases::transport_cases(), t::lan_peer_records_cases::peer_records_cases(),
                         t::netlib_core_cases::core_cases()})
        cases.insert(cases.end(), table.begin(), table.end());
    ASSERT_GT(cases.size(), 100u);
    for (const TwinCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW((void)r.compare(c, r.lay(c, nullptr, 0)));
    }
    for (const TwinSteps& c : t::lan_transport_steps::transport_steps()) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW((void)r.compare_steps(c, r.lay_steps(c, nullptr, 0)));
    }
    // And the state is the saved one again.
    EXPECT_TRUE(r.dirty_at().empty());
    r.audit_every(64);
}

}  // namespace
