// Wall contact geometry of a car's body: the wall face built from a wall
// polygon's corner points (game routine 0x502E20), the push of the body out
// of the wall along the face's normal, and the weighted point at which the
// body presses into the wall. Arithmetic marked exact is the game's x87
// sequence rounded step by step to single.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"

#include <array>
#include <cstdint>

namespace velora::driving {

// Offsets of the wall face kept in the physical work, and of its hit list.
namespace wall {
inline constexpr std::size_t face = 1612;      // normal, point A, point B
inline constexpr std::size_t face_bytes = 36;
inline constexpr std::size_t hit_list = 1676;  // u32 count, then 12-byte points
inline constexpr std::int32_t max_hits = 32;
inline constexpr std::size_t max_pairs = 12;
}  // namespace wall

// (a.z b.z + a.y b.y) + a.x b.x, every product and sum rounded as the x87
// rounds them; the value stays on the FPU until the caller stores it.
X87 dot(const CourseProbe& a, const CourseProbe& b);
// Three 32-bit words from src to dst, each view checked for four more bytes
// before each word.
void copy3(Bytes dst, Bytes src);

// Game routine 0x502E20: rewrites the four corner views in place so that P1
// is the horizontal unit normal of the wall, P2 a point 0.01 in front of it
// (at height 0) and P0 a point on it; (x, z) is the body's position and
// decides which side of the wall is the front.
void calc_coli_wall_face(float x, float z, const std::array<Bytes, 4>& points);

// Pushes the body translation (physical 64..72) out of the wall by the
// deepest hit point behind the face's wall point B. Low 32 bits: bit 31 - i
// set for hit point i behind point A; high 32 bits: the f32 bits of the
// depth (0 or more). The stack's current matrix is the body matrix.
std::uint64_t push_outpos_mat_obsolete(Bytes physical, Bytes face, Bytes hits, const PcMatrixStack& stack);

// The weighted contact point of the masked hit points pressing into the
// wall along `vector`, written to `out`; true when at least one did.
bool coli_set_obsolete(Bytes physical, Bytes vector, Bytes hits, std::uint32_t mask, PcMatrixStack& stack,
                       Bytes out);

// Refuses, before anything is written, a stack whose next push would fill a
// slot outside its arena.
void check_wall_matrix_push(const PcMatrixStack& stack);

// Hit points read from a hit list: the count taken as signed and clamped to
// 1..32; the view must hold that many points.
std::int32_t wall_hit_count(Bytes hits);

}  // namespace velora::driving
