// The race event object builder over the kinds' own factories: the objects
// of kinds 1 to 24 in list order, owned by the record, kind 16's frame
// linked on top of the builder's, and a kind whose allocation fails left out.
#include "race_event_fixture.h"
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;
using revt::kKinds;

constexpr std::uint32_t kBuild = 0x482340, kHandler = 0x58FDE8, kSetUpsFirstCall = 0x49A650;

class RequestBuilderTest : public RequestManagerTest {
protected:
    struct Seen {
        std::uint32_t frame = 0, next = 0, handler = 0, state = 0;
    };
    std::vector<Seen> at_set_up;  // fs:[0] and the frames under it as kind 16's set-up finds them
    std::uint32_t refuse_size = 0;  // an allocation size operator new refuses

    void SetUp() override {
        RequestManagerTest::SetUp();
        revt::place_vtables(f);
        f.stand_in(revt::kArrayMake, 20);
        // Kind 16's set-up runs in the set: its first call, the empty base
        // method, sees the frames it runs under.
        f.stand_in(kSetUpsFirstCall, 0, [this](TranslatedFixture& fx, const PcRaceCall&) {
            for (std::uint32_t frame = fx.u32(kTib); frame != kEndOfChain; frame = fx.u32(frame))
                at_set_up.push_back({frame, fx.u32(frame), fx.u32(frame + 4), fx.u32(frame + 8)});
            return 0u;
        });
        f.stand_in(kNew, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            if (c.args[0] == refuse_size) return 0u;
            std::uint32_t r = 0;
            platform::translated_crt_call(fx.memory, heap, c, r);
            return r;
        });
    }
};

TEST_F(RequestBuilderTest, BuildsKindsOneToTwentyFourOwnedByTheRecord) {
    const std::uint32_t list = new_list(1);
    set_field(kObjectList, list);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(kBuild, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 25u);
    EXPECT_EQ(r.removed, 0u);

    const auto objects = items(list);
    ASSERT_EQ(objects.size(), 24u);
    // The whole difference, every block the call allocated found from the
    // list it built: the list's first, last and cursor; each node's item and
    // owns word, and its next (the last one's 0, as the heap gave it); each
    // object's class, owner and kind, kind 24's target -1 as its
    // constructor leaves it; the record's kind-24 word. Kind 16's set-up
    // writes its own body past its three words (its UI resource array and
    // frames, checked by its own rows): only there may other bytes change.
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t n = f.u32(list + kListFirst); n != 0 && nodes.size() < 25; n = f.u32(n + 4)) nodes.push_back(n);
    ASSERT_EQ(nodes.size(), 24u);
    test_support::GuestWrites w;
    w.u32(list + kListFirst, nodes[0]).u32(list + kListLast, nodes[23]).u32(list + kListCursor, nodes[0]);
    for (std::uint32_t i = 0; i < 24; ++i) {
        w.u32(nodes[i], objects[i]).u32(nodes[i] + 8, 1);
        if (i + 1 < 24) w.u32(nodes[i] + 4, nodes[i + 1]);
        w.u32(objects[i], kKinds[i].vtable).u32(objects[i] + 4, kManager).u32(objects[i] + 8, i + 1);
    }
    w.u32(objects[23] + 0x10, 0xFFFFFFFF).u32(rm::field(kKind24Object), objects[23]);
    const std::uint32_t body16 = objects[15] + 12, end16 = objects[15] + kKinds[15].size;
    std::size_t in_body16 = 0;
    for (const auto& [at, v] : diff.changed()) {
        if (at >= body16 && at < end16) {
            ++in_body16;
            continue;
        }
        const auto stated = w.by_byte().find(at);
        EXPECT_TRUE(stated != w.by_byte().end() && stated->second == v) << std::hex << at << " holds " << int(v);
    }
    for (const auto& [at, v] : w.by_byte()) EXPECT_EQ(f.u8(at), v) << std::hex << at;
    EXPECT_GT(in_body16, 0u) << "kind 16's set-up ran";
    for (std::uint32_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(f.u32(objects[i]), kKinds[i].vtable);
        EXPECT_EQ(f.u32(objects[i] + 4), kManager) << "owner";
        EXPECT_EQ(f.u32(objects[i] + 8), i + 1);
        EXPECT_GE(heap.size_of(objects[i]), kKinds[i].size);
    }
    EXPECT_EQ(field(kKind24Object), objects[23]);

    // Each object's allocation, then its node's; kind 16 alone calls out.
    std::vector<Logged> expected;
    for (std::uint32_t i = 0; i < 24; ++i) {
        expected.push_back({kNew, kAnyEcx, {kKinds[i].size}});
        if (i + 1 == 16) {
            expected.push_back({revt::kArrayMake, kAnyEcx,
                                {objects[i] + 0x1208, 160, 10, revt::kUiMake, revt::kUiReset}});
            expected.push_back({kSetUpsFirstCall, kAnyEcx, {}});
        }
        expected.push_back({kNew, kAnyEcx, {12}});
    }
    expect_log(expected);

    // Kind 16's frame heads the chain, on top of the builder's frame for
    // the 16th kind.
    ASSERT_EQ(at_set_up.size(), 2u);
    EXPECT_EQ(at_set_up[0].handler, revt::kKind16Handler);
    EXPECT_EQ(at_set_up[0].state, 1u);
    EXPECT_EQ(at_set_up[1].handler, kHandler);
    EXPECT_EQ(at_set_up[1].state, 15u);
    EXPECT_LT(at_set_up[0].frame, at_set_up[1].frame);
    EXPECT_EQ(f.u32(kTib), kEndOfChain) << "fs:[0] restored";
}

TEST_F(RequestBuilderTest, AKindWithoutAnAllocationIsLeftOut) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t kind24_object_is_last;  // 1: the record's kind-24 word is the last object
    };
    for (const Case c : {Case{24, 0}, Case{16, 1}, Case{9, 1}}) {
        SCOPED_TRACE(c.kind);
        f.calls.clear();
        refuse_size = kKinds[c.kind - 1].size;
        const std::uint32_t list = new_list(1);
        set_field(kObjectList, list);
        set_field(kKind24Object, 0x5555);
        EXPECT_EQ(f.run(kBuild, kManager, {}).eax, 25u);
        const auto objects = items(list);
        ASSERT_EQ(objects.size(), 23u);
        std::vector<std::uint32_t> kinds;
        for (const std::uint32_t o : objects) kinds.push_back(f.u32(o + 8));
        std::vector<std::uint32_t> want;
        for (std::uint32_t k = 1; k <= 24; ++k)
            if (k != c.kind) want.push_back(k);
        EXPECT_EQ(kinds, want);
        EXPECT_EQ(field(kKind24Object), c.kind24_object_is_last ? objects.back() : 0u);
        if (c.kind == 16) { EXPECT_TRUE(f.calls_to(kSetUpsFirstCall).empty()); }
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
    }
}

TEST_F(RequestBuilderTest, WithoutAListNothingIsBuilt) {
    set_field(kKind24Object, 0x5555);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(kBuild, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(live().empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the kind-24 word and fs:[0] as they were";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
