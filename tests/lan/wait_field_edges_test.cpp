// The wait screen's owner field at each edge between its columns, from both
// sides, with W's bits 0 and 1 set and clear: the same rows the network
// set's translation answers.
#include <gtest/gtest.h>

#include <cstdint>

#include "lan/lan_screens.h"

namespace lan_wait_field_edges {
namespace {

using u32 = std::uint32_t;

TEST(LanWaitScreen, OwnerFieldAtTheColumnEdges) {
    struct Row {
        u32 u, low, field;
        bool bit11;
    };
    const Row rows[] = {
        {29, 1, 14, false}, {29, 0, 29, false}, {30, 1, 0, false},  {30, 0, 15, false}, {59, 1, 29, false},
        {59, 0, 44, false}, {60, 1, 59, true},  {60, 0, 0, true},   {69, 1, 4, true},   {69, 0, 9, true},
        {70, 1, 1, true},   {70, 0, 6, true},   {79, 1, 10, true},  {79, 0, 15, true},  {80, 1, 5, true},
        {80, 0, 5, true},
    };
    for (const Row& r : rows) {
        // The other bits kept; bit 11 given the opposite of what the row leaves.
        const u32 w = 0xF0000000u | r.low | (r.bit11 ? 0 : 0x800u) | (0x2Au << 12);
        const u32 got = velora::platform::lan::netwait_field(w, r.u);
        EXPECT_EQ((got >> 12) & 0x3F, r.field) << r.u << " low " << r.low;
        EXPECT_EQ((got & 0x800) != 0, r.bit11) << r.u;
        EXPECT_EQ(got & ~0x3F800u, w & ~0x3F800u) << r.u;
    }
}

}  // namespace
}  // namespace lan_wait_field_edges
