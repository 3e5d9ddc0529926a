/*
 * Keeps the reference-counted table behind the device's buffers, declarations, shaders, textures
 * and surfaces, and beside it the occlusion queries, some debug figures and a running hash of draw
 * state. The create calls fill an Object and pass it to append, which gives the caller one
 * reference; live turns a handle back into its entry, and release empties the entry when the last
 * reference goes. A texture's pixels are kept as RGBA, while a surface made from one of its levels
 * has its own bytes in the created format: lock_rect exposes those bytes and unlock_rect converts
 * them into the texture. Pointers obtained from live must not be used after an append, which may
 * move the whole table.
 */
#include "d3d9/pc_soft_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "d3d9/d3d9_local.h"

namespace velora::platform {

namespace {

// The 0 for an unlisted format doubles as the refusal signal for accepted_format and unlock_rect,
// so a format added here is at once accepted by the create calls and needs a matching conversion
// in unlock_rect.
std::uint32_t bytes_per_pixel(std::uint32_t format) {
    switch (format) {
        case 21:
        case 22:
        case 75:
            return 4;
        case 23:
            return 2;
        default:
            return 0;
    }
}

bool accepted_format(std::uint32_t format) { return bytes_per_pixel(format) != 0; }

// width x height x per, or false when it does not fit in 64 bits.
bool area_bytes(std::uint32_t width, std::uint32_t height, std::uint32_t per, std::uint64_t& out) {
    // Two 32-bit factors cannot overflow 64 bits, so only the multiplication by per needs a check,
    // made by division beforehand. With per 4, a pixel count of 2^62 is refused because the byte
    // count would be 2^64.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (per != 0 && pixels > std::numeric_limits<std::uint64_t>::max() / per) return false;
    out = pixels * per;
    return true;
}

// Packs the three numbers into separate bit fields: texture 3, face 2, level 1 gives 0x30201. Face
// and level must each stay below 256, or they spill into the field above.
std::uint64_t surface_key(std::uint32_t texture, std::uint32_t face, std::uint32_t level) {
    return std::uint64_t{texture} << 16 | std::uint64_t{face} << 8 | level;
}

bool blob_debug() {
    // The variable is looked up on the first call and the answer kept, so changing the environment
    // later has no effect. Its presence alone counts, whatever its value.
    static const bool on = std::getenv("VLR_BLOB_DEBUG") != nullptr;
    return on;
}

std::int64_t drawhash_dump_frame() {
    // Read once, like the blob switch. An unset variable gives -1, which hash_draw takes as no
    // dump; text that does not start with a number parses as 0 and so selects frame 0.
    static const std::int64_t frame = [] {
        const char* text = std::getenv("VLR_HOST_DRAWHASH_DUMP");
        return text != nullptr ? std::strtoll(text, nullptr, 10) : std::int64_t{-1};
    }();
    return frame;
}

using d3d9_local::kFnvPrime;

// Mixes in a whole 32-bit word per step, unlike group_hash, which goes byte by byte. The result
// depends on the order of the words.
void hash_word(std::uint64_t& h, std::uint32_t v) { h = (h ^ v) * kFnvPrime; }

// Low 24 bits of a byte-step hash over the bytes of a group of words.
std::uint64_t group_hash(const std::uint32_t* words, std::size_t count) {
    std::uint64_t h = PcSoftD3D9Device::kHashStart;
    // Bytes are taken by shifting, lowest first, so the value does not depend on the byte order of
    // the machine.
    for (std::size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) h = (h ^ ((words[i] >> (8 * b)) & 0xFF)) * kFnvPrime;
    // 24 bits fill exactly the six hex digits that each group gets in the dump line.
    return h & 0xFFFFFF;
}

}  // namespace

PcSoftD3D9Device::PcSoftD3D9Device(std::uint32_t width, std::uint32_t height)
    : own_width_(width), own_height_(height), target_width_(width), target_height_(height) {
    // Widened before multiplying so that large sizes do not wrap at 32 bits. The same count sizes
    // all three buffers: four bytes of colour, one float of depth and one byte of stencil per
    // pixel.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    colour_.assign(pixels * 4, 0);
    // Depth starts at 1.0, the far end of the 0 to 1 range given to the viewport below.
    depth_.assign(pixels, 1.0f);
    stencil_.assign(pixels, 0);
    viewport_f_ = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
}

// Handle n lives at index n - 1, which leaves 0 free to mean no object. The device's own buffer
// handles and the query handles lie far above the table size, so they give null here and add_ref
// and release ignore them.
PcSoftD3D9Device::Object* PcSoftD3D9Device::live(std::uint32_t handle) {
    if (handle == 0 || handle > objects_.size()) return nullptr;
    Object& o = objects_[handle - 1];
    return o.refs != 0 ? &o : nullptr;
}

const PcSoftD3D9Device::Object* PcSoftD3D9Device::live(std::uint32_t handle) const {
    return const_cast<PcSoftD3D9Device*>(this)->live(handle);
}

const PcSoftD3D9Device::Object* PcSoftD3D9Device::object(std::uint32_t handle) const {
    if (handle == 0 || handle > objects_.size()) return nullptr;
    return &objects_[handle - 1];
}

// The size after the push is the new entry's index plus one, hence its handle. Entries are added
// only at the end, so older handles keep their meaning, but the push may reallocate and leave
// earlier Object pointers dangling.
std::uint32_t PcSoftD3D9Device::append(Object&& object) {
    object.refs = 1;
    objects_.push_back(std::move(object));
    return static_cast<std::uint32_t>(objects_.size());
}

void PcSoftD3D9Device::add_ref(std::uint32_t handle) {
    if (Object* o = live(handle)) ++o->refs;
}

// Example: a texture with one surface has two references. Releasing the texture leaves one, held
// by the surface; releasing the surface then empties the surface and, through the parent, the
// texture. A handle that is 0 or dead does nothing, which also ends the recursion.
void PcSoftD3D9Device::release(std::uint32_t handle) {
    Object* o = live(handle);
    if (o == nullptr) return;
    if (--o->refs != 0) return;
    // Copied out first, because the entry is wiped before the parent is released.
    const std::uint32_t parent = o->parent;
    // Must go together with the entry: a cached handle left behind would make surface_of hand out
    // a dead surface.
    if (parent != 0) surface_cache_.erase(surface_key(parent, o->face, o->level));
    *o = Object{};
    // Last, so the last surface of a texture held only by its surfaces
    // frees the texture in the same call.
    release(parent);
}

void PcSoftD3D9Device::rebind(std::uint32_t& slot, std::uint32_t handle) {
    // Binding the same handle again must leave the count as it is, since the slot already holds
    // its one reference.
    if (slot == handle) return;
    // The new handle is counted before the old one is let go. If the old object held the last
    // reference to the new one, as a surface may for its texture, the other order would free what
    // is being bound.
    add_ref(handle);
    const std::uint32_t old = slot;
    slot = handle;
    release(old);
}

std::uint32_t PcSoftD3D9Device::live_objects() const {
    std::uint32_t n = 0;
    for (const Object& o : objects_) n += o.refs != 0 ? 1 : 0;
    return n;
}

void PcSoftD3D9Device::set_texture(std::uint32_t stage, std::uint32_t texture) {
    // A stage beyond the slots is ignored without an error.
    if (stage < kTextureSlots) rebind(textures_[stage], texture);
}

void PcSoftD3D9Device::set_vertex_declaration(std::uint32_t declaration) { rebind(declaration_, declaration); }
void PcSoftD3D9Device::set_vertex_shader(std::uint32_t shader) { rebind(vertex_shader_, shader); }
void PcSoftD3D9Device::set_pixel_shader(std::uint32_t shader) { rebind(pixel_shader_, shader); }
void PcSoftD3D9Device::set_indices(std::uint32_t buffer) { rebind(index_buffer_, buffer); }

void PcSoftD3D9Device::set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                                         std::uint32_t stride) {
    if (stream >= kStreams) return;
    // rebind returns early for an unchanged buffer, yet offset and stride are stored each time, so
    // the same buffer can be rebound at another offset.
    rebind(streams_[stream].buffer, buffer);
    streams_[stream].offset = offset;
    streams_[stream].stride = stride;
}

// Buffers.

std::uint32_t PcSoftD3D9Device::create_vertex_buffer(std::uint32_t length, std::uint32_t, std::uint32_t,
                                                     std::uint32_t) {
    // Usage, vertex format and pool have no influence: a buffer is plain zeroed memory of the
    // given length.
    Object o;
    o.kind = kBuffer;
    o.bytes.assign(length, 0);
    return append(std::move(o));
}

std::uint32_t PcSoftD3D9Device::create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t,
                                                    std::uint32_t pool) {
    // Index buffers are the same kind of object as vertex buffers. The index format is dropped
    // here, so the entry does not record the width of an index.
    return create_vertex_buffer(length, usage, 0, pool);
}

// Hands out the buffer's own memory, not a copy, so writes take effect at once and unlock has
// nothing to do. The flags are ignored.
void* PcSoftD3D9Device::lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t) {
    Object* o = live(buffer);
    if (o == nullptr || o->kind != kBuffer) return nullptr;
    const std::uint64_t length = o->bytes.size();
    // Testing the offset first keeps length - offset from wrapping, and avoids a 32-bit offset +
    // size that could. For 100 bytes and offset 60, a size of 40 passes and 41 is refused.
    if (offset > length || size > length - offset) return nullptr;
    return o->bytes.data() + offset;
}

std::uint32_t PcSoftD3D9Device::buffer_size(std::uint32_t buffer) {
    const Object* o = live(buffer);
    return o != nullptr ? static_cast<std::uint32_t>(o->bytes.size()) : 0;
}

// Declarations and shaders.

std::uint32_t PcSoftD3D9Device::create_vertex_declaration(const PcVertexElement* elements) {
    Object o;
    o.kind = kDeclaration;
    // The array carries no length, so the caller must end it with an element whose stream is 0xFF;
    // without one the loop reads past its end. The end element is stored too.
    for (const PcVertexElement* e = elements;; ++e) {
        o.elements.push_back(*e);
        if (e->stream == 0xFF) break;
    }
    return append(std::move(o));
}

std::uint32_t PcSoftD3D9Device::get_declaration(std::uint32_t declaration, PcVertexElement* out) {
    const Object* o = live(declaration);
    if (o == nullptr || o->kind != kDeclaration) return 0;
    // The count returned includes the end element, so two real elements give 3, and out needs room
    // for that many. A null out just asks for the count.
    if (out != nullptr) std::copy(o->elements.begin(), o->elements.end(), out);
    return static_cast<std::uint32_t>(o->elements.size());
}

std::uint32_t PcSoftD3D9Device::create_shader(const std::uint32_t* tokens, bool vertex) {
    Object o;
    o.kind = vertex ? kVertexShader : kPixelShader;
    // A failed split records a message and returns 0 without touching the table, so no handle is
    // used up.
    if (!pc_shader_split(tokens, o.program)) {
        errors_.emplace_back(vertex ? "vertex shader is not made of EXE blobs" : "pixel shader is not made of EXE blobs");
        return 0;
    }
    if (blob_debug()) {
        // The handle that append is about to give out, worked out early because the program is
        // moved away by then.
        const std::size_t handle = objects_.size() + 1;
        if (vertex)
            std::fprintf(stderr, "[vs] h=%zu blobs=%zu:", handle, o.program.chain.size());
        else
            std::fprintf(stderr, "[ps] h=%zu ver=%x:", handle, o.program.version);
        for (std::uint32_t id : o.program.chain) std::fprintf(stderr, " %u", id);
        std::fprintf(stderr, "\n");
    }
    return append(std::move(o));
}

std::uint32_t PcSoftD3D9Device::create_vertex_shader(const std::uint32_t* tokens) {
    return create_shader(tokens, true);
}

std::uint32_t PcSoftD3D9Device::create_pixel_shader(const std::uint32_t* tokens) {
    return create_shader(tokens, false);
}

// Textures.

std::uint32_t PcSoftD3D9Device::create_texture_from_file(const PcTextureFileRequest& request) {
    Object o;
    o.kind = kTexture;
    std::string error;
    if (!pc_d3dx_texture_from_file(request, o.texture, error)) {
        errors_.push_back(error);
        return 0;
    }
    // rgba has the same [face][level] shape as texture.faces, and the two are indexed with the
    // same numbers. The entry's format stays 0 for a file texture, which is why surface_of refuses
    // it.
    o.rgba.resize(o.texture.faces.size());
    for (std::uint32_t f = 0; f < o.texture.faces.size(); ++f)
        for (std::uint32_t l = 0; l < o.texture.faces[f].size(); ++l) o.rgba[f].push_back(pc_dds_rgba(o.texture, f, l));
    return append(std::move(o));
}

std::uint32_t PcSoftD3D9Device::empty_texture(bool cube, std::uint32_t width, std::uint32_t height,
                                              std::uint32_t levels, std::uint32_t format) {
    if (!accepted_format(format) || width == 0 || height == 0) return 0;
    std::uint64_t level0 = 0;
    // Counted at 4 bytes per pixel whatever the format, because the levels are stored as RGBA even
    // when the created format has 2.
    if (!area_bytes(width, height, 4, level0)) return 0;
    std::uint32_t chain = 1;
    // Counts halvings of the longer side down to 1: 256 x 64 gives 9 levels, and 5 x 3 gives 3 (5
    // x 3, 2 x 1, 1 x 1).
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++chain;
    // More levels than the chain holds would shift by 32 or more and ask
    // for up to 2^32 levels: refused, as Direct3D 9 refuses it.
    if (levels > chain) return 0;
    // Zero asks for the full chain.
    if (levels == 0) levels = chain;
    Object o;
    o.kind = kTexture;
    // The texture describes its stored pixels as RGBA, while the format asked for is kept in
    // o.format, where surfaces take it from.
    o.texture.format = kPcDdsRgba;
    o.texture.cube = cube;
    o.texture.width = width;
    o.texture.height = height;
    o.texture.level_count = levels;
    const std::uint32_t faces = cube ? 6 : 1;
    // Pixels no allocation can hold are refused as Direct3D 9 refuses them
    // (out of memory), rather than thrown at the caller.
    try {
        // The vectors throw length_error for a count beyond their limit and bad_alloc when memory
        // runs out. Either way the half-built object is local and frees itself, and the table is
        // unchanged.
        o.texture.faces.resize(faces);
        o.rgba.resize(faces);
        for (std::uint32_t f = 0; f < faces; ++f) {
            for (std::uint32_t i = 0; i < levels; ++i) {
                // The shorter side reaches zero first in a non-square chain, so it is held at 1:
                // level 7 of 256 x 64 is 2 x 1.
                const std::uint32_t w = std::max<std::uint32_t>(1, width >> i);
                const std::uint32_t h = std::max<std::uint32_t>(1, height >> i);
                // The level's third member stays empty because the pixels go into rgba below.
                o.texture.faces[f].push_back({w, h, {}});
                o.rgba[f].emplace_back(std::uint64_t{w} * h * 4, 0);
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    o.format = format;
    o.width = width;
    o.height = height;
    return append(std::move(o));
}

std::uint32_t PcSoftD3D9Device::create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                               std::uint32_t, std::uint32_t format, std::uint32_t) {
    return empty_texture(false, width, height, levels, format);
}

std::uint32_t PcSoftD3D9Device::create_cube_texture(std::uint32_t edge, std::uint32_t levels, std::uint32_t,
                                                    std::uint32_t format, std::uint32_t) {
    return empty_texture(true, edge, edge, levels, format);
}

bool PcSoftD3D9Device::texture_level_size(std::uint32_t texture, std::uint32_t level, std::uint32_t& width,
                                          std::uint32_t& height) {
    // Both sizes are cleared first, so a caller that ignores the result sees 0 x 0 rather than old
    // values. Only face 0 is consulted, for cube textures as well.
    width = 0;
    height = 0;
    const Object* o = live(texture);
    if (o == nullptr || o->kind != kTexture || o->texture.faces.empty() || level >= o->texture.faces[0].size())
        return false;
    width = o->texture.faces[0][level].width;
    height = o->texture.faces[0][level].height;
    return true;
}

// Surfaces.

std::uint32_t PcSoftD3D9Device::create_depth_stencil_surface(std::uint32_t width, std::uint32_t height,
                                                             std::uint32_t format, std::uint32_t, std::uint32_t,
                                                             std::uint32_t) {
    std::uint64_t bytes = 0;
    if (!accepted_format(format) || !area_bytes(width, height, bytes_per_pixel(format), bytes)) return 0;
    // The parent stays 0, which tells this surface from a texture level and makes unlock_rect
    // leave it alone. The depth and stencil arrays are left empty here; only the bytes that
    // lock_rect exposes are allocated.
    Object o;
    o.kind = kSurface;
    o.format = format;
    o.width = width;
    o.height = height;
    try {
        o.bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    return append(std::move(o));
}

std::uint32_t PcSoftD3D9Device::surface_of(std::uint32_t texture, std::uint32_t face, std::uint32_t level) {
    const Object* t = live(texture);
    if (t == nullptr || t->kind != kTexture || t->format == 0) return 0;
    // The range first: the key's fields are 8 bits wide, so a face or level
    // of 256 or more would find another level's or texture's surface.
    if (face >= t->texture.faces.size() || level >= t->texture.faces[face].size()) return 0;
    const std::uint64_t key = surface_key(texture, face, level);
    // One surface stands for each level, so repeated requests return the same handle. Each request
    // adds a reference, and the caller has to release each one, just as with a newly made surface.
    if (auto it = surface_cache_.find(key); it != surface_cache_.end()) {
        add_ref(it->second);
        return it->second;
    }
    // This reference and t point into the table, so everything needed from them is read before
    // append below.
    const PcDdsTexture::Level& lv = t->texture.faces[face][level];
    Object o;
    o.kind = kSurface;
    o.parent = texture;
    o.face = face;
    o.level = level;
    o.width = lv.width;
    o.height = lv.height;
    o.format = t->format;
    // The surface's own bytes, in the created format and without row padding, separate from the
    // RGBA level of the texture.
    o.bytes.assign(std::uint64_t{lv.width} * lv.height * bytes_per_pixel(t->format), 0);
    // The surface's hold on its texture, given back in release. It keeps the parent handle valid
    // for as long as the surface lives.
    add_ref(texture);
    const std::uint32_t handle = append(std::move(o));
    surface_cache_[key] = handle;
    return handle;
}

std::uint32_t PcSoftD3D9Device::get_surface_level(std::uint32_t texture, std::uint32_t level) {
    const Object* t = live(texture);
    // Cube textures must go through get_cube_map_surface, which in turn refuses flat ones. The
    // kind of object is checked in surface_of.
    if (t == nullptr || t->texture.cube) return 0;
    return surface_of(texture, 0, level);
}

std::uint32_t PcSoftD3D9Device::get_cube_map_surface(std::uint32_t texture, std::uint32_t face, std::uint32_t level) {
    const Object* t = live(texture);
    if (t == nullptr || !t->texture.cube) return 0;
    return surface_of(texture, face, level);
}

void* PcSoftD3D9Device::lock_rect(std::uint32_t surface, std::uint32_t& pitch) {
    pitch = 0;
    Object* o = live(surface);
    if (o == nullptr || o->kind != kSurface) return nullptr;
    // Rows are packed with no padding: width 5 in format 23 gives a pitch of 10. unlock_rect
    // relies on this when it walks the pixels with a single index.
    pitch = bytes_per_pixel(o->format) * o->width;
    return o->bytes.data();
}

// Converts the whole surface into the parent's RGBA level, however little of it was written.
// Nothing is converted without a live parent, as with a depth-stencil surface.
void PcSoftD3D9Device::unlock_rect(std::uint32_t surface) {
    const Object* s = live(surface);
    if (s == nullptr || s->kind != kSurface) return;
    Object* parent = live(s->parent);
    if (parent == nullptr || s->face >= parent->rgba.size() || s->level >= parent->rgba[s->face].size()) return;
    std::vector<std::uint8_t>& level = parent->rgba[s->face][s->level];
    const std::uint64_t pixels = std::uint64_t{s->width} * s->height;
    const std::uint32_t per = bytes_per_pixel(s->format);
    // While the level is the bound colour target its array is held by the
    // device and is empty here: nothing to convert into.
    if (per == 0 || level.size() / 4 < pixels || s->bytes.size() / per < pixels) return;
    const std::uint8_t* src = s->bytes.data();
    std::uint8_t* dst = level.data();
    for (std::uint64_t i = 0; i < pixels; ++i, dst += 4) {
        const std::uint8_t* p = src + i * per;
        if (s->format == 23) {
            // Sixteen bits, low byte first: red in the top 5, green in the middle 6 and blue in
            // the low 5.
            const unsigned v = p[0] | p[1] << 8;
            // Integer form of n x 255 / 31 rounded down: 31 gives 255 and 16 gives 131. Green
            // below does the same with 63 as its maximum. The products stay within 32 bits.
            dst[0] = static_cast<std::uint8_t>(((v >> 11) & 31) * 2156535u >> 18);
            dst[1] = static_cast<std::uint8_t>(((v >> 5) & 63) * 4244475u >> 20);
            dst[2] = static_cast<std::uint8_t>((v & 31) * 2156535u >> 18);
            dst[3] = 255;
        } else {
            // The source has blue first, so red and blue change places: bytes 10, 20, 30, 40
            // become 30, 20, 10, 40.
            dst[0] = p[2];
            dst[1] = p[1];
            dst[2] = p[0];
            // Format 22 ignores its fourth byte and comes out opaque; the other 4-byte formats
            // pass it through as alpha.
            dst[3] = s->format == 22 ? 255 : p[3];
        }
    }
}

// Queries.

std::uint32_t PcSoftD3D9Device::create_occlusion_query() {
    queries_.push_back(Query{});
    // Queries have a list of their own, apart from the object table, and the handle is the base
    // plus the index. They carry no reference count and stay in the list.
    return kQueryBase + static_cast<std::uint32_t>(queries_.size() - 1);
}

void PcSoftD3D9Device::query_issue(std::uint32_t query, std::uint32_t flags) {
    if (query < kQueryBase || query - kQueryBase >= queries_.size()) return;
    Query& q = queries_[query - kQueryBase];
    // Bit 2 begins and bit 1 ends. Begin is handled first, so flags of 3 start and finish the
    // query at once with a result of 0.
    if (flags & 2) {
        // Beginning a query that is already running restarts its counter but must not count it
        // twice in active_queries_.
        if (!q.active) ++active_queries_;
        q.active = 1;
        q.counter = 0;
    }
    // Ending a query that is not running is ignored, so its last result stays readable.
    if ((flags & 1) && q.active) {
        q.active = 0;
        --active_queries_;
        q.result = q.counter;
    }
}

std::uint32_t PcSoftD3D9Device::query_get_data(std::uint32_t query, std::uint32_t& value) {
    value = 0;
    // Returns 1 both for an unknown handle and for a query still running, with value 0 in each
    // case. A query that was never begun reports success with 0.
    if (query < kQueryBase || query - kQueryBase >= queries_.size()) return 1;
    const Query& q = queries_[query - kQueryBase];
    if (q.active) return 1;
    value = q.result;
    return 0;
}

// Debug counters.

std::uint64_t PcSoftD3D9Device::debug_stencil_nonzero() const {
    return static_cast<std::uint64_t>(std::count_if(stencil_.begin(), stencil_.end(), [](std::uint8_t v) { return v != 0; }));
}

std::array<std::int32_t, 4> PcSoftD3D9Device::debug_stencil_box() const {
    const std::uint64_t width = target_width_;
    // Order is left, top, right, bottom, with all edges inclusive. The starting values are
    // inverted so the first non-zero pixel replaces them; with none, the box comes back as width,
    // height, -1, -1.
    std::array<std::int32_t, 4> box = {static_cast<std::int32_t>(target_width_),
                                       static_cast<std::int32_t>(target_height_), -1, -1};
    for (std::uint64_t i = 0; i < stencil_.size(); ++i) {
        if (stencil_[i] == 0) continue;
        // The array has no row structure, so row and column come from the index: in a target 10
        // wide, index 23 is row 2, column 3. The test avoids dividing by a zero width.
        const std::uint64_t row = width != 0 ? i / width : 0;
        const auto r = static_cast<std::int32_t>(row);
        const auto c = static_cast<std::int32_t>(i - row * width);
        box[0] = std::min(box[0], c);
        box[1] = std::min(box[1], r);
        box[2] = std::max(box[2], c);
        box[3] = std::max(box[3], r);
    }
    return box;
}

std::uint64_t PcSoftD3D9Device::debug_colour_sum() const {
    std::uint64_t sum = 0;
    // Adds up all four channels, alpha included. Equal sums do not prove equal pictures, since
    // moving pixels around leaves the sum unchanged.
    for (std::uint8_t v : colour_) sum += v;
    return sum;
}

// Draw hash.

void PcSoftD3D9Device::hash_draw(std::uint32_t kind, const std::uint32_t* words, std::size_t count) {
    // Continues from the previous draw's value, so the hash stands for the whole sequence of draws
    // and their order. Changing the order of the groups below changes every later value and breaks
    // comparison with earlier runs.
    std::uint64_t h = draw_hash_;
    hash_word(h, kind);
    for (std::size_t i = 0; i < count; ++i) hash_word(h, words[i]);
    for (std::uint32_t v : render_states_) hash_word(h, v);
    for (const auto& s : sampler_states_)
        for (std::uint32_t v : s) hash_word(h, v);
    for (const auto& s : stage_states_)
        for (std::uint32_t v : s) hash_word(h, v);
    // Laid out as 16 textures, then 4 streams of 3 words in 16 to 27, then 4 single handles. The
    // dump relies on these positions. Handles are hashed as numbers, so creating resources in
    // another order changes the hash even if their contents match.
    std::uint32_t handles[32];
    std::copy(textures_.begin(), textures_.end(), handles);
    for (std::uint32_t i = 0; i < kStreams; ++i) {
        handles[16 + 3 * i] = streams_[i].buffer;
        handles[17 + 3 * i] = streams_[i].offset;
        handles[18 + 3 * i] = streams_[i].stride;
    }
    handles[28] = index_buffer_;
    handles[29] = declaration_;
    handles[30] = vertex_shader_;
    handles[31] = pixel_shader_;
    for (std::uint32_t v : handles) hash_word(h, v);
    hash_word(h, fvf_);
    std::uint32_t vsc[kVsConstants * 4], psc[kPsConstants * 4];
    // Copied as raw bits, so constants count as equal only when their bit patterns match.
    std::memcpy(vsc, vs_constants_.data(), sizeof vsc);
    std::memcpy(psc, ps_constants_.data(), sizeof psc);
    for (std::uint32_t v : vsc) hash_word(h, v);
    for (std::uint32_t v : psc) hash_word(h, v);
    draw_hash_ = h;
    ++draw_hash_count_;

    const std::int64_t dump = drawhash_dump_frame();
    // The running hash and count are already updated here, so dumping or not dumping a frame does
    // not alter them.
    if (dump < 0 || dump != static_cast<std::int64_t>(dump_frame)) return;
    std::uint32_t samplers[kSamplers * kSamplerStates], stages[kStages * kStageStates];
    // Flattens the nested arrays into one run of words, as group_hash expects.
    std::memcpy(samplers, sampler_states_.data(), sizeof samplers);
    std::memcpy(stages, stage_states_.data(), sizeof stages);
    // Each group is hashed afresh from the start value, so comparing the lines of two runs shows
    // which part of the state differs. fvf_ enters the running hash but has no field here.
    std::fprintf(stderr,
                 "dh %llu k%u rs=%06llx samp=%06llx tss=%06llx tex=%06llx str=%06llx sh=%x/%x/%x/%x vsc=%06llx "
                 "psc=%06llx",
                 static_cast<unsigned long long>(draw_hash_count_), kind,
                 static_cast<unsigned long long>(group_hash(render_states_.data(), kRenderStates)),
                 static_cast<unsigned long long>(group_hash(samplers, kSamplers * kSamplerStates)),
                 static_cast<unsigned long long>(group_hash(stages, kStages * kStageStates)),
                 static_cast<unsigned long long>(group_hash(handles, 16)),
                 static_cast<unsigned long long>(group_hash(handles + 16, 12)), index_buffer_, declaration_,
                 vertex_shader_, pixel_shader_, static_cast<unsigned long long>(group_hash(vsc, kVsConstants * 4)),
                 static_cast<unsigned long long>(group_hash(psc, kPsConstants * 4)));
    for (std::size_t i = 0; i < count; ++i) std::fprintf(stderr, " %x", words[i]);
    std::fprintf(stderr, "\n");
}

}  // namespace velora::platform
