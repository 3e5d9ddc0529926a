// PMT model banks for tests: every record of the format laid out from a
// small description, vertex data and DDS textures in the video section,
// index data in the system section. The layout tells a test where each
// table, record and data block landed, so it can read back what loading
// wrote or corrupt one word on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velora::test_support {

struct PmtNodePlan {
    std::uint32_t flags = 0x1;
    std::array<float, 3> centre{};
    float radius = 1.0f;
    std::int32_t detail_bias = 0;
    std::uint32_t morph_entry = 0;
    std::int32_t matrix = -1;
    std::int32_t child = -1;
    std::int32_t sibling = -1;
    std::array<std::int32_t, 4> meshes{-1, -1, -1, -1};
};

struct PmtPartPlan {
    // One block of vertex data per stream; the part's vertex length is the
    // first block's size unless given.
    std::vector<std::vector<std::uint8_t>> streams;
    std::vector<std::uint16_t> indices;
    std::uint32_t fvf = 0x102;
    std::uint32_t stride = 20;
    std::uint32_t group_type = 0;
    std::optional<std::int32_t> stream_count;
    std::optional<std::uint32_t> vertex_length;
    std::optional<std::uint32_t> index_length;
};

struct PmtObjectPlan {
    std::vector<PmtNodePlan> nodes;
    std::vector<std::array<float, 16>> matrices;
    std::vector<std::array<std::uint32_t, 2>> meshes;        // first batch, batch count
    std::vector<std::array<std::uint32_t, 5>> batches;       // part, first 0, first 1, count 0, count 1
    std::vector<std::array<std::uint32_t, 3>> draw_calls;    // base vertex, material, index range
    std::vector<std::array<std::uint32_t, 3>> index_ranges;  // type, start index, primitive count
    std::vector<PmtPartPlan> parts;
    std::vector<std::array<std::uint8_t, 88>> materials;
    std::vector<std::array<std::uint8_t, 72>> colour_materials;
    // Counts written into the object's information record, when not those
    // of the vectors above.
    std::optional<std::int32_t> part_count;
    std::optional<std::int32_t> material_count;
    std::optional<std::int32_t> colour_material_count;
};

struct PmtBankPlan {
    std::vector<PmtObjectPlan> objects;
    std::vector<std::vector<std::uint8_t>> textures;  // whole DDS files
};

// Offsets in the system section unless named video.
struct PmtObjectLayout {
    std::uint32_t record = 0;
    std::uint32_t info = 0;
    std::uint32_t vertex_table = 0;
    std::uint32_t index_table = 0;
    std::uint32_t bindings = 0;
    std::uint32_t matrices = 0;
    std::uint32_t nodes = 0;
    std::uint32_t meshes = 0;
    std::uint32_t batches = 0;
    std::uint32_t draw_calls = 0;
    std::uint32_t index_ranges = 0;
    std::uint32_t parts = 0;
    std::uint32_t materials = 0;
    std::uint32_t colour_materials = 0;
    std::vector<std::uint32_t> stream_records;          // part-major, stream-minor
    std::vector<std::vector<std::uint32_t>> vertex_data;  // video offsets, per part and stream
    std::vector<std::uint32_t> index_records;
    std::vector<std::uint32_t> index_data;
};

struct PmtBankLayout {
    std::uint32_t system_length = 0;
    std::uint32_t video_length = 0;
    std::uint32_t texture_table = 0;  // T
    std::uint32_t texture_records = 0;
    std::vector<std::uint32_t> texture_data;  // video offsets of the DDS files
    std::vector<PmtObjectLayout> objects;

    // File offsets of a system or a video offset.
    std::uint64_t system_at(std::uint64_t offset) const { return 16 + offset; }
    std::uint64_t video_at(std::uint64_t offset) const { return 16ull + system_length + offset; }
};

std::vector<std::uint8_t> write_pmt(const PmtBankPlan& plan, PmtBankLayout* layout = nullptr);

// One object of `nodes` nodes chained as siblings of node 0 (or a single
// node), each with mesh 0 at detail 0, no parts.
PmtObjectPlan pmt_node_chain_object(std::uint32_t nodes = 1);

// One part of `streams` streams of `vertex_bytes` bytes each (bytes i are
// seed + i) and the given indices.
PmtPartPlan pmt_part(std::uint32_t streams, std::uint32_t vertex_bytes, std::vector<std::uint16_t> indices,
                     std::uint8_t seed = 0);

// One drawable cube under its own identity matrix, bounding radius 1.7:
// one 24-vertex part of 20-byte vertices, 36 indices in one batch and one
// draw call, and one material without textures.
PmtObjectPlan pmt_cube_object();

}  // namespace velora::test_support
