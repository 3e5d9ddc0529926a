// The request manager's pointer lists, its small accessors and its entry
// stubs: what each stub passes on, with ECX set to the record whatever the
// caller left there, and the bytes each removes.
#include "request_manager_fixture.h"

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
    std::uint32_t append(std::uint32_t list, std::uint32_t it) {
        const auto r = f.run(kAppend, list, {it});
        EXPECT_EQ(r.removed, 4u);
        return r.eax;
    }
};

TEST_F(RequestListsTest, AppendLinksNodesAndCopiesTheOwnsFlag) {
    const std::uint32_t list = new_list(7);
    f.put32(list + kListLast, 0xDEAD);  // stale: the first append replaces it
    const std::uint32_t n1 = append(list, 0x1111);
    EXPECT_EQ(heap.size_of(n1), 16u);  // 12 bytes from operator new
    EXPECT_EQ(f.u32(n1), 0x1111u);
    EXPECT_EQ(f.u32(n1 + 4), 0u);
    EXPECT_EQ(f.u32(n1 + 8), 7u);
    for (const std::uint32_t o : {kListFirst, kListLast, kListCursor}) EXPECT_EQ(f.u32(list + o), n1) << o;

    f.put32(list + kListOwns, 0);  // a node keeps the flag the list had when it was made
    const std::uint32_t n2 = append(list, 0x2222);
    EXPECT_EQ(f.u32(n1 + 4), n2);
    EXPECT_EQ(f.u32(n2 + 4), 0u);
    EXPECT_EQ(f.u32(n2 + 8), 0u);
    EXPECT_EQ(f.u32(n1 + 8), 7u);
    EXPECT_EQ(f.u32(list + kListFirst), n1);
    EXPECT_EQ(f.u32(list + kListLast), n2);
    EXPECT_EQ(f.u32(list + kListCursor), n1);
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
        const auto r = f.run(kClearFree, list, {}, 0x5555);
        EXPECT_EQ(r.eax, 0u) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(f.u32(list + kListFirst), 0u) << c.what;
        EXPECT_EQ(f.u32(list + kListLast), 0u) << c.what;
        EXPECT_EQ(f.u32(list + kListCursor), cursor) << c.what;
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
    EXPECT_EQ(f.run(kClearFree, list, {}).eax, 0u);
    EXPECT_EQ(f.u32(list + kListLast), 0u);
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
        const std::uint32_t first = f.u32(list + kListFirst);
        f.calls.clear();
    try {
        f.run(routine, list, {});
        ADD_FAILURE() << "a list that meets itself was cleared";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
        EXPECT_EQ(f.u32(list + kListFirst), first) << std::hex << routine;
        EXPECT_EQ(f.u32(first), a) << std::hex << routine;
        EXPECT_TRUE(f.calls.empty()) << std::hex << routine;
    }
}

TEST_F(RequestListsTest, ClearWithDeleteCallsEachOwnedItemsDestroySlotBeforeFreeingItsNode) {
    const std::uint32_t list = new_list(1);
    const std::uint32_t a = item(kVtables), b = item(kVtables + 0x10);
    const std::uint32_t na = append(list, a), nb = append(list, b);
    f.calls.clear();
    const auto r = f.run(kClearDelete, list, {}, 0x5555);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kDestroyA, a, {1}}, {kFree, kAnyEcx, {na}}, {kDestroyB, b, {1}}, {kFree, kAnyEcx, {nb}}});
    EXPECT_EQ(f.u32(list + kListFirst), 0u);
    EXPECT_EQ(f.u32(list + kListLast), 0u);

    // Not owning: the items survive, their slots are not called.
    const std::uint32_t kept = new_list(0);
    append(kept, a);
    f.calls.clear();
    f.run(kClearDelete, kept, {});
    expect_log({{kFree, kAnyEcx, {}}});
}

TEST_F(RequestListsTest, SmallAccessors) {
    // The mode word, directly and through its stub.
    auto r = f.run(0x481640, kManager, {0x4242}, 0);
    EXPECT_EQ(r.eax, 0x4242u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(field(kModeWord), 0x4242u);
    r = f.run(0x46C2B0, kJunkEcx, {0x77});
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(field(kModeWord), 0x77u);

    // The +0x5808 getter and its stub.
    set_field(0x5808, 0xABCD);
    r = f.run(0x481760, kManager, {});
    EXPECT_EQ(r.eax, 0xABCDu);
    EXPECT_EQ(r.removed, 0u);
    r = f.run(0x46C440, kJunkEcx, {});
    EXPECT_EQ(r.eax, 0xABCDu);
    EXPECT_EQ(r.removed, 0u);

    // The screens' word: each call answers the value it replaces, ECX the new one.
    f.block(0x819600, 0x40);
    f.put32(0x819634, 9);
    r = f.run(0x482E70, kJunkEcx, {0xA});
    EXPECT_EQ(r.eax, 9u);
    EXPECT_EQ(r.ecx, 0xAu);
    r = f.run(0x482E70, kJunkEcx, {0xB});
    EXPECT_EQ(r.eax, 0xAu);
    EXPECT_EQ(r.ecx, 0xBu);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(0x819634), 0xBu);

    // The request latch: the constant 1, whatever the caller pushed.
    r = f.run(0x46C370, kJunkEcx, {0});
    EXPECT_EQ(f.u32(0x800A64), 1u);
    EXPECT_EQ(r.removed, 0u);

    // The course data words: EAX the fifth, ECX the third, EDX the fourth.
    f.block(0x0C000000, 0x20);
    for (std::uint32_t i = 0; i < 5; ++i) f.put32(0x0C000000 + 4 * i, 0x100 + i);
    r = f.run(0x46C280, kJunkEcx, {0x0C000000});
    EXPECT_EQ(r.eax, 0x104u);
    EXPECT_EQ(r.ecx, 0x102u);
    EXPECT_EQ(r.edx, 0x103u);
    EXPECT_EQ(r.removed, 0u);
    const std::uint32_t fields[] = {kCourseIndex, kCategoryEnabled, kCourseOption, kCategoryIndex, kCourseExtra};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(field(fields[i]), 0x100 + i) << i;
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

    // 0x46C1F0: the reset with flag 0; answers 0.
    auto r = f.run(0x46C1F0, kJunkEcx, {0x1234}, 0x99);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(fl(rm::field(kTimeNow)), 2.0f);
    EXPECT_EQ(field(0x7648), 410u);

    // 0x46C260: the bank unload, answering the last unload's result.
    f.put8(rm::field(kBanks), 0x8A), f.put8(rm::field(kBanks) + 1, 0x81);
    set_field(kAmbientBank, 2);
    f.calls.clear();
    r = f.run(0x46C260, kJunkEcx, {});
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{0x4278C0, kAnyEcx, {0x818A}}, {0x4278C0, kAnyEcx, {0x80CC}}});

    // 0x46C4C0: the frontend resource release.
    f.put32(kResourceIds + 4 * 3, 612);
    set_field(kResourceWanted + 4 * 3, 1);
    set_field(kResourceState, 2);
    f.calls.clear();
    r = f.run(0x46C4C0, kJunkEcx, {});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{0x448990, kAnyEcx, {612}}});
    EXPECT_EQ(field(kResourceState), 0u);

    // 0x46C2C0: the file drop, which removes its word.
    set_field(kScriptFile + 8, 3);
    r = f.run(0x46C2C0, kJunkEcx, {1});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(field(kScriptFile + 8), 1u);

    // 0x46C250: the bank loader's step (no request list: done at once).
    r = f.run(0x46C250, kJunkEcx, {}, 0x99);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(field(kBankState), 2u);

    // 0x46C240: the stage script load (loaded already: 1, nothing done).
    set_field(kScriptFile + 8, 3);
    f.calls.clear();
    r = f.run(0x46C240, kJunkEcx, {0x1234});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());

    // 0x46C230: the release, which ends in the bank unload.
    set_field(kModeWord, 5);
    f.stand_in(0x44BF10, 0);
    f.stand_in(0x465250, 0);
    f.block(0x84D900, 0x80);
    f.calls.clear();
    r = f.run(0x46C230, kJunkEcx, {0x1234}, 0x99);
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(field(kModeWord), 0u);
    EXPECT_EQ(f.calls_to(0x465250).front().ecx, kManager + 0x5828);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
