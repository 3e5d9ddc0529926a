// A particle device for the fuzz targets that draws nothing: it keeps the
// render states, counts the texture references a pass takes and gives back,
// and reads every byte range a draw names, so the sanitizer sees a draw
// that points past what the pass may read.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "effects/particle_device.h"

namespace velora::fuzzing {

class CountingDevice : public platform::PcParticleDevice {
public:
    std::uint32_t render[256] = {};
    std::uint32_t textures[8] = {1, 2, 0, 3};
    long references = 0;
    std::uint64_t sum = 0;

    std::uint32_t get_render_state(std::uint32_t s) override { return render[s & 255]; }
    void set_render_state(std::uint32_t s, std::uint32_t v) override { render[s & 255] = v; }
    std::uint32_t get_texture(std::uint32_t s) override {
        const std::uint32_t t = textures[s & 7];
        if (t != 0) ++references;
        return t;
    }
    void set_texture(std::uint32_t s, std::uint32_t t) override { textures[s & 7] = t; }
    std::uint32_t get_texture_stage_state(std::uint32_t, std::uint32_t) override { return 0; }
    void set_texture_stage_state(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    std::uint32_t get_sampler_state(std::uint32_t, std::uint32_t) override { return 0; }
    void set_sampler_state(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void set_transform(std::uint32_t, const float*) override {}
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const std::uint8_t* v,
                           std::uint32_t stride) override {
        std::uint64_t vertices = 0;
        switch (type) {
        case 1: vertices = count; break;
        case 2: vertices = 2ull * count; break;
        case 4: vertices = 3ull * count; break;
        case 5: vertices = count + 2ull; break;
        default: std::abort();
        }
        const std::uint64_t bytes = vertices * stride;
        if (bytes != 0 && v == nullptr) std::abort();
        for (std::uint64_t i = 0; i < bytes; i += 61) sum += v[i];  // the sanitizer checks the range
        if (bytes != 0) sum += v[bytes - 1];
    }
    void set_fvf(std::uint32_t) override {}
    void set_vertex_shader(std::uint32_t) override {}
    void set_pixel_shader(std::uint32_t) override {}
    void release(std::uint32_t) override { --references; }
};

}  // namespace velora::fuzzing
