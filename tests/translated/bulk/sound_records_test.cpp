// The sound library's records over a small guest DirectSound: the sound
// and streaming records built, filled and torn down, the stop of playing
// voices, the wave file opened from memory, the sound file base, the
// interface release.
#include "sound_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace snd;

constexpr u32 kRecord = 0x0C600000, kArray = 0x0C600100, kWaveCleanup = 0x4135C0;

class SoundRecordsTest : public SoundTest {
protected:
    // The file holds 40 bytes, fewer than the 64 and 8192 byte buffers filled from it, so each
    // fill also has to deal with the file's end. Setting watch to kRecord lets a test see which
    // method table the record carries while the file is being called.
    void SetUp() override {
        SoundTest::SetUp();
        f.block(kRecord, 0x100);
        f.block(kArray, 0x40);
        pcm = file(std::vector<std::uint8_t>(40, 0x5A));
        watch = kRecord;
    }
    u32 pcm = 0;
    // The fill of voice 0 at construction: one lock of the whole buffer,
    // the file's bytes, one unlock.
    void expect_filled(u32 b, u32 size) {
        // The counts cover the whole call log, so a test that constructs more than once has to
        // clear com before each run. Offset 40 is the first byte past the file's data and must be
        // silence.
        const auto locks = calls_of(kLock), unlocks = calls_of(kUnlock);
        ASSERT_EQ(locks.size(), 1u);
        EXPECT_EQ(locks[0].object, b);
        EXPECT_EQ(locks[0].args[1], size);
        ASSERT_EQ(unlocks.size(), 1u);
        EXPECT_EQ(f.read(area_of[b], 40), std::vector<std::uint8_t>(40, 0x5A));
        EXPECT_EQ(f.u8(area_of[b] + 40), 0u);
    }
    // Fills whole words. A field that the routine sets to 0 can then be told from one it never
    // wrote, which still reads 0xEEEEEEEE.
    void sentinel(u32 from, u32 n) {
        for (u32 i = 0; i < n; i += 4) f.put32(from + i, 0xEEEEEEEE);
    }
};

TEST_F(SoundRecordsTest, SoundRecordCopiesItsBuffersAndFillsVoiceZero) {
    struct Case {
        // Number of buffers handed to the constructor; 0 takes the path that writes nothing but
        // the method table.
        u32 count;
    } cases[] = {{0}, {1}, {3}};
    for (const Case& c : cases) {
        f.calls.clear();
        sentinel(kRecord, 32);
        std::vector<u32> buffers;
        // The input is a packed list, 4 bytes a buffer, while the record's own array has an entry
        // every 72 bytes. Buffer 2 is thus read from kArray + 8 and stored at array + 144.
        for (u32 i = 0; i < c.count; ++i) buffers.push_back(buffer(64)), f.put32(kArray + 4 * i, buffers.back());
        // The record, the count and the list travel in esi, edi and ebx. Only the size, the file
        // and the control flags are on the stack, hence the 12 bytes removed.
        f.registers.esi = kRecord, f.registers.edi = c.count, f.registers.ebx = kArray;
        com.clear();
        const auto r = f.run(0x4123B0, 0, {64, pcm, 0xE0});
        EXPECT_EQ(r.eax, kRecord);
        EXPECT_EQ(r.removed, 12u);
        EXPECT_EQ(f.u32(kRecord), kSoundTable);
        // Without buffers even the array pointer at +4 keeps its old contents, and no guest
        // routine is called, so nothing was allocated.
        if (c.count == 0) {
            for (u32 o = 4; o < 32; o += 4) EXPECT_EQ(f.u32(kRecord + o), 0xEEEEEEEEu) << "untouched +" << o;
            EXPECT_TRUE(f.calls.empty());
            continue;
        }
        const u32 array = f.u32(kRecord + 4);
        ASSERT_NE(array, 0u);
        // Three voices need at least 216 bytes; a larger block is accepted too.
        EXPECT_GE(heap.size_of(array), 72 * c.count);
        for (u32 i = 0; i < c.count; ++i) {
            EXPECT_EQ(f.u32(array + 72 * i), buffers[i]);
            EXPECT_EQ(f.u32(array + 72 * i + 4), 0u);
        }
        EXPECT_EQ(f.u32(kRecord + 8), 64u);
        EXPECT_EQ(f.u32(kRecord + 12), pcm);
        EXPECT_EQ(f.u32(kRecord + 16), c.count);
        EXPECT_EQ(f.u32(kRecord + 20), 0xE0u);
        EXPECT_EQ(f.u32(kRecord + 24), 0u);
        EXPECT_EQ(f.u32(kRecord + 28), 0u);
        expect_filled(buffers[0], 64);
    }
}

TEST_F(SoundRecordsTest, StreamingRecordCarriesTheSoundTableDuringItsFill) {
    sentinel(kRecord, 56);
    const u32 b = buffer(8192);
    // ebx carries the chunk size: 8192 / 2048 gives four chunks. The other four arguments are
    // stack words, hence 16 bytes removed.
    f.registers.esi = kRecord, f.registers.ebx = 2048;
    watched.clear();
    const auto r = f.run(0x412CE0, 0, {b, 8192, pcm, 0x80});
    EXPECT_EQ(r.eax, kRecord);
    EXPECT_EQ(r.removed, 16u);
    // The streaming table is stored only after the shared construction has filled the buffer, so
    // both file calls still see the sound table.
    EXPECT_EQ(watched, (std::vector<u32>{kSoundTable, kSoundTable})) << "rewind and read";
    expect_filled(b, 8192);
    EXPECT_EQ(f.u32(kRecord), kStreamTable);
    const u32 array = f.u32(kRecord + 4);
    EXPECT_GE(heap.size_of(array), 72u);
    EXPECT_EQ(f.u32(array), b);
    EXPECT_EQ(f.u32(array + 4), 0u);
    // The first chunk is already filled, so the next refill position at +52 starts one chunk on,
    // at 2048, while the write offset at +44 starts at 0.
    const std::pair<u32, u32> fields[] = {{8, 8192}, {12, pcm}, {16, 1}, {20, 0x80}, {24, 0}, {28, 0},
                                          {32, 0},   {36, 0},          {40, 2048}, {44, 0}, {48, 0}, {52, 2048}};
    for (const auto& [o, v] : fields) EXPECT_EQ(f.u32(kRecord + o), v) << "+" << o;
}

// A record of three voices: voice 0 playing with both words, voice 1 with
// its first word only and silent, voice 2 without a buffer but a second
// interface; a fake file record that it owns.
TEST_F(SoundRecordsTest, DestructorsStopReleaseAndDeleteWhatTheRecordOwns) {
    struct Case {
        u32 routine, flags;
        bool frees;
        u32 table_after;
    } cases[] = {
        {0x412450, 0, false, kSoundTable}, {0x412430, 1, true, kSoundTable}, {0x412430, 0, false, kSoundTable},
        {0x412D60, 1, true, kSoundTable},  {0x412D80, 0, false, kSoundTable},
    };
    // Record, array and buffers are made anew for each case, because the routines under test
    // delete them.
    for (const Case& c : cases) {
        com.clear(), file_calls.clear(), f.calls.clear();
        const u32 record = heap.alloc(56);
        const u32 array = heap.alloc(3 * 72);
        const u32 v0 = buffer(64), v0b = buffer(64), v1 = buffer(64), v2b = buffer(64);
        status[v0] = 1;
        // Entries lie 72 bytes apart: 72 is the first word of voice 1, and 148 is 2 * 72 + 4, the
        // second word of voice 2, whose first word stays 0.
        f.put32(array, v0), f.put32(array + 4, v0b), f.put32(array + 72, v1), f.put32(array + 148, v2b);
        const u32 fr = file({});
        f.put32(record, kStreamTable), f.put32(record + 4, array), f.put32(record + 12, fr), f.put32(record + 16, 3);
        // The two plain destructors take the record in ecx and no stack word. The deleting ones
        // also take a flags word, which they remove, and its value 1 asks for the record itself to
        // be freed.
        const auto r = c.routine == 0x412450 || c.routine == 0x412D80 ? f.run(c.routine, record, {})
                                                                     : f.run(c.routine, record, {c.flags});
        EXPECT_EQ(r.removed, c.routine == 0x412450 || c.routine == 0x412D80 ? 0u : 4u) << std::hex << c.routine;
        if (c.routine == 0x412430 || c.routine == 0x412D60) {
            EXPECT_EQ(r.eax, record) << "the deleting ones";
        }
        std::vector<std::pair<u32, u32>> seen;
        for (const ComCall& x : com) seen.emplace_back(x.object, x.offset);
        // All voices are stopped before the first release. Voice 2 is not asked for its status,
        // having no first word, yet its second interface is still released. A voice's second word
        // is released but never asked or stopped.
        EXPECT_EQ(seen, (std::vector<std::pair<u32, u32>>{{v0, kGetStatus},
                                                          {v0, kStop},
                                                          {v1, kGetStatus},
                                                          {v0, kRelease},
                                                          {v0b, kRelease},
                                                          {v1, kRelease},
                                                          {v2b, kRelease}}))
            << std::hex << c.routine;
        EXPECT_EQ(f.u32(array), 0u);
        EXPECT_EQ(f.u32(array + 4), 0u);
        EXPECT_EQ(f.u32(array + 148), 0u);
        // The owned file goes through slot 0 of its own table, the deleting destructor, with flag
        // 1, so the file frees itself.
        EXPECT_EQ(file_calls, (std::vector<ComCall>{{fr, 0, {1}}}));
        EXPECT_EQ(f.u32(record + 4), 0u);
        EXPECT_EQ(f.u32(record + 12), 0u);
        EXPECT_EQ(f.calls_to(kDeleteArray).size(), 1u);
        EXPECT_EQ(f.calls_to(kDeleteArray)[0].args[0], array);
        ASSERT_EQ(f.calls_to(kFree).size(), c.frees ? 1u : 0u);
        if (c.frees) {
            EXPECT_EQ(f.calls_to(kFree)[0].args[0], record);
        }
        // Every case starts with the streaming table, so finding the sound table here shows that
        // the base destructor ran last.
        if (!c.frees) {
            EXPECT_EQ(f.u32(record), c.table_after);
        }
    }
}

TEST_F(SoundRecordsTest, StopTouchesOnlyPlayingSelectedVoices) {
    const u32 a = buffer(64), b = buffer(64), c2 = buffer(64);
    // Status 5 is the playing bit together with the looping bit, so a comparison with 1 alone
    // would miss this voice.
    status[a] = 1, status[b] = 0, status[c2] = 5;
    // A playing buffer just past the record's four voices, as the next
    // block of the heap may hold: a voice at or past the count has none.
    const u32 past = buffer(64);
    const u32 array = heap.alloc(5 * 72);
    f.put32(array, a), f.put32(array + 72, b), f.put32(array + 216, c2);  // voice 2 has no buffer
    f.put32(array + 288, past);
    f.put32(kRecord + 4, array), f.put32(kRecord + 16, 4);
    struct Case {
        u32 voice;
        std::vector<u32> stopped;
        u32 statuses;
    } cases[] = {{0xFFFFFFFF, {a, c2}, 3}, {1, {}, 1}, {0, {a}, 1}, {2, {}, 0}, {4, {}, 0}};
    for (const Case& c : cases) {
        com.clear();
        status[a] = 1, status[b] = 0, status[c2] = 5, status[past] = 1;
        f.registers.esi = kRecord;
        const auto r = f.run(0x412880, 0, {}, c.voice);
        EXPECT_EQ(r.eax, 0u);
        std::vector<u32> stopped;
        for (const ComCall& x : calls_of(kStop)) stopped.push_back(x.object);
        EXPECT_EQ(stopped, c.stopped) << c.voice;
        EXPECT_EQ(calls_of(kGetStatus).size(), c.statuses) << c.voice;
    }
    com.clear();
    f.put32(kRecord + 4, 0);
    f.registers.esi = kRecord;
    EXPECT_EQ(f.run(0x412880, 0, {}, 0xFFFFFFFF).eax, 0u);
    EXPECT_TRUE(com.empty()) << "nothing without a voice array";
}

TEST_F(SoundRecordsTest, WaveFileOpensFromMemoryAndOwnsItsFormatOnlyWhenNot) {
    sentinel(kRecord, 152);
    EXPECT_EQ(f.run(0x413070, 0, {}, kRecord).eax, kRecord);
    EXPECT_EQ(f.u32(kRecord), kWaveTable);
    // These members start at 0, the format pointer at +4 and the in-memory flag at +132 among
    // them; the word at +16 is left as it was.
    for (const u32 o : {4u, 8u, 12u, 132u, 148u}) EXPECT_EQ(f.u32(kRecord + o), 0u) << o;
    EXPECT_EQ(f.u32(kRecord + 16), 0xEEEEEEEEu);
    // The fields are stored whatever the mode, and only mode 1 succeeds. The flag is cleared
    // before each run so that the 1 found later comes from that run.
    for (const auto& [mode, result] : {std::pair<u32, u32>{1, kOk}, {2, kNotImpl}, {0, kNotImpl}}) {
        f.put32(kRecord + 132, 0);
        const auto r = f.run(0x413200, kRecord, {0x0C600800, 999, 0x0C600900, mode});
        EXPECT_EQ(r.eax, result) << mode;
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(f.u32(kRecord + 4), 0x0C600900u);
        EXPECT_EQ(f.u32(kRecord + 136), 0x0C600800u);
        EXPECT_EQ(f.u32(kRecord + 140), 0x0C600800u);
        EXPECT_EQ(f.u32(kRecord + 144), 999u);
        EXPECT_EQ(f.u32(kRecord + 132), 1u);
        EXPECT_EQ(f.u32(kRecord + 8), 0u) << "the size is not set";
    }
    // The second pass enters with the base table left by the first, so seeing the wave table here
    // proves the destructor stores its own table before the cleanup.
    f.stand_in(kWaveCleanup, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        EXPECT_EQ(fx.u32(c.ecx), kWaveTable);
        EXPECT_NE(fx.u32(kTib), 0xFFFFFFFFu) << "the exception frame is linked";
        return 0u;
    });
    // With the flag at 1 the format belongs to the caller: it is not deleted and its pointer
    // stays. With 0 it is deleted once and the pointer cleared.
    for (const u32 in_memory : {1u, 0u}) {
        f.calls.clear();
        const u32 format = heap.alloc(18);
        f.put32(kRecord + 4, format), f.put32(kRecord + 132, in_memory);
        const auto r = f.run(0x413090, kRecord, {0});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, kRecord);
        EXPECT_EQ(f.calls_to(kWaveCleanup).size(), 1u);
        EXPECT_EQ(f.calls_to(kWaveCleanup)[0].ecx, kRecord);
        EXPECT_EQ(f.calls_to(kDeleteArray).size(), in_memory ? 0u : 1u);
        EXPECT_EQ(f.u32(kRecord + 4), in_memory ? format : 0u);
        EXPECT_EQ(f.u32(kRecord), kFileBaseTable);
        EXPECT_EQ(f.u32(kTib), 0xFFFFFFFFu) << "the frame is unlinked";
        EXPECT_TRUE(f.calls_to(kFree).empty());
    }
    f.calls.clear();
    EXPECT_EQ(f.run(0x413090, kRecord, {1}).eax, kRecord);
    ASSERT_EQ(f.calls_to(kFree).size(), 1u);
    EXPECT_EQ(f.calls_to(kFree)[0].args[0], kRecord);
    // This entry takes the record as a stack word instead of in ecx.
    EXPECT_EQ(f.run(0x4130B0, 0, {kRecord}).removed, 4u);
}

TEST_F(SoundRecordsTest, SoundFileBaseAnswersFailAndKeepsItsTable) {
    const auto failed = test_support::GuestDiff::writable(f.memory);
    // The base's refusals still remove 16 and 12 bytes, because a caller through the table pushes
    // the same words whichever class answers.
    auto r = f.run(0x411B40, kRecord, {1, 2, 3, 4});
    EXPECT_EQ(r.eax, kFail);
    EXPECT_EQ(r.removed, 16u);
    r = f.run(0x411B50, kRecord, {1, 2, 3});
    EXPECT_EQ(r.eax, kFail);
    EXPECT_EQ(r.removed, 12u);
    EXPECT_TRUE(failed.wrote(test_support::GuestWrites()));
    // The record's members hold a pattern, so a member the body touches shows.
    f.put32(kRecord, kOggTable);
    for (u32 i = 4; i < 0x40; i += 4) f.put32(kRecord + i, 0xA5A5A500 + i);
    // Taken after the pattern is in place, so that only the routine's own writes count.
    const auto based = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4138A0, kRecord, {}).removed, 0u);
    EXPECT_TRUE(based.wrote(test_support::GuestWrites().u32(kRecord, kFileBaseTable)));
}

// The interface release: Release (slot +8, the interface its only word)
// for an interface, nothing for 0; 1 whatever Release answers.
TEST_F(SoundRecordsTest, InterfaceReleaseAnswersOneAndReleasesOnlyAnInterface) {
    const u32 b = buffer(16);
    struct Case {
        const char* what;
        u32 object;
        int release_answer;  // -1: the fake's own
        std::vector<ComCall> calls;
    } cases[] = {
        {"no interface", 0, -1, {}},
        {"an interface", b, -1, {{b, kRelease, {}}}},
        {"Release's own count is not the answer", b, 5, {{b, kRelease, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forced answers are cleared too, or one case's Release count would carry into the next.
        com.clear(), answers.clear(), f.calls.clear();
        if (c.release_answer >= 0) answers[kRelease] = static_cast<u32>(c.release_answer);
        // ecx holds a meaningless value, so the interface must come from the stack. Nothing is
        // removed: the caller drops the argument.
        const auto r = f.run(0x411B20, 0x12345678, {c.object});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(com, c.calls);
        if (c.object == 0) {
            EXPECT_TRUE(f.calls.empty()) << "nothing called";
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
