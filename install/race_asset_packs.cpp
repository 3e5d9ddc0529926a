/*
 * Turns race, race-assignment and request-course files into checked packs and answers the menus'
 * race queries from them. Each parser opens the container as a view, finds its records by category
 * name and checks them before it assigns the output. A race record reaches its course records in
 * two steps: the relocation table gives their offset, then the category table gives their count.
 * RaceAssetPack keeps bytes and not a view, so queries that need one open it again through
 * open_races. The menu queries join both packs: an assignment slot gives a key, and key plus
 * variant picks a race record.
 */
#include "install/race_asset_packs.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "install/exe_packs.h"
#include "install/category_files.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using driving::PcRelocCategoryBlobR077;

using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::fail;

// The named category's record count and records offset, as its table entry
// holds them. The offset is not checked here: an entry past the table (the
// one a lookup reads when every hash is lower) may name any offset, and the
// callers refuse one outside the file with their own message.
bool find_category(const PcRelocCategoryBlobR077& view, const char* name, std::uint32_t& count,
                   std::uint64_t& offset) {
    // An exception from the entry lookup counts as a missing category, so the callers have one
    // failure path.
    try {
        std::uint64_t entry = 0;
        if (!driving::r077_category_entry(name, view, entry)) return false;
        count = le32(view.data + entry + 4);
        offset = le32(view.data + entry + 8);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Subtracts instead of adding, so a huge offset cannot wrap past the test. With size 100, offset
// 90 and n 20, 100 - 90 = 10 is less than 20 and the range is refused. The first test keeps the
// subtraction from going below zero.
bool fits(std::uint64_t offset, std::uint64_t n, std::uint64_t size) { return offset <= size && size - offset >= n; }

// Entries are 8 bytes each from byte 8 on: a location word, then a target word. The first entry
// for the location decides, so a target at or past the end of the file fails without a further
// search. `target` is unchanged on failure.
bool relocation_target(const PcRelocCategoryBlobR077& view, std::uint64_t location, std::uint32_t& target) {
    for (std::uint64_t i = 0; i < view.relocations; ++i) {
        const std::uint8_t* entry = view.data + 8 + 8 * i;
        if (le32(entry) != location) continue;
        const std::uint32_t t = le32(entry + 4);
        if (t >= view.length) return false;
        target = t;
        return true;
    }
    return false;
}

// The count of the category whose records start at `offset`.
bool category_at(const PcRelocCategoryBlobR077& view, std::uint64_t offset, std::uint32_t& count) {
    // A link gives just an offset, so the record count has to come from the 12-byte category
    // entries. The offset must equal a category's start: a link into the middle of a category
    // finds nothing.
    for (std::uint64_t i = 0; i < view.categories; ++i) {
        const std::uint8_t* entry = view.data + view.table + 12 * i;
        if (le32(entry + 8) == offset) {
            count = le32(entry + 4);
            return true;
        }
    }
    return false;
}

// The course records a race record links to through its word 6: 1 to 15
// records inside the file, each naming a descriptor and course word that
// exist.
bool linked_courses(const PcRelocCategoryBlobR077& view, std::uint64_t record_offset, std::uint32_t& count,
                    std::uint64_t& offset) {
    std::uint32_t target = 0;
    // The link is looked up by the position of word 6, not by the value stored there. With records
    // at offset 1000, race 2 starts at 1000 + 2 * 68 = 1136 and its link location is 1160.
    if (!relocation_target(view, record_offset + 24, target)) return false;
    std::uint32_t n = 0;
    if (!category_at(view, target, n) || n < 1 || n > 15) return false;
    // At most 15 * 120 = 1800 bytes. This has to pass before the loop reads words 7 and 8 of each
    // record.
    if (!fits(target, std::uint64_t{n} * kCourseRecordSize, view.length)) return false;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint8_t* course = view.data + target + std::uint64_t{k} * kCourseRecordSize;
        // Both limits are inclusive. parse_frontend_course_table and
        // frontend_license_progress_tables hold word 7 to the same 65, so the three must change
        // together.
        if (le32(course + 28) > 65 || le32(course + 32) > 76) return false;
    }
    count = n;
    offset = target;
    return true;
}

// A parsed pack that opens again over its private copy.
bool open_races(const RaceAssetPack& pack, PcRelocCategoryBlobR077& view) {
    // A default-constructed pack has count 0 and stops here, which is how queries on an unloaded
    // pack answer false or 0. The range test covers the 94 * 68 = 6392 bytes that race_record then
    // indexes without a check.
    if (pack.count != kRaceRecordCount ||
        !fits(pack.records_offset, std::uint64_t{kRaceRecordCount} * kRaceRecordSize, pack.bytes.size()))
        return false;
    return driving::course_reloc_blob_open_r077(pack.bytes.data(), pack.bytes.size(), view);
}

// Needs a pack that open_races has accepted and `i` below kRaceRecordCount.
const std::uint8_t* race_record(const RaceAssetPack& pack, std::uint32_t i) {
    return pack.bytes.data() + pack.records_offset + std::uint64_t{i} * kRaceRecordSize;
}

// The position is the `index` argument of parse_frontend_course_table. The retail asset store
// lists the same four names in the same order for ids 0x20000 to 0x20003.
constexpr const char* kRequestCategories[4] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2",
                                               "Req_Course_MIX_PSP"};

}  // namespace

bool parse_race_asset_pack(const std::uint8_t* data, std::uint64_t size, RaceAssetPack& pack, std::string* error) {
    if (error) error->clear();
    if (data == nullptr || size < 8 || size > kRacesFileLimit) return fail(error, "Races.bin size outside bounds");
    // The view is opened over this copy, which later becomes the pack's bytes, so the pack does
    // not depend on the caller's buffer.
    std::vector<std::uint8_t> copy(data, data + size);
    PcRelocCategoryBlobR077 view;
    std::uint32_t count = 0;
    std::uint64_t offset = 0;
    if (!driving::course_reloc_blob_open_r077(copy.data(), copy.size(), view) ||
        !find_category(view, "Races", count, offset) || count != kRaceRecordCount)
        return fail(error, "Races.bin container/category invalid");
    // Must come before the first read through `records`, since find_category leaves the offset
    // unchecked.
    if (!fits(offset, std::uint64_t{kRaceRecordCount} * kRaceRecordSize, size))
        return fail(error, "Races record table outside file");
    const std::uint8_t* records = copy.data() + offset;
    // Without relocations or categories no link can be resolved. The message keeps the loop's
    // order: the kind word of record 0 is judged first, then its link.
    if (view.relocations == 0 || view.categories == 0)
        return fail(error, le32(records + 20) == 3 ? "Races linked course records invalid"
                                                   : "Races unsupported retail kind");
    for (std::uint32_t i = 0; i < kRaceRecordCount; ++i) {
        const std::uint64_t record = offset + std::uint64_t{i} * kRaceRecordSize;
        if (le32(copy.data() + record + 20) != 3) return fail(error, "Races unsupported retail kind");
        std::uint32_t n = 0;
        std::uint64_t courses = 0;
        // The count and offset are dropped here. The call makes one bad link refuse the whole file
        // at load time, and race_course_select_4965a0 resolves the link again when asked.
        if (!linked_courses(view, record, n, courses)) return fail(error, "Races linked course records invalid");
    }
    pack.bytes = std::move(copy);
    // An offset from the start of the file, so it still holds after the bytes have moved into the
    // pack.
    pack.records_offset = offset;
    pack.count = kRaceRecordCount;
    return true;
}

bool load_race_asset_pack_file(const char* path, RaceAssetPack& pack, std::string* error) {
    static constexpr PackFileRule rule{0,
                                       kRacesFileLimit,
                                       "null Races.bin path",
                                       "cannot open Races.bin",
                                       "cannot size Races.bin",
                                       "Races.bin file outside bounds",
                                       "Races.bin read mismatch"};
    std::vector<std::uint8_t> bytes;
    // `pack` takes no part in the read, so a failed read leaves it as it was, just as a failed
    // parse does.
    if (!read_pack_file(path, rule, bytes, error)) return false;
    return parse_race_asset_pack(bytes.data(), bytes.size(), pack, error);
}

bool parse_race_assignment_pack(const std::uint8_t* data, std::uint64_t size, RaceAssignmentPack& pack,
                                std::string* error) {
    if (error) error->clear();
    if (data == nullptr || size < 8 || size > kRaceAssignmentFileLimit)
        return fail(error, "RaceAssignment.bin size outside bounds");
    // The view can lie directly on the caller's data because just the 40 keys are kept, copied out
    // below.
    PcRelocCategoryBlobR077 view;
    std::uint32_t count = 0;
    std::uint64_t offset = 0;
    if (!driving::course_reloc_blob_open_r077(data, size, view) ||
        !find_category(view, "RACE_MAPPING_ARRAY", count, offset) || count != kRaceAssignmentCount)
        return fail(error, "RaceAssignment category invalid");
    if (!fits(offset, 8 * kRaceAssignmentCount, size)) return fail(error, "RaceAssignment mapping outside file");
    std::vector<std::uint32_t> keys(kRaceAssignmentCount);
    for (std::uint32_t i = 0; i < kRaceAssignmentCount; ++i) {
        const std::uint8_t* r = data + offset + 8 * i;
        keys[i] = le32(r);
        // Each 8-byte entry is a key and a word that must be 1. One zero key or other second word
        // refuses the file, and the keys gathered so far are discarded.
        if (keys[i] == 0 || le32(r + 4) != 1) return fail(error, "RaceAssignment mapping entry invalid");
    }
    pack.keys = std::move(keys);
    pack.count = kRaceAssignmentCount;
    return true;
}

bool load_race_assignment_pack_file(const char* path, RaceAssignmentPack& pack, std::string* error) {
    static constexpr PackFileRule rule{0,
                                       kRaceAssignmentFileLimit,
                                       "null RaceAssignment.bin path",
                                       "cannot open RaceAssignment.bin",
                                       "cannot size RaceAssignment.bin",
                                       "RaceAssignment.bin file outside bounds",
                                       "RaceAssignment.bin read mismatch"};
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, rule, bytes, error)) return false;
    return parse_race_assignment_pack(bytes.data(), bytes.size(), pack, error);
}

bool race_asset_pointer(const RaceAssetPack& pack, std::uint32_t location, std::uint32_t& target) {
    const std::uint64_t size = pack.bytes.size();
    if (size < 8) return false;
    const std::uint64_t relocations = le32(pack.bytes.data() + 4);
    // Bounds the table by division before any entry is read. A 100-byte file has room for (100 -
    // 8) / 8 = 11 entries, so a count of 12 is refused.
    if (relocations > (size - 8) / 8) return false;
    for (std::uint64_t i = 0; i < relocations; ++i) {
        const std::uint8_t* entry = pack.bytes.data() + 8 + 8 * i;
        if (le32(entry) != location) continue;
        if (le32(entry + 4) >= size) return false;
        target = le32(entry + 4);
        return true;
    }
    return false;
}

bool race_course_select_4965a0(const RaceAssetPack& pack, std::uint32_t key, std::uint32_t variant,
                               RaceCourseSelection& selection) {
    PcRelocCategoryBlobR077 view;
    if (!open_races(pack, view)) return false;
    for (std::uint32_t i = 0; i < kRaceRecordCount; ++i) {
        const std::uint8_t* r = race_record(pack, i);
        // Word 0 is the key and word 1 the variant. The first record matching both is used, and if
        // its link fails the query fails without trying later records.
        if (le32(r) != key || le32(r + 4) != variant) continue;
        std::uint32_t n = 0;
        std::uint64_t courses = 0;
        if (!linked_courses(view, pack.records_offset + std::uint64_t{i} * kRaceRecordSize, n, courses)) return false;
        selection.race_index = i;
        selection.kind = le32(r + 20);
        selection.count = n;
        // Copies the course records, so the selection stays usable after the pack is gone.
        selection.records.assign(pack.bytes.data() + courses,
                                 pack.bytes.data() + courses + std::uint64_t{n} * kCourseRecordSize);
        return true;
    }
    return false;
}

bool race_record_type(const RaceAssetPack& pack, std::uint32_t key, std::uint32_t variant, std::uint32_t& type) {
    PcRelocCategoryBlobR077 view;
    if (!open_races(pack, view)) return false;
    for (std::uint32_t i = 0; i < kRaceRecordCount; ++i) {
        const std::uint8_t* r = race_record(pack, i);
        if (le32(r) == key && le32(r + 4) == variant) {
            // Word 8 of the race record itself; the course link is not followed.
            type = le32(r + 32);
            return true;
        }
    }
    return false;
}

std::uint32_t race_count_with_key_495930(const RaceAssetPack& pack, std::uint32_t key) {
    PcRelocCategoryBlobR077 view;
    if (!open_races(pack, view)) return 0;
    std::uint32_t n = 0;
    // Counts every record with the key, whatever its variant. race_menu_choice_4eeb50 takes this
    // count as the highest variant number.
    for (std::uint32_t i = 0; i < kRaceRecordCount; ++i) n += le32(race_record(pack, i)) == key ? 1 : 0;
    return n;
}

bool race_menu_choice_4eeb50(const RaceAssetPack& races, const RaceAssignmentPack& assignment, std::uint32_t slot,
                             std::uint32_t choice, std::uint32_t& key, std::uint32_t& variant) {
    if (slot >= assignment.count || slot >= assignment.keys.size()) return false;
    const std::uint32_t k = assignment.keys[slot];
    const std::uint32_t n = race_count_with_key_495930(races, k);
    // Must precede the clamp, where n - 1 would wrap to 4294967295 for a key without races.
    if (n == 0) return false;
    // Turns a zero-based choice into a one-based variant and clamps it. With 3 races, choice 0
    // gives 1, choice 2 gives 3 and choice 9 also gives 3.
    const std::uint32_t v = std::min(choice, n - 1) + 1;
    RaceCourseSelection selection;
    // Run just to prove that the race exists and its courses resolve; the selection is dropped.
    // `key` and `variant` are written after that.
    if (!race_course_select_4965a0(races, k, v, selection)) return false;
    key = k;
    variant = v;
    return true;
}

bool race_menu_type_4958c0(const RaceAssetPack& races, const RaceAssignmentPack& assignment, std::uint32_t slot,
                           std::uint32_t variant, std::uint32_t& type) {
    if (slot >= assignment.count || slot > 39 || slot >= assignment.keys.size()) return false;
    return race_record_type(races, assignment.keys[slot], variant, type);
}

bool parse_frontend_course_table(std::uint32_t index, const std::uint8_t* data, std::uint64_t size,
                                 FrontendCourseTable& table, std::string* error) {
    if (error) error->clear();
    if (index > 3 || data == nullptr || size > kRacesFileLimit)
        return fail(error, "frontend course source outside bounds");
    PcRelocCategoryBlobR077 view;
    if (!driving::course_reloc_blob_open_r077(data, size, view)) return fail(error, "frontend course container invalid");
    std::uint32_t count = 0;
    std::uint64_t offset = 0;
    // The minimum of 15 matches the 15 records per table that frontend_license_progress_tables
    // reads.
    if (!find_category(view, kRequestCategories[index], count, offset) || count < 15 ||
        !fits(offset, std::uint64_t{count} * kCourseRecordSize, size))
        return fail(error, "frontend course category missing or truncated");
    for (std::uint32_t k = 0; k < count; ++k) {
        if (le32(data + offset + std::uint64_t{k} * kCourseRecordSize + 28) >= 66)
            return fail(error, "frontend championship type outside license grades");
    }
    table.records.assign(data + offset, data + offset + std::uint64_t{count} * kCourseRecordSize);
    table.count = count;
    return true;
}

bool frontend_license_progress_tables(const RaceAssetPack* races, const RaceAssignmentPack* assignment,
                                      const std::array<FrontendCourseTable, 4>& tables, std::uint32_t mode,
                                      LicenseProgressTables& out) {
    LicenseProgressTables result;
    result.mode = mode;
    // Other modes succeed before the pointers are looked at, so both packs may be null then.
    if (mode != 32) {
        out = result;
        return true;
    }
    if (races == nullptr || assignment == nullptr || assignment->count != kRaceAssignmentCount ||
        assignment->keys.size() < kRaceAssignmentCount)
        return false;
    PcRelocCategoryBlobR077 view;
    if (!open_races(*races, view)) return false;
    for (std::uint32_t slot = 0; slot < kRaceAssignmentCount; ++slot) {
        const std::uint32_t n = race_count_with_key_495930(*races, assignment->keys[slot]);
        // A count of 0 is accepted, for a slot whose key no race carries. More than 5 fails the
        // whole call.
        if (n > 5) return false;
        result.race_counts[slot] = static_cast<std::uint8_t>(n);
    }
    // tables[3] is not read. The slots run 15 * t + k, so table 2, record 14 lands on 44, the last
    // of the 45.
    for (std::uint32_t t = 0; t < 3; ++t) {
        const FrontendCourseTable& table = tables[t];
        if (table.count < 15 || table.records.size() < 15 * kCourseRecordSize) return false;
        for (std::uint32_t k = 0; k < 15; ++k) {
            const std::uint32_t type = le32(table.records.data() + k * kCourseRecordSize + 28);
            if (type > 65) return false;
            result.championship_types[15 * t + k] = type;
        }
    }
    result.flags = {1, 1, 1, 1};
    out = result;
    return true;
}

bool course_field_44c220(const std::uint8_t* first, std::uint64_t first_size, const std::uint8_t* second,
                         std::uint64_t second_size, std::uint32_t field, std::uint32_t& value) {
    // Offset and record choice are parallel arrays indexed by field. Fields 0 and 1 both read
    // offset 12, from the first and second record; 8 and 9 share offset 48 in the same way.
    static constexpr std::uint32_t kOffsets[16] = {12, 12, 24, 28, 32, 36, 40, 44, 48, 48, 52, 52, 100, 104, 104, 108};
    static constexpr bool kSecond[16] = {false, true,  true,  true,  false, false, false, false,
                                         false, true,  false, true,  false, false, true,  false};
    // Answered before the records are examined, so it succeeds even when both are null.
    if (field > 15) {
        value = 0;
        return true;
    }
    const std::uint8_t* record = kSecond[field] ? second : first;
    const std::uint64_t size = kSecond[field] ? second_size : first_size;
    // Just the record that holds the field has to be present and long enough: field 15 needs 108 +
    // 4 = 112 bytes of the first one, and the second may be null.
    if (record == nullptr || size < kOffsets[field] + 4) return false;
    value = le32(record + kOffsets[field]);
    return true;
}

}  // namespace velora::platform
