/*
 * Patches the pointer words of a request file for the guest address it will lie at, and answers
 * category lookups on a block already in guest memory. The first works on host bytes alone; the
 * second opens the block as a category view on each call and keeps nothing between calls.
 */
#include "traffic/request_files.h"

#include "install/category_files.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

std::uint64_t word(const std::vector<std::uint8_t>& f, std::uint64_t at) { return driving::Bytes::load32(f.data() + at); }

}  // namespace VLR_UNITY_ID
}  // namespace

bool request_file_relocate(std::vector<std::uint8_t>& file, std::uint32_t base) {
    using namespace VLR_UNITY_ID;
    const std::uint64_t size = file.size();
    if (size < 8) return false;
    const std::uint64_t n = word(file, 4);
    if (8 + 8 * n > size) return false;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t offset = word(file, 8 + 8 * i);
        const std::uint64_t target = word(file, 12 + 8 * i);
        if (offset + 4 > size || target > size) return false;
        // With base 0x1000000, the pair {0x20, 0x80} writes 0x1000080 at file offset 0x20.
        driving::Bytes::store32(file.data() + offset, static_cast<std::uint32_t>(base + target));
    }
    return true;
}

std::uint32_t request_category_answer(const PcRaceMemory& memory, std::uint32_t address, std::uint32_t record,
                                      const char* name) {
    const std::uint32_t block = memory.u32(record + 4);
    const std::uint32_t bytes = memory.u32(record + 12);
    if (bytes < 8 || memory.find(block, bytes) == nullptr) return 0;
    driving::PcRelocCategoryBlobR077 view;
    if (!driving::course_reloc_blob_open_r077(memory.at(block, bytes, false), bytes, view)) return 0;
    if (address == 0x4F1BA0) return driving::runtime_category_count_4f1ba0(name, view);
    std::uint8_t const* records = driving::runtime_category_records_4f1a90(name, view);
    // The search answers a host pointer, so its distance from the view's start is added to the
    // guest block.
    return records == nullptr ? 0 : block + static_cast<std::uint32_t>(records - view.data);
}

}  // namespace velora::platform
