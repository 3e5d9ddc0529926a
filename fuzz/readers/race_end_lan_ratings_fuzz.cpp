// The LAN ratings (0x498410) over outside bytes: the CommRace block a peer
// fills, the participant count and finishing results the network answers,
// the player's slot and licence values and the image's thresholds, scale
// and band factors. Nothing is read or written outside the block's whole
// records; the step is always marked done; without the player's own entry
// the licence is left as it was.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "race_end/lan_ratings.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Header: count byte, slot byte, 12 licence bytes, 124 constant bytes
    // (thresholds, scale, two band limits, three factors), 75 result bytes;
    // the rest is the CommRace block.
    constexpr std::size_t kConstants = 124;
    constexpr std::size_t kHeader = 2 + 12 + kConstants + 75;
    if (size < kHeader) return 0;
    const std::uint32_t count = data[0];
    const std::uint32_t slot = data[1];
    std::array<std::uint8_t, 0xC8> constants{};
    std::memcpy(constants.data(), data + 14, 0x60);  // the 24 thresholds
    std::memcpy(constants.data() + 0xB0, data + 14 + 0x60, 8);  // scale at 0x5CEDE0
    std::memcpy(constants.data() + 0xC0, data + 14 + 0x68, 8);  // the two band limits
    std::array<std::uint8_t, 4> k_low{}, k_middle{}, k_high{};
    std::memcpy(k_low.data(), data + 14 + 0x70, 4);
    std::memcpy(k_middle.data(), data + 14 + 0x74, 4);
    std::memcpy(k_high.data(), data + 14 + 0x78, 4);
    const std::uint8_t* results = data + 14 + kConstants;

    std::vector<std::uint8_t> block(8192, 0);
    std::memcpy(block.data(), data + kHeader, std::min(block.size(), size - kHeader));
    std::array<std::uint8_t, 1036> profile{};
    std::memcpy(profile.data() + 272, data + 2, 12);
    const std::array<std::uint8_t, 1036> before = profile;
    std::array<std::uint8_t, 64> car{};
    car[16] = static_cast<std::uint8_t>(slot);
    std::array<std::uint8_t, 4> pointer{}, done{}, change{};
    velora::driving::Bytes::store32(pointer.data(), 0x7804B0);

    PcRaceMemory memory;
    memory.map_const(0x5CED30, constants.data(), constants.size());
    memory.map_const(0x5B0424, k_low.data(), 4);
    memory.map_const(0x5B4440, k_middle.data(), 4);
    memory.map_const(0x5B018C, k_high.data(), 4);
    memory.map(0x7DE418, block.data(), block.size());
    memory.map(0x7C23E0, profile.data(), profile.size());
    memory.map_const(0x799D18, pointer.data(), 4);
    memory.map_const(0x7804B0, car.data(), car.size());
    memory.map(0x83670C, done.data(), 4);
    memory.map(0x84BD00, change.data(), 4);
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race{memory, stack, [&](const PcRaceCall& c) -> std::uint32_t {
                           switch (c.address) {
                           case 0x456D70: return 1;
                           case 0x456D60: return count;
                           case 0x45A0B0:
                               if (c.args[0] >= kLanRatingRecords) __builtin_trap();
                               return results[c.args[0]];
                           default: __builtin_trap();
                           }
                       }};
    lan_ratings_498410(race);  // every access is bounds-checked: a fault here is a finding
    if (velora::driving::Bytes::load32(done.data()) != 1) __builtin_trap();
    if (slot >= std::min<std::uint32_t>(count, kLanRatingRecords) && profile != before) __builtin_trap();
    return 0;
}
