// User-pointer draws: the vertex format's layout, the vertex each entry
// becomes, the primitive order, line lists, refusals, the hash of the
// vertex data and the shadow-quad trace.
#include "soft_draw_fixture.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <limits>
#include <regex>

namespace velora::test_soft_draw {
namespace {

using Tri = std::array<int, 3>;
using Tris = std::vector<Tri>;

// Builds caller vertices word by word.
struct Words {
    // The vertex data as raw 32-bit words, kept public so that tests can overwrite a single word
    // in place or append whole vertices. A word index is therefore vertex times words per vertex
    // plus the word within the vertex.
    std::vector<std::uint32_t> w;
    // Stores the float's bit pattern, not its converted value, so that floats and packed colours
    // share one array. Returns the object so that a vertex reads as one chain of calls in memory
    // order.
    Words& f(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        w.push_back(u);
        return *this;
    }
    Words& u(std::uint32_t v) {
        w.push_back(v);
        return *this;
    }
    // The pointer is into the vector, so it holds only until the next append and no longer than
    // the object itself. A temporary passed straight to a draw lasts until that call has returned.
    const void* data() const { return w.data(); }
};

// n vertices of FVF 0x142 (xyz, diffuse, one set of two floats), vertex i at
// x = i / 100, or of 0x144 (xyzrhw) with reciprocal w `rhw`.
Words numbered_vertices(int n, bool screen, float rhw = 1.0f) {
    // A vertex is 6 words (24 bytes) in the first layout and 7 words (28 bytes) in the second,
    // where the reciprocal w sits between z and the colour. Only x differs between vertices, so it
    // alone tells which caller vertex ended up in a recorded primitive.
    Words v;
    for (int i = 0; i < n; ++i) {
        v.f(static_cast<float>(i) * 0.01f).f(0.0f).f(0.5f);
        if (screen) v.f(rhw);
        v.u(0xFF808080u).f(0).f(0);
    }
    return v;
}

// Each case draws once on a fresh device and compares three things: the triangles as caller vertex
// indices, the pretransformed flag and the exact error list. A refused draw must record its one
// message and no triangle, while count 0 is silent.
TEST_F(SoftDrawTest, UserPointerOrderAndRefusals) {
    const std::string stride_error = "draw_primitive_up: stride smaller than the FVF vertex";
    const std::string type_error = "draw_primitive_up: unsupported primitive type";
    const std::string fvf_error = "draw_primitive_up: only XYZRHW / XYZ FVFs are supported";
    // The strides follow from the formats. 0x142 takes 12 bytes of position, 4 of colour and 8 of
    // coordinates, 24 in all; 0x144 has a fourth position float and takes 28. The blend-weight
    // case gives the full 28 bytes its format needs, so its refusal is about the position type and
    // not the stride.
    const struct {
        const char* what;
        std::uint32_t fvf, type, count, stride;
        bool screen;
        // Indices of the caller's vertices in the order the device hands them on. In a strip every
        // second triangle has its first two swapped to keep the winding: triangle 1 covers
        // vertices 1, 2, 3 and arrives as 2, 1, 3.
        Tris drawn;
        std::string error;
    } cases[] = {
        {"list", 0x142, 4, 2, 24, false, {{0, 1, 2}, {3, 4, 5}}, ""},
        {"strip keeps the first winding", 0x142, 5, 3, 24, false, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}, ""},
        {"fan", 0x142, 6, 2, 24, false, {{0, 1, 2}, {0, 2, 3}}, ""},
        {"wider stride", 0x142, 4, 1, 32, false, {{0, 1, 2}}, ""},
        {"stride 20 is short of 24", 0x142, 4, 1, 20, false, {}, stride_error},
        {"screen-space list", 0x144, 4, 1, 28, true, {{0, 1, 2}}, ""},
        {"screen-space stride 24 is short of 28", 0x144, 4, 1, 24, true, {}, stride_error},
        {"point list", 0x142, 1, 3, 24, false, {}, type_error},
        {"line strip", 0x142, 3, 1, 24, false, {}, type_error},
        {"unknown type", 0x142, 9, 1, 24, false, {}, type_error},
        {"position with a blend weight", 0x146, 4, 1, 28, false, {}, fvf_error},
        {"no position", 0x140, 4, 1, 24, false, {}, fvf_error},
        {"count 0", 0x142, 4, 0, 24, false, {}, ""},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        d.set_fvf(c.fvf);
        const Words v = numbered_vertices(8, c.screen);
        // For stride 32 each 24-byte vertex is followed by 8 filler bytes of 0xAB. A device that
        // stepped by the format's size instead of the stride would read filler as vertex data and
        // the indices would no longer match.
        std::vector<std::uint8_t> spaced;  // the vertices re-laid at the case's stride
        const std::uint32_t size = c.screen ? 28 : 24;
        for (int i = 0; i < 8; ++i) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(v.data()) + i * size;
            spaced.insert(spaced.end(), p, p + size);
            // The comparison comes before the subtraction because both values are unsigned: with
            // stride 20 and size 24 the difference would wrap to a huge length.
            spaced.resize(spaced.size() + (c.stride > size ? c.stride - size : 0), 0xAB);
        }
        const void* data = c.stride >= size ? static_cast<const void*>(spaced.data()) : v.data();
        d.draw_primitive_up(c.type, c.count, data, c.stride);
        EXPECT_EQ(triangles(d), c.drawn) << c.what;
        for (const Drawn& t : d.drawn) EXPECT_EQ(t.pretransformed, c.screen) << c.what;
        // The pretransformed flag belongs to one draw. It has to be off again after the call,
        // whether the call drew screen-space vertices, drew others or was refused.
        EXPECT_FALSE(d.pretransformed_now()) << c.what;
        EXPECT_EQ(d.errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.what;
    }
    // A null vertex pointer is ignored without an error, unlike a bad type or stride, even though
    // the format, type and stride are all valid here.
    RecordingDevice d(8, 8);
    d.set_fvf(0x142);
    d.draw_primitive_up(4, 1, nullptr, 24);
    EXPECT_TRUE(d.drawn.empty());
    EXPECT_TRUE(d.errors().empty());
}

// Screen-space vertices go straight to the rasteriser, and only when every
// reciprocal w is above 0; a NaN or infinite position drops the triangle.
TEST_F(SoftDrawTest, UserPointerPositionsThatDrawNothing) {
    // The position test is for finite values, not for range: 1e30 lies far outside the target and
    // is still handed on. Reciprocal w is stricter, since 0, negative values and NaN all drop the
    // triangle.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        bool screen;
        float x, rhw;
        bool drawn;
    } cases[] = {
        {true, 0.01f, 1.0f, true},  {true, 0.01f, 0.0f, false},  {true, 0.01f, -1.0f, false},
        {true, 0.01f, nan, false},  {true, nan, 1.0f, false},    {true, inf, 1.0f, false},
        {true, 1e30f, 1.0f, true},  {false, nan, 1.0f, false},   {false, -inf, 1.0f, false},
        {false, 1e30f, 1.0f, true},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        d.set_fvf(c.screen ? 0x144 : 0x142);
        Words v = numbered_vertices(3, c.screen);
        // Vertex 1 starts at word 7 in the screen layout and at word 6 in the other. The
        // reciprocal w written next is word 10, which is 7 + 3.
        std::memcpy(&v.w[c.screen ? 7 : 6], &c.x, 4);  // x of vertex 1
        if (c.screen) std::memcpy(&v.w[10], &c.rhw, 4);
        d.draw_primitive_up(4, 1, v.data(), c.screen ? 28 : 24);
        EXPECT_EQ(d.drawn.size(), c.drawn ? 1u : 0u) << c.screen << " " << c.x << " " << c.rhw;
    }
    // The first and the last vertex count as the middle one does, and so
    // does every coordinate of the position.
    const struct {
        bool screen;
        int vertex, word;  // the word of the vertex spoilt: 0 x, 2 z, 3 reciprocal w
        float value;
    } spoilt[] = {
        {true, 0, 3, 0.0f}, {true, 2, 3, -1.0f}, {false, 0, 0, nan}, {false, 2, 0, inf}, {false, 1, 2, nan},
        {true, 0, 2, inf},  {true, 2, 0, nan},
    };
    for (const auto& c : spoilt) {
        RecordingDevice d(8, 8);
        d.set_fvf(c.screen ? 0x144 : 0x142);
        Words v = numbered_vertices(3, c.screen);
        // For the screen case with vertex 2 and word 3 this is word 7 x 2 + 3 = 17, the reciprocal
        // w of the last vertex. Just one word is spoilt per case, so the dropped triangle can have
        // no other cause.
        std::memcpy(&v.w[(c.screen ? 7 : 6) * c.vertex + c.word], &c.value, 4);
        d.draw_primitive_up(4, 1, v.data(), c.screen ? 28 : 24);
        EXPECT_TRUE(d.drawn.empty()) << c.screen << " vertex " << c.vertex << " word " << c.word;
    }
}

// The vertex made from each format, read at vertex 0 of a one-triangle list.
TEST_F(SoftDrawTest, UserPointerVertexFromTheFormat) {
    // What one caller vertex should become. Parts the format leaves out take fixed values: white
    // diffuse, zero specular, fog 1, and all zeros for an absent coordinate set. A set that is
    // present is filled up with zeros and a last component of 1, so two floats 0.25, 0.75 become
    // 0.25, 0.75, 0, 1.
    struct Expect {
        std::array<float, 4> position, diffuse, specular;
        float fog;
        std::array<float, 4> tex0, tex1;
    };
    // Scales a colour byte to 0..1. The colour word 0x40102030 lies in memory as 30 20 10 40, and
    // the vertex holds it as red 0x10, green 0x20, blue 0x30, alpha 0x40, each times k.
    const float k = 1.0f / 255.0f;
    const struct {
        const char* what;
        // Bits 8 to 11 count the coordinate sets, and from bit 16 up each set has two bits for its
        // size, where code 0 is two floats, 1 three, 2 four and 3 one. 0x90202 therefore has two
        // sets: the 9 is binary 1001, giving code 1 (three floats) to set 0 and code 2 (four
        // floats) to set 1.
        std::uint32_t fvf;
        Words vertex;
        Expect e;
    } cases[] = {
        {"diffuse in memory order B G R A, no specular", 0x142,
         Words{}.f(0.1f).f(0.2f).f(0.5f).u(0x40102030u).f(0.25f).f(0.75f),
         {{0.1f, 0.2f, 0.5f, 1}, {0x10 * k, 0x20 * k, 0x30 * k, 0x40 * k}, {0, 0, 0, 0}, 1.0f, {0.25f, 0.75f, 0, 1},
          {0, 0, 0, 0}}},
        {"specular alpha is the fog", 0x1C2,
         Words{}.f(0.1f).f(0.2f).f(0.5f).u(0xFF000000u).u(0x80FF4010u).f(1).f(2),
         {{0.1f, 0.2f, 0.5f, 1}, {0, 0, 0, 1}, {0xFF * k, 0x40 * k, 0x10 * k, 0}, 0x80 * k, {1, 2, 0, 1}, {0, 0, 0, 0}}},
        {"no diffuse is white", 0x002, Words{}.f(0.1f).f(0.2f).f(0.5f),
         {{0.1f, 0.2f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"size code 3 is one float", 0x30102, Words{}.f(0.1f).f(0.2f).f(0.5f).f(0.625f),
         {{0.1f, 0.2f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0f, {0.625f, 0, 0, 1}, {0, 0, 0, 0}}},
        {"three and four floats", 0x90202, Words{}.f(0.1f).f(0.2f).f(0.5f).f(1).f(2).f(3).f(4).f(5).f(6).f(7),
         {{0.1f, 0.2f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0f, {1, 2, 3, 1}, {4, 5, 6, 7}}},
        {"normal and point size come before the diffuse", 0x172,
         Words{}.f(0.1f).f(0.2f).f(0.5f).f(9).f(9).f(9).f(9).u(0xFF0000FFu).f(0.5f).f(0.5f),
         {{0.1f, 0.2f, 0.5f, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, 1.0f, {0.5f, 0.5f, 0, 1}, {0, 0, 0, 0}}},
        {"screen position copied", 0x044, Words{}.f(3).f(4).f(0.25f).f(0.5f).u(0xFFFFFFFFu),
         {{3, 4, 0.25f, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        d.set_fvf(c.fvf);
        Words three;
        // The same vertex three times gives the list its one triangle. All corners coincide, which
        // does not matter here because the vertices are recorded and not judged by the pixels they
        // cover. The stride comes from the word count, so it fits each format exactly.
        for (int i = 0; i < 3; ++i) three.w.insert(three.w.end(), c.vertex.w.begin(), c.vertex.w.end());
        d.draw_primitive_up(4, 1, three.data(), static_cast<std::uint32_t>(c.vertex.w.size() * 4));
        ASSERT_EQ(d.drawn.size(), 1u) << c.what;
        const Vertex& v = d.drawn[0].vertices[0];
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v.position[i], c.e.position[i]) << c.what << " position " << i;
            EXPECT_FLOAT_EQ(v.diffuse[i], c.e.diffuse[i]) << c.what << " diffuse " << i;
            EXPECT_FLOAT_EQ(v.specular[i], c.e.specular[i]) << c.what << " specular " << i;
            EXPECT_FLOAT_EQ(v.tex[0][i], c.e.tex0[i]) << c.what << " tex0 " << i;
            EXPECT_FLOAT_EQ(v.tex[1][i], c.e.tex1[i]) << c.what << " tex1 " << i;
        }
        EXPECT_FLOAT_EQ(v.fog, c.e.fog) << c.what;
    }
}

// Untransformed positions go through world, then view, then projection;
// with a vertex program bound they go through the program instead.
TEST_F(SoftDrawTest, UserPointerTransformOrShader) {
    // Positions are row vectors, so the translation is in the last row. The input (0.1, 0.2, 0.25)
    // becomes x = (0.1 + 0.25) x 2 = 0.7, y = 0.2 + 0.5 = 0.7 and z = 0.25 + 0.125 = 0.375. With
    // view before world, x would be 0.1 x 2 + 0.25 = 0.45 instead.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0.125f, 1};
    const float view[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
    const Words v = Words{}.f(0.1f).f(0.2f).f(0.25f).u(0x80FF0000u).f(0.5f).f(0.25f);
    Words three;
    for (int i = 0; i < 3; ++i) three.w.insert(three.w.end(), v.w.begin(), v.w.end());
    for (bool shaded : {false, true}) {
        RecordingDevice d(8, 8);
        d.set_transform(platform::kPcTransformWorld, world);
        d.set_transform(platform::kPcTransformView, view);
        d.set_transform(platform::kPcTransformProjection, projection);
        // The matrices stay set in the shaded pass as well. The program copies its input position,
        // so an unchanged (0.1, 0.2, 0.25) shows that no transform was applied before or after it.
        if (shaded) d.set_vertex_shader(pass_through(d));
        d.set_fvf(0x142);
        d.draw_primitive_up(4, 1, three.data(), 24);
        ASSERT_EQ(d.drawn.size(), 1u);
        const Vertex& out = d.drawn[0].vertices[0];
        const std::array<float, 4> position = shaded ? std::array<float, 4>{0.1f, 0.2f, 0.25f, 1}
                                                     : std::array<float, 4>{0.7f, 0.7f, 0.375f, 1};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out.position[i], position[i]) << shaded << " " << i;
        EXPECT_FLOAT_EQ(out.diffuse[0], 1.0f);
        EXPECT_FLOAT_EQ(out.diffuse[3], 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(out.tex[0][0], 0.5f);
        EXPECT_FLOAT_EQ(out.tex[0][1], 0.25f);
        EXPECT_FLOAT_EQ(out.tex[0][3], 1.0f);
    }
}

// Each shader slot takes only a shader of its kind: a vertex shader bound
// as the pixel shader leaves the pixels to the stages, and a pixel shader
// bound as the vertex shader leaves the vertices to the transforms.
TEST_F(SoftDrawTest, EachShaderSlotTakesOnlyAShaderOfItsKind) {
    using namespace test_support::shader_words;
    // One token stream serves for both kinds. The kind comes from the create call and not from the
    // version word, so a draw with a pixel program is expected to report the vertex version
    // further down.
    const auto tokens = stream(platform::kPcVs11, {pass_through_body()});
    // Without a vertex program x becomes 0.1 x 2 + 0.25 = 0.45, and with one it stays 0.1. This
    // one coordinate tells which path the vertices took.
    const float world[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    const Words v = Words{}.f(0.1f).f(0.2f).f(0.25f).u(0x80FF0000u).f(0.5f).f(0.25f);
    Words three;
    for (int i = 0; i < 3; ++i) three.w.insert(three.w.end(), v.w.begin(), v.w.end());
    enum class Bound { none, own_kind, other_kind };
    const struct {
        const char* what;
        Bound vertex, pixel;
        // The two outcomes are independent: shaded says that the vertex program ran, program that
        // a pixel program is attached to the recorded triangle. A shader in the wrong slot must
        // give the same result as an empty slot.
        bool shaded, program;
    } cases[] = {
        {"no shaders", Bound::none, Bound::none, false, false},
        {"a vertex shader", Bound::own_kind, Bound::none, true, false},
        {"a pixel shader as the vertex shader", Bound::other_kind, Bound::none, false, false},
        {"a pixel shader", Bound::none, Bound::own_kind, false, true},
        {"a vertex shader as the pixel shader", Bound::none, Bound::other_kind, false, false},
    };
    for (const auto& c : cases) {
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (indexed ? ", indexed" : ", user pointer"));
            if (indexed && c.vertex != Bound::none) continue;  // an indexed draw needs its own vertex shader
            RecordingDevice d(8, 8);
            d.set_transform(platform::kPcTransformWorld, world);
            auto make = [&](Bound b, bool vertex) -> std::uint32_t {
                if (b == Bound::none) return 0;
                // True for the right kind in the vertex slot and for the wrong kind in the pixel
                // slot. For example other_kind with vertex false compares false with false, so a
                // vertex shader is created for the pixel slot.
                const bool as_vertex = (b == Bound::own_kind) == vertex;
                return as_vertex ? d.create_vertex_shader(tokens.data()) : d.create_pixel_shader(tokens.data());
            };
            const std::uint32_t pixel = make(c.pixel, false);
            // Checks that the shader was really created. A failed create would leave handle 0 in
            // the slot, and the wrong-kind cases would then pass without testing anything.
            ASSERT_EQ(pixel != 0, c.pixel != Bound::none);
            if (indexed) {
                bind_positions(d, numbered(3));
                d.set_indices(indices(d, {0, 1, 2}));
                d.set_pixel_shader(pixel);
                ASSERT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
            } else {
                const std::uint32_t vertex = make(c.vertex, true);
                ASSERT_EQ(vertex != 0, c.vertex != Bound::none);
                d.set_vertex_shader(vertex);
                d.set_pixel_shader(pixel);
                d.set_fvf(0x142);
                d.draw_primitive_up(4, 1, three.data(), 24);
            }
            ASSERT_EQ(d.drawn.size(), 1u);
            EXPECT_EQ(d.drawn[0].program != nullptr, c.program);
            if (c.program) {
                EXPECT_EQ(d.drawn[0].program->version, platform::kPcVs11);
            }
            if (!indexed) {
                EXPECT_FLOAT_EQ(d.drawn[0].vertices[0].position[0], c.shaded ? 0.1f : 0.45f);
            }
        }
    }
}

// A vertex program's input takes the value of its usage and usage index
// only: the specular colour (colour 1) does not reach the register
// declared for colour 0.
TEST_F(SoftDrawTest, UserPointerShaderInputsTakeTheirUsageIndex) {
    // The two colours differ in all four channels (diffuse 0x80FF4020, specular 0x10203040), so a
    // specular value in any channel of the output would show. The format is 12 + 4 + 4 + 8 = 28
    // bytes.
    RecordingDevice d(8, 8);
    d.set_vertex_shader(pass_through(d));
    d.set_fvf(0x1C2);
    const Words v = Words{}.f(0.1f).f(0.2f).f(0.25f).u(0x80FF4020u).u(0x10203040u).f(0.5f).f(0.25f);
    Words three;
    for (int i = 0; i < 3; ++i) three.w.insert(three.w.end(), v.w.begin(), v.w.end());
    d.draw_primitive_up(4, 1, three.data(), 28);
    ASSERT_EQ(d.drawn.size(), 1u);
    const Vertex& out = d.drawn[0].vertices[0];
    const float k = 1.0f / 255.0f;
    const std::array<float, 4> diffuse = {0xFF * k, 0x40 * k, 0x20 * k, 0x80 * k};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out.diffuse[i], diffuse[i]) << i;
    EXPECT_FLOAT_EQ(out.tex[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out.tex[0][1], 0.25f);
}

// An input declared past the sixteen input registers is fed nothing (the
// decoder takes a declaration's register as it stands): the program reads
// the register it names unfed, at its reset value, and every other output
// is the one a declaration within the registers gives.
TEST_F(SoftDrawTest, AnInputDeclaredPastTheRegistersIsFedNothing) {
    using namespace test_support::shader_words;
    // The reference output, filled by the first pass. Register 15 has to stay first in the list
    // below, because every later pass is compared with what it produced.
    Vertex within{};
    for (const std::uint32_t reg : {15u, 0u, 16u, 20u, 23u, 30u}) {
        SCOPED_TRACE(reg);
        std::vector<std::uint32_t> body = pass_through_body();
        // These two positions depend on the word layout of the shared pass-through body: word 2 is
        // the register of the first declaration and word 11 the source of the move. A change to
        // that body has to be carried over here.
        body[2] = d(kInput, reg);                  // the position's declaration
        // The read stops at register 15 while the declaration goes past it. With the declaration
        // at 20 the move reads register 15, which no declaration feeds, so the position comes out
        // as 0, 0, 0, 1.
        body[11] = s(kInput, std::min(reg, 15u));  // read by the move into oPos
        inject(platform::kPcVs11, 2, body);
        ASSERT_EQ(platform::pc_shader_decode_blobs(false), 0u);
        RecordingDevice dev(8, 8);
        const auto tokens = stream(platform::kPcVs11, {body});
        dev.set_vertex_shader(dev.create_vertex_shader(tokens.data()));
        dev.set_fvf(0x142);
        const Words v = Words{}.f(0.1f).f(0.2f).f(0.25f).u(0x80FF0000u).f(0.5f).f(0.25f);
        Words three;
        for (int i = 0; i < 3; ++i) three.w.insert(three.w.end(), v.w.begin(), v.w.end());
        dev.draw_primitive_up(4, 1, three.data(), 24);
        ASSERT_EQ(dev.drawn.size(), 1u);
        const Vertex& out = dev.drawn[0].vertices[0];
        const bool fed = reg < 16;
        const std::array<float, 4> position = fed ? std::array<float, 4>{0.1f, 0.2f, 0.25f, 1}
                                                  : std::array<float, 4>{0, 0, 0, 1};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out.position[i], position[i]) << i;
        if (reg == 15) within = out;
        // The position may differ between passes, so it is replaced by the reference's before the
        // compare. The rest of the vertex then has to agree bit for bit, which would catch a write
        // past the input registers that landed in another output.
        Vertex rest = out;
        std::memcpy(rest.position, within.position, sizeof rest.position);
        EXPECT_EQ(std::memcmp(&rest, &within, sizeof rest), 0);
    }
}

// A def's four literal words are its own, whatever their bits: literals
// that read like a declaration's operands (a low half of 31, then two words
// with the parameter bit) declare no input, and the position stays v0's.
TEST_F(SoftDrawTest, ADefsLiteralsDeclareNoInput) {
    using namespace test_support::shader_words;
    for (const bool look_alike : {false, true}) {
        SCOPED_TRACE(look_alike ? "literals like a texture coordinate's declaration" : "plain literals");
        // Both words are valid literals, but the low half of 0x3F80001F is 31, the opcode of a
        // declaration. A scan that looks at each word in turn, instead of stepping over the
        // operands of the def, would find a third input here.
        const std::uint32_t first = look_alike ? 0x3F80001Fu : 0x3F800000u;
        std::vector<std::uint32_t> body = {
            op(DEF), d(kConst, 0), first, 0x80000005u, 0x80000000u, 0x3F800000u,
            op(DCL), 0x80000000u | 0,  d(kInput, 0),  // position 0
            op(DCL), 0x80000000u | 10, d(kInput, 3),  // colour 0
            op(MOV), d(kRast, 0),      s(kInput, 0),  // oPos
            op(MOV), d(kAttr, 0),      s(kInput, 3),  // oD0
        };
        // The instructions above take 18 words: 6 for the def and 3 for each of the other four.
        // The four zero words added here read as instructions that do nothing.
        body.resize(22, 0);
        inject(platform::kPcVs11, 2, body);
        ASSERT_EQ(platform::pc_shader_decode_blobs(false), 0u);
        RecordingDevice dev(8, 8);
        const auto tokens = stream(platform::kPcVs11, {body});
        const std::uint32_t shader = dev.create_vertex_shader(tokens.data());
        ASSERT_NE(shader, 0u);
        // Exactly the position and the colour. This checks the decoded program itself, and the
        // draw below then checks that the position register is still fed from the vertex.
        EXPECT_EQ(dev.object(shader)->program.inputs.size(), 2u);
        dev.set_vertex_shader(shader);
        dev.set_fvf(0x142);
        const Words v = Words{}.f(0.1f).f(0.2f).f(0.25f).u(0x80FF0000u).f(0.5f).f(0.75f);
        Words three;
        for (int i = 0; i < 3; ++i) three.w.insert(three.w.end(), v.w.begin(), v.w.end());
        dev.draw_primitive_up(4, 1, three.data(), 24);
        ASSERT_EQ(dev.drawn.size(), 1u);
        const std::array<float, 4> position = {0.1f, 0.2f, 0.25f, 1};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(dev.drawn[0].vertices[0].position[i], position[i]) << i;
    }
}

// Line lists take vertices in pairs and are recorded as segments, never as triangles. The cases
// show which pairs survive when one vertex is unusable. Dropping is silent, so the error list
// stays empty in every case.
TEST_F(SoftDrawTest, LineListSegments) {
    const struct {
        const char* what;
        bool screen;
        float rhw;
        std::vector<std::array<int, 2>> segments;
        // With vertex left at -1 nothing is overwritten. Otherwise the word is counted within the
        // vertex: vertex 3, word 3 in the screen layout is word 7 x 3 + 3 = 24, its reciprocal w,
        // and only the pair 2, 3 is lost.
        int vertex = -1, word = 0;  // a vertex's word set to `value`
        float value = 0.0f;
    } cases[] = {
        {"clip space pairs", false, 1.0f, {{0, 1}, {2, 3}, {4, 5}}},
        {"screen-space pairs", true, 1.0f, {{0, 1}, {2, 3}, {4, 5}}},
        {"screen space with reciprocal w 0", true, 0.0f, {}},
        {"screen space with reciprocal w below the depth", true, 0.25f, {{0, 1}, {2, 3}, {4, 5}}},
        // One bad vertex drops its own pair only.
        {"screen space, the second of a pair at reciprocal w 0", true, 1.0f, {{0, 1}, {4, 5}}, 3, 3, 0.0f},
        {"screen space, the first of a pair at reciprocal w -1", true, 1.0f, {{0, 1}, {2, 3}}, 4, 3, -1.0f},
        {"clip space, the second of a pair with x NaN", false, 1.0f, {{2, 3}, {4, 5}}, 1, 0,
         std::numeric_limits<float>::quiet_NaN()},
        {"clip space, the first of a pair with y infinite", false, 1.0f, {{0, 1}, {4, 5}}, 2, 1,
         std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        d.set_fvf(c.screen ? 0x144 : 0x142);
        Words v = numbered_vertices(6, c.screen, c.rhw);
        if (c.vertex >= 0) std::memcpy(&v.w[(c.screen ? 7 : 6) * c.vertex + c.word], &c.value, 4);
        d.draw_primitive_up(2, 3, v.data(), c.screen ? 28 : 24);
        std::vector<std::array<int, 2>> got;
        for (const Drawn& s : d.segments) {
            got.push_back({id_of(s.vertices[0]), id_of(s.vertices[1])});
            EXPECT_EQ(s.pretransformed, c.screen) << c.what;
        }
        EXPECT_EQ(got, c.segments) << c.what;
        EXPECT_TRUE(d.drawn.empty()) << c.what;
        EXPECT_TRUE(d.errors().empty()) << c.what;
    }
}

// The pixels of screen-space line lists on a real device: x-major, y-major
// and two lines in one call.
TEST_F(SoftDrawTest, LineListPixels) {
    const struct {
        // A line covers the pixels from its lower coordinate up to, but not including, its higher
        // one, whichever end comes first. From x 1 to 6 it lights 1 to 5, from 7 to 4 it lights 4,
        // 5 and 6, and from y 0.5 to 3.5 it lights rows 1, 2 and 3.
        std::vector<std::array<float, 4>> ends;  // x0, y0, x1, y1 per line
        std::vector<std::string> rows;
    } cases[] = {
        {{{1, 2, 6, 2}}, {"........", "........", ".#####..", "........"}},
        {{{2, 0.5f, 2, 3.5f}}, {"........", "..#.....", "..#.....", "..#....."}},
        {{{0, 0, 3, 0}, {7, 3, 4, 3}}, {"###.....", "........", "........", "....###."}},
    };
    for (const auto& c : cases) {
        PcSoftD3D9Device d(8, 4);
        // Stage 0 is set to pass on the diffuse colour and alpha alone. No texture is bound, and
        // the pixel has to show the vertex colour unchanged for the test on its first byte to
        // work.
        d.set_texture_stage_state(0, 1, 2);
        d.set_texture_stage_state(0, 2, 0);
        d.set_texture_stage_state(0, 4, 2);
        d.set_texture_stage_state(0, 5, 0);
        d.set_fvf(0x44);
        Words v;
        for (const auto& e : c.ends) {
            v.f(e[0]).f(e[1]).f(0.5f).f(1).u(0xFFFF0000u);
            v.f(e[2]).f(e[3]).f(0.5f).f(1).u(0xFFFF0000u);
        }
        d.draw_primitive_up(2, static_cast<std::uint32_t>(c.ends.size()), v.data(), 20);
        std::vector<std::string> rows;
        for (std::uint32_t y = 0; y < 4; ++y) {
            std::string row;
            // The first byte of a pixel is red, and the lines are drawn in full red, so 255 there
            // marks a pixel that a line covered.
            for (std::uint32_t x = 0; x < 8; ++x) row += d.colour_buffer()[(y * 8 + x) * 4] == 255 ? '#' : '.';
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// The user-pointer hash folds the call's words and then floor(n x stride /
// 4) words of the vertex data, n counted by the type.
TEST_F(SoftDrawTest, UserPointerHashFoldsTheVertexWords) {
    // The vertex count n is 3 x count for a list, count + 2 for a strip or fan, 2 x count for
    // lines, count + 1 for a line strip and count for points. Five points of 6 bytes make 30
    // bytes, which is 7 whole words with the last 2 bytes left out. An unknown type adds no vertex
    // words but the call is still counted.
    const struct {
        std::uint32_t type, count, stride;
        std::uint64_t words;
    } cases[] = {
        {4, 2, 8, 12}, {5, 2, 8, 8}, {6, 3, 8, 10}, {2, 3, 8, 12}, {1, 5, 6, 7}, {3, 2, 6, 4}, {9, 4, 8, 0},
        {1, 1, 3, 0},
    };
    std::vector<std::uint32_t> data(64);
    // Every word is different, so a skipped, repeated or reordered word changes the hash.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
    for (const auto& c : cases) {
        RecordingDevice drawn(8, 8), twin(8, 8);
        drawn.draw_hash_enabled = 1;
        drawn.suppress_draws = 1;  // hashed all the same
        drawn.set_fvf(0x142);
        twin.set_fvf(0x142);
        drawn.draw_primitive_up(c.type, c.count, data.data(), c.stride);
        const std::uint32_t words[3] = {c.type, c.count, c.stride};
        // The twin hashes only the three call words, and the loop below then continues from its
        // result by hand. Each vertex word is folded whole, with an exclusive or first and the
        // multiplication after it; the other order would give a different hash.
        twin.hash_draw(2, words, 3);
        std::uint64_t h = twin.draw_hash();
        for (std::uint64_t i = 0; i < c.words; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
        EXPECT_EQ(drawn.draw_hash(), h) << c.type << " " << c.count;
        EXPECT_EQ(drawn.draw_hash_count(), 1u);
        EXPECT_TRUE(drawn.drawn.empty());
    }
    // Calls that leave no trace in the hash: one with hashing off, one with count 0 and one with
    // null data. The last two must not even fold their call words, so the hash is still at its
    // start value.
    RecordingDevice off(8, 8), empty(8, 8);
    off.draw_primitive_up(4, 1, data.data(), 24);
    empty.draw_hash_enabled = 1;
    empty.draw_primitive_up(4, 0, data.data(), 24);
    empty.draw_primitive_up(4, 1, nullptr, 24);
    EXPECT_EQ(off.draw_hash_count() + empty.draw_hash_count(), 0u);
    EXPECT_EQ(empty.draw_hash(), PcSoftD3D9Device::kHashStart);
}

TEST_F(SoftDrawTest, UserPointerDepthSizeRefusal) {
    RecordingDevice d(8, 8);
    // The depth surface is as wide as the 8 x 8 target but only 4 rows high, so one short side is
    // enough for the refusal.
    d.set_depth_stencil_surface(d.create_depth_stencil_surface(8, 4, 75, 0, 0, 0));
    d.set_fvf(0x142);
    const Words v = numbered_vertices(3, false);
    d.draw_primitive_up(4, 1, v.data(), 24);
    EXPECT_TRUE(d.drawn.empty());
    EXPECT_EQ(d.errors(), std::vector<std::string>{"draw with the depth surface smaller than the render target"});
}

// --- trace lines, in child processes ------------------------------------

TEST_F(SoftDrawTest, UserPointerTraceChild) {
    // Without the variable this test skips itself, so a normal run of the whole suite does not
    // produce the trace. The parent test sets the variable and selects this test alone.
    if (std::getenv("VLR_TEST_UP_TRACE") == nullptr) GTEST_SKIP() << "child of SoftDrawTest.UserPointerTrace";
    RecordingDevice d(8, 8);
    d.draw_hash_enabled = 1;
    // Values the parent looks for in the trace line: 27=1, 168=f, and the 7 as the third of the
    // tss0 numbers. They show that the line reports the state at the draw.
    d.set_render_state(27, 1);
    d.set_render_state(168, 0xF);
    d.set_texture_stage_state(0, 3, 7);
    d.set_fvf(0x44);
    const Words quad = numbered_vertices(3, true);
    // Three vertices of x, y, z, reciprocal w and colour, 5 words or 20 bytes each, forming the
    // triangle (1, 1), (3, 1), (1, 3).
    d.draw_primitive_up(4, 1, Words{}.f(1).f(1).f(0).f(1).u(5).f(3).f(1).f(0).f(1).u(5).f(1).f(3).f(0).f(1).u(5).data(),
                        20);
    // Has to be printed before the second draw, which folds its own words into the same running
    // hash. The parent compares this value with the one traced for the first draw.
    std::printf("hash after=%016" PRIx64 "\n", d.draw_hash());
    d.set_fvf(0x144);
    d.draw_primitive_up(4, 1, quad.data(), 28);
    std::fflush(stdout);
    std::fflush(stderr);
}

TEST_F(SoftDrawTest, UserPointerTrace) {
    // The test starts its own executable again with the trace variables set for that process only,
    // so this process and the other tests run without tracing.
    const auto r = test_support::run_process(
        {test_support::self_exe(), "--gtest_filter=SoftDrawTest.UserPointerTraceChild"},
        {"VLR_TEST_UP_TRACE=1", "VLR_SHADOW_DEBUG=1", "VLR_HOST_DRAWHASH_DUMP=0"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, std::regex("dh up fvf=44 data_hash=([0-9a-f]{16})\n"))) << r.output;
    // The traced hash has to equal the device's hash right after the call, which means the trace
    // reports the running value with the vertex data already folded in.
    EXPECT_NE(r.output.find("hash after=" + m[1].str()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("dh up fvf=144 data_hash="), std::string::npos) << r.output;
    const std::string shadow =
        "[up44] ps=0 vs=0 type=4 count=1 rs: 7=1 14=1 15=0 19=2 20=1 22=3 24=0 25=8 27=1 52=0 53=1 54=1 55=1 56=8 "
        "57=0 58=ffffffff 59=ffffffff 168=f tss0: 4 2 7 4 2 1 tex0=0\n";
    EXPECT_NE(r.output.find(shadow), std::string::npos) << r.output;
    // The search starts one character past the start of the expected line, so that line's own tag
    // is not found again. Any further tag, such as one from the 0x144 draw, would fail the test.
    EXPECT_EQ(r.output.find("[up44]", r.output.find(shadow) + 1), std::string::npos) << "only FVF 0x44 is traced";
}

}  // namespace
}  // namespace velora::test_soft_draw
