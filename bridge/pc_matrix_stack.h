// The game's stack of 4 x 4 matrices, over an arena of 64-byte slots that
// the calling module owns. Push and pop follow the game's own routines
// exactly, including their behaviour at the depth limit, and every access to
// a slot is checked against the arena so that a stack gone wrong fails with
// an exception instead of touching foreign memory.
//
// Translated code sees the same arena at guest kMatrixArenaGuest and a
// 12-byte mirror of the record at guest kMatrixStackRecordGuest; the bridge
// keeps the two in step with write_matrix_stack_record and
// read_matrix_stack_record.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"

#include <cstdint>

namespace velora::driving {

struct PcMatrixStack {
    std::uint8_t* arena = nullptr;  // first byte of the slots; not owned
    std::uint64_t size = 0;         // bytes of the arena
    std::int64_t offset = 0;        // byte offset of the current matrix
    std::int32_t depth = 0;         // pushes minus pops
    std::int32_t limit = 0;         // a push fills a new slot only while depth + 1 < limit

    // The current matrix (64 bytes), checked as `slot` checks.
    Bytes current() const;
};

inline constexpr std::uint32_t kMatrixArenaGuest = 0xFD00000;
inline constexpr std::uint32_t kMatrixStackRecordGuest = 0x89B564;
inline constexpr std::size_t kMatrixStackRecordBytes = 12;

// The 64 bytes at offset `o` of the arena.
Bytes slot(const PcMatrixStack& stack, std::int64_t o);

void pc_matrix_push(PcMatrixStack& stack);
void pc_matrix_push_unit(PcMatrixStack& stack);
void pc_matrix_push_load(PcMatrixStack& stack, Bytes source);
void pc_matrix_pop(PcMatrixStack& stack);

void pc_matrix_load(PcMatrixStack& stack, Bytes source);
void pc_matrix_load_rotation(PcMatrixStack& stack, Bytes source);
void pc_matrix_get(const PcMatrixStack& stack, Bytes destination);
void pc_matrix_store_rotation(const PcMatrixStack& stack, Bytes destination);
void pc_matrix_identity(PcMatrixStack& stack);
void pc_matrix_unit_rotation(PcMatrixStack& stack);
CourseProbe pc_matrix_translation(const PcMatrixStack& stack);
void pc_matrix_set_translation(PcMatrixStack& stack, CourseProbe t);

// current <- M x current
void pc_matrix_multiply_current(PcMatrixStack& stack, Bytes m);
void pc_matrix_rotate_x(PcMatrixStack& stack, float angle);
void pc_matrix_rotate_y(PcMatrixStack& stack, float angle);
void pc_matrix_rotate_z(PcMatrixStack& stack, float angle);
void pc_matrix_rotate_axis(PcMatrixStack& stack, CourseProbe axis, float angle);
void pc_matrix_translate_vector(PcMatrixStack& stack, CourseProbe t);

CourseProbe pc_matrix_vector(const PcMatrixStack& stack, CourseProbe direction);
CourseProbe pc_matrix_inverse_vector(const PcMatrixStack& stack, CourseProbe direction);
CourseProbe pc_matrix_inverse_point(const PcMatrixStack& stack, CourseProbe point);
CourseProbe pc_matrix_point(const PcMatrixStack& stack, CourseProbe point);

// out <- M x C in the game's order of products; out may alias M or C.
void multiply_into(Bytes out, Bytes m, Bytes c);
// The same product on matrices already in host memory; out may alias.
void multiply_matrices(float* out, const float* m, const float* c);

// Sine and cosine of a rotation angle, stored as singles. `axis` names the
// rotation in the domain error ("X", "Y", "Z" or "axis").
void pc_sincos_matrix(float angle, float& sine, float& cosine, const char* axis);

// The guest record mirror: +0 guest address of the current matrix,
// +4 depth, +8 limit. Reading back takes the address and the depth only.
void write_matrix_stack_record(const PcMatrixStack& stack, Bytes record);
void read_matrix_stack_record(PcMatrixStack& stack, Bytes record);

}  // namespace velora::driving
