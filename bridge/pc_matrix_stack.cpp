/*
 * Keeps a current 4 x 4 matrix inside a caller-owned arena and pushes, pops, loads, multiplies and
 * reads it through a byte offset. Arena access goes through `slot`, which turns an offset into a
 * checked 64-byte view. Pushes share `push_with`; rotations and translations build a matrix and
 * hand it to `apply_left`, which multiplies it on the left of the current one. Operands are copied
 * to locals before results are written, so views may overlap. The record functions at the end
 * mirror the position and counters for guest code.
 */
#include "bridge/pc_matrix_stack.h"

#include "bridge/matrix_arith.h"
#include "bridge/x87.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace velora::driving {

namespace {

using namespace math_detail;

constexpr PcMatrix16 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The depth counts as the game's 32-bit word does: it wraps instead of
// overflowing.
std::int32_t step(std::int32_t depth, int by) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(depth) + static_cast<std::uint32_t>(by));
}

// The slot a push below the limit fills; refused before anything changes.
Bytes next_slot(const PcMatrixStack& stack) {
    // Tested before the addition, because signed overflow in `offset + 64` would be undefined.
    if (stack.offset > std::numeric_limits<std::int64_t>::max() - 64)
        throw std::out_of_range("matrix pointer offset overflow");
    return slot(stack, stack.offset + 64);
}

// Fills a new slot from `fill` when the push is below the limit; at the limit
// the push only counts.
template <class Fill>
void push_with(PcMatrixStack& stack, Fill fill) {
    // With limit 4, a push at depth 2 gives n = 3 and fills a slot; a push at depth 3 gives n = 4
    // and changes only the depth.
    const std::int32_t n = step(stack.depth, 1);
    if (n < stack.limit) {
        const Bytes to = next_slot(stack);
        // The fill must run before the offset moves: `pc_matrix_push` reads its source through
        // `stack.offset`, still the old matrix here. An exception up to this point leaves offset
        // and depth unchanged.
        fill(to);
        stack.offset += 64;
    }
    stack.depth = n;
}

void write_matrix(Bytes to, const float* m) { std::memcpy(to.data, m, kMatrixBytes); }

void read_current(const PcMatrixStack& stack, float* m) { std::memcpy(m, slot(stack, stack.offset).data, kMatrixBytes); }

// current <- R x current
void apply_left(Bytes current, const PcMatrix16& r) {
    float c[16];
    std::memcpy(c, current.data, kMatrixBytes);
    float out[16];
    multiply_fast(r.data(), c, out);
    write_matrix(current, out);
}

// Puts the cosine at (i, i) and (j, j), the sine at (i, j) and its negation at (j, i). For X, with
// i = 1 and j = 2, the sine lands in r[6] and the negated sine in r[9].
void rotate(PcMatrixStack& stack, float angle, const char* axis, int i, int j) {
    // A bad stack fails before the angle is looked at.
    const Bytes current = slot(stack, stack.offset);
    float s, c;
    pc_sincos_matrix(angle, s, c, axis);
    PcMatrix16 r = kIdentity;
    r[4 * i + i] = c;
    r[4 * i + j] = s;
    r[4 * j + i] = flip_sign(s);
    r[4 * j + j] = c;
    apply_left(current, r);
}

}  // namespace

Bytes slot(const PcMatrixStack& stack, std::int64_t o) {
    if (o < 0) throw std::out_of_range("matrix pointer precedes explicit native arena");
    const auto u = static_cast<std::uint64_t>(o);
    // The first comparison keeps `stack.size - u` from wrapping below zero. With a 128-byte arena
    // offset 64 passes, as exactly 64 bytes remain, and offset 65 is refused. Alignment to 64 is
    // not tested.
    if (u > stack.size || stack.size - u < kMatrixBytes) Bytes::out_of_view(u, kMatrixBytes, stack.size);
    if (stack.arena == nullptr) Bytes::null_view();
    Bytes view;
    view.data = stack.arena + u;
    view.size = kMatrixBytes;
    return view;
}

Bytes PcMatrixStack::current() const { return slot(*this, offset); }

void pc_matrix_push(PcMatrixStack& stack) {
    push_with(stack, [&](Bytes to) { std::memmove(to.data, slot(stack, stack.offset).data, kMatrixBytes); });
}

void pc_matrix_push_unit(PcMatrixStack& stack) {
    push_with(stack, [](Bytes to) { write_matrix(to, kIdentity.data()); });
}

void pc_matrix_push_load(PcMatrixStack& stack, Bytes source) {
    float m[16];
    // Read before the limit is tested, so the source is read even when the push only counts, and
    // it may overlap the slot being filled.
    vector_detail::read_floats(source, kMatrixBytes, m);
    push_with(stack, [&](Bytes to) { write_matrix(to, m); });
}

void pc_matrix_pop(PcMatrixStack& stack) {
    const std::int32_t n = step(stack.depth, -1);
    // A pop from depth 1 steps back to the previous slot; a pop from depth 0 leaves the offset
    // alone and takes the depth to -1. The new offset is not checked against the arena here; the
    // next access through `slot` does that.
    if (n >= 0) {
        if (stack.offset < std::numeric_limits<std::int64_t>::min() + 64)
            throw std::out_of_range("matrix pointer offset underflow");
        stack.offset -= 64;
    }
    stack.depth = n;
}

void pc_matrix_load(PcMatrixStack& stack, Bytes source) {
    float m[16];
    vector_detail::read_floats(source, kMatrixBytes, m);
    write_matrix(slot(stack, stack.offset), m);
}

void pc_matrix_load_rotation(PcMatrixStack& stack, Bytes source) {
    // Eleven floats end at the third element of the third row, so rows[11] gets its value only
    // from the clearing below.
    float m[11];
    vector_detail::read_floats(source, kRotationBytes, m);
    const Bytes current = slot(stack, stack.offset);
    // Column 3 of the three rows is cleared; row 3 stays as it was.
    float rows[12];
    std::memcpy(rows, m, kRotationBytes);
    rows[3] = rows[7] = rows[11] = 0.0f;
    std::memcpy(current.data, rows, sizeof rows);
}

void pc_matrix_get(const PcMatrixStack& stack, Bytes destination) {
    float m[16];
    read_current(stack, m);
    destination.require(kMatrixBytes);
    write_matrix(destination, m);
}

void pc_matrix_store_rotation(const PcMatrixStack& stack, Bytes destination) {
    float m[16];
    read_current(stack, m);
    destination.require(kRotationBytes);
    // Copies three floats per 16-byte row, so the destination's fourth column keeps its bytes. The
    // last write ends at byte 44.
    for (int r = 0; r < 3; ++r) std::memcpy(destination.data + 16 * r, m + 4 * r, 12);
}

void pc_matrix_identity(PcMatrixStack& stack) { write_matrix(slot(stack, stack.offset), kIdentity.data()); }

void pc_matrix_unit_rotation(PcMatrixStack& stack) {
    const Bytes current = slot(stack, stack.offset);
    // Column 3 and the translation row are left as they were, unlike in `pc_matrix_identity`.
    for (int r = 0; r < 3; ++r) std::memcpy(current.data + 16 * r, kIdentity.data() + 4 * r, 12);
}

CourseProbe pc_matrix_translation(const PcMatrixStack& stack) {
    float m[16];
    read_current(stack, m);
    return {m[12], m[13], m[14]};
}

void pc_matrix_set_translation(PcMatrixStack& stack, CourseProbe t) {
    const Bytes current = slot(stack, stack.offset);
    // Relies on `CourseProbe` being three consecutive floats; bytes 48 to 59 are elements 12 to
    // 14, and element 15 is kept.
    std::memcpy(current.data + 48, &t, 12);
}

void pc_matrix_multiply_current(PcMatrixStack& stack, Bytes m) {
    const Bytes current = slot(stack, stack.offset);
    multiply_into(current, m, current);
}

void pc_matrix_rotate_x(PcMatrixStack& stack, float angle) { rotate(stack, angle, "X", 1, 2); }
// The pair is 2, 0 rather than 0, 2, which puts the sine in r[8] and the negated sine in r[2].
void pc_matrix_rotate_y(PcMatrixStack& stack, float angle) { rotate(stack, angle, "Y", 2, 0); }
void pc_matrix_rotate_z(PcMatrixStack& stack, float angle) { rotate(stack, angle, "Z", 0, 1); }

void pc_matrix_rotate_axis(PcMatrixStack& stack, CourseProbe axis, float angle) {
    const Bytes current = slot(stack, stack.offset);
    const CourseProbe u = pc_normalize_vector_40ef00(axis);
    float sf, cf;
    pc_sincos_matrix(angle, sf, cf, "axis");
    const X87 x(u.x), y(u.y), z(u.z), s(sf), c(cf);
    // Where a value is rounded to single matters to the last bits: `t` and `xyt` are rounded here,
    // while `yzt`, `xzt` and the squares stay extended until their sums are stored. Merging or
    // reordering these terms can change the result.
    const X87 t(single_of(X87(1.0f) - c));
    const X87 xyt(single_of((x * y) * t));
    const X87 yzt = (y * z) * t;
    const X87 xzt = (x * z) * t;
    const X87 zs = z * s;
    const X87 ys = y * s;
    const X87 xs = x * s;
    const X87 xxt = (x * x) * t;
    const X87 yyt = (y * y) * t;
    const X87 zzt = (z * z) * t;
    PcMatrix16 r{};
    r[0] = single_of(xxt + c);
    r[1] = single_of(zs + xyt);
    r[2] = single_of(xzt - ys);
    r[4] = single_of(xyt - zs);
    r[5] = single_of(yyt + c);
    r[6] = single_of(yzt + xs);
    // `ys` is rounded to single for this sum only; r[2] above uses it unrounded.
    r[8] = single_of(xzt + X87(single_of(ys)));
    r[9] = single_of(yzt - xs);
    r[10] = single_of(zzt + c);
    r[15] = 1.0f;
    apply_left(current, r);
}

void pc_matrix_translate_vector(PcMatrixStack& stack, CourseProbe t) {
    const Bytes current = slot(stack, stack.offset);
    PcMatrix16 m = kIdentity;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    // With the offsets in row 3 on the left, the move follows the current matrix's own axes and
    // scale. If its first row is (2, 0, 0) and its translation (5, 0, 0), moving by (1, 0, 0)
    // gives (7, 0, 0).
    apply_left(current, m);
}

CourseProbe pc_matrix_vector(const PcMatrixStack& stack, CourseProbe direction) {
    float m[16];
    read_current(stack, m);
    return vector_detail::direction(m, direction);
}

CourseProbe pc_matrix_inverse_vector(const PcMatrixStack& stack, CourseProbe direction) {
    float m[16];
    read_current(stack, m);
    return vector_detail::inverse_direction(m, direction);
}

CourseProbe pc_matrix_inverse_point(const PcMatrixStack& stack, CourseProbe point) {
    float m[16];
    read_current(stack, m);
    return vector_detail::inverse_point(m, point);
}

CourseProbe pc_matrix_point(const PcMatrixStack& stack, CourseProbe point) {
    float m[16];
    read_current(stack, m);
    return vector_detail::transform_point(m, point);
}

void multiply_into(Bytes out, Bytes m, Bytes c) {
    float a[16], b[16], r[16];
    vector_detail::read_floats(m, kMatrixBytes, a);
    vector_detail::read_floats(c, kMatrixBytes, b);
    out.require(kMatrixBytes);
    multiply_fast(a, b, r);
    write_matrix(out, r);
}

// No sizes are checked here: each pointer must address 16 floats.
void multiply_matrices(float* out, const float* m, const float* c) {
    float a[16], b[16], r[16];
    std::memcpy(a, m, sizeof a);
    std::memcpy(b, c, sizeof b);
    multiply_fast(a, b, r);
    std::memcpy(out, r, sizeof r);
}

void pc_sincos_matrix(float angle, float& sine, float& cosine, const char* axis) {
    const float mag = std::fabs(angle);
    // Beyond this the x87 leaves its operand in place instead of a sine.
    if (std::isinf(mag) || mag >= 0x1p63f)
        throw std::domain_error(std::string(axis ? axis : "") + " rotation outside finite original FSINCOS domain");
    sine = static_cast<float>(x87_sin(X87(angle)));
    cosine = static_cast<float>(x87_cos(X87(angle)));
}

void write_matrix_stack_record(const PcMatrixStack& stack, Bytes record) {
    record.require(kMatrixStackRecordBytes);
    // The offset is reduced to 32 bits and added with wraparound: 128 becomes 0xFD00080, and -64
    // becomes 0xFCFFFC0.
    record.put32(0, kMatrixArenaGuest + static_cast<std::uint32_t>(static_cast<std::uint64_t>(stack.offset)));
    record.puti(4, stack.depth);
    record.puti(8, stack.limit);
}

void read_matrix_stack_record(PcMatrixStack& stack, Bytes record) {
    record.require(kMatrixStackRecordBytes);
    const std::uint32_t address = record.u32(0);
    const std::int32_t depth = record.i32(4);
    // The subtraction wraps in 32 bits before widening, so the offset is never negative: an
    // address 64 below the arena base becomes 4294967232. No range is checked here; `slot` does
    // that at the next access.
    stack.offset = static_cast<std::int64_t>(static_cast<std::uint32_t>(address - kMatrixArenaGuest));
    stack.depth = depth;
}

}  // namespace velora::driving
