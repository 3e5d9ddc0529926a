// The particle device over the renderer's device forwards every operation
// unchanged and returns what the device answers.
#include "effects/particle_device.h"
#include "support/null_state_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velora::test_support {
namespace {

// Turns the overridden device calls into text entries, appended in call order, so a test can
// compare a whole sequence at once. The getters answer with a different base per method (0x1000,
// 0x2000, 0x3000, 0x4000) plus their arguments, so an answer fetched through the wrong getter
// shows in its value.
class LogDevice : public NullStateDevice {
public:
    std::vector<std::string> log;
    // Kept as bare addresses for an identity check and not read through, so the arrays passed in
    // need to live only until that comparison.
    const void* vertices = nullptr;
    const float* matrix = nullptr;

    void note(const std::string& s) { log.push_back(s); }
    static std::string n(std::uint32_t v) { return std::to_string(v); }

    std::uint32_t get_render_state(std::uint32_t s) override {
        note("grs " + n(s));
        return 0x1000 + s;
    }
    void set_render_state(std::uint32_t s, std::uint32_t v) override { note("srs " + n(s) + " " + n(v)); }
    std::uint32_t get_texture(std::uint32_t s) override {
        note("gt " + n(s));
        return 0x2000 + s;
    }
    void set_texture(std::uint32_t s, std::uint32_t t) override { note("st " + n(s) + " " + n(t)); }
    std::uint32_t get_texture_stage_state(std::uint32_t s, std::uint32_t t) override {
        note("gtss " + n(s) + " " + n(t));
        // The sum is the same with s and t exchanged: (1, 4) and (4, 1) both give 0x3005. The log
        // entry is what tells the order.
        return 0x3000 + s + t;
    }
    void set_texture_stage_state(std::uint32_t s, std::uint32_t t, std::uint32_t v) override {
        note("stss " + n(s) + " " + n(t) + " " + n(v));
    }
    std::uint32_t get_sampler_state(std::uint32_t s, std::uint32_t t) override {
        note("gss " + n(s) + " " + n(t));
        return 0x4000 + s + t;
    }
    void set_sampler_state(std::uint32_t s, std::uint32_t t, std::uint32_t v) override {
        note("sss " + n(s) + " " + n(t) + " " + n(v));
    }
    void set_transform(std::uint32_t k, const float m[16]) override {
        matrix = m;
        note("tf " + n(k));
    }
    void draw_primitive_up(std::uint32_t t, std::uint32_t c, const void* v, std::uint32_t s) override {
        vertices = v;
        note("dpu " + n(t) + " " + n(c) + " " + n(s));
    }
    void set_fvf(std::uint32_t f) override { note("fvf " + n(f)); }
    void set_vertex_shader(std::uint32_t h) override { note("vs " + n(h)); }
    void set_pixel_shader(std::uint32_t h) override { note("ps " + n(h)); }
    void release(std::uint32_t h) override { note("rel " + n(h)); }
};

TEST(ParticleDevice, TheAdapterForwardsEveryOperationUnchanged) {
    LogDevice device;
    {
        // The adapter lives in an inner block so that its destructor has run before the log is
        // compared; a release or reset on destruction would add an entry.
        platform::DeviceAdapter adapter(device);
        platform::PcParticleDevice& d = adapter;
        EXPECT_EQ(d.get_render_state(27), 0x1000u + 27);
        // Both values use the full 32 bits, so narrowing to fewer bits on the way would change the
        // decimal text.
        d.set_render_state(0xFFFFFFFFu, 0x80000001u);
        EXPECT_EQ(d.get_texture(3), 0x2003u);
        d.set_texture(2, 0);
        EXPECT_EQ(d.get_texture_stage_state(1, 4), 0x3005u);
        d.set_texture_stage_state(3, 24, 7);
        EXPECT_EQ(d.get_sampler_state(2, 5), 0x4007u);
        d.set_sampler_state(0, 1, 3);
        const float m[16] = {1};
        d.set_transform(256, m);
        const std::uint8_t v[3] = {};
        d.draw_primitive_up(5, 2, v, 28);
        d.set_fvf(0x142);
        d.set_vertex_shader(0);
        d.set_pixel_shader(0x5A);
        d.release(0x2003);
        // Equal addresses mean the adapter hands on the caller's own arrays rather than copies.
        // The check stays inside the block because m and v end with it.
        EXPECT_EQ(device.matrix, m);
        EXPECT_EQ(device.vertices, v);
    }
    EXPECT_EQ(device.log, (std::vector<std::string>{
                              "grs 27", "srs 4294967295 2147483649", "gt 3", "st 2 0", "gtss 1 4", "stss 3 24 7",
                              "gss 2 5", "sss 0 1 3", "tf 256", "dpu 5 2 28", "fvf 322", "vs 0", "ps 90",
                              "rel 8195"}));  // and nothing when the adapter goes
}

}  // namespace
}  // namespace velora::test_support
