/*
 * Builds, updates and draws the stencil shadows of a car model. Allocation looks up the two shadow
 * resources of the car's layout and builds a block for each: an area in guest memory with an edge
 * list, an edge range per batch and room for the volume, then the edge list itself. Drawing a
 * block turns the light into the car's space, rebuilds the silhouette volume from the stored edges
 * and counts it into the stencil buffer. The darken call then blends a screen-wide strip wherever
 * that count is not zero, so it has to follow the volume draws. Blocks and meshes are guest
 * addresses read through the shadow services, while the matrix stack, pass state and saved
 * textures live in the frame.
 */
#include "render/pc_vehicle_shadows.h"

#include "bridge/x87.h"
#include "render/pc_model_bank.h"
#include "render/pc_vehicle_draw.h"
#include "render/render_local.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace velora::platform {

namespace {

using driving::Bytes;
using driving::X87;
namespace blk = shadow_block;
namespace edge = shadow_edge;
namespace rec = pmt_records;

using render_local::kNone;
// Result of the build when the area allocation yields address 0.
constexpr std::uint32_t kNoArea = 0x8876017Cu;
// Byte offsets inside a layout record of the words that hold the two shadow resources. Either word
// may be kNone, and that shadow is then skipped both on allocation and on release.
constexpr std::uint32_t kLayoutShadowA = 8;
constexpr std::uint32_t kLayoutShadowB = 16;
constexpr std::uint32_t kLayoutCount = 30;
constexpr std::uint32_t kLayoutBytes = 296;
constexpr std::uint32_t kLockReadOnly = 16;
// A volume vertex is three floats, 12 bytes. A strip vertex is four floats and a colour word, 20
// bytes. Both sizes must agree with the vertex formats set before the draws, kFvfXyz and
// kFvfXyzrhwDiffuse.
constexpr std::uint32_t kVolumeVertexBytes = 12;
constexpr std::uint32_t kStripVertexBytes = 20;

// Direct3D 9 numbers of the states the shadow passes set.
using namespace render_local::rs;
enum : std::uint32_t {
    kTsColourOp = 1,
    kTsColourArg1 = 2,
    kTsColourArg2 = 3,
    kTsAlphaOp = 4,
    kTsAlphaArg1 = 5,
    kTsAlphaArg2 = 6,
    kTsResultArg = 28,
};
// Values for several unrelated states share this enum, so numbers repeat: kFlat, kBlendZero,
// kStencilKeep and kArgCurrent are all 1. A value has a meaning only together with the state it is
// passed for.
enum : std::uint32_t {
    kFlat = 1,
    kGouraud = 2,
    kCullClockwise = 2,
    kCullCounterClockwise = 3,
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSourceAlpha = 5,
    kBlendInverseSourceAlpha = 6,
    kCompareLess = 2,
    kCompareAlways = 8,
    kStencilKeep = 1,
    kStencilZero = 2,
    kStencilIncrementSaturate = 4,
    kStencilDecrementSaturate = 5,
    kOpSelectArg2 = 3,
    kOpModulate = 4,
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kFvfXyz = 2,
    kFvfXyzrhwDiffuse = 0x44,
};

// Batches may share draw calls and calls share index ranges, so a small
// file can name a walk of billions of steps; none of the game's meshes
// comes near this many.
constexpr std::uint32_t kMaxMeshWalk = 1u << 20;

// Read first, set when different: the game's state layer.
void render_state(PcD3D9Device& device, std::uint32_t state, std::uint32_t value) {
    if (device.get_render_state(state) != value) device.set_render_state(state, value);
}
void stage_state(PcD3D9Device& device, std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (device.get_texture_stage_state(stage, type) != value) device.set_texture_stage_state(stage, type, value);
}

// A guest address computed from file values; one that leaves the 32-bit
// space is refused instead of wrapping onto another record.
std::uint32_t guest(std::uint64_t address, const char* what) {
    // The sum arrives in 64 bits so that the overflow is still visible here. For example
    // 0xFFFFFFF0 + 0x20 is 0x100000010 and is refused; in 32 bits it would have become 0x10.
    if (address > 0xFFFFFFFFull) throw std::out_of_range(std::string(what) + " outside the guest space");
    return static_cast<std::uint32_t>(address);
}

// The tables of the shadow mesh: the object's node 0, its first-detail
// mesh and that mesh's batches, as guest addresses.
struct ShadowMesh {
    std::uint32_t object = 0;
    // Added to the offsets that the object record stores for its tables; the table addresses below
    // already include it.
    std::uint32_t base = 0;
    std::uint32_t batches = 0;
    // The mesh's batches are first_batch to first_batch + batch_count - 1 of the object's batch
    // table. Both stay 0 for a node without a mesh, so loops over the batches do nothing.
    std::uint32_t first_batch = 0;
    std::uint32_t batch_count = 0;
    std::uint32_t draw_calls = 0;
    std::uint32_t index_ranges = 0;
    std::uint32_t index_buffers = 0;
    std::uint32_t vertex_buffers = 0;
    std::uint32_t parts = 0;

    // Turns an offset stored in the object record into a guest address by adding the block base.
    std::uint32_t table(const PcRaceMemory& m, std::uint32_t field) const {
        return guest(std::uint64_t{base} + m.u32(object + field), "420E50 shadow mesh table");
    }
    // Here k counts from the mesh's own first batch, whereas draw_call and index_range take
    // numbers that count from the start of their tables.
    std::uint32_t batch(std::uint32_t k) const {
        return guest(batches + rec::kBatchSize * (std::uint64_t{first_batch} + k), "420E50 shadow batch");
    }
    std::uint32_t draw_call(std::uint32_t n) const {
        return guest(draw_calls + std::uint64_t{rec::kDrawCallSize} * n, "420E50 shadow draw call");
    }
    std::uint32_t index_range(std::uint32_t n) const {
        return guest(index_ranges + std::uint64_t{rec::kIndexRangeSize} * n, "420E50 shadow index range");
    }
};

// Reads the tables afresh from guest memory on each call, so the build, the edge pass and the
// silhouette each work from the object record as it stands then.
ShadowMesh shadow_mesh(PcShadowServices& sv, std::uint32_t object) {
    const PcRaceMemory& m = sv.memory;
    ShadowMesh mesh;
    mesh.object = object;
    mesh.base = sv.block_base(object);
    const std::uint32_t node = mesh.table(m, rec::object::kNodes);
    // Read as signed, because a negative number means that the node has no such mesh.
    const std::int32_t first_mesh = m.i32(node + rec::node::kMeshes);
    mesh.batches = mesh.table(m, rec::object::kBatches);
    mesh.draw_calls = mesh.table(m, rec::object::kDrawCalls);
    mesh.index_ranges = mesh.table(m, rec::object::kIndexRanges);
    mesh.index_buffers = mesh.table(m, rec::object::kIndexBuffers);
    mesh.vertex_buffers = mesh.table(m, rec::object::kVertexBuffers);
    mesh.parts = mesh.table(m, rec::object::kParts);
    // A node without a first-detail mesh has nothing to cast.
    if (first_mesh < 0) return mesh;
    const std::uint32_t record = guest(mesh.table(m, rec::object::kMeshes) +
                                           std::uint64_t{rec::kMeshSize} * static_cast<std::uint32_t>(first_mesh),
                                       "420E50 shadow mesh");
    mesh.first_batch = m.u32(record);
    mesh.batch_count = m.u32(record + 4);
    return mesh;
}

// The locked bytes of a device buffer, or a refusal with `message`.
Bytes locked(PcShadowServices& sv, std::uint32_t buffer, std::uint32_t flags, const char* message) {
    std::uint32_t size = 0;
    const std::uint8_t* bytes = sv.lock_buffer ? sv.lock_buffer(buffer, flags, size) : nullptr;
    if (bytes == nullptr) throw std::runtime_error(message);
    return Bytes(const_cast<std::uint8_t*>(bytes), size);
}

// Buffer entries are 16 bytes apart and the handle is the first word of an entry. Index buffer
// entries, by contrast, are 4 bytes apart.
Bytes vertex_buffer(PcShadowServices& sv, const ShadowMesh& mesh, std::uint32_t part, const char* message) {
    const std::uint32_t handle =
        sv.memory.u32(guest(mesh.vertex_buffers + 16ull * part, "4211F0 shadow vertex buffer entry"));
    return locked(sv, handle, kLockReadOnly, message);
}

// Three floats of a vertex at float offset `at`, checked against the
// locked bytes.
std::array<float, 3> position(Bytes vertices, std::uint64_t at, const char* message) {
    // The offset counts floats, so it is multiplied by 4 for the byte position: offset 120 reads
    // bytes 480 to 491.
    if (!vertices.fits(4 * at, 12)) throw std::out_of_range(message);
    const std::size_t o = static_cast<std::size_t>(4 * at);
    return {vertices.f32(o), vertices.f32(o + 4), vertices.f32(o + 8)};
}

// The key is the raw bits of the two positions, not the vertex numbers, so vertices that are
// stored twice at the same position still match. Equality is bitwise: 0.0 and -0.0 are different
// positions here. The order of the two ends matters, which lets a lookup ask for the reversed
// edge. Both offsets must already have been checked against the buffer, as position does for the
// triangle's corners.
PcShadowEdgeIndex::Key key_of(Bytes vertices, std::uint32_t first, std::uint32_t second) {
    PcShadowEdgeIndex::Key key;
    for (std::uint32_t i = 0; i < 3; ++i) {
        key.bits[i] = vertices.u32(4 * (std::size_t{first} + i));
        key.bits[3 + i] = vertices.u32(4 * (std::size_t{second} + i));
    }
    return key;
}

void put_vertex(const PcRaceMemory& m, std::uint32_t at, const std::array<float, 3>& v) {
    m.putf(at, v[0]);
    m.putf(at + 4, v[1]);
    m.putf(at + 8, v[2]);
}

// The y and z products are added before x. Floating-point addition depends on order, and the
// callers use the sign of the result, so reordering the sum could flip a face that is nearly
// edge-on to the light.
float dot_light(Bytes record, std::size_t normal, const float light[3]) {
    const X87 x(record.f32(normal)), y(record.f32(normal + 4)), z(record.f32(normal + 8));
    return ((y * X87(light[1]) + z * X87(light[2])) + x * X87(light[0])).stored();
}

}  // namespace

// Takes the key two words at a time and mixes after each pair, so the order of the words counts
// and an edge hashes differently from its reverse in general. The loop reads bits[i + 1] and
// therefore needs an even number of words.
std::size_t PcShadowEdgeIndex::KeyHash::operator()(const Key& key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < key.bits.size(); i += 2) {
        h ^= (std::uint64_t{key.bits[i]} << 32) | key.bits[i + 1];
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBull;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

// Empties the index without touching the slots: entries carry the generation they were written in,
// and raising the current one makes them stale. The edge pass clears once per batch, so this stays
// cheap even after one large batch has grown the table.
void PcShadowEdgeIndex::clear() {
    used_ = 0;
    if (++generation_ != 0) return;
    // The generations wrapped: forget every slot once.
    for (Slot& slot : slots_) slot.generation = 0;
    // Generation 0 is kept for slots that hold nothing, so counting restarts at 1.
    generation_ = 1;
}

// Asks for twice as many slots as edges, which keeps the table at most half full. For 100 edges it
// wants 200 slots and grow rounds that up to 256.
void PcShadowEdgeIndex::reserve(std::size_t edges) {
    if (2 * edges > slots_.size()) grow(2 * edges);
}

// Rebuilds the table with a power-of-two size, at least 16, because slot_of masks the hash instead
// of dividing. Only entries of the current generation move over, each to the place its hash gives
// in the new size.
void PcShadowEdgeIndex::grow(std::size_t capacity) {
    std::size_t size = 16;
    while (size < capacity) size *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    used_ = 0;
    for (const Slot& slot : old)
        if (taken(slot)) {
            // The copy keeps its generation, so the slot counts as taken in the new table at once.
            slots_[slot_of(slot.key)] = slot;
            ++used_;
        }
}

// Linear probing: starts at the masked hash and steps on, wrapping at the end, until it meets the
// key or a free slot. It needs a table that is not empty and has at least one free slot, or the
// loop would not end; the half-full rule in note provides that.
std::size_t PcShadowEdgeIndex::slot_of(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = KeyHash{}(key) & mask;
    while (taken(slots_[at]) && !(slots_[at].key == key)) at = (at + 1) & mask;
    return at;
}

std::int64_t PcShadowEdgeIndex::find(const Key& key) const {
    // Without slots the mask in slot_of would be meaningless, so an index that was never filled
    // answers here.
    if (slots_.empty()) return -1;
    const Slot& slot = slots_[slot_of(key)];
    return taken(slot) ? std::int64_t{slot.edge} : -1;
}

// Keeps the first edge number noted for a key and ignores later ones, so find gives the earliest
// such edge of the batch.
void PcShadowEdgeIndex::note(const Key& key, std::uint32_t edge_number) {
    // Growing comes before the slot is looked up, since it replaces the slot storage and would
    // leave the reference below dangling.
    if (2 * (used_ + 1) > slots_.size()) grow(2 * (used_ + 1));
    Slot& slot = slots_[slot_of(key)];
    if (taken(slot)) return;
    slot.key = key;
    slot.edge = edge_number;
    slot.generation = generation_;
    ++used_;
}

// Gives a car model its shadow blocks, one for each layout shadow that names a resource. The
// layout records must be bound first, because the record is read directly from
// EmbeddedVehicleLayouts.
void shadow_alloc_46ba20(PcShadowServices& sv, std::uint32_t model) {
    const PcRaceMemory& m = sv.memory;
    const std::uint32_t layout_index = m.u8(model + kShadowModelLayout);
    // The index is a byte from guest memory and could be as high as 255, while the table ends
    // after record 29.
    if (layout_index >= kLayoutCount) throw std::out_of_range("46BA20 model outside 5B2F68's thirty layouts");
    const Bytes layouts(const_cast<std::uint8_t*>(EmbeddedVehicleLayouts), kLayoutCount * kLayoutBytes);
    const Bytes layout = layouts.sub(kLayoutBytes * layout_index, kLayoutBytes);
    // Each row ties a layout word to the two model fields that go with it: the resource offset,
    // the field for the block's list head and the field for the block address. Releasing uses the
    // same rows, so the two tables must stay equal.
    const std::uint32_t meshes[2][3] = {{kLayoutShadowA, kShadowModelListA, kShadowModelBlockA},
                                        {kLayoutShadowB, kShadowModelListB, kShadowModelBlockB}};
    for (const auto& mesh : meshes) {
        const std::uint32_t resource = layout.u32(mesh[0]);
        if (resource == kNone) continue;
        const std::uint32_t block = sv.alloc(blk::kSize);
        // The block's self word holds the block's own address, and the model's list field receives
        // the address of that word. The release passes this list field on to the free service.
        m.put32(block + blk::kSelf, block);
        m.put32(block + blk::kSelfNext, 0);
        m.put32(model + mesh[1], block + blk::kSelf);
        m.put32(model + mesh[2], block);
        // The 3 becomes the block's period, so its phase counter runs 0, 1, 2 and back to 0.
        shadow_build_420e50(sv, resource, block, 3);
    }
}

// Walks the same layout rows as the allocation, so the model's layout byte must not have changed
// in between; otherwise blocks would be skipped or looked for where none were made.
void shadow_free_46bb20(PcShadowServices& sv, std::uint32_t model) {
    const PcRaceMemory& m = sv.memory;
    const std::uint32_t layout_index = m.u8(model + kShadowModelLayout);
    if (layout_index >= kLayoutCount) throw std::out_of_range("46BA20 model outside 5B2F68's thirty layouts");
    const Bytes layouts(const_cast<std::uint8_t*>(EmbeddedVehicleLayouts), kLayoutCount * kLayoutBytes);
    const Bytes layout = layouts.sub(kLayoutBytes * layout_index, kLayoutBytes);
    const std::uint32_t meshes[2][3] = {{kLayoutShadowA, kShadowModelListA, kShadowModelBlockA},
                                        {kLayoutShadowB, kShadowModelListB, kShadowModelBlockB}};
    for (const auto& mesh : meshes) {
        if (layout.u32(mesh[0]) == kNone) continue;
        const std::uint32_t block = m.u32(model + mesh[2]);
        // The free service is optional; without it only the model's block field is cleared. The
        // area goes first, because the word that names it lies inside the block that is released
        // next.
        if (sv.free) {
            sv.free(block + blk::kTail);
            sv.free(m.u32(model + mesh[1]));
        }
        m.put32(model + mesh[2], 0);
    }
}

// Prepares one shadow block for a resource: resolves the object, counts the edges its mesh can
// produce, allocates one area for all three lists, fills in the darken strip and runs the edge
// pass. Returns 0 when built, 1 when the resource names no object and kNoArea when there is no
// memory for it.
std::uint32_t shadow_build_420e50(PcShadowServices& sv, std::uint32_t resource, std::uint32_t block,
                                  std::uint32_t argument) {
    const PcRaceMemory& m = sv.memory;
    std::uint32_t object_count = 0, table = 0;
    // The upper 16 bits of a resource pick the bank and the lower 16 the object in it: 0x00050002
    // is object 2 of bank 5. An unknown bank or an object past the end leaves a zero object in the
    // block, and the edge pass and the volume draw return early on that.
    if (resource == kNone || !sv.bank_objects(resource >> 16, object_count, table) ||
        (resource & 0xFFFFu) >= object_count) {
        m.put32(block + blk::kObject, 0);
        return 1;
    }
    const std::uint32_t object =
        guest(table + std::uint64_t{rec::object::kSize} * (resource & 0xFFFFu), "420E50 shadow object");
    m.put32(block + blk::kObject, object);
    const ShadowMesh mesh = shadow_mesh(sv, object);

    // The edge list must hold three edges for every triangle the edge pass
    // walks, and that pass walks every draw call of each batch: the count
    // takes the same walk. Fans of the first draw call become strips in
    // the bank, as the game rewrites them.
    std::uint64_t edges = 0;
    std::uint32_t walked = 0;
    auto step = [&walked] {
        if (++walked > kMaxMeshWalk) throw std::runtime_error("420E50 shadow mesh names too many draw calls and ranges");
    };
    for (std::uint32_t k = 0; k < mesh.batch_count; ++k) {
        const std::uint32_t batch = mesh.batch(k);
        const std::uint32_t first_call = m.u32(batch + 4);
        const std::uint32_t calls = m.u32(batch + 12);
        for (std::uint32_t c = 0; c < calls; ++c) {
            step();
            const std::uint32_t call = mesh.draw_call(first_call + c);
            const std::uint32_t first_range = m.u32(call + 8);
            const std::uint32_t ranges = m.u32(call + 12);
            for (std::uint32_t r = 0; r < ranges; ++r) {
                step();
                const std::uint32_t range = mesh.index_range(first_range + r);
                std::uint32_t type = m.u32(range);
                // This writes to the mesh in the bank, not to a copy, so later readers of the
                // range see a strip as well. Fans in later draw calls stay fans; they are not
                // counted here, and the edge pass passes over them too.
                if (type == kPcTriangleFan && c == 0) {
                    m.put32(range, kPcTriangleStrip);
                    type = kPcTriangleStrip;
                }
                // An upper bound: each triangle can add three edges, but shared edges are merged
                // and degenerate strip triangles dropped later. The walk limit keeps this 64-bit
                // sum, and the byte sizes made from it, far from overflowing.
                if (type == kPcTriangleList || type == kPcTriangleStrip) edges += 3ull * m.u32(range + 8);
            }
        }
    }

    // The three lists lie one after another, each rounded up to 32 bytes. With 12 triangles in one
    // batch there are 36 edges: 1296 bytes become 1312 for the edges, 8 become 32 for the range
    // and 2592 stay 2592 for the volume, 3936 in all. The 36 here is the size of an edge record
    // and has to match edge::kSize.
    const std::uint64_t edge_bytes = (36 * edges + 31) & ~std::uint64_t{31};
    const std::uint64_t range_bytes = (8ull * mesh.batch_count + 31) & ~std::uint64_t{31};
    // The silhouette writes six vertices for each edge it keeps, and on an
    // open or light-facing mesh it keeps every edge: room for four, as the
    // game had, would run past the area into the tail and the next block.
    const std::uint64_t volume_bytes = (6 * kVolumeVertexBytes * edges + 31) & ~std::uint64_t{31};
    const std::uint64_t area = edge_bytes + range_bytes + volume_bytes;
    // The area is a multiple of 32, so the | 8 adds exactly 8 bytes for the two tail words: 3936
    // becomes 3944. The size is compared while it still has 64 bits, since narrowing first could
    // turn a huge request into a small one.
    if ((area | 8) > kShadowModelGuest - kShadowHeapBase) throw std::runtime_error(kShadowHeapFull);
    const std::uint32_t start = sv.alloc(static_cast<std::uint32_t>(area | 8));
    if (start == 0) return kNoArea;
    // The tail follows directly after the volume list. It holds the area's start address and also
    // marks the end of the volume room, which the silhouette reads back from it.
    const std::uint32_t tail = start + static_cast<std::uint32_t>(area);
    m.put32(tail, start);
    m.put32(tail + 4, 0);
    m.put32(block + blk::kTail, tail);
    if (m.u32(tail) == 0) return kNoArea;

    m.put32(block + blk::kPhase, 0);
    m.put32(block + blk::kPeriod, argument);
    // The edge pass and the silhouette find their lists through these three words. The distance
    // from edges to ranges is also how the edge pass works out its capacity, so the order of the
    // lists is part of the format.
    m.put32(block + blk::kEdges, start);
    m.put32(block + blk::kRanges, start + static_cast<std::uint32_t>(edge_bytes));
    m.put32(block + blk::kVolume, start + static_cast<std::uint32_t>(edge_bytes + range_bytes));

    // The darken strip: two screen-wide bands, the upper four vertices dark.
    const float corners[6][2] = {{0, 0}, {640, 0}, {0, 440}, {640, 440}, {0, 480}, {640, 480}};
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t v = block + blk::kStrip + kStripVertexBytes * i;
        m.putf(v, (X87(corners[i][0]) * X87(sv.horizontal_scale)).stored());
        m.putf(v + 4, (X87(corners[i][1]) * X87(sv.vertical_scale)).stored());
        m.putf(v + 8, 0.0f);
        m.putf(v + 12, 1.0f);
        m.put32(v + 16, i < 4 ? 0x5F000000u : 0u);
    }
    // Has to come last, as it reads the object, edge and range words stored above.
    shadow_edges_4211f0(sv, block);
    return 0;
}

// Adds one directed edge of a triangle and returns the new edge count. Neighbouring triangles with
// the same winding run along their common edge in opposite directions, so the reversed key finds
// the neighbour. Example: triangle ABC stores AB, BC and CA as edges 0 to 2; for triangle CBD,
// edge CB finds BC and only adds its normal there, while BD and DC become edges 3 and 4.
std::uint32_t add_edge_421680(PcRaceMemory& memory, std::uint32_t count, std::uint32_t first,
                              std::uint32_t edge_list, Bytes vertices, std::uint32_t first_vertex,
                              std::uint32_t second_vertex, const float normal[3], PcShadowEdgeIndex& index) {
    // The first earlier edge of the batch running the other way between
    // the same two positions.
    const std::int64_t match = index.find(key_of(vertices, second_vertex, first_vertex));
    // A failed lookup is -1 and fails the first test, because the comparison is made in signed 64
    // bits. The match must also belong to the current batch, which starts at first.
    if (match >= first && match < count) {
        const std::uint32_t e = edge_list + edge::kSize * static_cast<std::uint32_t>(match);
        // An edge record has room for two normals. If the match already has both, it is left alone
        // and this edge is stored as a new record with one face.
        if (memory.u8(e + edge::kTwoFaces) == 0) {
            memory.put8(e + edge::kTwoFaces, 1);
            for (std::uint32_t i = 0; i < 3; ++i) memory.putf(e + edge::kNormalB + 4 * i, normal[i]);
            return count;
        }
    }
    const std::uint32_t e = edge_list + edge::kSize * count;
    memory.put32(e + edge::kFirst, first_vertex);
    memory.put32(e + edge::kSecond, second_vertex);
    for (std::uint32_t i = 0; i < 3; ++i) memory.putf(e + edge::kNormalA + 4 * i, normal[i]);
    memory.put8(e + edge::kTwoFaces, 0);
    // Noted under its own direction, so that a later triangle running the other way finds it.
    index.note(key_of(vertices, first_vertex, second_vertex), count);
    return count + 1;
}

// Fills the edge list from the mesh triangles and records which edges belong to which batch. Edges
// are joined only within a batch, because their vertex offsets refer to the vertex buffer of that
// batch's part.
void shadow_edges_4211f0(PcShadowServices& sv, std::uint32_t block) {
    PcRaceMemory& m = sv.memory;
    const std::uint32_t object = m.u32(block + blk::kObject);
    if (object == 0) return;
    const ShadowMesh mesh = shadow_mesh(sv, object);
    const std::uint32_t edge_list = m.u32(block + blk::kEdges);
    const std::uint32_t batch_ranges = m.u32(block + blk::kRanges);
    // Rounding the list to 32 bytes may leave a little space at its end, but the capacity counts
    // whole records only.
    const std::uint32_t capacity = (batch_ranges - edge_list) / edge::kSize;

    PcShadowEdgeIndex index;
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < mesh.batch_count; ++k) {
        const std::uint32_t batch = mesh.batch(k);
        const std::uint32_t part = m.u32(batch);
        const std::uint32_t first_call = m.u32(batch + 4);
        const std::uint32_t calls = m.u32(batch + 12);
        const std::uint32_t first = count;
        // The index finds edges of the current batch only; the edge numbers themselves keep
        // counting through all batches.
        index.clear();
        for (std::uint32_t c = 0; c < calls; ++c) {
            const std::uint32_t index_handle =
                m.u32(guest(mesh.index_buffers + 4ull * part, "4211F0 shadow index buffer entry"));
            const Bytes indices = locked(sv, index_handle, 0, "4211F0: shadow model buffer not lockable");
            const Bytes vertices = vertex_buffer(sv, mesh, part, "4211F0: shadow model buffer not lockable");
            // The stride is turned from bytes into floats, since edge records and position use
            // float offsets.
            const std::uint64_t stride =
                m.u32(guest(mesh.parts + std::uint64_t{rec::part::kSize} * part + rec::part::kStride,
                            "4211F0 shadow part")) /
                4;
            const std::uint32_t call = mesh.draw_call(first_call + c);
            const std::uint64_t base_vertex = m.u32(call);
            const std::uint32_t first_range = m.u32(call + 8);
            const std::uint32_t ranges = m.u32(call + 12);

            // Maps a position in the index buffer to the float offset of its vertex, checking both
            // buffers. Example: a stride of 32 bytes is 8 floats, so with base vertex 10 and index
            // 5 the result is 8 * 15 = 120.
            auto offset_of = [&](std::uint64_t i) -> std::uint32_t {
                if (!indices.fits(2 * i, 2)) throw std::out_of_range("4211F0 index outside the index buffer");
                const std::uint64_t at = stride * (base_vertex + indices.u16(static_cast<std::size_t>(2 * i)));
                if (!vertices.fits(4 * at, 12)) throw std::out_of_range("4211F0 vertex outside the vertex buffer");
                return static_cast<std::uint32_t>(at);
            };
            // Computes the face normal as (c - b) x (a - b) and hands the three directed edges to
            // add_edge_421680. The normal is not scaled to length 1, as the silhouette needs only
            // the sign of its product with the light. The differences are rounded to float before
            // the products are formed, which is part of the result.
            auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c3) {
                const auto pa = position(vertices, a, "4211F0 vertex outside the vertex buffer");
                const auto pb = position(vertices, b, "4211F0 vertex outside the vertex buffer");
                const auto pc = position(vertices, c3, "4211F0 vertex outside the vertex buffer");
                float u[3], w[3];
                for (int i = 0; i < 3; ++i) {
                    u[i] = (X87(pc[i]) - X87(pb[i])).stored();
                    w[i] = (X87(pa[i]) - X87(pb[i])).stored();
                }
                const float n[3] = {(X87(u[1]) * X87(w[2]) - X87(u[2]) * X87(w[1])).stored(),
                                    (X87(u[2]) * X87(w[0]) - X87(u[0]) * X87(w[2])).stored(),
                                    (X87(u[0]) * X87(w[1]) - X87(u[1]) * X87(w[0])).stored()};
                const std::uint32_t pairs[3][2] = {{a, b}, {b, c3}, {c3, a}};
                for (const auto& p : pairs) {
                    // The count walk sized the list for three edges a
                    // triangle; nothing may run past it into the ranges.
                    if (count >= capacity) throw std::runtime_error("4211F0 shadow edge list full");
                    count = add_edge_421680(m, count, first, edge_list, vertices, p[0], p[1], n, index);
                }
            };

            for (std::uint32_t r = 0; r < ranges; ++r) {
                const std::uint32_t range = mesh.index_range(first_range + r);
                const std::uint32_t type = m.u32(range);
                const std::uint64_t start = m.u32(range + 4);
                const std::uint32_t primitives = m.u32(range + 8);
                if (type == kPcTriangleList) {
                    for (std::uint32_t t = 0; t < primitives; ++t) {
                        const std::uint64_t i = start + 3ull * t;
                        triangle(offset_of(i), offset_of(i + 1), offset_of(i + 2));
                    }
                } else if (type == kPcTriangleStrip) {
                    // Triangle t of a strip uses indices t, t + 1 and t + 2, so each range reads
                    // two more indices than it has triangles.
                    for (std::uint32_t t = 0; t < primitives; ++t) {
                        const std::uint64_t i = start + t;
                        const std::uint32_t a = offset_of(i);
                        std::uint32_t b = offset_of(i + 1), c3 = offset_of(i + 2);
                        // Every second strip triangle runs the other way round. Swapping two
                        // corners restores a common winding; without it the normals would
                        // alternate and shared edges would run in the same direction and not be
                        // joined.
                        if (t & 1u) std::swap(b, c3);
                        // Strips repeat a vertex to jump to a new place. Such a triangle has no
                        // area, and its edges would only add false outlines.
                        if (a == b || b == c3 || a == c3) continue;
                        triangle(a, b, c3);
                    }
                }
            }
        }
        // Stored as first edge and end edge, with the end not included. The pair is written even
        // for a batch without edges, as the silhouette reads one for each batch.
        const std::uint32_t out = guest(batch_ranges + 8ull * k, "4211F0 shadow batch range");
        m.put32(out, first);
        m.put32(out + 4, count);
    }
}

// Writes the volume for one light direction, which must be in the car's own space. Each outline
// edge becomes a quad of two triangles, from the edge itself to the same edge moved by minus the
// light vector. Quads of all batches are packed one after another, and the previous volume is
// overwritten.
void shadow_silhouette_421740(PcShadowServices& sv, std::uint32_t block, const float light[3]) {
    const PcRaceMemory& m = sv.memory;
    const ShadowMesh mesh = shadow_mesh(sv, m.u32(block + blk::kObject));
    const std::uint32_t edge_list = m.u32(block + blk::kEdges);
    const std::uint32_t batch_ranges = m.u32(block + blk::kRanges);
    const std::uint32_t volume = m.u32(block + blk::kVolume);
    // The volume area ends at the tail; the edges the batch ranges name may
    // not fill more of it than that.
    const std::uint32_t tail = m.u32(block + blk::kTail);
    // The number of quads that fit, at 72 bytes each: 2592 bytes hold 36. An end that does not lie
    // after the start gives no room at all.
    const std::uint32_t room = tail > volume ? (tail - volume) / (6 * kVolumeVertexBytes) : 0;
    std::uint32_t written = 0;
    for (std::uint32_t k = 0; k < mesh.batch_count; ++k) {
        const std::uint32_t batch = mesh.batch(k);
        const Bytes vertices =
            vertex_buffer(sv, mesh, m.u32(batch), "421740: shadow model vertex buffer not lockable");
        const std::uint32_t range = guest(batch_ranges + 8ull * k, "421740 shadow batch range");
        const std::uint32_t first = m.u32(range), end = m.u32(range + 4);
        if (end <= first) continue;
        // The batch's edge records, checked against the guest map at once.
        const std::uint64_t bytes = std::uint64_t{edge::kSize} * (end - first);
        const std::uint32_t start = guest(edge_list + std::uint64_t{edge::kSize} * first, "421740 shadow edge");
        const Bytes records(m.at(start, static_cast<std::size_t>(bytes), false), static_cast<std::size_t>(bytes));
        for (std::uint32_t e = 0; e < end - first; ++e) {
            const Bytes record = records.sub(std::size_t{edge::kSize} * e, edge::kSize);
            // A product of exactly 0 counts as facing, which includes the zero normal of a
            // triangle without area. Both faces must use the same rule, or an edge-on face would
            // give gaps in the outline.
            const bool f1 = dot_light(record, edge::kNormalA, light) >= 0.0f;
            bool toward;
            if (record.data[edge::kTwoFaces] != 0) {
                const bool f2 = dot_light(record, edge::kNormalB, light) >= 0.0f;
                // An edge between two faces is on the outline only if exactly one of them faces
                // the light vector. With products 3 and -1 it is kept and toward is false; with -1
                // and 3 it is kept and toward is true; with 3 and 1 it is dropped.
                if (f1 == f2) continue;
                toward = f2;
            } else {
                // An edge with a single face is an open border: it is kept when that face faces
                // the light vector and dropped otherwise.
                if (!f1) continue;
                toward = false;
            }
            const auto p = position(vertices, record.u32(edge::kFirst), "421850 vertex outside the vertex buffer");
            const auto q = position(vertices, record.u32(edge::kSecond), "421850 vertex outside the vertex buffer");
            std::array<float, 3> p2, q2;
            for (int i = 0; i < 3; ++i) {
                // The length of the light vector is the length of the volume. With a light of (0,
                // 25, 0), the point (1, 2, 3) is carried to (1, -23, 3).
                p2[i] = (X87(p[i]) - X87(light[i])).stored();
                q2[i] = (X87(q[i]) - X87(light[i])).stored();
            }
            // The same quad in both windings. The edge is stored in the direction of its first
            // face, so the order has to be turned when the second face is the one that faces the
            // light vector. The two stencil passes tell front from back by this winding.
            const std::array<float, 3>* tris[6] = {&p, &q, &p2, &q, &q2, &p2};
            const std::array<float, 3>* flipped[6] = {&q, &p, &q2, &q2, &p, &p2};
            if (written >= room) throw std::runtime_error("421740 shadow volume area full");
            const std::uint32_t at = volume + 6 * kVolumeVertexBytes * written;
            for (std::uint32_t v = 0; v < 6; ++v) put_vertex(m, at + kVolumeVertexBytes * v, *(toward ? flipped : tris)[v]);
            ++written;
        }
    }
    // Counts four corners per quad although six vertices were written. The draw relies on this and
    // takes half the count as the number of triangles.
    m.put32(block + blk::kVolumeCount, 4 * written);
}

// Puts back the textures of the four stages and gives up the reference that reading each one had
// taken. A save must therefore be followed by exactly one restore.
void restore_textures(PcShadowFrame& frame, PcD3D9Device& device) {
    for (std::uint32_t s = 0; s < 4; ++s) {
        const std::uint32_t texture = frame.saved_textures[s];
        device.set_texture(s, texture);
        if (texture != 0) device.release(texture);
    }
}

namespace {

void save_textures(PcShadowFrame& frame, PcD3D9Device& device) {
    for (std::uint32_t s = 0; s < 4; ++s) frame.saved_textures[s] = device.get_texture(s);
}

}  // namespace

// Draws the volume of one block into the stencil buffer, using the current matrix of the frame's
// stack as the car's matrix. Colour and depth are left as they are during the volume passes. A
// block without an object returns before anything has been saved or changed.
void shadow_draw_422550(PcShadowServices& sv, PcShadowFrame& frame, std::uint32_t block, std::uint32_t light) {
    const PcRaceMemory& m = sv.memory;
    PcD3D9Device& device = sv.device;
    if (m.u32(block + blk::kObject) == 0) return;
    float l[3];
    // The light is reversed and made 25 times as long. The silhouette subtracts it again, so the
    // volume extends 25 times the stored vector along its own direction.
    for (std::uint32_t i = 0; i < 3; ++i) l[i] = (X87(-25.0f) * X87(m.f32(light + 4 * i))).stored();

    // The light into the car's space: through the rotation part of the
    // car's matrix, taken on a pushed copy.
    driving::pc_matrix_push(frame.stack);
    const Bytes top = frame.stack.current();
    // Clears the translation and the last column, leaving the 3 by 3 part. This alters the pushed
    // copy in place, which is why the push has to come first.
    for (std::size_t i : {3u, 7u, 11u, 12u, 13u, 14u, 15u}) top.putf(4 * i, 0.0f);
    float r[16];
    for (std::size_t i = 0; i < 16; ++i) r[i] = top.f32(4 * i);
    const X87 lx(l[0]), ly(l[1]), lz(l[2]);
    // Each component is the product of the light with one row of the matrix, that is, a
    // multiplication by the transpose. For a pure rotation this is the inverse and leads from
    // world space back to car space. If row 0 is (0, 1, 0), a light of (0, -25, 0) gets a local x
    // of -25. The order of the additions is not the same in all three lines and affects rounding.
    const float local[3] = {((lz * X87(r[2]) + ly * X87(r[1])) + lx * X87(r[0])).stored(),
                            ((lz * X87(r[6]) + lx * X87(r[4])) + ly * X87(r[5])).stored(),
                            ((lz * X87(r[10]) + lx * X87(r[8])) + ly * X87(r[9])).stored()};
    // Popped before the matrix is needed again: the world matrix set below must still have its
    // translation.
    driving::pc_matrix_pop(frame.stack);
    shadow_silhouette_421740(sv, block, local);

    save_textures(frame, device);
    device.set_stream_source(0, 0, 0, 0);
    device.set_stream_source(1, 0, 0, 0);
    const std::uint32_t count = m.u32(block + blk::kVolumeCount);
    // Without outline edges the passes are skipped, but the textures, the state reset and the
    // phase below are still handled.
    if (count > 0) {
        render_reset_states_408880(frame.flush, frame.pass);
        render_state(device, kRsZWrite, 0);
        render_state(device, kRsStencilEnable, 1);
        render_state(device, kRsShadeMode, kFlat);
        render_state(device, kRsStencilFunc, kCompareAlways);
        // Where the volume lies behind the drawn scene the count is kept, so only parts of the
        // volume in front of it change the stencil.
        render_state(device, kRsStencilZFail, kStencilKeep);
        render_state(device, kRsStencilFail, kStencilKeep);
        render_state(device, kRsStencilRef, 1);
        render_state(device, kRsStencilMask, 255);
        render_state(device, kRsStencilWriteMask, 255);
        render_state(device, kRsAlphaTest, 0);
        // With no colour channel and no depth writing enabled, the volume leaves its mark in the
        // stencil alone.
        render_state(device, kRsColourWrite, 0);
        render_state(device, kRsSourceBlend, kBlendOne);
        render_state(device, kRsDestBlend, kBlendZero);
        for (std::uint32_t s = 0; s < 4; ++s) {
            device.set_texture(s, 0);
            stage_state(device, s, kTsColourArg2, kArgCurrent);
            stage_state(device, s, kTsColourOp, kOpSelectArg2);
            stage_state(device, s, kTsAlphaArg2, kArgCurrent);
            stage_state(device, s, kTsAlphaOp, kOpSelectArg2);
            stage_state(device, s, kTsResultArg, kArgCurrent);
        }
        device.set_pixel_shader(0);
        device.set_fvf(kFvfXyz);
        std::array<float, 16> world;
        const Bytes current = frame.stack.current();
        for (std::size_t i = 0; i < 16; ++i) world[i] = current.f32(4 * i);
        render_set_matrix_410f90(frame.flush, world, 6);
        device.set_vertex_shader(frame.vertex_shader);

        // Ten outline edges give a count of 40, so 20 triangles with 60 vertices or 720 bytes,
        // exactly what the silhouette wrote for them.
        const std::uint32_t triangles = count / 2;
        const std::uint8_t* vertices = m.at(m.u32(block + blk::kVolume), std::size_t{triangles} * 3 * kVolumeVertexBytes, false);
        // The first pass counts up for one side of the volume and the second counts down for the
        // other. A pixel whose surface lies inside the volume passes only the near side and ends
        // at 1; one behind which the whole volume is crossed returns to 0. Counting up must come
        // first: the count stops at 0, so counting down early would be lost and leave a 1 behind.
        render_state(device, kRsCull, kCullCounterClockwise);
        render_state(device, kRsStencilPass, kStencilIncrementSaturate);
        device.draw_primitive_up(kPcTriangleList, triangles, vertices, kVolumeVertexBytes);
        render_state(device, kRsCull, kCullClockwise);
        render_state(device, kRsStencilPass, kStencilDecrementSaturate);
        device.draw_primitive_up(kPcTriangleList, triangles, vertices, kVolumeVertexBytes);
        device.set_stream_source(0, 0, 0, 0);

        // Turns drawing of colour and depth back on. With the stencil states set here, a pixel
        // drawn with passing depth has its count set to 0.
        render_state(device, kRsShadeMode, kGouraud);
        render_state(device, kRsZWrite, 1);
        render_state(device, kRsColourWrite, 15);
        render_state(device, kRsAlphaTest, 1);
        render_state(device, kRsCull, kCullClockwise);
        render_state(device, kRsStencilEnable, 1);
        render_state(device, kRsStencilFunc, kCompareAlways);
        render_state(device, kRsStencilPass, kStencilZero);
    }
    restore_textures(frame, device);
    render_reset_states_408880(frame.flush, frame.pass);
    // Advances once per draw and returns to 0 on reaching the period: with 3 it runs 0, 1, 2, 0. A
    // period of 0 keeps it at 0.
    const std::uint32_t phase = m.u32(block + blk::kPhase) + 1;
    m.put32(block + blk::kPhase, phase < m.u32(block + blk::kPeriod) ? phase : 0);
}

// Darkens the pixels marked by the volumes. The block only supplies the strip, which covers the
// whole screen, so the counts of all volumes drawn before take effect together. With a block of 0
// nothing is drawn, and only the textures and states are reset.
void shadow_darken_422740(PcShadowServices& sv, PcShadowFrame& frame, std::uint32_t block) {
    PcD3D9Device& device = sv.device;
    save_textures(frame, device);
    if (block != 0) {
        // The strip has to reach every marked pixel whatever its depth, so the depth test is off
        // during the draw.
        render_state(device, kRsZEnable, 0);
        render_state(device, kRsStencilEnable, 1);
        render_state(device, kRsAlphaBlend, 1);
        render_state(device, kRsAlphaRef, 0);
        render_state(device, kRsSourceBlend, kBlendSourceAlpha);
        render_state(device, kRsDestBlend, kBlendInverseSourceAlpha);
        render_state(device, kRsCull, kCullCounterClockwise);
        stage_state(device, 0, kTsColourOp, kOpModulate);
        stage_state(device, 0, kTsColourArg1, kArgTexture);
        stage_state(device, 0, kTsColourArg2, kArgDiffuse);
        stage_state(device, 0, kTsAlphaOp, kOpModulate);
        stage_state(device, 0, kTsAlphaArg1, kArgTexture);
        stage_state(device, 0, kTsAlphaArg2, kArgDiffuse);
        // The test passes when the reference is less than the stored count, so with reference 0 it
        // selects each pixel whose count is not zero. A pixel inside several volumes is still
        // darkened only once.
        render_state(device, kRsStencilRef, 0);
        render_state(device, kRsStencilFunc, kCompareLess);
        render_state(device, kRsStencilPass, kStencilKeep);
        device.set_fvf(kFvfXyzrhwDiffuse);
        const std::uint8_t* strip = sv.memory.at(block + blk::kStrip, 6 * kStripVertexBytes, false);
        // Six vertices make four strip triangles: two for the even dark band and two for the
        // fading one.
        device.draw_primitive_up(kPcTriangleStrip, 4, strip, kStripVertexBytes);
        // These states are put back by hand before the general reset below.
        render_state(device, kRsZEnable, 1);
        render_state(device, kRsStencilEnable, 0);
        render_state(device, kRsStencilFunc, kCompareAlways);
        render_state(device, kRsStencilPass, kStencilKeep);
        render_state(device, kRsAlphaBlend, 0);
        render_state(device, kRsCull, kCullClockwise);
        frame.flush.globals->w(0x89EDE0) = 0;
        frame.flush.globals->w(0x89EDE8) = 0;
    }
    restore_textures(frame, device);
    render_reset_states_408880(frame.flush, frame.pass);
}

}  // namespace velora::platform
