/*
 * Plays the game's sound banks and its layered ICS loops through one set of software voices.
 * Repeated bank requests load samples into buffers: slot 5 fills the layer buffers, the other
 * slots the effect buffers. Effect commands start and stop voices directly, while ICS parameters
 * only change channel state that the tick later turns into voices, volumes and frequencies.
 * mix_add then renders the voices of both buffer sets from that shared state. Fade lists refer to
 * voices by buffer and index, so a buffer's fades must be forgotten before its voices are
 * replaced.
 */
#include "audio/pc_sound.h"

#include "audio/audio_local.h"
#include "bridge/vlrx86_cpu.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velora::platform {

namespace {

// The game's x87 conversions truncate; NaN and out-of-range values give the
// integer indefinite.
using audio_local::trunc32;

constexpr double kOneOver127 = 0.007874015718698502;  // single-precision 1/127
constexpr double kOneThird = 0.3333333432674408;      // single-precision 1/3
// Put into a layer's previous values when it is given a voice, so the tests for unchanged level,
// pan and pitch let the first writes through.
constexpr std::int32_t kForceWrite = static_cast<std::int32_t>(0xEFFFFFFFu);
// Guards a table of the image against voice counts no bank could use.
constexpr std::uint32_t kVoiceLimit = 255;

// Rows are voice sets and columns are languages. Set 3 with language 0 turns bank name X into
// SPTCM_X.
const char* const kVoicePrefixes[5][6] = {
    {"ENGLISHC", "FRENCH", "GERMAN", "ITALIAN", "SPANISH", "ENGLISHC"},
    {"ENGLISHH", "FRENCH", "GERMAN", "ITALIAN", "SPANISH", "ENGLISHH"},
    {"ENGLISHJ", "FRENCH", "GERMAN", "ITALIAN", "SPANISH", "ENGLISHJ"},
    {"SPTCM", "FRENCH", "GERMAN", "ITALIAN", "SPANISH", "SPTCM"},
    {"SPRACE", "FRENCH", "GERMAN", "ITALIAN", "SPANISH", "SPRACE"},
};

// One segment of an 8-point curve, in the game's 32-bit words.
template <typename X, typename Y>
std::int32_t evaluate_curve(std::int32_t x, X xs, Y ys) {
    // Each segment excludes its left point and includes its right one, so an x at or below the
    // first point, or beyond the last, yields 0. On a segment from (0, 100) to (10, 0), x = 4
    // gives -100 * 4 = -400, divided by 10 is -40, and the result is 60.
    for (int k = 0; k < 7; ++k) {
        const std::int32_t x0 = xs(k), x1 = xs(k + 1);
        if (x0 < x && x <= x1) {
            const std::uint32_t dy = static_cast<std::uint32_t>(ys(k + 1)) - static_cast<std::uint32_t>(ys(k));
            const std::uint32_t dx = static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(x0);
            // The subtraction and product wrap as unsigned words; the cast back to signed makes a
            // falling segment divide as a negative number.
            const std::int32_t product = static_cast<std::int32_t>(dy * dx);
            const std::int32_t quotient = product / (x1 - x0);  // x1 > x0 here
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(ys(k)) + static_cast<std::uint32_t>(quotient));
        }
    }
    return 0;
}

std::uint32_t trace_period() {
    static const std::uint32_t period = [] {
        const char* text = std::getenv("VLR_ICS_TRACE");
        if (text == nullptr) return 0u;
        const unsigned long n = std::strtoul(text, nullptr, 10);
        // The variable is read once per process. Unset means no trace; zero, text that is no
        // number, or an oversized number means every 60 counted ticks.
        return n == 0 || n > 0xFFFFFFFFul ? 60u : static_cast<std::uint32_t>(n);
    }();
    return period;
}

}  // namespace

PcSound::PcSound() : PcSound(image_sound_tables(), nullptr) {}

// Only the address of the tables is kept, and channels later point at definitions inside them, so
// the tables must outlive this object. A null clock selects the steady clock.
PcSound::PcSound(const SoundTables& tables, SoundClock* clock)
    : tables_(&tables), clock_(clock), start_(std::chrono::steady_clock::now()) {
    // The buffer vectors get their final size here. Fade entries hold pointers to their elements,
    // so a later resize would leave those dangling.
    effects_.resize(kSoundIdCount);
    layer_buffers_.resize(kSoundIdCount);
    // 255 marks an id without a slot, and likewise a slot without a bank.
    id_index_.assign(kSoundIdCount, 255);
    id_slot_.assign(kSoundIdCount, 255);
    slot_bank_.fill(255);
    start_list_.reserve(kFadeListLimit);
    stop_list_.reserve(kFadeListLimit);
}

SoundIdRecord PcSound::id_record(std::uint32_t id) const {
    return id < tables_->ids.size() ? tables_->ids[id] : SoundIdRecord{};
}

double PcSound::now_ms() {
    if (clock_ != nullptr) return clock_->now_ms();
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void PcSound::error(const std::string& text) {
    // Errors past the limit are dropped, which keeps the list and the status text bounded when a
    // fault repeats.
    if (errors_.size() < kSoundErrorLimit) errors_.push_back(text);
}

bool PcSound::holds_effect(std::uint32_t id) const {
    return id < kSoundIdCount && id_slot_[id] != 255 && effects_[id].samples != nullptr;
}

void PcSound::boot_424600() {
    // Resets the slot-to-bank table alone; buffers, id mappings and load states are not touched
    // here.
    slot_bank_.fill(255);
    effect_volume = 65;
}

// ---------------------------------------------------------------- banks

bool PcSound::request_427700(std::uint32_t code) {
    // True means call again with the same code; false means finished or refused. For an empty
    // slot, code 0x0203 (bank 3, slot 2) takes four calls: the first sets the phase, the second
    // arms the load, the third reads the bank and the fourth maps its ids and returns false.
    if (ready != 1) return false;
    ++counters_.requests;
    const std::uint32_t bank = code & 0xFF;
    const std::uint32_t slot = (code >> 8) & 0x3F;
    // Of the two top bits, just the upper one may be set for a bank whose name gets a language
    // prefix.
    const bool voice_bank = (code & 0xC000) == 0x8000;
    if (slot >= kSoundSlots || bank >= kSoundBankCount || bank >= tables_->banks.size()) {
        error("427700: request " + std::to_string(code) + " outside the 12 slots / bank table");
        return false;
    }
    // A bank already in its slot needs no work, and the phase is left alone.
    if (slot_bank_[slot] == bank) return false;
    if (phase_ == 0) {
        if (slot_bank_[slot] != 255) unload_4278d0(slot);
        phase_ = 1;
        return true;
    }
    const SoundBankRecord& record = tables_->banks[bank];
    std::string name = record.name;
    if (voice_bank) {
        if (voice_set > 4 || language > 5) {
            // After a bad voice set or language the load goes on with the plain bank name.
            error("427700: voice set " + std::to_string(voice_set) + " / language " + std::to_string(language) +
                  " outside 754A88");
        } else {
            name = std::string(kVoicePrefixes[voice_set][language]) + "_" + record.name;
        }
    }
    if (!load_42f620(slot, name)) return true;
    // The slot is marked as holding the bank only once loading is over, so an unfinished request
    // never passes the early test above.
    slot_bank_[slot] = static_cast<std::uint16_t>(bank);
    for (std::uint32_t k = 0; k < record.count; ++k) {
        const std::size_t at = std::size_t{record.first} + k;
        if (at >= tables_->bank_ids.size()) break;
        const std::uint32_t id = tables_->bank_ids[at];
        if (id >= kSoundIdCount) {
            error("427700: bank id outside the sound table");
            continue;
        }
        // An id listed by several banks belongs to the one mapped last, and unloading an earlier
        // slot then leaves it alone.
        id_slot_[id] = static_cast<std::uint16_t>(slot);
        id_index_[id] = static_cast<std::uint16_t>(k);
    }
    phase_ = 0;
    return false;
}

bool PcSound::load_42f620(std::uint32_t slot, const std::string& name) {
    // Here true means there is nothing left to do, which also covers a manager that is not ready
    // and a bad slot. States run 0, 1, 6: the first call only arms the load and the second does
    // it.
    if (ready != 1 || slot >= kSoundSlots) return true;
    std::uint32_t& state = slot_state_[slot];
    if (state == 0) {
        state = 1;
        return false;
    }
    if (state != 1) return true;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (reader && reader(name, bytes, reason)) {
        parse_42f4c0(bytes.data(), bytes.size(), slot);
        ++counters_.loads;
        counters_.bytes += bytes.size();
    } else {
        error("sound bank " + name + ": " + (reason.empty() ? std::string("no reader") : reason));
    }
    // A failed read ends in the same state, so a missing bank cannot hold up the request sequence.
    // Its ids still get mapped, and effects that find no samples are counted as unmapped.
    state = 6;
    return false;
}

void PcSound::parse_42f4c0(const std::uint8_t* bytes, std::size_t size, std::uint32_t slot) {
    std::size_t at = 0;
    // Entries are a 4-byte id, a 4-byte length and the sample data, ended by id -1 or by too few
    // bytes for another header. The subtraction cannot wrap, since a length is checked against the
    // remaining bytes before it is added.
    while (size - at >= 8) {
        std::int32_t id;
        std::uint32_t length;
        std::memcpy(&id, bytes + at, 4);
        std::memcpy(&length, bytes + at + 4, 4);
        if (id == -1) break;
        at += 8;
        if (std::uint64_t{length} > size - at) {
            error("sound bank: entry beyond the file");
            return;
        }
        const std::uint8_t* data = bytes + at;
        // Moves past the data before the id is judged, so skipping an entry lands on the next
        // header.
        at += length;
        if (id < 0 || id > 576) {
            error("sound bank: id " + std::to_string(id) + " outside the sound table");
            continue;
        }
        if (id == 576 && slot != 5) continue;
        Buffer& buffer = slot == 5 ? layer_buffers_[static_cast<std::size_t>(id)] : effects_[static_cast<std::size_t>(id)];
        if (buffer.samples) ++counters_.replaced;
        // Voices and their fade entries must go before the new voice array takes their place.
        drop_buffer(buffer);
        // An odd last byte is ignored: 5 bytes give 2 samples.
        auto samples = std::make_shared<std::vector<std::int16_t>>(length / 2);
        for (std::size_t k = 0; k < samples->size(); ++k)
            (*samples)[k] = static_cast<std::int16_t>(data[2 * k] | (data[2 * k + 1] << 8));
        const SoundIdRecord record = id_record(static_cast<std::uint32_t>(id));
        buffer.samples = std::move(samples);
        buffer.default_frequency = record.frequency;
        // At least one voice exists even if the table says 0, and at most 255.
        const std::uint32_t voices =
            std::clamp<std::uint32_t>(slot == 5 ? record.slot5_voices : record.voices, 1, kVoiceLimit);
        buffer.voices.assign(voices, Voice{});
        for (Voice& v : buffer.voices) v.frequency = buffer.default_frequency;
    }
}

void PcSound::forget_fades(const Buffer& buffer) {
    // Without this, a fade entry could index into a voice array that has been emptied or has
    // shrunk.
    for (std::vector<FadeRef>* list : {&start_list_, &stop_list_})
        std::erase_if(*list, [&](const FadeRef& f) { return f.buffer == &buffer; });
}

void PcSound::drop_buffer(Buffer& buffer) {
    forget_fades(buffer);
    buffer.samples.reset();
    buffer.default_frequency = 0;
    buffer.voices.clear();
}

void PcSound::unload_4278d0(std::uint32_t argument) {
    // The low seven bits name the slot.
    const std::uint32_t slot = argument & 0x7F;
    if (slot >= kSoundSlots) {
        error("4278D0: slot outside the 12 slots");
        return;
    }
    ++counters_.unloads;
    for (std::uint32_t id = 0; id < kSoundIdCount; ++id)
        if (id_slot_[id] == slot)
            for (Voice& v : effects_[id].voices)
                if (v.state == 1) stop_now(v);
    // Voices are stopped first, because release clears the id mapping by which they are found.
    release_42f290(slot);
    slot_bank_[slot] = 255;
}

void PcSound::release_42f290(std::uint32_t slot) {
    if (slot >= kSoundSlots) return;
    for (std::uint32_t id = 0; id < kSoundIdCount; ++id) {
        if (id_slot_[id] != slot) continue;
        if (effects_[id].samples) drop_buffer(effects_[id]);
        id_slot_[id] = 255;
        id_index_[id] = 255;
    }
    // Back to state 0, so the next request for this slot starts its load from the beginning.
    slot_state_[slot] = 0;
}

void PcSound::unload_all_4276b0() {
    // Slot 5 and slots 10 and 11 keep their banks. Resetting the phase abandons a request that was
    // under way.
    for (std::uint32_t slot = 0; slot < 10; ++slot)
        if (slot != 5 && slot_bank_[slot] != 255) unload_4278d0(slot);
    phase_ = 0;
}

void PcSound::stop_slot_42f160(std::uint32_t slot) {
    for (std::uint32_t id = 0; id < kSoundIdCount; ++id)
        if (id_slot_[id] == slot)
            for (Voice& v : effects_[id].voices)
                if (v.state == 1) stop_now(v);
}

void PcSound::voice_set_427db0(std::uint32_t language_index, bool flag, std::uint32_t kind, std::uint32_t value) {
    // The choice shows up in the file name of the next voice bank requested; loaded banks do not
    // change.
    language = language_index;
    const std::uint32_t c = (value >> 8) & 7;
    if (flag) {
        if (kind == 2) voice_set = 0;
        else if (kind != 5) voice_set = 2;
        else voice_set = c == 4 ? 0 : c == 5 ? 2 : 1;
    } else {
        voice_set = kind == 2 ? 3 : 4;
    }
}

// --------------------------------------------------------------- effects

void PcSound::effect_42f0d0(std::uint32_t code) {
    // Bits 0 to 10 hold the id; 0x8000 asks for a stop and 0x4000 for a pair played from two
    // neighbouring ids.
    if (ready != 1) return;
    ++counters_.effects;
    const std::uint32_t id = code & 0x7FF;
    if (id == 1193) return;
    if ((code & 0x8000) == 0) {
        if (code & 0x4000) {
            // The first id is panned right and the next one left. Code 0x4010 becomes 0x1010 and
            // 0x2011; the 0xFFF mask lets the loop bit 0x800 through.
            play_42f1a0((code & 0xFFF) | 0x1000);
            play_42f1a0(((code + 1) & 0xFFF) | 0x2000);
        } else {
            play_42f1a0(code);
        }
        return;
    }
    if (id >= kSoundIdCount || !effects_[id].samples) return;
    Buffer& buffer = effects_[id];
    for (std::uint32_t v = 0; v < buffer.voices.size(); ++v)
        if (buffer.voices[v].state == 1) stop_with_fade(buffer, v);
    // Counts stop commands, not voices.
    ++counters_.stops;
}

void PcSound::play_42f1a0(std::uint32_t code) {
    // An effect volume of 0 or 1 starts nothing and is not counted as a play.
    if (effect_volume <= 1) return;
    const std::uint32_t id = code & 0x7FF;
    if (id >= kSoundIdCount) {
        error("42F1A0: id outside the sound table");
        return;
    }
    Buffer& buffer = effects_[id];
    if (id_slot_[id] == 255 || !buffer.samples) {
        ++counters_.unmapped;
        ++unmapped_[id];
        return;
    }
    for (Voice& v : buffer.voices) {
        // The first idle voice is taken. If all are busy the new sound is dropped and counted as
        // saturated; playing voices are not cut off.
        if (v.state == 1) continue;
        v.first_time = 0.0f;
        v.second_time = 0.0f;
        // Volumes are in hundredths of a decibel. Effect volume 65 of 128 gives about -588.6, and
        // level 13 lies two steps of 300 below 15, so the sum of -1188.6 is truncated to -1188.
        const double g = 2000.0 * std::log10(effect_volume / 128.0) + (300.0 * id_record(id).level - 4500.0);
        const std::int32_t volume = trunc32(g);
        v.target_volume = volume;
        // Outside this range the voice keeps the volume it had before.
        if (volume >= -10000 && volume <= 0) v.volume = volume;
        v.pan = (code & 0x1000) ? 1000 : (code & 0x2000) ? -1000 : 0;
        v.loop = (code & 0x800) ? 1 : 0;
        v.state = 1;
        ++counters_.plays;
        return;
    }
    ++counters_.saturated;
}

void PcSound::clear_all_427630() {
    if (ready != 1) return;
    // Sound id 64 is spared and plays on.
    for (std::uint32_t id = 0; id < kSoundIdCount; ++id)
        if (id_slot_[id] != 255 && id != 64)
            for (Voice& v : effects_[id].voices)
                if (v.state == 1) stop_now(v);
    // The channels are not stopped directly: with control at 0 the curves are evaluated again, and
    // the tick lets go of layers whose level comes out as 0.
    for (std::uint32_t c = 0; c < kIcsChannels; ++c) {
        if (channels_[c].control == 0) continue;
        channels_[c].control = 0;
        curves_42fa30(c);
    }
}

// ---------------------------------------------------------------- voices

std::int32_t PcSound::play_412770(Buffer& buffer, bool loop, std::int32_t volume, std::int32_t frequency,
                                  std::int32_t pan, float first, float second) {
    // Returns the index of the voice started. When all are busy it returns -1, which a layer reads
    // as having no voice yet, so the tick tries again.
    if (!buffer.samples) return kNoSampleVoice;
    for (std::uint32_t n = 0; n < buffer.voices.size(); ++n) {
        Voice& v = buffer.voices[n];
        if (v.state == 1) continue;
        v.first_time = first;
        v.second_time = second;
        v.target_volume = volume;
        // A positive second time makes the voice start at -10000, the silent end of the scale,
        // whether or not the fade list has room for it.
        if (second > 0.0f) {
            if (start_list_.size() < kFadeListLimit) start_list_.push_back({&buffer, n});
            v.fade_start = now_ms();
            v.volume = -10000;
        } else if (volume >= -10000 && volume <= 0) {
            v.volume = volume;
        }
        // Zero selects the buffer's own rate. A value outside 100 to 200000, such as the tick's
        // -1, leaves the rate alone until the layer's frequency is written.
        if (frequency == 0) v.frequency = buffer.default_frequency;
        else if (frequency >= 100 && frequency <= 200000) v.frequency = static_cast<std::uint32_t>(frequency);
        if (pan >= -10000 && pan <= 10000) v.pan = pan;
        v.loop = loop ? 1 : 0;
        v.state = 1;
        return static_cast<std::int32_t>(n);
    }
    ++counters_.saturated;
    return -1;
}

void PcSound::stop_now(Voice& voice) {
    voice.state = 0;
    // Starting a voice does not touch its position, so the rewind has to happen here for the next
    // sound to begin at its first sample.
    voice.position = 0.0;
}

void PcSound::stop_with_fade(Buffer& buffer, std::uint32_t n) {
    Voice& v = buffer.voices[n];
    if (v.second_time > 0.0f) {
        if (stop_list_.size() >= kFadeListLimit) return;
        v.fade_start = now_ms();
        // The current volume becomes the point the fade falls from. The voice stays in state 1 and
        // so cannot be reused until the fade has run out.
        v.target_volume = v.volume;
        stop_list_.push_back({&buffer, n});
        return;
    }
    stop_now(v);
}

void PcSound::stop_412880(Buffer& buffer, std::int32_t voice) {
    // A negative index addresses all voices of the buffer, and an index past the end is ignored.
    // This variant stops at once; stop_4129c0 takes the same arguments but honours the fade time.
    if (voice < 0) {
        for (Voice& v : buffer.voices) stop_now(v);
    } else if (static_cast<std::size_t>(voice) < buffer.voices.size()) {
        stop_now(buffer.voices[static_cast<std::size_t>(voice)]);
    }
}

void PcSound::stop_4129c0(Buffer& buffer, std::int32_t voice) {
    if (voice < 0) {
        for (std::uint32_t n = 0; n < buffer.voices.size(); ++n) stop_with_fade(buffer, n);
    } else if (static_cast<std::size_t>(voice) < buffer.voices.size()) {
        stop_with_fade(buffer, static_cast<std::uint32_t>(voice));
    }
}

void PcSound::fades_412120() {
    const double t = now_ms();
    for (std::size_t k = 0; k < start_list_.size();) {
        Voice& v = start_list_[k].buffer->voices[start_list_[k].voice];
        const double e = t - v.fade_start;
        const double T = v.first_time;
        if (e <= T) {
            const double r = (T - e) / T;
            // With a zero time and nothing elapsed the ratio is 0/0, and the volume must not be
            // computed from it.
            if (std::isfinite(r)) {
                const std::int32_t w = trunc32(r * (static_cast<double>(v.volume) + 10000.0) - 10000.0);
                if (w >= -10000 && w <= 0) v.volume = w;
            }
            ++counters_.fades;
            ++k;
        } else {
            // The last entry takes the place of the finished one, so k stays put to visit it too.
            start_list_[k] = start_list_.back();
            start_list_.pop_back();
        }
    }
    for (std::size_t k = 0; k < stop_list_.size();) {
        Voice& v = stop_list_[k].buffer->voices[stop_list_[k].voice];
        const double e = t - v.fade_start;
        const double T = v.second_time;
        if (e <= T) {
            const double target = v.target_volume;
            // A straight line from the target down to -10000. With target -1000 and 100 of 200 ms
            // gone it is 0.5 * -9000 - 1000 = -5500.
            const std::int32_t w = trunc32((e / T) * (-10000.0 - target) + target);
            if (w >= -10000 && w <= 0) v.volume = w;
            ++counters_.fades;
            ++k;
        } else {
            stop_now(v);
            stop_list_[k] = stop_list_.back();
            stop_list_.pop_back();
        }
    }
}

// ------------------------------------------------------------------- ICS

void PcSound::ics_42eff0(std::uint32_t c, std::uint32_t value, std::uint32_t command) {
    if (ready != 1) return;
    if (c >= kIcsChannels) {
        error("42EFF0: channel outside the 17 ICS channels");
        return;
    }
    ++counters_.ics_params;
    Channel& ch = channels_[c];
    const std::uint32_t offset = static_cast<std::uint32_t>(ch.pitch_offset);
    switch (command) {
        case 0xA5000000: definition_42f790(c, value); break;
        case 0xA5100000: ch.volume = static_cast<std::int32_t>(value); break;
        case 0xA5200000: ch.pan_offset = static_cast<std::int32_t>(value); break;
        case 0xA6000000:
            // Evaluating the curves also moves the current values into the previous ones, so a
            // repeated control value must not trigger it.
            if (static_cast<std::int32_t>(value) != ch.control) {
                ch.control = static_cast<std::int32_t>(value);
                curves_42fa30(c);
            }
            break;
        // The pitch offset has two fields. This one sets the bits from 10 up, where 1024 is a
        // semitone: 12 gives 12288, one octave in the frequency formula. The next command sets the
        // lower ten bits, so 32 adds 512, half a semitone.
        case 0xA7000000: ch.pitch_offset = static_cast<std::int32_t>((value << 10) | (offset & 0x3FF)); break;
        case 0xA7100000: ch.pitch_offset = static_cast<std::int32_t>((offset & ~0x3FFu) | (value << 4)); break;
        default: break;
    }
}

const IcsLayer* PcSound::layer_of(const Channel& ch, std::uint32_t layer) const {
    // Null also marks the end of a definition's layers, which is how the loops over layers know
    // when to stop.
    if (ch.definition == nullptr || layer >= ch.definition->count) return nullptr;
    const std::size_t at = std::size_t{ch.definition->first} + layer;
    return at < tables_->layers.size() ? &tables_->layers[at] : nullptr;
}

void PcSound::definition_42f790(std::uint32_t c, std::uint32_t id) {
    if (c >= kIcsChannels) return;
    Channel& ch = channels_[c];
    // Setting the same id again leaves the running layers undisturbed.
    if (ch.ics_id == static_cast<std::int32_t>(id)) return;
    // The old definition is still needed to find which buffers the layers play from, so their
    // voices are let go before it is replaced.
    for (std::uint32_t k = 0; k < kIcsLayersPerChannel; ++k) {
        LayerState& l = ch.layers[k];
        const IcsLayer* layer = layer_of(ch, k);
        if (layer != nullptr && l.voice >= 0 && layer->sound_id() < kSoundIdCount) {
            Buffer& buffer = layer_buffers_[layer->sound_id()];
            if (buffer.samples && static_cast<std::size_t>(l.voice) < buffer.voices.size())
                stop_with_fade(buffer, static_cast<std::uint32_t>(l.voice));
        }
        l.voice = -1;
        l.level = 0;
    }
    // An id that is not in the table leaves the old definition in place. Levels are 0 at this
    // point in either case, so the tick starts no layer until the curves are evaluated again.
    for (const IcsDefinition& def : tables_->ics) {
        if (def.id != id) continue;
        ch.definition = &def;
        ch.ics_id = static_cast<std::int32_t>(id);
        return;
    }
}

void PcSound::curves_42fa30(std::uint32_t c) {
    if (c >= kIcsChannels) return;
    Channel& ch = channels_[c];
    if (ch.definition == nullptr || ch.definition->count == 0) return;
    const std::int32_t x = ch.control;
    for (std::uint32_t k = 0; k < kIcsLayersPerChannel; ++k) {
        const IcsLayer* layer = layer_of(ch, k);
        if (layer == nullptr) break;
        LayerState& l = ch.layers[k];
        // The writers compare against these, so they must be saved before the new values are
        // computed.
        l.previous_pitch = l.pitch;
        l.previous_level = l.level;
        l.previous_pan = l.pan;
        l.pitch = evaluate_curve(x, [&](int i) { return std::int32_t{layer->pitch_x(i)}; },
                                 [&](int i) { return layer->pitch_y(i); });
        l.level = evaluate_curve(x, [&](int i) { return std::int32_t{layer->level_x(i)}; },
                                 [&](int i) { return layer->level_y(i); });
        l.pan = evaluate_curve(x, [&](int i) { return std::int32_t{layer->pan_x(i)}; },
                               [&](int i) { return layer->pan_y(i); });
    }
}

void PcSound::volume_pan_42f850(std::uint32_t c, std::uint32_t k) {
    if (c >= kIcsChannels || k >= kIcsLayersPerChannel) return;
    Channel& ch = channels_[c];
    const IcsLayer* layer = layer_of(ch, k);
    LayerState& l = ch.layers[k];
    if (layer == nullptr || l.voice < 0 || layer->sound_id() >= kSoundIdCount) return;
    Buffer& buffer = layer_buffers_[layer->sound_id()];
    if (!buffer.samples || static_cast<std::size_t>(l.voice) >= buffer.voices.size()) return;
    Voice& v = buffer.voices[static_cast<std::size_t>(l.voice)];

    // Adds channel volume, curve level and effect volume as decibel terms, less 300 for each gain
    // step below 15. With all three at full scale, gain step 13 gives -600, or -6 dB.
    double g = 2000.0 * std::log10(ch.volume * kOneOver127) + 2000.0 * std::log10(l.level * kOneOver127) +
               2000.0 * std::log10(effect_volume / 128.0) - 300.0 * (15 - layer->gain_step());
    if (g > 0.0) g = 0.0;
    // A zero volume makes the logarithm minus infinity, which ends up here as -10000. A negative
    // one gives NaN, which the next test refuses.
    if (g < -10000.0) g = -10000.0;
    // The previous level stays as it is until the curves run again, so after a level change the
    // volume is rewritten on every working tick and follows channel and effect volume.
    if (!std::isnan(g) && l.level != l.previous_level) v.volume = trunc32(g);

    if (l.pan != l.previous_pan) {
        const std::int32_t sum =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(l.pan) + static_cast<std::uint32_t>(ch.pan_offset));
        // The division truncates towards zero, so sums from -63 to 63 mean centre. Pan 40 plus
        // offset 30 is 70, which gives 1 and a pan of 10000, hard right; sums of 128 and more
        // leave the pan unchanged.
        const std::int32_t p = sum / 64;
        if (p >= -1 && p <= 1) v.pan = p * 10000;
    }
}

void PcSound::frequency_42f980(std::uint32_t c, std::uint32_t k) {
    if (c >= kIcsChannels || k >= kIcsLayersPerChannel) return;
    write_layer_frequency(channels_[c], k);
}

void PcSound::write_layer_frequency(Channel& ch, std::uint32_t k) {
    const IcsLayer* layer = layer_of(ch, k);
    LayerState& l = ch.layers[k];
    if (layer == nullptr || l.voice < 0 || layer->sound_id() >= kSoundIdCount) return;
    const std::uint32_t id = layer->sound_id();
    Buffer& buffer = layer_buffers_[id];
    if (!buffer.samples || static_cast<std::size_t>(l.voice) >= buffer.voices.size()) return;
    if (l.pitch == l.previous_pitch) return;
    Voice& v = buffer.voices[static_cast<std::size_t>(l.voice)];
    // The exponent counts octaves, so adding 1 doubles the frequency. The offset enters as a third
    // over 4096, which makes 12288 units an octave.
    const double exponent = (l.pitch * kOneThird + ch.pitch_offset * kOneThird +
                             ((layer->root_key() - 60) * kOneThird) * -341.0) / 4096.0;
    const std::int32_t f = trunc32(std::exp2(exponent) * id_record(id).ics_base);
    // A result of 0 falls back to the buffer's rate; other values outside 100 to 200000 leave the
    // last frequency standing.
    if (f == 0) v.frequency = buffer.default_frequency;
    else if (f >= 100 && f <= 200000) v.frequency = static_cast<std::uint32_t>(f);
}

void PcSound::tick_42f330() {
    if (ready != 1) return;
    const std::uint32_t before = tick_counter_++;
    // Work is done on one call in four, when the count before the call is 3, 7, 11 and so on.
    if (before % 4 != 3) return;
    ++counters_.ticks;
    for (std::uint32_t c = 0; c < kIcsChannels; ++c) {
        Channel& ch = channels_[c];
        if (ch.definition == nullptr || ch.definition->count == 0) continue;
        for (std::uint32_t k = 0; k < kIcsLayersPerChannel; ++k) {
            const IcsLayer* layer = layer_of(ch, k);
            if (layer == nullptr) break;
            LayerState& l = ch.layers[k];
            // The product is taken unsigned because signed overflow would be undefined; just its
            // being nonzero matters.
            const bool audible =
                static_cast<std::uint32_t>(l.level) * static_cast<std::uint32_t>(ch.volume) != 0;
            const std::uint32_t id = layer->sound_id();
            // Lowering the effect volume below 2 keeps new layers from starting but does not end
            // those already running.
            if (audible && effect_volume >= 2 && l.voice == -1) {
                if (id < kSoundIdCount) {
                    l.voice = play_412770(layer_buffers_[id], true, -10000, -1, 0, layer->first_time(),
                                          layer->second_time());
                    if (l.voice >= 0) ++counters_.ics_starts;
                } else {
                    l.voice = kNoSampleVoice;
                }
                // The voice was started at -10000 without a usable frequency, so both writes below
                // have to go through.
                l.previous_pitch = l.previous_level = l.previous_pan = kForceWrite;
                volume_pan_42f850(c, k);
                write_layer_frequency(ch, k);
            } else if (l.voice != -1) {
                volume_pan_42f850(c, k);
                write_layer_frequency(ch, k);
                if (!audible) {
                    if (l.voice >= 0 && id < kSoundIdCount) {
                        Buffer& buffer = layer_buffers_[id];
                        if (buffer.samples && static_cast<std::size_t>(l.voice) < buffer.voices.size())
                            stop_with_fade(buffer, static_cast<std::uint32_t>(l.voice));
                    }
                    // The layer forgets the voice at once, while a fading voice plays on under
                    // stop_list_. The layer can therefore start a fresh voice before the old one
                    // has died away.
                    l.voice = -1;
                    ++counters_.ics_stops;
                }
            }
        }
    }
    // Comes after the layers so that fades work on the volumes just written.
    fades_412120();
    trace_ics();
}

void PcSound::trace_ics() {
    const std::uint32_t period = trace_period();
    // The period counts working ticks, not calls of the tick.
    if (period == 0 || counters_.ticks % period != 0) return;
    for (std::uint32_t c = 0; c < kIcsChannels; ++c) {
        const Channel& ch = channels_[c];
        if (ch.definition == nullptr || ch.volume == 0) continue;
        std::fprintf(stderr, "[ics] ch%u id=%x x=%d vol=%d:", c, static_cast<unsigned>(ch.ics_id), ch.control,
                     ch.volume);
        for (std::uint32_t k = 0; k < kIcsLayersPerChannel; ++k) {
            const IcsLayer* layer = layer_of(ch, k);
            if (layer == nullptr) break;
            const LayerState& l = ch.layers[k];
            std::fprintf(stderr, " [l%u s%x lv%d v%d", k, layer->sound_id(), l.level, l.voice);
            const std::uint32_t id = layer->sound_id();
            if (l.voice >= 0 && id < kSoundIdCount) {
                const Buffer& b = layer_buffers_[id];
                if (b.samples && static_cast<std::size_t>(l.voice) < b.voices.size()) {
                    const Voice& v = b.voices[static_cast<std::size_t>(l.voice)];
                    std::fprintf(stderr, " mb%d f%u play%d n%zu", v.volume, v.frequency, v.state, b.samples->size());
                }
            }
            std::fprintf(stderr, "]");
        }
        std::fprintf(stderr, "\n");
    }
}

// ---------------------------------------------------------------- mixing

void PcSound::mix_add(double* accumulator, std::size_t frames) {
    for (std::vector<Buffer>* array : {&effects_, &layer_buffers_}) {
        for (Buffer& buffer : *array) {
            if (!buffer.samples) continue;
            const std::vector<std::int16_t>& s = *buffer.samples;
            if (s.empty()) {
                // An empty sample has no length to wrap or interpolate over, so its voices are
                // ended before the loop below.
                for (Voice& v : buffer.voices) v.state = 0;
                continue;
            }
            const std::size_t count = s.size();
            const double n = static_cast<double>(count);
            for (Voice& v : buffer.voices) {
                if (v.state != 1) continue;
                // -10000 is treated as true silence; a volume of -600 gives a gain of about 0.5. A
                // silent voice still moves through its sample and keeps its place.
                const double gain = v.volume < -9999 ? 0.0 : std::pow(10.0, v.volume / 2000.0);
                double left = gain, right = gain;
                // Panning only lowers the opposite side. A pan of 1000 leaves the right at full
                // gain and multiplies the left by about 0.316.
                if (v.pan > 0) left = gain * std::pow(10.0, -v.pan / 2000.0);
                if (v.pan < 0) right = gain * std::pow(10.0, v.pan / 2000.0);
                const double step = v.frequency / 48000.0;
                double* out = accumulator;
                for (std::size_t j = 0; j < frames; ++j, out += 2) {
                    if (!(v.position < n)) {
                        if (!v.loop) {
                            stop_now(v);
                            break;
                        }
                        // fmod copes with a step longer than the whole sample, and keeps the
                        // fraction: 100.3 in a sample of 100 becomes 0.3.
                        v.position = std::fmod(v.position, n);
                        if (!(v.position >= 0.0 && v.position < n)) v.position = 0.0;
                    }
                    const std::size_t i = static_cast<std::size_t>(v.position);
                    // At the last sample a loop interpolates towards the first one, which avoids a
                    // jump at the seam; a one-shot holds its last value.
                    const std::size_t next = i + 1 < count ? i + 1 : (v.loop ? 0 : i);
                    const double a = s[i];
                    const double x = (v.position - static_cast<double>(i)) * (s[next] - a) + a;
                    out[0] += left * x;
                    out[1] += right * x;
                    v.position += step;
                }
            }
        }
    }
    counters_.frames_mixed += frames;
}

// ---------------------------------------------------------------- status

std::string PcSound::status() const {
    const Counters& c = counters_;
    std::string s = "pc sound ready=" + std::to_string(ready);
    const std::pair<const char*, std::uint64_t> fields[] = {
        {" requests=", c.requests}, {" loads=", c.loads},         {" bytes=", c.bytes},
        {" unloads=", c.unloads},   {" effects=", c.effects},     {" plays=", c.plays},
        {" stops=", c.stops},       {" unmapped=", c.unmapped},   {" saturated=", c.saturated},
        {" ics_params=", c.ics_params}, {" ics_starts=", c.ics_starts}, {" ics_stops=", c.ics_stops},
        {" ticks=", c.ticks},       {" fades=", c.fades},         {" replaced=", c.replaced},
    };
    for (const auto& [label, value] : fields) s += label + std::to_string(value);
    s += " slots:";
    for (std::uint32_t slot = 0; slot < kSoundSlots; ++slot) {
        if (slot_bank_[slot] == 255) continue;
        const std::uint16_t bank = slot_bank_[slot];
        // A bank number beyond the table prints an empty name.
        s += " " + std::to_string(slot) + "=" + (bank < tables_->banks.size() ? tables_->banks[bank].name : "");
    }
    s += " voice_set=" + std::to_string(voice_set);
    s += " channels:";
    char hex[32];
    for (std::uint32_t k = 0; k < kIcsChannels; ++k) {
        const Channel& ch = channels_[k];
        if (ch.definition == nullptr) continue;
        // Counts layers whose voice is anything but -1, so one that was started without samples
        // can be included.
        std::uint32_t voiced = 0;
        for (const LayerState& l : ch.layers)
            if (l.voice != -1) ++voiced;
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(ch.ics_id));
        s += " " + std::to_string(k) + ":" + hex + "/x" + std::to_string(ch.control) + "/v" +
             std::to_string(ch.volume) + "/p" + std::to_string(voiced);
    }
    if (!unmapped_.empty()) {
        s += " unmapped:";
        for (const auto& [id, count] : unmapped_) {
            std::snprintf(hex, sizeof hex, "%x", id);
            s += std::string(" ") + hex + "x" + std::to_string(count);
        }
    }
    for (const std::string& e : errors_) s += " error: " + e + ";";
    return s;
}

}  // namespace velora::platform
