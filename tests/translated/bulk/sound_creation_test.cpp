// Sound creation and buffer filling over the guest DirectSound: the primary
// format, sounds of several voices, streaming sounds, what a failing
// creation gives back, the fill's silence and repeat, and the restore loop
// with its limit.
#include <map>

#include "sound_fixture.h"
#include "bridge/fresh_blocks.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace snd;

constexpr u32 kDeviceRecord = 0x0C600000, kResult = 0x0C600010, kData = 0x0C600100, kFormat = 0x0C600800,
              kName = 0x0C600900, kSound = 0x0C600A00, kFlag = 0x0C600B00;
constexpr u32 kFopen = 0x580762, kWaveCleanup = 0x4135C0;

class SoundCreationTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        f.block(kDeviceRecord, 0x1000);
        f.put32(kDeviceRecord, kDevice);
        f.image(0x62563C, {'r', 'b', 0, 0});
        f.stand_in(kFopen, 0);  // no file opens: the Ogg Vorbis record reads nothing
        f.stand_in(kWaveCleanup, 0);
    }
    std::vector<std::uint32_t> live() const {
        std::vector<std::uint32_t> out;
        for (const auto& [a, n] : heap.allocated()) out.push_back(a);
        return out;
    }
    std::vector<u32> objects(u32 offset) const {
        std::vector<u32> out;
        for (const ComCall& c : calls_of(offset)) out.push_back(c.object);
        return out;
    }
};

TEST_F(SoundCreationTest, PrimaryFormatIsSetAndThePrimaryBufferLetGo) {
    struct Case {
        const char* name;
        bool no_device;
        u32 create, set_format, result;
        std::vector<u32> methods;
    } cases[] = {
        {"set", false, kOk, kOk, kOk, {kCreateBuffer, kSetFormat, kRelease}},
        {"format refused: still released", false, kOk, 0x88780032, 0x88780032, {kCreateBuffer, kSetFormat, kRelease}},
        {"no primary", false, kFail, kOk, kFail, {kCreateBuffer}},
        {"no device", true, kOk, kOk, kNotInitialized, {}},
    };
    for (const Case& c : cases) {
        com.clear(), answers.clear(), descriptions.clear(), format_set.clear();
        f.put32(kDeviceRecord, c.no_device ? 0 : kDevice);
        if (c.create != kOk) answers[kCreateBuffer] = c.create;
        if (c.set_format != kOk) answers[kSetFormat] = c.set_format;
        f.registers.ebx = 2, f.registers.esi = 16, f.registers.edi = 44100;
        const u32 next_buffer = snd::kBuffers + 16 * made;  // where the fake device makes its next buffer
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x411BD0, 0, {kDeviceRecord});
        EXPECT_EQ(r.eax, c.result) << c.name;
        // The description and the format are the routine's stack's: of the
        // guest only the fake device's primary buffer object, when made.
        test_support::GuestWrites wrote;
        if (!c.no_device && c.create == kOk) wrote.u32(next_buffer, snd::kTable);
        EXPECT_TRUE(diff.wrote(wrote)) << c.name;
        EXPECT_EQ(r.removed, 4u);
        std::vector<u32> methods;
        for (const ComCall& x : com) methods.push_back(x.offset);
        EXPECT_EQ(methods, c.methods) << c.name;
        if (c.methods.size() < 2) continue;
        ASSERT_EQ(descriptions.size(), 1u);
        std::vector<std::uint8_t> desc(36, 0);
        desc[0] = 36, desc[4] = 1;
        EXPECT_EQ(descriptions[0], desc) << "the primary buffer";
        const std::vector<std::uint8_t> format = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
        if (c.set_format == kOk) {
            EXPECT_EQ(format_set, format);
        }
        EXPECT_EQ(com.back().object, com[1].object) << "the primary buffer is the one released";
    }
}

TEST_F(SoundCreationTest, SoundOfSeveralVoicesOverAnImageInMemory) {
    struct Case {
        const char* name;
        u32 kind, flags, count;
        u32 result;
        u32 creates, duplicates;
        u32 data = kData, result_at = kResult;
    } cases[] = {
        {"wave, duplicates", 1, 0xE0, 3, kOk, 1, 2},
        {"wave, effects: a buffer each", 1, 0x2E0, 3, kOk, 3, 0},
        {"Ogg Vorbis, one voice", 3, 0x80, 1, kOk, 1, 0},
        {"no voices", 1, 0x80, 0, kInvalidArg, 0, 0},
        {"no image", 1, 0x80, 2, kInvalidArg, 0, 0, 0},
        {"no result pointer", 1, 0x80, 2, kInvalidArg, 0, 0, kData, 0},
        {"another kind", 2, 0x80, 2, kInvalidArg, 0, 0},
    };
    for (const Case& c : cases) {
        com.clear(), descriptions.clear(), f.calls.clear();
        f.put32(kResult, 0xEEEEEEEE);
        const auto before = live();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x411CD0, c.kind,
                             {kDeviceRecord, c.result_at, c.data, 4096, kFormat, c.flags, 1, 2, 3, 4, c.count});
        EXPECT_EQ(r.eax, c.result) << c.name;
        EXPECT_EQ(r.removed, 44u);
        EXPECT_EQ(calls_of(kCreateBuffer).size(), c.creates) << c.name;
        EXPECT_EQ(calls_of(kDuplicate).size(), c.duplicates) << c.name;
        EXPECT_EQ(f.u32(kTib), 0xFFFFFFFFu) << "the exception frame is unlinked";
        if (c.result != kOk) {
            // Refused before any allocation: the result word and all else
            // kept. Another kind is refused after its temporary array, whose
            // freed block keeps what was written into it.
            if (c.kind != 2) {
                EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.name;
            }
            EXPECT_EQ(live(), before) << c.name << ": nothing kept";
            if (c.kind != 2) {
                EXPECT_TRUE(f.calls_to(kNewArray).empty()) << c.name << ": refused before any allocation";
            }
            continue;
        }
        const std::vector<u32> desc_words = {36, c.flags, 4096, 0, kFormat, 1, 2, 3, 4};
        for (const auto& d : descriptions)
            for (u32 i = 0; i < 9; ++i)
                EXPECT_EQ(d[4 * i] | d[4 * i + 1] << 8 | d[4 * i + 2] << 16 | u32{d[4 * i + 3]} << 24, desc_words[i]);
        const u32 sound = f.u32(kResult);
        EXPECT_EQ(f.u32(sound), kSoundTable);
        EXPECT_EQ(f.u32(sound + 16), c.count);
        EXPECT_EQ(f.u32(sound + 8), 4096u);
        EXPECT_EQ(f.u32(sound + 20), c.flags);
        const u32 file = f.u32(sound + 12);
        EXPECT_EQ(f.u32(file), c.kind == 1 ? kWaveTable : kOggTable);
        if (c.kind == 1) {
            EXPECT_EQ(f.u32(file + 136), kData);
            EXPECT_EQ(f.u32(file + 132), 1u);
        }
        for (u32 i = 0; i < c.count; ++i) EXPECT_NE(f.u32(f.u32(sound + 4) + 72 * i), 0u);
        // Voice 0 filled: nothing read, so silence throughout.
        const u32 voice0 = f.u32(f.u32(sound + 4));
        EXPECT_EQ(objects(kLock), std::vector<u32>{voice0});
        // The temporary array is given back; the sound, its voices and its
        // file record stay.
        EXPECT_EQ(live().size(), before.size() + (c.kind == 1 ? 3u : 4u)) << c.name;
    }
}

TEST_F(SoundCreationTest, AFailingBufferGivesBackWhatTheCreationMade) {
    for (const int fails_at : {0, 1, 2}) {
        com.clear(), f.calls.clear();
        creations = 0, create_fails_at = fails_at;
        const auto before = live();
        const auto r = f.run(0x411CD0, 1, {kDeviceRecord, kResult, kData, 4096, kFormat, 0x80, 0, 0, 0, 0, 3});
        EXPECT_EQ(r.eax, kFail) << fails_at;
        std::vector<u32> made;
        for (const ComCall& x : com)
            if (x.offset == kCreateBuffer || x.offset == kDuplicate) made.push_back(0);
        EXPECT_EQ(made.size(), static_cast<std::size_t>(fails_at + 1));
        EXPECT_EQ(calls_of(kRelease).size(), static_cast<std::size_t>(fails_at)) << "each buffer made is released";
        EXPECT_EQ(f.calls_to(kWaveCleanup).size(), 1u) << "the file record is deleted";
        EXPECT_EQ(live(), before) << fails_at;
    }
}

TEST_F(SoundCreationTest, StreamingSoundOverANamedFile) {
    f.write(kName, {'a', '.', 'o', 'g', 'g', 0});
    struct Case {
        const char* name;
        u32 kind, result_ptr, name_ptr;
        bool create_fails;
        u32 result;
    } cases[] = {
        {"made", 3, kResult, kName, false, kOk},
        {"buffer refused", 3, kResult, kName, true, kFail},
        {"no result pointer", 3, 0, kName, false, kInvalidArg},
        {"no name", 3, kResult, 0, false, kInvalidArg},
        {"another kind", 2, kResult, kName, false, kInvalidArg},
    };
    for (const Case& c : cases) {
        com.clear(), descriptions.clear(), f.calls.clear(), answers.clear();
        if (c.create_fails) answers[kCreateBuffer] = kFail;
        f.put32(kResult, 0xEEEEEEEE);
        const auto before = live();
        const std::map<std::uint32_t, std::uint32_t> held = heap.allocated();
        // Where the heap's first fit puts the file record (a block taken and
        // given back at once leaves the heap as it was), where the fake
        // device makes its next buffer and that buffer's bytes, filled so the
        // fill's silence shows.
        const u32 record_at = heap.alloc(736);
        heap.free(record_at);
        const u32 next_buffer = snd::kBuffers + 16 * made, area = snd::kAreas + areas_used;
        for (u32 i = 0; i < 4 * 2048; ++i) f.put8(area + i, 0x5A);
        f.registers.edx = kDeviceRecord;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x411F60, 4, {c.result_ptr, c.name_ptr, c.kind, 0x80, 9, 8, 7, 6, 2048});
        EXPECT_EQ(r.eax, c.result) << c.name;
        EXPECT_EQ(r.removed, 36u);
        if (c.result != kOk) {
            EXPECT_EQ(live(), before) << c.name << ": nothing kept";
            // Refused before any allocation: the result word and all else
            // kept. A refused buffer comes after the file record, whose freed
            // block keeps what its constructor and destructor left: the base
            // table, the format word and the size cleared, no stream (each
            // as it was where the heap gave zeros). Its decoder state, never
            // opened, is left as the heap gave it.
            test_support::StatedWrites w(f.memory, diff);
            if (c.create_fails) {
                w.u32(record_at, 0x625CF4);
                for (const u32 o : {4u, 8u, 12u}) w.u32(record_at + o, 0);
                // The record's other bytes and its format block (taken after
                // it and freed) hold the heap's fill.
                const auto changed = diff.changed();
                const std::uint8_t fill = platform::fresh_block_fill();
                for (u32 a = record_at + 16; a < record_at + 736 + TranslatedFixture::block_size(18); ++a)
                    if (changed.count(a) != 0 && f.u8(a) == fill) w.writes().u8(a, fill);
            }
            EXPECT_TRUE(diff.wrote(w.writes())) << c.name;
            continue;
        }
        {
            // The whole difference: the four blocks taken in their order (the
            // Ogg Vorbis file record, its format block, the streaming record,
            // its one voice), the fake device's buffer object, the buffer's
            // bytes the fill left silent, the result word. The file record:
            // its table, its format block, size 0 and no stream (the open
            // found no file); the format block as allocated; the streaming
            // record: its table, the voice, the buffer bytes (chunk size x
            // count), the file, one voice, the caller's flags, the chunk size
            // at +40 and +52, its other words 0; the voice: the buffer, no
            // second interface. A new block's bytes nothing writes hold the
            // heap's fill.
            std::vector<std::pair<u32, u32>> taken;
            for (const auto& [at, n] : heap.allocated())
                if (held.count(at) == 0) taken.push_back({at, n});
            ASSERT_EQ(taken.size(), 4u);
            const u32 file = taken[0].first, format = taken[1].first, stream = taken[2].first, voice = taken[3].first;
            EXPECT_EQ(file, record_at);
            EXPECT_EQ(taken[0].second, 736u);
            EXPECT_EQ(taken[1].second, TranslatedFixture::block_size(18));
            EXPECT_EQ(taken[2].second, TranslatedFixture::block_size(56));
            EXPECT_EQ(taken[3].second, TranslatedFixture::block_size(72));
            test_support::StatedWrites w(f.memory, diff);
            w.u32(file, kOggTable), w.u32(file + 4, format), w.u32(file + 8, 0), w.u32(file + 12, 0);
            w.u32(next_buffer, snd::kTable);
            w.u32(voice, next_buffer), w.u32(voice + 4, 0);
            w.u32(stream, kStreamTable), w.u32(stream + 4, voice), w.u32(stream + 8, 4 * 2048);
            w.u32(stream + 12, file), w.u32(stream + 16, 1), w.u32(stream + 20, 0x80);
            for (const u32 o : {24u, 28u, 32u, 36u, 44u, 48u}) w.u32(stream + o, 0);
            w.u32(stream + 40, 2048), w.u32(stream + 52, 2048);
            w.u32(kResult, stream);
            w.writes().bytes(area, std::vector<std::uint8_t>(4 * 2048, 0));
            w.fill_of_new_blocks(held, heap.allocated(), platform::fresh_block_fill());
            EXPECT_TRUE(diff.wrote(w.writes()));
        }
        ASSERT_EQ(descriptions.size(), 1u);
        const u32 stream = f.u32(kResult);
        const u32 file = f.u32(stream + 12);
        const auto& d = descriptions[0];
        const auto word = [&](u32 i) { return d[4 * i] | d[4 * i + 1] << 8 | d[4 * i + 2] << 16 | u32{d[4 * i + 3]} << 24; };
        EXPECT_EQ(word(1), 0x10080u) << "the precise play cursor added";
        EXPECT_EQ(word(2), 4u * 2048);
        EXPECT_EQ(word(4), f.u32(file + 4)) << "the file's own format";
        EXPECT_EQ(word(5), 9u);
        EXPECT_EQ(f.u32(stream), kStreamTable);
        EXPECT_EQ(f.u32(stream + 20), 0x80u) << "the record keeps the caller's flags";
        EXPECT_EQ(f.u32(stream + 8), 4u * 2048);
        EXPECT_EQ(f.u32(stream + 40), 2048u);
        ASSERT_EQ(f.calls_to(kFopen).size(), 1u);
        EXPECT_EQ(f.calls_to(kFopen)[0].args[0], kName);
    }
    f.put32(kDeviceRecord, 0);
    f.registers.edx = kDeviceRecord;
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x411F60, 4, {kResult, kName, 3, 0, 0, 0, 0, 0, 2048}).eax, kNotInitialized);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << "no device: nothing";
}

TEST_F(SoundCreationTest, FillPadsWithSilenceOrRepeatsTheFile) {
    f.block(kSound, 32);
    struct Case {
        const char* name;
        u32 file_bytes, bits, repeat, piece;
        u32 lost;
        u32 get_status = kOk;
        int lost_answers = 0;
        u32 result = kOk;
        std::size_t restores = 0;
    } cases[] = {
        {"empty, 16-bit", 0, 16, 0, 0, 0}, {"empty, 8-bit", 0, 8, 1, 0, 0},    {"short, silence", 10, 8, 0, 0, 0},
        {"short, repeated", 10, 16, 1, 0, 0}, {"exactly", 32, 16, 0, 0, 0},
        {"lost first", 10, 16, 1, 0, 2, kOk, 0, kOk, 1},
        {"lost, never restored: filled all the same", 10, 16, 1, 0, 2, kOk, 5000, kOk, 1000},
        {"lost, its status refused: nothing locked", 10, 16, 1, 0, 2, kFail, 0, kFail, 0},
    };
    for (const Case& c : cases) {
        com.clear(), answers.clear();
        if (c.get_status != kOk) answers[kGetStatus] = c.get_status;
        lost_restores = c.lost_answers;
        std::vector<std::uint8_t> pcm(c.file_bytes);
        for (u32 i = 0; i < c.file_bytes; ++i) pcm[i] = static_cast<std::uint8_t>(0x10 + i);
        const u32 fr = file(pcm, c.bits);
        files[fr].piece = c.piece;
        const u32 b = buffer(32);
        status[b] = c.lost;
        f.write(area_of[b], std::vector<std::uint8_t>(48, 0xEE));
        f.put32(kSound + 8, 32), f.put32(kSound + 12, fr);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4124E0, 0, {b, c.repeat}, kSound);
        EXPECT_EQ(r.eax, c.result) << c.name;
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(calls_of(kRestore).size(), c.restores) << c.name;
        if (c.result != kOk) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.name << ": nothing written";
            EXPECT_TRUE(calls_of(kLock).empty()) << c.name;
            continue;
        }
        std::vector<std::uint8_t> want(32);
        const std::uint8_t silence = c.bits == 8 ? 128 : 0;
        for (u32 i = 0; i < 32; ++i)
            want[i] = c.file_bytes == 0                          ? silence
                      : i < c.file_bytes                         ? pcm[i]
                      : c.repeat                                 ? pcm[i % c.file_bytes]
                                                                 : silence;
        // The area and nothing else: nothing past it, no word of the sound
        // or its file.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(area_of[b], want))) << c.name;
        EXPECT_EQ(calls_of(kUnlock).size(), 1u);
    }
    EXPECT_EQ(f.run(0x4124E0, 0, {0, 0}, kSound).eax, kNotInitialized);
    // A failing read is returned.
    const u32 fr = file({1, 2, 3});
    files[fr].read_answer = kFail;
    f.put32(kSound + 12, fr);
    EXPECT_EQ(f.run(0x4124E0, 0, {buffer(32), 0}, kSound).eax, kFail);
}

TEST_F(SoundCreationTest, RestoreLoopsWhileLostAndGivesUpAtItsLimit) {
    f.block(kFlag, 4);
    struct Case {
        const char* name;
        u32 status;
        int lost_answers;
        u32 get_status, result, flag;
        std::size_t restores, sleeps;
        u32 flag_at = kFlag;
    } cases[] = {
        {"not lost", 0, 0, kOk, kFalse, 0, 0, 0},
        {"lost, restored at once", 2, 0, kOk, kOk, 1, 1, 0},
        {"lost three times", 2, 3, kOk, kOk, 1, 4, 2},
        {"never restores", 2, 5000, kOk, kBufferLost, 0, 1000, 500},
        {"status refused", 2, 0, kFail, kFail, 0, 0, 0},
        {"lost, restored, no flag word", 2, 0, kOk, kOk, 0xEE, 1, 0, 0},
    };
    for (const Case& c : cases) {
        com.clear(), answers.clear();
        const u32 b = buffer(16);
        status[b] = c.status, lost_restores = c.lost_answers;
        if (c.get_status != kOk) answers[kGetStatus] = c.get_status;
        f.put32(kFlag, 0xEE);
        f.registers.esi = b, f.registers.ebx = c.flag_at;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x412690, 0, {});
        EXPECT_EQ(r.eax, c.result) << c.name;
        // The flag word, when there is one: 1 once restored, else 0;
        // nothing else.
        test_support::GuestWrites wrote;
        if (c.flag != 0xEE) wrote.u32(kFlag, c.flag);
        EXPECT_TRUE(diff.wrote(wrote)) << c.name;
        EXPECT_EQ(calls_of(kRestore).size(), c.restores) << c.name;
        EXPECT_EQ(calls_of(kSleep - kMethods).size(), c.sleeps) << c.name;
        for (const ComCall& s : calls_of(kSleep - kMethods)) ASSERT_EQ(s.object, 10u);
    }
    f.registers.esi = 0;
    EXPECT_EQ(f.run(0x412690, 0, {}).eax, kNotInitialized);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
