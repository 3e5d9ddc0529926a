// The device's sprite: the states begin applies and end puts back, and the
// quad each draw makes.
#include "soft_draw_fixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace velora::test_soft_draw {
namespace {

// Logs every state write that reaches the device's setters.
class StateLogDevice : public RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    void set_render_state(std::uint32_t state, std::uint32_t value) override {
        writes.push_back({1000 + state, value});
        RecordingDevice::set_render_state(state, value);
    }
    void set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override {
        writes.push_back({100 * stage + type, value});
        RecordingDevice::set_texture_stage_state(stage, type, value);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;  // stage x 100 + state, or 1000 + render state
};

using Writes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The sprite's rows, read back from the device.
std::vector<std::uint32_t> sprite_rows(PcSoftD3D9Device& d) {
    return {d.get_texture_stage_state(0, 5), d.get_texture_stage_state(0, 6), d.get_texture_stage_state(0, 4),
            d.get_texture_stage_state(0, 2), d.get_texture_stage_state(0, 3), d.get_texture_stage_state(0, 1),
            d.get_texture_stage_state(0, 11), d.get_texture_stage_state(0, 24), d.get_texture_stage_state(1, 4),
            d.get_texture_stage_state(1, 1), d.get_render_state(52), d.get_render_state(22),
            d.get_render_state(168), d.get_render_state(8)};
}

TEST_F(SoftDrawTest, SpriteBeginAndEnd) {
    const std::vector<std::uint32_t> applied = {2, 0, 4, 2, 0, 4, 0, 0, 1, 1, 0, 1, 0xF, 3};
    // Before: stage 0 alpha argument 1, both second arguments (current by
    // default) and the colour operation, cull mode, write mask and stencil
    // differ from the table; the rest already match.
    const std::vector<std::uint32_t> before = {3, 1, 4, 2, 1, 7, 0, 0, 1, 1, 1, 3, 0x7, 3};
    const Writes begin_writes = {{5, 2}, {6, 0}, {3, 0}, {1, 4}, {1052, 0}, {1022, 1}, {1168, 0xF}};
    const Writes end_writes = {{5, 3}, {6, 1}, {3, 1}, {1, 7}, {1052, 1}, {1022, 3}, {1168, 0x7}};
    const struct {
        std::uint32_t flags;
        std::vector<std::uint32_t> during, after;
        Writes at_begin, at_end;
    } cases[] = {
        {0, applied, before, begin_writes, end_writes},
        {0x10, applied, before, begin_writes, end_writes},
        {1, applied, applied, begin_writes, {}},
        {2, before, before, {}, {}},
        {3, before, before, {}, {}},
    };
    for (const auto& c : cases) {
        StateLogDevice d(8, 8);
        d.set_texture_stage_state(0, 5, 3);
        d.set_texture_stage_state(0, 1, 7);
        d.set_texture_stage_state(1, 4, 1);
        d.set_texture_stage_state(1, 1, 1);
        d.set_render_state(52, 1);
        d.set_render_state(168, 7);
        ASSERT_EQ(sprite_rows(d), before);
        d.writes.clear();
        platform::PcD3DXSprite* sprite = d.sprite();
        ASSERT_NE(sprite, nullptr);
        sprite->begin(c.flags);
        EXPECT_EQ(sprite_rows(d), c.during) << c.flags;
        EXPECT_EQ(d.writes, c.at_begin) << c.flags;
        d.writes.clear();
        sprite->end();
        EXPECT_EQ(sprite_rows(d), c.after) << c.flags;
        EXPECT_EQ(d.writes, c.at_end) << c.flags;
        d.writes.clear();
        sprite->end();  // a second end has nothing saved
        EXPECT_TRUE(d.writes.empty()) << c.flags;
    }
}

// Every row differing from the table before begin: each is written, as the
// stage or render state its row names, and each is put back by end.
TEST_F(SoftDrawTest, SpriteBeginWritesEveryRowThatDiffersAndEndPutsEachBack) {
    const std::vector<std::uint32_t> applied = {2, 0, 4, 2, 0, 4, 0, 0, 1, 1, 0, 1, 0xF, 3};
    const std::vector<std::uint32_t> before = {3, 1, 5, 3, 1, 7, 1, 3, 2, 3, 1, 3, 0x7, 2};
    StateLogDevice d(8, 8);
    const std::uint32_t keys[14] = {5, 6, 4, 2, 3, 1, 11, 24, 104, 101, 1052, 1022, 1168, 1008};
    for (std::size_t i = 0; i < 14; ++i) {
        if (keys[i] >= 1000)
            d.set_render_state(keys[i] - 1000, before[i]);
        else
            d.set_texture_stage_state(keys[i] / 100, keys[i] % 100, before[i]);
    }
    ASSERT_EQ(sprite_rows(d), before);
    d.writes.clear();
    platform::PcD3DXSprite* sprite = d.sprite();
    ASSERT_NE(sprite, nullptr);
    sprite->begin(0);
    EXPECT_EQ(sprite_rows(d), applied);
    Writes at_begin, at_end;
    for (std::size_t i = 0; i < 14; ++i) {
        at_begin.push_back({keys[i], applied[i]});
        at_end.push_back({keys[i], before[i]});
    }
    EXPECT_EQ(d.writes, at_begin);
    d.writes.clear();
    sprite->end();
    EXPECT_EQ(sprite_rows(d), before);
    EXPECT_EQ(d.writes, at_end);
}

// A begin forgets what an earlier begin saved, so an end after a begin that
// saved nothing restores nothing, even when the earlier one was never ended.
TEST_F(SoftDrawTest, SpriteBeginForgetsAnEarlierSave) {
    for (const std::uint32_t second : {1u, 2u, 3u}) {
        SCOPED_TRACE(second);
        StateLogDevice d(8, 8);
        d.set_render_state(52, 1);
        platform::PcD3DXSprite* sprite = d.sprite();
        ASSERT_NE(sprite, nullptr);
        sprite->begin(0);
        sprite->begin(second);
        d.writes.clear();
        sprite->end();
        EXPECT_TRUE(d.writes.empty());
        EXPECT_EQ(d.get_render_state(52), 0u);
    }
}

struct Corner {
    float x, y, u, v;
};

TEST_F(SoftDrawTest, SpriteQuads) {
    const float scale2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1};
    const std::int32_t rect[4] = {2, 1, 6, 3};
    const float centre[3] = {1, 1, 0}, position[3] = {10, 20, 0};
    const struct {
        const char* what;
        bool textured, with_rect, scaled;
        const float* centre;
        const float* position;
        std::array<Corner, 4> corners;  // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        {"no texture, no rectangle: a quad of zero size", false, false, false, nullptr, position,
         {{{10, 20, 0, 0}, {10, 20, 0, 0}, {10, 20, 0, 0}, {10, 20, 0, 0}}}},
        {"whole texture at the origin", true, false, false, nullptr, nullptr,
         {{{0, 0, 0, 0}, {8, 0, 1, 0}, {0, 4, 0, 1}, {8, 4, 1, 1}}}},
        {"rectangle about a centre", true, true, false, centre, position,
         {{{9, 19, 0.25f, 0.25f}, {13, 19, 0.75f, 0.25f}, {9, 21, 0.25f, 0.75f}, {13, 21, 0.75f, 0.75f}}}},
        {"through the transform", true, true, true, centre, position,
         {{{19, 39, 0.25f, 0.25f}, {27, 39, 0.75f, 0.25f}, {19, 43, 0.25f, 0.75f}, {27, 43, 0.75f, 0.75f}}}},
        {"rectangle without a texture has no coordinates", false, true, false, nullptr, nullptr,
         {{{0, 0, 0, 0}, {4, 0, 0, 0}, {0, 2, 0, 0}, {4, 2, 0, 0}}}},
    };
    for (const auto& c : cases) {
        RecordingDevice d(64, 64);
        const std::uint32_t texture = c.textured ? d.create_texture(8, 4, 1, 0, 21, 0) : 0;
        platform::PcD3DXSprite* sprite = d.sprite();
        if (c.scaled) sprite->set_transform(scale2);
        sprite->begin(0);
        sprite->draw(texture, c.with_rect ? rect : nullptr, c.centre, c.position, 0x80FF0000u);
        sprite->end();
        ASSERT_EQ(d.drawn.size(), 2u) << c.what;
        // A strip of two: (top-left, top-right, bottom-left), (bottom-left, top-right, bottom-right).
        const Vertex* order[6] = {&d.drawn[0].vertices[0], &d.drawn[0].vertices[1], &d.drawn[0].vertices[2],
                                  &d.drawn[1].vertices[0], &d.drawn[1].vertices[1], &d.drawn[1].vertices[2]};
        const int corner_of[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) {
            const Corner& e = c.corners[static_cast<std::size_t>(corner_of[i])];
            const Vertex& v = *order[i];
            EXPECT_FLOAT_EQ(v.position[0], e.x) << c.what << " " << i;
            EXPECT_FLOAT_EQ(v.position[1], e.y) << c.what << " " << i;
            EXPECT_FLOAT_EQ(v.position[3], 1.0f) << c.what << " " << i;
            EXPECT_FLOAT_EQ(v.tex[0][0], e.u) << c.what << " " << i;
            EXPECT_FLOAT_EQ(v.tex[0][1], e.v) << c.what << " " << i;
            EXPECT_FLOAT_EQ(v.diffuse[0], 1.0f) << c.what;
            EXPECT_FLOAT_EQ(v.diffuse[3], 128.0f / 255.0f) << c.what;
        }
        for (const Drawn& t : d.drawn) {
            EXPECT_TRUE(t.pretransformed) << c.what;
            EXPECT_EQ(t.fvf, 0x144u) << c.what;
            EXPECT_EQ(t.texture0, texture) << c.what;
        }
    }
}

// Around the quad the record is written directly and put back: the cull
// mode (unless flag 2), blending with flag 0x10, stage 0 and 1, the texture,
// both shaders and the format.
TEST_F(SoftDrawTest, SpriteDrawStates) {
    const struct {
        std::uint32_t flags;
        std::array<std::uint32_t, 4> during;  // cull, alpha blend, source, destination
    } cases[] = {
        {0, {1, 0, 7, 8}},
        {0x10, {1, 1, 5, 6}},
        {0x12, {2, 0, 7, 8}},
        {3, {2, 0, 7, 8}},
    };
    for (const auto& c : cases) {
        StateLogDevice d(16, 16);
        d.set_render_state(22, 2);
        d.set_render_state(19, 7);
        d.set_render_state(20, 8);
        d.set_texture_stage_state(0, 1, 13);
        d.set_texture_stage_state(1, 1, 4);
        d.set_texture_stage_state(0, 28, 2);
        d.set_fvf(0x152);
        const std::uint32_t other = d.create_texture(2, 2, 1, 0, 21, 0);
        d.set_texture(0, other);
        d.set_vertex_shader(pass_through(d));
        const std::uint32_t vs = d.vertex_shader();
        const std::uint32_t texture = d.create_texture(4, 4, 1, 0, 21, 0);
        d.sprite()->begin(c.flags | 1);  // apply without saving: the draw alone restores
        d.set_render_state(22, 2);       // what begin changed, set back for the draw
        d.writes.clear();
        const auto before_draw_stages = d.stage_states();
        const auto before_draw_states = d.render_states();
        d.sprite()->draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFFu);
        ASSERT_EQ(d.drawn.size(), 2u) << c.flags;
        EXPECT_EQ(d.drawn[0].states, c.during) << c.flags;
        EXPECT_EQ(d.stage_states(), before_draw_stages) << c.flags;
        EXPECT_EQ(d.render_states(), before_draw_states) << c.flags;
        EXPECT_EQ(d.fvf(), 0x152u) << c.flags;
        EXPECT_EQ(d.textures()[0], other) << c.flags;
        EXPECT_EQ(d.vertex_shader(), vs) << c.flags;
        EXPECT_TRUE(d.writes.empty()) << "the draw uses no state setter";
    }
}

// Sprites on a real device: the quad covers its texel rectangle's pixels
// and takes the texture times the colour, blended with flag 0x10.
TEST_F(SoftDrawTest, SpritePixels) {
    const struct {
        std::uint32_t flags, colour;
        std::array<std::uint8_t, 3> inside;
    } cases[] = {
        {0, 0xFFFFFFFFu, {0x40, 0x80, 0xC0}},
        {0, 0xFF00FF00u, {0x00, 0x80, 0x00}},
        {0x10, 0x80FFFFFFu, {0x30, 0x50, 0x70}},  // half of the texel over the clear colour (0x20, 0x20, 0x20)
    };
    for (const auto& c : cases) {
        PcSoftD3D9Device d(8, 6);
        d.clear(1, 0xFF202020u, 1.0f, 0);
        const std::uint32_t texture = d.create_texture(2, 2, 1, 0, 21, 0);
        const std::uint32_t level = d.get_surface_level(texture, 0);
        std::uint32_t pitch = 0;
        auto* texels = static_cast<std::uint8_t*>(d.lock_rect(level, pitch));
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t bgra[4] = {0xC0, 0x80, 0x40, 0xFF};
            std::memcpy(texels + 4 * i, bgra, 4);
        }
        d.unlock_rect(level);
        const float position[3] = {3, 2, 0};
        d.sprite()->begin(c.flags);
        d.sprite()->draw(texture, nullptr, nullptr, position, c.colour);
        d.sprite()->end();
        std::string rows;
        for (std::uint32_t y = 0; y < 6; ++y) {
            for (std::uint32_t x = 0; x < 8; ++x) {
                const std::uint8_t* p = &d.colour_buffer()[(y * 8 + x) * 4];
                const bool inside = x >= 3 && x < 5 && y >= 2 && y < 4;
                if (inside) {
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.inside[static_cast<std::size_t>(k)], 1) << x << "," << y;
                }
                rows += p[0] == 0x20 && p[1] == 0x20 && p[2] == 0x20 ? '.' : '#';
            }
            rows += '|';
        }
        EXPECT_EQ(rows, "........|........|...##...|...##...|........|........|") << c.flags;
    }
}

TEST_F(SoftDrawTest, SpriteOfAMissingTextureDrawsNothing) {
    RecordingDevice d(16, 16);
    d.sprite()->draw(77, nullptr, nullptr, nullptr, 0xFFFFFFFFu);
    EXPECT_TRUE(d.drawn.empty());
    EXPECT_EQ(d.fvf(), 0u);
}

}  // namespace
}  // namespace velora::test_soft_draw
