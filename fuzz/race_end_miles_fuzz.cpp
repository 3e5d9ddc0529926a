// VeloraMiles.bin as the race end reads it for the game (0x4F12A0, 0x4F1A90,
// 0x4F1210) on arbitrary bytes: the category view is opened or refused;
// when open, each category's records lie inside the file as the game sees
// it at 0x5D000000, and the count asked at any address answers without
// reading outside the file; a record offset outside it is refused by name.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bridge/bytes.h"
#include "install/category_files.h"
#include "race_end/race_end_miles.h"

using namespace velora::platform;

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
    } catch (const std::out_of_range&) {
        // A record offset outside the file: the rows fault with its text.
    }
    return 0;
}
