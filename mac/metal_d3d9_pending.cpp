// Temporary: the draw translation, the draw paths and the shader library
// of MetalD3D9Device are being written in their own files. Until each one
// lands, these definitions keep the device linking by handing its geometry
// to the software device's own drawing (so nothing reaches the presentation
// texture yet). Each definition is deleted by the change that brings its
// real one; the file goes when it is empty.
#include "mac/metal_d3d9_device.h"

#include "mac/metal_d3d9_impl.h"

namespace velora::mac {

// ---- replaced by the draw paths (mac/metal_d3d9_draw.cpp)

void MetalD3D9Device::raster(const Vertex* vertices, std::size_t count) {
    PcSoftD3D9Device::raster(vertices, count);
}

void MetalD3D9Device::raster_segment(const Vertex& a, const Vertex& b) { PcSoftD3D9Device::raster_segment(a, b); }

std::uint32_t MetalD3D9Device::draw_indexed_primitive(std::uint32_t type, std::int32_t base_vertex,
                                                      std::uint32_t min_index, std::uint32_t vertex_count,
                                                      std::uint32_t start_index, std::uint32_t primitive_count) {
    return PcSoftD3D9Device::draw_indexed_primitive(type, base_vertex, min_index, vertex_count, start_index,
                                                    primitive_count);
}

void MetalD3D9Device::draw_primitive_up(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                                        std::uint32_t stride) {
    PcSoftD3D9Device::draw_primitive_up(type, primitive_count, vertices, stride);
}

bool MetalD3D9Device::shade_cached_vertex(std::uint32_t index, std::int32_t base_vertex, const float*,
                                          Vertex& out) {
    return shade_vertex(index, base_vertex, out);
}

}  // namespace velora::mac
