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

std::uint64_t category_records_start(const CategoryFilePlan& plan) {
    return 8 + 8 * plan.relocations.size() + 12 * plan.categories.size() + 12;
}

std::vector<std::uint8_t> write_category_file(const CategoryFilePlan& plan) {
    std::vector<std::uint8_t> out;
    append_u32(out, plan.stored_category_count.value_or(static_cast<std::uint32_t>(plan.categories.size())));
    append_u32(out, plan.stored_relocation_count.value_or(static_cast<std::uint32_t>(plan.relocations.size())));
    for (auto [slot, target] : plan.relocations) {
        append_u32(out, slot);
        append_u32(out, target);
    }
    std::uint64_t records = category_records_start(plan);
    for (const CategoryPlan& c : plan.categories) {
        append_u32(out, c.hash);
        append_u32(out, c.count);
        append_u32(out, c.offset.value_or(static_cast<std::uint32_t>(records)));
        records += c.records.size();
    }
    out.insert(out.end(), plan.further.begin(), plan.further.end());
    for (const CategoryPlan& c : plan.categories) out.insert(out.end(), c.records.begin(), c.records.end());
    return out;
}

std::vector<std::uint8_t> write_course_descriptor_pack(const CoursePackPlan& plan) {
    const std::size_t record = plan.version == 1 ? 32 : plan.version == 2 ? 44 : 156;
    std::vector<std::uint8_t> out(plan.tag.begin(), plan.tag.end());
    append_u32(out, plan.version);
    append_u32(out, plan.stored_record_count.value_or(static_cast<std::uint32_t>(plan.records.size())));
    append_u32(out, plan.stored_word_count.value_or(static_cast<std::uint32_t>(plan.words.size())));
    append_u32(out, plan.reserved);
    for (const DescriptorRecordPlan& r : plan.records) {
        const std::size_t start = out.size();
        append_u32(out, r.id);
        out.insert(out.end(), r.body.begin(), r.body.end());
        out.resize(start + record, 0);
    }
    for (std::uint32_t w : plan.words) append_u32(out, w);
    return out;
}

}  // namespace velora::test_support
