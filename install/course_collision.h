// Course collision: the installation's COLI0200 blocks read into a
// CourseCollisionPack, the byte views of their tables that the course
// queries take, and the two wrapper packs "VLRCOL1" (quads only) and
// "VLRCOL2" (one COLI0200 block behind a 128-byte header).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"

namespace velora::driving {

// The views of one pack's COLI0200 source that the course queries read.
struct CourseCollisionTables {
    Bytes header;       // the 64 bytes from block byte 4
    Bytes length_table; // 2N bytes
    Bytes run_table;    // four bytes per run
    std::uint32_t run_count = 0;
    std::uint8_t run_flag_a = 0;
    std::uint8_t run_flag_b = 0;  // 1: the run table is present
    Bytes kind_table;     // N bytes
    Bytes polygon_table;  // 64N bytes
    Bytes normal_table;   // 48N bytes
    Bytes area_lists;     // from offset 0x20040 to the kind table
    std::uint32_t lane = 0;  // course type 0..3
    std::uint8_t valid = 0;
};

}  // namespace velora::driving

namespace velora::platform {

inline constexpr std::uint64_t kColiMinimumBlock = 131140;  // size word, 64-byte header, grid
inline constexpr std::uint64_t kColiMaximumBlock = 16777216;
inline constexpr std::uint32_t kColiAreaListsOffset = 0x20040;
inline constexpr std::uint32_t kColiMaximumPolygons = 100000;
inline constexpr std::uint32_t kColiGridBytes = 131072;

// One polygon; also the record of "VLRCOL1", at the same byte positions.
struct CourseCollisionQuad {
    std::uint32_t attribute = 0;
    std::array<float, 12> vertices{};  // four vertices of x, y, z
    std::uint32_t kind_mask = 0;       // 1 << (kind byte mod 32)
    float centre_x = 0;
    float centre_z = 0;
};
static_assert(sizeof(CourseCollisionQuad) == 64);

struct CourseCollisionPack {
    std::vector<CourseCollisionQuad> quads;
    std::vector<std::uint8_t> source;  // the whole COLI0200 block; empty for "VLRCOL1"
    // Header offsets (counted from block byte 4): area lists, kind table,
    // polygon table, normal table, attribute table, length table, seventh
    // and eighth sections.
    std::array<std::uint32_t, 8> offsets{};
    std::uint32_t polygon_count = 0;
    std::uint32_t primary_count = 0;
    std::uint32_t run_count = 0;
    std::uint32_t area_list_count = 0;  // distinct non-zero area-list positions of the grid
    std::uint8_t monotone = 1;          // the length table never decreases
    std::vector<std::uint8_t> runs;     // u16 first, u16 last per run
    std::array<std::uint8_t, 32> source_identity{};
    std::uint32_t source_size = 0;
    std::uint32_t polygon_table_offset = 0;
};

struct CourseGroundSample {
    float height = 0;
    float normal_x = 0;
    float normal_y = 0;
    float normal_z = 0;
    std::uint32_t polygon = 0;
    std::uint32_t last_word = 0;
};

// Each clears `error` first; `pack` changes only on success.
bool parse_pc_coli0200(const std::uint8_t* data, std::uint64_t length, CourseCollisionPack& pack,
                       std::string* error = nullptr);
bool parse_course_collision_pack(const std::uint8_t* data, std::uint64_t length, CourseCollisionPack& pack,
                                 std::string* error = nullptr);
bool load_course_collision_pack_file(const char* path, CourseCollisionPack& pack, std::string* error = nullptr);

// Throws std::invalid_argument "COLI0200 native tables not admitted" unless
// the pack holds a parsed COLI0200 source.
void course_collision_check_open(const CourseCollisionPack& pack);
// Also throws std::out_of_range "COLI0200 lane outside four PC roots" for a
// lane above 3. The views borrow the pack's source.
driving::CourseCollisionTables course_collision_tables(const CourseCollisionPack& pack, std::uint32_t lane);
// The 131,072-byte grid from block byte 68.
driving::Bytes course_collision_grid(const CourseCollisionPack& pack);

// The ground under (x, z) nearest the reference height: through the game's
// spline query for a COLI0200 pack, by brute force over the quads for a
// quads-only pack. Never throws; false for non-finite input or no ground.
bool course_collision_ground_at(const CourseCollisionPack& pack, float x, float z, float reference_y,
                                CourseGroundSample& sample);
// Height and upward unit normal of the triangle's plane at (x, z); false
// outside the triangle (beyond 1e-4), for a degenerate or non-finite result,
// or for a face steeper than ground (unit normal y below 0.35).
bool triangle_height(const std::array<float, 3>& p0, const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                     float x, float z, float& height, std::array<float, 3>& normal);

}  // namespace velora::platform
