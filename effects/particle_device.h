// The narrow device the particle display draws through: the fourteen
// operations it needs of the emulated Direct3D 9 device, with that device's
// state numbers, values, primitive types, vertex formats and 32-bit handles.
#pragma once

#include <cstdint>

namespace velora::platform {

class PcD3D9Device;

class PcParticleDevice {
public:
    virtual ~PcParticleDevice() = default;
    virtual std::uint32_t get_render_state(std::uint32_t state) = 0;
    virtual void set_render_state(std::uint32_t state, std::uint32_t value) = 0;
    // Takes a reference to the bound texture; `release` gives it back.
    virtual std::uint32_t get_texture(std::uint32_t stage) = 0;
    virtual void set_texture(std::uint32_t stage, std::uint32_t handle) = 0;
    virtual std::uint32_t get_texture_stage_state(std::uint32_t stage, std::uint32_t type) = 0;
    virtual void set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) = 0;
    virtual std::uint32_t get_sampler_state(std::uint32_t sampler, std::uint32_t type) = 0;
    virtual void set_sampler_state(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) = 0;
    virtual void set_transform(std::uint32_t state, const float* matrix16) = 0;
    // The vertices are read during the call only.
    virtual void draw_primitive_up(std::uint32_t primitive_type, std::uint32_t primitive_count,
                                   const std::uint8_t* vertices, std::uint32_t stride) = 0;
    virtual void set_fvf(std::uint32_t fvf) = 0;
    virtual void set_vertex_shader(std::uint32_t handle) = 0;
    virtual void set_pixel_shader(std::uint32_t handle) = 0;
    virtual void release(std::uint32_t handle) = 0;
};

// The particle device over the scene renderer's device: every operation
// forwards unchanged; nothing is cached, checked or converted. Not owning.
class DeviceAdapter final : public PcParticleDevice {
public:
    explicit DeviceAdapter(PcD3D9Device& device) : device_(&device) {}

    std::uint32_t get_render_state(std::uint32_t state) override;
    void set_render_state(std::uint32_t state, std::uint32_t value) override;
    std::uint32_t get_texture(std::uint32_t stage) override;
    void set_texture(std::uint32_t stage, std::uint32_t handle) override;
    std::uint32_t get_texture_stage_state(std::uint32_t stage, std::uint32_t type) override;
    void set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override;
    std::uint32_t get_sampler_state(std::uint32_t sampler, std::uint32_t type) override;
    void set_sampler_state(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) override;
    void set_transform(std::uint32_t state, const float* matrix16) override;
    void draw_primitive_up(std::uint32_t primitive_type, std::uint32_t primitive_count, const std::uint8_t* vertices,
                           std::uint32_t stride) override;
    void set_fvf(std::uint32_t fvf) override;
    void set_vertex_shader(std::uint32_t handle) override;
    void set_pixel_shader(std::uint32_t handle) override;
    void release(std::uint32_t handle) override;

private:
    PcD3D9Device* device_;
};

}  // namespace velora::platform
