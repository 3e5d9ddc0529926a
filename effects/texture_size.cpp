// The size of a texture of a loaded model bank, read from its DDS header in
// the bank's video data. Every offset comes from the player's bank file and
// is checked against the bank's bytes in 64 bits.
#include "effects/native_race_effects.h"

#include "bridge/bytes.h"
#include "render/pc_flush.h"

namespace velora::platform {

using driving::Bytes;

bool race_effects_texture_size(const PcPmtResources& bank, std::uint32_t handle, std::uint32_t& width,
                               std::uint32_t& height) {
    if (bank.texture_table == 0 || bank.video == nullptr) return false;
    const std::uint8_t* bytes = bank.system.data();
    const std::uint64_t size = bank.system.size();
    auto u32_at = [&](std::uint64_t offset, std::uint32_t& out) {
        if (offset > size || size - offset < 4) return false;
        out = Bytes::load32(bytes + offset);
        return true;
    };
    std::uint32_t table = 0, count = 0;
    if (!u32_at(bank.texture_table, table) || !u32_at(8, count)) return false;
    const std::uint64_t entries = static_cast<std::uint32_t>(bank.texture_records);
    for (std::uint64_t k = 0; k < count; ++k) {
        std::uint32_t listed = 0;
        if (!u32_at(std::uint64_t{table} + 4 * k, listed)) return false;
        if (listed != handle) continue;
        std::uint32_t image = 0;
        if (!u32_at(entries + 20 * k + 4, image)) return false;
        if (std::uint64_t{image} + 20 > bank.video_length) return false;
        const std::uint8_t* dds = bank.video + image;
        if (Bytes::load32(dds) != 0x20534444u) return false;
        auto round_up = [](std::uint32_t v) {
            std::uint64_t r = 1;
            while (r < v) r <<= 1;
            return r;
        };
        const std::uint64_t h = round_up(Bytes::load32(dds + 12));
        const std::uint64_t w = round_up(Bytes::load32(dds + 16));
        if (w > 0xFFFFFFFFull || h > 0xFFFFFFFFull) return false;
        width = static_cast<std::uint32_t>(w);
        height = static_cast<std::uint32_t>(h);
        return true;
    }
    return false;
}

}  // namespace velora::platform
