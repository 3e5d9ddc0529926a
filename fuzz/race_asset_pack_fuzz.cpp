// The Races.bin reader on arbitrary bytes; an accepted pack answers every
// race query for the keys and variants it holds.
#include <cstdint>
#include <string>

#include "install/race_asset_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    RaceAssetPack pack;
    std::string error;
    if (!parse_race_asset_pack(data, size, pack, &error)) return 0;
    RaceAssignmentPack assignment;
    for (std::uint32_t i = 0; i < pack.count; ++i) {
        // Records are 68 bytes apart, with the key in the first four bytes and the variant in the
        // next four. The 64-bit factor keeps the product from wrapping.
        const std::uint8_t* r = pack.bytes.data() + pack.records_offset + 68ull * i;
        // The top byte is widened to unsigned before the shift, as a value of 0x80 or more would
        // not fit a signed int.
        const std::uint32_t key = r[0] | (r[1] << 8) | (r[2] << 16) | (std::uint32_t{r[3]} << 24);
        const std::uint32_t variant = r[4] | (r[5] << 8) | (r[6] << 16) | (std::uint32_t{r[7]} << 24);
        RaceCourseSelection selection;
        std::uint32_t type = 0;
        race_course_select_4965a0(pack, key, variant, selection);
        race_record_type(pack, key, variant, type);
        race_count_with_key_495930(pack, key);
        // Keeps the first 40 keys in record order, duplicates included.
        if (assignment.keys.size() < 40) assignment.keys.push_back(key);
    }
    assignment.count = static_cast<std::uint32_t>(assignment.keys.size());
    // Slots 0 to 40 always include one past the last assigned key.
    for (std::uint32_t slot = 0; slot < 41; ++slot) {
        std::uint32_t key = 0, variant = 0, type = 0;
        race_menu_choice_4eeb50(pack, assignment, slot, slot, key, variant);
        race_menu_type_4958c0(pack, assignment, slot, 1, type);
    }
    return 0;
}
