// The particle families, the smoke and flare emission and the scene
// effects, not ported natively yet. Each reports its hole
// once and writes nothing, so a race runs without them.
#include "effects/particles.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

namespace particles_detail {
// The inits take the view unnamed and unused, so the emitters and particle arrays in guest memory
// still hold after the call what they held before it. The string repeats the function's own name
// with its address suffix, which ties a reported hole to one routine, so the two have to be
// renamed together.
void tire_mark_init_41fb10(P&) { service_hole("tire_mark_init_41fb10", "native rewrite"); }
void pc_tire_smoke_init_41c420(P&) { service_hole("pc_tire_smoke_init_41c420", "native rewrite"); }
void effect_init_420470(P&) { service_hole("effect_init_420470", "native rewrite"); }
void spark_init_41d6b0(P&) { service_hole("spark_init_41d6b0", "native rewrite"); }
void gravel_init_41de20(P&) { service_hole("gravel_init_41de20", "native rewrite"); }
void grass_init_41e360(P&) { service_hole("grass_init_41e360", "native rewrite"); }
void water_init_41e910(P&) { service_hole("water_init_41e910", "native rewrite"); }
void misc_init_41ee40(P&) { service_hole("misc_init_41ee40", "native rewrite"); }
void backfire_init_41f4b0(P&) { service_hole("backfire_init_41f4b0", "native rewrite"); }
void effect_init_420020(P&) { service_hole("effect_init_420020", "native rewrite"); }
void effect_init_420200(P&) { service_hole("effect_init_420200", "native rewrite"); }
// The requests return void like the inits, so a caller gets no sign that nothing was born; the
// reported hole is the only trace.
void spark_req_41d810(P&) { service_hole("spark_req_41d810", "native rewrite"); }
void gravel_req_41df00(P&) { service_hole("gravel_req_41df00", "native rewrite"); }
void grass_req_41e440(P&) { service_hole("grass_req_41e440", "native rewrite"); }
void water_req_41e9f0(P&) { service_hole("water_req_41e9f0", "native rewrite"); }
void misc_req_41ef00(P&) { service_hole("misc_req_41ef00", "native rewrite"); }
void backfire_req_41f5f0(P&) { service_hole("backfire_req_41f5f0", "native rewrite"); }
void pc_tire_smoke_req_41c570(P&) { service_hole("pc_tire_smoke_req_41c570", "native rewrite"); }
void oc_tire_smoke_req_41c940(P&) { service_hole("oc_tire_smoke_req_41c940", "native rewrite"); }
void tire_mark_req_41fb50(P&) { service_hole("tire_mark_req_41fb50", "native rewrite"); }
void glow_colour_4160f0(P&) { service_hole("glow_colour_4160f0", "native rewrite"); }
}  // namespace particles_detail

// The header calls the five words count, x, y, z and colour; they stay unnamed here because none
// is read. The parameter types still have to match that declaration, or callers would not link.
void particles_smoke_emit_4208a0(PcParticleContext&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                 std::uint32_t) {
    service_hole("particles_smoke_emit_4208a0", "native rewrite");
}
void particles_flare_420560(PcParticleContext&) { service_hole("particles_flare_420560", "native rewrite"); }

void scene_effects_init_4afbb0(PcRaceContext&) { service_hole("scene_effects_init_4afbb0", "native rewrite"); }
void scene_effects_destroy_4afc70(PcRaceContext&) {
    service_hole("scene_effects_destroy_4afc70", "native rewrite");
}
void scene_effects_control_4afdc0(PcRaceContext&) {
    service_hole("scene_effects_control_4afdc0", "native rewrite");
}
std::uint32_t scene_effects_setter(PcRaceContext&, const PcRaceCall&, std::uint32_t&) {
    service_hole("scene_effects_setter", "native rewrite");
    // Zero tells the caller that the address was not answered, whichever address the call carries,
    // and eax keeps the value it came in with.
    return 0;
}

}  // namespace velora::platform
