// Writers of the course collision blocks (COLI0200), their wrapper packs
// "VLRCOL1" and "VLRCOL2", the world source pack "VLRSRC1" and the race
// files, for tests. Each writes a well-formed file from its content; tests
// change bytes afterwards to aim at one check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pack_writers_exe.h"

namespace velora::test_support {

struct ColiPolygon {
    std::array<float, 12> vertices{};  // four vertices of x, y, z
    float centre_x = 0;
    float centre_z = 0;
    std::uint16_t attribute = 0;
    std::uint8_t kind = 0;
    std::array<float, 12> normal{};
    std::int16_t direction = 0;  // the record's word at 62, angle units
};

// A unit square at height y around (x, z), kind and attribute as given.
ColiPolygon flat_quad(float x, float z, float y, std::uint8_t kind = 0, std::uint16_t attribute = 0);

struct ColiPlan {
    std::vector<ColiPolygon> polygons;
    std::vector<std::uint16_t> lengths;      // the length table: N entries (zero-padded)
    std::uint32_t primary_count = 0;         // M
    std::vector<std::uint16_t> area_lists{0};  // u16 words from offset 0x20040
    std::vector<std::uint16_t> grid;         // 65536 cells when given, else all zero
    std::uint32_t seventh_size = 0;
    std::uint32_t eighth_size = 0;
};

// Header offsets of a written block (counted from byte 4).
struct ColiLayout {
    std::uint32_t kinds, polygons, normals, attributes, lengths, seventh, eighth;
};
ColiLayout coli_layout(const ColiPlan& plan);
std::vector<std::uint8_t> write_coli0200(const ColiPlan& plan);
// One flat polygon, M = 1, the smallest complete block but for the area lists.
ColiPlan small_coli_plan();

// A "VLRCOL1" record is a CourseCollisionQuad: attribute, 12 vertex
// floats, kind mask, centre x, centre z.
struct QuadRecord {
    std::uint32_t attribute = 0;
    std::array<float, 12> vertices{};
    std::uint32_t kind_mask = 1;
    float centre_x = 0;
    float centre_z = 0;
};
std::vector<std::uint8_t> write_vlrcol1(const std::vector<QuadRecord>& quads, std::uint32_t source_size,
                                        std::uint32_t polygon_table_offset, const std::array<std::uint8_t, 32>& identity);
std::vector<std::uint8_t> write_vlrcol2(const std::vector<std::uint8_t>& block,
                                        const std::array<std::uint8_t, 32>& identity);

// "VLRSRC1" around seven entry payloads; tokens default to 0x1000 + i and
// stored sizes to half the data size plus one. The default plan's entry 0
// is a small collision file, entries 2 to 4 environment files (fog, sun,
// lights), entries 1, 5 and 6 a size word and filler (the geometry and
// stage object files).
struct WorldSourcePlan {
    std::array<std::vector<std::uint8_t>, 7> data;
    std::array<std::uint32_t, 7> tokens{};
    std::array<std::uint32_t, 7> stored{};
    std::uint32_t source_id = 0x7D30BC;
};
WorldSourcePlan default_world_source_plan();
std::vector<std::uint8_t> write_world_source_pack(const WorldSourcePlan& plan);

// Races.bin: 94 race records of 68 bytes in category "Races", each linked
// (word 6, relocated) to one of the course categories "Race_Courses_<n>".
struct RacePlan {
    std::uint32_t key = 0;
    std::uint32_t variant = 0;
    std::uint32_t kind = 3;
    std::uint32_t type = 0;
    std::size_t courses = 0;  // index into RacesPlan::course_sets
};
struct RacesPlan {
    std::vector<RacePlan> races;
    std::vector<std::vector<std::vector<std::uint8_t>>> course_sets;  // lists of 120-byte records
    bool link = true;  // write the relocations of word 6
};
// Keys 1000 + i / 3 ... : race i has key 1000 + i / 3, variant i % 3 + 1,
// type 20 + i, course set i % 4 (sets of 1, 2, 3 and 15 records).
RacesPlan default_races_plan();
ContainerPlan races_container(const RacesPlan& plan);
std::vector<std::uint8_t> write_races(const RacesPlan& plan);

// RaceAssignment.bin: category "RACE_MAPPING_ARRAY" of {key, 1} records.
std::vector<std::uint8_t> write_race_assignment(const std::vector<std::uint32_t>& keys);
// A request-course table file with the named category.
std::vector<std::uint8_t> write_request_courses(const std::string& category,
                                                const std::vector<std::vector<std::uint8_t>>& records);

}  // namespace velora::test_support
