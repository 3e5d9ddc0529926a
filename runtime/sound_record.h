// The game's sound manager as the context holds it, in place: banks in 12
// request slots, effects by id, the 17 ICS channels whose layered loops
// follow one control value, fades, and the voices the mixer adds into its
// 48 kHz stereo accumulator. It lives with the context, below the sound
// folder, which fills it in (audio/pc_sound.cpp).
//
// All callers hold the host's audio lock; `mix_add` runs on the audio
// thread, everything else on the main thread.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {

inline constexpr std::uint32_t kSoundIdCount = 577;
inline constexpr std::uint32_t kSoundBankCount = 169;
inline constexpr std::uint32_t kSoundBankIdTotal = 2213;
inline constexpr std::uint32_t kIcsDefinitionCount = 25;
inline constexpr std::uint32_t kIcsLayerTotal = 130;
inline constexpr std::uint32_t kIcsLayerBytes = 204;
inline constexpr std::uint32_t kSoundSlots = 12;
inline constexpr std::uint32_t kIcsChannels = 17;
inline constexpr std::uint32_t kIcsLayersPerChannel = 16;
inline constexpr std::uint32_t kFadeListLimit = 32;
inline constexpr std::uint32_t kSoundErrorLimit = 32;
// What `play_412770` answers for a buffer without samples; a layer that
// holds it has a voice that never indexes one.
inline constexpr std::int32_t kNoSampleVoice = static_cast<std::int32_t>(0x800401F0u);

// Image addresses of the game's sound tables.
inline constexpr std::uint32_t kSoundIdFrequencyAddress = 0x7763E8;  // u16, 20-byte stride
inline constexpr std::uint32_t kSoundIdLevelAddress = 0x7763EC;      // u16, 20-byte stride
inline constexpr std::uint32_t kSoundIdVoicesAddress = 0x773868;     // u32
inline constexpr std::uint32_t kSoundIdSlot5VoicesAddress = 0x774170;  // u32
inline constexpr std::uint32_t kSoundIdIcsBaseAddress = 0x7790FE;    // u16, 8-byte stride
inline constexpr std::uint32_t kSoundBankRecordsAddress = 0x6242E8;  // 12-byte records
inline constexpr std::uint32_t kIcsCountAddress = 0x74D2EC;
inline constexpr std::uint32_t kIcsDefinitionsAddress = 0x74D2F0;    // 20-byte records

struct SoundIdRecord {
    std::uint16_t frequency = 0;  // default, Hz
    std::uint16_t level = 0;      // gain step, 15 = 0 dB
    std::uint32_t voices = 0;
    std::uint32_t slot5_voices = 0;
    std::uint16_t ics_base = 0;   // Hz
};

struct SoundBankRecord {
    std::string name;
    std::uint16_t first = 0;  // into SoundTables::bank_ids
    std::uint16_t count = 0;
};

struct IcsDefinition {
    std::uint32_t id = 0;
    std::uint16_t first = 0;  // into SoundTables::layers
    std::uint16_t count = 0;
};

// One 204-byte layer record, as the game keeps it.
struct IcsLayer {
    std::array<std::uint8_t, kIcsLayerBytes> bytes{};

    std::uint32_t sound_id() const;
    std::int16_t first_time() const { return i16(4); }
    std::int16_t second_time() const { return i16(6); }
    std::int16_t root_key() const { return i16(8); }
    std::int16_t gain_step() const { return i16(10); }
    // Point k (0..7) of the three curves: x and value.
    std::int16_t pitch_x(int k) const { return i16(12 + 8 * k); }
    std::int32_t pitch_y(int k) const;
    std::int16_t level_x(int k) const { return i16(76 + 4 * k); }
    std::int32_t level_y(int k) const { return i16(78 + 4 * k); }
    std::int16_t pan_x(int k) const { return i16(108 + 4 * k); }
    std::int32_t pan_y(int k) const { return i16(110 + 4 * k); }

    std::int16_t i16(std::size_t offset) const {
        return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }
};

// What the sound manager knows of the game's ids, banks and ICS sounds.
// The running program takes them from the installed image; tests give
// their own.
struct SoundTables {
    std::vector<SoundIdRecord> ids;  // indexed by sound id
    std::vector<SoundBankRecord> banks;
    std::vector<std::uint16_t> bank_ids;
    std::vector<IcsDefinition> ics;
    std::vector<IcsLayer> layers;
};

// Milliseconds for the fades; the steady clock unless a test gives its own.
class SoundClock {
public:
    virtual ~SoundClock() = default;
    virtual double now_ms() = 0;
};

class PcSound {
public:
    using BankReader = std::function<bool(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error)>;
    using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

    struct Voice {
        std::uint8_t state = 0;  // 1 playing
        std::uint8_t loop = 0;
        double position = 0.0;   // source samples
        std::int32_t volume = 0; // hundredths of a decibel
        std::int32_t pan = 0;
        std::uint32_t frequency = 0;
        float first_time = 0.0f;
        float second_time = 0.0f;
        std::int32_t target_volume = 0;
        double fade_start = 0.0;
    };
    struct Buffer {
        Samples samples;
        std::uint32_t default_frequency = 0;
        std::vector<Voice> voices;
    };
    struct FadeRef {
        Buffer* buffer = nullptr;
        std::uint32_t voice = 0;
    };
    struct LayerState {
        std::int32_t pitch = 0, level = 0, pan = 64;
        std::int32_t previous_pitch = 0, previous_level = 0, previous_pan = 0;
        std::int32_t voice = -1;
    };
    struct Channel {
        std::int32_t volume = 0;
        std::int32_t pitch_offset = 0;
        std::int32_t pan_offset = 0;
        std::int32_t control = 0;
        std::int32_t ics_id = -1;
        const IcsDefinition* definition = nullptr;
        std::array<LayerState, kIcsLayersPerChannel> layers{};
    };
    struct Counters {
        std::uint64_t requests = 0, loads = 0, bytes = 0, unloads = 0, effects = 0, plays = 0, stops = 0,
                      unmapped = 0, saturated = 0, ics_params = 0, ics_starts = 0, ics_stops = 0, ticks = 0,
                      fades = 0, frames_mixed = 0, replaced = 0;
    };

    // Over the installed image's tables and the steady clock.
    PcSound();
    explicit PcSound(const SoundTables& tables, SoundClock* clock = nullptr);
    PcSound(const PcSound&) = delete;
    PcSound& operator=(const PcSound&) = delete;

    BankReader reader;
    std::uint8_t ready = 0;
    std::uint32_t language = 0;
    std::uint32_t voice_set = 4;
    std::int32_t effect_volume = 65;

    void boot_424600();
    bool request_427700(std::uint32_t code);
    void unload_4278d0(std::uint32_t slot);
    void unload_all_4276b0();
    void voice_set_427db0(std::uint32_t language_index, bool flag, std::uint32_t kind, std::uint32_t value);
    void effect_42f0d0(std::uint32_t code);
    void play_42f1a0(std::uint32_t code);
    void clear_all_427630();
    void ics_42eff0(std::uint32_t channel, std::uint32_t value, std::uint32_t command);
    void definition_42f790(std::uint32_t channel, std::uint32_t id);
    void curves_42fa30(std::uint32_t channel);
    void volume_pan_42f850(std::uint32_t channel, std::uint32_t layer);
    void frequency_42f980(std::uint32_t channel, std::uint32_t layer);
    void tick_42f330();
    void fades_412120();
    std::int32_t play_412770(Buffer& buffer, bool loop, std::int32_t volume, std::int32_t frequency,
                             std::int32_t pan, float first, float second);
    void stop_412880(Buffer& buffer, std::int32_t voice);
    void stop_4129c0(Buffer& buffer, std::int32_t voice);
    void stop_slot_42f160(std::uint32_t slot);
    void release_42f290(std::uint32_t slot);
    bool load_42f620(std::uint32_t slot, const std::string& name);
    void parse_42f4c0(const std::uint8_t* bytes, std::size_t size, std::uint32_t slot);
    // Adds every playing voice to `accumulator` (2 x frames, left/right
    // interleaved, 48 kHz, in 16-bit sample units).
    void mix_add(double* accumulator, std::size_t frames);
    double now_ms();
    void error(const std::string& text);
    std::string status() const;

    // True when `id` is registered to a slot and its effect buffer holds
    // samples: what the host asks before offering a menu sound here.
    bool holds_effect(std::uint32_t id) const;

    const Counters& counters() const { return counters_; }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::map<std::uint32_t, std::uint64_t>& unmapped_ids() const { return unmapped_; }
    Buffer& effect_buffer(std::uint32_t id) { return effects_.at(id); }
    Buffer& layer_buffer(std::uint32_t id) { return layer_buffers_.at(id); }
    const Channel& channel(std::uint32_t index) const { return channels_.at(index); }
    std::uint16_t slot_bank(std::uint32_t slot) const { return slot_bank_.at(slot); }
    std::uint16_t id_slot(std::uint32_t id) const { return id_slot_.at(id); }
    std::uint32_t slot_state(std::uint32_t slot) const { return slot_state_.at(slot); }
    std::uint32_t phase() const { return phase_; }
    std::size_t start_list_size() const { return start_list_.size(); }
    std::size_t stop_list_size() const { return stop_list_.size(); }

private:
    SoundIdRecord id_record(std::uint32_t id) const;
    const IcsLayer* layer_of(const Channel& channel, std::uint32_t layer) const;
    void stop_with_fade(Buffer& buffer, std::uint32_t voice);
    void stop_now(Voice& voice);
    void forget_fades(const Buffer& buffer);
    void drop_buffer(Buffer& buffer);
    void write_layer_frequency(Channel& channel, std::uint32_t layer);
    void trace_ics();

    const SoundTables* tables_;
    SoundClock* clock_;
    std::chrono::steady_clock::time_point start_;

    Counters counters_;
    std::map<std::uint32_t, std::uint64_t> unmapped_;
    std::vector<std::string> errors_;
    std::vector<Buffer> effects_;        // any slot but 5
    std::vector<Buffer> layer_buffers_;  // slot 5: ICS layer samples
    std::vector<std::uint16_t> id_index_;
    std::vector<std::uint16_t> id_slot_;
    std::array<std::uint16_t, kSoundSlots> slot_bank_{};
    std::array<std::uint32_t, kSoundSlots> slot_state_{};
    std::uint32_t phase_ = 0;
    std::uint32_t tick_counter_ = 0;
    std::array<Channel, kIcsChannels> channels_{};
    std::vector<FadeRef> start_list_;
    std::vector<FadeRef> stop_list_;
};

}  // namespace velora::platform
