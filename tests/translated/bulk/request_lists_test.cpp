// The request manager's pointer lists, its small accessors and its entry
// stubs: what each stub passes on, with ECX set to the record whatever the
// caller left there, and the bytes each removes.
#include "bridge/fresh_blocks.h"
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kJunkEcx = 0x0BADECC0;
// Deleting destructors with a second-list line of 4 bytes, standing for the
// destroy slots of two item classes.
constexpr std::uint32_t kDestroyA = 0x55C6F0, kDestroyB = 0x5235A0;
constexpr std::uint32_t kVtables = 0x0C100000;  // vtable A at +0, B at +0x10
constexpr std::uint32_t kAppend = 0x4820B0, kClearFree = 0x482920, kClearDelete = 0x482980;

using test_support::GuestDiff;
using test_support::GuestWrites;

// The heap's fresh blocks hold a pattern while it lives, and the block an
// append will take holds it before the call, so that a node word the
// append leaves unwritten shows and the allocation's own fill changes
// nothing.
constexpr std::uint8_t kFresh = 0xA5;
class FreshBlocks {
public:
    FreshBlocks() : was_(platform::fresh_block_fill()) { platform::set_fresh_block_fill(kFresh); }
    ~FreshBlocks() { platform::set_fresh_block_fill(was_); }
    FreshBlocks(const FreshBlocks&) = delete;
    FreshBlocks& operator=(const FreshBlocks&) = delete;

private:
    std::uint8_t was_;
};

// A new node's writes: its item, next and owns words.
GuestWrites& new_node(GuestWrites& w, std::uint32_t node, std::uint32_t item, std::uint32_t owns) {
    return w.u32(node, item).u32(node + 4, 0).u32(node + 8, owns);
}

class RequestListsTest : public RequestManagerTest {
protected:
    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(kVtables, 0x20);
        f.put32(kVtables, kDestroyA);
        f.put32(kVtables + 0x10, kDestroyB);
        for (const std::uint32_t d : {kDestroyA, kDestroyB}) f.stand_in(d, 4);
    }
    // An item on the heap with a vtable.
    std::uint32_t item(std::uint32_t vtable) {
        const std::uint32_t a = heap.alloc(16);
        f.put32(a, vtable);
        return a;
    }
    // Fills the block the heap hands out next for `n` bytes with the fresh
    // pattern.
    void fill_block_to_come(std::uint32_t n) {
        const std::uint32_t at = heap.alloc(n);
        heap.free(at);
        for (std::uint32_t i = 0; i < TranslatedFixture::block_size(n); ++i) f.put8(at + i, kFresh);
    }
    std::uint32_t append(std::uint32_t list, std::uint32_t it) {
        const auto r = f.run(kAppend, list, {it});
        EXPECT_EQ(r.removed, 4u);
        return r.eax;
    }
};

// Each append's whole difference: the node the call allocated (its address
// the call's answer) and the list's words that link it.
TEST_F(RequestListsTest, AppendLinksNodesAndCopiesTheOwnsFlag) {
    const std::uint32_t list = new_list(7);
    f.put32(list + kListLast, 0xDEAD);  // stale: the first append replaces it
    const FreshBlocks fresh;
    fill_block_to_come(12);
    const auto first = GuestDiff::writable(f.memory);
    const std::uint32_t n1 = append(list, 0x1111);
    EXPECT_EQ(heap.size_of(n1), 16u);  // 12 bytes from operator new
    GuestWrites w1;
    new_node(w1, n1, 0x1111, 7).u32(list + kListFirst, n1).u32(list + kListLast, n1).u32(list + kListCursor, n1);
    EXPECT_TRUE(first.wrote(w1));

    f.put32(list + kListOwns, 0);  // a node keeps the flag the list had when it was made
    fill_block_to_come(12);
    const auto second = GuestDiff::writable(f.memory);
    const std::uint32_t n2 = append(list, 0x2222);
    EXPECT_EQ(heap.size_of(n2), 16u);
    GuestWrites w2;
    EXPECT_TRUE(second.wrote(new_node(w2, n2, 0x2222, 0).u32(n1 + 4, n2).u32(list + kListLast, n2)))
        << "the first node and the list's first and cursor kept";
    EXPECT_EQ(items(list), (std::vector<std::uint32_t>{0x1111, 0x2222}));
    expect_log({{kNew, kAnyEcx, {12}}, {kNew, kAnyEcx, {12}}});
}

TEST_F(RequestListsTest, ClearWithFreeFreesOwnedItemsAndEveryNode) {
    struct Case {
        const char* what;
        std::uint32_t owns;
        bool items_freed;
    } cases[] = {{"owning", 1, true}, {"not owning", 0, false}};
    for (const Case& c : cases) {
        const std::uint32_t list = new_list(c.owns);
        const std::uint32_t a = item(0), b = item(0);
        append(list, a);
        append(list, 0);  // an empty item is not freed
        append(list, b);
        const std::uint32_t cursor = f.u32(f.u32(list + kListFirst) + 4);
        f.put32(list + kListCursor, cursor);
        f.calls.clear();
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t n = f.u32(list + kListFirst); n != 0; n = f.u32(n + 4)) nodes.push_back(n);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(kClearFree, list, {}, 0x5555);
        EXPECT_EQ(r.eax, 0u) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        // Each node's item cleared before its free (the empty one's was 0
        // already), the list emptied, its cursor kept; a freed block keeps
        // its other bytes.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(nodes[0], 0)
                                   .u32(nodes[2], 0)
                                   .u32(list + kListFirst, 0)
                                   .u32(list + kListLast, 0)))
            << c.what;
        EXPECT_EQ(heap.size_of(a) == 0, c.items_freed) << c.what;
        EXPECT_EQ(heap.size_of(b) == 0, c.items_freed) << c.what;
        EXPECT_EQ(live(), (c.items_freed ? std::set<std::uint32_t>{list} : std::set<std::uint32_t>{list, a, b}))
            << c.what << ": every node is freed";
        EXPECT_EQ(f.calls_to(kFree).size(), c.items_freed ? 5u : 3u) << c.what;
        EXPECT_TRUE(f.calls_to(kDestroyA).empty());
        heap.free(a), heap.free(b), heap.free(list);
    }
    // An empty list: the stale last node is forgotten, nothing is called.
    const std::uint32_t list = new_list(1);
    f.put32(list + kListLast, 0x1234);
    f.calls.clear();
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kClearFree, list, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(list + kListLast, 0)));
    EXPECT_TRUE(f.calls.empty());
}

// A list whose last node points back to the first: both clears are refused
// before they free a node or an item.
TEST_F(RequestListsTest, ClearsRefuseAListThatMeetsItself) {
    for (const std::uint32_t routine : {kClearFree, kClearDelete}) {
        const std::uint32_t list = new_list(1);
        const std::uint32_t a = item(kVtables);
        append(list, a);
        append(list, 0);
        f.put32(f.u32(list + kListLast) + 4, f.u32(list + kListFirst));
        f.calls.clear();
        const auto diff = GuestDiff::writable(f.memory);
        try {
            f.run(routine, list, {});
            ADD_FAILURE() << "a list that meets itself was cleared";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(diff.wrote(GuestWrites())) << std::hex << routine << ": no node's item or link, no list word";
        EXPECT_TRUE(f.calls.empty()) << std::hex << routine;
    }
}

TEST_F(RequestListsTest, ClearWithDeleteCallsEachOwnedItemsDestroySlotBeforeFreeingItsNode) {
    const std::uint32_t list = new_list(1);
    const std::uint32_t a = item(kVtables), b = item(kVtables + 0x10);
    const std::uint32_t na = append(list, a), nb = append(list, b);
    f.calls.clear();
    const auto diff = GuestDiff::writable(f.memory);
    const auto r = f.run(kClearDelete, list, {}, 0x5555);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kDestroyA, a, {1}}, {kFree, kAnyEcx, {na}}, {kDestroyB, b, {1}}, {kFree, kAnyEcx, {nb}}});
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u32(na, 0).u32(nb, 0).u32(list + kListFirst, 0).u32(list + kListLast, 0)));

    // Not owning: the items survive, their slots are not called; the node
    // forgets its item all the same.
    const std::uint32_t kept = new_list(0);
    const std::uint32_t nk = append(kept, a);
    f.calls.clear();
    const auto kept_diff = GuestDiff::writable(f.memory);
    f.run(kClearDelete, kept, {});
    expect_log({{kFree, kAnyEcx, {}}});
    EXPECT_TRUE(kept_diff.wrote(
        GuestWrites().u32(nk, 0).u32(kept + kListFirst, 0).u32(kept + kListLast, 0)));
}

TEST_F(RequestListsTest, SmallAccessors) {
    // Each call's whole difference: the word it stores, or nothing.
    // The mode word, directly and through its stub.
    auto diff = GuestDiff::writable(f.memory);
    auto r = f.run(0x481640, kManager, {0x4242}, 0);
    EXPECT_EQ(r.eax, 0x4242u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(rm::field(kModeWord), 0x4242)));
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C2B0, kJunkEcx, {0x77});
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(rm::field(kModeWord), 0x77)));

    // The +0x5808 getter and its stub.
    set_field(0x5808, 0xABCD);
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x481760, kManager, {});
    EXPECT_EQ(r.eax, 0xABCDu);
    EXPECT_EQ(r.removed, 0u);
    r = f.run(0x46C440, kJunkEcx, {});
    EXPECT_EQ(r.eax, 0xABCDu);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the getters write nothing";

    // The screens' word: each call answers the value it replaces, ECX the new one.
    f.block(0x819600, 0x40);
    f.put32(0x819634, 9);
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x482E70, kJunkEcx, {0xA});
    EXPECT_EQ(r.eax, 9u);
    EXPECT_EQ(r.ecx, 0xAu);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x819634, 0xA)));
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x482E70, kJunkEcx, {0xB});
    EXPECT_EQ(r.eax, 0xAu);
    EXPECT_EQ(r.ecx, 0xBu);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x819634, 0xB)));

    // The request latch: the constant 1, whatever the caller pushed.
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C370, kJunkEcx, {0});
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x800A64, 1)));
    EXPECT_EQ(r.removed, 0u);

    // The course data words: EAX the fifth, ECX the third, EDX the fourth.
    f.block(0x0C000000, 0x20);
    for (std::uint32_t i = 0; i < 5; ++i) f.put32(0x0C000000 + 4 * i, 0x100 + i);
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C280, kJunkEcx, {0x0C000000});
    EXPECT_EQ(r.eax, 0x104u);
    EXPECT_EQ(r.ecx, 0x102u);
    EXPECT_EQ(r.edx, 0x103u);
    EXPECT_EQ(r.removed, 0u);
    const std::uint32_t fields[] = {kCourseIndex, kCategoryEnabled, kCourseOption, kCategoryIndex, kCourseExtra};
    GuestWrites words;
    for (std::uint32_t i = 0; i < 5; ++i) words.u32(rm::field(fields[i]), 0x100 + i);
    EXPECT_TRUE(diff.wrote(words));
    EXPECT_TRUE(f.calls.empty());
}

// Each stub reaches its method with the record in ECX whatever the caller
// left there, and removes what the stub's line says.
TEST_F(RequestListsTest, StubsReachTheirMethodsOnTheRecord) {
    place_page();
    f.image32(0x5B44EC, {0x80AA, 0x80BB, 0x80CC, 0x80DD});
    f.image32(0x62812C, {f32(0.001f)});
    f.image32(0x62806C, {f32(1.0f)});
    f.stand_in(0x4278C0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x77u; });
    f.stand_in(0x4AF500, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        platform::pc_answer_st0(c, 2000.0);
        return c.eax;
    });
    f.stand_in(0x448990, 0);

    // Each call's whole difference. 0x46C1F0: the reset with flag 0 (its
    // clock started from the timer, the words it sets apart from 0; those
    // it clears are 0 already); answers 0.
    auto diff = GuestDiff::writable(f.memory);
    auto r = f.run(0x46C1F0, kJunkEcx, {0x1234}, 0x99);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(rm::field(kTimePrevious), 2.0f)
                               .f32(rm::field(kTimeNow), 2.0f)
                               .f32(rm::field(kTimeDelta), 0.001f)
                               .u32(rm::field(0x3A08), 1)
                               .u32(rm::field(0x7648), 410)
                               .f32(rm::field(0x7614), 1.0f)
                               .f32(rm::field(0x764C), 1.0f)));

    // 0x46C260: the bank unload, answering the last unload's result.
    f.put8(rm::field(kBanks), 0x8A), f.put8(rm::field(kBanks) + 1, 0x81);
    set_field(kAmbientBank, 2);
    f.calls.clear();
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C260, kJunkEcx, {});
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{0x4278C0, kAnyEcx, {0x818A}}, {0x4278C0, kAnyEcx, {0x80CC}}});
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(rm::field(kBanks), 0).u8(rm::field(kBanks) + 1, 0)))
        << "both banks forgotten; the count and state 0 already";

    // 0x46C4C0: the frontend resource release.
    f.put32(kResourceIds + 4 * 3, 612);
    set_field(kResourceWanted + 4 * 3, 1);
    set_field(kResourceState, 2);
    f.calls.clear();
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C4C0, kJunkEcx, {});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{0x448990, kAnyEcx, {612}}});
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u32(rm::field(kResourceWanted + 4 * 3), 0).u32(rm::field(kResourceState), 0)));

    // 0x46C2C0: the file drop, which removes its word (the file's data and
    // block 0 already).
    set_field(kScriptFile + 8, 3);
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C2C0, kJunkEcx, {1});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(rm::field(kScriptFile + 8), 1)));

    // 0x46C250: the bank loader's step (no request list: done at once; its
    // first bank 0 already).
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C250, kJunkEcx, {}, 0x99);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(rm::field(kBankState), 2)));

    // 0x46C240: the stage script load (loaded already: 1, nothing done).
    set_field(kScriptFile + 8, 3);
    f.calls.clear();
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C240, kJunkEcx, {0x1234});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(GuestWrites()));

    // 0x46C230: the release, which ends in the bank unload.
    set_field(kModeWord, 5);
    f.stand_in(0x44BF10, 0);
    f.stand_in(0x465250, 0);
    f.block(0x84D900, 0x80);
    f.calls.clear();
    diff = GuestDiff::writable(f.memory);
    r = f.run(0x46C230, kJunkEcx, {0x1234}, 0x99);
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    // Both files marked empty, the mode word and the bank state cleared
    // (no list, block or bank to let go).
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(rm::field(kCourseFile + 8), 1)
                               .u32(rm::field(kScriptFile + 8), 1)
                               .u32(rm::field(kModeWord), 0)
                               .u32(rm::field(kBankState), 0)));
    EXPECT_EQ(f.calls_to(0x465250).front().ecx, kManager + 0x5828);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
