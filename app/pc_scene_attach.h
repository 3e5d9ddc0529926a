// The scene renderer's attachment to the host: created on the device that
// the window's renderer offers and wired to the native game through its
// hooks; and its counters as one line of the result log.
#pragma once

#include <cstdint>
#include <string>

namespace velora::platform {
class PcD3D9Device;
struct NativeRuntimeContext;
struct RetailAssetStore;
}  // namespace velora::platform

namespace velora::runtime {

struct GameHost;

// Replaces the host's scene renderer with one on `device`.
void attach_pc_scene(GameHost& host, platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                     platform::PcD3D9Device& device);

// Empty while the host has no scene renderer; else the renderer's
// counters, its unanswered display and leaf routines and its last fault.
std::string pc_scene_summary(const GameHost& host);

// The renderer's headlight input: makes sure 2D sprite bank 3 is loaded on
// `device`, then its tenth texture handle while the bank is loaded and
// holds one, else 0.
std::uint32_t sprite_scene_word(platform::NativeRuntimeContext& context, platform::PcD3D9Device& device);

// The race sound's play and clear-all hooks. Both run inside the present,
// where the main thread has let go of the audio lock, so each takes it.
// Playing pumps the audio first: a failed pump sets the host failure flag
// and answers false; else true when the command's id (its low 11 bits) is
// at most 576 and the sound manager holds samples for it.
bool play_scene_effect(GameHost& host, platform::NativeRuntimeContext& context, std::uint32_t command);
void stop_scene_effects(GameHost& host);

}  // namespace velora::runtime
