// Writes sound banks in the game's format: entries {i32 id, u32 length,
// length bytes of mono 16-bit samples}, closed by the head {-1, 0xFFFFFFFF}.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::test_support {

struct SoundBankEntry {
    std::int32_t id = 0;
    std::vector<std::int16_t> samples;
    // When set, written as the entry's length instead of the samples' size.
    std::int64_t length_override = -1;
};

inline void append_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

inline std::vector<std::uint8_t> write_sound_bank(const std::vector<SoundBankEntry>& entries, bool terminate = true) {
    std::vector<std::uint8_t> out;
    for (const SoundBankEntry& e : entries) {
        append_le32(out, static_cast<std::uint32_t>(e.id));
        const std::uint32_t length = e.length_override >= 0 ? static_cast<std::uint32_t>(e.length_override)
                                                            : static_cast<std::uint32_t>(2 * e.samples.size());
        append_le32(out, length);
        for (std::int16_t s : e.samples) {
            out.push_back(static_cast<std::uint8_t>(s));
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
        }
    }
    if (terminate) {
        append_le32(out, 0xFFFFFFFFu);
        append_le32(out, 0xFFFFFFFFu);
    }
    return out;
}

// `count` samples counting up from `first` in steps of `step`.
inline std::vector<std::int16_t> ramp_samples(std::size_t count, std::int16_t first = 0, std::int16_t step = 1) {
    std::vector<std::int16_t> s(count);
    for (std::size_t k = 0; k < count; ++k) s[k] = static_cast<std::int16_t>(first + step * static_cast<int>(k));
    return s;
}

}  // namespace velora::test_support

#include "audio/menu_audio.h"

namespace velora::test_support {

// One entry per row of a menu bank table, in table order; each sample of
// row r is `value(id, index)`.
template <typename Value>
std::vector<SoundBankEntry> menu_bank_entries(const std::vector<velora::platform::MenuAudio::Definition>& table,
                                              Value value) {
    std::vector<SoundBankEntry> entries;
    for (const auto& row : table) {
        SoundBankEntry e;
        e.id = row.id;
        e.samples.resize(row.length / 2);
        for (std::size_t k = 0; k < e.samples.size(); ++k) e.samples[k] = value(row.id, k);
        entries.push_back(std::move(e));
    }
    return entries;
}

inline std::vector<std::uint8_t> write_menu_bank(bool frontend, std::int16_t value = 1000) {
    const auto& table = frontend ? velora::platform::MenuAudio::frontend_table()
                                 : velora::platform::MenuAudio::menu_table();
    return write_sound_bank(menu_bank_entries(table, [value](std::int32_t, std::size_t) { return value; }));
}

}  // namespace velora::test_support
