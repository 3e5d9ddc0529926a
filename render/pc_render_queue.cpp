/*
 * Turns one model object at a time into draw entries in the opaque or alpha queue, without drawing
 * any of them itself. An entry point resolves the resource to a bank and an object record, fills a
 * Descriptor and hands it to a recursive walk over the node tree. The walk keeps the matrix stack
 * and the detail threshold in step with the tree, asks the visibility test for each node and
 * passes the nodes to draw on to the queue. All calls share the PcRenderContext, so its queues
 * must have been sized by the reset and its view, stack and bank lookup set before the first
 * object. In immediate mode the flush owner is called as soon as the walk is over.
 */
#include "render/pc_render_queue.h"

#include "bridge/perf_zone.h"
#include "bridge/x87.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace velora::platform {

using driving::Bytes;
using driving::CourseProbe;
using driving::PcMatrixStack;
using driving::X87;
namespace rec = pmt_records;

namespace {

// One text serves three failures: a tree nested too deeply, a walk that has used up its visits,
// and a node depth outside its range when a node is left.
constexpr char kNodeStack[] = "899560 node stack";

// The walk's working record: the queue entry's words, then the queue it
// selects and whether the next entry takes a fresh matrix-pool slot.
struct Descriptor {
    // One Descriptor travels by reference through the whole walk. Depth, node, mesh and matrix
    // fields change from node to node, while bank, object, colours, morph and mirroring stay as
    // the entry point set them.
    rec::DrawEntry entry;
    std::uint32_t alpha = 0;
    std::uint32_t matrix_dirty = 0;
};

// A null lookup and a bank that is not loaded are both errors, unlike an object index beyond the
// bank, for which the entry points return without drawing.
const PcModelBank& bank_of(const PcRenderContext& context, std::uint32_t resource, const char* caller) {
    if (context.bank_lookup == nullptr) throw std::bad_function_call();
    const PcModelBank* bank = context.bank_lookup(context.bank_lookup_user, resource >> 16);
    if (bank == nullptr) throw std::runtime_error(std::string(caller) + " object bank not loaded");
    return *bank;
}

PcMatrixStack& stack_of(const PcRenderContext& context) {
    if (context.matrix_stack == nullptr) throw std::invalid_argument("render context without a matrix stack");
    return *context.matrix_stack;
}

// A push moves to a fresh slot only while the depth stays below the limit;
// what follows a push is done only then.
bool push_has_room(const PcMatrixStack& stack) { return stack.depth + 1 < stack.limit; }

// A walk that fails part-way would leave the node stack, the detail
// threshold and the matrix stack raised, and every later walk would then
// fail too: put them back before the error leaves the entry point.
class WalkStateGuard {
public:
    // Build the guard before the entry point's own push, so that the recorded offset and depth are
    // those the caller had.
    explicit WalkStateGuard(PcRenderContext& context)
        : context_(context), node_depth_(context.node_depth), threshold_(context.detail_threshold),
          exceptions_(std::uncaught_exceptions()) {
        if (context.matrix_stack != nullptr) {
            stack_offset_ = context.matrix_stack->offset;
            stack_depth_ = context.matrix_stack->depth;
        }
    }
    ~WalkStateGuard() {
        // The count is compared with the one taken at construction, so only an error raised since
        // then triggers the restore, even if the walk itself runs during another unwinding. After
        // a normal walk the pushes and pops have balanced and nothing is written. Queue entries
        // already added are not taken back.
        if (std::uncaught_exceptions() <= exceptions_) return;
        context_.node_depth = node_depth_;
        context_.detail_threshold = threshold_;
        if (context_.matrix_stack != nullptr) {
            context_.matrix_stack->offset = stack_offset_;
            context_.matrix_stack->depth = stack_depth_;
        }
    }
    WalkStateGuard(const WalkStateGuard&) = delete;
    WalkStateGuard& operator=(const WalkStateGuard&) = delete;

private:
    PcRenderContext& context_;
    std::uint32_t node_depth_;
    std::int32_t threshold_;
    std::int64_t stack_offset_ = 0;
    std::int32_t stack_depth_ = 0;
    int exceptions_;
};

// Puts a node's sibling word back however the listed walk ends.
class SiblingGuard {
public:
    // Reading the word here also proves the offset lies in the view, so the write in the
    // destructor, which must not throw, uses an offset that has already been accepted.
    SiblingGuard(Bytes bytes, std::uint64_t offset) : bytes_(bytes), offset_(offset), saved_(bytes.u32(offset)) {}
    ~SiblingGuard() { bytes_.put32(offset_, saved_); }
    SiblingGuard(const SiblingGuard&) = delete;
    SiblingGuard& operator=(const SiblingGuard&) = delete;

private:
    Bytes bytes_;
    std::uint64_t offset_;
    std::uint32_t saved_;
};

// The offset of node `index` (possibly negative) of the node table, or the
// byte-view error when it would lie before the bank.
std::uint64_t node_offset(const PcModelBank& bank, std::uint32_t nodes, std::int64_t index) {
    // The sum is signed and 64 bits wide so that a negative index cannot wrap. With the table at
    // 112, index -1 gives 112 - 56 = 56, which is accepted, while index -3 gives -56 and raises
    // the error.
    const std::int64_t offset = static_cast<std::int64_t>(nodes) + 56 * index;
    if (offset < 0) Bytes::out_of_view(0, rec::node::kSize, bank.bytes.size);
    return static_cast<std::uint64_t>(offset);
}

float from_x87(X87 v) { return static_cast<float>(v.value); }

// Builds the axis-angle rotation and multiplies it into the current matrix. The axis must have
// unit length, as it is not normalised here, and sine and cosine must belong to the same angle.
// Axis (0, 1, 0) with sine 0 and cosine -1 gives a diagonal of -1, 1, -1, a half turn about the
// vertical.
void rotate_axis_40a580(PcMatrixStack& stack, CourseProbe axis, float sine, float cosine) {
    const X87 x(axis.x), y(axis.y), z(axis.z), s(sine), c(cosine);
    const X87 one(1.0f);
    const X87 t = one - c;
    float m[16] = {};
    m[0] = from_x87(x * x + (one - x * x) * c);
    m[1] = from_x87(t * (x * y) + s * z);
    m[2] = from_x87(t * (x * z) - s * y);
    m[4] = from_x87(t * (x * y) - s * z);
    m[5] = from_x87(y * y + (one - y * y) * c);
    m[6] = from_x87(t * (y * z) + s * x);
    m[8] = from_x87(t * (x * z) + s * y);
    m[9] = from_x87(t * (y * z) - s * x);
    m[10] = from_x87((one - z * z) * c + z * z);
    m[15] = 1.0f;
    driving::pc_matrix_multiply_current(stack, Bytes(m, sizeof m));
}

// The biased exponent of a value as the game stores it in a single.
std::int32_t single_exponent(X87 v) {
    const double magnitude = std::fabs(v.value);
    // Infinity, NaN and values too large for a single all count as the top exponent, 255. The sign
    // is ignored: 1.0 and -1.0 give 127, 0.25 gives 125 and zero gives 0.
    if (std::isnan(magnitude) || magnitude > static_cast<double>(FLT_MAX)) return 255;
    return static_cast<std::int32_t>((std::bit_cast<std::uint32_t>(static_cast<float>(magnitude)) >> 23) & 0xFF);
}

// Returns whether the node is to be drawn. The centre is set in view space even when the node is
// rejected, and detail is then 0. The current matrix must already include the node's own matrix.
bool node_visible(PcRenderContext& context, Bytes node, CourseProbe& centre, std::int32_t& detail) {
    static PcPerfZone zone("404B00 node visible");
    PcPerfScope timed(zone);
    PcMatrixStack& stack = stack_of(context);
    if (context.view == nullptr) throw std::invalid_argument("render context without a view");
    const PcRenderView& view = *context.view;

    const CourseProbe sphere{node.f32(rec::node::kCentre), node.f32(rec::node::kCentre + 4),
                             node.f32(rec::node::kCentre + 8)};
    CourseProbe c = driving::pc_matrix_point(stack, sphere);
    // The centre is already through the current matrix, and the view matrix only borrows a pushed
    // slot for the second step. The pop must come before the scale below, which is measured on the
    // matrix that was current on entry.
    const bool room = push_has_room(stack);
    driving::pc_matrix_push(stack);
    if (room) driving::pc_matrix_load(stack, Bytes(const_cast<float*>(view.view.data()), 64));
    c = driving::pc_matrix_point(stack, c);
    driving::pc_matrix_pop(stack);
    centre = c;

    // The three equal components, about 0.57735 each, make a vector of length 1, so its length
    // after the current matrix is the factor for the radius. A uniform scale of 2 doubles r; with
    // an uneven scale it is a single blended factor for the whole sphere.
    const float diagonal = std::bit_cast<float>(0x3F13CD3Au);
    const CourseProbe v = driving::pc_matrix_vector(stack, {diagonal, diagonal, diagonal});
    const X87 vx(v.x), vy(v.y), vz(v.z);
    const X87 scale = driving::x87_sqrt((vz * vz + vy * vy) + vx * vx);
    const X87 r = scale * X87(node.f32(rec::node::kRadius));

    const X87 cx(c.x), cy(c.y), cz(c.z);
    const X87 near_distance(view.near_distance), far_distance(view.far_distance);
    const auto& p = view.planes;
    detail = 0;
    // The camera looks along negative z. With a near distance of 1, a centre at -0.5 and radius
    // 0.25 reaches only to -0.75, which is greater than -1, so the whole sphere lies before the
    // near plane and is rejected.
    if ((cz - r) > -near_distance) return false;
    // The side planes have outward normals: the dot product is the distance outside the plane, and
    // the node goes only when that exceeds the radius. A sphere that just touches a plane is kept.
    if ((X87(p[1][2]) * cz + X87(p[1][0]) * cx) > r) return false;
    if ((X87(p[0][2]) * cz + X87(p[0][0]) * cx) > r) return false;
    if ((X87(p[2][1]) * cy + X87(p[2][2]) * cz) > r) return false;
    if ((X87(p[3][1]) * cy + X87(p[3][2]) * cz) > r) return false;
    if ((r + cz) < -far_distance) return false;

    // Used when the centre lies exactly at z 0, where the division below has no result. It is far
    // under the default threshold of 7, so such a node is kept.
    std::int32_t level = -126;
    if (c.z != 0.0f) {
        const X87 k1 = X87(-1.0f) / X87(view.projection[3]);
        const X87 k2 = k1 / cz;
        const X87 k3 = k2 * near_distance;
        const X87 k4 = k3 * r;
        // The level rises by one each time the projected size k4 halves: 1.5 has exponent 127 and
        // gives 0, 0.25 has 125 and gives 2, 0.01 has 120 and gives 7. With the default threshold
        // of 7 the last is too small to draw.
        level = 127 - single_exponent(k4);
    }
    if (level >= context.detail_threshold) return false;

    if ((node.u32(rec::node::kFlags) & rec::node::kDetailSelect) != 0) {
        // Level 4 with bias 1 selects detail 2, and level 1 with bias 1 gives -1, which becomes 0.
        // The clamp keeps the result within the node's four mesh words, and the 64-bit difference
        // cannot overflow whatever bias the bank holds.
        const std::int64_t d = std::int64_t{level} - node.i32(rec::node::kDetailBias) - 1;
        detail = static_cast<std::int32_t>(d < 0 ? 0 : (d > 3 ? 3 : d));
    }
    return true;
}

// The billboard turn: about the vertical, so the node faces the camera.
void billboard(PcRenderContext& context, PcMatrixStack& stack, Bytes matrix) {
    // Both points are taken before the node's matrix is applied, so their difference is the z axis
    // of the parent's matrix. Only its x and z are used, which keeps the turn about the vertical.
    const CourseProbe a = driving::pc_matrix_point(stack, {0.0f, 0.0f, 1.0f});
    const CourseProbe b = driving::pc_matrix_point(stack, {0.0f, 0.0f, 0.0f});
    const X87 fx = X87(a.x) - X87(b.x);
    const X87 fz = X87(a.z) - X87(b.z);
    const PcRenderView& view = *context.view;
    const X87 hx = X87(view.position[0]) - X87(view.look_at[0]);
    const X87 hz = X87(view.position[2]) - X87(view.look_at[2]);
    const X87 length = driving::x87_sqrt(hz * hz + hx * hx);
    const X87 zero(0.0f);
    X87 vx = hx, vy = zero, vz = hz;
    if (length.value > 0.0001) {
        const X87 k = X87(1.0f) / length;
        vx = k * hx;
        vy = k * zero;
        vz = k * hz;
    }
    // This push is the counterpart of the one for an ordinary node. It must happen on every path,
    // including the early return below, because the walk pops once for each node that has a
    // matrix.
    const bool room = push_has_room(stack);
    driving::pc_matrix_push(stack);
    if (room) driving::pc_matrix_multiply_current(stack, matrix);

    // The cross product of the two horizontal directions gives the turning axis and its length the
    // sine; the dot product d is the cosine. For a node facing (0, 0, 1) and a camera direction of
    // (1, 0, 0), ay is 1 and d is 0, a quarter turn about positive y.
    X87 ax = vz * zero - vy * fz;
    X87 ay = fz * vx - fx * vz;
    X87 az = vy * fx - vx * zero;
    const X87 d = (fz * vz + fx * vx) + vy * zero;
    const X87 n = (az * az + ay * ay) + ax * ax;
    // The directions are parallel here and the cross product gives no usable axis. If they point
    // the same way nothing needs turning; if they are opposed, a half turn about y is made
    // explicitly.
    if (std::isnan(n.value) || std::fabs(n.value) < 1.1920928955078125e-7) {
        if (d.value < 0.0) rotate_axis_40a580(stack, {0.0f, 1.0f, 0.0f}, 0.0f, -1.0f);
        return;
    }
    const X87 s = driving::x87_sqrt(n);
    if (s.value > 0.0001) {
        const X87 k = X87(1.0f) / s;
        ax = k * ax;
        ay = k * ay;
        az = k * az;
    }
    rotate_axis_40a580(stack, {from_x87(ax), from_x87(ay), from_x87(az)}, from_x87(s), from_x87(d));
}

// Adds one entry to the queue the descriptor selects and settles which matrix slot it uses.
void queue_entry(PcRenderContext& context, PcMatrixStack& stack, Descriptor& d) {
    PcRenderQueue* q = d.alpha != 0 ? context.alpha : context.opaque;
    if (q == nullptr) throw std::invalid_argument("render context without its queues");
    // A full queue drops the entry silently. This comes before the matrix pool is touched, so a
    // dropped entry takes no slot and leaves the dirty mark set.
    if (q->count >= q->capacity) return;
    const std::uint32_t slot = q->count;
    if (slot >= q->entries.size()) throw std::out_of_range("405360 queue entries");
    q->count += 1;

    std::uint32_t b;
    // The current matrix has changed since the last snapshot, so this entry stores its own copy.
    // Clearing the mark lets the following nodes share that slot until the walk pushes or pops
    // again.
    if (d.matrix_dirty != 0) {
        d.matrix_dirty = 0;
        b = q->matrix_count;
        if (b >= q->matrix_capacity) {
            b = q->matrix_capacity - 1;
            q->matrix_count = b;
        }
        if (d.entry.matrix_count == 1) {
            q->matrix_count = b + 1;
        } else {
            b -= d.entry.matrix_count;
            d.entry.matrix_count = 1;
        }
        if (b >= q->matrices.size()) throw std::out_of_range("404A80 matrix pool slot");
        std::memcpy(q->matrices[b].data(), stack.current().data, 64);
    } else {
        // Nothing has changed, so the entry points back at the matrices stored last. With 5 slots
        // used, a single matrix is slot 4; with 10 used, the last 3 of them a palette, the entry
        // starts at slot 7.
        b = q->matrix_count - d.entry.matrix_count;
    }
    d.entry.matrix_slot = b;
    q->entries[slot] = d.entry;
}

struct Walk {
    PcRenderContext& context;
    const PcModelBank& bank;
    Bytes object;
    Descriptor& d;
    std::uint64_t visits = 0;
    std::uint64_t visit_limit = 0;

    Walk(PcRenderContext& c, const PcModelBank& b, Bytes o, Descriptor& desc)
        : context(c), bank(b), object(o), d(desc) {
        // A valid tree visits each node once; a sibling or child cycle
        // never deepens the node stack, so it is bounded by the number of
        // node records the bank can hold after the table.
        const std::uint64_t nodes = object.u32(rec::object::kNodes);
        // With room for 10 records after the start of the table, the 11th visit throws. A table
        // that starts beyond the bank gives a limit of 0, so the first visit already fails.
        visit_limit = nodes <= bank.bytes.size ? (bank.bytes.size - nodes) / rec::node::kSize : 0;
    }

    // Walks a chain of siblings in a loop and recurses only into children, so the node depth
    // measures nesting and not the number of siblings.
    void walk_404d10(std::int64_t start) {
        PcMatrixStack& stack = stack_of(context);
        const std::uint32_t nodes = object.u32(rec::object::kNodes);
        std::int64_t n = start;
        for (;;) {
            const std::uint64_t offset = node_offset(bank, nodes, n);
            std::uint8_t copy[rec::node::kSize];
            std::memcpy(copy, bank.bytes.sub(offset, rec::node::kSize).data, sizeof copy);
            const Bytes node(copy, sizeof copy);
            if (++visits > visit_limit) throw std::out_of_range(kNodeStack);

            if (context.node_depth >= kNodeStackDepth) throw std::out_of_range(kNodeStack);
            // The threshold is saved before the flag can change it. A value of 7 set here
            // therefore holds for this node and everything below it, and the next sibling gets the
            // old one back.
            context.node_stack[context.node_depth] = context.detail_threshold;
            context.node_depth += 1;
            const std::uint32_t flags = node.u32(rec::node::kFlags);
            if ((flags & rec::node::kDetailSeven) != 0) context.detail_threshold = 7;

            const std::int32_t matrix_index = node.i32(rec::node::kMatrix);
            if (matrix_index >= 0) {
                const Bytes m = bank.bytes.sub(
                    std::uint64_t{object.u32(rec::object::kMatrices)} + 64ull * static_cast<std::uint32_t>(matrix_index),
                    64);
                if ((flags & rec::node::kBillboard) == 0) {
                    const bool room = push_has_room(stack);
                    driving::pc_matrix_push(stack);
                    if (room) driving::pc_matrix_multiply_current(stack, m);
                } else {
                    billboard(context, stack, m);
                }
                // The next queued entry has to take a fresh snapshot. The mark is set even if this
                // node turns out to be invisible, since its children inherit the matrix.
                d.matrix_dirty = 1;
            }

            CourseProbe centre{};
            std::int32_t detail = 0;
            if (node_visible(context, node, centre, detail)) {
                const std::int32_t mesh = node.i32(rec::node::kMeshes + 4u * static_cast<std::uint32_t>(detail));
                // A negative mesh means that nothing is drawn at this level of detail; no other
                // level is tried in its place.
                if (mesh >= 0) {
                    const std::uint64_t mesh_offset =
                        std::uint64_t{object.u32(rec::object::kMeshes)} + std::uint64_t{rec::kMeshSize} * mesh;
                    // The entry keeps the mesh offset in 32 bits, so a larger one is refused here
                    // before the cast could cut it short.
                    if (mesh_offset > 0xFFFFFFFFull) Bytes::out_of_view(mesh_offset, rec::kMeshSize, bank.bytes.size);
                    d.entry.depth = centre.z;
                    d.entry.node = static_cast<std::uint32_t>(offset);
                    d.entry.mesh = static_cast<std::uint32_t>(mesh_offset);
                    queue_entry(context, stack, d);
                }
            }

            const std::int32_t child = node.i32(rec::node::kChild);
            // Children are walked even if their parent was culled or has no mesh, so a node's
            // sphere need not enclose those of its children. A child that names the head of the
            // current chain is skipped.
            if (child >= 0 && child != start) walk_404d10(child);

            const std::int32_t sibling = bank.bytes.i32(offset + rec::node::kSibling);
            if (matrix_index >= 0) {
                driving::pc_matrix_pop(stack);
                // After the pop the parent's matrix is current again. Without this mark a
                // following sibling with no matrix of its own would reuse the snapshot of the node
                // just left.
                d.matrix_dirty = 1;
            }
            if (context.node_depth < 1 || context.node_depth > kNodeStackDepth) throw std::out_of_range(kNodeStack);
            context.node_depth -= 1;
            context.detail_threshold = context.node_stack[context.node_depth];
            if (sibling < 0) return;
            n = sibling;
        }
    }
};

// Each call makes a new Walk, so every start node gets the full number of visits.
void walk_from(PcRenderContext& context, const PcModelBank& bank, Bytes object, Descriptor& d, std::int64_t start) {
    static PcPerfZone zone("4050F0 walk");
    PcPerfScope timed(zone);
    Walk walk(context, bank, object, d);
    walk.walk_404d10(start);
}

void run_flush_owner(PcRenderContext& context, const char* missing) {
    if (context.flush_owner == nullptr) throw std::runtime_error(missing);
    context.flush_owner(context.flush_owner_user);
}

void walk_descriptor(PcRenderContext& context, const PcModelBank& bank, Bytes object, Descriptor& d) {
    if (context.immediate != 0) {
        // The flag is cleared before the walk and so serves one object, until a caller sets it
        // again. The owner is checked only after the walk, so when it is missing the entries are
        // already queued.
        context.immediate = 0;
        walk_from(context, bank, object, d, 0);
        run_flush_owner(context, "immediate mode without a 4052C0 owner");
    } else {
        walk_from(context, bank, object, d, 0);
    }
}

// The object record, copied out of the bank.
struct ObjectCopy {
    std::uint8_t bytes[rec::object::kSize];
    Bytes view() { return Bytes(bytes, sizeof bytes); }
};

ObjectCopy copy_object(const PcModelBank& bank, std::uint32_t index) {
    ObjectCopy o;
    const std::uint64_t offset = std::uint64_t{rec::kSystemHeader} + std::uint64_t{rec::object::kSize} * index;
    std::memcpy(o.bytes, bank.bytes.sub(offset, rec::object::kSize).data, sizeof o.bytes);
    return o;
}

// Splits a resource into its bank, the high 16 bits, and its object index, the low 16: 0x00030002
// is object 2 of bank 3. The index must have been checked by the caller.
Descriptor make_descriptor(std::uint32_t resource, std::int32_t opaque, std::uint32_t colour_list,
                           std::int32_t colour_index) {
    Descriptor d;
    const std::uint32_t bank = resource >> 16;
    d.entry.matrix_count = 1;
    d.entry.bank_high = bank << 16;
    d.entry.bank = bank;
    d.entry.object = rec::kSystemHeader + rec::object::kSize * (resource & 0xFFFFu);
    // The list is kept only for a positive index; for zero or a negative index it becomes 0, while
    // the index itself is stored unchanged.
    d.entry.colour_list = colour_index > 0 ? colour_list : 0;
    d.entry.colour_index = colour_index;
    d.entry.resource = resource;
    d.alpha = opaque == 0 ? 1 : 0;
    // Makes the first entry take a snapshot even if the root node has no matrix of its own.
    d.matrix_dirty = 1;
    return d;
}

// An empty list walks the whole tree from node 0. Otherwise the list holds 16-bit node indexes,
// must end with -1 and is walked in its own order; an index listed twice is walked twice.
void walk_step(PcRenderContext& context, const PcModelBank& bank, Bytes object, Descriptor& d, Bytes node_list) {
    if (node_list.size == 0) {
        walk_from(context, bank, object, d, 0);
        return;
    }
    const std::uint32_t nodes = object.u32(rec::object::kNodes);
    for (std::uint64_t at = 0;; at += 2) {
        const std::int16_t k = node_list.i16(at);
        if (k == -1) return;
        const std::uint64_t sibling = node_offset(bank, nodes, k) + rec::node::kSibling;
        SiblingGuard guard(bank.bytes, sibling);
        // With its sibling cut off, a listed node is walked with its children only. If node 5 is
        // listed and its sibling is 6, the walk ends after 5 and its subtree. The guard puts the
        // word back before the next index is read.
        bank.bytes.put32(sibling, 0xFFFFFFFFu);
        walk_from(context, bank, object, d, k);
    }
}

}  // namespace

// Replaces the storage, so pointers into the old entries or matrices are no longer valid. The
// restore list is emptied without writing its words back, so pending overrides have to be undone
// before this call.
void render_queues_reset_405160(PcRenderQueue& opaque, PcRenderQueue& alpha) {
    for (PcRenderQueue* q : {&opaque, &alpha}) {
        q->count = 0;
        q->matrix_count = 0;
        std::vector<rec::DrawEntry>().swap(q->entries);
        std::vector<PcMatrixSlot>().swap(q->matrices);
        std::vector<PcMaterialRestore>().swap(q->restore);
    }
    opaque.capacity = opaque.matrix_capacity = kOpaqueQueueCapacity;
    alpha.capacity = alpha.matrix_capacity = kAlphaQueueCapacity;
    for (PcRenderQueue* q : {&opaque, &alpha}) {
        // The vectors are filled to full capacity, because entries and matrices are written by
        // index and checked against the vector size.
        q->entries.assign(q->capacity, rec::DrawEntry{});
        q->matrices.assign(q->matrix_capacity, PcMatrixSlot{});
    }
}

void render_object_405360(PcRenderContext& context, std::uint32_t resource, std::int32_t opaque, Bytes node_list,
                          std::uint32_t colour_list, std::int32_t colour_index, std::int32_t mirrored) {
    static PcPerfZone zone("405360 object");
    PcPerfScope timed(zone);
    // This value means no object. It has to be caught before the lookup, which would otherwise be
    // asked for bank 0xFFFF.
    if (resource == 0xFFFFFFFFu) return;
    const PcModelBank& bank = bank_of(context, resource, "405360");
    const std::uint32_t index = resource & 0xFFFFu;
    if (index >= bank.object_count) return;
    ObjectCopy object = copy_object(bank, index);
    Descriptor d = make_descriptor(resource, opaque, colour_list, colour_index);
    d.entry.mirrored = mirrored != 0 ? 1 : 0;

    WalkStateGuard guard(context);
    if (context.immediate != 0) {
        context.immediate = 0;
        walk_step(context, bank, object.view(), d, node_list);
        // The flush comes once, after all listed nodes, when the sibling words in the bank are
        // already back in place.
        run_flush_owner(context, "405360 immediate mode without a 4052C0 owner");
    } else {
        walk_step(context, bank, object.view(), d, node_list);
    }
}

void render_object_morph_405450(PcRenderContext& context, std::uint32_t a, std::uint32_t b, std::int32_t opaque,
                                std::uint32_t colour_list, std::int32_t colour_index) {
    if (a == 0xFFFFFFFFu) return;
    const PcModelBank& bank = bank_of(context, a, "405450");
    // Without a usable target nothing is drawn, not even the plain object.
    if (b == 0xFFFFFFFFu || (a & 0xFFFFu) >= bank.object_count) return;
    const PcModelBank& target = bank_of(context, b, "405450 morph");
    if ((b & 0xFFFFu) >= target.object_count) return;
    // An entry has one bank number for both object offsets, so a target from another bank could
    // not be expressed.
    if ((a >> 16) != (b >> 16))
        throw std::runtime_error("405450 morph target in another bank (descriptor +10 is b's bank)");
    Descriptor d = make_descriptor(a, opaque, colour_list, colour_index);
    d.entry.morph_target = rec::kSystemHeader + rec::object::kSize * (b & 0xFFFFu);
    // The word holds the bits of a float, not a number to convert: 0x3F000000 is a weight of 0.5.
    d.entry.morph_weight = std::bit_cast<float>(context.morph_word);
    ObjectCopy object = copy_object(bank, a & 0xFFFFu);
    WalkStateGuard guard(context);
    walk_descriptor(context, bank, object.view(), d);
}

void render_object_palette_405580(PcRenderContext& context, std::uint32_t resource, std::int32_t opaque,
                                  std::uint32_t colour_list, std::int32_t colour_index, const PcMatrixSlot* matrices,
                                  std::uint32_t count) {
    if (resource == 0xFFFFFFFFu) return;
    const PcModelBank& bank = bank_of(context, resource, "405580");
    if ((resource & 0xFFFFu) >= bank.object_count) return;
    Descriptor d = make_descriptor(resource, opaque, colour_list, colour_index);
    d.entry.matrix_count = count;
    // The palette is already in the pool, so the entries refer to it as a block and no snapshot is
    // taken until a node brings its own matrix.
    d.matrix_dirty = 0;
    PcRenderQueue* q = d.alpha != 0 ? context.alpha : context.opaque;
    if (q == nullptr) throw std::invalid_argument("render context without its queues");
    // The palette goes in whole or the object is not drawn. In a pool of 1536 slots with 1528
    // used, 8 matrices still fit and 9 do not. The 64-bit sum keeps a huge count from wrapping
    // past the test.
    if (std::uint64_t{q->matrix_count} + count > q->matrix_capacity) return;
    if (count != 0 && matrices == nullptr) throw std::invalid_argument("405580 palette without matrices");
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint64_t slot = std::uint64_t{q->matrix_count} + j;
        if (slot >= q->matrices.size()) throw std::out_of_range("405580 matrix pool");
        q->matrices[slot] = matrices[j];
    }
    q->matrix_count += count;

    PcMatrixStack& stack = stack_of(context);
    WalkStateGuard guard(context);
    const bool room = push_has_room(stack);
    driving::pc_matrix_push(stack);
    // The first palette matrix stands in for the object's placement: the visibility test and any
    // node matrices work from it.
    if (room && count != 0) driving::pc_matrix_load(stack, Bytes(const_cast<float*>(matrices[0].data()), 64));
    ObjectCopy object = copy_object(bank, resource & 0xFFFFu);
    walk_descriptor(context, bank, object.view(), d);
    driving::pc_matrix_pop(stack);
}

void render_object_override_4056d0(PcRenderContext& context, std::uint32_t resource, std::uint32_t material_word,
                                   std::uint32_t colour_list, std::int32_t colour_index) {
    if (resource == 0xFFFFFFFFu) return;
    const PcModelBank& bank = bank_of(context, resource, "4056D0");
    const std::uint32_t index = resource & 0xFFFFu;
    if (index >= bank.object_count) return;
    if (context.opaque == nullptr) throw std::invalid_argument("render context without its queues");
    ObjectCopy object = copy_object(bank, index);
    const std::uint32_t info = object.view().u32(rec::object::kInfo);
    const std::int32_t m = bank.bytes.i32(std::uint64_t{info} + rec::info::kColourMaterialCount);
    std::vector<PcMaterialRestore>& restore = context.opaque->restore;
    // Tested before any word is changed, so the limit never leaves an object half overridden. With
    // 120 records, 7 more reach 127 and are accepted; 8 return without drawing.
    if (static_cast<std::int64_t>(restore.size()) + m > kRestoreListLimit) return;
    const std::uint64_t table = object.view().u32(rec::object::kColourMaterials);
    for (std::int32_t k = 0; k < m; ++k) {
        const std::uint64_t offset = table + std::uint64_t{rec::kColourMaterialSize} * static_cast<std::uint32_t>(k) +
                                     rec::kColourMaterialWord;
        const std::uint32_t previous = bank.bytes.u32(offset);
        // The old word is recorded before it is replaced, so a failed push_back leaves the bank
        // word alone. The override is still in place on return. If a word 5 is overridden with 7
        // and then with 9, the records hold 5 and 7, so they must be undone newest first to end at
        // 5.
        restore.push_back({bank.number, static_cast<std::uint32_t>(offset), previous});
        bank.bytes.put32(offset, material_word);
    }
    render_object_405360(context, resource, 1, Bytes(), colour_list, colour_index, 0);
}

bool render_node_visible_404b00(PcRenderContext& context, Bytes node, CourseProbe& centre, std::int32_t& detail) {
    // A node view that is too short is refused before the outputs are touched; after that they are
    // zeroed, so they hold defined values even if the test throws.
    node.require(rec::node::kSize);
    centre = {};
    detail = 0;
    return node_visible(context, node, centre, detail);
}

void render_rotate_axis_40a580(PcMatrixStack& stack, CourseProbe axis, float sine, float cosine) {
    rotate_axis_40a580(stack, axis, sine, cosine);
}

}  // namespace velora::platform
