// Readers of the game's relocatable category files (the course file, the
// races and race-assignment files) and of the course descriptor pack
// "VLC78TBL". The category routines stand for the game's name hash
// (0x4F1260), category records (0x4F1A90) and category count (0x4F1BA0).
// A category file is validated once and then read in place: its bytes are
// neither copied nor patched, and every read is checked against its length.
#pragma once

#include <array>
#include <cstdint>

namespace velora::driving {

// The view over an opened category file; all zero when not open.
struct PcRelocCategoryBlobR077 {
    std::uint8_t const* data = nullptr;
    std::uint64_t length = 0;
    std::uint32_t categories = 0;   // C
    std::uint32_t relocations = 0;  // N
    std::uint64_t table = 0;        // offset of the category table, 8 + 8N
};

// Validates a category file and fills `view` (zeroed first, and left zeroed
// when the file is refused). Never throws.
bool course_reloc_blob_open_r077(std::uint8_t const* data, std::uint64_t length, PcRelocCategoryBlobR077& view);

// The game's category name hash. Throws std::invalid_argument on a null name.
std::uint32_t runtime_category_hash_4f1260(char const* name);

// Finds the category-table entry the lower-bound search stops at; writes its
// file offset and answers whether its hash is the name's.
bool r077_category_entry(char const* name, PcRelocCategoryBlobR077 const& view, std::uint64_t& entry_offset);

// The first record of the named category inside the file, or null.
std::uint8_t const* runtime_category_records_4f1a90(char const* name, PcRelocCategoryBlobR077 const& view);

// The named category's record count, or 0.
std::uint32_t runtime_category_count_4f1ba0(char const* name, PcRelocCategoryBlobR077 const& view);

inline constexpr std::size_t kStageDescriptorBytes = 152;
inline constexpr std::size_t kCourseDescriptorCapacity = 66;
inline constexpr std::size_t kCourseSecondaryCapacity = 77;

struct PcCourseDescriptor44d720 {
    std::uint32_t id = 0;              // 0: the entry has no descriptor
    std::uint8_t const* image = nullptr;  // 152 bytes inside the owning pack record
    std::uint64_t length = 0;          // 152 when set
};

struct PcCourseDescriptorPackR078 {
    std::array<std::array<std::uint8_t, kStageDescriptorBytes>, kCourseDescriptorCapacity> images{};
    std::array<PcCourseDescriptor44d720, kCourseDescriptorCapacity> entries{};
    std::array<std::uint32_t, kCourseSecondaryCapacity> words{};
    std::uint64_t descriptor_count = 0;
    std::uint64_t word_count = 0;
    std::uint8_t extended = 0;  // the pack's version is above 1
};

struct PcCourseDescriptorTables44d720 {
    PcCourseDescriptor44d720 const* entries = nullptr;
    std::uint64_t count = 0;
    std::uint32_t const* words = nullptr;
    std::uint64_t word_count = 0;
};

// Validates and expands a "VLC78TBL" pack into `pack` (zeroed first, and left
// zeroed when refused). Never throws. The entries point into `pack` itself.
bool course_descriptor_pack_open_r078(std::uint8_t const* data, std::uint64_t length, PcCourseDescriptorPackR078& pack);

PcCourseDescriptorTables44d720 course_descriptor_tables_r078(PcCourseDescriptorPackR078 const& pack);

}  // namespace velora::driving
