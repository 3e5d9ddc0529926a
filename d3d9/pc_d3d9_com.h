// The device bridge's operations over the emulated device: each bridged
// method of the game's device, texture, surface and query objects, and the
// D3DX texture creation, carried out on a `PcD3D9Device`, guest arguments read
// and out-words written through the call's map, every handed-out object
// given back as its proxy.
#pragma once

#include "bridge/pc_com_bridge.h"
#include "d3d9/pc_d3d9_device.h"

namespace velora::platform {

class PcD3D9ComTarget final : public PcComTarget {
public:
    explicit PcD3D9ComTarget(PcD3D9Device& device) : device_(device) {}
    std::uint32_t invoke(const PcComCall& call) override;
    PcD3D9Device& device() { return device_; }

private:
    std::uint32_t lock(const PcComCall& call);
    PcD3D9Device& device_;
};

// A device and its bridge together, for a runner that lends its device to
// translated code: maps the proxy block and points the game's device word
// (guest 0x89BD60) at the device's proxy when that word is mapped.
struct PcD3D9Bridge {
    explicit PcD3D9Bridge(PcD3D9Device& device) : target(device), bridge(target) {}
    void install(PcRaceMemory& memory);
    PcD3D9ComTarget target;
    PcComBridge bridge;
};

inline constexpr std::uint32_t kGameDeviceWord = 0x89BD60;

}  // namespace velora::platform
