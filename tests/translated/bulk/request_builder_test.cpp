// The race event object builder over stand-in constructors: each constructor
// installs its kind's vtable and kind number as the game's do, and notes the
// exception frame it finds at fs:[0] while it runs.
#include <array>

#include "request_manager_fixture.h"

namespace velora::test {
namespace {

using namespace rm;

constexpr std::uint32_t kBuild = 0x482340, kHandler = 0x58FDE8;

struct Kind {
    std::uint32_t size, constructor, vtable;
};
constexpr std::array<Kind, 24> kKinds = {{
    {12, 0x512F50, 0x5E6174},  {12, 0x512C90, 0x5E6144},  {16, 0x512950, 0x5E6118},   {12, 0x512730, 0x5E60EC},
    {16, 0x5124C0, 0x5E60C0},  {20, 0x512190, 0x5E6094},  {36, 0x511EA0, 0x5E6068},   {28, 0x511AC0, 0x5E603C},
    {5020, 0x511370, 0x5E6010}, {20, 0x510F40, 0x5E5FE4}, {28, 0x5109E0, 0x5E5FB8},   {16, 0x510600, 0x5E5F88},
    {68, 0x50FAB0, 0x5E5F28},  {16, 0x50F170, 0x5E5E68},  {20, 0x50ED70, 0x5E5DC4},   {6240, 0x50DAB0, 0x5E5D64},
    {32, 0x50B730, 0x5E5B34},  {16, 0x50B4A0, 0x5E5B04},  {20, 0x50AD70, 0x5E5AA8},   {1140, 0x509CD0, 0x5E5A6C},
    {28, 0x509670, 0x5E5A34},  {56, 0x508A90, 0x5E58DC},  {8024, 0x508490, 0x5E589C}, {132, 0x5070B0, 0x5E5858},
}};

class RequestBuilderTest : public RequestManagerTest {
protected:
    struct Seen {
        std::uint32_t frame = 0, next = 0, handler = 0, state = 0, record = 0;
    };
    std::vector<Seen> seen;
    std::uint32_t refuse = 0;  // a kind whose constructor answers 0

    void SetUp() override {
        RequestManagerTest::SetUp();
        for (std::uint32_t i = 0; i < kKinds.size(); ++i) {
            f.stand_in(kKinds[i].constructor, 0, [this, i](TranslatedFixture& fx, const PcRaceCall& c) {
                const std::uint32_t frame = fx.u32(kTib);
                seen.push_back({frame, fx.u32(frame), fx.u32(frame + 4), fx.u32(frame + 8), fx.u32(frame + 12)});
                if (i + 1 == refuse) return 0u;
                fx.put32(c.ecx, kKinds[i].vtable);
                fx.put32(c.ecx + 8, i + 1);
                return c.ecx;
            });
        }
    }
};

TEST_F(RequestBuilderTest, BuildsTheKindsInOrderOwnedByTheRecord) {
    const std::uint32_t list = new_list(1);
    set_field(kObjectList, list);
    const auto r = f.run(kBuild, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 25u);
    EXPECT_EQ(r.removed, 0u);

    // Allocation then construction, kind by kind, each on its new block.
    std::vector<Logged> expected;
    const auto news = f.calls_to(kNew);
    ASSERT_EQ(news.size(), 24u + 24u);  // each object and its node
    for (std::uint32_t i = 0; i < kKinds.size(); ++i) {
        const std::uint32_t object = f.calls_to(kKinds[i].constructor).at(0).ecx;
        expected.push_back({kNew, kAnyEcx, {kKinds[i].size}});
        expected.push_back({kKinds[i].constructor, object, {}});
        expected.push_back({kNew, kAnyEcx, {12}});
        EXPECT_GE(heap.size_of(object), kKinds[i].size) << i + 1;
    }
    expect_log(expected);

    const auto objects = items(list);
    ASSERT_EQ(objects.size(), 24u);
    for (std::uint32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(f.u32(objects[i]), kKinds[i].vtable) << i + 1;
        EXPECT_EQ(f.u32(objects[i] + 4), kManager) << "owner of kind " << i + 1;
        EXPECT_EQ(f.u32(objects[i] + 8), i + 1);
    }
    EXPECT_EQ(field(kKind24Object), objects[23]);

    // During each constructor: the builder's frame heads the chain, with its
    // handler, the record address, and the state of the kind being built.
    ASSERT_EQ(seen.size(), 24u);
    for (std::uint32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(seen[i].frame, seen[0].frame);
        EXPECT_EQ(seen[i].next, kEndOfChain);
        EXPECT_EQ(seen[i].handler, kHandler);
        EXPECT_EQ(seen[i].state, i) << "kind " << i + 1;
        EXPECT_EQ(seen[i].record, kManager);
    }
    EXPECT_GE(seen[0].frame, kStackBase);
    EXPECT_EQ(f.u32(kTib), kEndOfChain) << "fs:[0] restored";
    EXPECT_EQ(f.u32(seen[0].frame + 8), 0xFFFFFFFFu) << "the state after the last kind";
}

TEST_F(RequestBuilderTest, AConstructorAnsweringNothingLeavesItsKindOut) {
    const std::uint32_t list = new_list(1);
    set_field(kObjectList, list);
    set_field(kKind24Object, 0x5555);
    refuse = 24;
    EXPECT_EQ(f.run(kBuild, kManager, {}).eax, 25u);
    const auto objects = items(list);
    ASSERT_EQ(objects.size(), 23u);
    EXPECT_EQ(f.u32(objects.back() + 8), 23u);
    EXPECT_EQ(field(kKind24Object), 0u);
}

TEST_F(RequestBuilderTest, WithoutAListNothingIsBuilt) {
    const auto r = f.run(kBuild, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(live().empty());
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
}

}  // namespace
}  // namespace velora::test
