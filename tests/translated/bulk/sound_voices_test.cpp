// Voice control over the guest DirectSound: the free-voice search, stop,
// the playing test and the setters, one voice or all, with the results
// OR-ed and the records without a voice array.
#include "sound_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace snd;

constexpr u32 kRecord = 0x0C600000;

// Four voices: 0 playing, 1 silent, 2 without a buffer, 3 playing.
class SoundVoicesTest : public SoundTest {
protected:
    u32 v[4] = {};
    void SetUp() override {
        SoundTest::SetUp();
        f.block(kRecord, 32);
        const u32 array = heap.alloc(4 * 72);
        v[0] = buffer(16), v[1] = buffer(16), v[3] = buffer(16);
        for (u32 i = 0; i < 4; ++i) f.put32(array + 72 * i, v[i]);
        status[v[0]] = 1, status[v[1]] = 4, status[v[3]] = 5;
        f.put32(kRecord + 4, array), f.put32(kRecord + 16, 4), f.put32(kRecord + 20, 0xE0);
        f.put32(kRecord + 24, 77);
    }
    std::vector<u32> objects(u32 offset) const {
        std::vector<u32> out;
        for (const ComCall& c : calls_of(offset)) out.push_back(c.object);
        return out;
    }
    u32 run_esi(u32 routine, u32 eax) {
        f.registers.esi = kRecord;
        const auto r = f.run(routine, 0, {}, eax);
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
};

TEST_F(SoundVoicesTest, FindStopAndPlayingTest) {
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run_esi(0x412700, 0), 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRecord + 24, 1))) << "the free voice's index alone";
    status[v[1]] = 1;
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run_esi(0x412700, 0), 0xFFFFFFFFu) << "every voice with a buffer plays";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "+24 kept";
    status[v[1]] = 4;
    answers[kGetStatus] = kFail;  // the cleared word reads as silent
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run_esi(0x412700, 0), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRecord + 24, 0)));
    answers.clear();

    struct Case {
        u32 voice, playing;
    } tests[] = {{0, 1}, {1, 0}, {2, 0}, {3, 1}, {0xFFFFFFFF, 1}};
    for (const Case& c : tests) EXPECT_EQ(run_esi(0x412AD0, c.voice), c.playing) << c.voice;
    status[v[0]] = 0, status[v[3]] = 0;
    EXPECT_EQ(run_esi(0x412AD0, 0xFFFFFFFF), 0u);
    status[v[0]] = 1, status[v[3]] = 5;

    com.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run_esi(0x412930, 1), kOk);
    EXPECT_TRUE(calls_of(kStop).empty()) << "a silent voice is not stopped";
    EXPECT_EQ(run_esi(0x412930, 3), kOk);
    EXPECT_EQ(objects(kStop), std::vector<u32>{v[3]});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "stop writes nothing of the record";
    // All voices: every buffer word asked, results OR-ed (voice 2's word
    // is 0: the trusted records always hold one, so it gets a fake).
    const u32 array = f.u32(kRecord + 4);
    const u32 spare = buffer(16);
    f.put32(array + 144, spare);
    status[v[3]] = 5, status[spare] = 1;
    com.clear();
    answers[kStop] = 0x80000001;
    EXPECT_EQ(run_esi(0x412930, 0xFFFFFFFF), 0x80000001u);
    EXPECT_EQ(objects(kStop), (std::vector<u32>{v[0], spare, v[3]}));
    // Stop clears no status word: a failing GetStatus leaves it what the
    // stack held, here words with the playing flag: the first voice stops.
    f.write(platform::kGuestStackBase, std::vector<std::uint8_t>(platform::kGuestStackSize, 0x01));
    answers = {{kGetStatus, kFail}};
    com.clear();
    EXPECT_EQ(run_esi(0x412930, 0xFFFFFFFF), kOk);
    ASSERT_FALSE(objects(kStop).empty());
    EXPECT_EQ(objects(kStop)[0], v[0]);
    f.write(platform::kGuestStackBase, std::vector<std::uint8_t>(platform::kGuestStackSize, 0x01));
    com.clear();
    EXPECT_EQ(run_esi(0x412930, 1), kOk);
    EXPECT_EQ(objects(kStop), std::vector<u32>{v[1]}) << "one voice reads the stale word too";
    // The playing test clears its word first, so the same stack reads as silent.
    f.write(platform::kGuestStackBase, std::vector<std::uint8_t>(platform::kGuestStackSize, 0x01));
    EXPECT_EQ(run_esi(0x412AD0, 1), 0u);
    EXPECT_EQ(run_esi(0x412AD0, 0xFFFFFFFF), 0u);
    answers.clear();
    f.write(platform::kGuestStackBase, std::vector<std::uint8_t>(platform::kGuestStackSize, 0));

    // No voice array.
    f.put32(kRecord + 4, 0);
    com.clear();
    EXPECT_EQ(run_esi(0x412700, 0), 0u);
    EXPECT_EQ(run_esi(0x412AD0, 0xFFFFFFFF), 0u);
    EXPECT_EQ(run_esi(0x412930, 0xFFFFFFFF), kNotInitialized);
    EXPECT_TRUE(com.empty());
}

TEST_F(SoundVoicesTest, SettersNeedTheirControlAndReachOnlyPlayingVoicesForAll) {
    struct Case {
        u32 routine, control, offset;
    } setters[] = {{0x412B60, 0x80, kSetVolume}, {0x412BE0, 0x20, kSetFrequency}, {0x412C60, 0x40, kSetPan}};
    for (const Case& c : setters) {
        std::map<u32, u32>& values = c.offset == kSetVolume ? volume : c.offset == kSetPan ? pan : frequency;
        // Without the flag: E_FAIL for any index, nothing called. No setter
        // writes guest memory: the values are the buffers'.
        f.put32(kRecord + 20, 0xE0 & ~c.control);
        com.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        for (const u32 which : {0u, 0xFFFFFFFFu}) {
            const auto r = f.run(c.routine, kRecord, {1234}, which);
            EXPECT_EQ(r.eax, kFail);
            EXPECT_EQ(r.removed, 4u);
        }
        EXPECT_TRUE(com.empty());
        f.put32(kRecord + 20, 0xE0);
        // One voice: set whether it plays or not; index 0 names voice 0 alone.
        EXPECT_EQ(f.run(c.routine, kRecord, {111}, 1).eax, kOk);
        EXPECT_EQ(values[v[1]], 111u);
        EXPECT_EQ(f.run(c.routine, kRecord, {100}, 0).eax, kOk);
        EXPECT_EQ(values[v[0]], 100u);
        EXPECT_EQ(values.count(v[3]), 0u) << "voice 3 plays too";
        // Every voice: only the playing ones; silent voices keep their value.
        answers[c.offset] = 0x80000010;
        EXPECT_EQ(f.run(c.routine, kRecord, {222}, 0xFFFFFFFF).eax, 0x80000010u) << "OR-ed failures";
        answers.clear();
        EXPECT_EQ(f.run(c.routine, kRecord, {333}, 0xFFFFFFFF).eax, kOk);
        EXPECT_EQ(values[v[0]], 333u);
        EXPECT_EQ(values[v[3]], 333u);
        EXPECT_EQ(values[v[1]], 111u);
        f.put32(kRecord + 20, 0xE0 & ~c.control);  // the flags as the diff began
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << c.routine;
        f.put32(kRecord + 20, 0xE0);
    }
    // A record without a voice array and the flag set: nothing plays.
    f.put32(kRecord + 4, 0);
    com.clear();
    EXPECT_EQ(f.run(0x412B60, kRecord, {5}, 0xFFFFFFFF).eax, 0u);
    EXPECT_TRUE(com.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
