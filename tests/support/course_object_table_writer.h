// A course object table for tests, in the form the race start's object
// table loader checks: a size word (the length of what follows), a list of
// 8-byte entries whose first word is a record's offset (counted from byte
// 4) and ended by an entry of offset 0, then the 80-byte records. Each
// record's ten offset words (record bytes 4, 12, ..., 76) are written as
// given; they must stay below the size word to pass the check.
#pragma once

#include "tests/support/pack_fields.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::test_support {

struct CourseObjectRecordPlan {
    std::array<std::uint32_t, 10> offsets{};
};

inline std::vector<std::uint8_t> write_course_object_table(const std::vector<CourseObjectRecordPlan>& records) {
    const std::uint32_t list = 8 * static_cast<std::uint32_t>(records.size() + 1);
    std::vector<std::uint8_t> out(4 + list + 80 * records.size(), 0);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const std::uint32_t h = list + 80 * static_cast<std::uint32_t>(r);
        pack_put32(out, 4 + 8 * r, h);
        for (std::size_t f = 0; f < 10; ++f) pack_put32(out, 4 + h + 4 + 8 * f, records[r].offsets[f]);
    }
    pack_put32(out, 0, static_cast<std::uint32_t>(out.size() - 4));
    return out;
}

}  // namespace velora::test_support
