// The streaming refill over the guest DirectSound: one chunk refilled from
// the file, looped or padded with silence and stopped once heard, the
// early returns that unlock, the lost buffer filled again, and the poll's
// due test and guarded window.
#include "sound_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace snd;

constexpr u32 kRecord = 0x0C600000, kGame = 0x0C600100, kGameWord = 0x74358C;
constexpr u32 kChunk = 16, kChunks = 4, kBytes = kChunk * kChunks;

class SoundStreamingTest : public SoundTest {
protected:
    u32 b = 0, fr = 0;
    std::vector<std::uint8_t> pcm;
    void SetUp() override {
        SoundTest::SetUp();
        f.block(kRecord, 56);
        f.block(kGame, 0x200);
        f.block(kGameWord, 4);
        f.put32(kGameWord, kGame);
    }
    // A streaming record over a file of `n` bytes, at its state after
    // construction.
    void make(u32 n, u32 bits = 16) {
        pcm.resize(n);
        for (u32 i = 0; i < n; ++i) pcm[i] = static_cast<std::uint8_t>(1 + i);
        fr = file(pcm, bits);
        b = buffer(kBytes);
        status[b] = 1;
        const u32 array = heap.alloc(72);
        f.put32(array, b);
        const std::pair<u32, u32> fields[] = {{0, kStreamTable}, {4, array}, {8, kBytes}, {12, fr}, {16, 1},
                                              {20, 0x80},        {32, 0},    {36, 0},     {40, kChunk},
                                              {44, 0},           {48, 0},    {52, kChunk}};
        for (const auto& [o, v] : fields) f.put32(kRecord + o, v);
        f.write(area_of[b], std::vector<std::uint8_t>(kBytes, 0xEE));
    }
    u32 refill(u32 loop) {
        const auto r = f.run(0x412D90, 0, {kRecord, loop});
        EXPECT_EQ(r.removed, 8u);
        return r.eax;
    }
    u32 poll(u32 loop) {
        f.registers.esi = kRecord;
        const auto r = f.run(0x412FE0, 0, {loop});
        EXPECT_EQ(r.removed, 4u);
        return r.eax;
    }
    u32 field(u32 o) const { return f.u32(kRecord + o); }
};

TEST_F(SoundStreamingTest, RefillReadsLoopsOrPadsAndStopsOnceHeard) {
    // A file shorter than one chunk, not looped: silence after it, the flag
    // set, the buffer stopped once the progress reaches the file's size.
    make(10);
    cursor = 8;
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(refill(0), kOk);
    // The chunk (the file, then silence), the silence flag, the write
    // offset a chunk on, the progress and the cursor it was measured at;
    // nothing else of the record or the buffer.
    std::vector<std::uint8_t> want(pcm);
    want.resize(kChunk, 0);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(area_of[b], want)
                               .u32(kRecord + 48, 1)
                               .u32(kRecord + 44, kChunk)
                               .u32(kRecord + 36, 8)
                               .u32(kRecord + 32, 8)));
    EXPECT_TRUE(calls_of(kStop).empty()) << "8 of 10 bytes heard";
    cursor = 4;  // wrapped: 64 - 8 + 4 more
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(refill(0), kOk);
    // Silence from now on; the flag stays set.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(area_of[b] + kChunk, std::vector<std::uint8_t>(kChunk, 0))
                               .u32(kRecord + 44, 2 * kChunk)
                               .u32(kRecord + 36, 8 + 60)
                               .u32(kRecord + 32, 4)));
    EXPECT_EQ(objects_of(kStop), std::vector<u32>{b});

    // The same file looped: repeated to the chunk's end, the flag kept 0.
    com.clear();
    make(10, 8);
    cursor = 0;
    EXPECT_EQ(refill(1), kOk);
    for (u32 i = 0; i < kChunk; ++i) EXPECT_EQ(f.u8(area_of[b] + i), pcm[i % 10]) << i;
    EXPECT_EQ(field(48), 0u);
    files[fr].at = 10;  // at the end: the next refill rewinds first
    EXPECT_EQ(refill(1), kOk);
    for (u32 i = 0; i < kChunk; ++i) EXPECT_EQ(f.u8(area_of[b] + kChunk + i), pcm[i % 10]) << i;

    // 8-bit silence, not looped.
    make(0, 8);
    EXPECT_EQ(refill(0), kOk);
    EXPECT_EQ(f.read(area_of[b], kChunk), std::vector<std::uint8_t>(kChunk, 128));
    // The write offset wraps at the buffer's end.
    make(200);
    f.put32(kRecord + 44, kBytes - kChunk);
    EXPECT_EQ(refill(0), kOk);
    EXPECT_EQ(field(44), 0u);
}

TEST_F(SoundStreamingTest, EarlyReturnsUnlockAndLeaveTheOffsets) {
    struct Case {
        const char* name;
        u32 write_at, result;
        bool read_fails, position_fails;
        std::size_t unlocks;
        u32 write_after;
    } cases[] = {
        {"a second area", kBytes - 8, kUnexpected, false, false, 1, kBytes - 8},
        {"read refused", 0, kFail, true, false, 1, 0},
        {"position refused", 0, 0x80000123, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        com.clear(), answers.clear();
        make(100);
        f.put32(kRecord + 44, c.write_at);
        files[fr].read_answer = c.read_fails ? kFail : 0;
        if (c.position_fails) answers[kGetPosition] = 0x80000123;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(refill(0), c.result) << c.name;
        EXPECT_EQ(calls_of(kUnlock).size(), c.unlocks) << c.name << ": every lock is unlocked";
        // Nothing before the read; a refused position after it leaves the
        // chunk read and no offset, progress or cursor moved.
        test_support::GuestWrites wrote;
        if (c.position_fails) wrote.bytes(area_of[b], std::vector<std::uint8_t>(pcm.begin(), pcm.begin() + kChunk));
        EXPECT_TRUE(diff.wrote(wrote)) << c.name;
        if (c.write_at == kBytes - 8) {
            EXPECT_EQ(calls_of(kUnlock)[0].args[2], area_of[b]) << "both areas";
        }
    }
    // Not initialized; a lost buffer filled again whole, nothing else.
    f.put32(kRecord + 12, 0);
    EXPECT_EQ(refill(0), kNotInitialized);
    com.clear();
    make(100);
    status[b] = 3;
    EXPECT_EQ(refill(0), kOk);
    EXPECT_EQ(calls_of(kRestore).size(), 1u);
    ASSERT_EQ(calls_of(kLock).size(), 1u);
    EXPECT_EQ(calls_of(kLock)[0].args[1], kBytes) << "the whole buffer";
    EXPECT_EQ(f.read(area_of[b], kBytes), std::vector<std::uint8_t>(pcm.begin(), pcm.begin() + kBytes));
    EXPECT_EQ(field(44), 0u);
    EXPECT_TRUE(calls_of(kGetPosition).empty());
}

TEST_F(SoundStreamingTest, PollRefillsOnceTheCursorHasPassed) {
    struct Case {
        const char* name;
        u32 refill_at, cursor;
        bool guarded;
        u32 result;
        bool refills;
    } cases[] = {
        {"before the position", 16, 10, false, kOk, false},
        {"exactly at the position", 16, 16, false, kOk, false},
        {"passed", 16, 20, false, kOk, true},
        {"at 0, cursor in the first chunk", 0, 5, false, kOk, true},
        {"at 0, cursor in the first chunk's last byte", 0, kChunk - 1, false, kOk, true},
        {"at 0, cursor at the first chunk's end", 0, kChunk, false, kOk, false},
        {"at 0, cursor later", 0, 40, false, kOk, false},
        {"late: wrapped into the first chunk", 48, 4, false, kOk, false},
        {"guarded, inside the window", 48, 30, true, kOk, false},
        {"guarded, behind the window", 48, 10, true, kFail, false},
        {"guarded, past the position", 32, 40, true, kFail, false},
        {"guarded, window below 0 gets the file's size", 16, 8, true, kFail, false},
    };
    for (const Case& c : cases) {
        com.clear();
        make(1000);
        f.put32(kRecord + 52, c.refill_at);
        f.put8(kGame + 280, c.guarded ? 1 : 0);
        cursor = c.cursor;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(poll(1), c.result) << c.name;
        EXPECT_EQ(calls_of(kLock).size(), c.refills ? 1u : 0u) << c.name;
        // Not due: nothing written. Due: the refill's first chunk from the
        // file, its write offset, cursor and progress (all from 0), and the
        // next refill position a chunk on.
        test_support::GuestWrites wrote;
        if (c.refills) {
            wrote.bytes(area_of[b], std::vector<std::uint8_t>(pcm.begin(), pcm.begin() + kChunk));
            wrote.u32(kRecord + 44, kChunk).u32(kRecord + 32, c.cursor).u32(kRecord + 36, c.cursor);
            wrote.u32(kRecord + 52, (c.refill_at + kChunk) % kBytes);
        }
        EXPECT_TRUE(diff.wrote(wrote)) << c.name;
    }
    // A failing position in the refill: the write offset stays, the poll
    // still moves on.
    make(1000);
    f.put8(kGame + 280, 0);
    positions = 0, position_fails_at = 1;  // the poll's own succeeds, the refill's fails
    cursor = 20;
    EXPECT_EQ(poll(0), kOk);
    EXPECT_EQ(field(44), 0u);
    EXPECT_EQ(field(52), 2 * kChunk);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
