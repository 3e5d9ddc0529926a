// Vertex shading and user-pointer draws of the software path are not in
// the build yet: an indexed draw is refused, the other draws draw nothing,
// and the device offers no sprite.
#include "d3d9/pc_soft_device.h"

#include "runtime/service_hole.h"

namespace velora::platform {

std::uint32_t PcSoftD3D9Device::draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t,
                                                       std::uint32_t, std::uint32_t) {
    driving::service_hole("PcSoftD3D9Device::draw_indexed_primitive", "software draw path");
    return 1;
}

void PcSoftD3D9Device::draw_primitive_up(std::uint32_t, std::uint32_t, const void*, std::uint32_t) {
    driving::service_hole("PcSoftD3D9Device::draw_primitive_up", "software draw path");
}

}  // namespace velora::platform
