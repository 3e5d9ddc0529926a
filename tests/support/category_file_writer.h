// Writers of synthetic category files and course descriptor packs for
// tests. No library code, so any test executable can link them; callers
// pass category hashes they computed themselves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velora::test_support {

struct CategoryPlan {
    std::uint32_t hash = 0;
    std::uint32_t count = 0;               // the stored record count
    std::vector<std::uint8_t> records;     // placed after the table
    std::optional<std::uint32_t> offset;   // stored record offset instead of the real one
};

struct CategoryFilePlan {
    std::vector<CategoryPlan> categories;  // written in this order (not sorted)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> relocations;  // {slot, target}
    std::array<std::uint8_t, 12> further{};  // the entry after the table
    std::optional<std::uint32_t> stored_category_count;
    std::optional<std::uint32_t> stored_relocation_count;
};

// Layout: C, N, relocations, category table, further entry, then each
// category's records in order.
std::vector<std::uint8_t> write_category_file(const CategoryFilePlan& plan);

// Offset of the first byte after the further entry (where records begin).
std::uint64_t category_records_start(const CategoryFilePlan& plan);

struct DescriptorRecordPlan {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> body;  // record bytes after the id; padded with zeros to the record size
};

struct CoursePackPlan {
    std::uint32_t version = 3;
    std::vector<DescriptorRecordPlan> records;
    std::vector<std::uint32_t> words;
    std::uint32_t reserved = 0;
    std::optional<std::uint32_t> stored_record_count;
    std::optional<std::uint32_t> stored_word_count;
    std::array<char, 8> tag = {'V', 'L', 'C', '7', '8', 'T', 'B', 'L'};
};

// Record size by version: 32, 44 or 156 bytes (id included); any other
// version writes 156-byte records.
std::vector<std::uint8_t> write_course_descriptor_pack(const CoursePackPlan& plan);

}  // namespace velora::test_support
