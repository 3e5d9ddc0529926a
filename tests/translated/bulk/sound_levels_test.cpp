// The sound level, ducking and stop commands on the game's own sound state,
// over guest voice records of fake buffers, and the race sound's helpers;
// the stop commands and the NaN test beside the native manager's and the
// native car sounds' own.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "audio/pc_sound.h"
#include "race_core/race_sound_module.h"
#include "sound_fixture.h"
#include "support/guest_ranges.h"
#include "support/sound_bank_writer.h"
#include "tests/race_core/race_sound_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace snd;

// kLevel holds the set-level parameter's low half plus one, in sixteen bits: 127 is held as 128
// and 0xFFFF wraps to 0. kRestoreLevel holds the parameter form, without the one, so a level of 65
// is kept there as 64.
constexpr u32 kReady = 0x95B248, kLevel = 0x957BE4, kRestoreLevel = 0x95A448, kDucked = 0x95B23C,
              kMusicVolume = 0x95B240, kMusic = 0x95B24C, kFlagByte = 0x95B250;
// Channel records lie 608 bytes apart with the control word first. Entries of the voice table lie
// 20 bytes apart, and the address here is that of the record pointer, so an entry's other fields
// sit at negative offsets from it.
constexpr u32 kChannels = 0x957BFC, kVoiceTable = 0x7763F0, kCurves = 0x42FA30;
constexpr u32 kSetLevel = 0xA0010000, kStopVoices = 0xA0000300, kStopChannels = 0xA0000400;
constexpr u32 kRecords = 0x0C600000;  // voice records, 0x20 bytes each
using i32 = std::int32_t;

// Lays out the sound state that the guest routines read: voice() builds a voice and enters it in
// the table, command() runs the command routine over it, and the tests then look at the fake
// buffers' recorded calls and the state words.
class SoundLevelsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Starts 16 bytes early because voice() writes a halfword 14 bytes before an entry's
        // pointer, which for voice 0 lies below kVoiceTable.
        f.block(kVoiceTable - 0x10, 20 * 578 + 0x20);
        f.block(0x957BE0, 0x3000);
        f.block(kRestoreLevel, 4);
        f.block(0x95B238, 0x20);
        f.block(kRecords, 0x1000);
        // The two factors of the level term: 0.0078125 is 1/128, so the term is 2000 * log10(level
        // / 128) in hundredths of a decibel. Level 128 gives 0, level 64 gives -602 and level 256
        // gives 602.
        f.image32(0x628178, {std::bit_cast<u32>(2000.0f), std::bit_cast<u32>(0.0078125f)});
        f.put8(kReady, 1);
        // The curve routine is only recorded, not run; the stop tests read its calls back through
        // calls_to.
        f.stand_in(kCurves, 0);
    }
    // Voice v loaded with `buffers` fake buffers, its step and bank slot;
    // `playing` says which buffers play.
    std::vector<u32> voice(u32 v, u32 step, std::vector<bool> playing, u32 bank = 0, bool exist = true) {
        // The block at kRecords has room for 128 records, so voice numbers that are equal modulo
        // 128 share one, and the later call overwrites the earlier voice's record. Voice 300 takes
        // record 44, for instance. Voices that must differ within one test need different
        // remainders.
        const u32 rec = kRecords + 0x20 * (v % 128);
        // The buffers hang off the record as an array of 72-byte elements whose first word is the
        // buffer object; the record keeps the array at +4 and the count at +0x10.
        const u32 array = heap.alloc(72 * static_cast<u32>(playing.size()));
        std::vector<u32> out;
        for (std::size_t i = 0; i < playing.size(); ++i) {
            const u32 b = buffer(16);
            // Bit 0 of the status word is DirectSound's playing flag; the fake Stop clears it, so
            // a buffer stopped once no longer reports that it plays.
            status[b] = playing[i] ? 1 : 0;
            f.put32(array + 72 * static_cast<u32>(i), b);
            out.push_back(b);
        }
        f.put32(rec + 4, array), f.put32(rec + 0x10, static_cast<u32>(playing.size()));
        // With this bit clear the routines leave the buffers alone, even though the array and
        // count are filled in.
        f.put8(rec + 0x14, exist ? 0x80 : 0);
        f.put32(kVoiceTable + 20 * v, rec);
        f.memory.put16(kVoiceTable + 20 * v - 4, static_cast<std::uint16_t>(step));
        f.memory.put16(kVoiceTable + 20 * v - 14, static_cast<std::uint16_t>(bank));
        return out;
    }
    // The code travels in eax and the parameter in ecx, with nothing on the stack, hence the check
    // that the routine removes no argument bytes.
    u32 command(u32 code, u32 parameter = 0) {
        f.registers.ebx = 0xB0B0B0B0, f.registers.esi = 0x51515151, f.registers.edi = 0xD1D1D1D1;
        const auto r = f.run(0x42EE10, parameter, {}, code);
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
};

TEST_F(SoundLevelsTest, SetLevelReachesPlayingBuffersWithTheLevelTerm) {
    // Each volume is 300 * (step - 15) plus the level term. Parameter 31 with step 16 makes level
    // 32, so 300 - 1204 = -904. Steps above 15 go past 0, and the sum is handed on without a
    // clamp: 1500 for step 20 at level 128.
    struct Case {
        u32 v, step;
        i32 volume;
    } cases[] = {
        {127, 15, 0}, {63, 15, -602}, {127, 0, -4500}, {127, 20, 1500}, {255, 20, 1500 + 602}, {31, 16, 300 - 1204},
    };
    for (const Case& c : cases) {
        volume.clear(), com.clear();
        const auto b = voice(64, c.step, {true, false, true});
        // The upper half is filled with ones to show that only the low sixteen bits of the
        // parameter count.
        EXPECT_EQ(command(kSetLevel, 0xFFFF0000 | c.v), 0u);
        EXPECT_EQ(f.u32(kLevel), c.v + 1);
        ASSERT_EQ(volume.count(b[0]), 1u);
        EXPECT_EQ(static_cast<i32>(volume[b[0]]), c.volume) << "level " << c.v + 1 << " step " << c.step;
        EXPECT_EQ(volume.count(b[1]), 0u) << "a silent buffer keeps its volume";
        EXPECT_EQ(static_cast<i32>(volume[b[2]]), c.volume);
    }
    // Buffers that do not exist are not asked.
    com.clear();
    voice(3, 15, {true}, 0, false);
    // The loop left voice 64 in the table with playing buffers; without clearing its entry they
    // would be asked and com would not stay empty.
    f.put32(kVoiceTable + 20 * 64, 0);
    command(kSetLevel, 127);
    EXPECT_TRUE(com.empty());
    // Level 0: the term is minus infinity, handed on as the conversion gives it.
    volume.clear();
    // Step 15 adds 0, so the buffer receives the converted level term alone. The conversion of
    // minus infinity yields 0x8000000000000000, whose low word is 0, which DirectSound takes as
    // full volume and not as silence.
    const auto b = voice(5, 15, {true});
    command(kSetLevel, 0xFFFF);
    EXPECT_EQ(f.u32(kLevel), 0u);
    ASSERT_EQ(volume.count(b[0]), 1u);
    EXPECT_EQ(volume[b[0]], 0u) << "the 64-bit integer indefinite's low word";
}

TEST_F(SoundLevelsTest, StopCommandsSpareVoice64AndForeignBanks) {
    // Bank slot 255 marks a voice whose sound is not loaded, so its playing buffer is left alone,
    // while slot 254 still counts as loaded and is stopped.
    const auto a = voice(1, 15, {true, true}), spared = voice(64, 15, {true}), foreign = voice(7, 15, {true}, 255),
               kept = voice(576, 15, {true}, 254);
    EXPECT_EQ(command(kStopVoices), 0u);
    EXPECT_EQ(objects_of(kStop), (std::vector<u32>{a[0], a[1], kept[0]}));
    // Any nonzero control word makes a channel due for a reset; 0 and 16 are the first and last
    // channels, 5 one between them.
    for (const u32 i : {0u, 5u, 16u}) f.put32(kChannels + 608 * i, 9);
    EXPECT_EQ(command(kStopChannels), 0u);
    std::vector<std::pair<u32, u32>> curves;
    // The curve routine takes the channel index in eax and the address of its record in esi, so
    // both are compared, in ascending channel order.
    for (const auto& c : f.calls_to(kCurves)) curves.emplace_back(c.eax, c.esi);
    EXPECT_EQ(curves, (std::vector<std::pair<u32, u32>>{
                          {0, kChannels}, {5, kChannels + 608 * 5}, {16, kChannels + 608 * 16}}));
    for (const u32 i : {0u, 5u, 16u}) EXPECT_EQ(f.u32(kChannels + 608 * i), 0u);
    // Not ready: a failure, and nothing touched.
    f.put8(kReady, 0);
    com.clear(), f.calls.clear();
    // Gives the refused channel stop something it would otherwise reset, so an unchanged memory
    // means that it really turned back.
    f.put32(kChannels, 9);
    for (const u32 code : {kStopVoices, kStopChannels, kSetLevel}) {
        const auto refused = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(command(code, 20), 0x80004005u);
        EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << code;
    }
    EXPECT_TRUE(com.empty());
    EXPECT_TRUE(f.calls.empty());
    f.put8(kReady, 1);
    // The snapshot has to come after kReady is put back, or that byte would show up as a write of
    // the command.
    const auto other = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(command(0x12345678), 0u);
    EXPECT_TRUE(other.wrote(test_support::GuestWrites())) << "another code does nothing";
}

// The two stop commands against the native manager's clear-all over the
// same sounds and channels: each stops the playing voices of the loaded
// sounds but 64, and resets every channel whose control is set.
TEST_F(SoundLevelsTest, StopCommandsTouchWhatTheNativeClearAllTouches) {
    struct Sound {
        u32 id;
        bool loaded, playing;
    };
    struct Case {
        const char* what;
        std::vector<Sound> sounds;
        std::vector<u32> channels;  // those whose control is set
    };
    // The mixed case covers each reason to skip a voice: 64 is exempt, 3 is silent and 4 is not
    // loaded, which leaves sound 2 as the one stopped.
    const Case cases[] = {
        {"mixed", {{2, true, true}, {64, true, true}, {3, true, false}, {4, false, true}}, {0, 5, 16}},
        {"only sound 64", {{64, true, true}}, {}},
        {"every loaded sound playing", {{1, true, true}, {5, true, true}, {300, true, true}}, {16}},
        {"nothing plays", {{7, true, false}, {8, false, false}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The native manager: the loaded sounds in one bank, each playing
        // one started on a voice; the channels' controls set.
        platform::SoundTables tables;
        tables.ids.resize(platform::kSoundIdCount);
        for (platform::SoundIdRecord& r : tables.ids) r = {48000, 15, 2, 1, 22050};
        std::vector<test_support::SoundBankEntry> entries;
        for (const Sound& s : c.sounds)
            if (s.loaded) {
                tables.bank_ids.push_back(static_cast<std::uint16_t>(s.id));
                entries.push_back({static_cast<std::int32_t>(s.id), test_support::ramp_samples(8)});
            }
        tables.banks = {{"ALPHA", 0, static_cast<std::uint16_t>(tables.bank_ids.size())}};
        platform::PcSound native{tables};
        const auto bank = test_support::write_sound_bank(entries);
        native.reader = [&](const std::string&, std::vector<std::uint8_t>& bytes, std::string&) {
            bytes = bank;
            return true;
        };
        native.ready = 1;
        native.effect_volume = 128;
        // The request is repeated until it answers zero, with 16 rounds as the limit so that a
        // load that never finishes cannot hang the test.
        for (int k = 0; k < 16 && native.request_427700(0); ++k) {
        }
        for (const Sound& s : c.sounds)
            if (s.loaded && s.playing) native.effect_42f0d0(s.id);
        for (const u32 ch : c.channels) native.ics_42eff0(ch, 9, 0xA6000000);
        std::vector<u32> playing_before;
        for (const Sound& s : c.sounds) {
            if (!s.loaded) continue;
            const auto& voices = native.effect_buffer(s.id).voices;
            ASSERT_FALSE(voices.empty()) << s.id << (native.errors().empty() ? "" : native.errors().back());
            if (voices[0].state == 1) playing_before.push_back(s.id);
        }
        // Makes sure every sound meant to play was really started; otherwise both sides could
        // agree on an empty list and the comparison would prove nothing.
        ASSERT_EQ(playing_before.size(),
                  static_cast<std::size_t>(std::count_if(c.sounds.begin(), c.sounds.end(),
                                                         [](const Sound& s) { return s.loaded && s.playing; })));
        native.clear_all_427630();
        std::vector<u32> native_stopped, native_reset;
        // Only sounds seen playing before the clear count as stopped, since a voice that never
        // started has state 0 as well.
        for (const u32 id : playing_before)
            if (native.effect_buffer(id).voices.at(0).state == 0) native_stopped.push_back(id);
        for (u32 ch = 0; ch < platform::kIcsChannels; ++ch)
            if (std::count(c.channels.begin(), c.channels.end(), ch) && native.channel(ch).control == 0)
                native_reset.push_back(ch);

        // The guest state: a voice record per sound, of one buffer, its bank
        // slot 255 when not loaded; the channels' control words set.
        f.write(kVoiceTable - 0x10, std::vector<std::uint8_t>(20 * 578 + 0x20, 0));
        f.write(kChannels, std::vector<std::uint8_t>(608 * 17, 0));
        com.clear(), f.calls.clear();
        std::map<u32, u32> id_of;
        // The guest side reports buffers and the native side sound ids, so each voice's single
        // buffer is mapped back to its id.
        for (const Sound& s : c.sounds) id_of[voice(s.id, 15, {s.playing}, s.loaded ? 0 : 255)[0]] = s.id;
        for (const u32 ch : c.channels) f.put32(kChannels + 608 * ch, 9);
        EXPECT_EQ(command(kStopVoices), 0u);
        EXPECT_EQ(command(kStopChannels), 0u);
        std::vector<u32> stopped, reset;
        for (const u32 b : objects_of(kStop)) stopped.push_back(id_of.at(b));
        // A channel counts as reset only if the curve routine was called for it and its control
        // word now reads zero.
        for (const auto& call : f.calls_to(kCurves))
            if (f.u32(call.esi) == 0) reset.push_back(call.eax);
        // Guest stops come in table order and native ones in the order of the case's list, so both
        // are sorted before they are compared.
        std::sort(stopped.begin(), stopped.end());
        std::sort(native_stopped.begin(), native_stopped.end());
        EXPECT_EQ(stopped, native_stopped);
        EXPECT_EQ(reset, native_reset);
        // Comparing with the case's own list as well keeps two empty results from passing as
        // agreement.
        EXPECT_EQ(reset, c.channels);
    }
}

TEST_F(SoundLevelsTest, DuckingHalvesAndRestores) {
    const auto run = [&](u32 routine) { return f.run(routine, 0, {}, 0x1111).eax; };
    // Level 65 is parameter 64, which is what the restore word keeps. Halved it is 32, held as
    // level 33.
    f.put32(kLevel, 65);
    EXPECT_EQ(run(0x42EF70), 0u);
    EXPECT_EQ(f.u32(kLevel), 33u);
    EXPECT_EQ(f.u32(kRestoreLevel), 64u);
    EXPECT_EQ(f.u32(kDucked), 1u);
    EXPECT_EQ(run(0x42EF70), 1u) << "a second duck answers the flag";
    EXPECT_EQ(f.u32(kLevel), 33u);
    EXPECT_EQ(run(0x42EFC0), 0u);
    EXPECT_EQ(f.u32(kLevel), 65u) << "the level from before the first duck";
    EXPECT_EQ(f.u32(kDucked), 0u);
    // Not ducked: the restore leaves the registers as they came.
    f.registers.edx = 0xD0D0D0D0;
    const auto r = f.run(0x42EFC0, 0x2222, {}, 0x1111);
    EXPECT_EQ(r.eax, 0x1111u);
    EXPECT_EQ(r.ecx, 0x2222u);
    EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    // A level set while ducked is kept for the restore.
    run(0x42EF70);
    // While ducked, the full parameter goes to the restore word and the level becomes 20, not 21:
    // here no one is left on top of the half, unlike the 33 above. The restore then sets parameter
    // 40, which is level 41.
    EXPECT_EQ(command(kSetLevel, 40), 0u);
    EXPECT_EQ(f.u32(kRestoreLevel), 40u);
    EXPECT_EQ(f.u32(kLevel), 20u);
    run(0x42EFC0);
    EXPECT_EQ(f.u32(kLevel), 41u);
    // Not ready: the duck still moves its words.
    f.put8(kReady, 0);
    // The refused duck still raises the flag and saves 100 - 1 = 99, but the level itself stays at
    // 100.
    f.put32(kLevel, 100);
    EXPECT_EQ(run(0x42EF70), 0x80004005u);
    EXPECT_EQ(f.u32(kDucked), 1u);
    EXPECT_EQ(f.u32(kRestoreLevel), 99u);
    EXPECT_EQ(f.u32(kLevel), 100u);
}

TEST_F(SoundLevelsTest, ReapplySetsEveryLoadedVoiceAndTheMusic) {
    const auto a = voice(0, 15, {true, false}), spared = voice(64, 20, {true});
    // Built through voice() only to get a filled record. Its buffer is silent and its step is 0,
    // yet it must receive the music volume exactly, with neither the step term nor the playing
    // test applied.
    const auto music = voice(100, 0, {false});
    f.put32(kVoiceTable + 20 * 100, 0);  // the music is no voice
    f.put32(kMusic, kRecords + 0x20 * 100);
    f.put32(kMusicVolume, static_cast<u32>(-1234));
    // Level 128 makes the level term 0, so the volumes below show the step term alone.
    f.put32(kLevel, 128);
    f.run(0x42FD90, 0, {});
    EXPECT_EQ(static_cast<i32>(volume[music[0]]), -1234);
    EXPECT_EQ(volume.at(a[0]), 0u);
    EXPECT_EQ(volume.count(a[1]), 0u) << "the setter's all-voices form reaches playing buffers only";
    EXPECT_EQ(volume.at(spared[0]), 1500u) << "voice 64 included";
    f.put8(kReady, 0);
    com.clear();
    EXPECT_EQ(f.run(0x42FD90, 0, {}, 0x12345678).eax & 0xFF, 0u);
    EXPECT_TRUE(com.empty());
}

TEST_F(SoundLevelsTest, FlagSetterAnswersTheOldByte) {
    f.put8(kFlagByte, 7);
    auto r = f.run(0x42F320, 0xAABBCCDD, {1});
    EXPECT_EQ(r.eax & 0xFF, 7u);
    // Only the low byte of ecx is loaded with the argument, so the upper three bytes of the
    // caller's value survive.
    EXPECT_EQ(r.ecx, 0xAABBCC01u);
    EXPECT_EQ(r.removed, 0u);
    // The flag is the argument's low byte, so 0x100 stores 0.
    r = f.run(0x42F320, 0, {0x100});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(f.u8(kFlagByte), 0u);
}

TEST_F(SoundLevelsTest, RaceSoundHelpers) {
    // The tested value arrives as a double in two stack words, low word first.
    f.stand_in(0x5811AF, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        const double d = std::bit_cast<double>(std::uint64_t{c.args[0]} | std::uint64_t{c.args[1]} << 32);
        return std::isnan(d) ? 1u : 0u;
    });
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        // The components are tested in the order x, y, z and the first NaN ends the test, which
        // the call counts show: a NaN in z takes 3 calls, in y 2 and in x 1. Infinities are not
        // NaN and go through all three.
        float x, y, z;
        u32 nan, tests;
    } cases[] = {{0, 0, 0, 0, 3}, {inf, -inf, 1, 0, 3}, {1, 2, nan, 1, 3}, {nan, 0, 0, 1, 1}, {0, nan, nan, 1, 2}};
    for (const Case& c : cases) {
        f.calls.clear();
        f.memory.putf(kRecords, c.x), f.memory.putf(kRecords + 4, c.y), f.memory.putf(kRecords + 8, c.z);
        f.registers.esi = kRecords;
        EXPECT_EQ(f.run(0x426AC0, 0, {}).eax, c.nan);
        EXPECT_EQ(f.calls_to(0x5811AF).size(), c.tests);
    }
    // The same vectors through the native car sounds' inline test: a NaN
    // in the near car's position leaves the channel as it was; any other
    // vector goes on to set its engine index.
    namespace rst = platform::race_sound_test;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nan);
        auto state = std::make_unique<platform::RaceSoundState>();
        platform::RaceSoundState& s = *state;
        rst::World w;
        rst::Recorder r;
        rst::fill_tables();
        rst::start(s, w, r);
        const u32 n = platform::race_sound::kNearRecords, car = platform::race_sound::kCarRecord;
        s.put32(n, rst::World::car_address(9));
        s.putf(n + 4, c.x), s.putf(n + 8, c.y), s.putf(n + 12, c.z);
        s.putf(car, 5.0f);
        s.putf(n + 28, 5.0f), s.putf(n + 32, 0.5f), s.putf(n + 36, 500.0f);
        s.put32(car + 0x18, rst::World::kPlayer + 0x70);
        // The 99 is a marker: it is still there after the call only if the routine left early,
        // which is to be so exactly for the vectors that hold a NaN.
        platform::race_sound_set_ics_4247b0(s, 10, 2, 99);
        platform::race_sound_enemy_426b10(s, w.world, 10, car, n, 20.0f, 1.0f);
        EXPECT_EQ(rst::channel_value(s, 10, 2) == 99u, c.nan == 1);
    }
    f.stand_in(0x440A30, 0);
    f.calls.clear();
    f.run(0x424B40, 0, {});
    ASSERT_EQ(f.calls_to(0x440A30).size(), 1u);
    EXPECT_EQ(f.calls_to(0x440A30)[0].args[0], 383u);
    EXPECT_EQ(f.calls_to(0x440A30)[0].args[1], 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
