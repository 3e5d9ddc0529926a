// The menus' two sound banks (MENU.pak, FE.PAK), their voices, and the one
// mixer of all the system's sound: music, the game's sound manager, the
// title movie's sound and the menu voices, into 48 kHz signed 16-bit
// stereo blocks. No lock of its own: every caller holds the host's audio
// lock.
#pragma once

#include "audio/music_stream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velora::platform {

class PcSound;

class MenuAudio {
public:
    struct Definition {
        std::int32_t id = 0;
        std::uint32_t length = 0;  // bytes of sample data
        std::uint32_t rate = 0;    // Hz
        std::uint32_t level = 0;   // gain step, 15 = 0 dB
        std::uint32_t voices = 0;
    };
    struct Voice {
        std::uint64_t position = 0;  // 1/48000 of a source sample
        std::uint8_t active = 0;
        std::uint8_t loop = 0;
        double left = 0.0;
        double right = 0.0;
    };
    struct Sound {
        std::int32_t id = 0;
        std::uint32_t rate = 0;
        std::uint32_t level = 0;
        std::vector<std::int16_t> samples;
        std::vector<Voice> voices;
    };
    struct Counters {
        std::uint64_t commands = 0, plays = 0, dropped = 0, stopped = 0, frames_mixed = 0, movie_frames = 0;
    };

    static constexpr std::size_t kMaxFrames = 96000;
    static constexpr std::size_t kMovieQueueSamples = 192000;
    static constexpr std::uint64_t kMaxBankBytes = 4194304;

    static const std::vector<Definition>& menu_table();
    static const std::vector<Definition>& frontend_table();

    MenuAudio();

    // The final store of a mixed value: nearest, halves away from zero,
    // clamped to 16 bits.
    static std::int16_t store_sample(double value);

    void clear();
    bool load_file(const std::string& path, std::string& err);
    bool load(const std::vector<std::uint8_t>& bytes, std::string& err);
    bool load_frontend_file(const std::string& path, std::string& err);
    bool load_bank(const std::uint8_t* bytes, std::size_t size, bool frontend, std::string& err);
    bool command(std::uint32_t code, std::string& err);
    bool play(std::uint32_t code, std::string& err);
    bool queue_movie(const std::vector<std::int16_t>& samples, std::string& err);
    void stop_movie();
    void stop_effects();
    void music_volume_42fc90(float volume);
    std::size_t active_voices() const;
    bool mix(std::size_t frames, std::vector<std::int16_t>& out, std::string& err);

    // Set by the host when the frontend starts.
    PcSound* sound_manager = nullptr;

    MusicStream& music() { return music_; }
    const MusicStream& music() const { return music_; }
    const std::vector<Sound>& sounds() const { return sounds_; }
    const Counters& counters() const { return counters_; }
    bool loaded() const { return loaded_; }
    std::int32_t music_volume() const { return music_volume_; }
    const std::string& last_music_error() const { return last_music_error_; }
    std::size_t movie_queued_samples() const { return movie_.size() - movie_read_; }

private:
    bool load_named(const std::string& path, const char* name, bool frontend, std::string& err);
    Sound* find(std::int32_t id);

    std::vector<Sound> sounds_;
    std::vector<std::pair<Sound*, Voice*>> active_;
    std::vector<std::int16_t> movie_;
    std::size_t movie_read_ = 0;
    bool loaded_ = false;
    MusicStream music_;
    std::vector<double> accumulator_;
    std::string last_music_error_;
    std::int32_t music_volume_ = 0;
    Counters counters_;
};

}  // namespace velora::platform
