// The record arrays: constructed arrays of the kind records and the 44-byte
// record inside an exception registration, zeroed arrays from malloc, and
// the two releasers that pass the caller's frame on.
#include <cstdint>
#include <set>
#include <vector>

#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kNew = 0x580C33, kFree = 0x580BC2, kHandler = 0x591F9B;
constexpr std::uint32_t kBlock = 0x00950000;

struct Constructed {
    std::uint32_t routine, size;
    std::int32_t kind;  // stamped at +0 by the element constructor; -1: the 44-byte record
    std::uint32_t tail_from, tail_to;  // the tail's bytes the constructor zeroes
};
const Constructed kConstructed[] = {
    {0x51F760, 128, 1, 0x70, 0x80},  {0x51F860, 136, 3, 0x70, 0x80},  {0x51F8F0, 120, 4, 0x70, 0x78},
    {0x51F970, 124, 5, 0x70, 0x7C},  {0x51F9F0, 124, 6, 0x70, 0x7C},  {0x51FA70, 128, 7, 0x70, 0x80},
    {0x51FC70, 128, 11, 0x74, 0x78}, {0x51FE00, 120, 14, 0x70, 0x74}, {0x51FE80, 120, 15, 0x70, 0x78},
    {0x51FF00, 132, 16, 0x70, 0x84}, {0x51FF90, 128, 17, 0x70, 0x80}, {0x520090, 128, 19, 0x70, 0x80},
    {0x520190, 120, 21, 0x70, 0x78}, {0x520210, 128, 22, 0x70, 0x80}, {0x520310, 120, 24, 0x70, 0x78},
    {0x5205A0, 44, -1, 0, 0},
};

// What an element constructor writes into element e: a kind record's head
// (its kind, variant, penalty rates, section entries and placement list 0,
// the two options 0xFFFF, the two traffic clears 1) and its tail's zeros
// (kind 24's points relative 1); the 44-byte record's words around the
// image's f32 at +24 (1.0 here) and its -1 at +20. Nothing else.
void element_writes(test_support::GuestWrites& w, const Constructed& c, std::uint32_t e) {
    if (c.kind < 0) {
        w.u32(e + 12, 0).u32(e + 16, 0).u32(e + 20, 0xFFFFFFFF).f32(e + 24, 1.0f);
        w.u32(e + 28, 0).u32(e + 32, 0).f32(e + 36, 0.0f).u32(e + 40, 0);
        return;
    }
    w.u32(e, static_cast<std::uint32_t>(c.kind)).u32(e + 4, 0).u32(e + 12, 0).u32(e + 0x58, 0).u32(e + 0x5C, 0);
    w.u16(e + 0x64, 0xFFFF).u16(e + 0x66, 0xFFFF).u32(e + 0x68, 1).u32(e + 0x6C, 1);
    w.bytes(e + c.tail_from, std::vector<std::uint8_t>(c.tail_to - c.tail_from, 0));
    if (c.kind == 24) w.u32(e + 0x74, 1);
}
struct Zeroed {
    std::uint32_t routine, size;
};
const Zeroed kZeroed[] = {{0x51F6B0, 20}, {0x51F6F0, 32}, {0x51F720, 24}, {0x520390, 116}, {0x5203C0, 12},
                          {0x5203F0, 120}, {0x520420, 52}, {0x520450, 40}, {0x520480, 76}, {0x5204B0, 8},
                          {0x5204E0, 44}, {0x520510, 16}, {0x520540, 68}, {0x520570, 72}};

class RecordArraysTest : public RequestManagerTest {
protected:
    std::uint32_t answer = kBlock;      // what the allocators give
    std::vector<std::uint32_t> asked;   // byte counts asked for
    bool registered = false;            // the registration stood during operator new

    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(kBlock, 0x1000);
        f.image32(0x62806C, {f32(1.0f)});
        f.stand_in(kNew, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            asked.push_back(c.args[0]);
            const std::uint32_t head = fx.u32(rm::kTib);
            registered = head != rm::kEndOfChain && fx.u32(head) == rm::kEndOfChain &&
                         fx.u32(head + 4) == kHandler && fx.u32(head + 8) == 0xFFFFFFFF;
            return answer;
        });
        f.drop_stand_in(rm::kMalloc);
        f.stand_in(rm::kMalloc, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            asked.push_back(c.args[0]);
            return answer;
        });
    }
    void fill(std::uint8_t v) { f.write(kBlock, std::vector<std::uint8_t>(0x1000, v)); }
};

TEST_F(RecordArraysTest, ConstructedArraysBuildEachElementInsideTheRegistration) {
    for (const Constructed& c : kConstructed) {
        // A block of other bytes, so every store of a zero shows and a byte
        // the constructors leave keeps its 0xA5.
        fill(0xA5);
        asked.clear();
        registered = false;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, 0, {3});
        EXPECT_EQ(r.eax, kBlock) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(asked, std::vector<std::uint32_t>{3 * c.size}) << std::hex << c.routine;
        EXPECT_TRUE(registered) << std::hex << c.routine;
        // The three elements, each as its constructor leaves it; nothing
        // past the third, the registration unlinked.
        test_support::GuestWrites wrote;
        for (std::uint32_t i = 0; i < 3; ++i) element_writes(wrote, c, kBlock + c.size * i);
        EXPECT_TRUE(diff.wrote(wrote)) << std::hex << c.routine;
    }
}

TEST_F(RecordArraysTest, ConstructedArraysWithNoElementsOrNoBlock) {
    for (const Constructed& c : {kConstructed[1], kConstructed[15]}) {
        // A block of other bytes: no constructor runs, nothing is written,
        // the registration unlinked.
        fill(0xA5);
        asked.clear();
        auto diff = test_support::GuestDiff::writable(f.memory);
        auto r = f.run(c.routine, 0, {0});
        EXPECT_EQ(r.eax, kBlock);
        EXPECT_EQ(asked, std::vector<std::uint32_t>{0});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no constructor ran";
        r = f.run(c.routine, 0, {0xFFFFFFFF});
        EXPECT_EQ(r.eax, kBlock);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a count below 1";
        answer = 0;
        r = f.run(c.routine, 0, {3});
        EXPECT_EQ(r.eax, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no block";
        answer = kBlock;
    }
    // The byte count wraps in 32 bits: 2^31 kind-3 records ask for 0 bytes.
    asked.clear();
    answer = 0;
    f.run(0x51F860, 0, {0x80000000});
    EXPECT_EQ(asked, std::vector<std::uint32_t>{0});
}

TEST_F(RecordArraysTest, ZeroedArraysFillTheirBlockAndNothingAfter) {
    for (const Zeroed& z : kZeroed) {
        fill(0xAA);
        asked.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(z.routine, 0, {2});
        EXPECT_EQ(r.eax, kBlock);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(asked, std::vector<std::uint32_t>{2 * z.size}) << std::hex << z.routine;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kBlock, std::vector<std::uint8_t>(2 * z.size, 0))))
            << std::hex << z.routine;
    }
    // malloc's 0 is answered without a fill; a wrapped count fills nothing.
    fill(0xAA);
    answer = 0;
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x520390, 0, {2}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    answer = kBlock;
    asked.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x51F6B0, 0, {0x40000000}).eax, kBlock);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(RecordArraysTest, ReleasersHandTheCallersArgumentOn) {
    std::vector<std::uint32_t> freed;
    f.stand_in(kFree, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        freed.push_back(c.args[0]);
        return 0x11u;
    });
    f.drop_stand_in(rm::kDelete);
    f.stand_in(rm::kDelete, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        freed.push_back(c.args[0] | 1);
        return 0x22u;
    });
    auto r = f.run(0x51F6E0, 0, {0x1230});
    EXPECT_EQ(r.eax, 0x11u);
    EXPECT_EQ(r.removed, 0u);
    r = f.run(0x51F750, 0, {0x4560});
    EXPECT_EQ(r.eax, 0x22u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(freed, (std::vector<std::uint32_t>{0x1230, 0x4561}));
}

// Through the runtime's own heap: the releaser frees what the array took,
// as a direct free would.
TEST_F(RecordArraysTest, ReleaserFreesLikeADirectFree) {
    f.drop_stand_in(rm::kMalloc);
    const auto crt = [this](TranslatedFixture& fx, const PcRaceCall& c) {
        std::uint32_t r = 0;
        platform::translated_crt_call(fx.memory, heap, c, r);
        return r;
    };
    f.stand_in(rm::kMalloc, 0, crt);
    f.stand_in(kFree, 0, crt);
    const std::set<std::uint32_t> before = live();
    const std::uint32_t block = f.run(0x520390, 0, {4}).eax;
    ASSERT_NE(block, 0u);
    EXPECT_EQ(live().size(), before.size() + 1);
    f.run(0x51F6E0, 0, {block});
    EXPECT_EQ(live(), before);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
