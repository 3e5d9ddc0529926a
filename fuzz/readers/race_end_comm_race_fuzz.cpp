// The race end's LAN rows over a CommRace block from the peers: the fuzz
// bytes fill the block (the rest zero) after a leading word, the local
// session id. The start-up unpack must end within the block whatever counts
// it holds, its car numbers naming only players it numbered; the byte rows'
// reads of entry a0 (a0 from the block's last word) answer or fault by
// name.
#include <array>
#include <cstdint>
#include <cstring>

#include "bridge/bytes.h"
#include "race_end/comm_race.h"
#include "race_end/race_end_runner.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint32_t own = velora::driving::Bytes::load32(data);
    // One byte past the block stays a canary.
    std::array<std::uint8_t, kCommRaceBytes + 1> storage{};
    storage[kCommRaceBytes] = 0x5A;
    std::memcpy(storage.data(), data + 4, std::min<std::size_t>(size - 4, kCommRaceBytes));
    CommRaceBlock block(storage.data(), kCommRaceBytes);
    const std::uint32_t entry = velora::driving::Bytes::load32(block.data() + kCommRaceBytes - 4);
    std::uint32_t slots = 0;
    const std::int32_t local = comm_race_unpack(
        block, own, [](void* user, std::uint32_t, std::uint32_t) { ++*static_cast<std::uint32_t*>(user); }, &slots);
    if (local < -1 || local > 75) __builtin_trap();
    if (slots != 1 + (block[0] >= 2 ? block[0] - 1u : 0u)) __builtin_trap();
    if (storage[kCommRaceBytes] != 0x5A) __builtin_trap();
    for (std::uint32_t offset : {13u, 14u}) {
        try {
            (void)comm_race_byte(block, kCommRaceGuest + kCommRaceEntryBytes * entry + offset);
        } catch (const EndUnported&) {
        }
    }
    return 0;
}
