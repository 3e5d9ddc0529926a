// The audio thread's work: one 4 ms block (192 frames at 48 kHz) of the
// mixer with 44.1 kHz looping music, 32 sound-manager voices and 8 menu
// voices. Reports output frames a second and the fraction of real time the
// mixing takes (mix time over block time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/menu_audio.h"
#include "audio/pc_sound.h"
#include "support/ogg_vorbis.h"
#include "support/sound_bank_writer.h"

namespace {

using namespace velora::platform;

// Setup is done once, outside the timed loop, so only mix() is measured. The order matters: the
// bank is parsed before voices are started on its buffers, and the menu codes and music are set up
// before the first mix.
void BM_MenuAudioMix4ms(benchmark::State& state) {
    SoundTables tables;
    tables.ids.resize(kSoundIdCount);
    // Every id gets the same record, so no voice differs from another through its table entry.
    for (SoundIdRecord& r : tables.ids) r = {22050, 15, 4, 4, 22050};
    PcSound sound(tables);
    sound.ready = 1;
    std::vector<velora::test_support::SoundBankEntry> entries;
    for (std::int32_t id = 1; id <= 8; ++id) entries.push_back({id, velora::test_support::ramp_samples(30000, -8000, 1)});
    const auto bank = velora::test_support::write_sound_bank(entries);
    sound.parse_42f4c0(bank.data(), bank.size(), 0);
    // Eight ids with four voices each give the 32 voices; the 500 * v argument runs 0, 500, 1000,
    // 1500 within an id.
    for (std::uint32_t id = 1; id <= 8; ++id)
        for (int v = 0; v < 4; ++v) sound.play_412770(sound.effect_buffer(id), true, -600, 0, 500 * v, 0.0f, 0.0f);

    MenuAudio audio;
    std::string err;
    if (!audio.load(velora::test_support::write_menu_bank(false, 1200), err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // MenuAudio is given a plain pointer here; sound is declared first and so is destroyed after
    // audio.
    audio.sound_manager = &sound;
    for (std::uint32_t code : {0x800u, 0x800u, 0x800u, 0x800u, 0x801u, 0x801u, 0x1801u, 0x2801u}) audio.command(code, err);
    // Four seconds of stereo sine.
    const auto music = velora::test_support::encode_ogg_vorbis(
        velora::test_support::sine_frames(44100 * 4, 2, 44100, 220.0), 2, 44100);
    if (!audio.music().open(music, true, err)) {
        state.SkipWithError(err.c_str());
        return;
    }

    // Declared outside the loop so that its storage can be reused from block to block.
    std::vector<std::int16_t> out;
    for (auto _ : state) {
        if (!audio.mix(192, out, err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 192.0, benchmark::Counter::kIsRate);
    // Inverting the rate gives seconds spent per second of audio: 1000 blocks cover 4 s, so mixing
    // them in 0.04 s reports 0.01.
    state.counters["realtime_fraction"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.004,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MenuAudioMix4ms);

}  // namespace
