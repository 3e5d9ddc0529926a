// The kernel the particle families share, and the car parameters they read.
#include "effects/particles.h"

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "effects/effects_local.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::platform::particles_detail {

using driving::Bytes;
using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace {

float bits_float(std::uint32_t bits) {
    float f;
    // Copies the bit pattern, where a cast would convert the number: 0x3F800000 becomes 1.0.
    std::memcpy(&f, &bits, 4);
    return f;
}

// A read-only guest block as a byte view; the matrix helpers only read it.
Bytes read_view(const PcRaceMemory& m, std::uint32_t address, std::size_t length) {
    return Bytes(m.at(address, length, false), length);
}

// Word n of wheel k of car i.
std::uint32_t wheel_word(std::uint32_t car, std::uint32_t wheel, std::uint32_t n) {
    // Four wheels of 92 bytes fill the 368 bytes of a car, so n has to stay below 23. Car 1, wheel
    // 2, word 16 lies 368 + 184 + 64 = 616 bytes in, at 0x9346B0. Word 0 is the distance moved, 1
    // to 3 the position, 4 to 6 the road normal, 7 to 9 the previous position, and 17 the previous
    // word 16.
    return kCarParams + kCarParamBytes * car + kWheelBytes * wheel + 4 * n;
}

// 2 pi / 65536 and 0x881469 x 2^-29 as the game's single constants.
const float kYawUnit = std::ldexp(static_cast<float>(0xC90FDB), -37);
const float kRearStep = std::ldexp(static_cast<float>(0x881469), -29);
using effects_local::kHalfRoot;
// 360 / 65536, so a 16-bit angle of 16384 gives 90 degrees.
constexpr float kDegreesPerUnit = 0.0054931640625f;

}  // namespace

// Leaves one more level on the matrix stack; the caller has to pop it, as both car parameter
// routines below do.
void P::push_load(std::uint32_t guest) {
    driving::pc_matrix_push_load(runtime.matrices, read_view(memory, guest, 64));
}

std::uint32_t P::call(std::uint32_t callee, std::initializer_list<std::uint32_t> args, std::uint32_t eax,
                      std::uint32_t ecx) {
    if (!runtime.service) throw std::logic_error("particles: no service for PC call");
    // Checked before the argument array is filled, so a long list throws instead of writing past
    // its end.
    if (args.size() > 12) throw std::invalid_argument("particles: more than 12 call arguments");
    PcRaceCall c;
    c.address = callee;
    c.eax = eax;
    c.ecx = ecx;
    c.count = static_cast<std::uint32_t>(args.size());
    std::uint32_t i = 0;
    for (std::uint32_t a : args) c.args[i++] = a;
    return runtime.service(c);
}

void P::copy(std::uint32_t destination, std::uint32_t source, std::uint32_t words) {
    // Both runs served whole and the words read before they are written (no
    // overlap, or the destination below the source): one move gives what
    // the word loop gives. Anything else (a fault partway, a read-only
    // target, a forward overlap that repeats words) takes the loop, which
    // writes up to the fault as before.
    if (words != 0 && words < 0x40000000u) {
        // Fewer than 0x40000000 words keeps the byte count below 2^32, the size of the guest
        // address space.
        const std::size_t bytes = std::size_t{words} * 4;
        const std::uint8_t* s = nullptr;
        std::uint8_t* d = nullptr;
        try {
            s = memory.at(source, bytes, false);
            d = memory.at(destination, bytes, true);
        } catch (const std::exception&) {
            // The fault is dropped here because the word loop below meets it again, after writing
            // the words that come before it.
            d = nullptr;
        }
        // Copying three words from A to A + 4 fails both tests, since d is s + 4 and the run is 12
        // bytes. The loop then spreads the first word, so 1, 2, 3, 4 becomes 1, 1, 1, 1, where a
        // move would give 1, 1, 2, 3.
        if (d != nullptr && (d <= s || d >= s + bytes)) {
            std::memmove(d, s, bytes);
            return;
        }
    }
    for (std::uint32_t i = 0; i < words; ++i) memory.put32(destination + 4 * i, memory.u32(source + 4 * i));
}

Particle Particle::load(const PcRaceMemory& m, std::uint32_t address) {
    const std::uint8_t* b = m.at(address, 32, false);
    Particle p;
    p.flags = Bytes::load32(b);
    p.x = bits_float(Bytes::load32(b + 4));
    p.y = bits_float(Bytes::load32(b + 8));
    p.z = bits_float(Bytes::load32(b + 12));
    p.vx = bits_float(Bytes::load32(b + 16));
    p.vy = bits_float(Bytes::load32(b + 20));
    p.vz = bits_float(Bytes::load32(b + 24));
    p.routine = Bytes::load32(b + 28);
    return p;
}

// Writes word by word, so a fault partway leaves the earlier fields already updated; load asks for
// all 32 bytes at once.
void Particle::store(const PcRaceMemory& m, std::uint32_t address) const {
    m.put32(address, flags);
    m.putf(address + 4, x);
    m.putf(address + 8, y);
    m.putf(address + 12, z);
    m.putf(address + 16, vx);
    m.putf(address + 20, vy);
    m.putf(address + 24, vz);
    m.put32(address + 28, routine);
}

// Takes the address of a wheel's word 0 and reads words 1 to 6.
RoadPlane RoadPlane::load(const PcRaceMemory& m, std::uint32_t wheel) {
    return {m.f32(wheel + 4), m.f32(wheel + 8), m.f32(wheel + 12), m.f32(wheel + 16), m.f32(wheel + 20),
            m.f32(wheel + 24)};
}

void advance(Particle& p) {
    p.x = (X87(p.x) + X87(p.vx)).stored();
    p.y = (X87(p.y) + X87(p.vy)).stored();
    p.z = (X87(p.z) + X87(p.vz)).stored();
}

// Dot product of the normal with the offset from the plane's point: positive on the side the
// normal points to, and a true distance only for a unit normal. With normal (0, 1, 0), point
// height 2 and particle height 5 it gives 3. The z, y, x order of the sum affects rounding.
float plane(const Particle& p, const RoadPlane& r) {
    const X87 dz = (X87(p.z) - X87(r.qz)) * X87(r.nz);
    const X87 dy = (X87(p.y) - X87(r.qy)) * X87(r.ny);
    const X87 dx = (X87(p.x) - X87(r.qx)) * X87(r.nx);
    return ((dz + dy) + dx).stored();
}

// Mirrors the velocity in the plane, v - 2(v.n)n, and keeps the speed if the normal has length 1.
// Velocity (1, -3, 0) on normal (0, 1, 0) gives d = 3, k = 6 and (1, 3, 0). The direction is not
// tested, so a particle already moving away is turned back towards the plane; the caller has to
// choose when to bounce.
void bounce(Particle& p, const RoadPlane& r) {
    const X87 d = ((-X87(p.vz)) * X87(r.nz) + (-X87(p.vy)) * X87(r.ny)) + (-X87(p.vx)) * X87(r.nx);
    const X87 k = d + d;
    p.vx = (X87(p.vx) + k * X87(r.nx)).stored();
    p.vy = (X87(p.vy) + k * X87(r.ny)).stored();
    p.vz = (X87(p.vz) + k * X87(r.nz)).stored();
}

// The squares are added in argument order and rounding depends on it. Callers pass the axes in
// different orders, so those orders should not be made uniform.
float hyp(X87 a, X87 b, X87 c) { return driving::x87_sqrt((a * a + b * b) + c * c).stored(); }

float distance_to(P& p, std::uint32_t q, const Particle& particle) {
    const X87 dz = X87(p.memory.f32(q + 8)) - X87(particle.z);
    const X87 dy = X87(p.memory.f32(q + 4)) - X87(particle.y);
    const X87 dx = X87(p.memory.f32(q)) - X87(particle.x);
    return hyp(dz, dy, dx);
}

// Resets only the first 32 bytes of each entry; the rest of a longer stride keeps its content. The
// header template has to be filled beforehand.
void init_particles(P& p, std::uint32_t base, std::uint32_t count, std::uint32_t stride) {
    for (std::uint32_t i = 0; i < count; ++i) p.copy(base + i * stride, kHeaderTemplate, 8);
}

void make_plcar_param_41bd50(P& p) {
    PcRaceMemory& m = p.memory;
    driving::PcMatrixStack& stack = p.runtime.matrices;
    // Tested before the matrix is pushed, so this early return leaves the stack balanced.
    if ((m.u8(kEventStatus) & 3u) != 2u) return;
    const std::uint32_t work = m.u32(kPlayerWorkWord);
    p.push_load(work + 176);

    m.putf(kPlayerSummary, m.f32(work + 20));
    m.putf(kPlayerSummary + 4, m.f32(work + 24));
    m.putf(kPlayerSummary + 8, m.f32(work + 28));
    // The old value moves to +16 before the next line overwrites +12.
    m.put32(kPlayerSummary + 16, m.u32(kPlayerSummary + 12));
    m.put32(kPlayerSummary + 12, m.u32(work + 52));
    m.put32(kPlayerSummary + 20, m.u32(work + 72));
    m.put8(kPlayerSummary + 24, m.u8(work + 662));

    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t record = m.u32(0x82EA38 + 4 * k);
        // A wheel without a record keeps its old position, normal and distance, though the loops
        // further down still write its words 16 and 20.
        if (record == 0) continue;
        auto w = [k](std::uint32_t n) { return wheel_word(0, k, n); };
        // Word 16 is refilled only after this loop, so here it still holds the previous call's
        // value.
        m.put32(w(17), m.u32(w(16)));
        for (std::uint32_t n = 0; n < 3; ++n) m.put32(w(7 + n), m.u32(w(1 + n)));
        const std::uint32_t local = work + 304 + 12 * k;
        const CourseProbe point =
            driving::pc_matrix_point(stack, {m.f32(local), m.f32(local + 4), m.f32(local + 8)});
        m.putf(w(1), point.x);
        m.putf(w(2), point.y);
        m.putf(w(3), point.z);
        // Keeps the height that came from the car's matrix, because the next line replaces word 2
        // with the record's height. The distance below then uses the replaced one.
        m.putf(w(13), point.y);
        m.putf(w(2), m.f32(record + 60));
        m.putf(w(0), hyp(X87(m.f32(w(9))) - X87(m.f32(w(3))), X87(m.f32(w(8))) - X87(m.f32(w(2))),
                         X87(m.f32(w(7))) - X87(m.f32(w(1)))));
        for (std::uint32_t n = 0; n < 3; ++n) {
            m.put32(w(4 + n), m.u32(record + 112 + 4 * n));
            m.put32(w(10 + n), m.u32(record + 64 + 4 * n));
        }
        m.put32(w(14), m.u32(record + 224));
        m.put32(w(15), m.u32(record + 228));
        m.put16(w(18), m.u16(record + 238));
        // The result is one bit or zero, not 0 or 1: wheel 0 tests 0x80000000 and wheel 3 tests
        // 0x10000000.
        m.put32(w(19), m.u32(0x82EE60) & (0x80000000u >> k));
    }

    const std::int32_t rear = m.i32(work + 3484);
    if (rear > 0) {
        // Wheel 2's word 15 is read once, before the loop overwrites it, and both rear wheels get
        // the same pair. With word 15 at 1.0 and rear at 30, v is about 0.502 and u about 0.498.
        const float v = (X87(m.f32(wheel_word(0, 2, 15))) - X87(rear) * X87(kRearStep)).stored();
        const float u = (X87(1.0f) - X87(v)).stored();
        for (std::uint32_t k = 2; k < 4; ++k) {
            m.putf(wheel_word(0, k, 15), v);
            m.putf(wheel_word(0, k, 14), u);
        }
    }
    for (std::uint32_t k = 0; k < 4; ++k) m.put32(wheel_word(0, k, 16), m.u32(work + 588 + 4 * k));

    const std::uint32_t mode = m.u32(kGameMode);
    // Overrides values written above, so it has to come after them.
    if (mode == 19) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            m.put16(wheel_word(0, k, 18), 0);
            m.putf(wheel_word(0, k, 14), 0.0f);
            m.putf(wheel_word(0, k, 15), 1.0f);
            m.put32(wheel_word(0, k, 16), 2);
            m.put32(wheel_word(0, k, 19), 0);
        }
    }

    static constexpr float kDiagonal[4][3] = {{-kHalfRoot, 0.0f, -kHalfRoot},
                                              {kHalfRoot, 0.0f, -kHalfRoot},
                                              {-kHalfRoot, 0.0f, kHalfRoot},
                                              {kHalfRoot, 0.0f, kHalfRoot}};
    const float yaw = (X87(m.i16(work + 354)) * X87(kYawUnit)).stored();
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Overwrites the car's matrix on the level pushed at the start, so the wheel points must
        // be done by now and the single pop after the loop is enough.
        driving::pc_matrix_identity(stack);
        driving::pc_matrix_rotate_y(stack, yaw);
        const CourseProbe d = driving::pc_matrix_vector(stack, {0.0f, 0.0f, -1.0f});
        // Compares the car's heading with the wheel's diagonal. At yaw 0 the heading is (0, 0,
        // -1), so wheels 0 and 1 get +kHalfRoot and wheels 2 and 3 get -kHalfRoot.
        const X87 dot = (X87(d.y) * X87(kDiagonal[k][1]) + X87(d.x) * X87(kDiagonal[k][0])) +
                        X87(d.z) * X87(kDiagonal[k][2]);
        m.putf(wheel_word(0, k, 20), dot.stored());
    }
    driving::pc_matrix_pop(stack);

    if (mode == 16) {
        bool touched = false;
        // A word 16 of 2 already counts, as bit 1 is in the mask. With no hit, only a zero flag
        // word is raised to 1; other values stay.
        for (std::uint32_t k = 0; k < 4; ++k) touched = touched || (m.u32(wheel_word(0, k, 16)) & 0xF03F02u) != 0;
        if (touched)
            m.put32(kFlagWord, 0);
        else if (m.u32(kFlagWord) == 0)
            m.put32(kFlagWord, 1);
    }
}

// Fills the same wheel entries for cars 1 to 23, but from the car's model and fixed values instead
// of per-wheel road records.
void make_occar_param_41c190(P& p) {
    PcRaceMemory& m = p.memory;
    driving::PcMatrixStack& stack = p.runtime.matrices;
    for (std::uint32_t i = 1; i < 24; ++i) {
        if ((m.u8(kEventStatus + i) & 3u) != 2u) continue;
        const std::uint32_t work = m.u32(kPlayerWorkWord + 60 * i);
        auto w = [i](std::uint32_t k, std::uint32_t n) { return wheel_word(i, k, n); };
        for (std::uint32_t k = 0; k < 4; ++k) {
            m.put32(w(k, 17), m.u32(w(k, 16)));
            for (std::uint32_t n = 0; n < 3; ++n) m.put32(w(k, 7 + n), m.u32(w(k, 1 + n)));
        }
        const std::uint32_t model = m.u8(work + 17);
        // Three reads lead from the model's 68-byte row to the record, whose wheel points lie 16
        // bytes apart; the player's lie 12 apart.
        const std::uint32_t a = m.u32(0x650500 + 68 * model);
        const std::uint32_t b = m.u32(a);
        const std::uint32_t record = m.u32(b);
        p.push_load(work + 176);
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t local = record + 60 + 16 * k;
            const CourseProbe point =
                driving::pc_matrix_point(stack, {m.f32(local), m.f32(local + 4), m.f32(local + 8)});
            m.putf(w(k, 1), point.x);
            m.putf(w(k, 2), point.y);
            m.putf(w(k, 3), point.z);
        }
        driving::pc_matrix_pop(stack);

        float first = 0.0f, second = 1.0f;
        const std::uint32_t state = m.u32(work + 804);
        if (state == 5 || state == 6) {
            const float degrees = (X87(m.i16(work + 3380)) * X87(kDegreesPerUnit)).stored();
            // The switch falls between raw angles 1820 (9.998 degrees) and 1821 (10.003 degrees),
            // in either direction.
            if (!(std::fabs(degrees) < 10.0f)) {
                first = 1.0f;
                second = 0.0f;
            }
        }
        for (std::uint32_t k = 0; k < 4; ++k) {
            m.put32(w(k, 13), m.u32(w(k, 2)));
            m.putf(w(k, 0), hyp(X87(m.f32(w(k, 9))) - X87(m.f32(w(k, 3))), X87(m.f32(w(k, 7))) - X87(m.f32(w(k, 1))),
                                X87(m.f32(w(k, 8))) - X87(m.f32(w(k, 2)))));
            // A normal of straight up makes plane() return just the height above the wheel point.
            m.putf(w(k, 4), 0.0f);
            m.putf(w(k, 5), 1.0f);
            m.putf(w(k, 6), 0.0f);
            m.put16(w(k, 18), 0);
            m.putf(w(k, 14), first);
            m.putf(w(k, 15), second);
            // These are bytes 32 to 43 of the matrix loaded above, the same for all four wheels.
            for (std::uint32_t n = 0; n < 3; ++n) m.put32(w(k, 10 + n), m.u32(work + 208 + 4 * n));
            m.put32(w(k, 19), 0);
        }
        for (std::uint32_t k = 0; k < 4; ++k) m.put32(w(k, 16), 2);
    }
}

}  // namespace velora::platform::particles_detail
