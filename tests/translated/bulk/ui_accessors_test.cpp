// The save buffer write, the stream read and the allocation hooks, the input
// setting byte, the LAN room's ready marks, the current slot set's words,
// the object table's order, the ghost state words and the input device base
// teardown.
#include <bit>

#include "race_setup_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// ---- Save buffer write -------------------------------------------------------------

constexpr std::uint32_t kRecord = 0x0B000000, kBuffer = 0x0B001000, kSource = 0x0B002000;

// The record keeps the buffer's address at 0x130, its size at 0x134 and the written flag at 0x138.
// The source bytes count up from 1, so a shifted copy differs from the expected one.
class SaveBufferTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kRecord, 0x140);
        f.block(kBuffer, 0x100);
        f.block(kSource, 0x100);
        f.put32(kRecord + 0x130, kBuffer);
        // The size given is 100 while 0x100 bytes are mapped, so a write past the stated end shows
        // up in the memory difference instead of faulting.
        f.put32(kRecord + 0x134, 100);
        for (std::uint32_t i = 0; i < 0x100; ++i) f.put8(kSource + i, static_cast<std::uint8_t>(i + 1));
    }
};

// A write is accepted when the offset is not negative and offset plus count stays below the size:
// 90 + 7 = 97 passes, while 0 + 100 is refused although it would just fit. The sign of the offset
// counts even when there is nothing to copy.
TEST_F(SaveBufferTest, WritesInsideTheBufferOnly) {
    struct Case {
        const char* what;
        std::uint32_t count, offset;
        bool written;
    } cases[] = {
        {"99 bytes at 0", 99, 0, true},
        {"100 bytes at 0: ends at the end", 100, 0, false},
        {"7 bytes at 90", 7, 90, true},
        {"0 bytes inside", 0, 50, true},
        {"negative offset", 1, 0xFFFFFFFF, false},
        {"negative offset, no bytes", 0, 0x80000000, false},
    };
    for (const Case& c : cases) {
        // The refill wipes the previous case's copy. The largest byte copied is 99, so 0xEE cannot
        // be mistaken for source data.
        f.write(kBuffer, std::vector<std::uint8_t>(0x100, 0xEE));
        f.put8(kRecord + 0x138, 0);
        f.write(kRecord + 0x139, {0xA5, 0xA5, 0xA5});  // beside the written flag
        // The arguments are split: the offset goes in EDX, the count in ECX, the record in EAX and
        // only the source on the stack, which is why the routine removes 4 bytes.
        f.registers.edx = c.offset;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x423100, c.count, {kSource}, kRecord);
        EXPECT_EQ(r.removed, 4u) << c.what;
        // The answer is in AL alone; the upper three bytes still hold those of the record's
        // address.
        EXPECT_EQ(r.eax & 0xFFFFFF00u, kRecord & 0xFFFFFF00u) << c.what;
        EXPECT_EQ(r.eax & 0xFF, c.written ? 1u : 0u) << c.what;
        // ECX runs down to zero when the copy is made and keeps the count on a refusal, while EDX
        // ends as the count or stays the offset.
        EXPECT_EQ(r.ecx, c.written ? 0u : c.count) << c.what;
        EXPECT_EQ(r.edx, c.written ? c.count : c.offset) << c.what;
        // Written: the source's bytes at the offset and the written flag;
        // refused: nothing.
        test_support::GuestWrites w;
        if (c.written) {
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t i = 0; i < c.count; ++i) bytes.push_back(static_cast<std::uint8_t>(i + 1));
            // A write of no bytes leaves the buffer as it was but still raises the flag, so only
            // the buffer part is conditional.
            if (!bytes.empty()) w.bytes(kBuffer + c.offset, bytes);
            w.u8(kRecord + 0x138, 1);
        }
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

// ---- Stream read and allocation hooks -----------------------------------------------

constexpr std::uint32_t kHandle = 0x0B100000, kStream = 0x0B100010, kMethods = 0x0B100100, kRead = 0x4C1230;
// The addresses stored in the two hook words at 0x753D2C and 0x753D30, through which the
// allocation routines call.
constexpr std::uint32_t kAlloc = 0x4C2000, kReleaseFn = 0x4C2100;

// A handle's first word points to the stream. The stream has its position at 4, a running counter
// at 8, the end mark at 0x10 and its method table at 0x2C, whose word at offset 8 is the read
// method.
class StreamTest : public RaceSetupTest {
protected:
    std::uint32_t answer = 0;
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kHandle, 0x200);
        f.put32(kHandle, kStream);
        f.put32(kStream + 0x2C, kMethods);
        f.put32(kMethods + 8, kRead);
        f.put32(kStream + 4, 40);
        f.put32(kStream + 8, 1000);
        f.put32(kStream + 0x10, 45);
        f.stand_in(kRead, 0, [this](TranslatedFixture&, const PcRaceCall&) { return answer; });
        f.block(0x753D2C, 8);
        f.put32(0x753D2C, kAlloc);
        f.put32(0x753D30, kReleaseFn);
        // The answer carries the requested size in its low part, so the returned address alone
        // tells which size reached the allocator.
        f.stand_in(kAlloc, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x0C000000 + c.args[0]; });
        f.stand_in(kReleaseFn, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x77u; });
    }
};

// A positive answer from the read method moves the position and the counter by that many bytes and
// lifts the end mark only if the position passes it: 40 + 12 = 52 replaces 45, while 40 + 2 = 42
// leaves it. Zero and -1 are returned as they are and change nothing.
TEST_F(StreamTest, ReadCountsBytes) {
    struct Case {
        const char* what;
        std::uint32_t answer;
        std::uint32_t position, counter, end;
    } cases[] = {
        {"12 bytes of 3 x 4", 12, 52, 1012, 52},
        {"-1", 0xFFFFFFFF, 40, 1000, 45},
        {"0", 0, 40, 1000, 45},
        {"2: the end mark stays above", 2, 42, 1002, 45},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        // Set again for each case, since a successful read moves these words.
        f.put32(kStream + 4, 40);
        f.put32(kStream + 8, 1000);
        f.put32(kStream + 0x10, 45);
        f.put32(kStream + 0xC, 0x5A5A5A5A);  // the stream word between the counter and the end mark
        answer = c.answer;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x423F40, 0, {0x0C100000, 4, 3, kHandle});
        EXPECT_EQ(r.eax, c.answer) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        // The method gets the element size and count multiplied, 4 x 3 = 12, and the stream the
        // handle points to, not the handle.
        expect_log({{kRead, kAnyEcx, {0x0C100000, 12, kStream}}});
        test_support::GuestWrites w;
        // Only words that change are listed, because the difference holds no entry for a word that
        // kept its value.
        if (c.position != 40) w.u32(kStream + 4, c.position);
        if (c.counter != 1000) w.u32(kStream + 8, c.counter);
        if (c.end != 45) w.u32(kStream + 0x10, c.end);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    f.calls.clear();
    auto diff = test_support::GuestDiff::writable(f.memory);
    // A null handle and a null read method both end with 0 before any call is made; the empty log
    // at the end covers the two runs together.
    EXPECT_EQ(f.run(0x423F40, 0, {0x0C100000, 4, 3, 0}).eax, 0u) << "no handle";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    f.put32(kMethods + 8, 0);
    // A fresh snapshot is needed because the test itself has just cleared the method word.
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423F40, 0, {0x0C100000, 4, 3, kHandle}).eax, 0u) << "no read method";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(StreamTest, AllocationHooksForward) {
    // The first argument does not reach the hook: only the product 6 x 0x30 = 0x120 does, and the
    // hook's answer comes back unchanged as 0x0C000120.
    auto r = f.run(0x4231B0, 0, {0xDEAD, 6, 0x30});
    EXPECT_EQ(r.eax, 0x0C000000u + 6 * 0x30);
    EXPECT_EQ(r.removed, 0u);
    r = f.run(0x4231D0, 0, {0xDEAD, 0x0C000040});
    EXPECT_EQ(r.eax, 0x77u);
    expect_log({{kAlloc, kAnyEcx, {6 * 0x30}}, {kReleaseFn, kAnyEcx, {0x0C000040}}});
}

// ---- Input setting, slot set words, object table order, ghost state ---------------------

class AccessorTest : public RaceSetupTest {};

TEST_F(AccessorTest, InputSettingSignExtended) {
    f.block(0x7C24C8, 4);
    // The byte is widened with its sign, so 0xFF becomes 0xFFFFFFFF while 0x7F stays 0x7F.
    for (auto [stored, want] : {std::pair<std::uint8_t, std::uint32_t>{0xFF, 0xFFFFFFFF}, {0x7F, 0x7F}, {0, 0}}) {
        f.put8(0x7C24CA, stored);
        const auto r = f.run(0x4537B0, 0x1111, {});
        EXPECT_EQ(r.eax, want);
        // ECX and EDX come back with the values they had on entry, so the routine works in EAX
        // alone.
        EXPECT_EQ(r.ecx, 0x1111u);
        EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    }
}

TEST_F(AccessorTest, CurrentSlotSetWord) {
    constexpr std::uint32_t kSlots = 0x0B200000;
    f.block(kSlots, 1676);
    // 256 different words fill offsets 8 to 0x408, ending right where the current set's number is
    // stored, so each answer identifies the word it was read from.
    for (std::uint32_t i = 0; i < 256; ++i) f.put32(kSlots + 8 + 4 * i, 0x1000 + i);
    // A set is eight words, 32 bytes, and the index is the signed low byte of the argument. 0x107
    // becomes 7, giving 8 + 3 x 32 + 28. 0xFF becomes -1, so set 1 reads the last word of set 0;
    // the index is not held to its set.
    struct Case {
        std::uint32_t set, word, at, edx;
    } cases[] = {{2, 5, 0x05C, 5}, {0, 0, 0x008, 0}, {3, 0x107, 0x008 + 96 + 28, 7}, {1, 0xFF, 0x008 + 32 - 4, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        f.put32(kSlots + 0x408, c.set);
        const auto r = f.run(0x4464D0, kSlots, {c.word});
        EXPECT_EQ(r.eax, f.u32(kSlots + c.at)) << c.set << " " << c.word;
        EXPECT_EQ(r.edx, c.edx);
        EXPECT_EQ(r.removed, 4u);
    }
}

// The answer is exactly -1, 0 or 1. The two extreme pairs rule out a comparison by subtraction:
// 2147483647 minus -2147483648 wraps to -1 in 32 bits and would give the wrong order.
TEST_F(AccessorTest, ObjectTableOrder) {
    constexpr std::uint32_t kA = 0x0B300000, kB = 0x0B300008;
    f.block(kA, 16);
    struct Case {
        std::int32_t a, b;
        std::uint32_t eax;
    } cases[] = {{2147483647, -2147483647 - 1, 1}, {-2147483647 - 1, 2147483647, 0xFFFFFFFF}, {5, 5, 0}, {-3, 4, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        f.put32(kA, static_cast<std::uint32_t>(c.a));
        f.put32(kA + 4, 0x111);
        f.put32(kB, static_cast<std::uint32_t>(c.b));
        f.put32(kB + 4, 0x222);  // the handles take no part
        const auto r = f.run(0x448A50, 0, {kA, kB});
        EXPECT_EQ(r.eax, c.eax) << c.a << " " << c.b;
        EXPECT_EQ(r.removed, 0u);
    }
}

TEST_F(AccessorTest, GhostStateWords) {
    f.block(0x7F8EF0, 4);
    f.block(0x7F9228, 4);
    f.put32(0x7F9228, 0x0C700000);
    for (std::uint8_t flag : {1, 0}) {
        f.put8(0x7F8EF0, flag);
        // EAX starts with a pattern so that a store wider than AL would show: flag 1 must give
        // 0xABCDEF01.
        const auto r = f.run(0x465F10, 0x3333, {}, 0xABCDEF77);
        EXPECT_EQ(r.eax, 0xABCDEF00u | flag) << "only AL changes";
        EXPECT_EQ(r.ecx, 0x3333u);
        EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    }
    // Unlike the flag routine, this one replaces the whole of EAX with the stored word.
    const auto r = f.run(0x465F30, 0x3333, {}, 0xABCDEF77);
    EXPECT_EQ(r.eax, 0x0C700000u);
    EXPECT_EQ(r.ecx, 0x3333u);
    EXPECT_TRUE(f.calls.empty());
}

// ---- LAN room ready marks ---------------------------------------------------------

constexpr std::uint32_t kSessionWord = 0x7D68AC, kSession = 0x0B400000, kPlayers = 0x0B410000, kDraw = 0x429530;

// A player has its state at 8, the shown byte at 2140, the time at 2144, the styled byte at 2148
// and the mark number at 2152. The session has its slot count at 20 and the player addresses from
// 24 on.
class ReadyMarksTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kSessionWord, 4);
        f.block(kSession, 0x100);
        f.block(kPlayers, 4 * 0x1000);
        // The mark number indexes this table, so mark 2 draws 0x4400A2.
        f.image32(0x59DCB4, {0x4400A0, 0x4400A1, 0x4400A2, 0x4400A3});
        // The factor applied to a styled player's time to get the frame.
        f.image32(0x6281E8, {f32(2.5f)});
        f.image32(0x59DCCC, {f32(1.0f)});
        f.stand_in(kDraw, 0);
    }
    std::uint32_t player(std::uint32_t i, std::uint32_t state, bool shown, float time, bool styled, std::uint32_t mark) {
        const std::uint32_t p = kPlayers + 0x1000 * i;
        f.put32(p + 8, state);
        f.put8(p + 2140, shown);
        putf(p + 2144, time);
        f.put8(p + 2148, styled);
        f.put32(p + 2152, mark);
        return p;
    }
    // The session word is zero until this is first called, which is how a test gets the case
    // without a session. A 0 in the list is an empty slot and still counts towards the slot count.
    void slots(const std::vector<std::uint32_t>& players) {
        f.put32(kSessionWord, kSession);
        f.put32(kSession + 20, static_cast<std::uint32_t>(players.size()));
        for (std::uint32_t i = 0; i < players.size(); ++i) f.put32(kSession + 24 + 4 * i, players[i]);
    }
};

TEST_F(ReadyMarksTest, HeadingAndOneMarkPerPlayerInTheRoom) {
    // The position is passed in as integers, 0xFFFFFFF4 being -12, and must reach the draw call as
    // floats.
    const std::uint32_t x = f32(-12.0f), y = f32(300.0f);
    // No session.
    EXPECT_EQ(f.run(0x4465E0, 0, {0xFFFFFFF4, 300, 9}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    // Nobody drawn: a state below and one above 3 (a racing player), hidden,
    // an empty slot.
    slots({player(0, 2, true, 1.0f, false, 0), player(1, 3, false, 1.0f, false, 1), 0, player(3, 4, true, 1.0f, false, 2)});
    // The session is returned even though nothing was drawn. No heading appears either: it waits
    // for a player in state 3 who is shown.
    EXPECT_EQ(f.run(0x4465E0, 0, {0xFFFFFFF4, 300, 9}).eax, kSession);
    EXPECT_TRUE(f.calls.empty());
    // Two shown players, plain then styled, with a hidden one between.
    slots({player(0, 3, true, 2.9f, false, 2), player(1, 3, false, 1.0f, true, 1), player(2, 3, true, 1.3f, true, 3)});
    const auto r = f.run(0x4465E0, 0, {0xFFFFFFF4, 300, 9});
    EXPECT_EQ(r.eax, kSession);
    EXPECT_EQ(r.removed, 0u);
    // The frame is cut towards zero: the styled player's 1.3 x 2.5 = 3.25 gives 3, and the plain
    // player's 2.9 gives 2.
    const auto frame = static_cast<std::uint32_t>(static_cast<std::int32_t>(1.3f * 2.5f));
    // One heading, then one mark for each shown player in slot order. The heading is 0x4400C3
    // because the first player is plain; the styled one later on does not alter it.
    expect_log({{kDraw, kAnyEcx, {0x4400C3, x, y, 9, 0}},
                {kDraw, kAnyEcx, {0x4400A2, x, y, 9, 2}},
                {kDraw, kAnyEcx, {0x4400A3, x, y, 9, frame}}});
    // A time whose product leaves the i32 range: the integer indefinite.
    f.calls.clear();
    // 3.0e9 x 2.5 is 7.5e9, well past 2147483647, so the conversion yields 0x80000000.
    slots({player(0, 3, true, 3.0e9f, true, 0)});
    f.run(0x4465E0, 0, {0, 0, 0});
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].args[0], 0x4400C2u) << "a styled first player's heading";
    EXPECT_EQ(f.calls[1].args[4], 0x80000000u);
}

// A draw call may replace the session, so the walk must fetch the session word and its slot count
// again after each mark and not hold on to the first pointer.
TEST_F(ReadyMarksTest, SessionReadAgainAfterEachMark) {
    constexpr std::uint32_t kOther = 0x0B400800;
    f.block(kOther, 0x100);
    slots({player(0, 3, true, 0.0f, false, 0), player(1, 3, true, 0.0f, false, 1)});
    // The second session holds one slot only: the walk ends after the first.
    f.put32(kOther + 20, 1);
    f.put32(kOther + 24, kPlayers);
    f.stand_in(kDraw, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        if (c.args[4] == 0 && c.args[0] != 0x4400C3) x.put32(kSessionWord, kOther);
        return 0u;
    });
    // The answer is the new session, so the returned value also comes from the word read again.
    EXPECT_EQ(f.run(0x4465E0, 0, {0, 0, 0}).eax, kOther);
    // The heading and the first player's mark. A walk that kept the old session would go on to the
    // second player and make three calls.
    EXPECT_EQ(f.calls.size(), 2u);
}

// ---- Input device base teardown ------------------------------------------------------

constexpr std::uint32_t kDevice = 0x0B500000, kInterface = 0x0B510000, kInterfaceTable = 0x0B510100;
// The fourth entry of the base's method table, and the method the interface's own table holds at
// offset 8, where a COM interface has Release.
constexpr std::uint32_t kSlot3 = 0x402AA0, kInterfaceRelease = 0x4C3008;

class InputTeardownTest : public RaceSetupTest {
protected:
    std::uint32_t allow = 1;
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.image32(0x624AD8, {0x402300, 0x402310, 0x402320, kSlot3});
        f.block(0x8606E8, 4);
        f.block(kDevice, 0x200);
        f.block(kInterface, 0x200);
        f.put32(kInterface, kInterfaceTable);
        f.put32(kInterfaceTable + 8, kInterfaceRelease);
        // Only the low byte is the answer; the upper bytes are whatever EAX held, so the routine
        // has to test AL and not the full register.
        f.stand_in(kSlot3, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return (c.eax & 0xFFFFFF00u) | allow; });
        f.stand_in(kInterfaceRelease, 0);
    }
};

// The device is released only if the input word and the device word are both non-zero and slot 3
// answers non-zero. When either word is zero, slot 3 is not even asked. The table and flag stores
// happen in each of the four cases.
TEST_F(InputTeardownTest, DeviceLetGoWhenAllowed) {
    struct Case {
        const char* what;
        std::uint32_t input, device, allow;
        std::vector<Logged> log;
        std::uint32_t device_after;
    } cases[] = {
        {"no device", 0x0C000000, 0, 1, {}, 0},
        {"no input", 0, kInterface, 1, {}, kInterface},
        {"slot 3 answers 1", 0x0C000000, kInterface, 1,
         {{kSlot3, kDevice, {0}}, {kInterfaceRelease, kAnyEcx, {kInterface}}}, 0},
        {"slot 3 answers 0", 0x0C000000, kInterface, 0, {{kSlot3, kDevice, {0}}}, kInterface},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        // A table other than the base's 0x624AD8, so that the routine's store of the base table
        // shows in the difference.
        f.put32(kDevice, 0x624B30);
        f.put8(kDevice + 4, 1);
        // Raised along with the first flag so that a store clearing both bytes would be noticed.
        f.put8(kDevice + 5, 1);
        f.put32(kDevice + 0x0C, c.device);
        f.put32(0x8606E8, c.input);
        allow = c.allow;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x402300, kDevice, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        expect_log(c.log);
        // The base's table, the first flag lowered (the second kept), the
        // device word cleared once let go; nothing else changes.
        test_support::GuestWrites w;
        w.u32(kDevice, 0x624AD8).u8(kDevice + 4, 0);
        // This applies only to the case where slot 3 answers 1; otherwise the word must not appear
        // among the writes, as it keeps its value.
        if (c.device_after != c.device) w.u32(kDevice + 0x0C, c.device_after);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
