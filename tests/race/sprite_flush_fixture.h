// What the 2D flush tests draw with: a state device that logs every call
// the flush can make (with its sprite's calls in the same log) and answers
// texture sizes from a table; the renderer's flush context over it; and
// writers of image, quad and mask records into the queue.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "d3d9/pc_d3d9_state.h"
#include "install/pack_bytes.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_flush.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"
#include "support/render_fixture.h"
#include "support/scene_render_words.h"
#include "support/state_log_device.h"
#include "support/synthetic_image.h"

namespace velora::test_support {

using Log = std::vector<std::string>;

class FlushLogDevice;

class LoggingSprite : public platform::PcD3DXSprite {
public:
    explicit LoggingSprite(Log& log) : log_(log) {}
    void set_transform(const float m[16]) override {
        char line[200];
        std::snprintf(line, sizeof line, "sprite transform %g %g %g %g %g %g", m[0], m[1], m[4], m[5], m[12], m[13]);
        log_.emplace_back(line);
        transforms.push_back(std::vector<float>(m, m + 16));
    }
    void begin(std::uint32_t flags) override { log_.push_back("sprite begin " + std::to_string(flags)); }
    void draw(std::uint32_t texture, const std::int32_t* rect, const float* centre, const float* position,
              std::uint32_t colour) override {
        char line[200];
        if (rect) {
            std::snprintf(line, sizeof line, "sprite draw %x [%d %d %d %d] %s %s %08x", texture, rect[0], rect[1],
                          rect[2], rect[3], centre ? "centre" : "-", position ? "position" : "-", colour);
        } else {
            std::snprintf(line, sizeof line, "sprite draw %x whole %08x", texture, colour);
        }
        log_.emplace_back(line);
    }
    void end() override { log_.push_back("sprite end"); }

    std::vector<std::vector<float>> transforms;

private:
    Log& log_;
};

class FlushLogDevice : public StateLogDevice {
public:
    struct Draw {
        std::uint32_t type = 0, count = 0, stride = 0, fvf = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Draw> draws;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> sizes;
    bool with_sprite = true;
    LoggingSprite sprite_{log};

    std::uint32_t create_vertex_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t create_index_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    void* lock(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    std::uint32_t create_vertex_declaration(const platform::PcVertexElement*) override { return 0; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return 0; }
    // Every texture file makes a 4 x 4 texture (the size of the test's DDS
    // images) under a fresh handle.
    std::uint32_t next_texture = 0x100;
    std::uint32_t create_texture_from_file(const platform::PcTextureFileRequest&) override {
        sizes[++next_texture] = {4, 4};
        return next_texture;
    }
    void release(std::uint32_t) override {}
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return 0; }
    std::uint32_t get_declaration(std::uint32_t, platform::PcVertexElement*) override { return 0; }

    void set_vertex_shader(std::uint32_t s) override {
        note("vs %x", s);
        PcD3D9StateDevice::set_vertex_shader(s);
    }
    void set_fvf(std::uint32_t f) override {
        note("fvf %x", f);
        PcD3D9StateDevice::set_fvf(f);
    }
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const void* vertices,
                           std::uint32_t stride) override {
        note("draw %u %u %u", type, count, stride);
        const auto* p = static_cast<const std::uint8_t*>(vertices);
        draws.push_back({type, count, stride, fvf(), std::vector<std::uint8_t>(p, p + 4 * stride)});
    }
    bool texture_level_size(std::uint32_t texture, std::uint32_t level, std::uint32_t& width,
                            std::uint32_t& height) override {
        const auto found = sizes.find(texture);
        if (level != 0 || found == sizes.end()) {
            width = height = 0;
            return false;
        }
        width = found->second.first;
        height = found->second.second;
        return true;
    }
    platform::PcD3DXSprite* sprite() override { return with_sprite ? &sprite_ : nullptr; }
};


inline constexpr std::uint32_t kPool = 0x5D000000u;
inline constexpr std::uint32_t kRing = 0x986B34u;

// The renderer's words every 2D test draws with: a synthetic image holding
// them, built once and installed for each case (the test environment gives
// the image up after every case), so the state reset that starts each list
// leaves the same device states in every test.
inline void install_flush_image() {
    static const SyntheticImage image = [] {
        SyntheticImage built;
        place_scene_render_words(built);
        return built;
    }();
    if (platform::exe_image_loaded()) return;
    std::string error;
    if (!install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error))
        throw std::runtime_error("the synthetic image is refused: " + error);
}

// An image record; the handle is the one at +56.
struct ImageRecord {
    std::uint32_t texture = 0;
    std::array<std::int32_t, 4> edges{};  // x0, y0, x1, y1
    float scale_x = 1.0f, scale_y = 1.0f, pivot_x = 0.0f, pivot_y = 0.0f, x = 0.0f, y = 0.0f;
    std::uint32_t colour = 0xFFFFFFFFu;
    float rotation = 0.0f;
    std::uint32_t flags = 0;
    std::array<std::uint32_t, 4> handles{};

    platform::PcImageRecord bytes() const {
        platform::PcImageRecord r{};
        auto put = [&](std::size_t at, const void* v) { std::memcpy(r.data() + at, v, 4); };
        put(0, &texture);
        for (int k = 0; k < 4; ++k) put(4 + 4 * k, &edges[k]);
        put(20, &scale_x);
        put(24, &scale_y);
        put(28, &pivot_x);
        put(32, &pivot_y);
        put(36, &x);
        put(40, &y);
        put(44, &colour);
        put(48, &rotation);
        put(52, &flags);
        for (int k = 0; k < 4; ++k) put(56 + 4 * k, &handles[k]);
        return r;
    }
};

// A sprite quad record, named apart from the collision writers'
// QuadRecord (tests/support/pack_writers_world.h), which every test program
// links: two classes of one name, each with its own inline constructor,
// are one constructor for both at the linker's choice. The list image's
// corner order (x, y), (x, y + h), (x + w, y), (x + w, y + h), an identity
// matrix by default.
struct SpriteQuadRecord {
    std::uint32_t colour = 0xFFFFFFFFu;
    std::uint32_t flags = 0x45;
    std::uint32_t handle = 0;
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<std::array<float, 3>, 4> vertices{};
    std::array<std::array<float, 2>, 4> pairs{};
    std::uint32_t address_u = 3, address_v = 3;
    std::uint32_t next = 0;

    static SpriteQuadRecord rect(float x, float y, float w, float h, std::uint32_t handle) {
        SpriteQuadRecord q;
        q.handle = handle;
        q.vertices = {{{x, y, 0}, {x, y + h, 0}, {x + w, y, 0}, {x + w, y + h, 0}}};
        q.pairs = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
        return q;
    }

    platform::PcQuadRecord bytes() const {
        platform::PcQuadRecord r{};
        auto put = [&](std::size_t at, const void* v) { std::memcpy(r.data() + at, v, 4); };
        put(4, &colour);
        put(8, &flags);
        put(12, &handle);
        for (int k = 0; k < 16; ++k) put(20 + 4 * k, &matrix[k]);
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c) put(84 + 12 * v + 4 * c, &vertices[v][c]);
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 2; ++c) put(132 + 8 * p + 4 * c, &pairs[p][c]);
        put(172, &address_u);
        put(176, &address_v);
        put(180, &next);
        return r;
    }
};

// The state, the device and the renderer's flush context over one set of
// globals.
struct FlushBench {
    // The renderer's executable words come first: the globals read them.
    bool words = (install_flush_image(), true);
    std::unique_ptr<platform::PcSprite2dState> owned = std::make_unique<platform::PcSprite2dState>();
    platform::PcSprite2dState& s = *owned;
    FlushLogDevice device;
    std::unique_ptr<platform::PcRenderGlobals> globals = std::make_unique<platform::PcRenderGlobals>();
    platform::PcFlushContext context;

    FlushBench() {
        context.device = &device;
        context.globals = globals.get();
        s.device_has_sprite = 1;
    }

    void image(const ImageRecord& r, float priority) { platform::pc_image_record_42cfe0(s, r.bytes(), priority); }
    void quad(const SpriteQuadRecord& q, float priority) {
        platform::sprite2d::Ctx ctx{s, nullptr, nullptr, 0};
        platform::sprite2d::queue_42d0c0(ctx, q.bytes(), priority);
    }
    // Mask slot k of the ring; its guest address.
    std::uint32_t mask(std::uint32_t k, const SpriteQuadRecord& q) {
        const platform::PcQuadRecord b = q.bytes();
        std::memcpy(s.mask_ring.data() + 184 * k, b.data(), b.size());
        return kRing + 184 * k;
    }
    void flush(std::uint32_t first, std::uint32_t last, std::uint32_t mode = 0) {
        platform::pc_2d_flush_42d710(s, context, device.sprite(), first, last, mode);
    }

    // The log of the renderer's state reset alone, on a twin of this device
    // in its present state with fresh globals: what the first list of a
    // flush starts with.
    Log reset_prefix(std::uint32_t mode = 0) {
        FlushLogDevice twin;
        for (std::uint32_t k = 0; k < 256; ++k) {
            twin.logging = false;
            twin.set_render_state(k, device.get_render_state(k));
        }
        for (std::uint32_t t = 0; t < 8; ++t)
            for (std::uint32_t k = 0; k < 33; ++k) twin.set_texture_stage_state(t, k, device.get_texture_stage_state(t, k));
        for (std::uint32_t t = 0; t < 16; ++t)
            for (std::uint32_t k = 0; k < 14; ++k) twin.set_sampler_state(t, k, device.get_sampler_state(t, k));
        twin.logging = true;
        auto g = std::make_unique<platform::PcRenderGlobals>();
        platform::PcFlushContext c = context;
        c.device = &twin;
        c.globals = g.get();
        platform::render_reset_states_408880(c, mode);
        return twin.log;
    }
    // The flush's own calls of one list: its log without the reset prefix.
    Log own_calls(const Log& log, const Log& prefix) {
        EXPECT_GE(log.size(), prefix.size());
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), log.begin())) << "the list starts with the reset";
        return Log(log.begin() + static_cast<std::ptrdiff_t>(std::min(prefix.size(), log.size())), log.end());
    }
};

inline float f32(const std::vector<std::uint8_t>& b, std::size_t at) { return platform::pack_bytes::lef(b.data() + at); }
inline std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return platform::pack_bytes::le32(b.data() + at);
}

}  // namespace velora::test_support
