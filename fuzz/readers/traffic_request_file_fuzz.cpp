// The traffic router's readers on arbitrary bytes: the first two bytes split
// the input into a request file and a loaded category file, whose first
// byte picks the name asked for. An accepted request file's relocations all
// land inside it, even where one rewrites a later pair. The category lookup
// over the loaded file's record (its block and byte count) answers a record
// inside the block or none, and finds a name exactly when the file opens and
// the entry a walk in unsigned order stops at holds the name's hash.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "install/category_files.h"
#include "traffic/request_files.h"

namespace {

constexpr std::uint32_t kRecord = 0x0F00000, kBlock = 0x1000000;
const char* const kNames[] = {"ABC", "csc_data_2_ren_course", "csc_data_2_ren_course_TA", "EASY", "HARD", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    std::vector<std::uint8_t> file(data + 2, data + 2 + split);
    const std::size_t before = file.size();
    velora::platform::request_file_relocate(file, 0xD000000);
    if (file.size() != before) __builtin_trap();

    if (size - 2 - split < 1) return 0;
    const char* name = kNames[data[2 + split] % std::size(kNames)];
    std::vector<std::uint8_t> loaded(data + 3 + split, data + size);
    if (loaded.size() < 8) return 0;
    const auto bytes = static_cast<std::uint32_t>(loaded.size());
    std::vector<std::uint8_t> record(16, 0);
    velora::driving::Bytes::store32(record.data(), kBlock + 8);
    velora::driving::Bytes::store32(record.data() + 4, kBlock);
    velora::driving::Bytes::store32(record.data() + 8, 3);
    velora::driving::Bytes::store32(record.data() + 12, bytes);
    velora::platform::PcRaceMemory memory;
    memory.map_const(kRecord, record.data(), record.size());
    memory.map_const(kBlock, loaded.data(), loaded.size());
    std::uint32_t records = 0;
    bool offset_past = false;
    try {
        records = velora::platform::request_category_answer(memory, 0x4F1A90, kRecord, name);
    } catch (const std::out_of_range&) {
        offset_past = true;
    }
    const std::uint32_t count = velora::platform::request_category_answer(memory, 0x4F1BA0, kRecord, name);
    if (records != 0 && (records < kBlock || records - kBlock > bytes)) __builtin_trap();

    // The entry the search stops at, by a walk: the first whose hash is not
    // below the name's (unsigned), else the further entry after the table;
    // the name is found when that entry holds its hash.
    velora::driving::PcRelocCategoryBlobR077 view;
    bool found = false;
    if (velora::driving::course_reloc_blob_open_r077(loaded.data(), loaded.size(), view)) {
        const std::uint32_t h = velora::driving::runtime_category_hash_4f1260(name);
        std::uint64_t at = 0;
        while (at < view.categories && velora::driving::Bytes::load32(loaded.data() + view.table + 12 * at) < h) ++at;
        const std::uint8_t* entry = loaded.data() + view.table + 12 * at;
        if (velora::driving::Bytes::load32(entry) == h) {
            found = true;
            // Only the further entry's offset is left unbounded by the check.
            const std::uint32_t offset = velora::driving::Bytes::load32(entry + 8);
            if (offset_past != (offset > bytes) || (offset_past && at != view.categories)) __builtin_trap();
            if (!offset_past && records != kBlock + offset) __builtin_trap();
            if (count != velora::driving::Bytes::load32(entry + 4)) __builtin_trap();
        }
    }
    if (!found && (offset_past || records != 0 || count != 0)) __builtin_trap();
    return 0;
}
