#include "traffic/request_files.h"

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
        driving::Bytes::store32(file.data() + offset, static_cast<std::uint32_t>(base + target));
    }
    return true;
}

std::uint32_t category_lower_bound(const PcRaceMemory& memory, std::uint32_t entries, std::uint32_t count,
                                   std::uint32_t hash) {
    std::uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (memory.u32(entries + 12 * mid) < hash)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace velora::platform
