// The Races.bin reader on arbitrary bytes; an accepted pack answers every
// race query for the keys and variants it holds, and the race end's three
// Races readers answer or refuse by name for a selected index taken from the
// input's last four bytes.
#include <cstdint>
#include <string>

#include "install/race_asset_packs.h"
#include "race_end/race_end_runner.h"
#include "race_end/record_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    RaceAssetPack pack;
    std::string error;
    if (!parse_race_asset_pack(data, size, pack, &error)) return 0;
    RaceAssignmentPack assignment;
    for (std::uint32_t i = 0; i < pack.count; ++i) {
        const std::uint8_t* r = pack.bytes.data() + pack.records_offset + 68ull * i;
        const std::uint32_t key = r[0] | (r[1] << 8) | (r[2] << 16) | (std::uint32_t{r[3]} << 24);
        const std::uint32_t variant = r[4] | (r[5] << 8) | (r[6] << 16) | (std::uint32_t{r[7]} << 24);
        RaceCourseSelection selection;
        std::uint32_t type = 0;
        race_course_select_4965a0(pack, key, variant, selection);
        race_record_type(pack, key, variant, type);
        race_count_with_key_495930(pack, key);
        if (assignment.keys.size() < 40) assignment.keys.push_back(key);
    }
    assignment.count = static_cast<std::uint32_t>(assignment.keys.size());
    std::uint32_t selected = 0;
    if (size >= 4)
        selected = data[size - 4] | (data[size - 3] << 8) | (data[size - 2] << 16) | (std::uint32_t{data[size - 1]} << 24);
    for (std::uint32_t pick : {selected, pack.count != 0 ? selected % pack.count : 0u}) {
        const std::int32_t index = races_selected_index(&pack, pick);
        for (std::uint32_t offset : {0u, 4u, 20u, 32u, 36u, 64u, 65u, pick}) {
            try {
                const std::uint32_t group = races_selected_word(&pack, index, offset);
                races_count_group(&pack, group);
                races_has_entry(&pack, group, pick);
            } catch (const EndUnported&) {
                // a refusal by name: no selected record, or a word outside the file
            }
        }
    }
    for (std::uint32_t slot = 0; slot < 41; ++slot) {
        std::uint32_t key = 0, variant = 0, type = 0;
        race_menu_choice_4eeb50(pack, assignment, slot, slot, key, variant);
        race_menu_type_4958c0(pack, assignment, slot, 1, type);
    }
    return 0;
}
