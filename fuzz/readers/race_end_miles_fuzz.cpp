// VeloraMiles.bin as the race end reads it for the game (0x4F12A0, 0x4F1A90,
// 0x4F1210) on arbitrary bytes: the category view is opened or refused;
// when open, each category's records lie inside the file as the game sees
// it at 0x5D000000, and the count asked at any address answers without
// reading outside the file; a record offset outside it is refused by name.
// Then the miles tables are loaded from it (0x4EF280) into a miles block of
// its own: PRICES records outside the price table change nothing past it,
// and the two grade tables agree.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "install/category_files.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_miles.h"

using namespace velora::platform;

namespace {

// The tables from `bytes` through the call service's four miles rows.
void load_tables(const std::vector<std::uint8_t>& bytes, const velora::driving::PcRelocCategoryBlobR077& blob) {
    std::array<std::uint8_t, 1024> block{};
    std::array<std::uint8_t, 4> unused{};
    PcRaceMemory memory;
    memory.map(0x84B900, block.data(), block.size());
    memory.map(0x84BD00, unused.data(), unused.size());
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race{memory, stack, [&](const PcRaceCall& c) -> std::uint32_t {
                           switch (c.address) {
                           case 0x4F12A0:
                               memory.map_const(kRaceEndMilesBase, bytes.data(), bytes.size());
                               memory.put32(0x84BCB0, kRaceEndMilesBase + static_cast<std::uint32_t>(blob.data - bytes.data()));
                               memory.put32(0x84BCB4, kRaceEndMilesBase);
                               return 1;
                           case 0x4F1A90:
                               return race_end_miles_records(bytes, blob, c.args[0] == 0x5CEDFC ? "PRICES" : "SETUP");
                           case 0x4F1210: return race_end_miles_count(bytes, blob, c.args[0]);
                           default: return 0;
                           }
                       }};
    try {
        miles_init_4ef280(race);
    } catch (const PcRaceUnmapped&) {
        return;  // a record or SETUP word outside the file: the run's fault
    }
    for (std::uint32_t i = 0; i < 8; ++i)
        if (memory.u32(0x84B900 + 4 * i) != memory.u32(0x84BC90 + 4 * i)) __builtin_trap();
    const std::uint32_t setup = race_end_miles_records(bytes, blob, "SETUP");
    if (memory.u32(0x84BC5C + 4) != memory.u32(setup + 28)) __builtin_trap();
    if (memory.u32(0x84BC5C + 12) != 0 || memory.u32(0x84BCB8) != 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // The first word is the address a count is asked at.
    const std::uint32_t asked = velora::driving::Bytes::load32(data);
    const std::vector<std::uint8_t> bytes(data + 4, data + size);
    velora::driving::PcRelocCategoryBlobR077 blob;
    if (!velora::driving::course_reloc_blob_open_r077(bytes.data(), bytes.size(), blob)) return 0;
    try {
        for (const char* name : {"PRICES", "SETUP"}) {
            const std::uint32_t at = race_end_miles_records(bytes, blob, name);
            if (at != 0 && (at < kRaceEndMilesBase || at - kRaceEndMilesBase > bytes.size())) __builtin_trap();
            if (at != 0) (void)race_end_miles_count(bytes, blob, at);
        }
        (void)race_end_miles_count(bytes, blob, asked);
        load_tables(bytes, blob);
    } catch (const std::out_of_range&) {
        // A record offset outside the file: the rows fault with its text.
    }
    return 0;
}
