// The particle systems of a race: eleven emitters and their particle arrays
// in guest memory at the game's own addresses, the core that births and
// runs them, the kernel the families share, the car parameters, and the
// display with its draw routines. Every float step is the game's x87
// single-precision step.
#pragma once

#include "bridge/translated_bridge.h"
#include "bridge/x87.h"

#include <cstdint>
#include <initializer_list>

namespace velora::platform {

class PcParticleDevice;

// One run's view: the race context (memory, matrix stack, call service),
// the game's C-runtime random seed, and the device (display only).
struct PcParticleContext {
    PcRaceContext& race;
    std::uint32_t* seed = nullptr;
    PcParticleDevice* device = nullptr;
};

namespace particles {

// Guest addresses of the pool.
inline constexpr std::uint32_t kTemplate = 0x74E8E0;
inline constexpr std::uint32_t kRandom = 0x74E980;
inline constexpr std::uint32_t kDrawTable = 0x74E99C;
inline constexpr std::uint32_t kQuadTemplate = 0x74F708;
inline constexpr std::uint32_t kDisplaySwitch = 0x74FE7C;
inline constexpr std::uint32_t kWorkBase = 0x8A8CE4;
inline constexpr std::uint32_t kBirthRandom = 0x8A8CE8;
inline constexpr std::uint32_t kDrawnCounts = 0x8A8CEC;
inline constexpr std::uint32_t kEmitters = 0x8A8D18;
inline constexpr std::uint32_t kEmitterBytes = 132;
inline constexpr std::uint32_t kEmitterCount = 11;
inline constexpr std::uint32_t kGlobals = 0x95AF4C;
inline constexpr std::uint32_t kSelected = 0x95AF50;
inline constexpr std::uint32_t kHeaderTemplate = 0x95AF54;
inline constexpr std::uint32_t kPixelShader = 0x95AF9C;
inline constexpr std::uint32_t kTireMarks = 0x64FE1C;
inline constexpr std::uint32_t kGameMode = 0x78026C;
inline constexpr std::uint32_t kPlayerWorkWord = 0x799D18;
inline constexpr std::uint32_t kEventStatus = 0x79FB50;  // event slot 8 + car i
inline constexpr std::uint32_t kFlagWord = 0x98ABCC;
inline constexpr std::uint32_t kCarParams = 0x934448;
inline constexpr std::uint32_t kCarParamBytes = 368;
inline constexpr std::uint32_t kWheelBytes = 92;
inline constexpr std::uint32_t kPlayerSummary = 0x915228;
inline constexpr std::uint32_t kDeadRoutine = 0x4182B0;

inline constexpr std::uint32_t emitter_address(std::uint32_t k) { return kEmitters + kEmitterBytes * k; }

// Emitter fields.
namespace em {
inline constexpr std::uint32_t kFlags = 0, kCount = 4, kArray = 8, kRoutine = 12, kThreshold = 16, kBase = 20,
                               kSpread = 44, kSize = 68, kPointSize = 72, kColour = 76, kTexture = 80,
                               kTextureTable = 84, kTextureCount = 88, kAux = 92, kFreeList = 96, kFreeCount = 100,
                               kStride = 104, kLive = 108, kSrcBlend = 112, kDestBlend = 116, kPremultiplied = 120,
                               kDepthTest = 124;
}  // namespace em

}  // namespace particles

namespace particles_detail {

using driving::X87;

// The families' view of a particle context.
struct P {
    explicit P(PcParticleContext& c) : context(c), runtime(c.race), memory(c.race.memory) {}

    PcParticleContext& context;
    PcRaceContext& runtime;
    PcRaceMemory& memory;

    // Pushes the matrix stack with the 64-byte matrix at `guest` on top.
    void push_load(std::uint32_t guest);
    // Runs a game routine through the call service; its eax.
    std::uint32_t call(std::uint32_t callee, std::initializer_list<std::uint32_t> args, std::uint32_t eax = 0,
                       std::uint32_t ecx = 0);
    // Guest words one by one, lowest address first (an overlapping forward
    // copy replicates).
    void copy(std::uint32_t destination, std::uint32_t source, std::uint32_t words);
};

// The first 32 bytes of a particle.
struct Particle {
    std::uint32_t flags = 0;
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    std::uint32_t routine = 0;

    static Particle load(const PcRaceMemory& m, std::uint32_t address);
    void store(const PcRaceMemory& m, std::uint32_t address) const;
};

// A wheel entry of the car parameters as a plane: point +4..+12, normal +16..+24.
struct RoadPlane {
    float qx = 0, qy = 0, qz = 0;
    float nx = 0, ny = 0, nz = 0;

    static RoadPlane load(const PcRaceMemory& m, std::uint32_t wheel);
};

void advance(Particle& p);
float plane(const Particle& p, const RoadPlane& r);
void bounce(Particle& p, const RoadPlane& r);
float hyp(X87 a, X87 b, X87 c);
float distance_to(P& p, std::uint32_t q, const Particle& particle);
void init_particles(P& p, std::uint32_t base, std::uint32_t count, std::uint32_t stride);
// 1 when a family routine answered the address, else 0.
std::uint32_t effect_callback(P& p, std::uint32_t routine, std::uint32_t particle, std::uint32_t emitter);

void make_plcar_param_41bd50(P& p);
void make_occar_param_41c190(P& p);

}  // namespace particles_detail

// The core.
void particles_init_41bbf0(PcParticleContext& context);
void particles_control_41bc60(PcParticleContext& context);
std::uint32_t particles_get_work_418420(PcParticleContext& context, std::uint32_t emitter_index);
void particles_born_418350(PcParticleContext& context, std::uint32_t particle);
void particles_source_ctrl_418540(PcParticleContext& context, std::uint32_t array, std::uint32_t emitter);
void particles_call(PcParticleContext& context, std::uint32_t routine, std::uint32_t particle, std::uint32_t emitter);
void particle_dead_4182b0(particles_detail::P& p, std::uint32_t particle);
std::uint32_t particles_colour_scale_41ff70(PcParticleContext& context, std::uint32_t colour, float a, float r,
                                            float g, float b);
void particles_tire_reset_41fb10_41c420(PcParticleContext& context);
// Maps the executable's read-only particle constants at 0x622528.
void particles_map_tables(PcRaceMemory& memory);

// The display.
void particles_display_41bd10(PcParticleContext& context);

// The particle kinds' inits and requests, and the glow colour.
namespace particles_detail {
void tire_mark_init_41fb10(P& p);
void pc_tire_smoke_init_41c420(P& p);
void effect_init_420470(P& p);
void spark_init_41d6b0(P& p);
void gravel_init_41de20(P& p);
void grass_init_41e360(P& p);
void water_init_41e910(P& p);
void misc_init_41ee40(P& p);
void backfire_init_41f4b0(P& p);
void effect_init_420020(P& p);
void effect_init_420200(P& p);
void spark_req_41d810(P& p);
void gravel_req_41df00(P& p);
void grass_req_41e440(P& p);
void water_req_41e9f0(P& p);
void misc_req_41ef00(P& p);
void backfire_req_41f5f0(P& p);
void pc_tire_smoke_req_41c570(P& p);
void oc_tire_smoke_req_41c940(P& p);
void tire_mark_req_41fb50(P& p);
void glow_colour_4160f0(P& p);
}  // namespace particles_detail

// The smoke emission and the flare.
void particles_smoke_emit_4208a0(PcParticleContext& context, std::uint32_t count, std::uint32_t x, std::uint32_t y,
                                 std::uint32_t z, std::uint32_t colour);
void particles_flare_420560(PcParticleContext& context);

// The scene effects (light transition and headlights) on the work at
// 0x780280.
void scene_effects_init_4afbb0(PcRaceContext& context);
void scene_effects_destroy_4afc70(PcRaceContext& context);
void scene_effects_control_4afdc0(PcRaceContext& context);
// The accessors 0x4AF550..0x4AFD90: 1 with eax set when answered.
std::uint32_t scene_effects_setter(PcRaceContext& context, const PcRaceCall& call, std::uint32_t& eax);

}  // namespace velora::platform
