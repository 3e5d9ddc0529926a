/*
 * Lays out a PMT model bank as two growing sections, system and video, and joins them behind a
 * 16-byte header. Tables and index data go to the system section; vertex streams and textures go
 * to the video section. Each block's offset is known once it is reserved, so the object record
 * that points to an object's tables is filled in after them. The same offsets are collected in the
 * layout handed back to the caller. The helpers at the end build small objects to put into a plan.
 */
#include "support/pmt_bank_writer.h"

#include "support/pack_fields.h"

#include <cstring>

namespace velora::test_support {

namespace {

// A section growing at its end, with every block 4-byte aligned.
struct Section {
    // Blocks are addressed by offset, not by pointer, because growing this vector can move its
    // storage.
    std::vector<std::uint8_t> bytes;

    // Rounds the end up to a multiple of 4 and adds n zero bytes there: at size 10, reserve(8)
    // returns 12 and leaves size 20. With n = 0 it still returns a valid position, so an empty
    // table has the same offset as the block after it.
    std::uint32_t reserve(std::size_t n) {
        const std::uint32_t at = static_cast<std::uint32_t>((bytes.size() + 3) & ~std::size_t{3});
        bytes.resize(at + n, 0);
        return at;
    }
    std::uint32_t append(const std::vector<std::uint8_t>& data) {
        const std::uint32_t at = reserve(data.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!data.empty()) std::memcpy(bytes.data() + at, data.data(), data.size());
        return at;
    }
    void put(std::uint64_t offset, std::uint32_t v) { pack_put32(bytes, offset, v); }
    void putf(std::uint64_t offset, float v) { pack_putf(bytes, offset, v); }
};

}  // namespace

// The order of the reserve calls decides the file layout. Tables are sized from the plan's
// vectors, while the optional counts and lengths change only the numbers written, so a test can
// make a count disagree with its table.
std::vector<std::uint8_t> write_pmt(const PmtBankPlan& plan, PmtBankLayout* layout_out) {
    PmtBankLayout layout;
    Section sys, video;
    const std::uint32_t objects = static_cast<std::uint32_t>(plan.objects.size());
    const std::uint32_t textures = static_cast<std::uint32_t>(plan.textures.size());

    // The first reservation starts at 0, which is what lets the 24-byte header and the 60-byte
    // object records be addressed by fixed offsets, here and at ol.record.
    sys.reserve(24 + 60 * objects);
    sys.put(4, objects);
    sys.put(8, textures);
    sys.put(20, 24);

    // The texture area right after the object table.
    const std::uint32_t t = 24 + 60 * objects;
    layout.texture_table = t;
    sys.reserve(16 + 4 * textures + 20 * textures);
    // The records come after a 16-byte head and one word per texture, both left zero. One object
    // and two textures put the area at 84, the records at 108 and the first object's info at 148.
    layout.texture_records = t + 16 + 4 * textures;

    for (std::uint32_t o = 0; o < objects; ++o) {
        const PmtObjectPlan& obj = plan.objects[o];
        PmtObjectLayout ol;
        ol.record = 24 + 60 * o;
        const std::uint32_t parts = static_cast<std::uint32_t>(obj.parts.size());
        const std::uint32_t materials = static_cast<std::uint32_t>(obj.materials.size());

        ol.info = sys.reserve(52);
        sys.put(ol.info + 36, static_cast<std::uint32_t>(obj.part_count.value_or(static_cast<std::int32_t>(parts))));
        sys.put(ol.info + 44,
                static_cast<std::uint32_t>(obj.material_count.value_or(static_cast<std::int32_t>(materials))));
        sys.put(ol.info + 48, static_cast<std::uint32_t>(obj.colour_material_count.value_or(
                                  static_cast<std::int32_t>(obj.colour_materials.size()))));

        // Each part owns 16 bytes in the vertex table, four slots of one stream each, but only one
        // 4-byte slot in the index table.
        ol.vertex_table = sys.reserve(16 * parts);
        ol.index_table = sys.reserve(4 * parts);
        ol.parts = sys.reserve(44 * parts);
        ol.vertex_data.resize(parts);
        for (std::uint32_t i = 0; i < parts; ++i) {
            const PmtPartPlan& p = obj.parts[i];
            const std::uint32_t part = ol.parts + 44 * i;
            const std::uint32_t streams = static_cast<std::uint32_t>(p.streams.size());
            // Without an override the first stream sets the length for the whole part; a part
            // without streams gets 0.
            const std::uint32_t vertex_length =
                p.vertex_length.value_or(streams ? static_cast<std::uint32_t>(p.streams[0].size()) : 0);
            sys.put(part + 0, static_cast<std::uint32_t>(p.stream_count.value_or(static_cast<std::int32_t>(streams))));
            sys.put(part + 24, p.index_length.value_or(static_cast<std::uint32_t>(2 * p.indices.size())));
            sys.put(part + 28, vertex_length);
            sys.put(part + 32, p.fvf);
            sys.put(part + 36, p.stride);
            sys.put(part + 40, p.group_type);
            // A fifth stream would land in the next part's slots, so no more than four are
            // written, though the default stream count above still reports the full number.
            for (std::uint32_t j = 0; j < streams && j < 4; ++j) {
                const std::uint32_t data = video.append(p.streams[j]);
                // The data is reached in two steps: the table slot holds the system offset of an
                // 8-byte record, and that record's second word holds the data's offset in the
                // video section.
                const std::uint32_t record = sys.reserve(8);
                sys.put(record + 4, data);
                sys.put(ol.vertex_table + 16 * i + 4 * j, record);
                ol.stream_records.push_back(record);
                ol.vertex_data[i].push_back(data);
            }
            // Indices are stored low byte first whatever the host's byte order: 0x1234 becomes 34
            // 12.
            std::vector<std::uint8_t> index_bytes(2 * p.indices.size());
            for (std::size_t k = 0; k < p.indices.size(); ++k) {
                index_bytes[2 * k] = static_cast<std::uint8_t>(p.indices[k]);
                index_bytes[2 * k + 1] = static_cast<std::uint8_t>(p.indices[k] >> 8);
            }
            // Unlike vertex data, index data goes into the system section, so this record's second
            // word is a system offset.
            const std::uint32_t data = sys.append(index_bytes);
            const std::uint32_t record = sys.reserve(8);
            sys.put(record + 4, data);
            sys.put(ol.index_table + 4 * i, record);
            ol.index_records.push_back(record);
            ol.index_data.push_back(data);
        }

        // One 24-byte binding for every pair of part and material, left zero.
        ol.bindings = sys.reserve(24 * parts * materials);
        ol.matrices = sys.reserve(64 * obj.matrices.size());
        for (std::size_t m = 0; m < obj.matrices.size(); ++m)
            for (int e = 0; e < 16; ++e) sys.putf(ol.matrices + 64 * m + 4 * e, obj.matrices[m][e]);

        ol.nodes = sys.reserve(56 * obj.nodes.size());
        for (std::size_t n = 0; n < obj.nodes.size(); ++n) {
            const PmtNodePlan& node = obj.nodes[n];
            const std::uint64_t at = ol.nodes + 56 * n;
            sys.put(at + 0, node.flags);
            for (int c = 0; c < 3; ++c) sys.putf(at + 4 + 4 * c, node.centre[c]);
            sys.putf(at + 16, node.radius);
            // The signed fields are stored as their 32-bit pattern, so an absent matrix, child,
            // sibling or mesh (-1) becomes 0xFFFFFFFF.
            sys.put(at + 20, static_cast<std::uint32_t>(node.detail_bias));
            sys.put(at + 24, node.morph_entry);
            sys.put(at + 28, static_cast<std::uint32_t>(node.matrix));
            sys.put(at + 32, static_cast<std::uint32_t>(node.child));
            sys.put(at + 36, static_cast<std::uint32_t>(node.sibling));
            for (int d = 0; d < 4; ++d) sys.put(at + 40 + 4 * d, static_cast<std::uint32_t>(node.meshes[d]));
        }

        ol.meshes = sys.reserve(8 * obj.meshes.size());
        for (std::size_t m = 0; m < obj.meshes.size(); ++m)
            for (int w = 0; w < 2; ++w) sys.put(ol.meshes + 8 * m + 4 * w, obj.meshes[m][w]);
        ol.batches = sys.reserve(20 * obj.batches.size());
        for (std::size_t b = 0; b < obj.batches.size(); ++b)
            for (int w = 0; w < 5; ++w) sys.put(ol.batches + 20 * b + 4 * w, obj.batches[b][w]);
        // Only the first 12 of each 32 bytes are filled; the rest stay zero. The 16-byte index
        // ranges below also hold three words each.
        ol.draw_calls = sys.reserve(32 * obj.draw_calls.size());
        for (std::size_t c = 0; c < obj.draw_calls.size(); ++c)
            for (int w = 0; w < 3; ++w) sys.put(ol.draw_calls + 32 * c + 4 * w, obj.draw_calls[c][w]);
        ol.index_ranges = sys.reserve(16 * obj.index_ranges.size());
        for (std::size_t r = 0; r < obj.index_ranges.size(); ++r)
            for (int w = 0; w < 3; ++w) sys.put(ol.index_ranges + 16 * r + 4 * w, obj.index_ranges[r][w]);
        ol.materials = sys.reserve(88 * materials);
        // The copy takes a raw pointer into the section, which holds because nothing is reserved
        // inside this loop.
        for (std::uint32_t m = 0; m < materials; ++m)
            std::memcpy(sys.bytes.data() + ol.materials + 88 * m, obj.materials[m].data(), 88);
        ol.colour_materials = sys.reserve(72 * obj.colour_materials.size());
        for (std::size_t m = 0; m < obj.colour_materials.size(); ++m)
            std::memcpy(sys.bytes.data() + ol.colour_materials + 72 * m, obj.colour_materials[m].data(), 72);

        // All these pointers are offsets from the start of the system section, not of the file.
        // The words at 0 and 20 of the record stay zero.
        const std::uint32_t r = ol.record;
        sys.put(r + 4, ol.index_table);
        sys.put(r + 8, ol.vertex_table);
        sys.put(r + 12, ol.bindings);
        sys.put(r + 16, ol.matrices);
        sys.put(r + 24, ol.info);
        sys.put(r + 28, ol.nodes);
        sys.put(r + 32, ol.meshes);
        sys.put(r + 36, ol.batches);
        sys.put(r + 40, ol.draw_calls);
        sys.put(r + 44, ol.index_ranges);
        sys.put(r + 48, ol.parts);
        sys.put(r + 52, ol.materials);
        sys.put(r + 56, ol.colour_materials);
        layout.objects.push_back(std::move(ol));
    }

    // Textures are appended after all objects, so they follow the vertex data in the video
    // section.
    for (std::uint32_t k = 0; k < textures; ++k) {
        const std::vector<std::uint8_t>& dds = plan.textures[k];
        const std::uint32_t data = video.append(dds);
        const std::uint32_t record = layout.texture_records + 20 * k;
        sys.put(record + 4, data);
        // The size leaves out the 128 bytes of DDS magic and header: a file of 1152 bytes gives
        // 1024, and one shorter than 128 gives 0.
        sys.put(record + 16, static_cast<std::uint32_t>(dds.size() >= 128 ? dds.size() - 128 : 0));
        layout.texture_data.push_back(data);
    }

    // The lengths are final only now that neither section grows any more. The video section starts
    // at 16 + system_length, which PmtBankLayout::video_at depends on.
    layout.system_length = static_cast<std::uint32_t>(sys.bytes.size());
    layout.video_length = static_cast<std::uint32_t>(video.bytes.size());
    std::vector<std::uint8_t> file(16, 0);
    std::memcpy(file.data(), "PMT0", 4);
    pack_put32(file, 8, layout.system_length);
    pack_put32(file, 12, layout.video_length);
    file.insert(file.end(), sys.bytes.begin(), sys.bytes.end());
    file.insert(file.end(), video.bytes.begin(), video.bytes.end());
    if (layout_out != nullptr) *layout_out = std::move(layout);
    return file;
}

// Three nodes get the siblings 1, 2 and -1, and 0 nodes is treated as 1. They all share one mesh
// with a batch count of 0.
PmtObjectPlan pmt_node_chain_object(std::uint32_t nodes) {
    PmtObjectPlan o;
    if (nodes == 0) nodes = 1;
    for (std::uint32_t n = 0; n < nodes; ++n) {
        PmtNodePlan node;
        node.meshes[0] = 0;
        node.sibling = n + 1 < nodes ? static_cast<std::int32_t>(n + 1) : -1;
        o.nodes.push_back(node);
    }
    o.meshes.push_back({0, 0});
    return o;
}

// Byte i of stream j is seed + 17 * j + i, cut to 8 bits. With seed 0, stream 1 starts at 17, so
// the streams can be told apart.
PmtPartPlan pmt_part(std::uint32_t streams, std::uint32_t vertex_bytes, std::vector<std::uint16_t> indices,
                     std::uint8_t seed) {
    PmtPartPlan p;
    for (std::uint32_t j = 0; j < streams; ++j) {
        std::vector<std::uint8_t> data(vertex_bytes);
        for (std::uint32_t i = 0; i < vertex_bytes; ++i) data[i] = static_cast<std::uint8_t>(seed + 17 * j + i);
        p.streams.push_back(std::move(data));
    }
    p.indices = std::move(indices);
    return p;
}

PmtObjectPlan pmt_cube_object() {
    PmtObjectPlan cube = pmt_node_chain_object(1);
    cube.nodes[0].matrix = 0;
    cube.nodes[0].radius = 1.7f;
    cube.nodes[0].flags = 0x11;
    // All four detail slots name mesh 0, where the chain object fills only the first.
    cube.nodes[0].meshes = {0, 0, 0, 0};
    cube.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // 24 * 20 bytes are 24 vertices at the default stride of 20. All 36 indices are 0.
    cube.parts.push_back(pmt_part(1, 24 * 20, std::vector<std::uint16_t>(36, 0)));
    // From here the tables refer to each other by index: mesh 0 has one batch from 0, that batch
    // takes part 0 and one draw call in its first list and none in its second, and the draw call
    // takes material 0 and index range 0.
    cube.meshes = {{0, 1}};
    cube.batches = {{0, 0, 0, 1, 0}};
    cube.draw_calls = {{0, 0, 0}};
    cube.index_ranges = {{5, 0, 34}};
    std::array<std::uint8_t, 88> material{};
    for (int layer = 0; layer < 3; ++layer)
        for (int b = 0; b < 4; ++b) material[8 + 20 * layer + 16 + b] = 0xFF;
    cube.materials = {material};
    cube.colour_materials = {std::array<std::uint8_t, 72>{}};
    return cube;
}

}  // namespace velora::test_support
