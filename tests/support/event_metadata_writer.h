// Writer of synthetic event metadata packs ("VLREVT1" / "VLREVT2") for tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velora::test_support {

struct EventMetadataPlan {
    std::uint32_t version = 2;  // 1: no mode table
    // Word k of event i is event_word(i, k); of routine i, routine_word(i, k);
    // of mode i, mode_word(i, k).
    static std::uint32_t event_word(std::uint32_t i, std::uint32_t k) { return 0x10000000u + i * 8 + k; }
    static std::uint32_t routine_word(std::uint32_t i, std::uint32_t k) { return 0x20000000u + i * 8 + k; }
    static std::uint32_t mode_word(std::uint32_t i, std::uint32_t k) { return 0x30000000u + i * 8 + k; }
};

// 12,424 bytes for version 1, 13,016 for version 2; the header words are the
// valid ones for the version.
std::vector<std::uint8_t> write_event_metadata(const EventMetadataPlan& plan);

}  // namespace velora::test_support
