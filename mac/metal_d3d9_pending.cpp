// Temporary: the draw translation, the draw paths and the shader library
// of MetalD3D9Device are being written in their own files. Until each one
// lands, these definitions keep the device linking by handing its geometry
// to the software device's own drawing (so nothing reaches the presentation
// texture yet). Each definition is deleted by the change that brings its
// real one; the file goes when it is empty.
#include "mac/metal_d3d9_device.h"

#include "mac/metal_d3d9_impl.h"

namespace velora::mac {

// ---- replaced by the draw translation (mac/metal_d3d9_flush.cpp) and the
// shader library (mac/metal_shader_library.*)

void MetalD3D9Device::flush() {
    pending.clear();
    pending_lines.clear();
    pending_pretransformed = 0;
}

namespace {
// An empty library under the uber-shader's name, so the device can be built
// before its entry points exist.
const metal::LibrarySourceRegistration kPendingPcSource({kPcShaderSource, nullptr, 0});
}  // namespace

}  // namespace velora::mac
