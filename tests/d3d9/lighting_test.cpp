// Fixed-function lighting of one vertex and the indexed draw from caller
// memory that lights its vertices and hands them on, pre-lit.
#include "d3d9/pc_soft_device.h"
#include "minimal_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

using velora::platform::PcLight;
using velora::test_support::RecordingDevice;

void set_light(RecordingDevice& d, std::uint32_t index, const PcLight& light) {
    std::uint32_t words[26];
    std::memcpy(words, &light, sizeof words);
    d.set_light(index, words);
    d.light_enable(index, 1);
}

PcLight light_of(std::uint32_t type) {
    PcLight l{};
    l.type = type;
    l.range = 1000.0f;
    l.attenuation0 = 1.0f;
    return l;
}

// Material: ambient white, everything else 0, power p.
void ambient_material(RecordingDevice& d, float power = 0.0f) {
    float m[17] = {};
    m[4] = m[5] = m[6] = m[7] = 1.0f;
    m[16] = power;
    d.set_material(m);
}

struct Lit {
    float diffuse[4];
    float specular[4];
};

Lit light_vertex(const RecordingDevice& d, const float position[3], const float normal[3]) {
    Lit out{};
    d.ffp_light(position, normal, nullptr, nullptr, out.diffuse, out.specular);
    return out;
}

TEST(FixedFunctionLighting, PointLightBeyondItsRangeAddsNothingNotEvenAmbient) {
    struct Case {
        float range;
        float red;
    };
    const Case cases[] = {{5.0f, 0.0f}, {10.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        RecordingDevice d;
        ambient_material(d);
        PcLight light = light_of(1);
        light.ambient[0] = 1.0f;
        light.diffuse[0] = 1.0f;
        light.range = c.range;
        set_light(d, 0, light);
        const float position[3] = {0, 0, 10}, normal[3] = {0, 0, -1};
        const Lit lit = light_vertex(d, position, normal);
        EXPECT_EQ(lit.diffuse[0], c.red);
        EXPECT_EQ(lit.specular[3], 1.0f);
    }
}

TEST(FixedFunctionLighting, SpotConeEdges) {
    // Spot at the origin along +z, inner cone 1 rad, outer 2 rad; only its
    // ambient term lights the vertex, so the red channel is the spot factor.
    const double ct = std::cos(0.5), cp = std::cos(1.0);
    struct Case {
        const char* what;
        float x, z, falloff;
        double factor;
    };
    const Case cases[] = {
        {"on the axis", 0, 5, 1, 1.0},
        {"inside the inner cone", 1, 4, 1, 1.0},
        {"between the cones", 3, 4, 1, (0.8 - cp) / (ct - cp)},
        {"between the cones, falloff 2", 3, 4, 2, std::pow((0.8 - cp) / (ct - cp), 2.0)},
        {"at a right angle", 5, 0, 1, 0.0},
        {"behind", 0, -5, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice d;
        ambient_material(d);
        PcLight light = light_of(2);
        light.ambient[0] = 1.0f;
        light.direction[2] = 1.0f;
        light.theta = 1.0f;
        light.phi = 2.0f;
        light.falloff = c.falloff;
        set_light(d, 0, light);
        const float position[3] = {c.x, 0, c.z}, normal[3] = {0, 0, -1};
        EXPECT_NEAR(light_vertex(d, position, normal).diffuse[0], c.factor, 1e-6);
    }
}

TEST(FixedFunctionLighting, SpecularViewVector) {
    // A directional light along the eye axis on a surface facing the eye,
    // the vertex off to the side: without the local viewer the half vector
    // is the normal itself and the highlight is full.
    struct Case {
        std::uint32_t local_viewer;
        bool full;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.local_viewer);
        RecordingDevice d;
        float m[17] = {};
        m[8] = m[9] = m[10] = 1.0f;  // specular white
        m[16] = 50.0f;
        d.set_material(m);
        d.set_render_state(29, 1);
        d.set_render_state(142, c.local_viewer);
        PcLight light = light_of(3);
        light.direction[2] = 1.0f;
        light.specular[0] = light.specular[1] = light.specular[2] = 1.0f;
        set_light(d, 0, light);
        const float position[3] = {10, 0, 5}, normal[3] = {0, 0, -1};
        const Lit lit = light_vertex(d, position, normal);
        if (c.full)
            EXPECT_EQ(lit.specular[0], 1.0f);
        else
            EXPECT_LT(lit.specular[0], 0.5f);
        EXPECT_EQ(lit.diffuse[0], 0.0f);  // the material has no diffuse colour
    }
}

TEST(FixedFunctionLighting, MaterialSourcesAndGlobalAmbient) {
    // The diffuse material source 1 takes the vertex diffuse colour while
    // colour vertex is on; the global ambient scales the ambient source.
    RecordingDevice d;
    ambient_material(d);
    d.set_render_state(139, 0x00804020);  // ambient r 0x80, g 0x40, b 0x20
    const float position[3] = {0, 0, 1}, normal[3] = {0, 0, -1};
    const float vertex_diffuse[4] = {0.1f, 0.2f, 0.3f, 0.25f};
    float diffuse[4], specular[4];
    d.ffp_light(position, normal, vertex_diffuse, nullptr, diffuse, specular);
    EXPECT_EQ(diffuse[0], 128.0f / 255.0f);
    EXPECT_EQ(diffuse[1], 64.0f / 255.0f);
    EXPECT_EQ(diffuse[2], 32.0f / 255.0f);
    EXPECT_EQ(diffuse[3], 0.25f);  // alpha of the diffuse source: the vertex's
    d.set_render_state(141, 0);
    d.ffp_light(position, normal, vertex_diffuse, nullptr, diffuse, specular);
    EXPECT_EQ(diffuse[3], 0.0f);  // the material's diffuse alpha

    // Source 2 is the vertex specular colour, while colour vertex is on and
    // the vertex has one; else the material's (ambient white here).
    d.set_render_state(147, 2);
    const float vertex_specular[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    struct Row {
        const char* name;
        std::uint32_t colour_vertex;
        bool with_specular;
        float red, green, blue;
    };
    const Row rows[] = {
        {"the vertex's specular", 1, true, 0.5f * (128.0f / 255.0f), 0.25f * (64.0f / 255.0f), 32.0f / 255.0f},
        {"no vertex specular", 1, false, 128.0f / 255.0f, 64.0f / 255.0f, 32.0f / 255.0f},
        {"colour vertex off", 0, true, 128.0f / 255.0f, 64.0f / 255.0f, 32.0f / 255.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        d.set_render_state(141, r.colour_vertex);
        d.ffp_light(position, normal, vertex_diffuse, r.with_specular ? vertex_specular : nullptr, diffuse, specular);
        EXPECT_FLOAT_EQ(diffuse[0], r.red);
        EXPECT_FLOAT_EQ(diffuse[1], r.green);
        EXPECT_FLOAT_EQ(diffuse[2], r.blue);
    }
}

// Vertices of format 0x152: position, normal, diffuse, one texture pair.
struct LitVertex {
    float x, y, z, nx, ny, nz;
    std::uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(LitVertex) == 36);

struct OutVertex {
    float x, y, z;
    std::uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(OutVertex) == 28);

std::vector<OutVertex> out_vertices(const RecordingDevice::Draw& draw) {
    std::vector<OutVertex> out(draw.bytes.size() / sizeof(OutVertex));
    std::memcpy(out.data(), draw.bytes.data(), out.size() * sizeof(OutVertex));
    return out;
}

// The software device under a world of scale 2 moved by (1, 0, 0) and a
// view turned a quarter about y (x, y, z -> z, y, -x) and moved by (0, 0, 3):
// the vertex at the model origin sits at eye (0, 0, 2), its model normal
// (0, 0, -1) is eye (-2, 0, 0). Material diffuse (0.8, 0.4, 0.2, 0.6) and
// ambient 0.2; light diffuse (1, 0.5, 1), ambient 0.5, attenuation
// (0.5, 0.25, 0.25). Expected colours are worked by hand from those.
TEST(FixedFunctionLighting, TransformedLightsAttenuationAndNormalisedNormals) {
    struct Case {
        const char* what;
        std::uint32_t type;
        float where[3];  // world position (point) or direction (directional)
        float range;
        std::uint32_t normalize;
        float rgb[3];
    };
    const Case cases[] = {
        // Eye light (-2, 0, 2): d = 2, L = (-1, 0, 0), a = 0.5 + 0.5 + 1 = 2.
        {"point at distance 2, normals normalised", 1, {1, 0, -2}, 100, 1, {0.45f, 0.15f, 0.15f}},
        // The unnormalised eye normal is twice as long: N.L = 2.
        {"point at distance 2, normals as transformed", 1, {1, 0, -2}, 100, 0, {0.85f, 0.25f, 0.25f}},
        // d = 4, a = 0.5 + 1 + 4 = 5.5: (0.1 + 0.8, 0.1 + 0.2, 0.1 + 0.2) / 5.5.
        {"point at distance 4", 1, {1, 0, -4}, 100, 1, {0.9f / 5.5f, 0.3f / 5.5f, 0.3f / 5.5f}},
        {"point beyond its range", 1, {1, 0, -4}, 3, 1, {0, 0, 0}},
        // World direction (0, 0, 1) is eye (1, 0, 0): L = (-1, 0, 0), f = 1.
        {"directional towards the normal", 3, {0, 0, 1}, 0, 1, {0.9f, 0.3f, 0.3f}},
        {"directional from behind", 3, {0, 0, -1}, 0, 1, {0.1f, 0.1f, 0.1f}},
    };
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        velora::platform::PcSoftD3D9Device d(8, 8);
        d.set_transform(velora::platform::kPcTransformWorld, world);
        d.set_transform(velora::platform::kPcTransformView, view);
        float m[17] = {};
        m[0] = 0.8f;
        m[1] = 0.4f;
        m[2] = 0.2f;
        m[3] = 0.6f;
        m[4] = m[5] = m[6] = 0.2f;
        m[7] = 1.0f;
        d.set_material(m);
        d.set_render_state(143, c.normalize);
        PcLight light{};
        light.type = c.type;
        light.diffuse[0] = 1.0f;
        light.diffuse[1] = 0.5f;
        light.diffuse[2] = 1.0f;
        light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.5f;
        std::memcpy(c.type == 3 ? light.direction : light.position, c.where, sizeof c.where);
        light.range = c.range;
        light.attenuation0 = 0.5f;
        light.attenuation1 = 0.25f;
        light.attenuation2 = 0.25f;
        std::uint32_t words[26];
        std::memcpy(words, &light, sizeof words);
        d.set_light(0, words);
        d.light_enable(0, 1);
        const float position[3] = {0, 0, 0}, normal[3] = {0, 0, -1};
        float diffuse[4], specular[4];
        d.ffp_light(position, normal, nullptr, nullptr, diffuse, specular);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(diffuse[k], c.rgb[k], 1e-6f) << k;
        EXPECT_EQ(diffuse[3], 0.6f);
        EXPECT_EQ(specular[3], 1.0f);
    }
}

// A view that takes world z to eye y: the light's and the vertex's z must
// reach the eye y through the matrix's third row, or the light seems to
// stand elsewhere. Vertex (0, 0, 5) and light (0, 0, 7) are 2 apart, the
// normal (0, 0, 1) points at the light: (0.8 + 0.1, 0.2 + 0.1, 0.2 + 0.1) / 1.
TEST(FixedFunctionLighting, ThePointLightAndTheVertexTakeTheirZThroughTheViewsThirdRow) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float view[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    velora::platform::PcSoftD3D9Device d(8, 8);
    d.set_transform(velora::platform::kPcTransformWorld, identity);
    d.set_transform(velora::platform::kPcTransformView, view);
    float m[17] = {};
    m[0] = 0.8f;
    m[1] = 0.4f;
    m[2] = 0.2f;
    m[3] = 0.6f;
    m[4] = m[5] = m[6] = 0.2f;
    m[7] = 1.0f;
    d.set_material(m);
    PcLight light{};
    light.type = 1;
    light.diffuse[0] = 1.0f;
    light.diffuse[1] = 0.5f;
    light.diffuse[2] = 1.0f;
    light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.5f;
    light.position[2] = 7.0f;
    light.direction[0] = 0.25f;  // neighbours of the position that differ from it
    light.direction[1] = -3.0f;
    light.range = 2.5f;
    light.attenuation0 = 1.0f;
    std::uint32_t words[26];
    std::memcpy(words, &light, sizeof words);
    d.set_light(0, words);
    d.light_enable(0, 1);
    const float vertex[4] = {0, 0, 5, -9}, normal[3] = {0, 0, 1};
    float diffuse[4], specular[4];
    d.ffp_light(vertex, normal, nullptr, nullptr, diffuse, specular);
    EXPECT_NEAR(diffuse[0], 0.9f, 1e-6f);
    EXPECT_NEAR(diffuse[1], 0.3f, 1e-6f);
    EXPECT_NEAR(diffuse[2], 0.3f, 1e-6f);
}

TEST(IndexedUserDraw, EmitsIndexedVerticesInOrderWithTheFormatAndLightingPutBack) {
    struct Case {
        const char* what;
        std::uint32_t type, primitives, index_format;
        std::vector<std::uint8_t> indices;
        std::vector<int> emitted;  // source vertex of each emitted vertex
    };
    const Case cases[] = {
        {"strip, 16-bit", 5, 2, 101, {0, 0, 1, 0, 2, 0, 3, 0}, {0, 1, 2, 3}},
        {"fan, 16-bit reordered", 6, 1, 101, {3, 0, 1, 0, 0, 0}, {3, 1, 0}},
        {"list, 32-bit", 4, 1, 102, {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice d;
        d.set_fvf(0x142);  // position, diffuse, one texture pair: not lit
        d.fvfs.clear();
        struct V {
            float x, y, z;
            std::uint32_t diffuse;
            float u, v;
        };
        const V vertices[4] = {{0, 0, 0, 0x80FF0000u, 0.5f, 0.25f},
                               {1, 0, 0, 0x11223344u, 1, 2},
                               {2, 0, 0, 0xFF00FF00u, 3, 4},
                               {3, 0, 0, 0x01020304u, 5, 6}};
        d.draw_indexed_primitive_up(c.type, 0, 4, c.primitives, c.indices.data(), c.index_format, vertices,
                                    sizeof(V));
        ASSERT_EQ(d.draws.size(), 1u);
        const auto& draw = d.draws[0];
        EXPECT_EQ(draw.type, c.type);
        EXPECT_EQ(draw.count, c.primitives);
        EXPECT_EQ(draw.stride, 28u);
        EXPECT_EQ(draw.fvf, 0x1C2u);
        EXPECT_EQ(draw.lighting, 0u);
        EXPECT_EQ(d.fvfs, (std::vector<std::uint32_t>{0x1C2, 0x142}));
        EXPECT_EQ(d.get_render_state(137), 1u);
        const auto out = out_vertices(draw);
        ASSERT_EQ(out.size(), c.emitted.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const V& src = vertices[c.emitted[i]];
            EXPECT_EQ(out[i].x, src.x);
            EXPECT_EQ(out[i].diffuse, src.diffuse);
            EXPECT_EQ(out[i].specular, 0xFF000000u);  // opaque black without a specular colour
            EXPECT_EQ(out[i].u, src.u);
            EXPECT_EQ(out[i].v, src.v);
        }
    }
}

TEST(IndexedUserDraw, LitVerticesPackTheirColours) {
    struct Case {
        const char* what;
        float emissive[4];
        std::uint32_t diffuse;
        bool lighting = true;
    };
    // Emissive channels 0.5, -0.1 and 1.7 pack to 128, 0 and 255; the
    // alpha is the material's diffuse alpha, here 0.
    const Case cases[] = {
        {"no lights, zero material", {0, 0, 0, 0}, 0x00000000u},
        {"emissive packing", {0.5f, -0.1f, 1.7f, 0}, 0x008000FFu},
        // Unlit, a vertex with a normal keeps its own colour.
        {"lighting off", {0.5f, -0.1f, 1.7f, 0}, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice d;
        float m[17] = {};
        std::memcpy(m + 12, c.emissive, 16);
        d.set_material(m);
        d.set_fvf(0x152);
        const LitVertex v[3] = {{0, 0, 1, 0, 0, -1, 0xFFFFFFFFu, 7, 8},
                                {1, 0, 1, 0, 0, -1, 0xFFFFFFFFu, 7, 8},
                                {0, 1, 1, 0, 0, -1, 0xFFFFFFFFu, 7, 8}};
        d.set_render_state(141, 0);  // the material, not the vertex colour
        d.set_render_state(137, c.lighting ? 1 : 0);
        const std::uint16_t indices[3] = {0, 1, 2};
        d.draw_indexed_primitive_up(4, 0, 3, 1, indices, 101, v, sizeof(LitVertex));
        ASSERT_EQ(d.draws.size(), 1u);
        for (const OutVertex& o : out_vertices(d.draws[0])) {
            EXPECT_EQ(o.diffuse, c.diffuse);
            EXPECT_EQ(o.specular, 0xFF000000u);
            EXPECT_EQ(o.u, 7.0f);
        }
    }
}

TEST(IndexedUserDraw, RefusalsAndFailures) {
    const std::uint16_t indices[4] = {0, 1, 2, 3};
    const float vertices[16] = {};
    struct Case {
        const char* what;
        std::uint32_t type, fvf;
        const char* error;
    };
    const Case cases[] = {
        {"point list", 1, 0x2, "DrawIndexedPrimitiveUP: unsupported primitive type"},
        {"line strip", 3, 0x2, "DrawIndexedPrimitiveUP: unsupported primitive type"},
        {"transformed position", 4, 0x4, "DrawIndexedPrimitiveUP: only the XYZ fixed-function FVFs are supported"},
        {"position with blend weights", 4, 0x6,
         "DrawIndexedPrimitiveUP: only the XYZ fixed-function FVFs are supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice d;
        d.set_fvf(c.fvf);
        d.fvfs.clear();
        try {
            d.draw_indexed_primitive_up(c.type, 0, 4, 1, indices, 101, vertices, 12);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_TRUE(d.fvfs.empty());
        EXPECT_TRUE(d.draws.empty());
        EXPECT_EQ(d.get_render_state(137), 1u);
    }

    // Nothing to draw: no call at all.
    RecordingDevice d;
    d.set_fvf(0x2);
    d.draw_indexed_primitive_up(4, 0, 4, 0, indices, 101, vertices, 12);
    d.draw_indexed_primitive_up(4, 0, 4, 1, nullptr, 101, vertices, 12);
    d.draw_indexed_primitive_up(4, 0, 4, 1, indices, 101, nullptr, 12);
    EXPECT_TRUE(d.draws.empty());

    // A failing draw passes its error on and leaves the draw's settings.
    d.set_fvf(0x12);
    d.fail_draw = true;
    EXPECT_THROW(d.draw_indexed_primitive_up(4, 0, 4, 1, indices, 101, vertices, 24), std::runtime_error);
    EXPECT_EQ(d.fvf(), 0xC2u);
    EXPECT_EQ(d.get_render_state(137), 0u);
}

}  // namespace
