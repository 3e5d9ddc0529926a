// The scene renderer's attachment to the host: created on the device that
// the window's renderer offers and wired to the native game through its
// hooks; and its counters as one line of the result log.
#pragma once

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

// Empty while the host has no scene renderer.
std::string pc_scene_summary(const GameHost& host);

}  // namespace velora::runtime
