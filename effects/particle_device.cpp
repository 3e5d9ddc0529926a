/*
 * Passes each particle-device operation straight on to the emulated Direct3D 9 device, which is
 * held by plain pointer and so must outlive the adapter.
 */
#include "effects/particle_device.h"

#include "d3d9/pc_d3d9_device.h"

namespace velora::platform {

std::uint32_t DeviceAdapter::get_render_state(std::uint32_t state) { return device_->get_render_state(state); }
void DeviceAdapter::set_render_state(std::uint32_t state, std::uint32_t value) {
    device_->set_render_state(state, value);
}
// The caller owns the reference that comes with a nonzero handle. The display's save keeps the
// handle in guest memory, and its restore releases it after binding the texture again.
std::uint32_t DeviceAdapter::get_texture(std::uint32_t stage) { return device_->get_texture(stage); }
void DeviceAdapter::set_texture(std::uint32_t stage, std::uint32_t handle) { device_->set_texture(stage, handle); }
std::uint32_t DeviceAdapter::get_texture_stage_state(std::uint32_t stage, std::uint32_t type) {
    return device_->get_texture_stage_state(stage, type);
}
// Writes even when the value is already set; callers that want to skip such writes compare first,
// as tss_diff does.
void DeviceAdapter::set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    device_->set_texture_stage_state(stage, type, value);
}
std::uint32_t DeviceAdapter::get_sampler_state(std::uint32_t sampler, std::uint32_t type) {
    return device_->get_sampler_state(sampler, type);
}
void DeviceAdapter::set_sampler_state(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
    device_->set_sampler_state(sampler, type, value);
}
void DeviceAdapter::set_transform(std::uint32_t state, const float* matrix16) {
    device_->set_transform(state, matrix16);
}
// Count and stride must match the buffer: a triangle list of 2 primitives at stride 28 reads 6 x
// 28 = 168 bytes.
void DeviceAdapter::draw_primitive_up(std::uint32_t primitive_type, std::uint32_t primitive_count,
                                      const std::uint8_t* vertices, std::uint32_t stride) {
    device_->draw_primitive_up(primitive_type, primitive_count, vertices, stride);
}
void DeviceAdapter::set_fvf(std::uint32_t fvf) { device_->set_fvf(fvf); }
void DeviceAdapter::set_vertex_shader(std::uint32_t handle) { device_->set_vertex_shader(handle); }
void DeviceAdapter::set_pixel_shader(std::uint32_t handle) { device_->set_pixel_shader(handle); }
void DeviceAdapter::release(std::uint32_t handle) { device_->release(handle); }

}  // namespace velora::platform
