/*
 * Reads and fills the LAN block in place. The unpack finds the local entry, reports car numbers
 * through the callback and writes indices back, keeping its entry loops within the block whatever
 * counts it holds.
 */
#include "race_end/comm_race.h"

#include <algorithm>

#include "bridge/bytes.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {

std::uint8_t& comm_race_byte(CommRaceBlock block, std::uint32_t guest) {
    // An address below the start wraps to a huge unsigned value, so one comparison covers both
    // ends.
    if (guest - kCommRaceGuest >= kCommRaceBytes) throw EndUnported(guest, "CommRace block");
    return block[guest - kCommRaceGuest];
}

std::int32_t comm_race_unpack(CommRaceBlock block, std::uint32_t own,
                              void (*car_slot)(void*, std::uint32_t, std::uint32_t), void* user) {
    using u32 = std::uint32_t;
    const std::uint8_t players = block[0];
    const u32 entries = driving::Bytes::load32(block.data());
    // Entry 75 has its session word at 8 + 108 * 75 = 8108, still inside 8192. The index word of
    // entry 75 would start at 8196, hence one fewer below.
    constexpr u32 kSearchable = (kCommRaceBytes - 12) / kCommRaceEntryBytes + 1;   // 76
    constexpr u32 kNumberable = (kCommRaceBytes - 100) / kCommRaceEntryBytes + 1;  // 75
    std::int32_t local = -1;
    const u32 searched = std::min(entries, kSearchable);
    for (u32 k = 0; k < searched; ++k) {
        if (driving::Bytes::load32(block.data() + 8 + kCommRaceEntryBytes * k) == own) {
            local = static_cast<std::int32_t>(k);
            break;
        }
    }
    // Not found gives 0xFFFFFFFF here and 0xFF in the two bytes.
    const u32 local_word = static_cast<u32>(local);
    car_slot(user, 0x799D18, local_word);
    block[0xCF8] = static_cast<std::uint8_t>(local_word);
    block[0xCF3] = static_cast<std::uint8_t>(local_word);
    if (players >= 2) {
        std::int32_t next = 0;
        for (u32 m = 1; m < players; ++m) {
            // Leaves out the local number: with local 1 and three players the others get 0 and 2.
            if (next == local) ++next;
            block[0xCF9 + m - 1] = static_cast<std::uint8_t>(next);
            car_slot(user, 0x799D54 + 60 * (m - 1), static_cast<u32>(next));
            ++next;
        }
    }
    const u32 numbered = std::min<u32>(players, kNumberable);
    for (u32 k = 0; k < numbered; ++k) driving::Bytes::store32(block.data() + 96 + kCommRaceEntryBytes * k, k);
    return local;
}

}  // namespace velora::platform
