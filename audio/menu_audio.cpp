/*
 * Loads banks of 16-bit sounds, starts and stops their voices by command code, and mixes them with
 * music, the sound manager's output and movie audio into interleaved stereo. The menu bank must be
 * loaded first, since it clears the old state; the front-end bank is then added to it. command
 * finds a sound and arms a free voice with its gains, and mix advances that voice frame by frame
 * until it ends or is stopped. The active list holds pointers into the loaded sounds, so replacing
 * a bank has to drop it.
 */
#include "audio/menu_audio.h"

#include "audio/audio_local.h"
#include "audio/pc_sound.h"
#include "bridge/vlrx86_cpu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velora::platform {

namespace {

using audio_local::trunc32;

// Lengths of FE ids 3 to 63 (entry = id - 3).
constexpr std::uint32_t kFrontendLengths[61] = {
    44930, 34538, 75400, 32106, 25542, 24874, 23884, 21698, 18888, 53406, 28912, 24728, 60030, 26770, 37008, 33636,
    34596, 35374, 28778, 22748, 25950, 26760, 22562, 22146, 23028, 26186, 17820, 30774, 22670, 23250, 25046, 22254,
    23382, 24680, 24176, 22356, 24690, 25170, 28950, 24900, 28784, 29218, 30192, 30450, 32090, 28136, 40510, 27048,
    25174, 25672, 21252, 28354, 36252, 33796, 24244, 29624, 19988, 20690, 15884, 17030, 13334};

}  // namespace

// Rounds and then clamps to the 16-bit range, so 0.5 becomes 1 and 40000 becomes 32767. NaN fails
// both comparisons and is caught before the cast, which would be undefined for it.
std::int16_t MenuAudio::store_sample(double v) {
    const double r = std::round(v);  // halves away from zero
    if (r >= 32767.0) return 32767;
    if (r <= -32768.0) return -32768;
    if (std::isnan(r)) return 0;
    return static_cast<std::int16_t>(r);
}

// The lengths are in bytes and must equal those in the bank. load_bank halves them, so 47512 bytes
// become 23756 samples.
const std::vector<MenuAudio::Definition>& MenuAudio::menu_table() {
    static const std::vector<Definition> table = {
        {0, 47512, 30000, 14, 6}, {1, 29016, 22050, 14, 7}, {64, 47460, 30000, 14, 7}};
    return table;
}

const std::vector<MenuAudio::Definition>& MenuAudio::frontend_table() {
    static const std::vector<Definition> table = [] {
        std::vector<Definition> t = {{3, 44930, 44100, 15, 5}, {4, 34538, 44100, 15, 1}, {5, 75400, 44100, 14, 1}};
        // Id 6 reads entry 3, which is 32106, and id 63 reads the last entry, 60. Ids 3 to 5 have
        // rows of their own because their rates and other values differ.
        for (std::int32_t id = 6; id <= 63; ++id) t.push_back({id, kFrontendLengths[id - 3], 12000, 15, 1});
        t.push_back({356, 15364, 44100, 12, 1});
        t.push_back({397, 11156, 22050, 15, 14});
        t.push_back({398, 11156, 22050, 15, 14});
        return t;
    }();
    return table;
}

// Reserves room so that ordinary mixing need not allocate. queue_movie holds the movie queue to
// the same limit as its reserve, and clearing a vector keeps its capacity.
MenuAudio::MenuAudio() {
    active_.reserve(256);
    movie_.reserve(kMovieQueueSamples);
    accumulator_.reserve(2 * 4096);
}

// The music and its volume are left alone; only the bank, movie and counter state is reset.
void MenuAudio::clear() {
    sounds_.clear();
    active_.clear();
    movie_.clear();
    movie_read_ = 0;
    loaded_ = false;
    counters_ = Counters{};
}

// The pointer is good until the next load or clear, as both change the list it points into.
MenuAudio::Sound* MenuAudio::find(std::int32_t id) {
    for (Sound& s : sounds_)
        if (s.id == id) return &s;
    return nullptr;
}

// ------------------------------------------------------------------ banks

bool MenuAudio::load_named(const std::string& path, const char* name, bool frontend, std::string& err) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        err = std::string("cannot open ") + name;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bool sized = std::fseek(file, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(file) : -1;
    // The size is limited before any memory is taken for it, and the last seek rewinds the file
    // for the read.
    sized = sized && size >= 0 && static_cast<std::uint64_t>(size) <= kMaxBankBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (!sized) {
        std::fclose(file);
        err = std::string("invalid ") + name + " size";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // An empty file skips the read and is then refused by load_bank as incomplete.
    const bool read = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read) {
        err = std::string("cannot read ") + name;
        return false;
    }
    return load_bank(bytes.data(), bytes.size(), frontend, err);
}

bool MenuAudio::load_file(const std::string& path, std::string& err) {
    // Clearing first means a failed load leaves nothing loaded. A failed front-end load, by
    // contrast, keeps the sounds already there.
    clear();
    return load_named(path, "MENU.pak", false, err);
}

bool MenuAudio::load(const std::vector<std::uint8_t>& bytes, std::string& err) {
    clear();
    return load_bank(bytes.data(), bytes.size(), false, err);
}

bool MenuAudio::load_frontend_file(const std::string& path, std::string& err) {
    if (!loaded_) {
        err = "load MENU bank before FE bank";
        return false;
    }
    return load_named(path, "FE.PAK", true, err);
}

bool MenuAudio::load_bank(const std::uint8_t* bytes, std::size_t size, bool frontend, std::string& err) {
    err.clear();
    const std::vector<Definition>& table = frontend ? frontend_table() : menu_table();
    // Entries are gathered here in table order, whatever their order in the bank. The live sounds
    // are replaced only after the whole bank has passed, so an error part way changes none of
    // them.
    std::vector<Sound> fresh(table.size());
    std::vector<bool> seen(table.size(), false);
    std::size_t at = 0;
    for (;;) {
        // at stays within size because each length is checked before it is added, so this
        // subtraction cannot wrap.
        if (size - at < 8) {
            err = "incomplete MENU.pak bank";
            return false;
        }
        std::int32_t id;
        std::uint32_t length;
        // Copied rather than read through a cast pointer, since a header may be unaligned: after a
        // first entry of 44930 bytes the next one starts at 44938.
        std::memcpy(&id, bytes + at, 4);
        std::memcpy(&length, bytes + at + 4, 4);
        if (id == -1) {
            // The terminator is eight bytes of 0xFF and must end the data exactly; trailing bytes
            // are refused.
            if (at + 8 != size || length != 0xFFFFFFFFu) {
                err = "invalid MENU.pak terminator";
                return false;
            }
            for (bool s : seen)
                if (!s) {
                    err = "incomplete MENU.pak bank";
                    return false;
                }
            break;
        }
        std::size_t row = table.size();
        for (std::size_t k = 0; k < table.size(); ++k)
            if (table[k].id == id) row = k;
        // The length is compared with what remains after the 8-byte header, rather than added to
        // at, so a huge value cannot overflow its way past the check.
        if (row == table.size() || length != table[row].length || std::uint64_t{length} > size - at - 8) {
            err = "audio bank entry does not match original sound table";
            return false;
        }
        if (seen[row]) {
            err = "duplicate MENU.pak sound";
            return false;
        }
        seen[row] = true;
        Sound& s = fresh[row];
        s.id = id;
        s.rate = table[row].rate;
        s.level = table[row].level;
        s.voices.assign(table[row].voices, Voice{});
        s.samples.resize(length / 2);
        // Samples are stored low byte first: 0x34 0x12 reads as 0x1234, and values from 0x8000 up
        // become negative.
        const std::uint8_t* data = bytes + at + 8;
        for (std::size_t k = 0; k < s.samples.size(); ++k)
            s.samples[k] = static_cast<std::int16_t>(data[2 * k] | (data[2 * k + 1] << 8));
        at += 8 + std::size_t{length};
    }
    // The mix's active list points into the sounds: it is rebuilt by every
    // mix, so it is dropped here rather than left dangling.
    active_.clear();
    if (!frontend) {
        sounds_ = std::move(fresh);
    } else {
        // Removes sounds left by an earlier front-end load. find returns the first match, so it
        // would otherwise go on using the old copy.
        std::erase_if(sounds_, [&](const Sound& s) {
            for (const Definition& d : table)
                if (d.id == s.id) return true;
            return false;
        });
        for (Sound& s : fresh) sounds_.push_back(std::move(s));
    }
    loaded_ = true;
    return true;
}

// --------------------------------------------------------------- commands

bool MenuAudio::command(std::uint32_t code, std::string& err) {
    err.clear();
    if (!loaded_) {
        err = "MENU sound service is not loaded";
        return false;
    }
    ++counters_.commands;
    // The low 11 bits are the sound id. Above them, 0x800 loops, 0x1000 and 0x2000 pan, 0x4000
    // plays a pair and 0x8000 stops; stop is tested before pair.
    const std::int32_t id = static_cast<std::int32_t>(code & 0x7FF);
    // Accepted and counted, but does nothing. It must come before the lookup, which would report
    // the id as missing.
    if (id == 1193) return true;
    if (code & 0x8000) {
        Sound* s = find(id);
        if (s == nullptr) {
            err = "stop command requires a bank other than MENU.pak";
            return false;
        }
        // Resets all voices of the sound and counts one stop for the command, whereas stop_effects
        // counts each playing voice.
        for (Voice& v : s->voices) v = Voice{};
        ++counters_.stopped;
        return true;
    }
    if (code & 0x4000) {
        const std::int32_t pair = static_cast<std::int32_t>((code + 1) & 0x7FF);
        // Both halves are looked up before either starts, so a missing partner does not leave half
        // a pair playing.
        if (find(id) == nullptr || find(pair) == nullptr) {
            err = "stereo sound pair requires another bank";
            return false;
        }
        // The mask keeps the id and the loop bit and replaces the pan bits: 0x4003 plays 0x1003
        // and then 0x2004.
        if (!play((code & 0xFFF) | 0x1000, err)) return false;
        return play(((code + 1) & 0xFFF) | 0x2000, err);
    }
    return play(code, err);
}

bool MenuAudio::play(std::uint32_t code, std::string& err) {
    Sound* s = find(static_cast<std::int32_t>(code & 0x7FF));
    if (s == nullptr) {
        err = "sound command requires a bank other than MENU.pak";
        return false;
    }
    Voice* voice = nullptr;
    for (Voice& v : s->voices)
        if (v.active != 1) {
            voice = &v;
            break;
        }
    // With all voices busy the new sound is dropped and no playing one is cut off. This still
    // counts as success.
    if (voice == nullptr) {
        ++counters_.dropped;
        return true;
    }
    const std::int32_t v = sound_manager != nullptr ? sound_manager->effect_volume : 65;
    // Volumes below 2 start no voice, which also keeps zero and negative values out of the
    // logarithm.
    if (sound_manager != nullptr && v < 2) return true;
    // g is in hundredths of a decibel. Volume 65 at level 15 gives -588.6, truncated to -588, for
    // a gain of about 0.51; each level lower takes off 300.
    const std::int32_t g = trunc32(2000.0 * std::log10(v / 128.0) + (300.0 * s->level - 4500.0));
    const double gain = std::pow(10.0, g / 2000.0);
    const std::int32_t pan = (code & 0x1000) ? 1000 : (code & 0x2000) ? -1000 : 0;
    voice->position = 0;
    voice->active = 1;
    voice->loop = (code & 0x800) ? 1 : 0;
    // Panning weakens just the opposite side. A pan of 1000 scales the left by about 0.32 and
    // leaves the right at full gain.
    voice->left = gain * std::pow(10.0, -std::max(pan, 0) / 2000.0);
    voice->right = gain * std::pow(10.0, std::min(pan, 0) / 2000.0);
    ++counters_.plays;
    return true;
}

void MenuAudio::stop_effects() {
    for (Sound& s : sounds_)
        for (Voice& v : s.voices)
            if (v.active == 1) {
                v = Voice{};
                ++counters_.stopped;
            }
}

void MenuAudio::music_volume_42fc90(float volume) {
    // A volume of 1 gives -600, a gain of about 0.5. Zero or less gives -10000, which falls below
    // the limit in mix and leaves the music out.
    if (volume > 0.0f) {
        const float level = static_cast<float>(3000.0 * std::log10(static_cast<double>(volume)) - 600.0);
        music_volume_ = trunc32(level);
    } else {
        music_volume_ = -10000;
    }
}

std::size_t MenuAudio::active_voices() const {
    std::size_t n = 0;
    for (const Sound& s : sounds_)
        for (const Voice& v : s.voices)
            if (v.active == 1) ++n;
    return n;
}

// ------------------------------------------------------------------ movie

bool MenuAudio::queue_movie(const std::vector<std::int16_t>& samples, std::string& err) {
    const std::size_t unread = movie_.size() - movie_read_;
    // The count must be even because left and right alternate. A block that does not fit is
    // refused whole, and the room left cannot wrap since unread stays within the limit.
    if (samples.size() % 2 != 0 || samples.size() > kMovieQueueSamples - unread) {
        err = "movie mixer queue stalled or odd stereo count";
        return false;
    }
    // Drops the samples already played before appending, so the queue does not grow beyond its
    // reserve.
    if (movie_read_ != 0) {
        movie_.erase(movie_.begin(), movie_.begin() + static_cast<std::ptrdiff_t>(movie_read_));
        movie_read_ = 0;
    }
    movie_.insert(movie_.end(), samples.begin(), samples.end());
    return true;
}

void MenuAudio::stop_movie() {
    movie_.clear();
    movie_read_ = 0;
}

// -------------------------------------------------------------------- mix

bool MenuAudio::mix(std::size_t frames, std::vector<std::int16_t>& out, std::string& err) {
    if (!loaded_ || frames > kMaxFrames) {
        err = "menu mixer unavailable or scheduling stall";
        return false;
    }
    out.resize(2 * frames);
    active_.clear();
    for (Sound& s : sounds_)
        for (Voice& v : s.voices)
            if (v.active == 1) active_.emplace_back(&s, &v);
    accumulator_.assign(2 * frames, 0.0);

    if (music_volume_ >= -9999) {
        std::string music_err;
        // A music failure does not fail the mix. The buffer is zeroed again because part of the
        // music may already have been added, and the error is kept in last_music_error_.
        if (!music_.mix_add(accumulator_.data(), frames, std::pow(10.0, music_volume_ / 2000.0), music_err)) {
            last_music_error_ = music_err;
            music_.stop();
            accumulator_.assign(2 * frames, 0.0);
        }
    }
    // Comes after the music step, whose reset would otherwise wipe out this sound too.
    if (sound_manager != nullptr) sound_manager->mix_add(accumulator_.data(), frames);

    for (std::size_t j = 0; j < frames; ++j) {
        double left, right;
        // Movie audio replaces the music and manager sound for the frame, while effects are still
        // added on top. If the queue runs out part way, the remaining frames use the accumulator.
        if (movie_read_ + 2 <= movie_.size()) {
            left = movie_[movie_read_];
            right = movie_[movie_read_ + 1];
            movie_read_ += 2;
            ++counters_.movie_frames;
        } else {
            left = accumulator_[2 * j];
            right = accumulator_[2 * j + 1];
        }
        for (auto& [sound, voice] : active_) {
            // A voice can end earlier in this same block while its entry stays in the list.
            if (voice->active != 1) continue;
            const std::uint64_t count = sound->samples.size();
            // Without samples there is nothing to index, and the loop's remainder would divide by
            // zero.
            if (count == 0) {
                voice->active = 0;
                continue;
            }
            // Positions count 1/48000ths of a source sample and advance by the sound's rate for
            // each output frame. At rate 12000 the fifth step reaches 60000: sample 1, a quarter
            // of the way to sample 2.
            const std::uint64_t i = voice->position / 48000;
            const double f = static_cast<double>(voice->position % 48000) / 48000.0;
            // The last sample blends into the first when looping; otherwise it is held, so the
            // read stays inside the sound.
            const std::uint64_t next = i + 1 < count ? i + 1 : (voice->loop ? 0 : i);
            const double a = sound->samples[i];
            const double s = f * (sound->samples[next] - a) + a;
            left += voice->left * s;
            right += voice->right * s;
            voice->position += sound->rate;
            if (voice->position >= count * 48000) {
                // Keeps the remainder instead of restarting at zero, so a loop holds its exact
                // length over many rounds.
                if (voice->loop) voice->position %= count * 48000;
                else voice->active = 0;
            }
        }
        out[2 * j] = store_sample(left);
        out[2 * j + 1] = store_sample(right);
    }
    // Resets a fully played queue, so the next queue_movie has nothing to erase.
    if (movie_read_ >= movie_.size()) {
        movie_.clear();
        movie_read_ = 0;
    }
    counters_.frames_mixed += frames;
    return true;
}

}  // namespace velora::platform
