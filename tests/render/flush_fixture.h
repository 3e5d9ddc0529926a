// A loaded one-object model bank laid out directly in its system bytes, a
// device that also logs draws, streams and creations, and a flush context
// over both, for the queue flush and material tests.
#pragma once

#include "recording_device.h"
#include "render/pc_flush.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_queue.h"
#include "scene_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora::test_support {

namespace rec = platform::pmt_records;

// The bank as the loader leaves it: handles in the buffer tables and the
// texture area, every table after the object record.
struct FlushBank {
    // The bank number, which FlushTest::lookup answers to and entry() puts in the high half of a
    // handle: 5 << 16 is 0x50000, so 0x50001 names texture 1 of this bank.
    static constexpr std::uint32_t kNumber = 5;
    static constexpr std::uint32_t kObject = 24;
    static constexpr std::uint32_t kTextures = 2;
    static constexpr std::uint32_t kMatrices = 4;

    platform::PcPmtResources resources;
    std::uint32_t parts = 0, materials = 0, nodes = 0;
    // Byte offsets into the system bytes, not pointers, so they stay good when a later put or
    // alloc makes the vector reallocate.
    std::uint32_t info = 0, node_table = 0, mesh_table = 0, batch_table = 0, call_table = 0, range_table = 0,
                  part_table = 0, material_table = 0, colour_table = 0, binding_table = 0, vertex_table = 0,
                  index_table = 0, matrix_table = 0;

    std::vector<std::uint8_t>& s() { return resources.system; }
    // Grows the bytes when the word lies past the end, with the gap filled with zeros, so a test
    // can write to any offset. The value goes through memcpy, as a byte vector makes no promise of
    // a suitable type or alignment.
    void put(std::uint32_t at, std::uint32_t v) {
        if (s().size() < at + 4) s().resize(at + 4);
        std::memcpy(s().data() + at, &v, 4);
    }
    void putf(std::uint32_t at, float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        put(at, b);
    }
    // Unlike put this does not grow the bytes: at + 4 must already lie within them.
    std::uint32_t get(std::uint32_t at) {
        std::uint32_t v;
        std::memcpy(&v, s().data() + at, 4);
        return v;
    }
    // Takes the next bytes at the current end, zeroed, and returns their offset. Tables therefore
    // follow one another in the order of the calls, and a word the constructor does not write
    // reads as 0.
    std::uint32_t alloc(std::uint32_t bytes) {
        const auto at = static_cast<std::uint32_t>(s().size());
        s().resize(at + bytes, 0);
        return at;
    }

    // One mesh of `part_count` batches (batch b draws part b with draw call
    // b in both variants); node n is a chain of siblings, each with mesh 0.
    FlushBank(std::uint32_t part_count = 1, std::uint32_t material_count = 1, std::uint32_t node_count = 1)
        : parts(part_count), materials(material_count), nodes(node_count) {
        // 24 header bytes and the 60-byte object record come first, 84 in all, so the first alloc
        // returns 84. The record is filled in further down, once the offsets of its tables are
        // known.
        s().assign(kObject + 60, 0);
        put(4, 1);
        put(8, kTextures);
        put(20, 24);
        // One word pointing at the handles, the handles, 12 spare bytes and 20 bytes for each
        // texture record. With two textures that is 64 bytes: T is 84, the handles sit at 88 and
        // 92, and the records start at 108, which is T + 16 + 4 * 2.
        const std::uint32_t T = alloc(4 + 4 * kTextures + 12 + 20 * kTextures);
        put(T, T + 4);
        for (std::uint32_t t = 0; t < kTextures; ++t) put(T + 4 + 4 * t, 0x3000 + t);
        resources.texture_table = T;
        resources.texture_records = static_cast<std::int32_t>(T + 16 + 4 * kTextures);
        resources.object_count = 1;

        info = alloc(52);
        put(info + 36, parts);
        put(info + 44, materials);
        put(info + 48, materials);
        index_table = alloc(4 * parts);
        vertex_table = alloc(16 * parts);
        // One 24-byte row for each pair of part and material, with the materials of a part side by
        // side. With two materials, part 1 and material 1 use row 1 * 2 + 1 = 3, at byte 72.
        binding_table = alloc(24 * parts * materials);
        matrix_table = alloc(64 * kMatrices);
        node_table = alloc(56 * nodes);
        mesh_table = alloc(8);
        batch_table = alloc(20 * parts);
        call_table = alloc(32 * parts);
        range_table = alloc(16 * parts);
        part_table = alloc(44 * parts);
        material_table = alloc(88 * materials);
        colour_table = alloc(72 * materials);
        const std::uint32_t o = kObject;
        put(o + 4, index_table);
        put(o + 8, vertex_table);
        put(o + 12, binding_table);
        put(o + 16, matrix_table);
        put(o + 24, info);
        put(o + 28, node_table);
        put(o + 32, mesh_table);
        put(o + 36, batch_table);
        put(o + 40, call_table);
        put(o + 44, range_table);
        put(o + 48, part_table);
        put(o + 52, material_table);
        put(o + 56, colour_table);

        put(mesh_table, 0);
        put(mesh_table + 4, parts);
        for (std::uint32_t p = 0; p < parts; ++p) {
            put(index_table + 4 * p, 0x2000 + p);
            // Handles are spaced so that each names its part and place: part 1 has index buffer
            // 0x2001 and vertex buffers 0x1010 to 0x1013. All four are filled in, though the part
            // record below counts a single stream.
            for (std::uint32_t j = 0; j < 4; ++j) put(vertex_table + 16 * p + 4 * j, 0x1000 + 16 * p + j);
            const std::uint32_t b = batch_table + 20 * p;
            put(b, p);
            put(b + 4, p);
            put(b + 8, p);
            put(b + 12, 1);
            put(b + 16, 1);
            const std::uint32_t c = call_table + 32 * p;
            put(c, 2);      // base vertex
            put(c + 4, 0);  // material
            put(c + 8, p);  // index range
            // The second and third words depend on the part, so that logged draws can be told
            // apart: part 0 has 0 and 10, part 1 has 6 and 11.
            const std::uint32_t r = range_table + 16 * p;
            put(r, 4);
            put(r + 4, 6 * p);
            put(r + 8, 10 + p);
            const std::uint32_t q = part_table + 44 * p;
            put(q, 1);       // streams
            // 120 bytes at a stride of 12 make 10 vertices. The stride has to agree with the one
            // that follows from declaration 0x800, which FlushTest::SetUp registers with the
            // device.
            put(q + 28, 120); // vertex bytes
            put(q + 36, 12); // stride
            for (std::uint32_t m = 0; m < materials; ++m) {
                const std::uint32_t at = binding_table + 24 * (p * materials + m);
                put(at, 0x700 + p);
                // The declaration handle, the same for each pair. The device knows it only through
                // its strides map; a handle missing there is answered with no elements.
                put(at + 4, 0x800);
                put(at + 8, 1);
            }
        }
        for (std::uint32_t m = 0; m < materials; ++m) {
            const std::uint32_t at = material_table + 88 * m;
            put(at, m);
            // The last word of each of the three 20-byte layer records, which start at byte 8:
            // offsets 24, 44 and 64 hold 0xFFFFFFFF, while the rest of each record stays zero.
            for (std::uint32_t l = 0; l < 3; ++l) put(at + 8 + 20 * l + 16, 0xFFFFFFFF);
            // Each material gets the same 18 floats, 0.125 up to 2.25 in steps of 0.125. They are
            // exact in binary, so tests can compare them for equality.
            for (std::uint32_t f = 0; f < 18; ++f) putf(colour_table + 72 * m + 4 * f, 0.125f * static_cast<float>(f + 1));
        }
        // The stride of 20 bytes is one row of four floats plus one float, so the four writes land
        // on the diagonal and each matrix is the identity.
        for (std::uint32_t k = 0; k < kMatrices; ++k)
            for (std::uint32_t i = 0; i < 4; ++i) putf(matrix_table + 64 * k + 20 * i, 1.0f);
        for (std::uint32_t n = 0; n < nodes; ++n) {
            const std::uint32_t at = node_table + 56 * n;
            put(at, 3);
            put(at + 28, 0xFFFFFFFF);
            put(at + 32, 0xFFFFFFFF);
            // Siblings are linked by index, not by offset: with three nodes the links are 1, 2 and
            // 0xFFFFFFFF, which ends the chain.
            put(at + 36, n + 1 < nodes ? n + 1 : 0xFFFFFFFF);
            put(at + 40, 0);
            for (std::uint32_t l = 1; l < 4; ++l) put(at + 40 + 4 * l, 0xFFFFFFFF);
        }
    }
    // This and the two below turn an index into the byte offset of its record, for use with put
    // and get. The index is not checked against the bank's counts.
    std::uint32_t node(std::uint32_t n) const { return node_table + 56 * n; }
    std::uint32_t part(std::uint32_t p) const { return part_table + 44 * p; }
    std::uint32_t material(std::uint32_t m) const { return material_table + 88 * m; }

    // A queue entry for the whole object, starting at node 0. Object, node and mesh are byte
    // offsets into this bank's bytes, so an entry has to be made anew when the bank is replaced by
    // one with other counts.
    rec::DrawEntry entry(std::uint32_t matrix_slot = 0, std::uint32_t matrix_count = 1) const {
        rec::DrawEntry e{};
        e.matrix_slot = matrix_slot;
        e.matrix_count = matrix_count;
        e.bank_high = kNumber << 16;
        e.bank = kNumber;
        e.object = kObject;
        e.node = node_table;
        e.mesh = mesh_table;
        e.resource = kNumber << 16;
        return e;
    }
};

// The logging device, also logging draws, streams, indices, shaders and
// creations, answering declarations with a chosen stride and keeping cube
// faces it can hand out to a lock.
class FlushDevice : public LoggingDevice {
public:
    // declaration -> {offset, type} of its last element
    std::map<std::uint32_t, std::pair<std::uint16_t, std::uint8_t>> strides;
    // The element count the device reports for a known declaration; its
    // first element and end marker are written whatever the count.
    std::uint32_t element_count = 2;
    // Switches that make a creation return handle 0 or a lock return null, so that tests can reach
    // the failure paths. The attempt to create is logged either way.
    bool accept_textures = true;
    bool accept_cubes = true;
    bool fail_locks = false;
    std::uint32_t cube_edge = 0;
    // The texels a locked row holds when not the cube's edge (0: the edge).
    std::uint32_t pitch_edge = 0;
    std::vector<std::uint32_t> unlocked;
    void unlock_rect(std::uint32_t surface) override { unlocked.push_back(surface); }
    std::vector<std::vector<std::uint32_t>> faces;

    std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base, std::uint32_t min,
                                         std::uint32_t count, std::uint32_t start, std::uint32_t primitives) override {
        note("dip %u %d %u %u %u %u", type, base, min, count, start, primitives);
        return 0;
    }
    void set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                           std::uint32_t stride) override {
        note("stream %u %x %u %u", stream, buffer, offset, stride);
        // The call is passed on to the state device by name after logging, so the device's
        // recorded state still follows what was set. The other logged setters below do the same.
        PcD3D9StateDevice::set_stream_source(stream, buffer, offset, stride);
    }
    void set_indices(std::uint32_t buffer) override {
        note("indices %x", buffer);
        PcD3D9StateDevice::set_indices(buffer);
    }
    void set_vertex_declaration(std::uint32_t d) override {
        note("decl %x", d);
        PcD3D9StateDevice::set_vertex_declaration(d);
    }
    void set_vertex_shader(std::uint32_t v) override {
        note("vs %x", v);
        PcD3D9StateDevice::set_vertex_shader(v);
    }
    // A null out asks for the count alone; otherwise out needs room for two elements, whatever
    // element_count says. An unknown declaration gives 0 and leaves out untouched.
    std::uint32_t get_declaration(std::uint32_t d, platform::PcVertexElement* out) override {
        auto it = strides.find(d);
        if (it == strides.end()) return 0;
        if (out) {
            out[0] = platform::PcVertexElement{0, it->second.first, it->second.second, 0, 0, 0};
            out[1] = platform::kPcDeclEnd;
        }
        return element_count;
    }
    std::uint32_t create_cube_texture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                      std::uint32_t format, std::uint32_t pool) override {
        note("cube %u %u %u %u %u", edge, levels, usage, format, pool);
        // A refused cube keeps the edge and faces of the one before. An accepted one replaces all
        // six faces with zeroed texels, which ends the life of pointers earlier locks gave out.
        if (!accept_cubes) return 0;
        cube_edge = edge;
        faces.assign(6, std::vector<std::uint32_t>(std::size_t{edge} * edge, 0));
        return 0x600;
    }
    std::uint32_t create_texture(std::uint32_t w, std::uint32_t h, std::uint32_t levels, std::uint32_t usage,
                                 std::uint32_t format, std::uint32_t pool) override {
        note("texture %u %u %u %u %u %u", w, h, levels, usage, format, pool);
        return accept_textures ? 0x610 : 0;
    }
    std::uint32_t create_depth_stencil_surface(std::uint32_t w, std::uint32_t h, std::uint32_t format,
                                               std::uint32_t multisample, std::uint32_t quality,
                                               std::uint32_t discard) override {
        note("depth %u %u %u %u %u %u", w, h, format, multisample, quality, discard);
        return 0x620;
    }
    std::uint32_t get_surface_level(std::uint32_t texture, std::uint32_t level) override {
        note("level %x %u", texture, level);
        return texture == 0x610 ? 0x611 : 0;
    }
    std::uint32_t get_cube_map_surface(std::uint32_t texture, std::uint32_t face, std::uint32_t) override {
        // Face surfaces are 0x700 to 0x705, the range lock_rect turns back into an index into
        // faces. Another texture gives 0.
        return texture == 0x600 ? 0x700 + face : 0;
    }
    // The pitch is in bytes at four per texel, so an edge of 8 gives 32, and it is written even
    // when the lock fails. pitch_edge changes only this reported value, not the size of the
    // storage. A face can be locked only after a cube has been created, as faces is empty until
    // then.
    void* lock_rect(std::uint32_t surface, std::uint32_t& pitch) override {
        pitch = 4 * (pitch_edge != 0 ? pitch_edge : cube_edge);
        if (fail_locks || surface < 0x700 || surface > 0x705) return nullptr;
        return faces[surface - 0x700].data();
    }

    // Counts the log lines that start with the prefix. The match is on text, so "stream 1" also
    // takes in "stream 10"; end the prefix with a space to match a whole number.
    std::size_t count(const std::string& prefix) const {
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.rfind(prefix, 0) == 0;
        }));
    }
    std::vector<std::string> lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// Fragment words of the pixel program a material makes, placed in the
// image: prologue, one texture, colour and alpha fragment, epilogue.
inline constexpr std::uint32_t kFixtureLists = 0x625300;
inline constexpr std::uint32_t kColourList = 0x625340;

// Runs as the image is being installed. The scene's own words go in first, so that where both
// write the same address the values here win.
inline void place_flush_words(SyntheticImage& image) {
    place_scene_render_words(image);
    image.put32(0x740C9C, 0);  // pixel shader 1.1 programs
    image.put32(0x61E9CC, 0xAB000001);
    image.put32(0x61E9D0, 0x0000FFFF);
    image.put32(0x61EDC8, 0xAB0000EE);
    image.put32(0x61EDCC, 0x0000FFFF);
    // One list in each table: texture key 0, colour keys (0, 0).
    const std::uint32_t lists[] = {kFixtureLists, kFixtureLists + 16, kFixtureLists + 32};
    // Each list has a word of its own, as have the prologue and epilogue above, so an assembled
    // program shows which fragments went in and in what order. A list is its key, the word and the
    // end token 0x0000FFFF: 12 bytes of the 16 between lists.
    const std::uint32_t words[] = {0xAB000010, 0xAB000020, 0xAB000030};
    for (int i = 0; i < 3; ++i) {
        image.put32(lists[i], 0);
        image.put32(lists[i] + 4, words[i]);
        image.put32(lists[i] + 8, 0x0000FFFF);
    }
    // A colour list {entry, 0}; the entry's key is the bank's texture 0 and
    // its columns 1 to 4 name texture 1, another bank, none and a texture
    // beyond the bank's count.
    image.put32(kColourList, kColourList + 0x20);
    image.put32(kColourList + 4, 0);
    // The high half is the bank and the low half the texture: 0x60001 is texture 1 of bank 6, and
    // 0x50005 is texture 5 of a bank that has two.
    const std::uint32_t columns[] = {0x50000, 0x50001, 0x60001, 0xFFFFFFFF, 0x50005};
    for (std::uint32_t c = 0; c < 5; ++c) image.put32(kColourList + 0x20 + 4 * c, columns[c]);
    // The third word of a table entry holds the address of its list.
    image.put32(0x61F560 + 8, lists[0]);
    image.put32(0x61F5D0 + 8, lists[0]);  // and for pixel shader 1.4
    image.put32(0x61F21C, 0xAB0000EF);
    image.put32(0x61F220, 0x0000FFFF);
    image.put32(0x61F320 + 8, lists[1]);
    image.put32(0x61F240, 0x1C301010);  // the alpha of a slot without alpha instructions
    image.put32(0x61F240 + 4, 0xC0);
    image.put32(0x61F240 + 8, lists[2]);
}

class FlushTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_scene_image(place_flush_words);
        globals = std::make_unique<platform::PcRenderGlobals>();
        context.device = &device;
        context.globals = globals.get();
        context.bank_resources = &FlushTest::lookup;
        context.bank_resources_user = this;
        device.strides[0x800] = {0, 2};  // one 12-byte element: stride 12
    }
    // Reads the bank at the time of the call, so a test may put another FlushBank in the member
    // after SetUp without touching the context. Any other bank number, or no bank, gives null.
    static platform::PcPmtResources* lookup(void* user, std::uint32_t bank) {
        auto* self = static_cast<FlushTest*>(user);
        return bank == FlushBank::kNumber && self->bank ? &self->bank->resources : nullptr;
    }
    // A queue of `n` entries of the bank with distinct identity-like
    // matrices in the pool.
    void queue_entries(std::uint32_t n, std::uint32_t capacity = 16) {
        // n must not exceed the capacity, as entries are written up to n. Call this after
        // replacing the bank, since the entries take their offsets from it.
        queue.capacity = queue.matrix_capacity = capacity;
        queue.entries.assign(capacity, rec::DrawEntry{});
        queue.matrices.assign(capacity, platform::PcMatrixSlot{});
        for (std::uint32_t k = 0; k < capacity; ++k) {
            auto& m = queue.matrices[k];
            m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            // Entry k uses matrix slot k, whose element 12 is k + 1, so slot 2 holds 3. This shows
            // which matrix a draw picked up.
            m[12] = static_cast<float>(k + 1);
        }
        queue.count = n;
        for (std::uint32_t k = 0; k < n; ++k) queue.entries[k] = bank->entry(k);
    }
    // The order that leaves the queue as it is: 0, 1, 2 and so on up to the queue's count at the
    // time of the call.
    std::vector<std::uint32_t> in_order() const {
        std::vector<std::uint32_t> v(queue.count);
        for (std::uint32_t i = 0; i < queue.count; ++i) v[i] = i;
        return v;
    }
    std::uint32_t W(std::uint32_t n) { return globals->w(0x89B5B4 + 4 * n); }
    // The same word as W, by reference, for tests that set it: Wref(3) is the word at 0x89B5C0.
    std::uint32_t& Wref(std::uint32_t n) { return globals->w(0x89B5B4 + 4 * n); }

    // The context holds plain pointers to the device and the globals. Both are declared before it
    // and so outlive it.
    FlushDevice device;
    std::unique_ptr<platform::PcRenderGlobals> globals;
    platform::PcFlushContext context;
    std::unique_ptr<FlushBank> bank = std::make_unique<FlushBank>();
    platform::PcRenderQueue queue;
};

}  // namespace velora::test_support
