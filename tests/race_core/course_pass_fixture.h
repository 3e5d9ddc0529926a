// What the course pass tests share: a renderer on a device that also logs
// targets, surfaces, clears, viewports and queries, a context, the course
// pass record and the two environment views the renderer's service hands
// out.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "race/race_hud_sprites.h"
#include "race_core/course_passes.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "tests/render/recording_device.h"
#include "tests/render/scene_image.h"

namespace velora::platform {

using Matrix = std::array<float, 16>;
// Guest address of the record whose bytes `record()` reaches on the host side: a leaf given
// `kRecord + 16` as its work reads what a test wrote at `record(16)`.
inline constexpr std::uint32_t kRecord = kCoursePassRecord;

// Row-vector layout, with the offset in elements 12 to 14, so in a product the left matrix applies
// first.
inline Matrix translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
inline Matrix scaling(float s) { return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1}; }

class CourseDevice : public test_support::LoggingDevice {
public:
    std::uint32_t target = 0x51, depth = 0x52;
    std::uint32_t query_ready = 0;  // 0: a result is ready
    std::uint32_t query_pixels = 0;
    std::uint32_t queries_made = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers;

    // Answers the fixed field, not the surface last set, so code that saves the target, switches
    // it and restores it logs "rt 0 51" at the end.
    std::uint32_t get_render_target(std::uint32_t) override { return target; }
    void set_render_target(std::uint32_t index, std::uint32_t surface) override { note("rt %u %x", index, surface); }
    std::uint32_t get_depth_stencil_surface() override { return depth; }
    void set_depth_stencil_surface(std::uint32_t surface) override { note("ds %x", surface); }
    void clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) override {
        note("clear %u %x %g %u", flags, colour, static_cast<double>(z), stencil);
    }
    // The last two words are the depth range as raw float bits, hence hex: 1.0f logs as 3f800000.
    void set_viewport(const std::uint32_t words[6]) override {
        note("vp %u %u %u %u %x %x", words[0], words[1], words[2], words[3], words[4], words[5]);
        LoggingDevice::set_viewport(words);
    }
    // Set, the device keeps vertex and index buffers, answers every
    // declaration as one position ending at byte 20 (the banks' vertex),
    // and keeps each indexed draw with the constants it was made under.
    bool draws_models = false;
    struct Draw {
        std::uint32_t start = 0, primitives = 0;
        std::array<float, 4> colour{};  // c18: the colour material's first row
        Matrix wvp{};                   // c64..c67 read back untransposed
    };
    std::vector<Draw> draws;

    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                       std::uint32_t pool) override {
        if (!draws_models) return LoggingDevice::create_vertex_buffer(length, usage, fvf, pool);
        buffers[++next].assign(length, 0);
        return next;
    }
    // Index buffers share the map and the handle sequence of vertex buffers, so `lock` needs no
    // notion of kind.
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t format,
                                      std::uint32_t pool) override {
        if (!draws_models) return LoggingDevice::create_index_buffer(length, usage, format, pool);
        return create_vertex_buffer(length, usage, 0, pool);
    }
    void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t flags) override {
        const auto found = buffers.find(buffer);
        // The size is compared with what remains after the offset, because a 32-bit `offset +
        // size` could wrap. With 64 bytes, offset 48 and size 32, 32 exceeds 16 and the base class
        // answers. Size 0 passes at any offset up to the length.
        if (found == buffers.end() || offset > found->second.size() || size > found->second.size() - offset)
            return LoggingDevice::lock(buffer, offset, size, flags);
        return found->second.data() + offset;
    }
    std::uint32_t get_declaration(std::uint32_t declaration, platform::PcVertexElement* out) override {
        if (!draws_models) return LoggingDevice::get_declaration(declaration, out);
        if (out) {
            // Offset 8 plus three floats (type 2, 12 bytes) gives the end at byte 20.
            out[0] = platform::PcVertexElement{0, 8, 2, 0, 0, 0};
            out[1] = platform::kPcDeclEnd;
        }
        // The count includes the end marker, and a null `out` gets the count alone.
        return 2;
    }
    std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base, std::uint32_t min,
                                         std::uint32_t count, std::uint32_t start,
                                         std::uint32_t primitives) override {
        Draw d;
        d.start = start;
        d.primitives = primitives;
        d.colour = vs_constants()[18];
        // Each register holds one column of the matrix, so x of the translation, `wvp[12]`, comes
        // from the fourth component of c64. Copied now, since later draws overwrite the constants.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) d.wvp[4 * c + r] = vs_constants()[64 + r][c];
        draws.push_back(d);
        note("draw %u", primitives);
        return LoggingDevice::draw_indexed_primitive(type, base, min, count, start, primitives);
    }
    std::uint32_t create_occlusion_query() override {
        ++queries_made;
        return 0x900 + queries_made;
    }
    void query_issue(std::uint32_t query, std::uint32_t flags) override { note("query %x %u", query, flags); }
    // The pixel count is written even when `query_ready` says the result is pending.
    std::uint32_t query_get_data(std::uint32_t, std::uint32_t& value) override {
        value = query_pixels;
        return query_ready;
    }
};

class CoursePassFixture : public ::testing::Test {
protected:
    // The image goes in before the table is forgotten, so a table read afterwards comes from this
    // image. The stats outlive a test and are zeroed here; the log is cleared after the renderer
    // is built, so that tests start with an empty one.
    void SetUp() override {
        test_support::install_scene_image(&place_table);
        course_pass_table_forget_for_tests();
        renderer = std::make_unique<PcSceneRenderer>(device);
        native_course_pass_reset();
        stats() = NativeCoursePassStats{};
        device.log.clear();
        car.assign(4336, 0);
        camera.assign(1024, 0);
        // The views are made at each call and point into the vectors, so a test may resize or
        // empty `car` later and the renderer sees it. On refusal both arguments stay untouched.
        renderer->car_camera_views = [this](driving::Bytes& e, driving::Bytes& c) {
            if (!views_answer) return false;
            e = driving::Bytes(car.data(), car.size());
            c = driving::Bytes(camera.data(), camera.size());
            return true;
        };
    }
    // The shadow parameters the image holds at 0x751B2C (set A, then set B
    // with its three angles).
    static void place_table(test_support::SyntheticImage& image) {
        // In order: length of the offset the angles rotate, distance from eye to focus, half
        // height, half width, near, far. The shadow tests repeat both sets as `kSetA` and `kSetB`,
        // and their golden matrices depend on them.
        const float a[6] = {2.0f, 40.0f, 6.0f, 8.0f, 1.0f, 100.0f};
        const float b[6] = {1.0f, 30.0f, 5.0f, 5.0f, 2.0f, 80.0f};
        for (int i = 0; i < 6; ++i) image.putf(0x751B2C + 4 * i, a[i]);
        for (int i = 0; i < 6; ++i) image.putf(0x751B2C + 44 + 4 * i, b[i]);
        // Angles x, y and z, 65536 to a full turn: 90, 22.5 and 270 degrees.
        image.put16(0x751B2C + 80, 0x4000);
        image.put16(0x751B2C + 82, 0x1000);
        image.put16(0x751B2C + 84, 0xC000);
    }
    NativeCoursePassStats& stats() { return native_course_pass_stats(); }
    // True means the routine was handled, not that it succeeded: a failing leaf also returns true,
    // so tests check `stats().failures` as well.
    bool leaf(std::uint32_t routine, std::uint32_t work = 0) {
        return native_course_pass_leaf(*context, *renderer, routine, work);
    }
    // Not bounds-checked. The record has 436 bytes, so the last offset where a 64-byte matrix fits
    // is 372.
    std::uint8_t* record(std::uint32_t offset) { return context->effects_globals.g_780280.data() + offset; }
    void put_matrix(std::uint32_t offset, const Matrix& m) { std::memcpy(record(offset), m.data(), 64); }
    Matrix record_matrix(std::uint32_t offset) {
        Matrix m{};
        std::memcpy(m.data(), record(offset), 64);
        return m;
    }
    // A sprite id has the bank in its high half and the index in its low half: 0x30001 is bank 3,
    // texture 0x77. Index 2 and up lie past the two textures.
    void sprite_bank(std::uint32_t bank) {
        PcSpriteBank& b = native_sprite2d(*context).sprite_state.banks[bank];
        b.state = 2;
        b.textures = {0x70, 0x77};
    }
    // Matches a whole line anywhere in the log and says nothing about order; clear the log first
    // to test a single step.
    bool logged(const std::string& line) const {
        for (const std::string& l : device.log)
            if (l == line) return true;
        return false;
    }
    driving::Bytes car_view() { return driving::Bytes(car.data(), car.size()); }
    driving::Bytes camera_view() { return driving::Bytes(camera.data(), camera.size()); }

    // Declared before the renderer, which is built on it, so that it is destroyed after it.
    CourseDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::vector<std::uint8_t> car, camera;
    bool views_answer = true;
};

}  // namespace velora::platform
