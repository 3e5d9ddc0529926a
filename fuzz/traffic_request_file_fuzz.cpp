// The traffic router's readers on arbitrary bytes: the first two bytes split
// the input into a request file and a category table. An accepted file's
// relocations all land inside it, even where one rewrites a later pair; the category search over the table (its
// entry count taken from the table's first word) reads only mapped words
// and stops inside the count.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "traffic/request_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    std::vector<std::uint8_t> file(data + 2, data + 2 + split);
    const std::size_t before = file.size();
    velora::platform::request_file_relocate(file, 0xD000000);
    if (file.size() != before) __builtin_trap();

    std::vector<std::uint8_t> table(data + 2 + split, data + size);
    if (table.size() < 8) return 0;
    velora::platform::PcRaceMemory memory;
    memory.map_const(0x1000000, table.data(), table.size());
    const std::uint32_t count = velora::driving::Bytes::load32(table.data());
    const std::uint32_t hash = velora::driving::Bytes::load32(table.data() + 4);
    try {
        const std::uint32_t at = velora::platform::category_lower_bound(memory, 0x1000008, count, hash);
        if (at > count) __builtin_trap();
    } catch (const velora::platform::PcRaceUnmapped&) {
    }
    return 0;
}
