// The fixture of the bulk set's render core: the set's tables over the
// production device bridge, whose proxy stands at the game's device word and
// whose calls reach a device that writes one line per operation.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "d3d9/pc_d3d9_com.h"
#include "race_setup_fixture.h"
#include "support/null_state_device.h"

namespace velora::test {

// A device that writes one log line per noted call before doing anything else, so even a refused
// creation or lock shows in the log. State calls then go on to the base classes, which keep the
// values; creations and the surface Gets are answered from the fields here. A test that calls a
// base method by its qualified name prepares state without leaving a line.
class RecordingDevice : public test_support::NullStateDevice {
public:
    // Tests compare this list whole and in order, so a new line or a changed format in an override
    // breaks their expected texts. Clear it between steps to see one run alone.
    std::vector<std::string> log;
    // What the Gets answer and creations hand out.
    std::uint32_t target = 0x11, depth = 0x12;
    // One counter serves shaders, surfaces, textures and buffers, so no two creations share a
    // handle whatever their kind: the first gets 0x100, the next 0x101.
    std::uint32_t next_handle = 0x100;
    bool refuse_textures = false;

    // The format is argument 2 for the attribute because the hidden object pointer is argument 1.
    // A line longer than 127 characters is cut, not overrun.
    void note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[128];
        va_list a;
        va_start(a, format);
        std::vsnprintf(line, sizeof line, format, a);
        va_end(a);
        log.emplace_back(line);
    }

    std::uint32_t get_render_state(std::uint32_t s) override {
        note("get rs %u", s);
        // The qualified name reaches the base's stored value directly; a plain call would come
        // back to this override without end. The other forwarding overrides do the same.
        return PcD3D9StateDevice::get_render_state(s);
    }
    void set_render_state(std::uint32_t s, std::uint32_t v) override {
        note("set rs %u %x", s, v);
        PcD3D9StateDevice::set_render_state(s, v);
    }
    std::uint32_t get_texture_stage_state(std::uint32_t st, std::uint32_t t) override {
        note("get tss %u %u", st, t);
        return PcD3D9StateDevice::get_texture_stage_state(st, t);
    }
    void set_texture_stage_state(std::uint32_t st, std::uint32_t t, std::uint32_t v) override {
        note("set tss %u %u %x", st, t, v);
        PcD3D9StateDevice::set_texture_stage_state(st, t, v);
    }
    std::uint32_t get_sampler_state(std::uint32_t st, std::uint32_t t) override {
        note("get ss %u %u", st, t);
        return PcD3D9StateDevice::get_sampler_state(st, t);
    }
    void set_sampler_state(std::uint32_t st, std::uint32_t t, std::uint32_t v) override {
        note("set ss %u %u %x", st, t, v);
        PcD3D9StateDevice::set_sampler_state(st, t, v);
    }
    void set_texture(std::uint32_t st, std::uint32_t t) override {
        note("texture %u %x", st, t);
        PcD3D9StateDevice::set_texture(st, t);
    }
    // Every index gets the same answer, the field a test may change beforehand.
    std::uint32_t get_render_target(std::uint32_t i) override {
        note("get target %u", i);
        return target;
    }
    // Noted but not stored: after "set target 0 41" the Get still answers 0x11. The depth surface
    // behaves the same way.
    void set_render_target(std::uint32_t i, std::uint32_t s) override { note("set target %u %x", i, s); }
    std::uint32_t get_depth_stencil_surface() override {
        note("get depth");
        return depth;
    }
    void set_depth_stencil_surface(std::uint32_t s) override { note("set depth %x", s); }
    void get_viewport(std::uint32_t out[6]) override {
        note("get viewport");
        PcD3D9Device::get_viewport(out);
    }
    // The line shows the first four words only. The last two, the depth range, still reach the
    // base, so a test of them must read the viewport back.
    void set_viewport(const std::uint32_t w[6]) override {
        note("set viewport %u %u %u %u", w[0], w[1], w[2], w[3]);
        PcD3D9Device::set_viewport(w);
    }
    // The handle is not retired, so a second release of the same surface appears as a second line.
    void release(std::uint32_t h) override { note("release %x", h); }
    void set_pixel_shader(std::uint32_t s) override {
        note("pixel shader %x", s);
        PcD3D9StateDevice::set_pixel_shader(s);
    }
    // Only the first token is read, so the stream must hold at least one word.
    std::uint32_t create_pixel_shader(const std::uint32_t* tokens) override {
        note("create pixel shader %x", tokens[0]);
        return next_handle++;
    }
    // The line gives the start and the count but not the values; those are read back from the
    // base's constants.
    void set_pixel_shader_constant_f(std::uint32_t start, const float* f, std::uint32_t n) override {
        note("ps constants %u %u", start, n);
        PcD3D9StateDevice::set_pixel_shader_constant_f(start, f, n);
    }
    void set_vertex_shader_constant_f(std::uint32_t start, const float* f, std::uint32_t n) override {
        note("vs constants %u %u", start, n);
        PcD3D9StateDevice::set_vertex_shader_constant_f(start, f, n);
    }
    void set_light(std::uint32_t i, const std::uint32_t w[26]) override {
        note("light %u type %u", i, w[0]);
        PcD3D9StateDevice::set_light(i, w);
    }
    void light_enable(std::uint32_t i, std::uint32_t e) override {
        note("light enable %u %u", i, e);
        PcD3D9StateDevice::light_enable(i, e);
    }
    void set_vertex_shader(std::uint32_t s) override { note("vertex shader %x", s); }
    void set_indices(std::uint32_t b) override { note("indices %x", b); }
    void set_stream_source(std::uint32_t s, std::uint32_t b, std::uint32_t o, std::uint32_t st) override {
        note("stream %u %x %u %u", s, b, o, st);
    }
    std::uint32_t create_depth_stencil_surface(std::uint32_t w, std::uint32_t h, std::uint32_t fmt, std::uint32_t ms,
                                               std::uint32_t q, std::uint32_t d) override {
        note("create depth %ux%u %u %u %u %u", w, h, fmt, ms, q, d);
        return next_handle++;
    }
    std::uint32_t create_texture(std::uint32_t w, std::uint32_t h, std::uint32_t levels, std::uint32_t usage,
                                 std::uint32_t fmt, std::uint32_t pool) override {
        note("create texture %ux%u %u %u %u %u", w, h, levels, usage, fmt, pool);
        // A refused texture answers 0 and uses up no handle, so the next successful creation gets
        // the number this one would have had.
        return refuse_textures ? 0 : next_handle++;
    }
    std::uint32_t get_surface_level(std::uint32_t t, std::uint32_t level) override {
        note("surface level %x %u", t, level);
        return next_handle++;
    }
    void set_fvf(std::uint32_t fvf) override {
        note("fvf %x", fvf);
        PcD3D9StateDevice::set_fvf(fvf);
    }
    void set_transform(std::uint32_t kind, const float m[16]) override {
        note("transform %u", kind);
        PcD3D9StateDevice::set_transform(kind, m);
    }
    // The vertex data is neither read nor kept; a test sees just the type, the count and the
    // stride.
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const void*, std::uint32_t stride) override {
        note("draw up %u %u %u", type, count, stride);
    }
    std::uint32_t draw_primitive(std::uint32_t type, std::uint32_t start, std::uint32_t count) override {
        note("draw %u %u %u", type, start, count);
        return 0;
    }
    std::uint32_t back_buffer = 0x13;
    std::uint32_t get_back_buffer() override {
        note("back buffer");
        return back_buffer;
    }
    std::uint32_t stretch_rect(std::uint32_t from, std::uint32_t to, std::uint32_t filter) override {
        note("stretch %x %x %u", from, to, filter);
        return 0;
    }
    // One vertex buffer whose bytes a test reads.
    std::vector<std::uint8_t> buffer_bytes;
    // Zero until a buffer is created. One buffer is remembered at a time: a second creation
    // replaces handle and bytes, after which the older handle has size 0 and cannot be locked.
    std::uint32_t buffer_handle = 0;
    bool refuse_buffers = false, refuse_locks = false;
    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                       std::uint32_t pool) override {
        note("create buffer %u %u %x %u", length, usage, fvf, pool);
        // A refusal comes before the assignment, so an earlier buffer keeps its handle and
        // contents.
        if (refuse_buffers) return 0;
        buffer_bytes.assign(length, 0);
        return buffer_handle = next_handle++;
    }
    std::uint32_t buffer_size(std::uint32_t b) override {
        return b == buffer_handle ? static_cast<std::uint32_t>(buffer_bytes.size()) : 0;
    }
    // The pointer leads straight into buffer_bytes, so what is written through it is what the test
    // reads, and creating another buffer may invalidate it. The last argument, the flags, is
    // ignored.
    void* lock(std::uint32_t b, std::uint32_t offset, std::uint32_t size, std::uint32_t) override {
        note("lock %x %u %u", b, offset, size);
        // The range may end exactly at the buffer's end: in 64 bytes, offset 32 with size 32 is
        // granted, offset 33 with size 32 gets null.
        if (refuse_locks || b != buffer_handle || offset + size > buffer_bytes.size()) return nullptr;
        return buffer_bytes.data() + offset;
    }
    void unlock(std::uint32_t b) override { note("unlock %x", b); }
    std::uint32_t query_result = 0;
    bool query_ready = true;
    void query_issue(std::uint32_t q, std::uint32_t flags) override { note("issue %x %u", q, flags); }
    std::uint32_t query_get_data(std::uint32_t q, std::uint32_t& value) override {
        note("get data %x", q);
        // The value is written even when the query is not ready; the return value, 0 for ready and
        // 1 for not, tells the two apart.
        value = query_result;
        return query_ready ? 0 : 1;
    }
};

// Joins the recording device to the game memory of the base fixture, so that translated routines
// that call through the device word end in the device's log.
class RenderCoreTest : public RaceSetupTest {
protected:
    static constexpr std::uint32_t kDeviceWord = 0x89BD60;
    RecordingDevice device;
    // Built from the device, so it must stay declared after it: members are initialised in the
    // order of declaration.
    platform::PcD3D9Bridge bridge{device};

    void SetUp() override {
        RaceSetupTest::SetUp();
        // The device word needs its block before the bridge is installed, since the device's proxy
        // is put there.
        f.block(kDeviceWord, 4);
        bridge.install(f.memory);
        // The module holds a plain pointer to the bridge, which therefore has to live as long as
        // routines are run.
        f.module.com = &bridge.bridge;
    }
    // The proxy of a device object of that kind.
    std::uint32_t proxy(platform::PcComKind kind, std::uint32_t handle) { return bridge.bridge.proxy(kind, handle); }
    // The way back from a guest address to the device's handle. An unknown proxy or a wrong kind
    // fails the test but does not stop it, so the caller goes on with the value in h.
    std::uint32_t handle(std::uint32_t proxy, platform::PcComKind kind) const {
        std::uint32_t h = 0;
        EXPECT_TRUE(bridge.bridge.handle_of(proxy, kind, h)) << std::hex << proxy;
        return h;
    }
    using Lines = std::vector<std::string>;
};

}  // namespace velora::test
