// The D3DX sprite of the software device: begin/end save and apply a fixed
// set of states, and each draw is one screen-space quad drawn through the
// device's own user-pointer draw.
#pragma once

#include "d3d9/pc_d3d9_device.h"

#include <array>
#include <cstdint>

namespace velora::platform {

class PcSoftD3D9Device;

// The fourteen states a sprite batch runs under, saved by begin and put back
// by end; every read and write goes through the device's virtual getters and
// setters, so a device that mirrors states sees each change.
struct PcD3DXSpriteStates {
    static constexpr std::uint32_t kRows = 14;
    std::array<std::uint32_t, kRows> values{};
    std::uint8_t saved = 0;

    // Flag 1: apply without saving; flag 2: change nothing.
    void begin(PcD3D9Device& device, std::uint32_t flags);
    // Puts the saved values back when begin saved them.
    void end(PcD3D9Device& device);
};

class PcSoftD3DXSprite : public PcD3DXSprite {
public:
    explicit PcSoftD3DXSprite(PcSoftD3D9Device* device);

    void set_transform(const float matrix[16]) override;
    void begin(std::uint32_t flags) override;
    void draw(std::uint32_t texture, const std::int32_t* rect, const float* centre, const float* position,
              std::uint32_t colour) override;
    void end() override;

    std::uint32_t flags() const { return flags_; }
    const PcD3DXSpriteStates& states() const { return states_; }
    const std::array<float, 16>& transform() const { return transform_; }

private:
    PcSoftD3D9Device* device_;
    std::uint32_t flags_ = 0;
    PcD3DXSpriteStates states_;
    std::array<float, 16> transform_;  // rows; points are rows, p x M
};

}  // namespace velora::platform
