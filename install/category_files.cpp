/*
 * Opens two kinds of binary file held in memory, refusing malformed input by returning false. A
 * category blob stays in place: opening checks its header, relocation pairs and sorted hash table,
 * then fills a view that the lookups search by name hash. A descriptor pack is instead expanded
 * into storage inside the pack object. The view borrows the caller's bytes, so these must outlive
 * it.
 */
#include "install/category_files.h"

#include <cstring>
#include <stdexcept>

#include "bridge/bytes.h"

namespace velora::driving {
namespace {

std::uint32_t load32(std::uint8_t const* p) { return Bytes::load32(p); }

// Every offset and size of a category file is a file value: the checks run
// in 64 bits, so a crafted count cannot wrap a bound into accepting it.
bool fits(std::uint64_t offset, std::uint64_t n, std::uint64_t length) {
    return offset <= length && length - offset >= n;
}

std::uint32_t read32(PcRelocCategoryBlobR077 const& view, std::uint64_t offset) {
    if (!fits(offset, 4, view.length)) Bytes::out_of_view(offset, 4, view.length);
    return load32(view.data + offset);
}

std::uint64_t entry_offset_of(PcRelocCategoryBlobR077 const& view, std::uint64_t index) {
    std::uint64_t offset = 0;
    if (__builtin_mul_overflow(index, std::uint64_t{12}, &offset) || __builtin_add_overflow(offset, view.table, &offset))
        Bytes::out_of_view(view.table, 12, view.length);
    return offset;
}

void require_name_and_view(char const* name, PcRelocCategoryBlobR077 const& view) {
    if (name == nullptr) throw std::invalid_argument("r077 null category name");
    // A null view of length zero, the state a refused open leaves, passes here;
    // r077_category_entry then reports no match.
    if (view.data == nullptr && view.length != 0) Bytes::null_view();
}

constexpr char kPackTag[8] = {'V', 'L', 'C', '7', '8', 'T', 'B', 'L'};

}  // namespace

bool course_reloc_blob_open_r077(std::uint8_t const* data, std::uint64_t length, PcRelocCategoryBlobR077& view) {
    view = PcRelocCategoryBlobR077{};
    if (data == nullptr || length < 8) return false;
    const std::uint64_t categories = load32(data);
    const std::uint64_t relocations = load32(data + 4);
    if (relocations > (length - 8) / 8) return false;
    const std::uint64_t table = 8 + 8 * relocations;
    if (table > length) return false;
    // One 12-byte entry more than the count is required, since the search in r077_category_entry
    // can stop just past the last category and reads there. With 2 relocations and 3 categories
    // the table starts at 24 and the file needs at least 72 bytes.
    if (12 * categories + 12 > length - table) return false;
    for (std::uint64_t i = 0; i < relocations; ++i) {
        const std::uint64_t slot = load32(data + 8 + 8 * i);
        const std::uint64_t target = load32(data + 8 + 8 * i + 4);
        if (slot + 4 > length || target > length) return false;
    }
    std::uint32_t previous_hash = 0;
    for (std::uint64_t i = 0; i < categories; ++i) {
        std::uint8_t const* entry = data + table + 12 * i;
        const std::uint32_t hash = load32(entry);
        // The binary search needs ascending unsigned hashes; equal neighbours are allowed.
        if (i > 0 && hash < previous_hash) return false;
        if (load32(entry + 8) > length) return false;
        previous_hash = hash;
    }
    view.data = data;
    view.length = length;
    view.categories = static_cast<std::uint32_t>(categories);
    view.relocations = static_cast<std::uint32_t>(relocations);
    view.table = table;
    return true;
}

std::uint32_t runtime_category_hash_4f1260(char const* name) {
    if (name == nullptr) throw std::invalid_argument("r077 null category hash name");
    std::uint32_t h = 0;
    for (auto const* p = reinterpret_cast<unsigned char const*>(name); *p != 0; ++p) {
        unsigned char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        // Letters are folded to upper case first, and bytes from 0x80 up are sign-extended, so
        // 0xFF adds -1 modulo 2^32. For "ab" the steps are 65, then 65 * 131 + 66 = 8581.
        h = h * 131u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
    }
    return h;
}

bool r077_category_entry(char const* name, PcRelocCategoryBlobR077 const& view, std::uint64_t& entry_offset) {
    if (name == nullptr) throw std::invalid_argument("r077 null category name");
    if (view.data == nullptr || view.length < 8) return false;
    const std::uint32_t h = runtime_category_hash_4f1260(name);
    // Entries up to lo hash below h and those from hi on hash at or above it. hi therefore ends on
    // the first of several equal hashes, or on the extra closing entry when h exceeds them all.
    std::int64_t lo = -1;
    std::int64_t hi = view.categories;
    while (hi - lo > 1) {
        const std::int64_t mid = (lo + hi) / 2;
        if (h > read32(view, entry_offset_of(view, static_cast<std::uint64_t>(mid))))
            lo = mid;
        else
            hi = mid;
    }
    const std::uint64_t offset = entry_offset_of(view, static_cast<std::uint64_t>(hi));
    if (!fits(offset, 12, view.length)) Bytes::out_of_view(offset, 12, view.length);
    entry_offset = offset;
    return load32(view.data + offset) == h;
}

std::uint8_t const* runtime_category_records_4f1a90(char const* name, PcRelocCategoryBlobR077 const& view) {
    require_name_and_view(name, view);
    std::uint64_t entry = 0;
    if (!r077_category_entry(name, view, entry)) return nullptr;
    const std::uint64_t offset = read32(view, entry + 8);
    // An offset equal to the length passes and yields an end pointer, so the caller must measure
    // the room left before reading records.
    if (offset > view.length) throw std::out_of_range("r077 category record offset");
    return view.data + offset;
}

std::uint32_t runtime_category_count_4f1ba0(char const* name, PcRelocCategoryBlobR077 const& view) {
    require_name_and_view(name, view);
    std::uint64_t entry = 0;
    if (!r077_category_entry(name, view, entry)) return 0;
    return read32(view, entry + 4);
}

bool course_descriptor_pack_open_r078(std::uint8_t const* data, std::uint64_t length, PcCourseDescriptorPackR078& pack) {
    pack = PcCourseDescriptorPackR078{};
    if (data == nullptr || length < 24 || std::memcmp(data, kPackTag, 8) != 0) return false;
    const std::uint32_t version = load32(data + 8);
    const std::uint64_t n = load32(data + 12);
    const std::uint64_t m = load32(data + 16);
    if (version < 1 || version > 3 || n > kCourseDescriptorCapacity || m > kCourseSecondaryCapacity) return false;
    if (load32(data + 20) != 0) return false;
    const std::uint64_t record = version == 1 ? 32 : version == 2 ? 44 : 156;
    // The size must match exactly, which bounds the copies below. A version 3 pack with 66 records
    // and 77 words takes 24 + 66 * 156 + 4 * 77 = 10628 bytes.
    if (length != 24 + n * record + 4 * m) return false;

    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint8_t const* r = data + 24 + i * record;
        std::uint8_t* d = pack.images[i].data();
        if (version == 3) {
            std::memcpy(d, r + 4, kStageDescriptorBytes);
        } else {
            // The shorter forms carry only some fields; the rest of the 152-byte image keeps the
            // zeros set at the top.
            std::memcpy(d + 0, r + 4, 4);
            std::memcpy(d + 128, r + 8, 24);
            if (version == 2) {
                std::memcpy(d + 4, r + 32, 4);
                std::memcpy(d + 56, r + 36, 4);
                std::memcpy(d + 96, r + 40, 4);
            }
        }
        // The image pointer aims into this same pack object, so a plain memberwise copy of the
        // pack would still point at the source's images.
        pack.entries[i] = PcCourseDescriptor44d720{load32(r), d, kStageDescriptorBytes};
    }
    std::uint8_t const* words = data + 24 + n * record;
    for (std::uint64_t i = 0; i < m; ++i) pack.words[i] = load32(words + 4 * i);
    pack.descriptor_count = n;
    pack.word_count = m;
    pack.extended = version > 1 ? 1 : 0;
    return true;
}

PcCourseDescriptorTables44d720 course_descriptor_tables_r078(PcCourseDescriptorPackR078 const& pack) {
    return PcCourseDescriptorTables44d720{pack.entries.data(), pack.descriptor_count, pack.words.data(),
                                          pack.word_count};
}

}  // namespace velora::driving
