// Model walks over synthetic PMT records: the object root walk, the texture
// slot store, the depth-sort list's build over every primitive type and its
// sort through the game's work blocks.
#include <algorithm>

#include "render_core_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Builds small model records by hand in guest memory, runs routines over them by address and
// checks the memory and calls they leave. Helpers append primitive groups, material groups, meshes
// and a draw range, each level naming the one below by index, so tests make them in that order.
// The build at 0x405F00 turns that chain into 12-byte depth entries at kList, with their number at
// kCount. The sort tests fill that list directly, and the root walk tests use the node array or a
// texture bank instead.
constexpr std::uint32_t kObject = 0x0C000000;
constexpr std::uint32_t kNodes = 0x0C001000, kDraw = 0x0C002000, kMeshes = 0x0C002100, kGroups = 0x0C003000;
constexpr std::uint32_t kPrims = 0x0C006000, kGeometry = 0x0C00A000, kData = 0x0C010000;
constexpr std::uint32_t kIndices = kData, kVertices = kData + 0x1000;  // offsets from the data block
constexpr std::uint32_t kDescriptor = 0x0C020000;
constexpr std::uint32_t kList = 0x864F18, kCount = 0x8999B4;

class ModelTest : public RenderCoreTest {
protected:
    // The matrix stack starts with the identity in slot 2 of 64, so a push lands in slot 3 and
    // leaves the caller's matrix to be checked. The view at 0x95D860 is the identity too, which
    // makes an entry's depth the plain centroid z until a test replaces it.
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kObject, 0x30000);
        f.block(kList, 12 * 129);
        f.block(kCount, 4);
        f.block(0x89A560, 64 * 64 + 16);
        f.block(0x95D860, 64);
        f.image32(0x619A34, {0});
        f.image32(0x62806C, {0x3F800000});
        const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        put_matrix(0x95D860, identity);
        put_matrix(0x89A560 + 128, identity);
        f.put32(0x89B560, 0x89A560);
        f.put32(0x89B564, 0x89A560 + 128);
        f.put32(0x89B568, 2);
        f.put32(0x89B56C, 64);
        f.put32(kObject + 20, kData);
        f.put32(kObject + 28, kNodes);
        f.put32(kObject + 32, kDraw);
        f.put32(kObject + 36, kMeshes);
        f.put32(kObject + 40, kGroups);
        f.put32(kObject + 44, kPrims);
        f.put32(kObject + 48, kGeometry);
        f.put32(kGeometry + 4, kIndices - kData);
        f.put32(kGeometry + 8, kVertices - kData);
        f.put32(kGeometry + 36, 16);
        // The three coordinates are different multiples of the vertex number, so a depth taken
        // from the wrong axis shows: vertex 4 has x 4, y 2 and z 12. The 16 stored at geometry +36
        // is this loop's step.
        for (std::uint32_t v = 0; v < 256; ++v) {
            putf(kVertices + 16 * v, static_cast<float>(v));
            putf(kVertices + 16 * v + 4, 0.5f * static_cast<float>(v));
            putf(kVertices + 16 * v + 8, 3.0f * static_cast<float>(v));
        }
        f.put32(kDescriptor + 20, kObject);
        f.put32(kDescriptor + 28, kDraw);
    }
    std::uint32_t prims = 0, groups = 0, indices = 0;
    // A primitive group of that type over the index entries given.
    void prim(std::uint32_t type, std::uint32_t count, const std::vector<std::uint16_t>& entries) {
        // The group starts at the running index cursor, so the entries of successive calls lie end
        // to end. The count is stored as given, not derived from the entries: type 4 with count 1
        // needs three of them, type 8 four.
        const std::uint32_t q = kPrims + 16 * prims++;
        f.put32(q, type);
        f.put32(q + 4, indices);
        f.put32(q + 8, count);
        for (const std::uint16_t e : entries) f.memory.put16(kIndices + 2 * indices++, e);
    }
    // A material group over the primitive groups made since `first`.
    void group(std::uint32_t first, std::uint32_t base = 0) {
        // The range runs from `first` to the newest primitive group, so a material group has to be
        // made straight after its own primitives; made later, it would take in the following ones
        // as well.
        const std::uint32_t r = kGroups + 32 * groups++;
        f.put32(r, base);
        f.put32(r + 8, first);
        f.put32(r + 12, prims - first);
    }
    // A 20-byte mesh record keeps two first-group words at +4 and +8 and two counts at +12 and
    // +16, one per detail level. `level` must be 0 or 1: at 2 the first-group store would land on
    // level 0's count.
    void mesh(std::uint32_t index, std::uint32_t first_group, std::uint32_t count, std::uint32_t level = 0) {
        const std::uint32_t m = kMeshes + 20 * index;
        f.put32(m + 4 + 4 * level, first_group);
        f.put32(m + 12 + 4 * level, count);
    }
    void draw(std::uint32_t first, std::uint32_t meshes) {
        f.put32(kDraw, first);
        f.put32(kDraw + 4, meshes);
    }
    // The depth the build gives a centroid of z values: sum, then times 1/n.
    static float depth(std::initializer_list<std::uint32_t> vertices) {
        float z = 0;
        for (const std::uint32_t v : vertices) z += 3.0f * static_cast<float>(v);
        // Multiplied by the reciprocal, not divided, since the tests compare floats exactly and
        // the two can round differently. Vertices 1, 2, 3 have z 3, 6, 9, so the depth is 18 x 1/3
        // = 6.
        return z * (1.0f / static_cast<float>(vertices.size()));
    }
};

// A vertex counts as often as the primitives name it: the second type 6 group sums z 60, 90, 93,
// 93 and 96 to 432 and averages over five, giving 86.4. Entries stay in group order, 86.4 before
// 15.75, since the build does not sort.
TEST_F(ModelTest, EveryPrimitiveTypeAddsItsVerticesAndEmptyGroupsAddNoEntry) {
    prim(7, 5, {});  // never read
    prim(4, 0, {});  // counted down from 0: nothing
    group(0);        // no vertex: no entry
    prim(4, 1, {1, 2, 3});
    group(2);
    prim(5, 2, {4, 9});  // 4, 5, 6 and 9, 10, 11
    group(3);
    prim(6, 0, {20, 30});  // the centre alone
    group(4);
    prim(6, 2, {20, 30});  // centre, 30, 31, 31, 32
    group(5);
    prim(8, 1, {1, 5, 7, 8});
    group(6);
    prim(9, 1, {12, 0xEEEE});  // 12 to 15, the second entry skipped
    group(7, 2);               // base vertex 2: 14 to 17
    mesh(0, 0, 8);
    draw(0, 1);
    f.run(0x405F00, 0, {}, kDescriptor);
    const std::vector<float> want = {depth({1, 2, 3}),           depth({4, 5, 6, 9, 10, 11}), depth({20}),
                                     depth({20, 30, 31, 31, 32}), depth({1, 5, 7, 8}),          depth({14, 15, 16, 17})};
    ASSERT_EQ(f.u32(kCount), want.size());
    for (std::uint32_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(fl(kList + 12 * i), want[i]) << i;
        EXPECT_EQ(f.u32(kList + 12 * i + 4), kMeshes);
        EXPECT_EQ(f.u32(kList + 12 * i + 8), kGroups + 32 * (i + 1));
    }
    // The matrix pushed during the build has been popped again: depth and current pointer are back
    // at slot 2.
    EXPECT_EQ(f.u32(0x89B568), 2u);
    EXPECT_EQ(f.u32(0x89B564), 0x89A560u + 128);
}

TEST_F(ModelTest, DetailLevelOneReadsTheSecondRangeAndNoMeshesLeavesTheListEmpty) {
    prim(4, 1, {1, 2, 3});
    group(0);
    prim(4, 1, {4, 5, 6});
    group(1);
    mesh(0, 0, 1, 0);
    mesh(0, 1, 1, 1);
    draw(0, 1);
    f.put32(kDescriptor + 32, 1);
    f.run(0x405F00, 0, {}, kDescriptor);
    ASSERT_EQ(f.u32(kCount), 1u);
    EXPECT_EQ(f.u32(kList + 8), kGroups + 32);

    draw(0, 0);
    // A stale count of 5 shows that the build resets it even with no mesh to walk.
    f.put32(kCount, 5);
    f.run(0x405F00, 0, {}, kDescriptor);
    EXPECT_EQ(f.u32(kCount), 0u);
    EXPECT_EQ(f.u32(0x89B568), 2u);
    EXPECT_EQ(f.u32(0x89B564), 0x89A560u + 128);
}

// The count is tested before an entry is added, so 128 still passes and the 129th entry goes in.
// Two meshes share the same 100 groups and offer 200; the last 71 are dropped.
TEST_F(ModelTest, TheListTakesAGroupWhileItsCountIsAtMost128) {
    prim(4, 1, {1, 2, 3});
    for (std::uint32_t g = 0; g < 100; ++g) group(0);
    mesh(0, 0, 100);
    mesh(1, 0, 100);
    draw(0, 2);
    f.run(0x405F00, 0, {}, kDescriptor);
    EXPECT_EQ(f.u32(kCount), 129u);
}

TEST_F(ModelTest, TheCentroidIsTransformedByCurrentTimesView) {
    prim(4, 1, {1, 2, 3});
    group(0);
    mesh(0, 0, 1);
    draw(0, 1);
    // View matrix 0: z scaled by 2 and moved by 10.
    std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 10, 1};
    put_matrix(0x95D860, view);
    f.run(0x405F00, 0, {}, kDescriptor);
    // The centroid z of 6 becomes 6 x 2 + 10 = 22.
    EXPECT_EQ(fl(kList), depth({1, 2, 3}) * 2 + 10);
    // The pushed copy took the product; the slot below keeps the identity.
    EXPECT_EQ(fl(0x89A560 + 192 + 40), 2.0f);
    EXPECT_EQ(fl(0x89A560 + 128 + 40), 1.0f);
}

class DepthSortTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        f.block(0x0D000000, 0x4000);
        f.heap_next = 0x0D000000;
        f.heap_end = 0x0D004000;
        for (const std::uint32_t a : {0x440D10u, 0x440D50u, 0x440D30u, 0x440D70u}) f.stand_in(a, 0);
        f.stand_in(0x580253, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // The call number is raised before the comparison and so starts at 1; the default
            // fail_at of 0 matches no call.
            if (fail_at == ++mallocs) return 0u;
            return fx.bump(c.args[0]);
        });
        f.stand_in(0x440CD0, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            freed.push_back(fx.u32(c.args[0]));
            return 0u;
        });
        f.stand_in(0x4499E0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            std::vector<std::uint32_t> p;
            // Both bounds are inclusive indices into an array of entry pointers. The pointers are
            // reordered by the float each one names, while the entries stay where they are.
            for (std::uint32_t i = c.args[1]; i <= c.args[2]; ++i) p.push_back(fx.u32(c.args[0] + 4 * i));
            std::stable_sort(p.begin(), p.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return fx.memory.f32(a) < fx.memory.f32(b); });
            for (std::uint32_t i = 0; i < p.size(); ++i) fx.put32(c.args[0] + 4 * (c.args[1] + i), p[i]);
            return 0u;
        });
    }
    int fail_at = 0, mallocs = 0;
    std::vector<std::uint32_t> freed;
    void entries(const std::vector<float>& depths) {
        f.put32(kCount, static_cast<std::uint32_t>(depths.size()));
        for (std::uint32_t i = 0; i < depths.size(); ++i) {
            putf(kList + 12 * i, depths[i]);
            f.put32(kList + 12 * i + 4, 0xA0 + i);
            f.put32(kList + 12 * i + 8, 0xB0 + i);
        }
    }
};

TEST_F(DepthSortTest, SortsAscendingThroughTwoWorkBlocksAndFreesBoth) {
    entries({5.0f, -1.0f, 3.0f});
    f.run(0x406490, 0, {});
    const std::uint32_t order[3] = {1, 2, 0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.u32(kList + 12 * i + 4), 0xA0 + order[i]);
        EXPECT_EQ(f.u32(kList + 12 * i + 8), 0xB0 + order[i]);
    }
    EXPECT_EQ(fl(kList), -1.0f);
    const auto allocs = f.calls_to(0x580253);
    ASSERT_EQ(allocs.size(), 2u);
    // Room for three 4-byte pointers, then for three 12-byte entries, with 8 bytes more per block
    // for its trailer: 20 and 44.
    EXPECT_EQ(allocs[0].args[0], 4u * 3 + 8);
    EXPECT_EQ(allocs[1].args[0], 12u * 3 + 8);
    // Each freed handle word named its block's trailer: the block's own
    // address, then 4.
    ASSERT_EQ(freed.size(), 2u);
    // The trailer lies right behind the data, 12 bytes into the first block and 36 into the
    // second, so stepping back by that much gives the block's address.
    EXPECT_EQ(f.u32(freed[0]), freed[0] - 12);
    EXPECT_EQ(f.u32(freed[0] + 4), 4u);
    EXPECT_EQ(f.u32(freed[1]), freed[1] - 36);
    EXPECT_EQ(f.calls_to(0x440D50)[0].args[0], 1u);
    EXPECT_EQ(f.u32(kCount), 3u);
}

TEST_F(DepthSortTest, ShortListsAndRefusedBlocksLeaveTheListAsItWas) {
    for (const std::vector<float>& list : {std::vector<float>{}, std::vector<float>{2.0f}}) {
        entries(list);
        f.run(0x406490, 0, {});
        EXPECT_TRUE(f.calls.empty());
    }
    // Refusing the first block leaves nothing to free; refusing the second must still free the
    // first. The depths are out of order, so a sort that ran would put mark 0xA1 first.
    struct Case {
        int fail_at;
        std::size_t frees;
    } cases[] = {{1, 0}, {2, 1}};
    for (const Case& c : cases) {
        entries({5.0f, -1.0f});
        f.calls.clear();
        freed.clear();
        fail_at = c.fail_at;
        mallocs = 0;
        f.run(0x406490, 0, {});  // a block of 0 is never written through
        EXPECT_EQ(f.u32(kList + 4), 0xA0u);
        EXPECT_EQ(freed.size(), c.frees);
        EXPECT_TRUE(f.calls_to(0x4499E0).empty());
    }
}

class RootWalkTest : public ModelTest {};

// With no root list the walk starts at node 0. With one at descriptor +68, a listed node's sibling
// word at +36 reads 0xFFFFFFFF during the call and is restored after it; otherwise the walk of
// node 3 could go on to its sibling 7, which the list names as well.
TEST_F(RootWalkTest, WalksTheWholeTreeOrEachListedRootAlone) {
    std::vector<std::uint32_t> sibling_during;
    f.stand_in(0x404D10, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        sibling_during.push_back(fx.u32(kNodes + 56 * c.args[1] + 36));
        return 0x3D10u;
    });
    EXPECT_EQ(f.run(0x4050F0, 0, {kDescriptor}).eax, 0x3D10u);
    expect_log({{0x404D10, kAnyEcx, {kDescriptor, 0}}});

    f.calls.clear();
    sibling_during.clear();
    f.put32(kNodes + 56 * 3 + 36, 7);
    f.put32(kNodes + 56 * 7 + 36, 9);
    f.put32(kDescriptor + 68, 0x0C02F000);
    f.memory.put16(0x0C02F000, 3);
    f.memory.put16(0x0C02F002, 7);
    f.memory.put16(0x0C02F004, 0xFFFF);
    f.run(0x4050F0, 0, {kDescriptor});
    expect_log({{0x404D10, kAnyEcx, {kDescriptor, 3}}, {0x404D10, kAnyEcx, {kDescriptor, 7}}});
    EXPECT_EQ(sibling_during, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kNodes + 56 * 3 + 36), 7u);
    EXPECT_EQ(f.u32(kNodes + 56 * 7 + 36), 9u);

    f.calls.clear();
    // A list that ends at once walks nothing, unlike no list, which walks from node 0.
    f.memory.put16(0x0C02F000, 0xFFFF);
    f.run(0x4050F0, 0, {kDescriptor});
    EXPECT_TRUE(f.calls.empty());
}

// The id carries the bank in its high half and the slot in its low half. Banks 0 and 0x223 are
// turned away before the lookup, while 1 and 0x222 reach it; the slot is then compared with the
// count of 5 at header +8. The slot array is reached through record +36 and the cell it names.
TEST_F(RootWalkTest, TextureSlotStoreWritesOnlyWithinALoadedBank) {
    constexpr std::uint32_t kRecord = 0x0C028000, kHeader = 0x0C028100, kCell = 0x0C028200, kSlots = 0x0C028300;
    constexpr std::uint32_t kTexture = 0x7E7A5C31;
    f.put32(kRecord, kHeader);
    f.put32(kHeader + 8, 5);
    f.put32(kRecord + 36, kCell);
    f.put32(kCell, kSlots);
    f.stand_in(0x448810, 0, [](TranslatedFixture&, const PcRaceCall&) { return kRecord; });
    // Slot 5, one past the bank's five objects, holds a word of its own: an
    // index at the count must leave it as it is.
    struct Case {
        std::uint32_t id;
        bool looked_up;
        int slot;
    } cases[] = {{0x00010005, true, -1}, {0x00010004, true, 4}, {0x00010006, true, -1}, {0x02230000, false, -1},
                 {0x00000003, false, -1}, {0x02220000, true, 0}, {0x0001FFFF, true, -1}};
    for (const Case& c : cases) {
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(kSlots + 4 * i, 0x51A70000u + i);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x406680, 0, {c.id, kTexture});
        EXPECT_EQ(f.calls.size(), c.looked_up ? 1u : 0u) << std::hex << c.id;
        if (c.looked_up) {
            EXPECT_EQ(f.calls[0].args[0], c.id >> 16);
        }
        test_support::GuestWrites w;
        if (c.slot >= 0) w.u32(kSlots + 4 * static_cast<std::uint32_t>(c.slot), kTexture);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << c.id;
    }
    // A bank that is not loaded.
    f.put32(kRecord, 0);
    f.run(0x406680, 0, {0x00010001, kTexture});
    // Slot 1 is below the count, so what stops the store is the zero header word in the record.
    EXPECT_EQ(f.u32(kSlots + 4), 0x51A70001u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
