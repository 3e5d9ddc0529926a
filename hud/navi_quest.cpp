#include "hud/navi_quest.h"

namespace velora::platform {

std::uint32_t navi_record_47fbd0(const PcRaceMemory& memory, std::uint32_t level, std::uint32_t section,
                                 std::uint32_t slot) {
    constexpr std::uint32_t kRecordBytes = 4052;
    constexpr std::uint32_t kTag = 0x544F4851;  // "QHOT" in memory order
    const std::uint32_t records = memory.u32(0x81373C);
    if (records != 0) {
        // Guest address sums wrap in 32 bits as the game's do.
        const auto stage = static_cast<std::int8_t>(memory.u8(records + kRecordBytes * level + 0x2F));
        const std::uint32_t base = memory.u32(0x813740);
        if (base == 0) return 0;
        const std::uint32_t r = base + kRecordBytes * (slot + 2u * static_cast<std::uint32_t>(std::int32_t{stage}));
        if (r == 0 || memory.u32(r) != kTag || memory.u16(r + 0x24) != 306) return 0;
        return memory.u32(r + 20 + 4 * section);
    }
    if (slot != 1 || memory.u32(0x780258) != 7) return 0;
    if (memory.u8(0x7F8EF0) != 0) return memory.u32(0x7F91D4 + 4 * section);
    return memory.u32(0x7F8FF0 + 16 * level + 4 * section);
}

}  // namespace velora::platform
