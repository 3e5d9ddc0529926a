/*
 * Turns plans into the bytes of two test formats, appending each field front to back. Counts and
 * offsets come from the plan's own lists unless an override is set; an override replaces only the
 * stored word, so a test can make a header disagree with the data behind it. Nothing is validated
 * here.
 */
#include "tests/support/category_file_writer.h"

#include "tests/support/pack_fields.h"

namespace velora::test_support {

std::uint64_t category_records_start(const CategoryFilePlan& plan) {
    // One relocation and two categories give 8 + 8 + 24 + 12 = 52.
    return 8 + 8 * plan.relocations.size() + 12 * plan.categories.size() + 12;
}

std::vector<std::uint8_t> write_category_file(const CategoryFilePlan& plan) {
    std::vector<std::uint8_t> out;
    pack_append32(out, plan.stored_category_count.value_or(static_cast<std::uint32_t>(plan.categories.size())));
    pack_append32(out, plan.stored_relocation_count.value_or(static_cast<std::uint32_t>(plan.relocations.size())));
    for (auto [slot, target] : plan.relocations) {
        pack_append32(out, slot);
        pack_append32(out, target);
    }
    std::uint64_t records = category_records_start(plan);
    for (const CategoryPlan& c : plan.categories) {
        pack_append32(out, c.hash);
        pack_append32(out, c.count);
        // An overridden offset does not move the running position, so later categories still get
        // their real offsets.
        pack_append32(out, c.offset.value_or(static_cast<std::uint32_t>(records)));
        records += c.records.size();
    }
    out.insert(out.end(), plan.further.begin(), plan.further.end());
    for (const CategoryPlan& c : plan.categories) out.insert(out.end(), c.records.begin(), c.records.end());
    return out;
}

std::vector<std::uint8_t> write_course_descriptor_pack(const CoursePackPlan& plan) {
    const std::size_t record = plan.version == 1 ? 32 : plan.version == 2 ? 44 : 156;
    std::vector<std::uint8_t> out(plan.tag.begin(), plan.tag.end());
    pack_append32(out, plan.version);
    pack_append32(out, plan.stored_record_count.value_or(static_cast<std::uint32_t>(plan.records.size())));
    pack_append32(out, plan.stored_word_count.value_or(static_cast<std::uint32_t>(plan.words.size())));
    pack_append32(out, plan.reserved);
    for (const DescriptorRecordPlan& r : plan.records) {
        const std::size_t start = out.size();
        pack_append32(out, r.id);
        out.insert(out.end(), r.body.begin(), r.body.end());
        // Sizes the record exactly: a short body is zero-filled and a long one is cut, version 1
        // keeping 28 bytes after the id.
        out.resize(start + record, 0);
    }
    for (std::uint32_t w : plan.words) pack_append32(out, w);
    return out;
}

}  // namespace velora::test_support
