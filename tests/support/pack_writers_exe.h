// Writers of the executable data packs and of the game's category
// containers, for tests. Each writes a well-formed file from the content it
// is given; tests then change bytes on purpose and, where a CRC guards
// them, reseal it so that the check they aim at is the one that fails.
// Written from the formats, independently of the readers (CRCs by zlib).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pack_fields.h"

namespace velora::test_support {

// --- Category containers ------------------------------------------------

// The game's name hash: h = h x 131 + c, lower case taken as upper case.
std::uint32_t container_hash(const std::string& name);

struct ContainerCategory {
    std::string name;
    std::uint32_t count = 0;           // as stored
    std::vector<std::uint8_t> records;
};
// A relocated pointer: the word at `from_offset` of category `from`'s
// records points at category `to`'s records.
struct ContainerLink {
    std::size_t from = 0;
    std::uint64_t from_offset = 0;
    std::size_t to = 0;
};
struct ContainerPlan {
    std::vector<ContainerCategory> categories;  // records laid out in this order
    std::vector<ContainerLink> links;
    bool further_entry = true;  // 12 zero bytes after the table (the reader needs 12 bytes there)
};
// Counts, relocations, the category table sorted by hash, then the records.
std::vector<std::uint8_t> write_container(const ContainerPlan& plan);
std::uint64_t container_records_offset(const ContainerPlan& plan, std::size_t category);

// A course record: 30 words, word 1 key, word 7 descriptor, word 8 course
// word, words 11 and 12 child keys.
std::vector<std::uint8_t> course_record(std::uint32_t key, std::uint32_t descriptor, std::uint32_t course_word,
                                        std::uint32_t child_a = 0xFFFFFFFF, std::uint32_t child_b = 0xFFFFFFFF);

// The course record blob: exactly 1,820 bytes, one category
// "csc_data_cvt_course" of 15 records (no further entry: the records follow
// the table at once).
std::vector<std::uint8_t> write_course_blob(const std::vector<std::vector<std::uint8_t>>& records);
// 15 records with keys 100..114, descriptors 0..14, course words 0..14, no children.
std::vector<std::vector<std::uint8_t>> default_course_records();

// --- Executable packs -----------------------------------------------------

struct Stage17RecordPlan {
    std::uint32_t token_a = 0;
    std::array<std::uint8_t, 96> table_a{};
    std::uint32_t token_b = 0;
    std::array<std::uint8_t, 350> table_b{};
};
// 66 records with distinct nonzero tokens and patterned tables.
std::vector<Stage17RecordPlan> default_stage17_records();
std::vector<std::uint8_t> write_stage17_pack(const std::vector<Stage17RecordPlan>& records);
void reseal_stage17_pack(std::vector<std::uint8_t>& pack);

struct DrivingPlan {
    std::vector<std::uint8_t> arena;       // 9,880 bytes
    std::array<std::uint32_t, 60> selectors{};
    std::vector<std::uint8_t> drivetrain_a; // 648
    std::vector<std::uint8_t> drivetrain_b; // 648
    std::vector<std::uint8_t> drivetrain_c; // 1,024
};
// One parameter row of a car column: a float, or a u32 where `word` is set.
struct CarRow {
    std::uint32_t row;
    float value;
    bool word = false;
};
// A well-formed car: positive masses and inertias, a steering geometry that
// resolves, radii, five gears, engine, clutch, brake and grip rows.
inline const std::vector<CarRow>& well_formed_car_rows() {
    static const std::vector<CarRow> rows = {
        // steering geometry: base, track, hypotenuse, two response radii
        {4, 1.0f}, {5, 0.0f}, {85, 2.0f}, {83, 0.5f}, {84, 0.6f},
        {0, 1.0f},  // brake base factor and suspension gain
        {26, 0.001f}, {27, 0.001f}, {28, 0.02f}, {29, 0.02f}, {36, 0.01f}, {37, 0.01f},
        {38, 0.31f}, {39, 0.32f},   // wheel radii
        {42, 1.1f}, {43, 1.3f},     // wheel inertias
        {44, 0.015f}, {45, 0.015f}, {46, 4000.0f}, {47, 4000.0f},  // rolling
        {48, 1.2f}, {49, 1.2f}, {50, 0.9f}, {51, 0.9f},            // grip
        {52, 80.0f}, {53, 80.0f},                                  // cornering
        {56, 5.0f, true},  // top gear
        {57, 1.0f}, {59, 3.2f}, {60, 2.1f}, {61, 1.5f}, {62, 1.1f}, {63, 0.85f}, {64, 0.7f}, {65, 3.9f},
        {66, 250.0f}, {67, 300.0f}, {68, 280.0f}, {69, 350.0f}, {70, 600.0f},  // shift engine speeds
        {71, 1.0f}, {72, 0.08f}, {73, 0.09f},  // engine friction geometry
        {74, 90.0f}, {75, 700.0f}, {76, 760.0f}, {77, 0.25f}, {78, 1.0f}, {79, 600.0f},
        {80, 900.0f}, {81, 1.0f}, {82, 2.0f},  // brakes
    };
    return rows;
}
// The column of the default plan that holds the well-formed car: the
// selector of car 5, table 0.
inline constexpr std::uint32_t kWellFormedCarColumn = 6;

// The synthetic race's car: the well-formed car with these rows over it, so
// the player car's own init and control can build and drive it (a body
// with tracks, a weight split and a centre height, a suspension, a
// collision box). It is column 1, which the default selectors give car 0
// of table 1, the car a plain single-player race builds.
inline const std::vector<CarRow>& race_car_rows() {
    static const std::vector<CarRow> rows = {
        {0, 1200.0f},                                    // mass
        {4, 2.5f}, {85, 4.0f}, {5, 1.5f}, {6, 1.5f},    // wheelbase, steering hypotenuse, tracks
        {7, 1.0f}, {8, 0.5f}, {12, 0.3f}, {13, 0.3f},   // weight split, centre height, references
        {14, 0.15f}, {15, 0.15f}, {16, 0.05f}, {17, 0.05f}, {18, 0.3f}, {19, 0.3f},  // ride heights
        {22, 40.0f}, {23, 40.0f}, {24, 5.0f}, {25, 5.0f},  // springs and roll bars
        {90, 0.9f}, {91, 0.0f}, {92, 1.2f}, {93, 2.0f}, {94, -2.0f},  // collision box
    };
    return rows;
}
inline constexpr std::uint32_t kRaceCarColumn = 1;

// Arena value of row r, column c: 0x10000 x c + r, except column 6 which
// holds the well-formed car with inertia factors (rows 1 to 3) of 1.0 (other
// rows 0); selectors (r + c) mod 19 with
// entry 5 = 6; patterned drivetrain tables.
DrivingPlan default_driving_plan();
// The synthetic race's driving data: the default plan with the race car in
// column kRaceCarColumn (the well-formed rows, then race_car_rows(), inertia
// factors 1.0) and drivetrain tables an engine can run on.
DrivingPlan race_driving_plan();
// Byte 104 holds the system's fixed digest (kDrivingSourceDigest).
std::vector<std::uint8_t> write_driving_pack(const DrivingPlan& plan);
void reseal_driving_pack(std::vector<std::uint8_t>& pack);
// Offset of the selector table in the pack.
inline constexpr std::uint32_t kDrivingSelectorsAt = 10072;

// Where the synthetic image keeps course descriptor i (its token in a
// course table): 0x6A5800 + 152 x i.
inline constexpr std::uint32_t kTestDescriptorBase = 0x6A5800;
// Stage-17 tables A and B of test descriptor i (its words at bytes 104 and
// 108): 96 bytes at 0x760000 + 0x200 x i, 350 bytes 0x60 further on. The
// game's own tables at these addresses are not known, so they stand where
// no routine reads the image: their 33 KiB from 0x760000 keep clear of the
// game's data tables that other sets read (the car contacts' from
// 0x6AC898, among them).
inline constexpr std::uint32_t test_table_a(std::uint32_t i) { return 0x760000 + 0x200 * i; }
inline constexpr std::uint32_t test_table_b(std::uint32_t i) { return 0x760060 + 0x200 * i; }
// Word k of test descriptor i.
inline constexpr std::uint32_t test_descriptor_word(std::uint32_t i, std::uint32_t k) {
    return k == 26 ? test_table_a(i) : k == 27 ? test_table_b(i) : (i << 16) | (k << 8) | 0x5Au;
}
// Course word j of the test tables.
inline constexpr std::uint32_t test_course_word(std::uint32_t j) { return 0xA0000 + j; }

// A course descriptor table of the given version (1 to 3) with 66
// descriptors (descriptor i: token kTestDescriptorBase + 152 x i, word k
// test_descriptor_word(i, k)) and 77 course words.
std::vector<std::uint8_t> write_course_table(std::uint32_t version);
// "VLRCRS<version>" around the table and the blob.
std::vector<std::uint8_t> write_course_pack(std::uint32_t version, const std::vector<std::uint8_t>& table,
                                            const std::vector<std::uint8_t>& blob);
void reseal_course_pack(std::vector<std::uint8_t>& pack);

}  // namespace velora::test_support
