// The flag cloth: its build with equal and tiny poles, the fall and hold of
// the free rows, the strip's indices, the texture handle, and the draw as a
// device log (states set only when different, put back, references
// released, also after a throw).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "d3d9/golden_compare.h"
#include "d3d9/pc_soft_device.h"
#include "render/pc_flush.h"
#include "robots/robot_flag.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "support/state_log_device.h"

namespace {

using namespace velora;
using namespace velora::platform;
using driving::CourseProbe;
using u32 = std::uint32_t;

// The cloth is a 12-byte header, then 7 rows of 5 particles at 92 bytes each (460 a row), so
// particle data ends at byte 3232 of the 3248. The guest blocks stand alone here, so the cloth
// functions run without a race or an image.
struct Cloth : ::testing::Test {
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(3248);
    std::vector<std::uint8_t> mesh = std::vector<std::uint8_t>(1688);
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(24);
    std::vector<std::uint8_t> poles = std::vector<std::uint8_t>(24);
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 8);
    // The stack takes arena's pointer and ctx refers to memory and stack, so these members have to
    // be declared in this order. The arena's 64 * 8 bytes hold eight matrices of sixteen floats.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    PcRaceMemory memory;
    PcRaceContext ctx{memory, stack, nullptr, nullptr};

    void SetUp() override {
        memory.map(kRobFlagCloth, record.data(), record.size());
        memory.map(kRobFlagIndices, mesh.data(), mesh.size());
        memory.map(0x95AEAC, globals.data(), globals.size());
        memory.map(0x700000, poles.data(), poles.size());
        driving::pc_matrix_push_unit(stack);
    }
    // The last + 4 steps over the particle's neighbour bits to its x. Row 6, column 4 is at 12 +
    // 2760 + 368 + 4 = 3144 bytes into the record.
    CourseProbe position(u32 row, u32 column) const {
        const u32 at = kRobFlagCloth + 12 + 460 * row + 92 * column + 4;
        return {memory.f32(at), memory.f32(at + 4), memory.f32(at + 8)};
    }
    // Writes the two ends as six floats in a row, a at 0x700000 and b 12 bytes on. Indexing from
    // &a.x relies on x, y and z lying next to each other in CourseProbe.
    void poles_at(CourseProbe a, CourseProbe b) {
        for (u32 i = 0; i < 3; ++i) {
            memory.putf(0x700000 + 4 * i, (&a.x)[i]);
            memory.putf(0x70000C + 4 * i, (&b.x)[i]);
        }
    }
};

float distance(const CourseProbe& a, const CourseProbe& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(Cloth, RowZeroAlongThePole) {
    struct Case {
        const char* what;
        CourseProbe a, b;
        float step_x;  // expected x step along row 0
        float spacing;
    };
    // For the tiny pole the x step is the whole difference, about 0.00005, while the spacing is a
    // quarter of it. Column 4 therefore lands near 1.0002, past the pole's second end. A quarter
    // step would be off by about 0.00004 at column 1, well outside the 1e-6 tolerance.
    const Case cases[] = {
        {"equal poles", {1, 2, 3}, {1, 2, 3}, 0.0f, 0.0f},
        {"tiny poles", {1, 2, 3}, {1.00005f, 2, 3}, 1.00005f - 1.0f, (1.00005f - 1.0f) / 4},
        {"a pole of 4", {0, 0, 0}, {4, 0, 0}, 1.0f, 1.0f},
    };
    // Each pass builds over the record the last one left, so the build has to set every value
    // checked here itself.
    for (const Case& c : cases) {
        poles_at(c.a, c.b);
        rob_flag_cloth_401080(memory, kRobFlagCloth, 5, 7, 0x700000, 0x70000C);
        EXPECT_EQ(memory.u32(kRobFlagCloth) & 3, 3u);
        for (u32 k = 0; k < 5; ++k)
            EXPECT_NEAR(position(0, k).x, c.a.x + k * c.step_x, 1e-6) << c.what << " " << k;
        // Offset 76 of a particle holds its spacing; 12 + 76 is that of row 0, column 0. For the
        // pole of 4 it is 4 / 4 = 1.
        EXPECT_FLOAT_EQ(memory.f32(kRobFlagCloth + 12 + 76), c.spacing) << c.what;
        EXPECT_EQ(position(6, 4).x, c.a.x) << "free rows start at p0: " << c.what;
    }
    // Neighbour bits: corner, edge and inner particles.
    EXPECT_EQ(memory.u32(kRobFlagCloth + 12), 2u | 8u);
    // The corner at row 0, column 0 has only bits 2 and 8, and the opposite corner only 1 and 4.
    // So 1 and 4 stand for neighbours at a lower row or column, 2 and 8 for those at a higher one,
    // and an inner particle has all four, 15.
    EXPECT_EQ(memory.u32(kRobFlagCloth + 12 + 460 * 3 + 92 * 2), 15u);
    EXPECT_EQ(memory.u32(kRobFlagCloth + 12 + 460 * 6 + 92 * 4), 1u | 4u);
}

TEST_F(Cloth, FreeRowsFallAndHold) {
    rob_flag_init_402100(ctx);
    EXPECT_EQ(memory.u32(kRobFlagCloth) & 3, 3u);
    EXPECT_EQ(memory.find(0x7FFD0000, 4), nullptr) << "the pole's scratch is gone";
    // The spacing of row 1, column 0, read once after the set-up, is the longest link allowed
    // between two rows for the whole run. The factor 1.00001 below only leaves room for float
    // rounding.
    const float rest = memory.f32(kRobFlagCloth + 12 + 460 + 76);
    float last_y = position(6, 0).y;
    for (int step = 0; step < 600; ++step) {
        rob_flag_ctrl_402140(ctx);
        for (u32 r = 1; r < 7; ++r)
            for (u32 c = 0; c < 5; ++c)
                ASSERT_LE(distance(position(r, c), position(r - 1, c)), rest * 1.00001f) << step << " " << r << c;
        // The first step only gives the fall its velocity.
        if (step >= 1 && step < 4) { EXPECT_LT(position(6, 0).y, last_y) << "falling at step " << step; }
        // Kept after the comparison, so that each step is measured against the one before it.
        last_y = position(6, 0).y;
    }
    // Held: the bottom row hangs below the pole's lower end.
    EXPECT_LT(position(6, 0).y, position(0, 0).y);
    // The vertices follow the particles, normals of unit length.
    const float nx = memory.f32(kRobFlagVertices + 12), ny = memory.f32(kRobFlagVertices + 16),
                nz = memory.f32(kRobFlagVertices + 20);
    // Vertices are 40 bytes, five to a row, so 40 * 5 * 6 is the first vertex of row 6 and + 4 its
    // y. The normal starts at offset 12. The position is compared exactly because the vertex holds
    // the particle's own value.
    EXPECT_EQ(memory.f32(kRobFlagVertices + 40 * 5 * 6 + 4), position(6, 0).y);
    EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0f, 1e-5);
    const std::uint32_t flags = memory.u32(kRobFlagCloth);
    // The snapshot comes after the 600 steps; taken earlier, it would count their writes against
    // the one call under test.
    const auto dest = velora::test_support::GuestDiff::writable(memory);
    rob_flag_dest_4021a0(memory);
    EXPECT_TRUE(dest.wrote(velora::test_support::GuestWrites().u32(kRobFlagCloth, flags & ~1u)));  // bit 0 alone
}

// Each band between two rows gives five pairs (upper, lower), then two joining indices: the last
// one again and the first of the next row, here 9 and 5. They make triangles without area, so one
// strip can cover all the rows. Six bands of 10 and five joins of 2 make the 70 indices.
TEST_F(Cloth, StripIndices) {
    rob_flag_mesh_401830(memory, kRobFlagIndices, kRobFlagVertices, 5, 7);
    std::vector<u32> first;
    for (u32 i = 0; i < 12; ++i) first.push_back(memory.u16(kRobFlagIndices + 2 * i));
    EXPECT_EQ(first, (std::vector<u32>{0, 5, 1, 6, 2, 7, 3, 8, 4, 9, 9, 5}));
    EXPECT_EQ(memory.u16(kRobFlagIndices + 2 * 69), 34u) << "the 70th index closes the last row";
    // Before any particle moves it, the grid is centred on the origin: x starts at -(5 - 1) / 2 =
    // -2 and z at -(7 - 1) / 2 = -3.
    EXPECT_EQ(memory.f32(kRobFlagVertices), -2.0f);
    EXPECT_EQ(memory.f32(kRobFlagVertices + 8), -3.0f);
    EXPECT_EQ(memory.f32(kRobFlagVertices + 40 * 34 + 32), 1.0f) << "u = row / (rows - 1)";
    EXPECT_EQ(memory.f32(kRobFlagVertices + 40 * 34 + 36), 1.0f);
    // With one column a band is a single pair, so no triangle has any area. The final 2, 2 is a
    // join written after the last band as well; the 5 by 7 build above had left 3 and 8 in those
    // two places.
    rob_flag_mesh_401830(memory, kRobFlagIndices, kRobFlagVertices, 1, 3);
    std::vector<u32> one;
    for (u32 i = 0; i < 8; ++i) one.push_back(memory.u16(kRobFlagIndices + 2 * i));
    EXPECT_EQ(one, (std::vector<u32>{0, 1, 1, 1, 1, 2, 2, 2}));
}

// A point farther from the pole than the rest length is pulled in to that length (3 becomes 1),
// and a nearer one is returned unchanged (0.5 stays 0.5). The links thus act as cords, not as
// springs that push.
TEST_F(Cloth, SpringOnlyShortens) {
    const CourseProbe n{0, 0, 0};
    const CourseProbe far = spring_401720({3, 0, 0}, n, {0, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(far.x, 1.0f);
    const CourseProbe near = spring_401720({0.5f, 0, 0}, n, {0, 0, 0}, 1.0f);
    EXPECT_EQ(near.x, 0.5f);
    // The register form reads and writes the guest points.
    memory.putf(0x700000, 3.0f);
    for (std::uint32_t at = 0x700004; at < 0x700018; at += 4) memory.put32(at, 0);  // the point's y, z and the pole
    // Taken after the inputs are in place, so that only the call's own write shows. The zero point
    // at 0x70000C serves as both the second and the third argument, as the two zero vectors do in
    // the value form.
    const auto at = velora::test_support::GuestDiff::writable(memory);
    spring_401720_at(memory, 0x700000, 0x70000C, 0x70000C, 1.0f);
    // Only the point's x moves, as the value form moves it.
    EXPECT_TRUE(at.wrote(velora::test_support::GuestWrites().f32(0x700000, far.x)));
}

// The count is at byte 8. The table at 16 leads to 32, and the handle 0x77 is read four bytes
// further, at 36. The data is the same for all three counts, so the zero for counts 0 and 1 comes
// from the count alone.
TEST(FlagTexture, HandleByTextureCount) {
    for (u32 count : {0u, 1u, 2u}) {
        PcPmtResources bank;
        bank.system.assign(64, 0);
        bank.system[8] = static_cast<std::uint8_t>(count);
        bank.texture_table = 16;
        bank.system[16] = 32;
        bank.system[36] = 0x77;
        EXPECT_EQ(rob_flag_texture_401b80(bank), count < 2 ? 0u : 0x77u) << count;
    }
    // Eleven bytes contain byte 8 but not a full 32-bit word starting there, and the read has to
    // throw instead of going past the end.
    PcPmtResources small;
    small.system.assign(11, 0);
    EXPECT_THROW(rob_flag_texture_401b80(small), std::exception);
}

// A device that logs states, counts texture references and can refuse
// the draw.
class FlagDevice : public test_support::StateLogDevice {
public:
    // References held per handle: get_texture adds one and release takes one away. Any entry not
    // at 0 after a draw is a leak or a release too many.
    std::map<u32, int> refs;
    bool refuse = false;
    u32 drawn_vertices = 0, drawn_primitives = 0, indices_format = 0;

    // These overrides do nothing and leave no note. A draw sent through buffers instead of
    // draw_indexed_primitive_up would leave drawn_primitives at 0 and so fail the tests.
    std::uint32_t create_vertex_buffer(u32, u32, u32, u32) override { return 0; }
    std::uint32_t create_index_buffer(u32, u32, u32, u32) override { return 0; }
    void* lock(u32, u32, u32, u32) override { return nullptr; }
    void unlock(u32) override {}
    std::uint32_t create_vertex_declaration(const PcVertexElement*) override { return 0; }
    std::uint32_t create_vertex_shader(const u32*) override { return 0; }
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return 0; }
    std::uint32_t draw_indexed_primitive(u32, std::int32_t, u32, u32, u32, u32) override { return 0; }
    std::uint32_t create_pixel_shader(const u32*) override { return 0; }
    std::uint32_t get_declaration(u32, PcVertexElement*) override { return 0; }
    // Direct3D 9 hands out a new reference with each texture it returns, so the caller owes a
    // release. An empty stage gives no reference and is not counted.
    std::uint32_t get_texture(u32 stage) override {
        const u32 t = PcD3D9StateDevice::get_texture(stage);
        if (t != 0) refs[t] += 1;
        return t;
    }
    void release(u32 t) override {
        note("release %x", t);
        refs[t] -= 1;
    }
    void draw_indexed_primitive_up(u32 type, u32, u32 vertex_count, u32 primitives, const void*, u32 format,
                                   const void*, u32 stride) override {
        // Throws before anything is noted or stored, as if the device had turned the draw away. By
        // then the draw has already changed states, which is the case AThrowPutsEverythingBack
        // needs.
        if (refuse) throw std::runtime_error("device refused");
        note("draw %u %u %u %u", type, vertex_count, primitives, stride);
        drawn_vertices = vertex_count;
        drawn_primitives = primitives;
        indices_format = format;
    }
};

struct FlagDraw : Cloth {
    std::vector<std::uint8_t> slots = std::vector<std::uint8_t>(0x955C30 - 0x8A8CE4);
    PcRaceMemory slot_map;
    FlagDevice device;
    std::vector<std::pair<u32, u32>> written;
    // Static so that it fits the plain function pointer in PcRobFlagDraw; the fixture itself comes
    // back through the user pointer.
    static void write(void* user, u32 address, u32 value) {
        static_cast<FlagDraw*>(user)->written.emplace_back(address, value);
    }
    PcRobFlagDraw draw{&memory, &slot_map, &device, 0x51, &FlagDraw::write, this};

    // The base set-up has to run first, because the flag's init writes into the blocks it maps.
    // The log is cleared last, so that it holds only what the draw does and not the seeding here.
    void SetUp() override {
        Cloth::SetUp();
        slot_map.map(0x8A8CE4, slots.data(), slots.size());
        rob_flag_init_402100(ctx);
        device.set_render_state(7, 1);    // z on already: not set again
        device.set_render_state(22, 3);   // cull: set, then put back
        device.set_render_state(137, 0);  // lighting: set, then put back
        device.set_texture(2, 0x90);
        device.log.clear();
    }
    // A snapshot of the render states that the tests compare before and after a draw. Sampler
    // states and textures are not in it; those are checked through the log.
    std::map<u32, u32> states() {
        std::map<u32, u32> out;
        for (u32 s : {22u, 24u, 27u, 15u, 171u, 19u, 20u, 7u, 14u, 137u, 28u, 168u, 29u, 156u, 157u, 154u, 158u,
                      159u, 160u})
            out[s] = device.get_render_state(s);
        return out;
    }
};

TEST_F(FlagDraw, StatesSetWhenDifferentAndPutBack) {
    const std::map<u32, u32> before = states();
    rob_flag_draw_401b80(draw, kRobFlagVertices, kRobFlagIndices, 5, 7);
    // 35 is 5 * 7 vertices, and a strip of 70 indices gives 70 - 2 = 68 triangles.
    EXPECT_EQ(device.drawn_vertices, 35u) << "the vertices the view holds, not the 70 indices";
    EXPECT_EQ(device.drawn_primitives, 68u);
    EXPECT_EQ(device.indices_format, 101u);
    EXPECT_EQ(states(), before);
    const auto& log = device.log;
    auto has = [&](const char* line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("rs 22 1"));
    EXPECT_TRUE(has("rs 22 3")) << "cull mode put back";
    EXPECT_FALSE(has("rs 7 1")) << "z enable was already 1";
    EXPECT_TRUE(has("samp 0 5 2"));
    EXPECT_TRUE(has("tex 0 51"));
    EXPECT_TRUE(has("tex 2 90")) << "stage 2 put back";
    EXPECT_TRUE(has("release 51"));
    EXPECT_TRUE(has("release 90"));
    // Handles 0x51 and 0x90 each have to be released as often as they were fetched.
    for (const auto& [t, n] : device.refs) EXPECT_EQ(n, 0) << std::hex << t;
    EXPECT_EQ(slot_map.u32(0x8A92D0), 0u);
    EXPECT_EQ(written, (std::vector<std::pair<u32, u32>>{{0x89EDE0, 0}, {0x89EDE8, 0}}));
}

TEST_F(FlagDraw, AThrowPutsEverythingBack) {
    const std::map<u32, u32> before = states();
    device.refuse = true;
    EXPECT_THROW(rob_flag_draw_401b80(draw, kRobFlagVertices, kRobFlagIndices, 5, 7), std::runtime_error);
    EXPECT_EQ(states(), before);
    for (const auto& [t, n] : device.refs) EXPECT_EQ(n, 0) << std::hex << t;
    // The global writes come after the device draw, so a refused draw reaches none of them.
    EXPECT_TRUE(written.empty());
    // An unmapped vertex page: the same.
    device.refuse = false;
    // The device accepts draws again here, so this exception can only come from reading the
    // vertices.
    EXPECT_THROW(rob_flag_draw_401b80(draw, 0x12340000, kRobFlagIndices, 5, 7), PcRaceUnmapped);
    EXPECT_EQ(states(), before);
    for (const auto& [t, n] : device.refs) EXPECT_EQ(n, 0) << std::hex << t;
}

TEST_F(FlagDraw, NoWriterIsAHole) {
    // Counts are kept outside the fixture, so earlier tests could add to them without this reset.
    // The missing writer is counted once, although a normal draw makes two writes.
    driving::service_hole_reset_for_tests();
    draw.write_global = nullptr;
    rob_flag_draw_401b80(draw, kRobFlagVertices, kRobFlagIndices, 5, 7);
    EXPECT_EQ(driving::service_hole_count("rob_flag_draw_401b80", "f.render_global"), 1u);
    EXPECT_EQ(device.drawn_primitives, 68u) << "the draw still happens";
}

}  // namespace

namespace flag_golden {

using namespace velora;
using namespace velora::platform;
using u32 = std::uint32_t;

// The flag blown out by a steady wind for 120 steps, drawn on the software
// device through an orthographic view, kept as a 64 x 48 image.
TEST(FlagGolden, BlownFlagOnTheSoftDevice) {
    std::vector<std::uint8_t> record(3248), mesh(1688), globals(24), slot_bytes(0x955C30 - 0x8A8CE4);
    std::vector<std::uint8_t> arena(64 * 8);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    PcRaceMemory memory, slots;
    memory.map(kRobFlagCloth, record.data(), record.size());
    memory.map(kRobFlagIndices, mesh.data(), mesh.size());
    memory.map(0x95AEAC, globals.data(), globals.size());
    slots.map(0x8A8CE4, slot_bytes.data(), slot_bytes.size());
    PcRaceContext ctx{memory, stack, nullptr, nullptr};
    driving::pc_matrix_push_unit(stack);
    rob_flag_init_402100(ctx);
    // The wind is set after the init and sits in the mapped globals at offsets 12 and 20; the
    // float between them, at 16, is left alone.
    memory.putf(0x95AEB8, 0.004f);  // wind along x
    memory.putf(0x95AEC0, 0.001f);  // and a little along z
    for (int step = 0; step < 120; ++step) rob_flag_ctrl_402140(ctx);

    PcSoftD3D9Device device(64, 48);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // x in [-0.1, 1.1] and y in [-0.6, 0.9] onto the screen, z into [0, 1].
    const float projection[16] = {1.6667f, 0, 0, 0, 0, 1.3333f, 0, 0, 0, 0, 0.1f, 0, -0.8333f, -0.2f, 0.5f, 1};
    // 256, 2 and 3 are Direct3D's world, view and projection. Vectors are rows, so the offsets
    // stand in the last row: x = 1.1 gives 1.1 * 1.6667 - 0.8333 = 1, the right edge.
    device.set_transform(256, identity);
    device.set_transform(2, identity);
    device.set_transform(3, projection);
    device.clear(1 | 2, 0xFF102030u, 1.0f, 0);
    PcRobFlagDraw draw{&memory, &slots, &device, 0, nullptr, nullptr};
    // An empty writer, since a null one would be counted as a service hole.
    draw.write_global = [](void*, u32, u32) {};
    rob_flag_draw_401b80(draw, kRobFlagVertices, kRobFlagIndices, 5, 7);
    const std::vector<std::uint8_t>& image = device.colour_buffer();
    std::size_t lit = 0;
    // Counts pixels whose first byte differs from 0x10, the red of the clear colour 0xFF102030. It
    // guards the golden comparison: a blank picture fails here with a clear reason.
    for (std::size_t p = 0; p + 3 < image.size(); p += 4) lit += image[p] != 0x10 ? 1 : 0;
    EXPECT_GT(lit, 100u) << "the flag covers part of the picture";
    test_support::compare_with_golden_image("robots", "flag_cloth", image, 64, 48);
}

}  // namespace flag_golden
