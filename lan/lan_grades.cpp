// The licence grades network code asks for (the player record's seven group
// grades among them): the frontend's grading over the licence record read
// from the module's memory and the context's progress tables.
#include <stdexcept>

#include "frontend/frontend_profiles.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform::lan {

namespace {

constexpr u32 kActiveLicence = 0x7C23E0;
constexpr u32 kCourseWords = 878;
constexpr u32 kNoGrade = 7;
// Request categories of each mission stage position, as the game's table
// at 0x5CE954 holds them.
constexpr u32 kStageCategories[15] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};

LicenseRecord read_licence(const PcRaceMemory& m, u32 at) {
    LicenseRecord r{};
    for (u32 i = 0; i < r.size(); ++i) r[i] = m.u8(at + i);
    return r;
}

}  // namespace

u32 N::grade_4e81d0(u32 category, u32 licence) {
    const LicenseProgressTables& tables = ctx.frontend.event.progress;
    // What answers 7 by the tables alone reads no licence; the address is
    // used as given (0 is not the active record).
    if (category > 39 || (tables.flags[3] & 1) == 0 || tables.race_counts[category] == 0) return kNoGrade;
    return frontend_category_grade_4e81d0(read_licence(memory, licence), tables, category);
}

u32 N::mission_grade_4e8230(u32 mission, u32 licence) {
    const LicenseProgressTables& tables = ctx.frontend.event.progress;
    if (mission > 2 || tables.flags[mission] != 1) return kNoGrade;
    return frontend_mission_grade_4e8230(read_licence(memory, licence == 0 ? kActiveLicence : licence), tables, mission);
}

// The group's categories and missions read the licence only where the
// tables grade them from it, as each category's and mission's grade does:
// a licence address off the map refuses only a grade that reads it.
u32 N::group_grade_4e82a0(u32 group, u32 licence) {
    if (group > 6) return kNoGrade;
    const LicenseProgressTables& tables = ctx.frontend.event.progress;
    const LicenseRecord record = frontend_group_grade_reads_licence(tables, group)
                                     ? read_licence(memory, licence == 0 ? kActiveLicence : licence)
                                     : LicenseRecord{};
    u32 grade = kNoGrade;
    frontend_group_grade_4e82a0(record, tables, group, grade);
    return grade;
}

u32 N::stage_score_4e9fd0(u32 position, u32 course, u32 licence) {
    if (position > 14) throw std::runtime_error("4E9FD0: stage outside the 5CE954 table");
    if (licence == 0) licence = kActiveLicence;
    const u32 word = memory.u16(licence + kCourseWords + 2 * course);
    u32 sum = 0;
    for (u32 k = 0; k < kStageCategories[position]; ++k) {
        const u32 g = (word >> (4 * k)) & 15;
        sum += g == kNoGrade ? 0 : g + 1;
    }
    return sum;
}

}  // namespace velora::platform::lan
