// Tyre smoke: the puffs of emitter 4 for the player car, the other cars and
// the generic smoke emission, and the puff routines.
#include "effects/particle_families.h"

#include "bridge/pc_matrix_stack.h"
#include "effects/effects_local.h"

#include <bit>
#include <cmath>
#include <optional>

namespace velora::platform {

using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

using effects_local::f;

constexpr std::uint32_t kSmokeEmitter = 0x8A8F28;  // emitter 4
constexpr std::uint32_t kArray = 0x922018;
constexpr std::uint32_t kColourTables = 0x74FF44;
using effects_local::kHalfRoot;
// Surfaces 2, 5, 12, 13, 15, 17, 18 and 19.
constexpr std::uint32_t kSurfaceSet = 0xEB024;

// Bits 2 to 6 hold the surface number, which selects one bit of the set: the word 0x16 gives 5, a
// member. Callers test bit 1 of the word separately.
bool in_surface_set(std::uint32_t surface_word) { return ((kSurfaceSet >> ((surface_word >> 2) & 31u)) & 1u) != 0; }

float min1_x87(X87 v) { return v.value > 1.0 ? 1.0f : v.stored(); }

// The four colours of the next puffs: the wheel's colour table tinted by
// the scene light for intensity x.
void puff_colours(P& p, std::uint32_t wheel, float x) {
    // This is 0.5 + 0.5x: intensity 0 keeps half of the multiplied light and intensity 1 all of
    // it, while the second light term is added unscaled.
    const X87 g = X87(x) + (X87(1.0f) - X87(x)) * X87(0.5f);
    const float red = min1_x87(g * X87(f(p, 0x899CE0)) + X87(f(p, 0x899D44)));
    const float green = min1_x87(g * X87(f(p, 0x899CE4)) + X87(f(p, 0x899D48)));
    const float blue = min1_x87(g * X87(f(p, 0x899CE8)) + X87(f(p, 0x899D4C)));
    // store_kind must have put the table address in this wheel entry before any emission. The
    // tinted colours go to the shared kSmokeColours words, which puff_look copies at birth, so
    // they must be ready before puff_run.
    const std::uint32_t table = p.memory.u32(wheel + 88);
    for (std::uint32_t i = 0; i < 4; ++i)
        p.memory.put32(kSmokeColours + 4 * i, particles_colour_scale_41ff70(p.context, p.memory.u32(table + 4 * i),
                                                                            1.0f, red, green, blue));
}

// The puffs of one run: `count` births along the wheel's path from the
// previous contact point.
void puff_run(P& p, std::uint32_t wheel, std::int32_t count, float spread, std::uint32_t routine) {
    PcRaceMemory& m = p.memory;
    const float w1 = m.f32(wheel + 4), w2 = m.f32(wheel + 8), w3 = m.f32(wheel + 12);
    const float w7 = m.f32(wheel + 28), w8 = m.f32(wheel + 32), w9 = m.f32(wheel + 36);
    const X87 inverse = X87(1.0f) / X87(count);
    const float sx = ((X87(w7) - X87(w1)) * inverse).stored();
    const float sy = ((X87(w8) - X87(w2)) * inverse).stored();
    const float sz = ((X87(w9) - X87(w3)) * inverse).stored();
    float x = w7, y = w2, z = w9;
    for (std::int32_t i = 0; i < count; ++i) {
        // The emitter carries the settings of each birth, so these are written before the particle
        // is taken. The caller must already have set the second triple at kBase + 12.
        put_vec(p, kSmokeEmitter + em::kBase, x, y, z);
        put_vec(p, kSmokeEmitter + em::kSpread, spread, spread, spread);
        m.put32(kSmokeEmitter + em::kRoutine, routine);
        particles_born_418350(p.context, particles_get_work_418420(p.context, 4));
        x = (X87(x) + X87(sx)).stored();
        y = (X87(y) + X87(sy)).stored();
        z = (X87(z) + X87(sz)).stored();
    }
}

// Writes the kind and its table address together so that they agree: smoke_ctrl_41d330 reads
// offset 84 and puff_colours offset 88.
void store_kind(P& p, std::uint32_t wheel, std::uint32_t kind) {
    p.memory.put32(wheel + 84, kind);
    p.memory.put32(wheel + 88, p.memory.u32(kColourTables + 4 * kind));
}

// The puff's bottom against the road plane of its wheel entry: pushed back
// out along the normal when below it.
void lift_to_plane(P& p, Particle& q, float size, std::uint32_t emitter) {
    const RoadPlane r = RoadPlane::load(p.memory, p.memory.u32(emitter + em::kAux));
    // The bottom is the centre lowered by the puff size times the emitter's size. With the plane y
    // = 0, normal (0, 1, 0), centre height 0.3 and a product of 0.5, the bottom is at -0.2 and the
    // centre rises by 0.2 to 0.5.
    const X87 bottom = X87(q.y) - X87(size) * X87(p.memory.f32(emitter + em::kSize));
    const X87 below = ((X87(q.z) - X87(r.qz)) * X87(r.nz) + (bottom - X87(r.qy)) * X87(r.ny)) +
                      (X87(q.x) - X87(r.qx)) * X87(r.nx);
    if (!(below.value < 0.0)) return;
    const X87 pn = (X87(q.z) * X87(r.nz) + bottom * X87(r.ny)) + X87(q.x) * X87(r.nx);
    const X87 qn = (X87(r.qz) * X87(r.nz) + X87(r.qy) * X87(r.ny)) + X87(r.qx) * X87(r.nx);
    const X87 d = X87(std::fabs((pn - qn).stored())) / X87(hyp(r.nz, r.ny, r.nx));
    q.x = (X87(q.x) + d * X87(r.nx)).stored();
    q.y = (X87(q.y) + d * X87(r.ny)).stored();
    q.z = (X87(q.z) + d * X87(r.nz)).stored();
}

// Copies the shared colours, so later emissions can change them without recolouring live puffs.
// Alpha is overwritten too, so a birth routine with its own alpha must call set_alpha afterwards.
void puff_look(P& p, std::uint32_t particle) {
    PcRaceMemory& m = p.memory;
    for (std::uint32_t i = 0; i < 4; ++i) m.put32(particle + 36 + 4 * i, m.u32(kSmokeColours + 4 * i));
    put_vec(p, particle + 52, 1.0f, 1.0f, 0.0f);
    m.putf(particle + 64, 0.0f);
}

std::int32_t puff_frames(P& p) {
    return wrap_add(trunc32(frand(p) * X87(f(p, 0x74FE80))), 5);
}

}  // namespace

// Sets the emitter's defaults. The emission functions replace threshold, routine, base and spread
// for their own births, while texture, blend and draw kind stay as set here.
void pc_tire_smoke_init_41c420(P& p) {
    PcRaceMemory& m = p.memory;
    setup_pool(p, kSmokeEmitter, 512, kArray, 92, 0);
    m.put32(kSmokeEmitter + em::kRoutine, 0x41D1E0);
    m.put32(kSmokeEmitter + em::kThreshold, 0x7FFF);
    const float base[6] = {0.0f, 1.0f, 0.0f, 0.0f, 0.02f, 0.0f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        m.putf(kSmokeEmitter + em::kBase + 4 * i, base[i]);
        m.putf(kSmokeEmitter + em::kSpread + 4 * i, 0.01f);
    }
    m.put32(kSmokeEmitter + em::kTexture, texture_list_entry(p, 25));
    m.put32(kSmokeEmitter + em::kTextureTable, 0);
    m.put32(kSmokeEmitter + em::kTextureCount, 0);
    m.put32(kSmokeEmitter + em::kSrcBlend, 5);
    m.put32(kSmokeEmitter + em::kDestBlend, 6);
    m.put32(kSmokeEmitter + em::kPremultiplied, 1);
    set_draw_kind(p, kSmokeEmitter, 3);
    m.put32(kWheelBitsSmoke, 0);
}

bool tire_smoke_test_41d180(P& p, std::uint32_t wheel) {
    const float s = p.memory.f32(wheel + 56);
    const float t = p.memory.f32(wheel + 60);
    const X87 e = s < 0.0f ? driving::x87_sqrt(X87(-s)) : X87(s) * X87(0.6f);
    const X87 score = t < 0.999f ? e + (X87(1.0f) - X87(t)) * X87(0.8f) : X87(0.0f);
    return score.value > static_cast<double>(f(p, 0x74FF5C));
}

// Emits moving puffs for one wheel of the player car. The caller must first load the car's matrix
// on the stack, which turns the launch vector, and run store_kind.
void tire_smoke_41cb30(P& p, std::uint32_t wheel, float intensity) {
    PcRaceMemory& m = p.memory;
    const float distance = m.f32(wheel);
    const float per = f(p, 0x74FEA4);
    std::int32_t count = 1;
    float spread = 0.01f;
    if (distance > per) {
        // A distance of 5 with a spacing of 2 gives h = 2.5: two puffs, with the fraction dropped
        // from the count but kept in the spread.
        const X87 h = X87(distance) / X87(per);
        count = trunc32(h);
        spread = (h * X87(f(p, 0x74FEA8)) * X87(0.01f)).stored();
    }
    m.put32(kSmokeEmitter + em::kThreshold, 0x7FFF);
    puff_colours(p, wheel, intensity);
    m.putf(kSmokeEmitter + em::kSize, f(p, 0x74FE88));
    m.putf(kSmokeEmitter + em::kPointSize, f(p, 0x74FE88));
    // smoke_ctrl_41d330 reads the road plane and the kind through this word on later frames, so it
    // outlives the births below.
    m.put32(kSmokeEmitter + em::kAux, kCarParams);

    const std::uint32_t work = player_work(p);
    const CourseProbe d = driving::pc_matrix_vector(p.runtime.matrices, {f(p, 0x74FEAC), f(p, 0x74FEB0), f(p, 0x74FEB4)});
    const X87 launch = f(p, 0x74FEA0);
    const X87 vx = X87(d.x) * launch, vy = X87(d.y) * launch, vz = X87(d.z) * launch;
    const X87 cx = m.f32(work + 32), cy = m.f32(work + 36), cz = m.f32(work + 40);
    const X87 lift = f(p, 0x74FE94);
    const std::uint32_t kind = m.u32(wheel + 84);
    float bx, by, bz;
    // Kinds 0, 3 and 5 multiply the car's vector by k and the others take it whole;
    // smoke_ctrl_41d330 splits the kinds the same way for drag.
    if (kind == 0 || kind == 3 || kind == 5) {
        const X87 k = f(p, 0x74FE90);
        bx = (k * cx + vx).stored();
        by = ((k * cy + lift) + vy).stored();
        bz = (k * cz + vz).stored();
    } else {
        bx = (vx + cx).stored();
        by = ((lift + cy) + vy).stored();
        bz = (vz + cz).stored();
    }
    put_vec(p, kSmokeEmitter + em::kBase + 12, bx, by, bz);
    put_vec(p, kSmokeEmitter + em::kSpread + 12, f(p, 0x74FEB8), f(p, 0x74FEBC), f(p, 0x74FEC0));
    puff_run(p, wheel, count, spread, 0x41D1E0);
}

// Emits puffs that stay where they are born: the second triples of base and spread are zero, and
// smoke_ctrl_41d5c0 does not move them. At a spacing of 0.5, a distance of 1.6 gives three puffs.
void tire_smoke_41ced0(P& p, std::uint32_t wheel, float intensity) {
    PcRaceMemory& m = p.memory;
    const float per = m.u32(0x82E7D8) != 0 && m.u32(0x82E7C0) != 1 ? 0.5f : f(p, 0x74FEA4);
    const float distance = m.f32(wheel);
    const std::int32_t count = distance > per ? trunc32(X87(distance) / X87(per)) : 1;
    m.put32(kSmokeEmitter + em::kThreshold, 0x7FFF);
    puff_colours(p, wheel, intensity);
    put_vec(p, kSmokeEmitter + em::kBase + 12, 0.0f, 0.0f, 0.0f);
    put_vec(p, kSmokeEmitter + em::kSpread + 12, 0.0f, 0.0f, 0.0f);
    puff_run(p, wheel, count, 0.0f, 0x41D270);
}

// Works in two passes: the first gives each wheel a kind and collects smoke and mark bits, the
// second emits for the wheels still in the smoke bits. The smoke word is then cleared, but the
// mark word is kept.
void pc_tire_smoke_req_41c570(P& p) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t work = player_work(p);
    p.push_load(work + 176);
    const std::uint32_t surface = m.u32(work + 752);
    bool t = in_surface_set(surface);
    std::uint32_t smoke_bits = m.u32(kWheelBitsSmoke);
    std::uint32_t mark_bits = m.u32(kWheelBitsMarks);
    if (m.u32(0x82E7D8) != 0) {
        const std::uint32_t state = m.u32(0x82E7C8);
        // State bit 0 forces wheels 0 and 1, bit 1 wheels 2 and 3, on top of smoke bits already
        // set. The mark bits are replaced, not merged.
        smoke_bits = ((state & 1u) != 0 ? 3u : 0u) | ((state & 2u) != 0 ? 12u : 0u) | smoke_bits;
        mark_bits = smoke_bits;
        m.put32(kWheelBitsSmoke, smoke_bits);
        m.put32(kWheelBitsMarks, mark_bits);
        if (smoke_bits != 0) t = false;
    }
    auto set_bit = [&](std::uint32_t i) {
        smoke_bits |= 1u << i;
        mark_bits |= 1u << i;
    };
    const bool frame_odd = (m.u32(kFrameWord) & 1u) != 0;
    // Lives outside the loop: a wheel that matches no branch stores the previous wheel's kind, and
    // the value left after wheel 3 is what the second pass packs into work + 4.
    std::uint32_t kind = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t wheel = wheel_entry(0, i);
        bool reach = false;
        if ((surface & 2u) != 0) {
            if (t) set_bit(i);
        } else {
            const std::uint32_t flags = m.u32(wheel + 64);
            if ((flags & 0xD02u) != 0) {
                if (tire_smoke_test_41d180(p, wheel)) {
                    // On even frames the bit goes to the other wheel of the pair (0 with 1, 2 with
                    // 3), so one wheel that passes the test makes both smoke in turn.
                    set_bit(frame_odd ? i : (i ^ 1u));
                    kind = 0;
                } else if (m.u32(work + 92) == 0) {
                    const std::uint32_t area = area_kind(p, m.u32(work + 104));
                    if (area == 9 || area == 12) {
                        kind = 3;
                        reach = frame_odd;
                    }
                }
            } else if ((flags & 0x800000u) != 0) {
                kind = tire_smoke_test_41d180(p, wheel) ? 0 : 5;
                reach = frame_odd;
            } else if ((flags & 0x2000000u) != 0) {
                kind = 4;
                reach = true;
            } else if ((flags & 0x10u) != 0) {
                kind = 1;
                reach = true;
            } else if ((flags & 8u) != 0) {
                kind = 2;
                const std::uint32_t position = m.u16(work + 100);
                reach = !(area_kind(p, m.u32(work + 104)) == 15 && position >= 231 && position <= 374 && !frame_odd);
            }
        }
        // The kinds that set reach also need a distance above 0.15; bits set directly by the test
        // or the surface set skip this limit.
        if (reach && m.f32(wheel) > 0.15f) set_bit(i);
        store_kind(p, wheel, kind);
    }
    // Stored before the second pass trims its local copy, so a wheel dropped from the smoke there
    // still keeps its mark bit.
    m.put32(kWheelBitsSmoke, smoke_bits);
    m.put32(kWheelBitsMarks, mark_bits);
    m.put32(work + 4, m.u32(work + 4) & ~0x08000000u);

    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t wheel = wheel_entry(0, i);
        if (m.f32(wheel + 80) > kHalfRoot) smoke_bits &= ~(1u << i);
        if ((smoke_bits & (1u << i)) == 0) continue;
        if (m.u32(0x82E7D8) != 0 && m.u32(0x82E7C0) != 0)
            tire_smoke_41ced0(p, wheel, 1.0f);
        else
            tire_smoke_41cb30(p, wheel, m.f32(work + 88));
        // Bit 27 flags smoke and bits 28 to 30 hold the kind; the mask clears all four first. Kind
        // 5 gives 0x58000000, the layout oc_tire_smoke_req_41c940 unpacks for its cars.
        m.put32(work + 4, (kind << 28) | (m.u32(work + 4) & 0x87FFFFFFu) | 0x08000000u);
    }
    driving::pc_matrix_pop(p.runtime.matrices);
    m.put32(kWheelBitsSmoke, 0);
}

// Handles wheels 2 and 3 of each car whose low two status bits equal 2. The skip comes before
// push_load, so each push is matched by the pop that ends the loop body.
void oc_tire_smoke_req_41c940(P& p) {
    PcRaceMemory& m = p.memory;
    for (std::uint32_t car = 1; car < 24; ++car) {
        if ((m.u8(kEventStatus + car) & 3u) != 2u) continue;
        const std::uint32_t work = m.u32(kPlayerWorkWord + 60 * car);
        p.push_load(work + 176);
        const std::uint32_t flags = m.u32(work + 4);
        const bool smoking = (flags & 0x08000000u) != 0;
        const std::uint32_t carried = (flags >> 28) & 7u;
        const std::uint32_t surface = m.u32(work + 752);
        const bool on_set = (surface & 2u) != 0 && in_surface_set(surface);
        // The heading in 65536ths of a turn: its low 16 bits signed, and
        // whether the product left the 32-bit range.
        bool wide = false;
        std::int32_t s = 0;
        if (on_set) {
            // The factor is 65536 / 2π, so 1 radian gives 10430. An angle of 3.5 gives 36506,
            // which wraps to -29030 as a signed 16-bit value.
            const X87 a = X87(m.f32(work + 748)) * X87(10430.378f);
            const std::optional<std::int32_t> t = driving::truncate_checked(a.value);
            wide = !t.has_value();
            s = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(t.value_or(0))));
        }
        auto emit = [&](std::uint32_t wheel, std::uint32_t kind) {
            store_kind(p, wheel, kind);
            tire_smoke_41ced0(p, wheel, 1.0f);
        };
        auto slides = [&](std::uint32_t wheel) {
            return (surface & 2u) == 0 && (m.u32(wheel + 64) & 0xD02u) != 0 && tire_smoke_test_41d180(p, wheel) &&
                   m.f32(wheel) > 0.1f;
        };

        const std::uint32_t w2 = wheel_entry(car, 2);
        // Shared by both wheels. On the surface set it holds the whole angle value, and wheel 3
        // emits when bit 3 of it is set, as in 1000 but not 1024. Off the set it collects 4 and 8.
        std::uint32_t mark = 0;
        if (smoking) {
            emit(w2, carried);
        } else if (on_set) {
            // An angle too wide for 32 bits marks both wheels. Otherwise wheel 2 takes -8191 to
            // 32766 and wheel 3 anything up to 8192.
            if (wide || (s >= -8191 && s <= 32766)) {
                m.put32(kWheelBitsMarks, m.u32(kWheelBitsMarks) | 4u);
                mark = static_cast<std::uint32_t>(s);
                emit(w2, 0);
            }
        } else if (slides(w2)) {
            mark = 4;
            emit(w2, 0);
        }

        const std::uint32_t w3 = wheel_entry(car, 3);
        if (smoking) {
            emit(w3, carried);
        } else {
            if (on_set && (wide || s <= 8192)) {
                m.put32(kWheelBitsMarks, m.u32(kWheelBitsMarks) | 8u);
                mark = static_cast<std::uint32_t>(s);
            }
            if (slides(w3)) mark |= 8u;
            if ((mark & 8u) != 0) emit(w3, 0);
        }
        driving::pc_matrix_pop(p.runtime.matrices);
    }
}

// Offset 68 counts down while 72 keeps the starting life for the fade. Offset 80 is an integer
// alpha here but a float in smoke_born_4209d0, so each birth routine must stay paired with the
// control routine it stores at offset 28.
void smoke_born_41d1e0(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x41D330);
    m.putf(particle + 32, f(p, 0x74FE88));
    const std::int32_t frames = puff_frames(p);
    m.put32(particle + 68, static_cast<std::uint32_t>(frames));
    m.put32(particle + 72, static_cast<std::uint32_t>(frames));
    m.put32(particle + 80, m.u8(kSmokeColours + 3));
    puff_look(p, particle);
}

void smoke_ctrl_41d330(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    Particle q = Particle::load(m, particle);
    advance(q);
    const std::uint32_t kind = m.u32(m.u32(emitter + em::kAux) + 84);
    // Drag follows the move, so it first slows the next frame, and it leaves vy alone. The kind is
    // read from the entry as it stands now, not as it was at birth.
    const X87 drag = f(p, kind == 0 || kind == 3 || kind == 5 ? 0x74FE98 : 0x74FE9C);
    q.vx = (X87(q.vx) * drag).stored();
    q.vz = (X87(q.vz) * drag).stored();
    q.store(m, particle);

    const std::int32_t old = m.i32(particle + 68);
    const std::int32_t frames = wrap_sub(old, 1);
    m.put32(particle + 68, static_cast<std::uint32_t>(frames));
    const float size = (X87(m.f32(particle + 32)) + X87(f(p, 0x74FE84))).stored();
    m.putf(particle + 32, size);
    if (old == 1 || behind_camera(p, q) || distance_to(p, camera(p) + 212, q) > 30.0f) {
        kill(p, particle);
        return;
    }
    lift_to_plane(p, q, size, emitter);
    q.store(m, particle);
    const std::int32_t initial = m.i32(particle + 72);
    // Alpha falls with the frames left: 7 of 10 from a starting alpha of 200 gives 1400 / 10 =
    // 140. The zero case avoids the division.
    const std::int32_t alpha =
        initial == 0 ? 0 : div_trunc(wrap_mul(frames, m.i32(particle + 80)), initial);
    set_alpha(p, particle + 36, 4, static_cast<std::uint32_t>(alpha) & 0xFFu);
}

// These puffs have no frame counter: size stands for age, so one born larger starts fainter and
// ends sooner.
void smoke_born_41d270(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x41D5C0);
    const X87 s0 = f(p, 0x74FEC8), s1 = f(p, 0x74FECC);
    const float size = ((frand(p) * X87(4.0f) + X87(1.0f)) * s0).stored();
    m.putf(particle + 32, size);
    // k is the progress from s0 to s1, which must differ. With s0 = 1, s1 = 5, size 3 and a factor
    // of 1, k is 0.5 and alpha 127.
    const X87 k = (X87(size) - s0) / (s1 - s0);
    X87 a = (X87(1.0f) - k) * X87(f(p, 0x74FED0));
    if (a.value > 1.0) a = X87(1.0f);
    const std::uint32_t alpha = static_cast<std::uint32_t>(trunc32(a * X87(255.0f))) & 0xFFu;
    puff_look(p, particle);
    set_alpha(p, particle + 36, 4, alpha);
}

void smoke_ctrl_41d5c0(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    const X87 s0 = f(p, 0x74FEC8), s1 = f(p, 0x74FECC);
    const float growth = ((s1 - s0) / X87(f(p, 0x74FEC4))).stored();
    m.putf(0x95AFB0, growth);
    const float size = (X87(m.f32(particle + 32)) + X87(growth)).stored();
    m.putf(particle + 32, size);
    X87 a = (X87(1.0f) - (X87(size) - s0) / (s1 - s0)) * X87(f(p, 0x74FED0));
    if (a.value > 1.0) a = X87(1.0f);
    const Particle q = Particle::load(m, particle);
    if (a.value < 0.0 || distance_to(p, camera(p) + 212, q) > 400.0f) {
        kill(p, particle);
        return;
    }
    set_alpha(p, particle + 36, 4, static_cast<std::uint32_t>(trunc32(a * X87(255.0f))) & 0xFFu);
}

void smoke_born_4209d0(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x420A70);
    m.putf(particle + 32, f(p, 0x74FE88));
    const std::int32_t frames = puff_frames(p);
    m.put32(particle + 68, static_cast<std::uint32_t>(frames));
    m.put32(particle + 72, static_cast<std::uint32_t>(frames));
    m.putf(particle + 80, (X87(static_cast<std::int32_t>(m.u8(kSmokeColours + 3))) / X87(255.0f)).stored());
    puff_look(p, particle);
}

// Moves and fades the puff, without the drag, growth, camera tests and road plane of
// smoke_ctrl_41d330.
void smoke_ctrl_420a70(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    Particle q = Particle::load(m, particle);
    advance(q);
    q.store(m, particle);
    const std::int32_t old = m.i32(particle + 68);
    const std::int32_t frames = wrap_sub(old, 1);
    m.put32(particle + 68, static_cast<std::uint32_t>(frames));
    if (old <= 1) {
        kill(p, particle);
        return;
    }
    // A puff that gets here was born with at least 2 frames, so the divisor is not zero. Five of
    // ten frames at full alpha gives 0.5, stored as 127.
    X87 a = (X87(frames) * X87(m.f32(particle + 80))) / X87(m.i32(particle + 72));
    if (a.value > 1.0) a = X87(1.0f);
    set_alpha(p, particle + 36, 4, static_cast<std::uint32_t>(trunc32(a * X87(255.0f))) & 0xFFu);
}

}  // namespace particles_detail

// x, y and z are float bit patterns, copied to the emitter unchanged. The settings are written
// once because all births of the call share them.
void particles_smoke_emit_4208a0(PcParticleContext& context, std::uint32_t count, std::uint32_t x, std::uint32_t y,
                                 std::uint32_t z, std::uint32_t colour) {
    using particles_detail::kSmokeEmitter;
    particles_detail::P p(context);
    PcRaceMemory& m = p.memory;
    for (std::uint32_t i = 0; i < 4; ++i) m.put32(kSmokeColours + 4 * i, colour);
    const std::uint32_t size = m.u32(0x74FE88);
    m.put32(kSmokeEmitter + em::kSize, size);
    m.put32(kSmokeEmitter + em::kPointSize, size);
    const std::uint32_t base[6] = {x, y, z, 0, std::bit_cast<std::uint32_t>(0.01f), 0};
    const float spread[6] = {0.01f, 0.01f, 0.01f, 0.04f, 0.01f, 0.04f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        m.put32(kSmokeEmitter + em::kBase + 4 * i, base[i]);
        m.putf(kSmokeEmitter + em::kSpread + 4 * i, spread[i]);
    }
    m.put32(kSmokeEmitter + em::kThreshold, 0x7FFF);
    m.put32(kSmokeEmitter + em::kRoutine, 0x4209D0);
    // The count is game code's and may be near 2^31. Once the emitter has
    // no free particle (and no free-stack entry left to hand out), every
    // later birth would be a birth of 0, which changes no guest word: the
    // loop stops there with the game's result.
    for (std::int32_t n = static_cast<std::int32_t>(count); n > 0; --n) {
        const std::uint32_t particle = particles_get_work_418420(context, 4);
        if (particle == 0 && (m.u32(kSmokeEmitter + em::kFreeList) == 0 || m.i32(kSmokeEmitter + em::kFreeCount) <= 0))
            break;
        particles_born_418350(context, particle);
    }
}

}  // namespace velora::platform
