// A state device that logs every state-changing call the renderer makes,
// one line each, and hands out counting handles for created objects.
#pragma once

#include "support/state_log_device.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velora::test_support {

// Answers the renderer's calls without any graphics hardware. Creating a shader or declaration
// copies the caller's stream and gives out a new handle. The state setters overridden here note a
// line and then pass the call on to PcD3D9StateDevice, while buffer, texture and draw calls do
// nothing and answer 0 or null. One counter serves declarations, vertex shaders and pixel shaders,
// so a handle is not repeated between the three kinds.
class LoggingDevice : public StateLogDevice {
public:
    std::vector<std::vector<std::uint32_t>> vertex_shaders, pixel_shaders;
    std::vector<std::vector<platform::PcVertexElement>> declarations;
    // Raised before it is answered, so the first handle is 0x101.
    std::uint32_t next = 0x100;
    // create_pixel_shader answers 0 for a stream whose second token is this.
    std::uint32_t refuse_pixel_token = 0xFFFFFFFF;

    std::uint32_t create_vertex_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t create_index_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    void* lock(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    std::uint32_t create_texture_from_file(const platform::PcTextureFileRequest&) override { return 0; }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    std::uint32_t get_declaration(std::uint32_t, platform::PcVertexElement*) override { return 0; }

    std::uint32_t create_vertex_declaration(const platform::PcVertexElement* e) override {
        std::vector<platform::PcVertexElement> d;
        // The closing element, stream 0xFF, is copied too. An array without it would be read past
        // its end.
        for (;; ++e) {
            d.push_back(*e);
            if (e->stream == 0xFF) break;
        }
        declarations.push_back(d);
        return ++next;
    }
    std::uint32_t create_vertex_shader(const std::uint32_t* t) override {
        vertex_shaders.push_back(stream(t));
        return ++next;
    }
    std::uint32_t create_pixel_shader(const std::uint32_t* t) override {
        pixel_shaders.push_back(stream(t));
        // A refused stream is still kept in pixel_shaders but uses up no handle: a success, a
        // refusal and a success answer 0x101, 0 and 0x102. The size check covers a stream that is
        // nothing but its end token.
        if (pixel_shaders.back().size() > 1 && pixel_shaders.back()[1] == refuse_pixel_token) return 0;
        return ++next;
    }
    void release(std::uint32_t h) override { note("release %x", h); }
    void set_vertex_shader_constant_f(std::uint32_t start, const float* f, std::uint32_t count) override {
        // The line holds the register range, not the values. The qualified call below goes
        // straight to PcD3D9StateDevice, past any override in StateLogDevice.
        note("vsc %u %u", start, count);
        PcD3D9StateDevice::set_vertex_shader_constant_f(start, f, count);
    }
    void set_pixel_shader_constant_f(std::uint32_t start, const float* f, std::uint32_t count) override {
        note("psc %u %u", start, count);
        PcD3D9StateDevice::set_pixel_shader_constant_f(start, f, count);
    }
    void set_pixel_shader(std::uint32_t s) override {
        note("ps %x", s);
        PcD3D9StateDevice::set_pixel_shader(s);
    }
    void set_light(std::uint32_t index, const std::uint32_t words[26]) override {
        note("light %u", index);
        PcD3D9StateDevice::set_light(index, words);
    }
    void light_enable(std::uint32_t index, std::uint32_t enable) override {
        note("light_enable %u %u", index, enable);
        PcD3D9StateDevice::light_enable(index, enable);
    }
    void set_material(const float m[17]) override {
        note("material");
        PcD3D9StateDevice::set_material(m);
    }

private:
    static std::vector<std::uint32_t> stream(const std::uint32_t* t) {
        std::vector<std::uint32_t> s;
        // Copies up to and including 0x0000FFFF, the Direct3D shader end token, so the result
        // holds at least one word.
        for (;; ++t) {
            s.push_back(*t);
            if (*t == 0x0000FFFF) break;
        }
        return s;
    }
};

}  // namespace velora::test_support
