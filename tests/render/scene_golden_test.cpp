// A textured cube drawn by the scene renderer on the software device: the
// bank loaded, the object walked by 0x405360 and flushed by 0x4052C0, with
// a vertex shader linked from the image's fragments and a ps_1_1 program
// compiled from its fragment tables. The image is kept as a golden RGBA
// file.
#include "bridge/d3dx_math.h"
#include "d3d9/golden_compare.h"
#include "d3d9/pc_soft_device.h"
#include "d3d9/shader_words.h"
#include "render/pc_scene_renderer.h"
#include "support/dds_writer.h"
#include "support/pmt_bank_writer.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace velora::platform;
using namespace velora::test_support::shader_words;
using velora::test_support::SyntheticImage;

constexpr std::uint32_t kWidth = 64, kHeight = 48;

void put_blob(SyntheticImage& image, std::uint32_t address, std::uint32_t version,
              const std::vector<std::uint32_t>& body) {
    image.put32(address, version);
    for (std::size_t i = 0; i < body.size(); ++i) image.put32(address + 4 + 4 * static_cast<std::uint32_t>(i), body[i]);
    image.put32(address + 4 + 4 * static_cast<std::uint32_t>(body.size()), kPcShaderEnd);
}

std::vector<std::uint32_t> short_body(std::uint32_t version, std::uint32_t id) {
    for (const Body& b : short_bodies())
        if (b.version == version && b.id == id) return b.words;
    return {};
}

// The blobs, at their own addresses, and the tables that point at them.
void place_cube_words(SyntheticImage& image) {
    const std::uint32_t empty = 0x621650;  // a blob of no words
    put_blob(image, empty, kPcVs11, {});
    put_blob(image, 0x621648, kPcVs11, {});  // the linker's closing fragment
    put_blob(image, 0x621268, kPcVs11, {op(DCL), 0x80000000u, d(kInput, 0)});
    put_blob(image, 0x62127C, kPcVs11, {op(DCL), 0x80000005u, d(kInput, 5)});
    put_blob(image, 0x61F64C, kPcVs11, short_body(kPcVs11, 0));
    put_blob(image, 0x61FAB8, kPcVs11, short_body(kPcVs11, 11));
    put_blob(image, 0x6210E8, kPcVs11, short_body(kPcVs11, 26));
    // Linker key 0x200: position, no colour or light fragments, texture
    // coordinate set 1 from the vertex, passed on untransformed.
    for (std::uint32_t at = 0x73F004; at < 0x73F110; at += 4) image.put32(at, empty);
    image.put32(0x73F004, 0x61F64C);
    image.put32(0x73F008, 0x621268);
    image.put32(0x73F070, 0x61FAB8);
    image.put32(0x73F074, 0x62127C);
    image.put32(0x73F100, 0x6210E8);
    // Pixel program: the prologue's constant, the texture fragment for a
    // texture on stage 0, and an epilogue of no-operations.
    image.put32(0x740C9C, 0);
    put_blob(image, 0x61E9C4, kPcPs11, {op(DEF), d(kConst, 0), 0, 0, 0, 0});
    put_blob(image, 0x61EB50, kPcPs11, {op(TEX), d(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 0)});
    put_blob(image, 0x61EDC4, kPcPs11, std::vector<std::uint32_t>(7, 0));
    image.put32(0x61F560, 1);
    image.put32(0x61F560 + 8, 0x61EB50);
}

std::vector<std::uint8_t> cube_bank() {
    velora::test_support::PmtObjectPlan cube = velora::test_support::pmt_node_chain_object(1);
    cube.nodes[0].flags = 0x1;
    cube.nodes[0].radius = 1.8f;
    cube.nodes[0].meshes = {0, -1, -1, -1};
    velora::test_support::PmtPartPlan part;
    std::vector<std::uint8_t> vertices;
    auto put = [&](float f) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        vertices.insert(vertices.end(), b, b + 4);
    };
    for (std::uint32_t i = 0; i < 8; ++i) {
        put(i & 1 ? 1.0f : -1.0f);
        put(i & 2 ? 1.0f : -1.0f);
        put(i & 4 ? 1.0f : -1.0f);
        put(static_cast<float>(i & 1));
        put(static_cast<float>(((i >> 1) ^ (i >> 2)) & 1));
    }
    part.streams = {vertices};
    part.indices = {3, 2, 7, 6, 4, 2, 0, 3, 1, 7, 5, 4, 1, 0};
    cube.parts.push_back(part);
    cube.meshes = {{0, 1}};
    cube.batches = {{0, 0, 0, 1, 0}};
    cube.draw_calls = {{0, 0, 0}};
    cube.index_ranges = {{5, 0, 12}};
    std::array<std::uint8_t, 88> material{};
    material[4] = 0x2;  // no culling
    for (int layer = 1; layer < 3; ++layer)
        for (int b = 0; b < 4; ++b) material[8 + 20 * layer + 16 + b] = 0xFF;
    cube.materials = {material};
    cube.colour_materials.resize(1);
    velora::test_support::PmtBankPlan plan;
    plan.objects.push_back(cube);
    velora::test_support::DdsHeader header;
    header.width = header.height = 4;
    std::vector<std::uint8_t> texels;
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const bool odd = ((x + y) & 1) != 0;
            const std::uint8_t bgra[4] = {static_cast<std::uint8_t>(odd ? 0xF0 : 0x30),
                                          static_cast<std::uint8_t>(odd ? 0xE0 : 0x90),
                                          static_cast<std::uint8_t>(odd ? 0x40 : 0xD0), 0xFF};
            texels.insert(texels.end(), bgra, bgra + 4);
        }
    plan.textures.push_back(velora::test_support::write_dds(header, texels));
    return velora::test_support::write_pmt(plan);
}

TEST(SceneGolden, TexturedCube) {
    SyntheticImage image;
    place_cube_words(image);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                               velora::test_support::synthetic_identity(image.bytes),
                                                               &error))
        << error;
    PcSoftD3D9Device device(kWidth, kHeight);
    const std::uint32_t viewport[6] = {0, 0, kWidth, kHeight, 0, 0x3F800000u};
    device.set_viewport(viewport);
    PcSceneRenderer renderer(device);
    ASSERT_EQ(renderer.init_result, 0u);
    ASSERT_TRUE(renderer.load_bank(1, cube_bank(), error)) << error;

    std::array<float, 16> projection{}, view{};
    velora::driving::pc_d3dx_perspective_fov_rh(velora::driving::Bytes(projection.data(), 64), 1.0f, 4.0f / 3.0f, 1.0f,
                                                100.0f);
    velora::driving::pc_d3dx_look_at_rh(velora::driving::Bytes(view.data(), 64), {2.5f, 2.0f, 3.0f}, {0, 0, 0},
                                        {0, 1, 0});
    render_set_matrix_410f90(*renderer.flush_context, projection, 1);
    render_set_matrix_410f90(*renderer.flush_context, view, 0);
    // The world after the camera, as the game's camera sets it.
    render_set_matrix_410f90(*renderer.flush_context, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 6);
    renderer.render_view.view = view;
    renderer.render_view.projection[3] = projection[5];
    renderer.render_view.near_distance = 1.0f;
    renderer.render_view.far_distance = 100.0f;

    device.clear(1 | 2, 0xFF102030u, 1.0f, 0);
    // Immediate mode: the walk queues the cube and its flush owner draws it.
    render_object_405360(*renderer.render_context, 0x10000, 1, {}, 0, 0, 0);
    EXPECT_EQ(renderer.opaque_queue.count, 0u);
    EXPECT_TRUE(device.errors().empty()) << device.errors().front();
    EXPECT_EQ(device.triangles(), 12u);
    velora::test_support::compare_with_golden_image("scene_cube", device.colour_buffer(), kWidth, kHeight);
}

}  // namespace
