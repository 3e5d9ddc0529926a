// The car shadows: shadow models built from a PMT bank made here (edges,
// two-face matching, strips, fans, sizing over every draw call), the
// shadow heap's bound and its reuse of freed blocks, the states and draws
// of the volume and darken passes, and a cube's shadow counted in the
// stencil buffer of the soft device.
#include "bank_device.h"
#include "d3d9/pc_soft_device.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "render/pc_vehicle_shadows.h"
#include "scene_image.h"
#include "support/globals_view.h"
#include "support/guest_ranges.h"
#include "support/pmt_bank_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::BankDevice;
using velora::test_support::PmtBankLayout;
using velora::test_support::PmtBankPlan;
using velora::test_support::PmtObjectPlan;
using Log = std::vector<std::string>;
using Vec = std::array<float, 3>;
namespace blk = shadow_block;

constexpr std::uint32_t kBank = 7;
constexpr std::uint32_t kStride = 20;  // bytes per vertex; the position first
constexpr std::uint32_t kLight = 0x899C7C;

// One index range: type, start index, primitive count.
struct Range {
    std::uint32_t type, start, count;
};
// One draw call: base vertex and its ranges.
struct Call {
    std::uint32_t base = 0;
    std::vector<Range> ranges;
};
// A shadow mesh: positions, indices and the draw calls of its one batch.
struct Mesh {
    std::vector<Vec> positions;
    std::vector<std::uint16_t> indices;
    std::vector<Call> calls;
    std::uint32_t batches = 1;  // copies of the batch, all naming the same calls
};

// A bank of one object per mesh, each with one node, one mesh, one batch.
std::vector<std::uint8_t> shadow_bank(const std::vector<Mesh>& meshes, PmtBankLayout* out = nullptr) {
    PmtBankPlan plan;
    for (const Mesh& mesh : meshes) {
        PmtObjectPlan o = velora::test_support::pmt_cube_object();
        o.nodes[0].meshes = {0, -1, -1, -1};
        std::vector<std::uint8_t> vertices(mesh.positions.size() * kStride, 0);
        for (std::size_t v = 0; v < mesh.positions.size(); ++v)
            std::memcpy(vertices.data() + kStride * v, mesh.positions[v].data(), 12);
        o.parts.clear();
        o.parts.push_back(velora::test_support::pmt_part(1, static_cast<std::uint32_t>(vertices.size()), mesh.indices));
        o.parts[0].streams[0] = vertices;
        o.parts[0].stride = kStride;
        o.draw_calls.clear();
        o.index_ranges.clear();
        for (const Call& call : mesh.calls) {
            o.draw_calls.push_back({call.base, 0, static_cast<std::uint32_t>(o.index_ranges.size())});
            for (const Range& r : call.ranges) o.index_ranges.push_back({r.type, r.start, r.count});
        }
        o.batches.assign(mesh.batches, {0, 0, 0, static_cast<std::uint32_t>(mesh.calls.size()), 0});
        o.meshes = {{0, mesh.batches}};
        plan.objects.push_back(o);
    }
    PmtBankLayout layout;
    std::vector<std::uint8_t> file = velora::test_support::write_pmt(plan, &layout);
    // Word +12 of a draw call: the number of its index ranges.
    for (std::size_t m = 0; m < meshes.size(); ++m)
        for (std::size_t c = 0; c < meshes[m].calls.size(); ++c) {
            const auto n = static_cast<std::uint32_t>(meshes[m].calls[c].ranges.size());
            std::memcpy(file.data() + layout.system_at(layout.objects[m].draw_calls + 32 * c + 12), &n, 4);
        }
    if (out) *out = layout;
    return file;
}

// A closed cube of half size h at the origin, 8 shared corners, two
// triangles a side wound so that (c - b) x (a - b) points out.
Mesh cube_mesh(float h = 0.5f) {
    Mesh mesh;
    for (std::uint32_t i = 0; i < 8; ++i) mesh.positions.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
    const std::uint32_t sides[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& s : sides) {
        Vec centre{};
        for (std::uint32_t k : s)
            for (int i = 0; i < 3; ++i) centre[i] += mesh.positions[k][i];
        for (const auto& t : {std::array<std::uint32_t, 3>{s[0], s[1], s[2]}, std::array<std::uint32_t, 3>{s[0], s[2], s[3]}}) {
            const Vec& a = mesh.positions[t[0]];
            const Vec& b = mesh.positions[t[1]];
            const Vec& c = mesh.positions[t[2]];
            const Vec u{c[0] - b[0], c[1] - b[1], c[2] - b[2]}, w{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const Vec n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const bool out = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] > 0;
            mesh.indices.push_back(static_cast<std::uint16_t>(t[0]));
            mesh.indices.push_back(static_cast<std::uint16_t>(out ? t[1] : t[2]));
            mesh.indices.push_back(static_cast<std::uint16_t>(out ? t[2] : t[1]));
        }
    }
    mesh.calls = {Call{0, {{kPcTriangleList, 0, 12}}}};
    return mesh;
}

// A device that keeps buffers, answers their sizes and logs streams,
// vertex formats and the user-pointer draws with their vertex bytes.
class ShadowDevice : public BankDevice {
public:
    std::vector<std::vector<std::uint8_t>> drawn;

    std::uint32_t buffer_size(std::uint32_t buffer) override {
        auto found = buffers.find(buffer);
        return found == buffers.end() ? 0 : static_cast<std::uint32_t>(found->second.size());
    }
    void set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                           std::uint32_t stride) override {
        note("stream %u %x %u %u", stream, buffer, offset, stride);
        BankDevice::set_stream_source(stream, buffer, offset, stride);
    }
    void set_fvf(std::uint32_t fvf) override {
        note("fvf %x", fvf);
        BankDevice::set_fvf(fvf);
    }
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const void* data, std::uint32_t stride) override {
        const auto& rs = render_states();
        note("up %u %u %u cull %u z %u stencil %u func %u pass %u ref %u", type, count, stride, rs[22], rs[7], rs[52],
             rs[56], rs[55], rs[57]);
        const std::size_t n = type == kPcTriangleList ? 3u * count : count + 2u;
        const auto* p = static_cast<const std::uint8_t*>(data);
        drawn.emplace_back(p, p + n * stride);
    }
};

// The renderer reads the image when it is made: the image goes first.
struct ImageFirst {
    ImageFirst() { velora::test_support::install_scene_image(); }
};

template <class Device>
class ShadowScene : public ImageFirst, public ::testing::Test {
protected:
    void SetUp() override {
        layouts.assign(30 * 296, 0xFF);
        EmbeddedVehicleLayouts = layouts.data();
        car.assign(4336, 0);
        renderer.car_shadows = 1;
        // Light record 1 shines straight down.
        const float down[3] = {0.0f, -1.0f, 0.0f};
        std::memcpy(renderer.environment.bytes.data() + 160 + 68, down, 12);
    }
    void TearDown() override { EmbeddedVehicleLayouts = nullptr; }

    // Layout `index` casts shadow A from object a of the bank (and B from
    // object b when given).
    void layout(std::uint32_t index, std::int32_t a, std::int32_t b = -1) {
        const std::uint32_t ids[2] = {a < 0 ? 0xFFFFFFFFu : (kBank << 16) | static_cast<std::uint32_t>(a),
                                      b < 0 ? 0xFFFFFFFFu : (kBank << 16) | static_cast<std::uint32_t>(b)};
        std::memcpy(layouts.data() + 296 * index + 8, &ids[0], 4);
        std::memcpy(layouts.data() + 296 * index + 16, &ids[1], 4);
        car[0x11] = static_cast<std::uint8_t>(index);
    }
    void load(const std::vector<Mesh>& meshes) {
        std::string error;
        ASSERT_TRUE(renderer.load_bank(kBank, shadow_bank(meshes, &bank_layout), error)) << error;
    }
    Bytes model() { return Bytes(car.data(), car.size()); }
    std::uint32_t word(std::size_t at) const {
        std::uint32_t v;
        std::memcpy(&v, car.data() + at, 4);
        return v;
    }
    // A heap word and float.
    std::uint32_t heap(std::uint32_t address) {
        std::uint32_t v = 0;
        auto holder = std::prev(renderer.shadow_heap.blocks.upper_bound(address));
        std::memcpy(&v, holder->second.data() + (address - holder->first), 4);
        return v;
    }
    void put_heap(std::uint32_t address, std::uint32_t v) {
        auto holder = std::prev(renderer.shadow_heap.blocks.upper_bound(address));
        std::memcpy(holder->second.data() + (address - holder->first), &v, 4);
    }
    float heapf(std::uint32_t address) { return std::bit_cast<float>(heap(address)); }
    std::uint8_t heap8(std::uint32_t address) {
        auto holder = std::prev(renderer.shadow_heap.blocks.upper_bound(address));
        return holder->second.at(address - holder->first);
    }

    PcRaceMemory globals_view() { return velora::test_support::globals_view(renderer.globals); }
    // A heap block's bytes, to take a difference over.
    std::span<const std::uint8_t> block_bytes(std::uint32_t block) { return renderer.shadow_heap.blocks.at(block); }

    struct EdgeRecord {
        std::uint32_t first, second;
        bool two;
    };
    std::vector<EdgeRecord> edges(std::uint32_t block) {
        std::vector<EdgeRecord> out;
        const std::uint32_t list = heap(block + blk::kEdges), ranges = heap(block + blk::kRanges);
        for (std::uint32_t e = heap(ranges); e < heap(ranges + 4); ++e)
            out.push_back({heap(list + 36 * e), heap(list + 36 * e + 4), heap8(list + 36 * e + 32) != 0});
        return out;
    }
    bool call(std::uint32_t routine, std::uint32_t block) {
        PcVehicleDrawCall c;
        c.routine = routine;
        c.count = routine == 0x422550 ? 2 : 1;
        c.args[0] = block;
        c.args[1] = routine == 0x422550 ? kLight : 0;
        return renderer.shadow_leaf(c, model());
    }

    Device device = make_device();
    PcSceneRenderer renderer{device};
    std::vector<std::uint8_t> layouts;
    std::vector<std::uint8_t> car;
    PmtBankLayout bank_layout;

private:
    static Device make_device() {
        if constexpr (std::is_same_v<Device, PcSoftD3D9Device>)
            return Device(64, 48);
        else
            return Device();
    }
};

using ShadowModels = ShadowScene<ShadowDevice>;

TEST_F(ShadowModels, LayoutsWithoutShadowsAndOutsideTheTable) {
    load({cube_mesh()});
    layout(3, -1, -1);
    EXPECT_TRUE(renderer.shadow_alloc(model()));
    EXPECT_TRUE(renderer.shadow_heap.blocks.empty());
    EXPECT_EQ(word(0x2BC), 0u);
    EXPECT_EQ(renderer.shadow_models, 1u);

    car[0x11] = 30;
    EXPECT_FALSE(renderer.shadow_alloc(model()));
    EXPECT_EQ(renderer.last_shadow_fault, "46BA20 model outside 5B2F68's thirty layouts");
    EXPECT_EQ(renderer.shadow_faults, 1u);
    EXPECT_FALSE(renderer.shadow_free(model()));
    EXPECT_EQ(renderer.shadow_faults, 2u);
}

TEST_F(ShadowModels, AllocBuildsTheBlocksOfBothMeshes) {
    load({cube_mesh(), cube_mesh(2.0f)});
    // A filled record, so a word the allocation writes beside its four
    // shows.
    car.assign(car.size(), 0xA5);
    layout(2, 0, 1);
    const velora::test_support::GuestDiff record(std::span<const std::uint8_t>(car), 0x7F000000);
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    const std::uint32_t a = word(0x2BC), b = word(0x2C4);
    EXPECT_EQ(a, kShadowHeapBase);
    EXPECT_TRUE(record.wrote(velora::test_support::GuestWrites()
                                 .u32(0x7F000000 + 0x2B8, a + blk::kSelf)
                                 .u32(0x7F000000 + 0x2BC, a)
                                 .u32(0x7F000000 + 0x2C0, b + blk::kSelf)
                                 .u32(0x7F000000 + 0x2C4, b)));
    // Each block whole: 36 edges of room (36 x 36 bytes), one batch range,
    // 144 volume vertices (six an edge), then the tail naming the area; the
    // darken strip; the list word naming the block. The volume count stays
    // 0 until a silhouette runs.
    const float xy[6][2] = {{0, 0}, {640, 0}, {0, 440}, {640, 440}, {0, 480}, {640, 480}};
    for (const auto& [block, object] : {std::pair{a, kShadowBankBase + 24}, std::pair{b, kShadowBankBase + 24 + 60}}) {
        SCOPED_TRACE(block);
        const std::uint32_t area = heap(block + blk::kEdges);
        std::vector<std::uint8_t> image(blk::kSize, 0);
        auto put = [&](std::uint32_t at, std::uint32_t v) { std::memcpy(image.data() + at, &v, 4); };
        put(blk::kPhase, 0);
        put(blk::kPeriod, 3);
        put(blk::kEdges, area);
        put(blk::kRanges, area + 1312);
        put(blk::kVolume, area + 1312 + 32);
        put(blk::kObject, object);
        for (std::uint32_t v = 0; v < 6; ++v) {
            const std::uint32_t at = blk::kStrip + 20 * v;
            put(at, std::bit_cast<std::uint32_t>(xy[v][0]));
            put(at + 4, std::bit_cast<std::uint32_t>(xy[v][1]));
            put(at + 12, std::bit_cast<std::uint32_t>(1.0f));
            put(at + 16, v < 4 ? 0x5F000000u : 0u);
        }
        put(blk::kTail, area + 1312 + 32 + 2592);
        put(blk::kSelf, block);
        EXPECT_EQ(renderer.shadow_heap.blocks.at(block), image);
        EXPECT_EQ(heap(heap(block + blk::kTail)), area);
        EXPECT_EQ(heap(heap(block + blk::kTail) + 4), 0u);
    }
    // A closed cube: its 12 edges and 6 diagonals, each between two faces.
    const auto list = edges(a);
    EXPECT_EQ(list.size(), 18u);
    for (const auto& e : list) EXPECT_TRUE(e.two);
    EXPECT_EQ(edges(b).size(), 18u);
}

// A shadow id whose index is at the bank's object count names no object:
// its block is made, but it holds no object and casts nothing, and mesh A
// beside it is built as ever.
TEST_F(ShadowModels, AnIndexAtTheObjectCountCastsNothing) {
    load({cube_mesh()});
    layout(4, 0, 1);
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    EXPECT_EQ(renderer.shadow_faults, 0u);
    const std::uint32_t a = word(0x2BC), b = word(0x2C4);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(heap(a + blk::kObject), kShadowBankBase + 24);
    EXPECT_EQ(heap(b + blk::kObject), 0u);
    device.drawn.clear();
    EXPECT_TRUE(call(0x422550, b));
    EXPECT_TRUE(device.drawn.empty());
}

TEST_F(ShadowModels, AnEdgeOfThreeTrianglesIsOneTwoFaceEdgeAndOneNew) {
    Mesh fin;
    fin.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    fin.indices = {0, 1, 2, 1, 0, 3, 1, 0, 4};
    fin.calls = {Call{0, {{kPcTriangleList, 0, 3}}}};
    load({fin});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    const auto list = edges(word(0x2BC));
    ASSERT_EQ(list.size(), 8u);
    // Vertex offsets are in floats: five a vertex.
    EXPECT_EQ(list[0].first, 0u);
    EXPECT_EQ(list[0].second, 5u);
    EXPECT_TRUE(list[0].two);
    EXPECT_EQ(list[5].first, 5u);
    EXPECT_EQ(list[5].second, 0u);
    EXPECT_FALSE(list[5].two);
    std::size_t two_faced = 0;
    for (const auto& e : list) two_faced += e.two;
    EXPECT_EQ(two_faced, 1u);
}

// A block built for no shadow mesh (id 0xFFFFFFFF) has no object and asks
// no bank for one, as a block for an object past the bank's count has none.
TEST_F(ShadowModels, ABlockForNoMeshAsksNoBank) {
    load({cube_mesh()});
    const struct {
        const char* what;
        std::uint32_t resource;
    } cases[] = {{"no mesh", 0xFFFFFFFFu}, {"past the bank's objects", (kBank << 16) | 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.last_shadow_fault.clear();
        std::uint32_t answer = 0, object = 0xAAAA;
        ASSERT_TRUE(renderer.with_shadow(model(), [&](PcShadowServices& sv) {
            const std::uint32_t block = sv.alloc(blk::kSize);
            sv.memory.put32(block + blk::kObject, 0xAAAA);
            answer = shadow_build_420e50(sv, c.resource, block, 3);
            object = sv.memory.u32(block + blk::kObject);
        })) << renderer.last_shadow_fault;
        EXPECT_EQ(answer, 1u);
        EXPECT_EQ(object, 0u);
        EXPECT_EQ(renderer.last_shadow_fault, "");
        EXPECT_EQ(renderer.banks.installed.size(), 1u);
    }
}

TEST_F(ShadowModels, StripWindingAndTheDegenerateSkip) {
    Mesh strip;
    strip.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    // Triangles (0 1 2), (1 3 2) odd so turned, then two with a repeated
    // vertex, skipped, then (3 3 4) skipped too.
    strip.indices = {0, 1, 2, 3, 3, 4};
    strip.calls = {Call{0, {{kPcTriangleStrip, 0, 4}}}};
    load({strip});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    const auto list = edges(word(0x2BC));
    struct Want {
        std::uint32_t first, second;
        bool two;
    };
    const Want want[] = {{0, 5, false}, {5, 10, true}, {10, 0, false}, {5, 15, false}, {15, 10, false}};
    ASSERT_EQ(list.size(), std::size(want));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].first, want[i].first);
        EXPECT_EQ(list[i].second, want[i].second);
        EXPECT_EQ(list[i].two, want[i].two);
    }

    // (0 1 2), then (1 2 2) turned and (2 2 3), whose first two vertices
    // are one: both skipped, and only the first triangle's edges remain.
    renderer.banks.installed.clear();
    renderer.banks.resources_index.clear();
    renderer.shadow_heap = {};
    strip.indices = {0, 1, 2, 2, 3};
    strip.calls = {Call{0, {{kPcTriangleStrip, 0, 3}}}};
    load({strip});
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    const auto first_only = edges(word(0x2BC));
    const Want one[] = {{0, 5, false}, {5, 10, false}, {10, 0, false}};
    ASSERT_EQ(first_only.size(), std::size(one));
    for (std::size_t i = 0; i < first_only.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first_only[i].first, one[i].first);
        EXPECT_EQ(first_only[i].second, one[i].second);
        EXPECT_EQ(first_only[i].two, one[i].two);
    }
}

TEST_F(ShadowModels, EveryDrawCallIsSizedAndOnlyTheFirstCallsFansBecomeStrips) {
    Mesh mesh = cube_mesh();
    // The first call draws the first three sides as a list and a fan; the
    // second the other sides as a list and another fan.
    mesh.indices.insert(mesh.indices.end(), {0, 1, 3, 2});
    mesh.calls = {Call{0, {{kPcTriangleList, 0, 6}, {kPcTriangleFan, 36, 2}}},
                  Call{0, {{kPcTriangleList, 18, 6}, {kPcTriangleFan, 36, 2}}}};
    load({mesh});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    const PcModelBank* bank = renderer.banks.model(kBank);
    ASSERT_NE(bank, nullptr);
    const std::uint32_t ranges = bank_layout.objects[0].index_ranges;
    EXPECT_EQ(bank->bytes.u32(ranges + 16), static_cast<std::uint32_t>(kPcTriangleStrip));
    EXPECT_EQ(bank->bytes.u32(ranges + 48), static_cast<std::uint32_t>(kPcTriangleFan));
    // Room for the list and strip triangles of both calls: 3 x (6 + 2 + 6) edges.
    const std::uint32_t block = word(0x2BC);
    EXPECT_EQ(heap(block + blk::kRanges) - heap(block + blk::kEdges), (36u * 42 + 31) & ~31u);
    // The strip's six edges each meet a two-face edge of the cube first,
    // so all six are new; the second call's fan adds nothing.
    EXPECT_EQ(edges(block).size(), 18u + 6u);
}

TEST_F(ShadowModels, BadMeshesAreShadowFaultsWithTheirText) {
    struct Case {
        const char* name;
        void (*spoil)(Mesh&);
        const char* fault;
    };
    const Case cases[] = {
        {"index past the buffer", [](Mesh& m) { m.calls[0].ranges[0].count = 13; }, "4211F0 index outside the index buffer"},
        {"vertex past the buffer", [](Mesh& m) { m.calls[0].base = 6; }, "4211F0 vertex outside the vertex buffer"},
        {"counts beyond the heap", [](Mesh& m) { m.calls[0].ranges[0].count = 0xFFFFFFFF; },
         "46BA20 shadow heap would reach the model at 7F000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = cube_mesh();
        c.spoil(mesh);
        renderer.banks.installed.clear();
        renderer.banks.resources_index.clear();
        renderer.shadow_heap = {};
        load({mesh});
        layout(0, 0);
        EXPECT_FALSE(renderer.shadow_alloc(model()));
        EXPECT_EQ(renderer.last_shadow_fault, c.fault);
    }
}

TEST_F(ShadowModels, AWalkOfSharedCallsAndRangesIsBounded) {
    // 64 batches of the same 128 calls, each of 128 ranges that draw
    // nothing: over a million steps from a quarter of a megabyte.
    Mesh mesh = cube_mesh();
    mesh.calls.assign(128, Call{0, std::vector<Range>(128, Range{1, 0, 0})});
    mesh.batches = 64;
    load({mesh});
    layout(0, 0);
    EXPECT_FALSE(renderer.shadow_alloc(model()));
    EXPECT_EQ(renderer.last_shadow_fault, "420E50 shadow mesh names too many draw calls and ranges");
    // Half as many batches walk in bounds and cast nothing.
    mesh.batches = 32;
    renderer.banks.installed.clear();
    renderer.banks.resources_index.clear();
    load({mesh});
    EXPECT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    EXPECT_TRUE(edges(word(0x2BC)).empty());
}

TEST_F(ShadowModels, AMissingBankCastsNothing) {
    // No reader, a reader without the file, and a file that is no bank: the
    // fault names the bank and the loader's text, and the block has no
    // object to cast.
    struct Case {
        const char* name;
        std::function<bool(std::uint32_t, std::vector<std::uint8_t>&)> reader;
        bool loader_text;
    };
    const Case cases[] = {
        {"no reader", nullptr, false},
        {"reader without the file", [](std::uint32_t, std::vector<std::uint8_t>&) { return false; }, false},
        {"a file that is no bank",
         [](std::uint32_t, std::vector<std::uint8_t>& file) {
             file.assign(24, 0x5A);
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.shadow_heap = {};
        device.drawn.clear();
        layout(0, 0);
        const std::uint32_t id = (9u << 16);
        std::memcpy(layouts.data() + 8, &id, 4);
        renderer.asset_reader = c.reader;
        EXPECT_TRUE(renderer.shadow_alloc(model()));
        const std::string& fault = renderer.last_shadow_fault;
        EXPECT_EQ(fault.rfind("bank 9: ", 0), 0u) << fault;
        EXPECT_EQ(fault.size() > 8, c.loader_text) << fault;
        EXPECT_EQ(heap(word(0x2BC) + blk::kObject), 0u);
        EXPECT_TRUE(renderer.banks.installed.empty());
        EXPECT_TRUE(call(0x422550, word(0x2BC)));
        EXPECT_TRUE(device.drawn.empty());
    }
}

// A model record too short to hold the words of its mesh A is a shadow
// fault, and the heap keeps the blocks; one that ends inside the words of
// the mesh B it does not have frees mesh A.
TEST_F(ShadowModels, AModelTooShortForItsBlockWordsFreesNothing) {
    load({cube_mesh()});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    const std::size_t live = renderer.shadow_heap.blocks.size();
    ASSERT_GT(live, 0u);
    const std::uint32_t faults = renderer.shadow_faults;
    for (const std::size_t size : {std::size_t{0x12}, std::size_t{0x2BA}, std::size_t{0x2BE}}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(renderer.shadow_free(Bytes(car.data(), size)));
        EXPECT_EQ(renderer.shadow_heap.blocks.size(), live);
    }
    EXPECT_EQ(renderer.shadow_faults, faults + 3);
    ASSERT_TRUE(renderer.shadow_free(Bytes(car.data(), 0x2C6))) << renderer.last_shadow_fault;
    EXPECT_TRUE(renderer.shadow_heap.blocks.empty());
    EXPECT_EQ(word(0x2BC), 0u);
}

// The edges of random triangles over a few positions, matched through the
// index, against the plain scan of every earlier edge of the batch.
TEST(ShadowEdges, IndexMatchingEqualsTheOrderedScan) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Positions repeat at several offsets; one pair differs only in the
        // sign of a zero.
        std::vector<float> vertices;
        const Vec pool[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-0.0f, 0, 0}, {0, 0, 2}};
        const std::uint32_t count = 24;
        for (std::uint32_t v = 0; v < count; ++v) {
            const Vec& p = pool[random() % std::size(pool)];
            vertices.insert(vertices.end(), {p[0], p[1], p[2]});
        }
        const std::uint32_t capacity = 3 * 200;
        // Filled, so an unwritten second normal and the padding show.
        std::vector<std::uint8_t> list(36 * capacity, 0xA5);
        PcRaceMemory memory;
        memory.map(0x1000, list.data(), list.size());
        const velora::test_support::GuestDiff diff(std::span<const std::uint8_t>(list), 0x1000);
        const Bytes vertex_bytes(vertices.data(), vertices.size() * 4);

        struct Edge {
            std::uint32_t a, b;
            std::array<float, 3> n1, n2;
            std::uint8_t two;
        };
        std::vector<Edge> oracle;
        auto same = [&](std::uint32_t x, std::uint32_t y) {
            return std::memcmp(vertices.data() + x, vertices.data() + y, 12) == 0;
        };
        PcShadowEdgeIndex index;
        std::uint32_t n = 0;
        for (std::uint32_t batch = 0; batch < 3; ++batch) {
            const std::uint32_t first = n;
            index.clear();
            for (int t = 0; t < 60; ++t) {
                const std::uint32_t a = 3 * (random() % count), b = 3 * (random() % count), c = 3 * (random() % count);
                const float normal[3] = {static_cast<float>(t), static_cast<float>(batch), 1.0f};
                for (const auto& e : {std::array<std::uint32_t, 2>{a, b}, {b, c}, {c, a}}) {
                    n = add_edge_421680(memory, n, first, 0x1000, vertex_bytes, e[0], e[1], normal, index);
                    std::size_t k = first;
                    while (k < oracle.size() && !(same(oracle[k].a, e[1]) && same(oracle[k].b, e[0]))) ++k;
                    if (k < oracle.size() && oracle[k].two == 0) {
                        oracle[k].two = 1;
                        oracle[k].n2 = {normal[0], normal[1], normal[2]};
                    } else {
                        oracle.push_back({e[0], e[1], {normal[0], normal[1], normal[2]}, {}, 0});
                    }
                }
            }
        }
        ASSERT_EQ(n, oracle.size());
        // Every edge's words, its second normal only once a second face came,
        // and nothing past the last edge or in an edge's padding.
        velora::test_support::GuestWrites expected;
        for (std::uint32_t e = 0; e < n; ++e) {
            const std::uint32_t at = 0x1000 + 36 * e;
            expected.u32(at, oracle[e].a).u32(at + 4, oracle[e].b).u8(at + 32, oracle[e].two);
            for (std::uint32_t i = 0; i < 3; ++i) {
                expected.f32(at + 8 + 4 * i, oracle[e].n1[i]);
                if (oracle[e].two) expected.f32(at + 20 + 4 * i, oracle[e].n2[i]);
            }
        }
        EXPECT_TRUE(diff.wrote(expected));
    }
}

// A model view without bytes but with a size is refused before the
// operation runs, and counted; an empty view, and the fixture's model, run
// it.
TEST_F(ShadowModels, AModelViewWithoutItsBytesIsRefused) {
    velora::driving::Bytes sized;
    sized.size = 0x300;
    const struct {
        const char* name;
        velora::driving::Bytes view;
        bool runs;
    } cases[] = {{"no bytes, a size", sized, false}, {"empty", velora::driving::Bytes(), true}, {"the model", model(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t faults = renderer.shadow_faults;
        renderer.last_shadow_fault.clear();
        bool ran = false;
        EXPECT_EQ(renderer.with_shadow(c.view, [&](PcShadowServices&) { ran = true; }), c.runs);
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(renderer.shadow_faults, faults + (c.runs ? 0u : 1u));
        EXPECT_EQ(renderer.last_shadow_fault, c.runs ? "" : "null byte view");
    }
}

TEST_F(ShadowModels, TheHeapStopsBelowTheModel) {
    std::vector<std::uint32_t> got;
    EXPECT_FALSE(renderer.with_shadow(model(), [&](PcShadowServices& sv) {
        got.push_back(sv.alloc(0x2800000));
        got.push_back(sv.alloc(0x2800000));
        got.push_back(sv.alloc(16));
    }));
    EXPECT_EQ(renderer.last_shadow_fault, "46BA20 shadow heap would reach the model at 7F000000");
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0x7A000000, 0x7C800000}));
    EXPECT_EQ(renderer.shadow_heap.next_block, 0x7F000000u);
}

TEST_F(ShadowModels, FreeingErasesTheBlocksAndTheirEdgeAreasAndALongSessionReusesThem) {
    load({cube_mesh(), cube_mesh(2.0f)});
    layout(2, 0, 1);
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    const std::uint32_t top = renderer.shadow_heap.next_block;
    EXPECT_EQ(renderer.shadow_heap.blocks.size(), 4u);
    // The record loses its two block words; its list words stay.
    const velora::test_support::GuestDiff record(std::span<const std::uint8_t>(car), 0x7F000000);
    ASSERT_TRUE(renderer.shadow_free(model()));
    EXPECT_TRUE(renderer.shadow_heap.blocks.empty());
    EXPECT_TRUE(record.wrote(velora::test_support::GuestWrites().u32(0x7F000000 + 0x2BC, 0).u32(0x7F000000 + 0x2C4, 0)));
    for (int race = 0; race < 500; ++race) {
        ASSERT_TRUE(renderer.shadow_alloc(model())) << race << renderer.last_shadow_fault;
        EXPECT_EQ(word(0x2BC), kShadowHeapBase);
        ASSERT_TRUE(renderer.shadow_free(model()));
    }
    EXPECT_EQ(renderer.shadow_heap.next_block, top);
    EXPECT_TRUE(renderer.shadow_heap.blocks.empty());
    // A block freed between two live ones is reused by the next that fits.
    layout(0, 0);
    std::vector<std::uint8_t> other(4336, 0);
    other[0x11] = 0;
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    ASSERT_TRUE(renderer.shadow_alloc(Bytes(other.data(), other.size())));
    const std::uint32_t first = word(0x2BC);
    ASSERT_TRUE(renderer.shadow_free(model()));
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    EXPECT_EQ(word(0x2BC), first);
}

// The game sized the volume for four vertices an edge but writes six: an
// open mesh facing the light keeps every edge and would run past its area
// into the tail word and the next block.
TEST_F(ShadowModels, AnOpenMeshFacingTheLightFitsItsVolumeArea) {
    Mesh sheet;  // a square of two triangles facing up, towards the light
    sheet.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    sheet.indices = {0, 1, 2, 2, 1, 3};
    sheet.calls = {Call{0, {{kPcTriangleList, 0, 2}}}};
    for (const std::uint32_t triangles : {1u, 2u}) {
        SCOPED_TRACE(triangles);
        Mesh mesh = sheet;
        mesh.calls[0].ranges[0].count = triangles;
        renderer.banks.installed.clear();
        renderer.banks.resources_index.clear();
        renderer.shadow_heap = {};
        load({mesh});
        layout(0, 0);
        ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
        const std::uint32_t block = word(0x2BC);
        const std::uint32_t tail = heap(block + blk::kTail), area = heap(block + blk::kEdges);
        device.drawn.clear();
        ASSERT_TRUE(call(0x422550, block)) << renderer.last_shadow_fault;
        // Every edge but the shared diagonal is on the silhouette.
        const std::uint32_t silhouette = triangles == 1 ? 3 : 4;
        EXPECT_EQ(heap(block + blk::kVolumeCount), 4 * silhouette);
        EXPECT_LE(heap(block + blk::kVolume) + 72 * silhouette, tail);
        EXPECT_EQ(heap(tail), area);  // the tail still names the area
        EXPECT_EQ(heap(tail + 4), 0u);
        ASSERT_EQ(device.drawn.size(), 2u);
        EXPECT_EQ(device.drawn[0].size(), 72u * silhouette);
        // A tail word moved one edge's volume short of the silhouette stops
        // the volume before it writes past it.
        put_heap(block + blk::kTail, heap(block + blk::kVolume) + 72 * (silhouette - 1));
        EXPECT_FALSE(call(0x422550, block));
        EXPECT_EQ(renderer.last_shadow_fault, "421740 shadow volume area full");
    }
}

// A second free of the same model must not reach a block another model
// has since been given at the freed place.
TEST_F(ShadowModels, ASecondFreeLeavesTheBlockThatReusedThePlace) {
    load({cube_mesh()});
    layout(0, 0);
    std::vector<std::uint8_t> other(4336, 0);
    const Bytes second(other.data(), other.size());
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    const std::uint32_t freed = word(0x2BC);
    ASSERT_TRUE(renderer.shadow_free(model()));
    ASSERT_TRUE(renderer.shadow_alloc(second));
    std::uint32_t reused;
    std::memcpy(&reused, other.data() + 0x2BC, 4);
    ASSERT_EQ(reused, freed);
    const std::size_t live = renderer.shadow_heap.blocks.size();
    ASSERT_TRUE(renderer.shadow_free(model()));
    ASSERT_EQ(renderer.shadow_heap.blocks.size(), live);
    EXPECT_EQ(heap(reused + blk::kSelf), reused);
    device.drawn.clear();
    PcVehicleDrawCall volume;
    volume.routine = 0x422550;
    volume.count = 2;
    volume.args[0] = reused;
    volume.args[1] = kLight;
    ASSERT_TRUE(renderer.shadow_leaf(volume, second)) << renderer.last_shadow_fault;
    EXPECT_EQ(device.drawn.size(), 2u);
    // Its own free still hands it back.
    ASSERT_TRUE(renderer.shadow_free(second));
    EXPECT_TRUE(renderer.shadow_heap.blocks.empty());
}

// A model's list word counts only while it names the model's own block: a
// list word naming another model's live block leaves that block to its
// owner, and the heap keeps the model's blocks.
TEST_F(ShadowModels, AFreeLeavesTheBlockAForeignListWordNames) {
    load({cube_mesh()});
    layout(0, 0);
    std::vector<std::uint8_t> other(4336, 0);
    const Bytes second(other.data(), other.size());
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    ASSERT_TRUE(renderer.shadow_alloc(second));
    std::uint32_t foreign;
    std::memcpy(&foreign, other.data() + 0x2BC, 4);
    ASSERT_NE(foreign, word(0x2BC));
    const std::uint32_t list = foreign + blk::kSelf;
    std::memcpy(car.data() + 0x2B8, &list, 4);
    const std::size_t live = renderer.shadow_heap.blocks.size();
    ASSERT_TRUE(renderer.shadow_free(model())) << renderer.last_shadow_fault;
    EXPECT_EQ(renderer.shadow_heap.blocks.size(), live);
    EXPECT_EQ(heap(foreign + blk::kSelf), foreign);
    ASSERT_TRUE(renderer.shadow_free(second)) << renderer.last_shadow_fault;
    EXPECT_EQ(renderer.shadow_heap.blocks.size(), live / 2);
}

// The block base the shadow routines ask for is that of the bank section
// holding the address, first byte to last; a bank dropped since its place
// was given holds none.
TEST_F(ShadowModels, TheBlockBaseIsTheSectionHoldingTheAddress) {
    load({cube_mesh()});
    constexpr std::uint32_t kDropped = kBank + 1;
    renderer.shadow_heap.bank_bases[kDropped] = 0x5F000000;  // no bank of that number is loaded
    std::uint32_t base = 0, size = 0;
    std::vector<std::uint32_t> got;
    ASSERT_TRUE(renderer.with_shadow(model(), [&](PcShadowServices& sv) {
        std::uint32_t count = 0, table = 0;
        ASSERT_TRUE(sv.bank_objects(kBank, count, table));
        base = renderer.shadow_heap.bank_bases.at(kBank);
        size = static_cast<std::uint32_t>(renderer.banks.resources(kBank)->system.size());
        for (const std::uint32_t address : {base, base + size - 1, base + size, base - 1, 0x5F000000u, 0x5F000010u})
            got.push_back(sv.block_base(address));
    })) << renderer.last_shadow_fault;
    ASSERT_EQ(base, 0x60000000u);
    ASSERT_GT(size, 1u);
    EXPECT_EQ(got, (std::vector<std::uint32_t>{base, base, 0, 0, 0, 0}));
}

TEST_F(ShadowModels, VolumeStatesAndTheTwoStencilDraws) {
    load({cube_mesh()});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    const std::uint32_t block = word(0x2BC);
    device.log.clear();
    const PcRaceMemory globals = globals_view();
    const auto written = velora::test_support::GuestDiff::writable(globals);
    const velora::test_support::GuestDiff own(block_bytes(block), block);
    const std::uint32_t area = heap(block + blk::kEdges), volume = heap(block + blk::kVolume);
    const velora::test_support::GuestDiff edge_area(block_bytes(area), area);
    ASSERT_TRUE(call(0x422550, block)) << renderer.last_shadow_fault;
    EXPECT_EQ(renderer.shadow_volumes, 1u);
    // Light from above: the four bottom edges are the silhouette.
    EXPECT_EQ(heap(block + blk::kVolumeCount), 16u);
    EXPECT_EQ(device.lines("up"), (Log{"up 4 8 12 cull 3 z 1 stencil 1 func 8 pass 4 ref 1",
                                       "up 4 8 12 cull 2 z 1 stencil 1 func 8 pass 5 ref 1"}));
    EXPECT_EQ(device.render_states()[55], 2u);
    for (const char* state : {"rs 14 0", "rs 52 1", "rs 9 1", "rs 57 1", "rs 168 0", "fvf 2", "stream 0 0 0 0"})
        EXPECT_NE(std::find(device.log.begin(), device.log.end(), state), device.log.end()) << state;
    // Every volume vertex lies on a bottom corner or 25 below one.
    ASSERT_EQ(device.drawn.size(), 2u);
    ASSERT_EQ(device.drawn[0].size(), 24u * 12);
    for (std::size_t v = 0; v < 24; ++v) {
        float p[3];
        std::memcpy(p, device.drawn[0].data() + 12 * v, 12);
        EXPECT_TRUE(p[1] == -0.5f || p[1] == -25.5f) << v << " " << p[1];
        EXPECT_EQ(std::fabs(p[0]), 0.5f);
        EXPECT_EQ(std::fabs(p[2]), 0.5f);
    }
    // The block: its phase and the volume's vertex count; its area: the
    // volume drawn and nothing else (the edges stay). Setting the volume's
    // matrix, the car's identity world, makes the inverse world (slot 14) the
    // identity.
    EXPECT_TRUE(own.wrote(velora::test_support::GuestWrites().u32(block + blk::kPhase, 1).u32(block + blk::kVolumeCount, 16)));
    EXPECT_TRUE(edge_area.wrote(velora::test_support::GuestWrites().bytes(volume, device.drawn[0])));
    velora::test_support::GuestWrites inverse_world;
    for (std::uint32_t i = 0; i < 4; ++i) inverse_world.f32(0x95DBE0 + 20 * i, 1.0f);
    EXPECT_TRUE(written.wrote(inverse_world));
    // The phase runs 1, 2, then back to 0 with a period of 3.
    call(0x422550, block);
    call(0x422550, block);
    EXPECT_EQ(heap(block + blk::kPhase), 0u);
}

TEST_F(ShadowModels, DarkenStrip) {
    load({cube_mesh()});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    const std::uint32_t block = word(0x2BC);
    renderer.globals.w(0x89EDE0) = 5;
    renderer.globals.w(0x89EDE8) = 6;
    device.log.clear();
    const PcRaceMemory globals = globals_view();
    const auto written = velora::test_support::GuestDiff::writable(globals);
    const velora::test_support::GuestDiff own(block_bytes(block), block);
    ASSERT_TRUE(call(0x422740, block)) << renderer.last_shadow_fault;
    EXPECT_EQ(device.lines("up"), (Log{"up 5 4 20 cull 3 z 0 stencil 1 func 2 pass 1 ref 0"}));
    EXPECT_EQ(device.render_states()[7], 1u);
    EXPECT_EQ(device.render_states()[52], 0u);
    EXPECT_EQ(device.render_states()[56], 8u);
    ASSERT_EQ(device.drawn.size(), 1u);
    float first[4];
    std::memcpy(first, device.drawn[0].data() + 20 * 3, 16);
    EXPECT_EQ(first[0], 640.0f);
    EXPECT_EQ(first[1], 440.0f);
    // The two frame words, and nothing in the block.
    EXPECT_TRUE(written.wrote(velora::test_support::GuestWrites().u32(0x89EDE0, 0).u32(0x89EDE8, 0)));
    EXPECT_TRUE(own.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(renderer.shadow_volumes, 0u);
}

TEST_F(ShadowModels, NothingWithShadowsOff) {
    load({cube_mesh()});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    renderer.car_shadows = 0;
    device.log.clear();
    EXPECT_FALSE(call(0x422550, word(0x2BC)));
    EXPECT_FALSE(call(0x422740, word(0x2BC)));
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(renderer.shadow_faults, 0u);
}

TEST_F(ShadowModels, DebugTracesOfAVolumeAndADarken) {
    load({cube_mesh()});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model()));
    ::setenv("VLR_SHADOW_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    call(0x422550, word(0x2BC));
    call(0x422740, word(0x2BC));
    const std::string text = testing::internal::GetCapturedStderr();
    ::unsetenv("VLR_SHADOW_DEBUG");
    EXPECT_NE(text.find("[shadow] obj=60000018 verts=16 light=(0.000000,-1.000000,0.000000) vs="), std::string::npos)
        << text;
    EXPECT_NE(text.find("[shadow] stencil nonzero=0 box=0,0..-1,-1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[shadow] darken tex0=0 stencil=0 shaded=0 quad: (0,0,0.000,1.000 5f000000) (640,0,"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[shadow] colour sum 0 -> 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[shadow] after darken shaded=0 stencil=0 rs: 7=1 14=1"), std::string::npos) << text;
    // A block without an object (its bank missing) traces none, and a
    // darken of no block traces no strip.
    put_heap(word(0x2BC) + blk::kObject, 0);
    ::setenv("VLR_SHADOW_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(call(0x422550, word(0x2BC))) << renderer.last_shadow_fault;
    EXPECT_TRUE(call(0x422740, 0)) << renderer.last_shadow_fault;
    const std::string none = testing::internal::GetCapturedStderr();
    ::unsetenv("VLR_SHADOW_DEBUG");
    EXPECT_NE(none.find("[shadow] obj=00000000 verts=0 light="), std::string::npos) << none;
    EXPECT_NE(none.find("quad:\n"), std::string::npos) << none;
}

using ShadowOnTheSoftDevice = ShadowScene<PcSoftD3D9Device>;

TEST_F(ShadowOnTheSoftDevice, CubeShadowStencilCountAndBox) {
    load({cube_mesh()});
    layout(0, 0);
    ASSERT_TRUE(renderer.shadow_alloc(model())) << renderer.last_shadow_fault;
    // Looking along -z from in front of the cube, depth 0.5 - z / 4: the
    // volume's near side (z = 0.5) is in front of a depth of 0.5, its far
    // side behind it. x and y are halved.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.25f, 0, 0, 0, 0.5f, 1};
    device.set_transform(kPcTransformWorld, identity);
    device.set_transform(kPcTransformView, identity);
    device.set_transform(kPcTransformProjection, projection);
    device.clear(7, 0, 0.5f, 0);
    const std::size_t errors = device.errors().size();
    // The fixed-function path, so the device's transforms place the volume.
    renderer.shadow_shader_created = 1;
    renderer.shadow_vertex_shader = 0;
    ASSERT_TRUE(call(0x422550, word(0x2BC))) << renderer.last_shadow_fault;
    EXPECT_EQ(device.errors().size(), errors);
    // The near side from x -0.5 to 0.5 (columns 24 to 39) and from y -0.5
    // down past the bottom (rows 30 to 47).
    EXPECT_EQ(device.debug_stencil_nonzero(), 16u * 18u);
    EXPECT_EQ(device.debug_stencil_box(), (std::array<std::int32_t, 4>{24, 30, 39, 47}));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
