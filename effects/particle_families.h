// What the particle families share beyond the kernel: the game's C-runtime
// random numbers, the texture list of the effects bank, the scratch
// windows, the area kind, and the born and control routines that the
// dispatcher answers by address.
#pragma once

#include "bridge/checked_convert.h"
#include "effects/particles.h"

#include <cstddef>
#include <cstdint>

namespace velora::platform {

namespace particles {

// Words of the families.
inline constexpr std::uint32_t kCameraWord = 0x79F574;
inline constexpr std::uint32_t kFrameWord = 0x95AF0C;
inline constexpr std::uint32_t kWheelBitsMarks = 0x95AFA8;
inline constexpr std::uint32_t kWheelBitsSmoke = 0x95AFAC;
inline constexpr std::uint32_t kSmokeColours = 0x74FED4;
inline constexpr std::uint32_t kEffectsBankDescriptor = 0x7C2800 + 72 * 87;
inline constexpr std::uint32_t kLiveBit = 0x80000000u;
// Gravity per frame, 0xB15723 x 2^-32 as the game's single constant.
inline constexpr float kGravity = 0.0027059994f;

inline constexpr std::uint32_t wheel_entry(std::uint32_t car, std::uint32_t wheel) {
    return kCarParams + kCarParamBytes * car + kWheelBytes * wheel;
}
inline constexpr std::uint32_t wheel_word(std::uint32_t car, std::uint32_t wheel, std::uint32_t n) {
    return wheel_entry(car, wheel) + 4 * n;
}

}  // namespace particles

namespace particles_detail {

// The game's C-runtime generator on the context's seed word: the new seed.
std::uint32_t next_seed(P& p);
// (seed >> 16) AND 0x7FFF of a fresh step.
std::int32_t rand15(P& p);
// rand15 x (1/32767 as a single), and rand15 x 2^-15.
X87 frand(P& p);
X87 frand15(P& p);
// A truncation toward zero that the game does into a 32-bit register: the
// integer indefinite for NaN and values out of range.
inline std::int32_t trunc32(X87 v) { return driving::truncate_or(v.value); }
// Integer steps the game does in 32-bit registers wrap as they do.
inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// A signed division truncating toward zero; the one quotient that does not
// fit (the least integer by -1) keeps its wrapped value. The callers rule
// out a zero divisor.
inline std::int32_t div_trunc(std::int32_t a, std::int32_t b) {
    if (b == -1) return wrap_sub(0, a);
    return a / b;
}
inline std::int32_t rem_trunc(std::int32_t a, std::int32_t b) {
    if (b == -1) return 0;
    return a % b;
}

// Entry n of the effects bank's texture list, 0 when the list is shorter or
// the bank has no descriptor.
std::uint32_t texture_list_entry(P& p, std::uint32_t n);
// The kind word of a course area: the word its record's +20 points to, or
// the word 0x7D2DF4 when the area has no record.
std::uint32_t area_kind(P& p, std::uint32_t area);

// The player car's work record.
inline std::uint32_t player_work(P& p) { return p.memory.u32(particles::kPlayerWorkWord); }
// The camera record (the game's word 0x79F574).
inline std::uint32_t camera(P& p) { return p.memory.u32(particles::kCameraWord); }

// Sets bit 31 of a particle's flags.
void set_live(P& p, std::uint32_t particle);
// Frees a particle as 0x4182B0 does.
void kill(P& p, std::uint32_t particle);
// True when the particle lies behind the camera: ((target - eye) . (p - eye))
// below 0, summed z, y, x.
bool behind_camera(P& p, const Particle& particle);
// Replaces the alpha byte of the n colours at `colours`.
void set_alpha(P& p, std::uint32_t colours, std::uint32_t n, std::uint32_t alpha);

// A host block mapped at a fixed guest address for the length of a scope:
// the map returns to its earlier length on every way out.
class ScratchWindow {
public:
    ScratchWindow(PcRaceMemory& memory, std::uint32_t guest, std::uint8_t* host, std::size_t length)
        : memory_(memory), count_(memory.count()) {
        memory_.map(guest, host, length);
    }
    ~ScratchWindow() { memory_.truncate(count_); }
    ScratchWindow(const ScratchWindow&) = delete;
    ScratchWindow& operator=(const ScratchWindow&) = delete;

private:
    PcRaceMemory& memory_;
    std::size_t count_;
};

// An emitter's pool: capacity, array, stride, free stack (0 = none, its
// words cleared otherwise), the slots blanked from the header template.
void setup_pool(P& p, std::uint32_t emitter, std::uint32_t count, std::uint32_t array, std::uint32_t stride,
                std::uint32_t free_list);
// Flags: draw routine `kind` and active.
void set_draw_kind(P& p, std::uint32_t emitter, std::uint32_t kind);
void put_vec(P& p, std::uint32_t guest, float x, float y, float z);

// Tyre smoke.
bool tire_smoke_test_41d180(P& p, std::uint32_t wheel);
void tire_smoke_41cb30(P& p, std::uint32_t wheel, float intensity);
void tire_smoke_41ced0(P& p, std::uint32_t wheel, float intensity);
void smoke_born_41d1e0(P& p, std::uint32_t particle, std::uint32_t emitter);
void smoke_ctrl_41d330(P& p, std::uint32_t particle, std::uint32_t emitter);
void smoke_born_41d270(P& p, std::uint32_t particle, std::uint32_t emitter);
void smoke_ctrl_41d5c0(P& p, std::uint32_t particle, std::uint32_t emitter);
void smoke_born_4209d0(P& p, std::uint32_t particle, std::uint32_t emitter);
void smoke_ctrl_420a70(P& p, std::uint32_t particle, std::uint32_t emitter);

// Tyre marks.
void tire_mark_setup_486220(P& p);
float tire_mark_quad_41fdd0(P& p, std::uint32_t last_edge, std::uint32_t kind, float v, float new_alpha,
                                    float last_alpha, std::uint32_t new_edge);

// Texture-cell effects.
void texchg_born_420110(P& p, std::uint32_t particle, std::uint32_t emitter);
void texchg_ctrl_420180(P& p, std::uint32_t particle, std::uint32_t emitter);
void texchg_born_420350(P& p, std::uint32_t particle, std::uint32_t emitter);
void texchg_ctrl_4203e0(P& p, std::uint32_t particle, std::uint32_t emitter);
void texchg_born_4207b0(P& p, std::uint32_t particle, std::uint32_t emitter);
void texchg_ctrl_420820(P& p, std::uint32_t particle, std::uint32_t emitter);

// Sparks.
void spark_born_41dc60(P& p, std::uint32_t particle, std::uint32_t emitter);
void spark_ctrl_41dcc0(P& p, std::uint32_t particle, std::uint32_t emitter);

// Gravel, grass and water spray.
void random_cell(P& p, std::uint32_t particle);
void gravel_born_41e190(P& p, std::uint32_t particle, std::uint32_t emitter);
void gravel_ctrl_41e230(P& p, std::uint32_t particle, std::uint32_t emitter);
void grass_born_41e780(P& p, std::uint32_t particle, std::uint32_t emitter);
void grass_ctrl_41e820(P& p, std::uint32_t particle, std::uint32_t emitter);
void water_born_41ed00(P& p, std::uint32_t particle, std::uint32_t emitter);
void water_ctrl_41ed80(P& p, std::uint32_t particle, std::uint32_t emitter);

// Course-side puffs.
driving::CourseProbe normal_40f2c0(const driving::CourseProbe& a, const driving::CourseProbe& b,
                                   const driving::CourseProbe& c);
void misc_born_41f180(P& p, std::uint32_t particle, std::uint32_t emitter);
void misc_ctrl_41f2f0(P& p, std::uint32_t particle, std::uint32_t emitter);

// Backfire flames: the four births differ only in pipe and side.
void backfire_born(P& p, std::uint32_t particle, std::uint32_t pipe, std::uint32_t mirrored);
void backfire_ctrl_41f9f0(P& p, std::uint32_t particle, std::uint32_t emitter);

}  // namespace particles_detail

}  // namespace velora::platform
