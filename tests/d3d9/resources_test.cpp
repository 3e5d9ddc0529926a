// The software device's table of objects: handles, references, buffers,
// declarations, shaders, textures, surfaces and queries.
#include "d3d9/pc_soft_device.h"
#include "support/dds_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velora::platform::PcSoftD3D9Device;
using velora::platform::PcTextureFileRequest;
using velora::platform::PcVertexElement;
using Device = PcSoftD3D9Device;

std::uint32_t refs(const Device& d, std::uint32_t handle) {
    const Device::Object* o = d.object(handle);
    return o != nullptr ? o->refs : 0xDEADu;
}

TEST(SoftResources, HandlesAreNeverReused) {
    Device d(8, 8);
    const std::uint32_t first = d.create_vertex_buffer(16, 0, 0, 1);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(d.live_objects(), 1u);
    d.release(first);
    EXPECT_EQ(d.live_objects(), 0u);
    EXPECT_EQ(d.object(first)->kind, Device::kDead);
    EXPECT_EQ(d.buffer_size(first), 0u);
    const std::uint32_t second = d.create_index_buffer(8, 0, 101, 1);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(d.live_objects(), 1u);
    // add_ref on a dead entry leaves it dead; handles outside the table do
    // nothing, the device's own buffers and the queries among them.
    d.add_ref(first);
    EXPECT_EQ(refs(d, first), 0u);
    const std::uint32_t query = d.create_occlusion_query();
    for (std::uint32_t h : {0u, 3u, Device::kOwnColour, Device::kOwnDepth, query}) {
        d.add_ref(h);
        d.release(h);
        d.release(h);
    }
    EXPECT_EQ(d.live_objects(), 1u);
    EXPECT_EQ(refs(d, second), 1u);
}

TEST(SoftResources, BindingSettersKeepReferences) {
    Device d(8, 8);
    const std::uint32_t a = d.create_texture(4, 4, 1, 0, 21, 0);
    const std::uint32_t b = d.create_texture(4, 4, 1, 0, 21, 0);
    const std::uint32_t vb = d.create_vertex_buffer(64, 0, 0, 0);
    d.set_texture(3, a);
    d.set_texture(3, a);  // already there: no new reference
    EXPECT_EQ(refs(d, a), 2u);
    d.set_texture(3, b);
    EXPECT_EQ(refs(d, a), 1u);
    EXPECT_EQ(refs(d, b), 2u);
    d.set_texture(16, a);  // beyond the stages
    EXPECT_EQ(refs(d, a), 1u);
    EXPECT_EQ(d.get_texture(3), b);
    EXPECT_EQ(refs(d, b), 3u);
    d.set_stream_source(2, vb, 12, 24);
    EXPECT_EQ(refs(d, vb), 2u);
    d.set_stream_source(2, vb, 16, 32);
    EXPECT_EQ(refs(d, vb), 2u);
    EXPECT_EQ(d.streams()[2].offset, 16u);
    EXPECT_EQ(d.streams()[2].stride, 32u);
    d.set_stream_source(4, vb, 0, 0);
    EXPECT_EQ(refs(d, vb), 2u);
    d.set_indices(vb);
    d.set_indices(0);
    EXPECT_EQ(refs(d, vb), 2u);
    // A texture whose last user unbinds it dies then.
    d.release(a);
    EXPECT_EQ(d.object(a)->kind, Device::kDead);
    d.set_stream_source(2, 0, 0, 0);
    d.release(vb);
    EXPECT_EQ(d.object(vb)->kind, Device::kDead);
}

TEST(SoftResources, BufferLockBounds) {
    Device d(8, 8);
    const std::uint32_t vb = d.create_vertex_buffer(100, 0, 0x142, 1);
    EXPECT_EQ(d.buffer_size(vb), 100u);
    auto* base = static_cast<std::uint8_t*>(d.lock(vb, 0, 100, 0));
    ASSERT_NE(base, nullptr);
    struct Case {
        std::uint32_t offset, size;
        std::ptrdiff_t at;  // -1: refused
    };
    const Case cases[] = {{0, 0, 0},      {100, 0, 100}, {0, 101, -1},        {40, 60, 40},
                          {40, 61, -1},  {101, 0, -1},  {1, 0xFFFFFFFFu, -1}, {0xFFFFFFFFu, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
        void* p = d.lock(vb, c.offset, c.size, 0);
        if (c.at < 0)
            EXPECT_EQ(p, nullptr);
        else
            EXPECT_EQ(p, base + c.at);
    }
    // Writes through the lock are the contents at once.
    base[5] = 0x5A;
    EXPECT_EQ(d.object(vb)->bytes[5], 0x5A);
    // Only buffers lock.
    const std::uint32_t tex = d.create_texture(4, 4, 1, 0, 21, 0);
    EXPECT_EQ(d.lock(tex, 0, 0, 0), nullptr);
    EXPECT_EQ(d.buffer_size(0), 0u);
    EXPECT_EQ(d.buffer_size(99), 0u);
    // A handle of no object locks nothing: 0, and the one past the last made.
    EXPECT_EQ(d.lock(0, 0, 0, 0), nullptr);
    EXPECT_EQ(d.lock(tex + 1, 0, 0, 0), nullptr);
    EXPECT_EQ(d.object(0), nullptr);
    EXPECT_NE(d.object(tex), nullptr);
    EXPECT_EQ(d.object(tex + 1), nullptr);
}

TEST(SoftResources, DeclarationsAndShaders) {
    Device d(8, 8);
    const PcVertexElement elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, velora::platform::kPcDeclEnd,
                                        {1, 1, 1, 1, 1, 1}};
    const std::uint32_t decl = d.create_vertex_declaration(elements);
    ASSERT_NE(decl, 0u);
    EXPECT_EQ(d.get_declaration(decl, nullptr), 3u);
    PcVertexElement out[4] = {};
    EXPECT_EQ(d.get_declaration(decl, out), 3u);
    EXPECT_EQ(out[1].offset, 12);
    EXPECT_EQ(out[1].usage, 10);
    EXPECT_EQ(out[2].stream, 0xFF);
    EXPECT_EQ(out[3].stream, 0);  // nothing past the end marker
    const std::uint32_t vb = d.create_vertex_buffer(4, 0, 0, 0);
    EXPECT_EQ(d.get_declaration(vb, out), 0u);
    EXPECT_EQ(d.get_declaration(vb + 1, out), 0u);  // no object

    // A shader is kept only when its body is a chain of known fragments: a
    // version-only vertex shader is the empty chain; an unknown version or
    // a body no fragment matches is refused with the family's text.
    const std::uint32_t vs[] = {0xFFFE0101u, 0x0000FFFFu};
    const std::uint32_t vs20[] = {0xFFFE0200u, 0x0000FFFFu};
    const std::uint32_t ps[] = {0xFFFF0101u, 0x12345678u, 0x0000FFFFu};
    const std::size_t before = d.objects().size();
    EXPECT_NE(d.create_vertex_shader(vs), 0u);
    EXPECT_EQ(d.objects().size(), before + 1);
    EXPECT_EQ(d.create_vertex_shader(vs20), 0u);
    EXPECT_EQ(d.create_pixel_shader(ps), 0u);
    EXPECT_EQ(d.objects().size(), before + 1);
    ASSERT_EQ(d.errors().size(), 2u);
    EXPECT_EQ(d.errors()[0], "vertex shader is not made of EXE blobs");
    EXPECT_EQ(d.errors()[1], "pixel shader is not made of EXE blobs");
}

TEST(SoftResources, CreatedTextureLevels) {
    struct Case {
        const char* what;
        bool cube;
        std::uint32_t width, height, levels, format;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // empty: refused
    };
    const Case cases[] = {
        {"256 x 64, full chain", false, 256, 64, 0, 21,
         {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {"2 levels of R5G6B5", false, 8, 2, 2, 23, {{8, 2}, {4, 1}}},
        {"the whole chain asked by number", false, 4, 4, 3, 22, {{4, 4}, {2, 2}, {1, 1}}},
        {"one more than the chain", false, 4, 4, 4, 22, {}},
        {"33 levels", false, 4, 4, 33, 22, {}},
        {"0xFFFFFFFF levels", false, 0x80000000u, 1, 0xFFFFFFFFu, 22, {}},
        {"format 20", false, 4, 4, 1, 20, {}},
        {"width 0", false, 0, 4, 1, 21, {}},
        {"height 0", false, 4, 0, 1, 21, {}},
        {"cube", true, 4, 4, 0, 75, {{4, 4}, {2, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d(8, 8);
        const std::uint32_t t = c.cube ? d.create_cube_texture(c.width, c.levels, 0, c.format, 0)
                                       : d.create_texture(c.width, c.height, c.levels, 0, c.format, 0);
        if (c.sizes.empty()) {
            EXPECT_EQ(t, 0u);
            EXPECT_TRUE(d.objects().empty());
            continue;
        }
        ASSERT_NE(t, 0u);
        const Device::Object& o = *d.object(t);
        EXPECT_EQ(o.format, c.format);
        EXPECT_EQ(o.texture.format, 3u);
        EXPECT_EQ(o.texture.level_count, c.sizes.size());
        ASSERT_EQ(o.rgba.size(), c.cube ? 6u : 1u);
        for (std::size_t l = 0; l < c.sizes.size(); ++l) {
            std::uint32_t w = 0, h = 0;
            EXPECT_TRUE(d.texture_level_size(t, static_cast<std::uint32_t>(l), w, h));
            EXPECT_EQ(std::make_pair(w, h), c.sizes[l]);
            EXPECT_EQ(o.rgba.back()[l].size(), std::size_t{w} * h * 4);
        }
        std::uint32_t w = 9, h = 9;
        EXPECT_FALSE(d.texture_level_size(t, static_cast<std::uint32_t>(c.sizes.size()), w, h));
        EXPECT_EQ(w + h, 0u);
        // Plain textures give surfaces through get_surface_level, cubes
        // through get_cube_map_surface.
        if (c.cube) {
            EXPECT_EQ(d.get_surface_level(t, 0), 0u);
            const std::uint32_t s = d.get_cube_map_surface(t, 5, 1);
            ASSERT_NE(s, 0u);
            EXPECT_EQ(d.object(s)->width, 2u);
            EXPECT_EQ(d.get_cube_map_surface(t, 6, 0), 0u);
        } else {
            EXPECT_EQ(d.get_cube_map_surface(t, 0, 0), 0u);
            EXPECT_NE(d.get_surface_level(t, 0), 0u);
        }
    }
}

TEST(SoftResources, SurfaceCacheCounts) {
    Device d(8, 8);
    const std::uint32_t t = d.create_texture(16, 16, 0, 0, 21, 0);
    const std::uint32_t s = d.get_surface_level(t, 1);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(refs(d, t), 2u);
    EXPECT_EQ(d.get_surface_level(t, 1), s);
    EXPECT_EQ(refs(d, s), 2u);
    EXPECT_EQ(refs(d, t), 2u);  // one reference per surface, not per request
    EXPECT_EQ(d.surface_cache().size(), 1u);
    EXPECT_EQ(d.object(s)->width, 8u);
    EXPECT_EQ(d.object(s)->bytes.size(), 8u * 8 * 4);
    std::uint32_t pitch = 0;
    EXPECT_EQ(d.lock_rect(s, pitch), d.object(s)->bytes.data());
    EXPECT_EQ(pitch, 32u);
    EXPECT_EQ(d.get_surface_level(t, 5), 0u);  // no such level
    d.release(s);
    d.release(s);
    EXPECT_TRUE(d.surface_cache().empty());
    EXPECT_EQ(refs(d, t), 1u);
    EXPECT_EQ(d.lock_rect(s, pitch), nullptr);
    EXPECT_EQ(pitch, 0u);
    // A new request makes a new surface under a new handle.
    const std::uint32_t again = d.get_surface_level(t, 1);
    EXPECT_GT(again, s);
    // Releasing the texture's own reference first: the last surface takes
    // the texture with it.
    d.release(t);
    EXPECT_EQ(refs(d, t), 1u);
    d.release(again);
    EXPECT_EQ(d.object(t)->kind, Device::kDead);
    EXPECT_EQ(d.live_objects(), 0u);
}

// The cache key gives face and level 8 bits each: a face or level of 256
// or more names another surface's key and must be refused before the
// cache is looked at.
TEST(SoftResources, OutOfRangeSurfacesNeverFindAnotherInTheCache) {
    Device d(8, 8);
    const std::uint32_t cube = d.create_cube_texture(4, 1, 0, 21, 0);
    const std::uint32_t plain = d.create_texture(4, 4, 1, 0, 21, 0);
    ASSERT_EQ(plain, cube + 1);
    const std::uint32_t face1 = d.get_cube_map_surface(cube, 1, 0);    // key cube << 16 | 1 << 8
    const std::uint32_t next = d.get_surface_level(plain, 0);          // key (cube + 1) << 16
    ASSERT_NE(face1, 0u);
    ASSERT_NE(next, 0u);
    const struct {
        const char* name;
        std::uint32_t face, level;
    } cases[] = {{"level 256 as face 1", 0, 256}, {"face 256 as the next texture", 256, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.get_cube_map_surface(cube, c.face, c.level), 0u);
    }
    EXPECT_EQ(refs(d, face1), 1u);
    EXPECT_EQ(refs(d, next), 1u);
    EXPECT_EQ(d.surface_cache().size(), 2u);
}

TEST(SoftResources, TexturesFromFiles) {
    Device d(8, 8);
    velora::test_support::DdsHeader header;
    header.width = 4;
    header.height = 2;
    header.mip_count = 3;
    const auto file = velora::test_support::write_dds_levels(header);
    PcTextureFileRequest request;
    request.data = file.data();
    request.size = static_cast<std::uint32_t>(file.size());
    const std::uint32_t t = d.create_texture_from_file(request);
    ASSERT_NE(t, 0u);
    const Device::Object& o = *d.object(t);
    EXPECT_EQ(o.format, 0u);
    ASSERT_EQ(o.rgba.size(), 1u);
    ASSERT_EQ(o.rgba[0].size(), 3u);
    EXPECT_EQ(o.rgba[0][0][0], 2);  // B G R A bytes 0 1 2 3 read as R G B A 2 1 0 255
    EXPECT_EQ(o.rgba[0][0][3], 255);
    EXPECT_EQ(o.rgba[0][2].size(), 4u);
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(d.texture_level_size(t, 1, w, h));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    // No surfaces of a texture loaded from a file.
    EXPECT_EQ(d.get_surface_level(t, 0), 0u);

    request.size = 100;
    EXPECT_EQ(d.create_texture_from_file(request), 0u);
    ASSERT_EQ(d.errors().size(), 1u);
    EXPECT_EQ(d.errors()[0], "not a DDS file");
    EXPECT_EQ(d.objects().size(), 1u);
}

TEST(SoftResources, UnlockRectConvertsIntoTheLevel) {
    struct Case {
        const char* what;
        std::uint32_t format;
        std::vector<std::uint8_t> pixel;
        std::vector<std::uint8_t> rgba;
    };
    const Case cases[] = {
        {"R5G6B5 0xFFFF", 23, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"R5G6B5 0x0821", 23, {0x21, 0x08}, {8, 4, 8, 255}},
        {"R5G6B5 0xF800", 23, {0x00, 0xF8}, {255, 0, 0, 255}},
        {"X8R8G8B8", 22, {1, 2, 3, 4}, {3, 2, 1, 255}},
        {"A8R8G8B8", 21, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"D24S8", 75, {5, 6, 7, 8}, {7, 6, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d(8, 8);
        const std::uint32_t t = d.create_texture(2, 1, 1, 0, c.format, 0);
        const std::uint32_t s = d.get_surface_level(t, 0);
        std::uint32_t pitch = 0;
        auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(s, pitch));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(pitch, 2 * c.pixel.size());
        std::memcpy(bytes + c.pixel.size(), c.pixel.data(), c.pixel.size());  // pixel 1
        d.unlock_rect(s);
        const auto& level = d.object(t)->rgba[0][0];
        EXPECT_EQ(std::vector<std::uint8_t>(level.begin() + 4, level.end()), c.rgba);
    }
}

TEST(SoftResources, UnlockRectOfTheBoundTargetConvertsNothing) {
    Device d(8, 8);
    const std::uint32_t t = d.create_texture(4, 4, 1, 0, 23, 0);
    const std::uint32_t s = d.get_surface_level(t, 0);
    std::uint32_t pitch = 0;
    std::memset(d.lock_rect(s, pitch), 0xFF, 4 * 4 * 2);
    d.set_render_target(0, s);
    d.clear(1, 0x11223344u, 1.0f, 0);
    d.unlock_rect(s);  // the level's array is the device's colour buffer now
    EXPECT_TRUE(d.object(t)->rgba[0][0].empty());
    d.set_render_target(0, Device::kOwnColour);
    const auto& level = d.object(t)->rgba[0][0];
    ASSERT_EQ(level.size(), 64u);
    EXPECT_EQ((std::vector<std::uint8_t>(level.begin(), level.begin() + 4)),
              (std::vector<std::uint8_t>{0x22, 0x33, 0x44, 0x11}));
    d.unlock_rect(s);  // unbound: the upload area converts again
    EXPECT_EQ(d.object(t)->rgba[0][0][0], 255);
}

// A size whose bytes do not fit in 64 bits is refused before anything is
// allocated; a handle of no object or of the wrong kind answers nothing
// and changes nothing.
TEST(SoftResources, ImpossibleSizesAndHandlesOfTheWrongKind) {
    Device d(8, 8);
    EXPECT_EQ(d.create_texture(0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0, 21, 0), 0u);
    EXPECT_EQ(d.create_depth_stencil_surface(0xFFFFFFFFu, 0xFFFFFFFFu, 75, 0, 0, 0), 0u);
    // Sizes whose bytes just fit in 64 bits (2^64 - 4), which no allocation
    // holds: refused, not thrown, and nothing is added.
    EXPECT_NO_THROW(EXPECT_EQ(d.create_texture(0x7FFFFFFFu, 0x80000001u, 1, 0, 21, 0), 0u));
    EXPECT_NO_THROW(EXPECT_EQ(d.create_cube_texture(0x7FFFFFFFu, 1, 0, 21, 0), 0u));
    EXPECT_NO_THROW(EXPECT_EQ(d.create_depth_stencil_surface(0x7FFFFFFFu, 0x80000001u, 75, 0, 0, 0), 0u));
    EXPECT_TRUE(d.objects().empty());
    const std::uint32_t texture = d.create_texture(4, 2, 1, 0, 21, 0);
    const std::uint32_t depth = d.create_depth_stencil_surface(4, 4, 75, 0, 0, 0);
    ASSERT_NE(texture, 0u);
    ASSERT_NE(depth, 0u);
    const std::uint32_t past = depth + 100;
    for (const std::uint32_t handle : {0u, past, depth}) {
        SCOPED_TRACE(handle);
        std::uint32_t w = 9, h = 9;
        EXPECT_FALSE(d.texture_level_size(handle, 0, w, h));
        EXPECT_EQ(w, 0u);
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(d.get_surface_level(handle, 0), 0u);
        EXPECT_EQ(d.get_cube_map_surface(handle, 0, 0), 0u);
    }
    // A flat texture has no cube faces.
    EXPECT_EQ(d.get_cube_map_surface(texture, 0, 0), 0u);
    for (const std::uint32_t handle : {0u, past, texture}) {
        SCOPED_TRACE(handle);
        std::uint32_t pitch = 9;
        EXPECT_EQ(d.lock_rect(handle, pitch), nullptr);
        EXPECT_EQ(pitch, 0u);
        d.unlock_rect(handle);
    }
    // A depth surface has no level to convert into.
    std::uint32_t pitch = 0;
    auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(depth, pitch));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(pitch, 16u);
    std::memset(bytes, 0x7F, 64);
    d.unlock_rect(depth);
    EXPECT_EQ(d.object(texture)->rgba[0][0], std::vector<std::uint8_t>(4 * 2 * 4, 0));
    EXPECT_EQ(refs(d, texture), 1u);
    EXPECT_EQ(refs(d, depth), 1u);
}

TEST(SoftResources, DepthStencilSurfaces) {
    Device d(8, 8);
    struct Case {
        std::uint32_t format;
        std::uint64_t bytes;  // 0: refused
    };
    for (const Case& c : {Case{75, 16 * 8 * 4}, Case{23, 16 * 8 * 2}, Case{80, 0}, Case{20, 0}}) {
        SCOPED_TRACE(c.format);
        const std::uint32_t s = d.create_depth_stencil_surface(16, 8, c.format, 0, 0, 0);
        if (c.bytes == 0) {
            EXPECT_EQ(s, 0u);
            continue;
        }
        ASSERT_NE(s, 0u);
        EXPECT_EQ(d.object(s)->bytes.size(), c.bytes);
        EXPECT_EQ(d.object(s)->parent, 0u);
        EXPECT_TRUE(d.object(s)->depth.empty());
    }
}

TEST(SoftResources, OcclusionQueries) {
    Device d(8, 8);
    const std::uint32_t q0 = d.create_occlusion_query();
    const std::uint32_t q1 = d.create_occlusion_query();
    EXPECT_EQ(q0, 0xB0001000u);
    EXPECT_EQ(q1, 0xB0001001u);
    std::uint32_t value = 7;
    EXPECT_EQ(d.query_get_data(q0, value), 0u);  // never begun: ready, 0
    EXPECT_EQ(value, 0u);
    d.query_issue(q0, 2);
    d.query_issue(q0, 2);  // begun twice: still one active query
    EXPECT_EQ(d.active_queries(), 1);
    value = 7;
    EXPECT_EQ(d.query_get_data(q0, value), 1u);
    EXPECT_EQ(value, 0u);
    d.query_issue(q1, 1);  // end alone on an inactive query
    EXPECT_EQ(d.active_queries(), 1);
    EXPECT_EQ(d.queries()[1].active, 0);
    d.query_issue(q0, 1);
    EXPECT_EQ(d.active_queries(), 0);
    EXPECT_EQ(d.query_get_data(q0, value), 0u);
    d.query_issue(q1, 3);  // begin and end at once
    EXPECT_EQ(d.query_get_data(q1, value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(d.active_queries(), 0);
    for (std::uint32_t bad : {0xB0000FFFu, 0xB0001002u, 1u}) {
        value = 7;
        d.query_issue(bad, 2);
        EXPECT_EQ(d.query_get_data(bad, value), 1u);
        EXPECT_EQ(value, 0u);
    }
    EXPECT_EQ(d.active_queries(), 0);
}

}  // namespace
