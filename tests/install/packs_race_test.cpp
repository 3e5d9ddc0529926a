// The race files and what is answered from them: Races.bin and
// RaceAssignment.bin with every refusal, the race queries, the
// request-course tables, the licence progress tables and the course fields.
#include "install/race_asset_packs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pack_writers_world.h"
#include "tests/support/race_count_cases.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// A refusal is recorded as a failure without stopping the test, since an ASSERT cannot be used in
// a function with a result. The caller then works on whatever the parser left in the pack.
RaceAssetPack parse_races(const std::vector<std::uint8_t>& bytes) {
    RaceAssetPack pack;
    std::string error;
    if (!parse_race_asset_pack(bytes.data(), bytes.size(), pack, &error)) ADD_FAILURE() << error;
    return pack;
}

// Slot i gets key 1000 + i % 32, so slots 32 to 39 repeat the keys of slots 0 to 7. Slot 31 holds
// 1031, the one key in the default plan that only a single race carries.
std::vector<std::uint32_t> default_keys() {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 32);
    return keys;
}

RaceAssignmentPack parse_assignment(const std::vector<std::uint32_t>& keys) {
    const auto bytes = write_race_assignment(keys);
    RaceAssignmentPack pack;
    std::string error;
    if (!parse_race_assignment_pack(bytes.data(), bytes.size(), pack, &error)) ADD_FAILURE() << error;
    return pack;
}

// The file offset of the category-table entry of `name`.
std::size_t table_entry(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    // The container starts with the number of categories and the number of relocations. Then come
    // the relocations at 8 bytes each and the category entries at 12: name hash, record count,
    // start of the records.
    const std::uint32_t categories = pack_get32(bytes, 0);
    // The table moves with the number of relocations: with 94 of them it would start at 8 + 8 * 94
    // = 760, with none at 8. The edits of raw bytes depend on this.
    const std::size_t table = 8 + 8 * std::size_t{pack_get32(bytes, 4)};
    for (std::size_t i = 0; i < categories; ++i)
        if (pack_get32(bytes, table + 12 * i) == container_hash(name)) return table + 12 * i;
    throw std::logic_error("no category " + name);
}

TEST(RacesFile, RoundTripKeepsACopyOfTheFile) {
    const RacesPlan plan = default_races_plan();
    const auto bytes = write_races(plan);
    const RaceAssetPack pack = parse_races(bytes);
    EXPECT_EQ(pack.bytes, bytes);
    // The pack must own its bytes, so that it stays usable after the caller's buffer is gone.
    EXPECT_NE(pack.bytes.data(), bytes.data());
    EXPECT_EQ(pack.count, 94u);
    // Category 0 holds the races. The course sets follow as categories 1 and up, which is why
    // other tests add 1 to a set number.
    EXPECT_EQ(pack.records_offset, container_records_offset(races_container(plan), 0));
}

struct Refusal {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

// There are two ways to spoil a file. One changes the plan before writing, so the container stays
// consistent around the bad value. The other patches the finished bytes, for damage that the
// writer would not produce.
std::vector<Refusal> races_refusals() {
    std::vector<Refusal> cases;
    auto with = [&](std::string name, auto change, std::string message) {
        RacesPlan plan = default_races_plan();
        change(plan);
        cases.push_back({std::move(name), write_races(plan), std::move(message)});
    };
    auto edit = [&](std::string name, auto change, std::string message) {
        auto bytes = write_races(default_races_plan());
        change(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    // One byte less than the two count words at the front, and below it one byte more than 2 MiB.
    edit("7 bytes", [](auto& b) { b.resize(7); }, "Races.bin size outside bounds");
    edit("2,097,153 bytes", [](auto& b) { b.resize(2097153); }, "Races.bin size outside bounds");
    const std::string container = "Races.bin container/category invalid";
    with("93 races", [](RacesPlan& s) { s.races.pop_back(); }, container);
    edit("category count beyond the file", [](auto& b) { pack_put32(b, 0, 100000); }, container);
    // The entry stays in place and only its name hash changes, so the lookup by name finds
    // nothing.
    edit("no Races category", [](auto& b) { pack_put32(b, table_entry(b, "Races"), 1); }, container);
    // 94 records of 68 bytes take 6392 bytes. Starting 6391 before the end leaves the last record
    // one byte short.
    edit("records start too late",
         [](auto& b) { pack_put32(b, table_entry(b, "Races") + 8, static_cast<std::uint32_t>(b.size() - 6391)); },
         "Races record table outside file");
    // No categories: the lookup reads the entry after the empty table, which
    // names "Races" with 94 records at an offset outside the file.
    for (std::uint32_t start : {6400u, 0xFFFFFFF0u}) {
        // The buffer is larger than the 6392 bytes of records, so only the start can be at fault.
        // The second start tests the arithmetic: 0xFFFFFFF0 + 6392 wraps to 6376 in 32 bits, which
        // would look as if it lay inside the 6400 bytes.
        std::vector<std::uint8_t> lone(6400, 0);
        pack_put32(lone, 8, container_hash("Races"));
        pack_put32(lone, 12, 94);
        pack_put32(lone, 16, start);
        cases.push_back({"records at " + std::to_string(start) + " named past an empty table", std::move(lone),
                         "Races record table outside file"});
    }
    // Without relocations no race can reach its courses. The first case reports that, the next one
    // reports the kind, so a race's kind is checked before its courses are looked up.
    with("no relocations, first race kind 3", [](RacesPlan& s) { s.link = false; }, "Races linked course records invalid");
    with("no relocations, first race kind 2",
         [](RacesPlan& s) {
             s.link = false;
             s.races[0].kind = 2;
         },
         "Races unsupported retail kind");
    // The first 50 races are in order, so the kind has to be checked for every race and not just
    // for the first.
    with("race 50 of kind 2", [](RacesPlan& s) { s.races[50].kind = 2; }, "Races unsupported retail kind");
    const std::string linked = "Races linked course records invalid";
    with("16 course records",
         [](RacesPlan& s) {
             // One more record takes set 3 to 16, which is refused, as is the empty set in the
             // next case.
             s.course_sets[3].push_back(course_record(999, 1, 1));
         },
         linked);
    with("no course records", [](RacesPlan& s) { s.course_sets[0].clear(); }, linked);
    // The descriptor and the word are indices into tables of 66 and 77 entries, so 66 and 77 are
    // the first values outside.
    with("course descriptor 66", [](RacesPlan& s) { s.course_sets[2][1] = course_record(1, 66, 0); }, linked);
    with("course word 77", [](RacesPlan& s) { s.course_sets[1][0] = course_record(1, 0, 77); }, linked);
    // A relocation is a pair of location and target, hence the + 4. Moving the target by 120
    // bytes, one course record, points it at the second record of the set, but only the start of a
    // category is accepted.
    edit("relocation target inside a category",
         [](auto& b) { pack_put32(b, 8 + 8 * 43 + 4, pack_get32(b, 8 + 8 * 43 + 4) + 120); }, linked);  // race 43: set 3
    // Here the location moves, so the course pointer of race 93 has no relocation of its own any
    // more. It is the last race, so the check has to reach the end.
    edit("relocation of race 93 moved", [](auto& b) { pack_put32(b, 8 + 8 * 93, pack_get32(b, 8 + 8 * 93) + 4); },
         linked);
    return cases;
}

TEST(RacesFile, EveryRefusalLeavesThePackUnchanged) {
    for (const Refusal& c : races_refusals()) {
        SCOPED_TRACE(c.name);
        RaceAssetPack pack;
        // Marker values: the parser may fill the caller's pack only after the last check has
        // passed.
        pack.count = 5;
        pack.bytes = {1};
        std::string error;
        EXPECT_FALSE(parse_race_asset_pack(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.count, 5u);
        EXPECT_EQ(pack.bytes.size(), 1u);
    }
    RaceAssetPack pack;
    std::string error;
    EXPECT_FALSE(parse_race_asset_pack(nullptr, 100, pack, &error));
    EXPECT_EQ(error, "Races.bin size outside bounds");
}

TEST(RaceQueries, CourseSelectionCopiesTheFirstMatchingRacesCourses) {
    const RacesPlan plan = default_races_plan();
    const RaceAssetPack pack = parse_races(write_races(plan));
    RaceCourseSelection selection;
    // The buffer starts out larger than any course set, so the selection has to replace old
    // contents and size and must not append to them.
    selection.records.assign(5000, 0xEE);
    // The first race, a second one with the same key, one from the middle and the last.
    for (std::uint32_t i : {0u, 1u, 7u, 93u}) {
        SCOPED_TRACE(i);
        const RacePlan& race = plan.races[i];
        ASSERT_TRUE(race_course_select_4965a0(pack, race.key, race.variant, selection));
        EXPECT_EQ(selection.race_index, i);
        EXPECT_EQ(selection.kind, 3u);
        const auto& set = plan.course_sets[race.courses];
        EXPECT_EQ(selection.count, set.size());
        std::vector<std::uint8_t> expected;
        for (const auto& r : set) expected.insert(expected.end(), r.begin(), r.end());
        EXPECT_EQ(selection.records, expected);
        std::uint32_t type = 0;
        ASSERT_TRUE(race_record_type(pack, race.key, race.variant, type));
        EXPECT_EQ(type, race.type);
    }
    std::uint32_t type = 0;
    // Key 1000 exists only with variants 1 to 3, and 999 lies just below the first key. Both
    // halves of the pair have to match.
    EXPECT_FALSE(race_course_select_4965a0(pack, 1000, 4, selection));
    EXPECT_FALSE(race_record_type(pack, 999, 1, type));

    std::uint32_t target = 0;
    // The course pointer stands 24 bytes into a 68-byte race record, so for race 5 it is at
    // records_offset + 340 + 24. The answer is a file offset, not an address.
    const std::uint32_t location = static_cast<std::uint32_t>(pack.records_offset + 68 * 5 + 24);
    ASSERT_TRUE(race_asset_pointer(pack, location, target));
    EXPECT_EQ(target, container_records_offset(races_container(plan), 1 + plan.races[5].courses));
    // The neighbouring word has no relocation, so it is not a pointer and gets no target.
    EXPECT_FALSE(race_asset_pointer(pack, location + 4, target));
}

TEST(RaceQueries, TheFirstMatchDecidesEvenWhenItsCoursesAreBroken) {
    RacesPlan plan = default_races_plan();
    // Race 11 now carries the same key and variant as race 10, so only the order of the records
    // can decide between them.
    plan.races[11].key = plan.races[10].key;
    plan.races[11].variant = plan.races[10].variant;
    RaceAssetPack pack = parse_races(write_races(plan));
    RaceCourseSelection selection;
    ASSERT_TRUE(race_course_select_4965a0(pack, plan.races[10].key, plan.races[10].variant, selection));
    EXPECT_EQ(selection.race_index, 10u);
    // Race 10's course set (set 2) gets a descriptor outside the tables.
    const std::uint64_t set = container_records_offset(races_container(plan), 1 + plan.races[10].courses);
    // The bytes are changed after parsing, since the parser would refuse the file. The word at +28
    // of a course record is its descriptor. Race 11 would still match, but the search must not go
    // on to it.
    pack_put32(pack.bytes, set + 28, 66);
    EXPECT_FALSE(race_course_select_4965a0(pack, plan.races[10].key, plan.races[10].variant, selection));
    EXPECT_EQ(selection.race_index, 10u);  // untouched
}

// The queries check the pack again on every call, because its fields can be changed after parsing.
// A broken pack gives a refusal and not a read outside its bytes.
TEST(RaceQueries, AnInvalidPackAnswersNothing) {
    RaceAssetPack pack = parse_races(write_races(default_races_plan()));
    struct Case {
        const char* name;
        void (*spoil)(RaceAssetPack&);
    };
    const Case cases[] = {
        {"93 records", [](RaceAssetPack& p) { p.count = 93; }},
        {"records past the end", [](RaceAssetPack& p) { p.records_offset = p.bytes.size() - 6391; }},
        {"no bytes", [](RaceAssetPack& p) { p.bytes.clear(); }},
        {"not a container", [](RaceAssetPack& p) { pack_put32(p.bytes, 0, 0x7FFFFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceAssetPack bad = pack;
        c.spoil(bad);
        RaceCourseSelection selection;
        std::uint32_t type = 0;
        EXPECT_FALSE(race_course_select_4965a0(bad, 1000, 1, selection));
        EXPECT_FALSE(race_record_type(bad, 1000, 1, type));
    }
}

TEST(RaceQueries, TheRaceCountOfEverySelectorCase) {
    for (const RaceCountCase& c : kRaceCountCases) {
        SCOPED_TRACE(c.name);
        std::uint32_t key = 0;
        // A case for which no key can be derived has nothing to count.
        if (!race_count_key(c, key)) continue;
        EXPECT_EQ(race_count_with_key_495930(race_count_pack(c), key), c.count);
    }
}

TEST(RaceQueries, TheRaceCountIsTheNumberOfRecordsCarryingTheKey) {
    RacesPlan plan = default_races_plan();
    // Key 7 is outside the default range and goes to two races far apart, the second being the
    // last record. The count must not stop at the first match or assume that equal keys are
    // neighbours. Key 1031 loses its only race and drops to 0.
    plan.races[50].key = 7;
    plan.races[93].key = 7;
    const RaceAssetPack pack = parse_races(write_races(plan));
    // The scan covers the default keys 1000 to 1031, the added key 7 and many that no race
    // carries, which must give 0.
    for (std::uint32_t key = 0; key < 1040; ++key) {
        std::uint32_t carried = 0;
        for (const RacePlan& race : plan.races) carried += race.key == key ? 1 : 0;
        EXPECT_EQ(race_count_with_key_495930(pack, key), carried) << key;
    }
}

TEST(RaceAssignmentFile, RoundTripAndRefusals) {
    const RaceAssignmentPack good = parse_assignment(default_keys());
    EXPECT_EQ(good.keys, default_keys());
    EXPECT_EQ(good.count, 40u);

    std::vector<Refusal> cases;
    // The bytes come in by value, so every case starts from an unchanged file.
    auto edit = [&](std::string name, std::vector<std::uint8_t> bytes, auto change, std::string message) {
        change(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    const auto bytes = write_race_assignment(default_keys());
    // The mapping is the end of the file: 40 entries of 8 bytes, the key first and a second word
    // after it.
    const std::size_t records = bytes.size() - 320;
    auto none = [](auto&) {};
    edit("7 bytes", bytes, [](auto& b) { b.resize(7); }, "RaceAssignment.bin size outside bounds");
    edit("65,537 bytes", bytes, [](auto& b) { b.resize(65537); }, "RaceAssignment.bin size outside bounds");
    auto keys39 = default_keys();
    keys39.pop_back();
    edit("39 keys", write_race_assignment(keys39), none, "RaceAssignment category invalid");
    // This file has no relocations, so its category entry starts at 8: hash at 8, count at 12,
    // start at 16.
    edit("renamed category", bytes, [](auto& b) { pack_put32(b, 8, 77); }, "RaceAssignment category invalid");
    // The mapping needs 320 bytes and this start leaves 319.
    edit("records start too late", bytes, [](auto& b) { pack_put32(b, 16, static_cast<std::uint32_t>(b.size() - 319)); },
         "RaceAssignment mapping outside file");
    // The same wrap-around as in the races file: 0xFFFFFFF0 + 320 is 304 in 32 bits, which would
    // seem to fit into 400 bytes.
    for (std::uint32_t start : {400u, 0xFFFFFFF0u}) {
        std::vector<std::uint8_t> lone(400, 0);
        pack_put32(lone, 8, container_hash("RACE_MAPPING_ARRAY"));
        pack_put32(lone, 12, 40);
        pack_put32(lone, 16, start);
        edit("mapping at " + std::to_string(start) + " named past an empty table", lone, none,
             "RaceAssignment mapping outside file");
    }
    // A single wrong entry in the middle is enough to refuse the file. The next case puts a zero
    // key into entry 39, the last.
    edit("second word 2", bytes, [&](auto& b) { pack_put32(b, records + 8 * 17 + 4, 2); },
         "RaceAssignment mapping entry invalid");
    edit("key 0", bytes, [&](auto& b) { pack_put32(b, records + 8 * 39, 0); }, "RaceAssignment mapping entry invalid");
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        RaceAssignmentPack pack;
        pack.count = 3;
        std::string error;
        EXPECT_FALSE(parse_race_assignment_pack(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.count, 3u);
        EXPECT_TRUE(pack.keys.empty());
    }
    RaceAssignmentPack pack;
    std::string error;
    EXPECT_FALSE(parse_race_assignment_pack(nullptr, 100, pack, &error));
    EXPECT_EQ(error, "RaceAssignment.bin size outside bounds");
}

// A choice counts from 0 and variants from 1. Choices past the end give the last race of the key,
// but a key without races has nothing to clamp to and is refused.
TEST(RaceMenu, ChoicesClampToTheRacesOfTheSlotsKey) {
    const RaceAssetPack races = parse_races(write_races(default_races_plan()));
    std::vector<std::uint32_t> keys = default_keys();
    keys[3] = 1031;  // carried by one race
    keys[4] = 4242;  // carried by none
    const RaceAssignmentPack assignment = parse_assignment(keys);
    struct Case {
        std::uint32_t slot, choice;
        bool ok;
        std::uint32_t key, variant;
    };
    // Key 1000 has three races, so choice 7 becomes the third, variant 3. Key 1031 has one, so
    // choice 5 becomes variant 1. Slot 40 is one past the last slot.
    const Case cases[] = {
        {0, 0, true, 1000, 1}, {0, 1, true, 1000, 2}, {0, 7, true, 1000, 3}, {3, 5, true, 1031, 1},
        {4, 0, false, 0, 0},   {40, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " choice " << c.choice);
        // Markers that no row expects, so a refusal that still wrote to an output would be seen.
        std::uint32_t key = 0xAAAA, variant = 0xBBBB;
        EXPECT_EQ(race_menu_choice_4eeb50(races, assignment, c.slot, c.choice, key, variant), c.ok);
        EXPECT_EQ(key, c.ok ? c.key : 0xAAAAu);
        EXPECT_EQ(variant, c.ok ? c.variant : 0xBBBBu);
    }
    std::uint32_t type = 0;
    EXPECT_TRUE(race_menu_type_4958c0(races, assignment, 1, 2, type));
    EXPECT_EQ(type, 24u);  // race 4: key 1001, variant 2
    // Here the last number is a variant and is not clamped: key 1001 has no variant 4, so there is
    // no type.
    EXPECT_FALSE(race_menu_type_4958c0(races, assignment, 1, 4, type));
    EXPECT_FALSE(race_menu_type_4958c0(races, assignment, 40, 1, type));
    RaceAssignmentPack longer = assignment;
    // Slot 40 stays refused although the list now really has an entry there, with a key and
    // variant that exist. A longer list does not add slots.
    longer.keys.push_back(1000);
    longer.count = 41;
    EXPECT_FALSE(race_menu_type_4958c0(races, longer, 40, 1, type));
}

// The position in this array is the table index handed to the parser, so the order must not
// change.
const char* const kRequestNames[4] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2",
                                      "Req_Course_MIX_PSP"};

// The salt gives each table its own contents, so a mix-up between tables is visible. The remainder
// keeps the descriptors in the allowed range 0 to 65.
std::vector<std::vector<std::uint8_t>> request_records(std::size_t n, std::uint32_t salt) {
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t k = 0; k < n; ++k) records.push_back(course_record(salt + k, (salt + k) % 66, k));
    return records;
}

TEST(RequestCourses, EachTableReadsItsOwnCategory) {
    for (std::uint32_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const auto records = request_records(17, 10 * index);
        const auto bytes = write_request_courses(kRequestNames[index], records);
        FrontendCourseTable table;
        std::string error;
        ASSERT_TRUE(parse_frontend_course_table(index, bytes.data(), bytes.size(), table, &error)) << error;
        EXPECT_EQ(table.count, 17u);
        std::vector<std::uint8_t> expected;
        for (const auto& r : records) expected.insert(expected.end(), r.begin(), r.end());
        EXPECT_EQ(table.records, expected);
        // The file is sound, but it holds the category of another index. The parser must look for
        // the name and not take whatever category is there.
        EXPECT_FALSE(parse_frontend_course_table((index + 1) % 4, bytes.data(), bytes.size(), table, &error));
        EXPECT_EQ(error, "frontend course category missing or truncated");
    }
}

TEST(RequestCourses, Refusals) {
    const auto good = write_request_courses(kRequestNames[1], request_records(15, 0));
    // One byte more than 2 MiB.
    std::vector<std::uint8_t> big(2097153, 0);
    auto fourteen = write_request_courses(kRequestNames[1], request_records(14, 0));
    auto cut = good;
    // The category entry still announces 15 records, while the last one has lost 10 of its 120
    // bytes.
    cut.resize(cut.size() - 10);
    auto graded = request_records(15, 0);
    graded[9] = course_record(9, 66, 0);
    const auto ungraded = write_request_courses(kRequestNames[1], graded);
    struct Case {
        const char* name;
        std::uint32_t index;
        // The rows only point at the vectors above, which therefore have to live as long as the
        // table.
        const std::vector<std::uint8_t>* bytes;
        const char* message;
    };
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    const Case cases[] = {
        {"index 4", 4, &good, "frontend course source outside bounds"},
        {"2,097,153 bytes", 1, &big, "frontend course source outside bounds"},
        {"not a container", 1, &junk, "frontend course container invalid"},
        {"14 records", 1, &fourteen, "frontend course category missing or truncated"},
        {"records cut short", 1, &cut, "frontend course category missing or truncated"},
        {"descriptor 66", 1, &ungraded, "frontend championship type outside license grades"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendCourseTable table;
        table.count = 99;
        std::string error;
        EXPECT_FALSE(parse_frontend_course_table(c.index, c.bytes->data(), c.bytes->size(), table, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(table.count, 99u);
    }
    FrontendCourseTable table;
    std::string error;
    EXPECT_FALSE(parse_frontend_course_table(0, nullptr, 10, table, &error));
    EXPECT_EQ(error, "frontend course source outside bounds");
}

std::array<FrontendCourseTable, 4> request_tables() {
    std::array<FrontendCourseTable, 4> tables;
    // The tables get 15, 16 and 17 records. 15 is the least the parser accepts, and the longer
    // ones show that the surplus is ignored when the progress tables are filled.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto bytes = write_request_courses(kRequestNames[i], request_records(15 + i, 20 * i));
        if (!parse_frontend_course_table(i, bytes.data(), bytes.size(), tables[i])) ADD_FAILURE() << i;
    }
    return tables;  // table 3 is not needed
}

TEST(LicenseProgress, ModeThirtyTwoFillsEveryTable) {
    RacesPlan plan = default_races_plan();
    const RaceAssetPack races = parse_races(write_races(plan));
    std::vector<std::uint32_t> keys = default_keys();
    // No race carries 4242, so slot 39 must come out as 0. That is a valid count here and not an
    // error.
    keys[39] = 4242;
    const RaceAssignmentPack assignment = parse_assignment(keys);
    const auto tables = request_tables();
    LicenseProgressTables out;
    ASSERT_TRUE(frontend_license_progress_tables(&races, &assignment, tables, 32, out));
    for (std::size_t slot = 0; slot < 40; ++slot) {
        // Slot 31 holds 1031 with one race, slot 39 holds none, and each other key of the plan has
        // three races.
        const std::uint32_t expected = keys[slot] == 1031 ? 1 : keys[slot] == 4242 ? 0 : 3;
        EXPECT_EQ(out.race_counts[slot], expected) << slot;
    }
    // The first 15 descriptors of three tables go one after the other into 45 places: record 4 of
    // table 2 lands at 15 * 2 + 4 = 34 with the value 44.
    for (std::uint32_t t = 0; t < 3; ++t)
        for (std::uint32_t k = 0; k < 15; ++k) EXPECT_EQ(out.championship_types[15 * t + k], (20 * t + k) % 66);
    EXPECT_EQ(out.flags, (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(out.mode, 32u);
}

TEST(LicenseProgress, OtherModesGiveZeroTablesAndFailuresChangeNothing) {
    LicenseProgressTables out;
    // The tables start out filled, so success in another mode has to clear them and not just skip
    // them. The null packs show that such a mode needs no sources.
    out.race_counts.fill(9);
    out.championship_types.fill(9);
    out.flags.fill(9);
    const std::array<FrontendCourseTable, 4> none{};
    ASSERT_TRUE(frontend_license_progress_tables(nullptr, nullptr, none, 31, out));
    EXPECT_EQ(out.race_counts, (std::array<std::uint8_t, 40>{}));
    EXPECT_EQ(out.championship_types, (std::array<std::uint32_t, 45>{}));
    EXPECT_EQ(out.flags, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(out.mode, 31u);

    const RaceAssetPack races = parse_races(write_races(default_races_plan()));
    const RaceAssignmentPack assignment = parse_assignment(default_keys());
    RacesPlan six = default_races_plan();
    // Races 0 to 2 carry key 1000 anyway, and three more make six, which is too many for a slot.
    for (std::uint32_t i = 0; i < 6; ++i) six.races[i].key = 1000;  // key 1000 on races 0..5
    const RaceAssetPack crowded = parse_races(write_races(six));
    RaceAssignmentPack short_assignment = assignment;
    // Only the count is lowered while the 40 keys stay, so the check has to go by the count.
    short_assignment.count = 39;
    RaceAssetPack no_races = races;
    no_races.count = 0;
    auto tables = request_tables();
    auto few = tables;
    few[2].count = 14;
    auto graded = tables;
    // Record 4 of table 1, at its descriptor word: 120 * 4 + 28. The parser refuses this value, so
    // it is put in afterwards.
    pack_put32(graded[1].records, 120 * 4 + 28, 66);
    struct Case {
        const char* name;
        const RaceAssetPack* races;
        const RaceAssignmentPack* assignment;
        const std::array<FrontendCourseTable, 4>* tables;
    };
    const Case cases[] = {
        {"no race pack", nullptr, &assignment, &tables},
        {"no assignment", &races, nullptr, &tables},
        {"39 keys", &races, &short_assignment, &tables},
        {"invalid race pack", &no_races, &assignment, &tables},
        {"a key on six races", &crowded, &assignment, &tables},
        {"table 2 with 14 records", &races, &assignment, &few},
        {"descriptor 66 in table 1", &races, &assignment, &graded},
        {"no request tables", &races, &assignment, &none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output keeps its markers on failure, even when the fault lies in the last source to
        // be read.
        LicenseProgressTables kept;
        kept.mode = 77;
        kept.flags.fill(5);
        EXPECT_FALSE(frontend_license_progress_tables(c.races, c.assignment, *c.tables, 32, kept));
        EXPECT_EQ(kept.mode, 77u);
        EXPECT_EQ(kept.flags[0], 5u);
    }
}

TEST(CourseFields, EachFieldReadsItsRecordAndOffset) {
    // Every word names its record and its position, so one value tells where it was read: field 3
    // gives 0x2007, the second record at offset 28.
    std::vector<std::uint8_t> first(120), second(120);
    for (std::uint32_t w = 0; w < 30; ++w) {
        pack_put32(first, 4 * w, 0x1000 + w);
        pack_put32(second, 4 * w, 0x2000 + w);
    }
    struct Case {
        std::uint32_t field;
        bool second;
        std::uint32_t offset;
    };
    // The rows give the field, the record it comes from and the byte offset. Some offsets, such as
    // 12, 48, 52 and 104, are read from either record under different field numbers.
    const Case cases[] = {{0, false, 12},  {1, true, 12},   {2, true, 24},    {3, true, 28},
                          {4, false, 32},  {5, false, 36},  {6, false, 40},   {7, false, 44},
                          {8, false, 48},  {9, true, 48},   {10, false, 52},  {11, true, 52},
                          {12, false, 100}, {13, false, 104}, {14, true, 104}, {15, false, 108}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::uint32_t value = 0;
        ASSERT_TRUE(course_field_44c220(first.data(), first.size(), second.data(), second.size(), c.field, value));
        EXPECT_EQ(value, (c.second ? 0x2000u : 0x1000u) + c.offset / 4);
        // The record the field reads must hold the word; the other may be missing.
        const std::uint8_t* other = nullptr;
        EXPECT_TRUE(course_field_44c220(c.second ? other : first.data(), c.second ? 0 : first.size(),
                                        c.second ? second.data() : other, c.second ? second.size() : 0, c.field, value));
        // A word at this offset needs offset + 4 bytes, so this size is one byte short. The record
        // that is not read keeps its full size, so it cannot be the cause.
        const std::uint64_t short_size = c.offset + 3;
        EXPECT_FALSE(course_field_44c220(first.data(), c.second ? first.size() : short_size, second.data(),
                                         c.second ? short_size : second.size(), c.field, value));
        // A null record is refused even when its size claims to be sufficient.
        EXPECT_FALSE(course_field_44c220(c.second ? first.data() : nullptr, first.size(),
                                         c.second ? nullptr : second.data(), second.size(), c.field, value));
    }
    std::uint32_t value = 55;
    // The first number after the known fields is not an error: it gives 0 and needs neither
    // record.
    EXPECT_TRUE(course_field_44c220(nullptr, 0, nullptr, 0, 16, value));
    EXPECT_EQ(value, 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
