// Queued entries become device calls: the flush of a queue in a given
// order, the opaque flush with its material undo, the depth sort of the
// alpha queue, one entry's draw, the matrix slots and world matrix, and
// the immediate draw of a whole object.
#include "bridge/d3dx_math.h"
#include "bridge/matrix_arith.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/perf_zone.h"
#include "bridge/x87.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_queue.h"
#include "render/render_local.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

namespace velora::platform {
namespace {

using render_local::as_float;

using driving::Bytes;
using driving::PcMatrix16;
using driving::X87;
namespace rec = pmt_records;

using namespace render_local::rs;

// draw_404700 reads this word to choose the two key frame buffers of a part, and send_weights
// stores it, so the weights have to be sent before the draw.
constexpr std::uint32_t kKeyFrameWord = 0x89BDB4;
constexpr std::uint32_t kMorphEntries = 0x89BDB8;
// Each entry is 12 bytes: a phase, a count and a first index. 1024 of them take 12288 bytes
// (0x3000), so the table ends exactly where kAnimationClock starts.
constexpr std::uint32_t kAnimationClock = 0x89EDB8;
constexpr std::uint32_t kFrameSwitchC = 0x89EDD0;
constexpr std::uint32_t kFrameSwitchE0 = 0x89EDE0;
constexpr std::uint32_t kFrameSwitchE8 = 0x89EDE8;
constexpr std::uint32_t kCameraPosition = 0x95DC50;
using render_local::kSlotEnable;
using render_local::kSlotLight;
constexpr std::uint32_t kEnvironmentView = 0x95BFD8;

// Each slot is one 64-byte matrix. As the functions below use them, slot 0 is the view, 6 the
// world, 7 to 9 the palette matrices that reach the shader, 10 is slot 0 times slot 1, 11 world
// times view, 12 world times slot 10, 13 the inverse of slot 0 and 14 the inverse of the world.
constexpr std::uint32_t slot_address(std::uint32_t s) { return kTransformBlock + 64 * s; }

using render_local::system_of;

std::size_t at64(std::uint64_t offset) { return static_cast<std::size_t>(offset); }

using render_local::truncate32;

// Throws when the context has no lookup callback, but hands on a null result, so callers test for
// a bank that is not loaded.
PcPmtResources* resources_of(PcFlushContext& context, std::uint32_t bank) {
    if (context.bank_resources == nullptr) throw std::bad_function_call();
    return context.bank_resources(context.bank_resources_user, bank);
}

// The bytes a vertex element of each declaration type adds after its
// offset: the game counts 12 for type 4 and nothing for type 3.
std::uint32_t element_bytes(std::uint32_t type) {
    switch (type) {
        case 0: return 4;
        case 1: return 8;
        case 2: return 12;
        case 4: return 12;
        default: return 0;
    }
}

// The stride is worked out once per declaration handle and then served from the map, so a handle
// has to keep the same elements for as long as its entry stays there.
std::uint32_t declaration_stride(Flush& f, std::uint32_t declaration) {
    auto& strides = f.globals.declaration_strides;
    if (auto it = strides.find(declaration); it != strides.end()) return it->second;
    std::array<PcVertexElement, 65> elements{};
    const std::uint32_t count = f.device.get_declaration(declaration, elements.data());
    if (count < 2 || count > 65) throw std::runtime_error("404700 declaration without elements");
    // The count includes the end marker, so the last real element sits at count - 2, and a count
    // below 2 means there is none. The stride comes from this element alone: offset 24 with type 1
    // gives 24 + 8 = 32.
    const PcVertexElement& last = elements[count - 2];
    // A type that element_bytes counts as 0 gives a stride equal to the element's offset.
    // draw_404700 compares the result with the part's stride and leaves out the draw call when
    // they differ.
    const std::uint32_t stride = last.offset + element_bytes(last.type);
    strides.emplace(declaration, stride);
    return stride;
}

// One PMT object record and the tables a draw reads from it.
struct ObjectView {
    // The whole system block. The table offsets stored in the record count from its start, not
    // from the record.
    Bytes system;
    Bytes record;

    ObjectView(PcPmtResources& r, std::uint64_t offset)
        : system(system_of(r)), record(system.sub(at64(offset), rec::object::kSize)) {}
    Bytes table_record(std::uint32_t table, std::uint64_t index, std::uint32_t size) const {
        // The sum is formed in 64 bits, so a large index does not wrap at 2^32 while it is added
        // up.
        return system.sub(at64(std::uint64_t{record.u32(table)} + index * size), size);
    }
    std::uint32_t vertex_buffer(std::uint32_t part, std::uint32_t stream) const {
        // A part owns 16 bytes, which is four buffer words: part 2, stream 1 is read at table
        // offset 36.
        return system.u32(at64(std::uint64_t{record.u32(rec::object::kVertexBuffers)} + 16ull * part + 4ull * stream));
    }
    std::uint32_t index_buffer(std::uint32_t part) const {
        return system.u32(at64(std::uint64_t{record.u32(rec::object::kIndexBuffers)} + 4ull * part));
    }
    // Binding of (part, material): the object's material count is read
    // only when a draw call asks for one.
    Bytes binding(std::uint32_t part, std::uint32_t material) const {
        const std::uint32_t materials =
            system.u32(at64(std::uint64_t{record.u32(rec::object::kInfo)} + rec::info::kMaterialCount));
        // Bindings lie in rows, one row per part and one column per material. With 5 materials,
        // part 2 and material 3 give record 13.
        return table_record(rec::object::kShaderBindings, std::uint64_t{part} * materials + material,
                            rec::kShaderBindingSize);
    }
};

void clear_frame_switches(PcRenderGlobals& g) {
    g.w(kFrameSwitchE8) = 0;
    g.w(kFrameSwitchE0) = 0;
    if (g.w(kFrameSwitchC) != 0) g.w(kFrameSwitchC) = 0;
}

// The world and palette matrices a flush has loaded: {tag, pool slot}.
struct MatrixCache {
    // Index 0 is the world matrix, the rest is the palette. A tag of 0 marks a slot that this
    // flush has not loaded yet.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 64> slots{};
    // Highest palette index loaded since the world matrix last changed. An index beyond it is
    // loaded without any comparison.
    std::uint32_t valid_palette = 0;
};

const PcMatrixSlot& pool_matrix(const PcRenderQueue& q, std::uint64_t slot) {
    if (slot >= q.matrices.size()) throw std::out_of_range("405890 matrix pool");
    return q.matrices[static_cast<std::size_t>(slot)];
}

// Compares bits, not values: 0.0 and -0.0 count as different, which costs a reload but cannot skip
// a needed one.
bool same(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    return std::memcmp(a.data(), b.data(), 64) == 0;
}

// Brings slot 6 and the palette slots after it up to date for one entry, skipping matrices already
// in place. The entry's matrices lie in a row in the pool: matrix_slot is the world and
// matrix_slot + i is palette matrix i.
void load_matrices(Flush& f, const PcRenderQueue& q, const rec::DrawEntry& e, MatrixCache& cache) {
    static PcPerfZone zone("405890 matrices");
    PcPerfScope timed(zone);
    // Tag 0 means empty in the cache, so a context tag of 0 is raised to 1.
    const std::uint32_t t = std::max<std::uint32_t>(f.context.matrix_cache_tag, 1);
    const std::uint32_t w = e.matrix_slot;
    const PcMatrixSlot& world = pool_matrix(q, w);
    if (cache.slots[0] != std::pair{t, w}) {
        // With nothing cached yet, the comparison is made against slot 6 itself, which may still
        // hold the right matrix from before this flush.
        const std::array<float, 16> loaded =
            cache.slots[0].first != 0 ? pool_matrix(q, cache.slots[0].second) : f.globals.matrix(slot_address(6));
        if (!same(loaded, world)) {
            f.globals.put_matrix(slot_address(6), world);
            f.world_411060(world);
            cache.slots[0] = {t, w};
            // world_411060 has just rebuilt slot 14, and the palette constants are products with
            // it. They must be sent again even where the palette matrices themselves are
            // unchanged.
            cache.valid_palette = 0;
        }
    }
    for (std::uint32_t i = 1; i < e.matrix_count; ++i) {
        if (i == 64) throw std::out_of_range("405890 palette");
        const std::uint64_t slot = std::uint64_t{w} + i;
        const PcMatrixSlot& m = pool_matrix(q, slot);
        // Suppose an entry with matrix_count 3 followed the last world change, so valid_palette is
        // 2. A next entry with the same world and matrix_count 4 compares indices 1 and 2 and
        // loads 3 outright.
        if (i > cache.valid_palette) {
            cache.valid_palette = i;
        } else if (cache.slots[i] == std::pair{t, static_cast<std::uint32_t>(slot)} ||
                   (cache.slots[i].first != 0 && same(pool_matrix(q, cache.slots[i].second), m))) {
            continue;
        }
        if (i >= 20) throw std::out_of_range("PC renderer global outside the modelled ranges");
        f.globals.put_matrix(slot_address(6 + i), m);
        // The first three palette matrices also go to shader constants, four registers each, at
        // c84, c88 and c92. The product with the inverse world in slot 14 makes them relative to
        // the object.
        if (i < 4) {
            const PcMatrix16 c = driving::pc_d3dx_matrix_transpose(
                driving::pc_d3dx_matrix_multiply(m, f.globals.matrix(slot_address(14))));
            f.device.set_vertex_shader_constant_f(84 + 4 * (i - 1), c.data(), 4);
        }
        cache.slots[i] = {t, static_cast<std::uint32_t>(slot)};
    }
}

// Sends the blend weights in c7. A morph target takes precedence over the node's own key frames,
// and an entry with neither leaves c7 as it was.
void send_weights(Flush& f, const rec::DrawEntry& e, std::uint32_t node_flags, Bytes system) {
    std::array<float, 4> c7{};
    if (e.morph_target != 0) {
        const float g = e.morph_weight;
        c7 = {g, (X87(1.0f) - X87(g)).stored(), 0.0f, 0.0f};
    } else if (node_flags & rec::node::kMorph) {
        const std::uint32_t k = system.u32(at64(std::uint64_t{e.node} + rec::node::kMorphEntry));
        // Entry 1023 is the last one; entry 1024 would start on the animation clock. A larger
        // index sends nothing and leaves the key frame word alone.
        if (k > 1023) return;
        const std::uint32_t entry = kMorphEntries + 12 * k;
        const std::uint32_t phase = f.globals.w(entry);
        const std::int32_t count = static_cast<std::int32_t>(f.globals.w(entry + 4));
        const std::uint32_t first = f.globals.w(entry + 8);
        float v;
        if (count >= 1) {
            const std::uint32_t clock = f.globals.w(kAnimationClock);
            // With clock 10, phase 3, count 4 and first 20, this is 13 % 4 + 20 = 21. The test
            // above keeps the count from being 0 in the modulus.
            const std::uint32_t index = (clock + phase) % static_cast<std::uint32_t>(count) + first;
            if (index >= f.globals.morph_values.size())
                throw std::runtime_error("40ECC0: animation value outside morph_var.dat");
            v = f.globals.morph_values[index];
        } else {
            v = as_float(pc_shader_data_u32(0x619A34));
        }
        const std::uint32_t i = truncate32(v);
        // The integer is reloaded as unsigned: a negative one counts 2^32 more.
        const float frac = (X87(v) - X87(static_cast<double>(i))).stored();
        // A value of 2.25 gives key frame 2 with weights 0.75 and 0.25. Here the complement comes
        // first, while the morph target case puts the weight itself first.
        c7 = {(X87(1.0f) - X87(frac)).stored(), frac, 0.0f, 0.0f};
        f.globals.w(kKeyFrameWord) = i;
    } else {
        return;
    }
    f.device.set_vertex_shader_constant_f(7, c7.data(), 1);
}

// Reads the state first, so a mode that is already set costs no set call.
void ensure_cull(PcD3D9Device& device, std::uint32_t mode) {
    if (device.get_render_state(kRsCull) != mode) device.set_render_state(kRsCull, mode);
}

}  // namespace

// Rebuilds what depends on the world matrix: slots 11, 12 and 14, the transposed full product in
// c64 to c67, the eye in c17, the lights and the texture matrices. It takes slots 0 and 10 and the
// camera position as they stand, and does not store w itself in slot 6.
void Flush::world_411060(const std::array<float, 16>& w) {
    static PcPerfZone zone("411060 world matrix");
    PcPerfScope timed(zone);
    const PcMatrix16 view = globals.matrix(slot_address(0));
    globals.put_matrix(slot_address(11), driving::pc_d3dx_matrix_multiply(w, view));
    const PcMatrix16 wvp = driving::pc_d3dx_matrix_multiply(w, globals.matrix(slot_address(10)));
    globals.put_matrix(slot_address(12), wvp);
    const PcMatrix16 constants = driving::pc_d3dx_matrix_transpose(wvp);
    device.set_vertex_shader_constant_f(64, constants.data(), 4);
    // Starts from the inverse already in slot 14, so if the call leaves its output untouched, the
    // earlier matrix is stored back instead of an undefined one.
    PcMatrix16 inverse = globals.matrix(slot_address(14));
    driving::pc_d3dx_matrix_inverse(inverse, w);
    globals.put_matrix(slot_address(14), inverse);
    // The inverse world carries the eye into object space, so it has to be ready first. Points
    // take the matrix's translation; the light directions below do not, and are normalized because
    // scaling in the matrix changes their length.
    const driving::PcVec3 eye = driving::pc_d3dx_vec3_transform_coord(
        {globals.f(kCameraPosition), globals.f(kCameraPosition + 4), globals.f(kCameraPosition + 8)}, inverse);
    vertex_constant(17, {eye[0], eye[1], eye[2], 0.0f});
    for (std::uint32_t i = 0; i < 5; ++i) {
        if (globals.w(kSlotEnable + 4 * i) == 0) continue;
        const std::uint32_t light = kSlotLight + 104 * i;
        const std::uint32_t type = globals.w(light);
        // A light record has the size and layout of D3DLIGHT9, where type 1 is a point light and
        // type 3 a directional one. The first has no direction to send and the second no position;
        // type 2 sends both.
        if (type != 1) {
            const driving::PcVec3 d = driving::pc_d3dx_vec3_normalize(driving::pc_d3dx_vec3_transform_normal(
                {globals.f(light + 64), globals.f(light + 68), globals.f(light + 72)}, inverse));
            vertex_constant(37 + i, {d[0], d[1], d[2], 0.0f});
        }
        if (type != 3) {
            const driving::PcVec3 p = driving::pc_d3dx_vec3_transform_coord(
                {globals.f(light + 52), globals.f(light + 56), globals.f(light + 60)}, inverse);
            vertex_constant(39 + i, {p[0], p[1], p[2], 0.0f});
        }
    }
    for (std::uint32_t s = 0; s < 4; ++s)
        if (T(421 + s) != 0) texture_matrix_411230(T(417 + s), s);
}

void render_set_matrix_410f90(PcFlushContext& context, const std::array<float, 16>& m, std::uint32_t slot) {
    Flush f(context);
    f.set_matrix_410f90(slot, m);
    if (slot == 6) {
        f.world_411060(m);
    } else if (slot == 0) {
        // This uses slot 1 as it stands at the call, so slot 1 must be in place before slot 0 is
        // set.
        f.globals.put_matrix(slot_address(10), driving::pc_d3dx_matrix_multiply(m, f.globals.matrix(slot_address(1))));
        PcMatrix16 inverse = f.globals.matrix(slot_address(13));
        driving::pc_d3dx_matrix_inverse(inverse, m);
        f.globals.put_matrix(slot_address(13), inverse);
        // Translation sits in elements 12 to 14, so in the inverse of the view it is the camera
        // position. world_411060 reads it back for c17.
        for (std::uint32_t i = 0; i < 3; ++i) f.globals.putf(kCameraPosition + 4 * i, inverse[12 + i]);
        f.globals.put_matrix(kEnvironmentView, inverse);
        f.environment_408a80();
    } else if (slot >= 7 && slot <= 9) {
        const PcMatrix16 c = driving::pc_d3dx_matrix_transpose(
            driving::pc_d3dx_matrix_multiply(m, f.globals.matrix(slot_address(14))));
        // Slots 7, 8 and 9 give c84, c88 and c92, the registers load_matrices uses for palette
        // matrices 1 to 3.
        f.device.set_vertex_shader_constant_f(4 * slot + 56, c.data(), 4);
    }
}

// Draws the entry's mesh batch by batch: the batch names a part, the part supplies the vertex
// streams, and the entry's variant selects which of the batch's two call lists runs. The matrices
// and c7 must already be set.
void Flush::draw_404700(const rec::DrawEntry& e, PcPmtResources& resources) {
    static PcPerfZone zone("404700 draw entry");
    PcPerfScope timed(zone);
    const ObjectView o(resources, e.object);
    const Bytes mesh = o.system.sub(e.mesh, rec::kMeshSize);
    // Mirroring reverses the winding of the triangles, so the opposite cull mode is needed. The
    // end of the function sets mode 2 as a fixed value, not the mode that was found here.
    if (e.mirrored) ensure_cull(device, 3);
    const std::uint32_t first_batch = mesh.u32(0), batches = mesh.u32(4);
    for (std::uint32_t b = 0; b < batches; ++b) {
        const Bytes batch = o.table_record(rec::object::kBatches, std::uint64_t{first_batch} + b, rec::kBatchSize);
        const std::uint32_t p = batch.u32(0);
        const Bytes part = o.table_record(rec::object::kParts, p, rec::part::kSize);
        const std::uint32_t stride = part.u32(rec::part::kStride);
        // A part without a stride has no vertices to count: nothing of it
        // is drawn, though its states and materials are still applied.
        const std::uint32_t vertices = stride != 0 ? part.u32(rec::part::kVertexLength) / stride : 0;
        const std::uint32_t indices = o.index_buffer(p);
        if (e.morph_target != 0) {
            // The target comes from the same bank, and its part p is bound with this part's
            // stride, so both objects need matching parts.
            const ObjectView target(resources, e.morph_target);
            device.set_stream_source(0, o.vertex_buffer(p, 0), 0, stride);
            device.set_stream_source(1, target.vertex_buffer(p, 0), 0, stride);
        } else if (const std::int32_t s = part.i32(rec::part::kStreamCount); s >= 2) {
            std::uint32_t k = globals.w(kKeyFrameWord);
            // The key frame word may lie past this part's frames. With 3 frames, word 5 becomes 2,
            // and stream 1 then wraps round to frame 0.
            if (k >= static_cast<std::uint32_t>(s)) k %= static_cast<std::uint32_t>(s);
            device.set_stream_source(0, o.vertex_buffer(p, k), 0, stride);
            device.set_stream_source(1, o.vertex_buffer(p, k + 1 == static_cast<std::uint32_t>(s) ? 0 : k + 1), 0,
                                     stride);
        } else {
            device.set_stream_source(0, o.vertex_buffer(p, 0), 0, stride);
        }
        const std::uint32_t variant = e.variant != 0 ? 1 : 0;
        // Variant 0 reads its first call at offset 4 and its count at 12, variant 1 at 8 and 16.
        const std::uint32_t first_call = batch.u32(4 + 4 * variant), calls = batch.u32(12 + 4 * variant);
        for (std::uint32_t d = 0; d < calls; ++d) {
            const Bytes call = o.table_record(rec::object::kDrawCalls, std::uint64_t{first_call} + d, rec::kDrawCallSize);
            const std::uint32_t material = call.u32(4);
            const Bytes binding = o.binding(p, material);
            const std::uint32_t declaration = binding.u32(4);
            const std::uint32_t declared = declaration_stride(*this, declaration);
            device.set_vertex_declaration(declaration);
            device.set_vertex_shader(binding.u32(0));
            if (binding.u32(8) == 0) clear_frame_switches(globals);
            device.set_indices(indices);
            material_408c80(e, resources,
                            static_cast<std::uint32_t>(std::uint64_t{o.record.u32(rec::object::kMaterials)} +
                                                       std::uint64_t{rec::material::kSize} * material));
            // Tested only after shader, indices and material are set, so those states change even
            // when the call itself is not drawn.
            if (stride == 0 || declared != stride) continue;
            const Bytes range = o.table_record(rec::object::kIndexRanges, call.u32(8), rec::kIndexRangeSize);
            // The base is added to the indices, so just the vertices from there to the end of the
            // part are counted: 100 vertices and a base of 40 pass 60.
            const std::uint32_t base = call.u32(0);
            device.draw_indexed_primitive(kPcTriangleStrip, static_cast<std::int32_t>(base), 0, vertices - base,
                                          range.u32(4), range.u32(8));
        }
    }
    if (e.mirrored) ensure_cull(device, 2);
}

// Draws the first q.count entries in up to two passes; order holds indices into q.entries. Pass 0
// walks it from the back and pass 1 from the front, so with rising depths pass 0 starts at the
// greatest and pass 1 at the least. An empty queue returns before the device is touched.
void render_queue_flush_405890(PcFlushContext& context, PcRenderQueue& q, const std::vector<std::uint32_t>& order) {
    const std::uint32_t n = q.count;
    if (n < 1) return;
    if (order.size() < n) throw std::out_of_range("405890 pointer array");
    static PcPerfZone zone("405890 flush");
    PcPerfScope timed(zone);
    Flush f(context);
    MatrixCache cache;
    f.invalidate_materials();
    auto visit = [&](std::uint32_t position, std::uint32_t pass) {
        rec::DrawEntry& e = q.entries.at(order[position]);
        PcPmtResources* r = resources_of(context, e.bank);
        if (r == nullptr) throw std::runtime_error("405890 entry bank not loaded");
        const Bytes system = system_of(*r);
        const std::uint32_t flags = system.u32(e.node);
        // A node may carry both flags; its entry is then drawn in each pass that runs.
        if ((flags & (pass == 0 ? rec::node::kOpaque : rec::node::kTranslucent)) == 0) return;
        if (pass == 1 && (flags & rec::node::kPerPrimitive))
            throw std::runtime_error("405CF0 per-primitive path (node flag 0x200) is not ported; no retail PMT uses it");
        load_matrices(f, q, e, cache);
        // The pass number is written into the entry because draw_404700 picks the call list from
        // there.
        e.variant = pass;
        send_weights(f, e, flags, system);
        f.draw_404700(e, *r);
    };
    if (f.pass_404600(0))
        for (std::uint32_t k = n; k-- > 0;) visit(k, 0);
    if (f.pass_404600(1))
        for (std::uint32_t k = 0; k < n; ++k) visit(k, 1);
    f.end_408bb0();
    // Unbinds the index buffer and both streams the draws may have used, so none of them stays
    // bound after the flush.
    f.device.set_indices(0);
    f.device.set_stream_source(0, 0, 0, 0);
    f.device.set_stream_source(1, 0, 0, 0);
}

void render_queue_flush_4052c0(PcFlushContext& context, PcRenderContext& render) {
    static PcPerfZone zone("4052C0 opaque flush");
    PcPerfScope timed(zone);
    PcRenderQueue& q = *render.opaque;
    // Kept between calls so that a flush allocates nothing once warm.
    static thread_local std::vector<std::uint32_t> order;
    order.resize(q.count);
    // The opaque queue is not sorted. With this order, pass 0 draws the entry queued last first.
    for (std::uint32_t i = 0; i < q.count; ++i) order[i] = i;
    render_queue_flush_405890(context, q, order);
    // The undo waits until the flush is done, because the draws must see the changed materials. It
    // runs backwards for values changed twice: 5 to 7 to 9 recorded 5 and then 7, so writing 7 and
    // then 5 ends on the first value.
    for (std::size_t k = q.restore.size(); k-- > 0;) {
        const PcMaterialRestore& undo = q.restore[k];
        PcPmtResources* r = resources_of(context, undo.bank);
        if (r == nullptr) throw std::runtime_error("4052C0 undo bank not loaded");
        system_of(*r).put32(undo.offset, undo.previous);
    }
    q.restore.clear();
    // The counters go back to 0 while the entries stay in their vector, so whatever lies at or
    // beyond count is stale.
    q.count = 0;
    q.matrix_count = 0;
    render.immediate = 1;
}

// Sorts positions lo to hi, both included, by rising depth of the entries they point at; the
// entries do not move. Equal depths may change places, so the sort is not stable.
void render_queue_sort_4499e0(const PcRenderQueue& q, std::vector<std::uint32_t>& v, std::int32_t lo, std::int32_t hi) {
    auto position = [&](std::int32_t p) -> std::uint32_t& {
        if (p < 0) throw std::out_of_range("4499E0 sort position");
        return v.at(static_cast<std::size_t>(p));
    };
    auto key = [&](std::int32_t p) { return q.entries.at(position(p)).depth; };
    while (lo < hi) {
        // The pivot is kept as a value because its position may be swapped away. The 64-bit sum
        // cannot overflow.
        const float pivot = key(static_cast<std::int32_t>((std::int64_t{lo} + hi) / 2));
        std::int32_t i = lo, j = hi;
        for (;;) {
            while (key(i) < pivot) ++i;
            while (key(j) > pivot) --j;
            // For depths 3, 1, 2 the pivot is 1: i stays at 0, j drops to 1, and the swap gives 1,
            // 3, 2 with i = 1 and j = 0. The scans have crossed, so position 0 is finished and
            // positions 1 to 2 go round again.
            if (i >= j) break;
            std::swap(position(i), position(j));
            ++i;
            --j;
        }
        // The left part is sorted by recursion and the right part by the next turn of the loop.
        render_queue_sort_4499e0(q, v, lo, i - 1);
        lo = j + 1;
    }
}

namespace {

// The immediate draw's tree walk, bounded as the queue walk is.
struct ObjectDraw {
    Flush& f;
    const ObjectView& o;
    driving::PcMatrixStack& stack;
    // Node visits still allowed in this draw. A cycle in the sibling links uses them up and ends
    // in an error instead of running forever.
    std::uint64_t visits_left = 0;

    void send_current_world() {
        std::array<float, 16> m;
        const Bytes current = stack.current();
        for (std::uint32_t i = 0; i < 16; ++i) m[i] = current.f32(4 * i);
        f.globals.put_matrix(slot_address(6), m);
        f.world_411060(m);
    }

    // Draws both call lists of each batch, without applying materials and from stream 0 alone, so
    // morph targets and key frames play no part here.
    void draw_mesh(std::int32_t mesh_index) {
        const Bytes mesh = o.table_record(rec::object::kMeshes, static_cast<std::uint32_t>(mesh_index), rec::kMeshSize);
        const std::uint32_t first_batch = mesh.u32(0), batches = mesh.u32(4);
        for (std::uint32_t b = 0; b < batches; ++b) {
            const Bytes batch = o.table_record(rec::object::kBatches, std::uint64_t{first_batch} + b, rec::kBatchSize);
            const std::uint32_t p = batch.u32(0);
            const Bytes part = o.table_record(rec::object::kParts, p, rec::part::kSize);
            const std::uint32_t stride = part.u32(rec::part::kStride);
            const std::uint32_t vertices = stride != 0 ? part.u32(rec::part::kVertexLength) / stride : 0;
            f.device.set_stream_source(0, o.vertex_buffer(p, 0), 0, stride);
            for (std::uint32_t variant = 0; variant < 2; ++variant) {
                const std::uint32_t first_call = batch.u32(4 + 4 * variant), calls = batch.u32(12 + 4 * variant);
                for (std::uint32_t d = 0; d < calls; ++d) {
                    const Bytes call =
                        o.table_record(rec::object::kDrawCalls, std::uint64_t{first_call} + d, rec::kDrawCallSize);
                    const Bytes binding = o.binding(p, call.u32(4));
                    f.device.set_vertex_declaration(binding.u32(4));
                    f.device.set_vertex_shader(binding.u32(0));
                    if (binding.u32(8) == 0) clear_frame_switches(f.globals);
                    f.device.set_indices(o.index_buffer(p));
                    if (stride == 0) continue;
                    const Bytes range = o.table_record(rec::object::kIndexRanges, call.u32(8), rec::kIndexRangeSize);
                    // Unlike the queue's draw, the primitive type comes from the range record and
                    // the base vertex is 0.
                    f.device.draw_indexed_primitive(range.u32(0), 0, 0, vertices - call.u32(0), range.u32(4),
                                                    range.u32(8));
                }
            }
        }
        f.device.set_indices(0);
        f.device.set_stream_source(0, 0, 0, 0);
    }

    // Siblings are taken by the loop and children by recursion, so depth counts nesting levels
    // while visits_left counts every node.
    void nodes(std::int32_t n, std::uint32_t depth) {
        if (depth >= kNodeStackDepth) throw std::out_of_range("899560 node stack");
        while (n >= 0) {
            if (visits_left == 0) throw std::out_of_range("899560 node stack");
            --visits_left;
            const Bytes node = o.table_record(rec::object::kNodes, static_cast<std::uint32_t>(n), rec::node::kSize);
            const std::int32_t matrix = node.i32(rec::node::kMatrix);
            if (matrix >= 0) {
                const Bytes m = o.table_record(rec::object::kMatrices, static_cast<std::uint32_t>(matrix), 64);
                // Worked out before the push, which may change the depth. Without room the node's
                // own matrix is left out, but push and pop still pair up.
                const bool room = stack.depth + 1 < stack.limit;
                driving::pc_matrix_push(stack);
                if (room) driving::pc_matrix_multiply_current(stack, m);
                send_current_world();
            }
            const std::int32_t mesh = node.i32(rec::node::kMeshes);
            if (mesh >= 0) draw_mesh(mesh);
            const std::int32_t child = node.i32(rec::node::kChild);
            if (child >= 0) nodes(child, depth + 1);
            if (matrix >= 0) {
                driving::pc_matrix_pop(stack);
                // The meshes below this node left their world on the device. The parent's has to
                // be sent again, or the next sibling without a matrix would be drawn with the
                // wrong one.
                send_current_world();
            }
            n = node.i32(rec::node::kSibling);
        }
    }
};

}  // namespace

// Returns false for an index past the object table, before the device or the stack is touched.
// Otherwise the walk starts at node 0.
bool pmt_object_draw_4116f0(PcFlushContext& context, PcPmtResources& resources, std::uint32_t object,
                            driving::PcMatrixStack& stack) {
    if (object >= resources.object_count) return false;
    Flush f(context);
    const ObjectView o(resources, rec::kSystemHeader + std::uint64_t{rec::object::kSize} * object);
    const std::uint64_t table = o.record.u32(rec::object::kNodes);
    const std::uint64_t size = o.system.size;
    // Allows as many visits as node records fit between the table's start and the end of the
    // block. The comparison keeps the unsigned difference from wrapping when the table starts past
    // the end.
    ObjectDraw draw{f, o, stack, table < size ? (size - table) / rec::node::kSize : 0};
    // Node 0 outside the bytes raises the byte view's error, as a walk does.
    if (draw.visits_left == 0) (void)o.table_record(rec::object::kNodes, 0, rec::node::kSize);
    // A fault inside the tree leaves the caller's stack as it was, not
    // with the pushes of the nodes it was in.
    const std::int64_t offset = stack.offset;
    const std::int32_t depth = stack.depth;
    try {
        draw.nodes(0, 0);
    } catch (...) {
        stack.offset = offset;
        stack.depth = depth;
        throw;
    }
    return true;
}

}  // namespace velora::platform
