// A particle device that keeps the states it is given, counts texture
// references, and records every set and every draw with a copy of its
// vertices.
#pragma once

#include "effects/particle_device.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velora::test_support {

// Acts as a graphics device held in memory: setters store their value where the matching getter,
// if there is one, reads it back, so state saving and restoring can be checked through the fields.
// A draw keeps its own copy of the vertices and of the stage 0 texture, so later sets do not alter
// it. Every override adds one to calls; the static and const helpers do not.
class RecordingParticleDevice : public platform::PcParticleDevice {
public:
    struct Draw {
        std::uint32_t type = 0, count = 0, stride = 0;
        std::vector<std::uint8_t> vertices;
        std::uint32_t texture0 = 0;
    };
    // Reading a state that was never set inserts it with the value 0, so a get can grow these
    // maps.
    std::map<std::uint32_t, std::uint32_t> render;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> stage;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> sampler;
    std::array<std::uint32_t, 8> textures{};
    std::map<std::uint32_t, int> references;  // taken by get_texture, given back by release
    std::vector<Draw> draws;
    // Holds render state, texture and pixel shader sets in call order; the other setters change
    // their fields but leave no entry here.
    std::vector<std::string> sets;  // "rs 22=1", "tex 0=5", ...
    std::uint32_t fvf = 0, vertex_shader = 0, pixel_shader = 0;
    std::array<float, 16> world{};
    std::uint32_t calls = 0;

    // Bytes per primitive for the vertex copy.
    static std::uint32_t vertices_of(std::uint32_t type, std::uint32_t count) {
        // The result is a vertex count, which the draw multiplies by the stride. Two primitives
        // take 6 vertices as type 4 but 4 as type 5.
        switch (type) {
        case 1: return count;
        case 2: return 2 * count;
        case 4: return 3 * count;
        case 5: return count + 2;
        default: return 0;
        }
    }

    std::uint32_t get_render_state(std::uint32_t s) override {
        ++calls;
        return render[s];
    }
    void set_render_state(std::uint32_t s, std::uint32_t v) override {
        ++calls;
        render[s] = v;
        sets.push_back("rs " + std::to_string(s) + "=" + std::to_string(v));
    }
    std::uint32_t get_texture(std::uint32_t s) override {
        ++calls;
        const std::uint32_t t = textures.at(s);
        if (t != 0) ++references[t];
        return t;
    }
    void set_texture(std::uint32_t s, std::uint32_t t) override {
        ++calls;
        textures.at(s) = t;
        sets.push_back("tex " + std::to_string(s) + "=" + std::to_string(t));
    }
    std::uint32_t get_texture_stage_state(std::uint32_t s, std::uint32_t t) override {
        ++calls;
        return stage[{s, t}];
    }
    void set_texture_stage_state(std::uint32_t s, std::uint32_t t, std::uint32_t v) override {
        ++calls;
        stage[{s, t}] = v;
    }
    std::uint32_t get_sampler_state(std::uint32_t s, std::uint32_t t) override {
        ++calls;
        return sampler[{s, t}];
    }
    void set_sampler_state(std::uint32_t s, std::uint32_t t, std::uint32_t v) override {
        ++calls;
        sampler[{s, t}] = v;
    }
    void set_transform(std::uint32_t, const float* m) override {
        ++calls;
        for (int i = 0; i < 16; ++i) world[i] = m[i];
    }
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const std::uint8_t* v,
                           std::uint32_t stride) override {
        ++calls;
        Draw d{type, count, stride, {}, textures[0]};
        // Multiplied in 64 bits, so a large vertex count times the stride cannot wrap to a small
        // size and pass the limit below.
        const std::uint64_t bytes = std::uint64_t{vertices_of(type, count)} * stride;
        // With a null pointer, an unlisted type or 16 MiB or more, the draw is still recorded but
        // its vertices stay empty.
        if (v != nullptr && bytes < (1u << 24)) d.vertices.assign(v, v + bytes);
        draws.push_back(std::move(d));
    }
    void set_fvf(std::uint32_t f) override {
        ++calls;
        fvf = f;
    }
    void set_vertex_shader(std::uint32_t h) override {
        ++calls;
        vertex_shader = h;
    }
    void set_pixel_shader(std::uint32_t h) override {
        ++calls;
        pixel_shader = h;
        sets.push_back("ps " + std::to_string(h));
    }
    void release(std::uint32_t h) override {
        ++calls;
        // A get and its release bring the entry back to 0; a positive entry is a reference still
        // held.
        --references[h];
    }

    float f(const Draw& d, std::size_t vertex, std::size_t offset) const {
        float x;
        // The caller keeps vertex * stride + offset + 4 within the copied size. Vertex 2 at stride
        // 24 and offset 12 reads bytes 60 to 63.
        std::memcpy(&x, d.vertices.data() + vertex * d.stride + offset, 4);
        return x;
    }
    std::uint32_t u(const Draw& d, std::size_t vertex, std::size_t offset) const {
        std::uint32_t x;
        std::memcpy(&x, d.vertices.data() + vertex * d.stride + offset, 4);
        return x;
    }
};

}  // namespace velora::test_support
