#include "tests/support/category_file_writer.h"

#include <cstring>

namespace velora::test_support {

void put_u32(std::vector<std::uint8_t>& bytes, std::uint64_t offset, std::uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void append_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value) { put_u32(bytes, bytes.size(), value); }

void append_f32(std::vector<std::uint8_t>& bytes, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    append_u32(bytes, bits);
}

std::uint64_t category_records_start(const CategoryFileSpec& spec) {
    return 8 + 8 * spec.relocations.size() + 12 * spec.categories.size() + 12;
}

std::vector<std::uint8_t> write_category_file(const CategoryFileSpec& spec) {
    std::vector<std::uint8_t> out;
    append_u32(out, spec.stored_category_count.value_or(static_cast<std::uint32_t>(spec.categories.size())));
    append_u32(out, spec.stored_relocation_count.value_or(static_cast<std::uint32_t>(spec.relocations.size())));
    for (auto [slot, target] : spec.relocations) {
        append_u32(out, slot);
        append_u32(out, target);
    }
    std::uint64_t records = category_records_start(spec);
    for (const CategorySpec& c : spec.categories) {
        append_u32(out, c.hash);
        append_u32(out, c.count);
        append_u32(out, c.offset.value_or(static_cast<std::uint32_t>(records)));
        records += c.records.size();
    }
    out.insert(out.end(), spec.further.begin(), spec.further.end());
    for (const CategorySpec& c : spec.categories) out.insert(out.end(), c.records.begin(), c.records.end());
    return out;
}

std::vector<std::uint8_t> write_course_descriptor_pack(const CoursePackSpec& spec) {
    const std::size_t record = spec.version == 1 ? 32 : spec.version == 2 ? 44 : 156;
    std::vector<std::uint8_t> out(spec.tag.begin(), spec.tag.end());
    append_u32(out, spec.version);
    append_u32(out, spec.stored_record_count.value_or(static_cast<std::uint32_t>(spec.records.size())));
    append_u32(out, spec.stored_word_count.value_or(static_cast<std::uint32_t>(spec.words.size())));
    append_u32(out, spec.reserved);
    for (const DescriptorRecordSpec& r : spec.records) {
        const std::size_t start = out.size();
        append_u32(out, r.id);
        out.insert(out.end(), r.body.begin(), r.body.end());
        out.resize(start + record, 0);
    }
    for (std::uint32_t w : spec.words) append_u32(out, w);
    return out;
}

}  // namespace velora::test_support
