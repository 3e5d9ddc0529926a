/*
 * Drives MenuAudio with synthetic sound banks and checks its three sources: effect voices started
 * by numeric commands, queued movie sound and decoded music. A bank must load before commands or
 * mixing succeed, and the FE bank goes on top of the MENU bank. Nothing here plays in real time: a
 * voice moves on when mix() is asked for frames, so exact frame counts place it at its last sample
 * or its wrap. Expected samples are worked out as a gain of 10^(level/2000) times the source
 * value, then passed through store_sample, the same final rounding the mixer uses.
 */
#include "audio/menu_audio.h"

#include "audio/pc_sound.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace velora::platform {
namespace {

using test_support::menu_bank_entries;
using test_support::SoundBankEntry;
using test_support::write_menu_bank;
using test_support::write_sound_bank;

// Gives every sample of every entry the same value, so a mixed voice is that value times its gain
// wherever the voice stands.
std::vector<SoundBankEntry> menu_entries(std::int16_t value = 1000) {
    return menu_bank_entries(MenuAudio::menu_table(), [value](std::int32_t, std::size_t) { return value; });
}

// ASSERT_TRUE returns from this helper only. A failed load is recorded, but the calling test goes
// on with an unloaded object.
void load_menu(MenuAudio& audio) {
    std::string err;
    ASSERT_TRUE(audio.load(write_menu_bank(false), err)) << err;
}

// A music decoder of constant 48 kHz stereo frames.
struct ConstantDecoder : MusicDecoder {
    std::int16_t value = 500;
    std::uint32_t rate() const override { return 48000; }
    std::uint32_t channels() const override { return 2; }
    long read(char* out, int bytes) override {
        // Fills whole 16-bit samples; the bound k + 1 < bytes leaves an odd last byte unwritten.
        // The full count is returned each time, so this stream never reports its end.
        for (int k = 0; k + 1 < bytes; k += 2) std::memcpy(out + k, &value, 2);
        return bytes;
    }
    int rewind() override { return 0; }
};

// Inherits a valid rate and channel count, so opening succeeds and the failure first shows when
// the mixer reads.
struct BrokenDecoder : ConstantDecoder {
    long read(char*, int) override { return -1; }
};

TEST(MenuAudioTest, BankChecksRefuseAndLeaveTheObjectCleared) {
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> bank;
        const char* error;
    };
    const Case cases[] = {
        {"byte after the terminator",
         [] {
             auto b = write_menu_bank(false);
             b.push_back(0);
             return b;
         },
         "invalid MENU.pak terminator"},
        {"terminator length not all ones",
         [] {
             auto b = write_menu_bank(false);
             // Only the last byte of the bank changes, so the entries before it still parse and
             // the terminator alone is at fault.
             b[b.size() - 1] = 0;
             return b;
         },
         "invalid MENU.pak terminator"},
        {"a missing sound",
         [] {
             auto e = menu_entries();
             // Removes the second entry, id 1; the ids left are valid, but the menu table is no
             // longer covered.
             e.erase(e.begin() + 1);
             return write_sound_bank(e);
         },
         "incomplete MENU.pak bank"},
        {"no terminator",
         [] {
             auto b = write_menu_bank(false);
             // The terminator is the last 8 bytes. Without it the bank ends cleanly after its last
             // entry, and that is reported as incomplete, not as a bad terminator.
             b.resize(b.size() - 8);
             return b;
         },
         "incomplete MENU.pak bank"},
        {"a sound twice",
         [] {
             auto e = menu_entries();
             e.push_back(e[0]);
             return write_sound_bank(e);
         },
         "duplicate MENU.pak sound"},
        {"id 1 of 29014 bytes",
         [] {
             auto e = menu_entries();
             // 29014 / 2 is 14507 samples, one fewer than the 14508 that sound 1 must have, so a
             // length off by a single sample is refused.
             e[1].samples.resize(29014 / 2);
             return write_sound_bank(e);
         },
         "audio bank entry does not match original sound table"},
        {"an id outside the table",
         [] {
             auto e = menu_entries();
             e[2].id = 65;
             return write_sound_bank(e);
         },
         "audio bank entry does not match original sound table"},
        {"data past the end",
         [] {
             auto e = menu_entries();
             auto b = write_sound_bank(e, false);
             // Cuts ten bytes off the end, so the last entry announces more sample data than the
             // bank still holds.
             b.resize(b.size() - 10);
             return b;
         },
         "audio bank entry does not match original sound table"},
    };
    for (const Case& c : cases) {
        MenuAudio audio;
        // A good bank goes in first. The empty sound list checked below then proves that a refused
        // load drops what was loaded before, not merely that nothing was added.
        load_menu(audio);
        std::string err;
        EXPECT_FALSE(audio.load(c.bank(), err)) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
        EXPECT_FALSE(audio.loaded()) << c.name;
        EXPECT_TRUE(audio.sounds().empty()) << c.name;
    }
}

TEST(MenuAudioTest, FrontendBankNeedsMenuAndKeepsMenuSoundsOnFailure) {
    test_support::TempDir dir;
    const std::string fe = dir.file("FE.PAK");
    const std::string menu = dir.file("MENU.pak");
    const auto write = test_support::write_bytes;
    write(menu, write_menu_bank(false));
    auto broken = write_menu_bank(true);
    // One byte short, the terminator cannot be read whole, which gives the incomplete error once a
    // MENU bank is present.
    broken.pop_back();
    write(fe, broken);

    MenuAudio audio;
    std::string err;
    // The order is checked before the contents: the FE file is broken too, but the missing MENU
    // bank is what gets reported.
    EXPECT_FALSE(audio.load_frontend_file(fe, err));
    EXPECT_EQ(err, "load MENU bank before FE bank");
    EXPECT_FALSE(audio.load_file(dir.file("none.pak"), err));
    EXPECT_EQ(err, "cannot open MENU.pak");
    ASSERT_TRUE(audio.load_file(menu, err)) << err;
    EXPECT_FALSE(audio.load_frontend_file(fe, err));
    EXPECT_EQ(err, "incomplete MENU.pak bank");
    EXPECT_FALSE(audio.load_frontend_file(dir.file("none.pak"), err));
    EXPECT_EQ(err, "cannot open FE.PAK");
    // Unlike a refused MENU load, a refused FE load leaves the three menu sounds in place and
    // playable. The voice started here must also live through the two FE loads below.
    ASSERT_EQ(audio.sounds().size(), 3u);
    EXPECT_TRUE(audio.command(0, err)) << err;

    write(fe, write_menu_bank(true));
    ASSERT_TRUE(audio.load_frontend_file(fe, err)) << err;
    ASSERT_TRUE(audio.load_frontend_file(fe, err)) << err;  // replaces the first
    // The second FE load replaces the first one's 64 sounds; appending them would give 3 + 128.
    ASSERT_EQ(audio.sounds().size(), 3u + 64u);
    const std::int32_t first_ids[] = {0, 1, 64, 3, 4, 5, 6};
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(audio.sounds()[k].id, first_ids[k]);
    EXPECT_EQ(audio.sounds().back().id, 398);
    EXPECT_EQ(audio.sounds()[0].voices.size(), 6u);
    // The voice of sound 0 started before the FE loads is still playing, so loading FE does not
    // reset the menu sounds.
    EXPECT_EQ(audio.active_voices(), 1u);
}

// A bank file is read whole up to 4 MiB: one byte more is refused by its
// size before anything is read; an empty file is read as an empty bank.
// (The padded bank is read and then refused for what follows its last
// entry.)
TEST(MenuAudioTest, BankFileIsTakenUpToItsSizeLimit) {
    test_support::TempDir dir;
    std::vector<std::uint8_t> at_limit = write_menu_bank(false);
    // The zero padding lands after the terminator. The terminator error therefore shows that a
    // file of exactly kMaxBankBytes passed the size check and was parsed.
    at_limit.resize(MenuAudio::kMaxBankBytes, 0);
    std::vector<std::uint8_t> past_limit = at_limit;
    past_limit.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"a bank padded to the limit", at_limit, "invalid MENU.pak terminator"},
        {"one byte past the limit", past_limit, "invalid MENU.pak size"},
        {"an empty file", {}, "incomplete MENU.pak bank"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("MENU.pak");
        test_support::write_bytes(path, c.bytes);
        MenuAudio audio;
        std::string err;
        EXPECT_FALSE(audio.load_file(path, err)) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
        EXPECT_TRUE(audio.sounds().empty()) << c.name;
    }
}

TEST(MenuAudioTest, CommandsPlayStopPairAndDrop) {
    MenuAudio audio;
    load_menu(audio);
    std::string err;
    // Sound 0 has six voices and no mix runs in between, so the seventh command finds none free.
    // It is counted as dropped, yet the command still returns true.
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(audio.command(0, err)) << k;
    EXPECT_EQ(audio.counters().plays, 6u);
    EXPECT_EQ(audio.counters().dropped, 1u);
    // Bit 0x8000 asks for a stop and the low bits carry the id, here 0. One command silences all
    // six voices but adds one to the stopped counter.
    EXPECT_TRUE(audio.command(0x8000, err));
    EXPECT_EQ(audio.active_voices(), 0u);
    EXPECT_EQ(audio.counters().stopped, 1u);
    EXPECT_TRUE(audio.command(1193, err));

    // Bit 0x4000 plays an id together with the next one. 0x4040 asks for 64 and 65, and 65 is not
    // in the menu bank.
    EXPECT_FALSE(audio.command(0x4040, err));
    EXPECT_EQ(err, "stereo sound pair requires another bank");
    // Id 63 is not in the bank, though its pair 64 is.
    EXPECT_FALSE(audio.command(0x4000 | 63, err));
    EXPECT_EQ(err, "stereo sound pair requires another bank");
    EXPECT_FALSE(audio.command(5, err));
    EXPECT_EQ(err, "sound command requires a bank other than MENU.pak");
    EXPECT_FALSE(audio.command(0x8005, err));
    EXPECT_EQ(err, "stop command requires a bank other than MENU.pak");

    auto fe = write_menu_bank(true);
    ASSERT_TRUE(audio.load_bank(fe.data(), fe.size(), true, err)) << err;
    // 0x4803 is the pair bit 0x4000, the loop bit 0x800 and id 3, so sounds 3 and 4 both start
    // looping.
    ASSERT_TRUE(audio.command(0x4803, err)) << err;
    const auto& s3 = audio.sounds()[3];
    const auto& s4 = audio.sounds()[4];
    ASSERT_EQ(s3.id, 3);
    ASSERT_EQ(s4.id, 4);
    const double gain = std::pow(10.0, -588 / 2000.0);  // effect volume 65, level 15
    EXPECT_EQ(s3.voices[0].active, 1);
    EXPECT_EQ(s3.voices[0].loop, 1);
    // The pair is spread over the channels: sound 3 is 10 dB down on the left (10^-0.5, about
    // 0.316) and sound 4 is 10 dB down on the right.
    EXPECT_DOUBLE_EQ(s3.voices[0].left, gain * std::pow(10.0, -0.5));
    EXPECT_DOUBLE_EQ(s3.voices[0].right, gain);
    EXPECT_DOUBLE_EQ(s4.voices[0].left, gain);
    EXPECT_DOUBLE_EQ(s4.voices[0].right, gain * std::pow(10.0, -0.5));

    // Stopping every effect: each playing voice once, the idle ones left.
    const std::uint64_t stopped = audio.counters().stopped;
    ASSERT_EQ(audio.active_voices(), 2u);
    audio.stop_effects();
    EXPECT_EQ(audio.active_voices(), 0u);
    EXPECT_EQ(audio.counters().stopped, stopped + 2);
    EXPECT_EQ(s3.voices[0].active, 0);
    EXPECT_EQ(s3.voices[0].loop, 0);
    // With nothing left playing, a second call must leave the counter as it is.
    audio.stop_effects();
    EXPECT_EQ(audio.counters().stopped, stopped + 2);

    MenuAudio none;
    EXPECT_FALSE(none.command(0, err));
    EXPECT_EQ(err, "MENU sound service is not loaded");
}

TEST(MenuAudioTest, SoundManagerEffectVolumeGovernsPlays) {
    SoundTables tables;
    // Declared before the MenuAudio that is given its address, so it is destroyed after it.
    PcSound manager(tables);
    MenuAudio audio;
    load_menu(audio);
    audio.sound_manager = &manager;
    std::string err;
    // At this volume the command is accepted but starts no voice, so plays stays 0.
    manager.effect_volume = 1;
    EXPECT_TRUE(audio.command(0, err));
    EXPECT_EQ(audio.counters().plays, 0u);
    manager.effect_volume = 128;
    EXPECT_TRUE(audio.command(0, err));
    // At volume 128 only the sound's own -300 remains. The default volume of 65 takes off another
    // 588, which gives the -888 used in the other tests.
    EXPECT_DOUBLE_EQ(audio.sounds()[0].voices[0].left, std::pow(10.0, -300 / 2000.0));
}

// Sound 1 (22,050 Hz, 14,508 samples) counting up by 7 modulo 20,000.
std::int16_t ramp(std::int32_t, std::size_t k) { return static_cast<std::int16_t>(static_cast<int>((k * 7) % 20000) - 10000); }

TEST(MenuAudioTest, VoiceEndsExactlyAtItsLengthOrWrapsIntoSampleZero) {
    for (const bool loop : {false, true}) {
        MenuAudio audio;
        std::string err;
        ASSERT_TRUE(audio.load(write_sound_bank(menu_bank_entries(MenuAudio::menu_table(), ramp)), err));
        // 0x801 is the loop bit 0x800 plus id 1.
        ASSERT_TRUE(audio.command(loop ? 0x801 : 1, err));
        const auto& sound = audio.sounds()[1];
        const double gain = std::pow(10.0, -888 / 2000.0);  // effect volume 65, level 14
        std::vector<std::int16_t> out;
        // Stops just short of the end. The sound lasts 14508 * 48000 / 22050, about 31582.04
        // output frames, so frame 31582 is the last inside it and 31583 is past it.
        ASSERT_TRUE(audio.mix(31580, out, err));
        // Frames 31580 to 31584: i = 14507 for the first three, then 0.
        ASSERT_TRUE(audio.mix(5, out, err));
        const std::size_t count = sound.samples.size();
        for (std::uint64_t k = 0; k < 5; ++k) {
            // Positions count in 1/48000 of a source sample, which keeps them whole numbers. Frame
            // 31582 is at 696,383,100 of 696,384,000: sample 14507 with a fraction of 0.98125.
            const std::uint64_t position = (31580 + k) * 22050;
            double expected = 0.0;
            if (position < count * 48000 || loop) {
                const std::uint64_t p = position % (count * 48000);
                const std::uint64_t i = p / 48000;
                // The last sample has no successor: a looping voice blends it into sample 0, a
                // single play blends it with itself and so holds its value.
                const std::uint64_t next = i + 1 < count ? i + 1 : (loop ? 0 : i);
                const double f = static_cast<double>(p % 48000) / 48000.0;
                expected = gain * (f * (sound.samples[next] - sound.samples[i]) + sound.samples[i]);
            }
            EXPECT_EQ(out[2 * k], MenuAudio::store_sample(expected)) << loop << " " << k;
            // A sound played without the pair bit is equally loud on both channels.
            EXPECT_EQ(out[2 * k + 1], out[2 * k]);
        }
        EXPECT_EQ(sound.voices[0].active, loop ? 1 : 0);
        // The non-looping voice sounded in frame 31582, its last.
        if (!loop) { EXPECT_NE(out[4], 0); }
    }
}

// Sound 64 (23,730 samples at 30,000 Hz) reaches count * 48,000 exactly
// after 37,968 frames: the voice ends, or wraps to sample 0, on that frame,
// and never reads a sample past the last.
TEST(MenuAudioTest, AVoiceWhoseEndFallsOnAFrameStopsOrWrapsThere) {
    for (const bool loop : {false, true}) {
        MenuAudio audio;
        std::string err;
        ASSERT_TRUE(audio.load(write_sound_bank(menu_bank_entries(MenuAudio::menu_table(), ramp)), err));
        ASSERT_TRUE(audio.command(loop ? 0x840 : 64, err));
        const auto& sound = audio.sounds()[2];
        ASSERT_EQ(sound.id, 64);
        ASSERT_EQ(sound.samples.size(), 23730u);
        std::vector<std::int16_t> out;
        // 23730 * 48000 / 30000 is exactly 37968, so the end falls on a frame with no fraction
        // left over.
        ASSERT_TRUE(audio.mix(37968, out, err));
        EXPECT_EQ(sound.voices[0].active, loop ? 1 : 0) << loop;
        // A finished voice rests on its end position, while a looping one is already back at 0
        // before the next frame is mixed.
        EXPECT_EQ(sound.voices[0].position, loop ? 0u : 23730ull * 48000) << loop;
        ASSERT_TRUE(audio.mix(1, out, err));
        const double gain = std::pow(10.0, -888 / 2000.0);  // effect volume 65, level 14
        // The ramp starts at -10000, so the wrapped voice gives about -3597 here, which cannot be
        // mistaken for the silence of the ended one.
        EXPECT_EQ(out[0], loop ? MenuAudio::store_sample(gain * sound.samples[0]) : 0) << loop;
    }
}

TEST(MenuAudioTest, FinalStoreRoundsHalvesAwayAndClamps) {
    // 2.5 and -2.5 rule out rounding to even, which would give 2 and -2. The values beyond 16 bits
    // must clamp and not wrap round.
    const std::pair<double, std::int16_t> cases[] = {{40000.4, 32767}, {-40000.0, -32768}, {2.5, 3},
                                                     {-2.5, -3},       {32767.4, 32767},   {-0.4, 0}};
    for (const auto& [value, stored] : cases) EXPECT_EQ(MenuAudio::store_sample(value), stored) << value;
}

TEST(MenuAudioTest, MixRefusalsAndEmptyMix) {
    MenuAudio audio;
    // A marker value: a refused mix must leave the caller's buffer alone, so its size is still 1
    // afterwards.
    std::vector<std::int16_t> out = {7};
    std::string err;
    EXPECT_FALSE(audio.mix(10, out, err));
    ASSERT_TRUE(audio.load(write_menu_bank(false), err));
    audio.clear();
    EXPECT_FALSE(audio.mix(10, out, err));
    EXPECT_EQ(err, "menu mixer unavailable or scheduling stall");
    EXPECT_EQ(out.size(), 1u);
    ASSERT_TRUE(audio.load(write_menu_bank(false), err));
    // 96,001 frames is one more than two seconds at 48 kHz.
    EXPECT_FALSE(audio.mix(96001, out, err));
    // Movie samples are interleaved stereo, so 8 samples are the 4 frames mixed next. The second,
    // smaller batch checks that a drained queue can be filled again.
    ASSERT_TRUE(audio.queue_movie(std::vector<std::int16_t>(8, 3), err));
    ASSERT_TRUE(audio.mix(4, out, err));
    ASSERT_TRUE(audio.queue_movie(std::vector<std::int16_t>(4, 3), err));
    ASSERT_TRUE(audio.mix(2, out, err));
    EXPECT_EQ(audio.movie_queued_samples(), 0u);
    // Zero frames is a valid request that empties the buffer, unlike a refusal, which leaves it.
    EXPECT_TRUE(audio.mix(0, out, err));
    EXPECT_TRUE(out.empty());

    EXPECT_FALSE(audio.queue_movie(std::vector<std::int16_t>(3), err));
    EXPECT_EQ(err, "movie mixer queue stalled or odd stereo count");
    // The queue holds up to 192,000 samples, two seconds of stereo. From 191,998, four more are
    // refused and two still fit, which also shows that the refused batch left nothing behind.
    ASSERT_TRUE(audio.queue_movie(std::vector<std::int16_t>(191998), err));
    EXPECT_FALSE(audio.queue_movie(std::vector<std::int16_t>(4), err));
    EXPECT_TRUE(audio.queue_movie(std::vector<std::int16_t>(2), err));
}

TEST(MenuAudioTest, MovieSoundReplacesMusicWhichStillAdvances) {
    MenuAudio audio;
    load_menu(audio);
    std::string err;
    ASSERT_TRUE(audio.music().open_decoder(std::make_unique<ConstantDecoder>(), true, err));
    std::vector<std::int16_t> movie(20);
    for (std::size_t k = 0; k < movie.size(); ++k) movie[k] = static_cast<std::int16_t>(k % 2 ? -2000 : 2000);
    ASSERT_TRUE(audio.queue_movie(movie, err));
    ASSERT_TRUE(audio.command(0, err));
    const double voice = std::pow(10.0, -888 / 2000.0) * 1000.0;  // sound 0: level 14, samples of 1000
    std::vector<std::int16_t> out;
    // The movie covers 10 of the 15 frames. Its left channel gives 2000 + 359.7, stored as 2360;
    // from frame 10 on the music gives 500 + 359.7, stored as 860.
    ASSERT_TRUE(audio.mix(15, out, err));
    for (std::size_t j = 0; j < 15; ++j) {
        const double left = j < 10 ? 2000.0 : 500.0;
        const double right = j < 10 ? -2000.0 : 500.0;
        EXPECT_EQ(out[2 * j], MenuAudio::store_sample(left + voice)) << j;
        EXPECT_EQ(out[2 * j + 1], MenuAudio::store_sample(right + voice)) << j;
    }
    EXPECT_EQ(audio.movie_queued_samples(), 0u);
    EXPECT_EQ(audio.counters().movie_frames, 10u);
    // All 15 frames were drawn from the music though only the last 5 were heard, so it resumes
    // where it would have been without the movie.
    EXPECT_EQ(audio.music().counters().frames_mixed, 15u);
    EXPECT_EQ(audio.counters().frames_mixed, 15u);
}

TEST(MenuAudioTest, MusicVolumeRoutine) {
    // Zero, negative and NaN volumes all give the silent level -10000. Infinity ends at the lowest
    // 32-bit value, which must count as silent too.
    const std::pair<float, std::int32_t> cases[] = {
        {1.0f, -600},
        {0.0f, -10000},
        {-1.0f, -10000},
        {std::numeric_limits<float>::quiet_NaN(), -10000},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::min()},
        {0.1f, -3600},
    };
    for (const auto& [volume, level] : cases) {
        MenuAudio audio;
        load_menu(audio);
        audio.music_volume_42fc90(volume);
        EXPECT_EQ(audio.music_volume(), level) << volume;
        std::string err;
        ASSERT_TRUE(audio.music().open_decoder(std::make_unique<ConstantDecoder>(), true, err));
        std::vector<std::int16_t> out;
        ASSERT_TRUE(audio.mix(8, out, err));
        // Below -9999 the music is not mixed at all and its frame counter stays at 0, in contrast
        // to music hidden behind a movie.
        const bool audible = level >= -9999;
        EXPECT_EQ(audio.music().counters().frames_mixed, audible ? 8u : 0u) << volume;
        if (!audible) { EXPECT_EQ(out[0], 0) << volume; }
    }
}

TEST(MenuAudioTest, MusicFailureSilencesOnlyTheMusic) {
    MenuAudio audio;
    load_menu(audio);
    std::string err;
    ASSERT_TRUE(audio.music().open_decoder(std::make_unique<BrokenDecoder>(), true, err));
    ASSERT_TRUE(audio.command(0, err));
    std::vector<std::int16_t> out;
    // The mix itself succeeds. The decoder's error is kept in last_music_error and the music is
    // closed, while the effect voice still reaches the output at its usual gain.
    ASSERT_TRUE(audio.mix(4, out, err));
    EXPECT_EQ(audio.last_music_error(), "music: Vorbis decode error");
    EXPECT_FALSE(audio.music().is_open());
    EXPECT_EQ(out[0], MenuAudio::store_sample(std::pow(10.0, -888 / 2000.0) * 1000.0));
}

}  // namespace
}  // namespace velora::platform
