// The road surface as the car code reads it: the course's collision tables
// and the searches over them (runs of a key, run corners, the course end),
// polygon neighbours and world normals, plane and spline heights of a
// polygon, the road condition search of a grid cell, and the ground height
// queries that try the course types in turn.
//
// Game routines answered by x86 address: 0x43D470 pc_course_end_position,
// 0x43E570 course_run_geometry_43e570, 0x43E6C0 course_run_length_43e6c0,
// 0x43D390 course_collision_world_normal, 0x43EB60 get_y_position_prog,
// 0x43ED20 get_y_position_43ed20, 0x43F110 get_y_position_branch_43f110.
//
// Every table is a bounds-checked view; offsets from polygon numbers, keys
// and area offsets are formed in 64 bits before a view is asked, so a crafted
// block meets only the views' range errors.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "install/course_world.h"

namespace velora::driving {

// ---------------------------------------------------------------- tables

// The run part of a lane record (its first six fields) under its own name.
using CourseRunTables = CourseCollisionTables;

// Polygon kinds, as masks 1 << (kind & 31).
inline constexpr std::uint32_t kCourseRunKinds = 0xF00002;    // kinds 1, 20..23
inline constexpr std::uint32_t kCourseStripKinds = 0x3B00;    // kinds 8, 9, 11..13
// Polygon flags.
inline constexpr std::uint16_t kPolygonTriangle = 0x1;
inline constexpr std::uint16_t kPolygonQuadSplit = 0x2;
inline constexpr std::uint16_t kPolygonPriority = 0x4;
inline constexpr std::uint16_t kPolygonBlockOpen = 0x400;
inline constexpr std::uint16_t kPolygonBlockClose = 0x800;

// Read by the course end query: header, whether the run part is there, keys.
struct PcCourseEndView {
    Bytes header;
    bool present = false;
    Bytes keys;
};

// The grid cell of a lane-space point: column | row << 8, 24-unit cells from
// -3072, each axis clamped to 0..255; a sum that is not finite or not a
// 32-bit integer counts as 0.
std::uint32_t calc_collision_area(float x, float z);

// Each answers the run's polygon count (0: none) and writes first and last
// only when it found one. Keys are compared as the game's signed 16-bit
// course key against the u16 of the key view.
int find_primary_course_run(const CourseRunTables& tables, short key, int hint, int& first, int& last);
// Mode 101 or 103 skips the blocks opened by flag 0x400 and closed by 0x800.
// A key no polygon carries answers first = last = k with count 1.
int find_secondary_course_run(const CourseCollisionTables& tables, short key, int mode, int& first, int& last);
// The selector (10 bytes: u32 type, i32 secondary hint, i16 key) picks the
// lane and the search.
int find_selected_course_run(const CourseWorldTables& world, Bytes selector, int hint, int& first, int& last);

// The run record (88 bytes): first and last polygon, centre, the four
// corners and the back width. The selector's key is clamped to the course
// end in place first.
int course_run_geometry_43e570(const CourseCollisionTables& lane, Bytes selector, Bytes run, int hint);
int course_run_length_43e6c0(const CourseCollisionTables& lane, Bytes selector, Bytes run, int hint);

std::uint16_t course_length(Bytes keys, int polygon, bool present);
std::uint16_t course_collision_ext_flags(Bytes geometry, int polygon, bool present);
// trunc(angle x 65536/2pi as a single) + the polygon's direction offset;
// 0x80000000 stands in for a product that is no 32-bit integer.
std::int32_t course_collision_offset_direction(Bytes geometry, unsigned polygon, float angle, bool present);
std::uint16_t pc_course_end_position(const PcCourseEndView& view);
// The 48 bytes of V0..V3 of a polygon.
Bytes course_quad_vertices(const CourseCollisionTables& lane, int polygon);

// ---------------------------------------------------------------- spline

struct CourseVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
using CourseQuad = std::array<CourseVec3, 4>;        // V0..V3 or N0..N3
using CourseTangents = std::array<CourseVec3, 8>;

// Vertex arrays of the back, forward, left and right neighbours; null for
// none.
struct CourseSplineNeighbors {
    const CourseQuad* back = nullptr;
    const CourseQuad* forward = nullptr;
    const CourseQuad* left = nullptr;
    const CourseQuad* right = nullptr;
};

// Scales of the across-edge (t0) and along-edge (t1) tangents.
struct CourseSplineTuning {
    float t0 = 1.0f;
    float t1 = 1.0f;
};
CourseSplineTuning course_spline_tuning(const CourseWorldTables& world);

CourseQuad course_quad_from(Bytes view);  // 48 bytes: four (x, y, z)

// Plane heights; vertical triangles give infinities or NaN, unguarded.
float course_triangle_plane_y(Bytes vertices, float x, float z);
float course_quad_plane_y(Bytes vertices, float x, float z);

X87 course_vec3_length_squared_x87(const CourseVec3& v);
X87 course_vec3_distance_x87(const CourseVec3& a, const CourseVec3& b);
// The same values narrowed to single.
float course_vec3_length_squared(const CourseVec3& v);
float course_vec3_distance(const CourseVec3& a, const CourseVec3& b);

CourseVec3 calc_normal_to_delta(const CourseVec3& p, const CourseVec3& q, const CourseVec3& np,
                                const CourseVec3& nq, float scale, CourseVec3& tp, CourseVec3& tq);
void calc_hermite_direction_vector2(std::array<CourseVec3, 4>& across, std::array<CourseVec3, 4>& along,
                                   const CourseQuad& v, const CourseSplineNeighbors& neighbours);
std::uint8_t calc_hermite_tangent(CourseTangents& t, const CourseQuad& v, const CourseQuad& n,
                                  CourseSplineTuning tuning);
std::uint8_t calc_hermite_tangent2(CourseTangents& t, const CourseQuad& v, const CourseSplineNeighbors& neighbours,
                                   CourseSplineTuning tuning);
// {a3, a2, a1} of the normalised edge curve from p0 to p1.
std::array<float, 3> calc_hermite_coefficients(const CourseVec3& p0, const CourseVec3& p1, const CourseVec3& m0,
                                               const CourseVec3& m1);
float calc_carry_variable(float t, const std::array<float, 3>& coefficients);

// The Hermite basis at u and the two edge points it gives (left over V0, V3
// with tangents 4 and 5, right over V1, V2 with 6 and 7), each component
// summed in the game's own order.
struct HermiteBasis {
    float h00, h01, h10, h11;
};
HermiteBasis hermite_basis(float u);
void hermite_edge_points(const HermiteBasis& h, const CourseQuad& v, const CourseTangents& t, CourseVec3& left,
                         CourseVec3& right);

void solve_hermite(CourseVec3& out, const CourseVec3& point, float s, float t, const CourseQuad& v,
                   const CourseTangents& tangents);
// A tangent the neighbours leave unset is zero.
float calc_hermite2(const CourseVec3& point, float s, float t, const CourseQuad& v, const CourseQuad& n,
                    const CourseSplineNeighbors& neighbours, CourseSplineTuning tuning);
float calc_y_pos_spl(float x, float z, const CourseQuad& v, const CourseQuad& n,
                     const CourseSplineNeighbors& neighbours, CourseSplineTuning tuning);

// ---------------------------------------------------------------- neighbours

// The polygon's unit normal in world space, turned by the transform of its
// lane's group; (0, 1, 0) when the lane has no normals. The stack is left as
// it was, also when this throws.
CourseVec3 course_collision_world_normal(const CourseCollisionTables& lane, int polygon, PcMatrixStack& stack,
                                         Bytes transform);

// Each writes `neighbour` only when it answers true.
bool coli_get_forward_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour);
bool coli_get_back_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour);
bool coli_get_left_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour);
bool coli_get_right_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour);

struct RoadCondition {
    float height = 3.4028235e38f;
    std::int32_t polygon = -1;
    std::uint16_t flags = 0;
};
// Modes: 256 plane height, 1024 spline height, any other the first vertex's.
RoadCondition get_road_cond(const CourseCollisionTables& lane, std::uint16_t area_offset, std::uint32_t mode,
                            float x, float y, float z, CourseSplineTuning tuning);

// ---------------------------------------------------------------- queries

struct EasyLctPredictionState {
    std::array<std::uint32_t, 16> slots{};
    std::uint32_t index = 0;
    std::uint32_t predicted = 0;
};

struct CourseWorldQuery {
    const CourseWorldTables& tables;
    PcMatrixStack& stack;
    EasyLctPredictionState& prediction;
};

struct PcBkQueryContext {
    std::int32_t kind = 0;
    std::int32_t branch = 2;  // 0 or 1 decided, 2 undecided
    std::uint32_t flags = 0;
    std::uint8_t flag_a = 0;
    std::uint8_t flag_b = 0;
    std::uint8_t flag_c = 0;
};

// What a height callback answers.
struct CourseQueryAnswer {
    float height = 0.0f;
    std::uint32_t type = 0;
    std::uint32_t polygon = 0;
    std::uint32_t unused = 0;
    std::uint32_t mask = 0;
};
struct CourseQuery {
    CourseQueryAnswer (*callback)(std::uint32_t mode, const CourseProbe* probe, void* user) = nullptr;
    void* user = nullptr;
};

// Restores the current matrix, the slot above it and the stack's position
// words unless disarmed: a query that throws leaves the stack as it found it.
class MatrixRollbackGuard {
public:
    explicit MatrixRollbackGuard(PcMatrixStack& stack);
    ~MatrixRollbackGuard();
    MatrixRollbackGuard(const MatrixRollbackGuard&) = delete;
    MatrixRollbackGuard& operator=(const MatrixRollbackGuard&) = delete;
    void disarm() { armed_ = false; }

private:
    PcMatrixStack& stack_;
    std::int64_t offset_;
    std::int32_t depth_, limit_;
    std::array<std::uint8_t, 128> saved_{};
    std::uint64_t saved_bytes_ = 0;
    bool armed_ = true;
};

inline constexpr std::uint32_t kRoadModePlane = 256;
inline constexpr std::uint32_t kRoadModeSpline = 1024;

void update_easy_lct_prediction_table(EasyLctPredictionState& state, std::uint32_t type);

std::uint32_t get_y_position_prog(CourseWorldQuery& query, std::uint32_t mode, CourseProbe& probe,
                                  std::uint32_t* polygon, std::uint32_t* run_polygon, std::uint32_t* mask);
std::uint32_t get_y_position_43ed20(CourseWorldQuery& query, std::uint32_t first_type, std::uint32_t mode,
                                    CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                                    std::uint32_t* mask, float default_height);
std::uint32_t get_y_position_branch_43f110(CourseWorldQuery& query, std::uint32_t branch, std::uint32_t mode,
                                           CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                                           std::uint32_t* mask);
std::uint32_t get_y_position_prog_bk(CourseWorldQuery& query, const PcBkQueryContext& context, std::uint32_t mode,
                                     CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                                     std::uint32_t* mask);
// Spline height with up to three retries nudged by 0.001 in x, z, then both.
std::uint32_t get_y_position_spl_chk(CourseWorldQuery& query, CourseProbe& probe, std::uint32_t* polygon,
                                     std::uint32_t* run_polygon, std::uint32_t* mask);
bool get_y_position_spl_chk(CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                            std::uint32_t* mask, const CourseQuery& query, std::uint32_t* type);

}  // namespace velora::driving
