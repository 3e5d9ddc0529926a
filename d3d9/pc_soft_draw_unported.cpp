// The software rasteriser is not in the build yet: the triangles the draws
// hand over are dropped.
#include "d3d9/pc_soft_device.h"

#include "runtime/service_hole.h"

namespace velora::platform {

void PcSoftD3D9Device::raster(const Vertex*, std::size_t) {
    driving::service_hole("PcSoftD3D9Device::raster", "software rasteriser");
}

}  // namespace velora::platform
