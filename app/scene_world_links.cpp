/*
 * Fills the scene world's service table with thin forwarders, so that the scene code reaches
 * vehicle, ghost, network and race functions through pointers.
 */
#include "app/scene_world_links.h"

#include "network/pc_network_services.h"
#include "race/race_attack_models.h"
#include "race/race_ghosts.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/course_environment.h"

namespace velora::runtime {
namespace {

// 0x44AA80's finish.
void environment_finish(void*, std::uint32_t, std::uint32_t mode, std::array<unsigned, 6>& words, unsigned& phase) {
    driving::course_environment_finish_44aa80(mode, words, phase);
}

// 0x465F40.
std::int32_t ghost_car(void*, platform::NativeRuntimeContext& context, std::uint32_t, std::int32_t slot) {
    return platform::native_ghost_car_465f40(context, slot);
}

// Reads by address alone; unlike ghost_car and attack_models, it gets no context.
std::uint32_t network_u32(void*, std::uint32_t address) { return platform::native_network_u32(address); }

// 0x4B0390.
bool attack_models(void*, platform::NativeRuntimeContext& context, std::uint32_t, std::uint8_t* models,
                   std::uint32_t count) {
    return platform::native_race_attack_models_4b0390(context, models, count);
}

}  // namespace

// Must run before anything calls through these entries, and overwrites whatever they held.
void attach_scene_world_services(platform::NativeRuntimeContext& context) {
    platform::NativeSceneWorldServices& s = context.scene_world.services;
    // The table keeps the raw address of the context that holds it, so a copied context would
    // still point to the first one.
    s.user = &context;
    s.environment_finish = &environment_finish;
    s.ghost_car = &ghost_car;
    s.network_u32 = &network_u32;
    s.attack_models = &attack_models;
}

}  // namespace velora::runtime
