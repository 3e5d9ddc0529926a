// The game's vector type and the small transforms of a vector by a game
// matrix. Every game matrix is 16 little-endian singles, row-major, with row
// vectors multiplied on the left (v' = v x M) and the translation in
// elements 12 to 14. Each transform reproduces one game routine's x87
// arithmetic in that routine's own order of operations, so course queries,
// collisions, cameras and car physics see the game's bits.
#pragma once

#include "bridge/bytes.h"

#include <array>
#include <cstddef>

namespace velora::driving {

// A position or a direction: three singles, 12 bytes, as the game stores it.
struct CourseProbe {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(CourseProbe) == 12);

// A whole matrix, its 16 elements in the game's order.
using PcMatrix16 = std::array<float, 16>;

// Bytes of a whole matrix, and of the part up to and including its 3 x 3
// part (elements 0 to 10).
inline constexpr std::size_t kMatrixBytes = 64;
inline constexpr std::size_t kRotationBytes = 44;

// v x the transpose of the 3 x 3 part: the inverse of a pure rotation.
// The view must hold at least 44 bytes.
CourseProbe pc_inverse_vector(Bytes matrix, CourseProbe direction);
// (p - translation) x the transpose of the 3 x 3 part: the inverse of a
// rigid transform. The view must hold at least 64 bytes.
CourseProbe pc_inverse_point(Bytes matrix, CourseProbe point);
// p x M with the division by w (skipped when w is within one single ulp of 1).
// The view must hold at least 64 bytes.
CourseProbe pc_transform_point(Bytes matrix, CourseProbe point);
// The game's unit vector (x86 0x40EF00): unchanged when already of unit
// length, (0, 0, 0) when too short to scale.
CourseProbe pc_normalize_vector_40ef00(CourseProbe v);

// The same transforms on matrices already read out of guest memory; `m`
// points at 16 floats (11 are enough for the direction transforms).
namespace vector_detail {
CourseProbe direction(const float* m, CourseProbe v);          // v x 3 x 3 part
CourseProbe inverse_direction(const float* m, CourseProbe v);  // v x its transpose
CourseProbe inverse_point(const float* m, CourseProbe p);
CourseProbe transform_point(const float* m, CourseProbe p);

// Refuses a view shorter than `n` bytes (range error at offset 0, width n)
// and copies its first n bytes into `out`.
void read_floats(Bytes view, std::size_t n, float* out);
}  // namespace vector_detail

}  // namespace velora::driving
