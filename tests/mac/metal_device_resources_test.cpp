// The Metal mirrors of the software resources and the vertex arenas: when a
// mirror is made, refreshed and dropped, and where uploads land.
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "tests/support/thrown.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velora::mac {
namespace {
namespace VLR_UNITY_ID {

using test_support::thrown;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint32_t kArgb = 21;
constexpr std::uint32_t kDepthFormat = 75;

struct MetalResources : ::testing::Test {
    MetalD3D9Device device{kWidth, kHeight, 1, 1};
    MetalD3D9Device::Impl& m = device.metal();
};

TEST_F(MetalResources, BufferIsUploadedAgainOnlyAfterASuccessfulLock) {
    const std::uint32_t buffer = device.create_vertex_buffer(64, 0, 0, 0);
    ASSERT_NE(buffer, 0u);
    const auto first = m.buffer(buffer);
    EXPECT_EQ(m.buffer(buffer), first);  // no lock: the same copy

    struct Step {
        std::uint32_t offset, size;
        bool uploads;  // the next use makes a new copy
    };
    // A lock beyond the buffer answers null and leaves the copy valid.
    for (const Step s : {Step{0, 16, true}, Step{60, 8, false}, Step{64, 0, true}, Step{65, 0, false}}) {
        const auto before = m.buffer(buffer);
        void* at = device.lock(buffer, s.offset, s.size, 0);
        EXPECT_EQ(at != nullptr, s.uploads) << s.offset;
        if (at != nullptr && s.size != 0) std::memset(at, 0x5A, s.size);
        const auto after = m.buffer(buffer);
        EXPECT_EQ(after != before, s.uploads) << s.offset;
        // Two draws after one lock upload once.
        EXPECT_EQ(m.buffer(buffer), after);
    }
    EXPECT_EQ(m.buffer(buffer)->contents()[0], 0x5A);

    for (const std::uint32_t bad : {0u, 0xB0000001u, buffer + 1}) {
        EXPECT_EQ(thrown<std::runtime_error>([&] { m.buffer(bad); }), "Invalid Metal geometry buffer") << bad;
    }
    // A live handle of a texture or of a depth surface (which holds bytes),
    // and a buffer of no bytes, are no geometry.
    const std::uint32_t texture = device.create_texture(4, 4, 1, 0, kArgb, 0);
    const std::uint32_t depth = device.create_depth_stencil_surface(8, 8, kDepthFormat, 0, 0, 0);
    ASSERT_NE(texture, 0u);
    ASSERT_NE(depth, 0u);
    EXPECT_EQ(thrown<std::runtime_error>([&] { m.buffer(texture); }), "Invalid Metal geometry buffer");
    EXPECT_EQ(thrown<std::runtime_error>([&] { m.buffer(depth); }), "Invalid Metal geometry buffer");
    const std::uint32_t empty = device.create_vertex_buffer(0, 0, 0, 0);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(thrown<std::runtime_error>([&] { m.buffer(empty); }), "Invalid Metal geometry buffer");
}

TEST_F(MetalResources, VertexUploadsAreRoundedAndFillArenasInTurn) {
    std::vector<std::uint8_t> bytes(5u << 20, 0x11);
    struct Upload {
        std::size_t length;
        std::uint32_t arena;
        std::uint64_t offset;
    };
    // 100 bytes take 256; a 5 MiB upload that does not fit the rest of the
    // first arena opens a second one of exactly its size; the next upload
    // that does not fit opens a third, of the 4 MiB minimum.
    const Upload plan[] = {{100, 0, 0}, {1, 0, 256}, {256, 0, 512}, {257, 0, 768},
                           {5u << 20, 1, 0}, {16, 2, 0}, {0, 2, 256}};
    for (const Upload& u : plan) {
        std::uint64_t offset = 99;
        const auto arena = m.upload_vertices(bytes.data(), u.length, offset);
        EXPECT_EQ(m.arena_index, u.arena) << u.length;
        EXPECT_EQ(offset, u.offset) << u.length;
        EXPECT_EQ(arena, m.arenas[u.arena]);
    }
    ASSERT_EQ(m.arenas.size(), 3u);
    EXPECT_EQ(m.arenas[0]->length(), 0x400000u);
    EXPECT_EQ(m.arenas[1]->length(), 5242880u);
    EXPECT_EQ(m.arenas[2]->length(), 0x400000u);
    EXPECT_EQ(m.arenas[1]->contents()[5242879], 0x11);

    // A new command buffer starts from the first arena again, and an upload
    // that overflows it goes to offset 0 of the arena made earlier.
    device.begin_frame();
    EXPECT_EQ(m.arena_index, 0u);
    EXPECT_EQ(m.arena_offset, 0u);
    std::uint64_t offset = 0;
    m.upload_vertices(bytes.data(), 0x300000, offset);
    const auto second = m.arenas[1];
    m.upload_vertices(bytes.data(), 0x200000, offset);
    EXPECT_EQ(m.arena_index, 1u);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(m.arenas[1], second);

    // An upload larger than the next arena made earlier grows that one to
    // its size rather than adding another.
    device.begin_frame();
    std::vector<std::uint8_t> larger(6u << 20, 0x22);
    m.upload_vertices(larger.data(), larger.size(), offset);
    EXPECT_EQ(m.arena_index, 1u);
    EXPECT_EQ(offset, 0u);
    ASSERT_EQ(m.arenas.size(), 3u);
    EXPECT_NE(m.arenas[1], second);
    EXPECT_EQ(m.arenas[1]->length(), 6u << 20);
    EXPECT_EQ(m.arenas[1]->contents()[(6u << 20) - 1], 0x22);
}

TEST(MetalDeviceArena, FirstUploadOfFiveMebibytesMakesAnArenaOfThatSize) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    std::vector<std::uint8_t> bytes(5u << 20, 1);
    std::uint64_t offset = 1;
    device.metal().upload_vertices(bytes.data(), bytes.size(), offset);
    EXPECT_EQ(offset, 0u);
    ASSERT_EQ(device.metal().arenas.size(), 1u);
    EXPECT_EQ(device.metal().arenas[0]->length(), 5242880u);
}

std::array<std::uint8_t, 4> texel(const metal::Texture& t, std::uint32_t level, std::uint32_t x, std::uint32_t y) {
    std::array<std::uint8_t, 4> out{};
    EXPECT_TRUE(t.get_bytes(out.data(), 4, {{x, y}, {1, 1}}, level, 0));
    return out;
}

// Writes one A8R8G8B8 colour over a whole surface through its lock.
void fill_surface(MetalD3D9Device& device, std::uint32_t surface, std::uint32_t argb, std::uint32_t pixels) {
    std::uint32_t pitch = 0;
    auto* bytes = static_cast<std::uint8_t*>(device.lock_rect(surface, pitch));
    ASSERT_NE(bytes, nullptr);
    for (std::uint32_t i = 0; i < pixels; ++i) std::memcpy(bytes + 4 * i, &argb, 4);
}

TEST_F(MetalResources, TextureMirrorTakesEachUnlockedLevel) {
    const std::uint32_t texture = device.create_texture(8, 4, 2, 0, kArgb, 0);
    ASSERT_NE(texture, 0u);
    const auto mirror = m.texture(texture);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(m.texture(texture), mirror);
    EXPECT_EQ(mirror->width(), 8u);
    EXPECT_EQ(mirror->mipmap_level_count(), 2u);

    const std::uint32_t level1 = device.get_surface_level(texture, 1);
    fill_surface(device, level1, 0xFF336699u, 4 * 2);
    // Unlocking finishes the command buffer in progress first.
    device.begin_frame();
    device.unlock_rect(level1);
    EXPECT_EQ(m.command_buffer, nullptr);
    EXPECT_EQ(texel(*mirror, 1, 3, 1), (std::array<std::uint8_t, 4>{0x33, 0x66, 0x99, 0xFF}));
    EXPECT_EQ(texel(*mirror, 0, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    // Not a texture: no mirror.
    for (const std::uint32_t none : {0u, level1, texture + 100, 0xB0000001u})
        EXPECT_EQ(m.texture(none), nullptr) << none;
}

TEST_F(MetalResources, UnlockOfTheBoundColourLevelUploadsNothing) {
    const std::uint32_t texture = device.create_texture(16, 16, 1, 0, kArgb, 0);
    const std::uint32_t surface = device.get_surface_level(texture, 0);
    const auto mirror = m.texture(texture);
    device.begin_frame();
    device.set_render_target(0, surface);
    device.clear(1, 0xFF00FF00u, 1.0f, 0);
    fill_surface(device, surface, 0xFFFF0000u, 16 * 16);
    // The level's pixels are lent to the device while it is the target:
    // what the clear drew into the mirror stays.
    device.unlock_rect(surface);
    EXPECT_EQ(texel(*mirror, 0, 7, 7), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    device.set_render_target(0, platform::PcSoftD3D9Device::kOwnColour);
}

TEST_F(MetalResources, ReleaseDropsTheMirrorsOfDeadEntriesOnly) {
    const std::uint32_t texture = device.create_texture(4, 4, 1, 0, kArgb, 0);
    const std::uint32_t buffer = device.create_vertex_buffer(32, 0, 0, 0);
    const std::uint32_t depth = device.create_depth_stencil_surface(kWidth, kHeight, kDepthFormat, 0, 0, 0);
    ASSERT_NE(m.texture(texture), nullptr);
    m.buffer(buffer);
    ASSERT_NE(m.depth(depth), nullptr);

    device.set_texture(0, texture);  // a second reference
    device.release(texture);
    EXPECT_EQ(m.textures.count(texture), 1u);
    device.set_texture(0, 0);  // the last one
    EXPECT_EQ(m.textures.count(texture), 0u);

    device.release(buffer);
    EXPECT_EQ(m.buffers.count(buffer), 0u);
    EXPECT_EQ(m.depth_surfaces.count(depth), 1u);
    device.release(depth);
    EXPECT_EQ(m.depth_surfaces.count(depth), 0u);
}

TEST_F(MetalResources, DepthOfTheOwnHandleIsTheBackBuffersDepth) {
    EXPECT_EQ(m.depth(0), nullptr);
    EXPECT_EQ(m.depth(platform::PcSoftD3D9Device::kOwnDepth), m.depth_target);
    EXPECT_TRUE(m.depth_surfaces.empty());
    const std::uint32_t depth = device.create_depth_stencil_surface(32, 16, kDepthFormat, 0, 0, 0);
    const auto made = m.depth(depth);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width(), 32u);
    EXPECT_EQ(made->pixel_format(), metal::PixelFormat::Depth32Float_Stencil8);
    EXPECT_EQ(m.depth(depth), made);

    const std::uint32_t texture = device.create_texture(4, 4, 1, 0, kArgb, 0);
    const std::uint32_t colour_surface = device.get_surface_level(texture, 0);
    for (const std::uint32_t bad : {texture, colour_surface, depth + 50})
        EXPECT_EQ(thrown<std::runtime_error>([&] { m.depth(bad); }), "Invalid Metal depth surface") << bad;
}

TEST_F(MetalResources, PassIntoASmallerDepthSurfaceIsRefused) {
    const std::uint32_t depth = device.create_depth_stencil_surface(32, 16, kDepthFormat, 0, 0, 0);
    device.set_depth_stencil_surface(depth);
    device.begin_frame();
    EXPECT_EQ(thrown<std::runtime_error>([&] { device.clear(3, 0, 1.0f, 0); }),
              "Metal depth attachment smaller than target");
    // A texture level of 16 x 16 fits it.
    const std::uint32_t texture = device.create_texture(16, 16, 1, 0, kArgb, 0);
    device.set_render_target(0, device.get_surface_level(texture, 0));
    EXPECT_EQ(thrown<std::runtime_error>([&] { device.clear(3, 0, 1.0f, 0); }), "<no exception>");
}

// The depth surface must cover the back buffer's width and its height.
TEST(MetalDeviceDepth, DepthSurfaceOneShortInEitherDirectionIsRefused) {
    struct Case {
        std::uint32_t width, height;
        const char* error;
    };
    for (const Case c : {Case{kWidth, kHeight - 1, "Metal depth attachment smaller than target"},
                         Case{kWidth - 1, kHeight, "Metal depth attachment smaller than target"},
                         Case{kWidth, kHeight, "<no exception>"}}) {
        MetalD3D9Device device(kWidth, kHeight, 1, 1);
        const std::uint32_t depth = device.create_depth_stencil_surface(c.width, c.height, kDepthFormat, 0, 0, 0);
        ASSERT_NE(depth, 0u);
        device.set_depth_stencil_surface(depth);
        device.begin_frame();
        EXPECT_EQ(thrown<std::runtime_error>([&] { device.clear(3, 0, 1.0f, 0); }), c.error)
            << c.width << " x " << c.height;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::mac
