// Vertex shading and the two draw operations of the processor device: the
// indexed draw through the bound declaration and vertex shader, and the
// user-pointer draw of vertices described by the vertex format word.
#include "d3d9/d3d9_local.h"
#include "d3d9/pc_soft_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace velora::platform {

namespace {

using pc_shader::V4;

using d3d9_local::kFnvPrime;
// Line lists come only through the user-pointer draw (the particles' lines).
constexpr std::uint32_t kLineList = 2;

// Shared by all devices in the process. draw_indexed_primitive raises it after its checks and
// before the filter, so suppressed and refused draws take no number, while draws that the filter
// hides do.
std::uint32_t g_draw_serial = 0;
// Tells one indexed draw's shaded vertices from an earlier draw's.
std::uint64_t g_cache_stamp = 0;

// The environment is read on the first call and the answer kept, so setting the variable later has
// no effect. The two helpers below work the same way.
bool drawstats_on() {
    static const bool on = std::getenv("VLR_DBG_DRAWSTATS") != nullptr;
    return on;
}

bool shadow_debug_on() {
    static const bool on = std::getenv("VLR_SHADOW_DEBUG") != nullptr;
    return on;
}

// Gives -1 when the variable is unset, which draw_primitive_up takes as no dump. Text that does
// not start with a number reads as 0 and so selects frame 0.
std::int64_t up_dump_frame() {
    static const std::int64_t frame = [] {
        const char* text = std::getenv("VLR_HOST_DRAWHASH_DUMP");
        return text != nullptr ? std::strtoll(text, nullptr, 10) : std::int64_t{-1};
    }();
    return frame;
}

// The draw filter of VLR_DBG_ONLY: not set, or the serial-number ranges it
// names (an empty text or one without a readable range names none).
struct DrawFilter {
    // Kept apart from the ranges because set with no ranges blocks all indexed draws, while not
    // set lets them all through.
    bool set = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;

    // Both ends of a range count: with 3-5, serials 3, 4 and 5 pass and 6 does not.
    bool passes(std::uint32_t serial) const {
        if (!set) return true;
        for (const auto& [low, high] : ranges)
            if (serial >= low && serial <= high) return true;
        return false;
    }
};

const DrawFilter& draw_filter() {
    static const DrawFilter filter = [] {
        DrawFilter f;
        const char* text = std::getenv("VLR_DBG_ONLY");
        if (text == nullptr) return f;
        f.set = true;
        const char* p = text;
        unsigned low = 0, high = 0;
        int used = 0;
        // The %n is not part of sscanf's count, so 2 means that both numbers were read and used
        // holds the characters taken. For "10-20,35-35" the first round takes 5 characters, steps
        // over the comma, and the second reads 35 to 35. A lone "7" converts one number and ends
        // the loop.
        while (std::sscanf(p, "%u-%u%n", &low, &high, &used) == 2) {
            f.ranges.emplace_back(low, high);
            p += used;
            if (*p == ',') ++p;
        }
        return f;
    }();
    return filter;
}

// Positive infinity comes out as 1, so the result is a finite number from 0 to 1 for any input.
float clamp01_nan_zero(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too: no colour leaves the vertex undefined
    return v < 1.0f ? v : 1.0f;
}

// The bytes lie in memory as blue, green, red, alpha, and the result is red first. The bytes 00 80
// FF FF give (1.0, 0.502, 0.0, 1.0).
V4 colour_of(const std::uint8_t* p) {
    return {static_cast<float>(p[2]) / 255.0f, static_cast<float>(p[1]) / 255.0f, static_cast<float>(p[0]) / 255.0f,
            static_cast<float>(p[3]) / 255.0f};
}

float float_at(const std::uint8_t* p) {
    float f;
    // Copied rather than read through a float pointer, since an offset plus a caller's stride need
    // not be aligned for a float.
    std::memcpy(&f, p, 4);
    return f;
}

void put(float out[4], const V4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

// The vertex made from a vertex shader's outputs.
void take_outputs(const pc_shader::VsState& s, PcSoftD3D9Device::Vertex& out) {
    // The position goes over unclamped, even if it is NaN or infinite; emit_triangle and
    // emit_segment test it later.
    put(out.position, s.oPos);
    const V4* colours[2] = {&s.oD[0], &s.oD[1]};
    float* targets[2] = {out.diffuse, out.specular};
    // Both colours are limited to 0..1 here, before interpolation, so the values between the
    // vertices stay in that range as well.
    for (int c = 0; c < 2; ++c) {
        targets[c][0] = clamp01_nan_zero(colours[c]->x);
        targets[c][1] = clamp01_nan_zero(colours[c]->y);
        targets[c][2] = clamp01_nan_zero(colours[c]->z);
        targets[c][3] = clamp01_nan_zero(colours[c]->w);
    }
    // Texture coordinates are not clamped, because values outside 0..1 are meaningful to the
    // sampler's addressing.
    for (int t = 0; t < 8; ++t) put(out.tex[t], s.oT[static_cast<std::size_t>(t)]);
    out.fog = clamp01_nan_zero(s.oFog.x);
}

void reset_inputs(pc_shader::VsState& s) {
    // A register that no vertex element feeds keeps (0, 0, 0, 1). This must run before the first
    // feed, or it would wipe out the values already placed.
    for (V4& v : s.V) v = {0, 0, 0, 1};
}

// The value goes to every input register the shader ties to the usage.
void feed(const PcShaderProgram& program, pc_shader::VsState& s, std::uint8_t usage, std::uint8_t usage_index,
          const V4& value) {
    // The loop does not stop at the first match, since two registers may be tied to one usage. A
    // usage the shader does not declare matches nothing and its value is dropped. The register
    // bound keeps a bad program from writing past V.
    for (const auto& in : program.inputs)
        if (in.usage == usage && in.usage_index == usage_index && in.reg < s.V.size()) s.V[in.reg] = value;
}

bool finite_position(const PcSoftD3D9Device::Vertex& v) {
    return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]) &&
           std::isfinite(v.position[3]);
}

// Every triangle of both draws passes here on its way to the rasteriser. A
// vertex whose position is NaN or infinite (a vertex program dividing by
// zero, a broken caller buffer) would turn the clip and the pixel bounds
// into undefined conversions: the triangle is dropped instead.
void emit_triangle(PcSoftD3D9Device& device, const PcSoftD3D9Device::Vertex& a, const PcSoftD3D9Device::Vertex& b,
                   const PcSoftD3D9Device::Vertex& c, bool direct) {
    if (!finite_position(a) || !finite_position(b) || !finite_position(c)) return;
    // Direct is for vertices already in screen space: they skip the clip in triangle() and go to
    // raster() as they are.
    if (!direct) {
        device.triangle(a, b, c);
        return;
    }
    // raster() takes one contiguous array, while the three references may point to separate
    // places.
    const PcSoftD3D9Device::Vertex three[3] = {a, b, c};
    device.raster(three, 3);
}

// The same for the segments of a line list.
void emit_segment(PcSoftD3D9Device& device, const PcSoftD3D9Device::Vertex& a, const PcSoftD3D9Device::Vertex& b,
                  bool direct) {
    if (!finite_position(a) || !finite_position(b)) return;
    if (direct)
        device.raster_segment(a, b);
    else
        device.segment(a, b);
}

// Where each field of a user-pointer vertex lies, worked out from the format word. Offset 0 can
// stand for absent because the position always occupies the start of the vertex.
struct FvfLayout {
    bool valid_position = false;
    bool rhw = false;
    std::uint32_t normal = 0, diffuse = 0, specular = 0;  // byte offsets; 0 when absent
    std::uint32_t sets = 0;
    // Only the first "sets" entries of these two arrays have been filled; the rest stay zero.
    std::array<std::uint32_t, 8> set_offset{};
    std::array<std::uint32_t, 8> set_floats{};
    std::uint32_t size = 0;
};

FvfLayout layout_of(std::uint32_t fvf) {
    FvfLayout l;
    // The mask also takes in bit 0x4000, so a four-component position (0x4002) is not mistaken for
    // the plain XYZ form, 2.
    const std::uint32_t position = fvf & 0x400E;
    l.valid_position = position == 2 || position == 4;
    l.rhw = position == 4;
    // The fields follow one another in a fixed order, so each test must come in this order and
    // move "at" on. Format 0x144 has a 16-byte position, diffuse at 16, and one set of two floats
    // at 20, which makes 28 bytes in all.
    std::uint32_t at = l.rhw ? 16 : 12;
    if (fvf & 0x10) l.normal = at, at += 12;
    // A point size takes up four bytes; it is stepped over so that the later offsets are right,
    // and its value is not used.
    if (fvf & 0x20) at += 4;
    if (fvf & 0x40) l.diffuse = at, at += 4;
    if (fvf & 0x80) l.specular = at, at += 4;
    // The count field can hold up to 15, but the arrays here and the vertex have room for 8 sets.
    l.sets = std::min<std::uint32_t>((fvf >> 8) & 0xF, 8);
    for (std::uint32_t k = 0; k < l.sets; ++k) {
        // Each set has a two-bit code from bit 16 upwards, and the code is not the float count: 0
        // means 2 floats, 1 means 3, 2 means 4 and 3 means 1. With 0x10200, set 0 has code 1 and
        // three floats, and set 1 has code 0 and two.
        static constexpr std::uint32_t floats[4] = {2, 3, 4, 1};
        l.set_offset[k] = at;
        l.set_floats[k] = floats[(fvf >> (16 + 2 * k)) & 3];
        at += 4 * l.set_floats[k];
    }
    l.size = at;
    return l;
}

// Components the vertex does not supply read as 0, 0 and 1 for y, z and w. The count must be at
// most 4.
V4 set_value(const std::uint8_t* p, std::uint32_t floats) {
    float f[4] = {0, 0, 0, 1};
    for (std::uint32_t i = 0; i < floats; ++i) f[i] = float_at(p + 4 * i);
    return {f[0], f[1], f[2], f[3]};
}

}  // namespace

std::uint32_t PcSoftD3D9Device::draw_serial() { return g_draw_serial; }

// This overload shades with the constants currently set on the device; the other lets the caller
// supply them.
bool PcSoftD3D9Device::shade_vertex(std::uint32_t index, std::int32_t base, Vertex& out) {
    return shade_vertex(index, base, vs_constants_, out);
}

// Fetches one vertex through the declaration, runs the vertex shader and fills out. False means
// that the declaration, the shader or a stream's buffer is not live, or that an element lies
// outside its buffer; out is then left untouched.
bool PcSoftD3D9Device::shade_vertex(std::uint32_t index, std::int32_t base, const pc_shader::VsConstants& constants,
                                    Vertex& out) {
    const Object* declaration = live(declaration_);
    const Object* shader = live(vertex_shader_);
    if (declaration == nullptr || shader == nullptr || shader->kind != kVertexShader) return false;
    const PcShaderProgram& program = shader->program;

    pc_shader::VsState s(constants);
    reset_inputs(s);
    // The element list ends at the entry whose stream is 0xFF, the end marker of a vertex
    // declaration.
    for (const PcVertexElement& e : declaration->elements) {
        if (e.stream == 0xFF) break;
        const PcStreamSource& stream = streams_.at(e.stream);  // a stream above 3 is the caller's error
        const Object* buffer = live(stream.buffer);
        if (buffer == nullptr) return false;
        // 128 bits: (index + base) x stride cannot wrap for any 32-bit inputs.
        const __int128 address = (static_cast<__int128>(index) + base) * stream.stride + stream.offset + e.offset;
        // Types 0 to 3 are one to four floats, so type 2 needs 12 bytes; the other types are taken
        // as 4 bytes. With stride 32, element offset 12 and vertex 15, the address is 492 and the
        // buffer must hold at least 504 bytes.
        const std::uint32_t need = e.type <= 3 ? 4u * (e.type + 1u) : 4u;
        // A negative base is allowed as long as the sum does not fall before the buffer. The test
        // comes before the pointer is formed, as the indices come from the application.
        if (address < 0 || address + need > static_cast<__int128>(buffer->bytes.size())) return false;
        const std::uint8_t* p = buffer->bytes.data() + static_cast<std::size_t>(address);
        V4 value{0, 0, 0, 1};
        switch (e.type) {
            case 0:
            case 1:
            case 2:
            case 3: value = set_value(p, e.type + 1u); break;
            case 4: value = colour_of(p); break;
            case 5:
                // These bytes keep their whole values 0 to 255 in memory order, unlike the colour
                // type, which is scaled to 0..1 and has red and blue exchanged.
                value = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                         static_cast<float>(p[3])};
                break;
            default: break;
        }
        feed(program, s, e.usage, e.usage_index, value);
    }
    pc_shader_run_vs(program, s);
    out = Vertex{};
    take_outputs(s, out);
    return true;
}

// Returns 0 when the draw went through and also when it was suppressed or filtered out, and 1 when
// it was refused. The min_index and vertex_count arguments go into the draw hash and do not limit
// the indices. If a vertex fails midway, the triangles before it stay drawn.
std::uint32_t PcSoftD3D9Device::draw_indexed_primitive(std::uint32_t type, std::int32_t base_vertex,
                                                       std::uint32_t min_index, std::uint32_t vertex_count,
                                                       std::uint32_t start_index, std::uint32_t primitive_count) {
    const Object* indices = live(index_buffer_);
    if (indices == nullptr) return 1;
    const Object* ps = live(pixel_shader_);
    // raster() reads this pointer for each polygon, so it has to be set before the first triangle
    // is emitted. Null selects the fixed-function stages.
    pixel_program_ = ps != nullptr && ps->kind == kPixelShader ? &ps->program : nullptr;

    // Counted in 64 bits, because three times a large primitive count does not fit in 32. A strip
    // of n triangles uses n + 2 indices.
    std::uint64_t index_count = 0;
    if (type == kPcTriangleList)
        index_count = std::uint64_t{primitive_count} * 3;
    else if (type == kPcTriangleStrip)
        index_count = std::uint64_t{primitive_count} + 2;
    else
        return 1;
    // Indices are 16 bits wide. A list of 2 triangles from index 6 reads up to index 12, so the
    // buffer must hold 24 bytes. This one test covers all index reads in the loop below.
    if (indices->bytes.size() < (index_count + start_index) * 2) return 1;

    note_dip_state(primitive_count);
    // Hashing comes before the suppress test, so a run with drawing switched off still produces
    // the hash. The tag 1 keeps these draws apart from user-pointer draws, which use 2.
    if (draw_hash_enabled != 0) {
        const std::uint32_t words[6] = {type, static_cast<std::uint32_t>(base_vertex), min_index, vertex_count,
                                        start_index, primitive_count};
        hash_draw(1, words, 6);
    }
    if (suppress_draws != 0) return 0;
    // The scratch buffers must be made before the size test below, which would otherwise refuse a
    // draw that has no depth-stencil surface.
    if (depth_stencil_ == 0) hold_no_depth_surface();
    // The rasteriser uses one pixel index for colour, depth and stencil, with the target's width
    // as the row length, so the sizes must match exactly and not merely be large enough.
    if (depth_.size() != std::uint64_t{target_width_} * target_height_ || stencil_.size() != depth_.size()) {
        errors_.emplace_back("draw with the depth surface smaller than the render target");
        return 1;
    }

    // These counters run on from draw to draw; the statistics line prints the difference from
    // these starting values.
    const std::uint64_t triangles_before = triangles_, shaded_before = shaded_pixels_,
                        rejected_before = depth_rejected_;
    const std::uint32_t serial = ++g_draw_serial;
    if (!draw_filter().passes(serial)) return 0;

    const bool stats = drawstats_on();
    // The bounds start inside out, so the first corner with a positive w replaces them.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    std::uint32_t behind = 0;

    // A slot belongs to this draw when it carries this draw's stamp, so
    // nothing is cleared between draws and no draw sees another's vertices.
    index_slots_.resize(65536, 0);
    index_vertices_.clear();
    // A slot holds the stamp in its upper 44 bits and a one-based position in index_vertices_ in
    // the lower 20. The 65536 possible indices fit in 20 bits. In the draw with stamp 3, the first
    // vertex shaded gives 0x300001. Raising the counter first keeps the stamp from being 0, which
    // fresh slots contain.
    const std::uint64_t stamp = ++g_cache_stamp << 20;

    const std::uint8_t* index_bytes = indices->bytes.data();
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < primitive_count; ++i) {
        std::uint64_t at[3];
        if (type == kPcTriangleList) {
            const std::uint64_t j = std::uint64_t{start_index} + 3ull * i;
            at[0] = j, at[1] = j + 1, at[2] = j + 2;
        } else {
            const std::uint64_t j = std::uint64_t{start_index} + i;
            // Odd strip triangles exchange their first two corners, so that all triangles of the
            // strip keep the same winding for culling. From index 0, triangle 0 is 0, 1, 2 and
            // triangle 1 is 2, 1, 3.
            if (i % 2 == 0)
                at[0] = j, at[1] = j + 1, at[2] = j + 2;
            else
                at[0] = j + 1, at[1] = j, at[2] = j + 2;
        }
        // Copies rather than pointers, because push_back below may move index_vertices_ while the
        // triangle is still being gathered.
        Vertex three[3];
        bool made = true;
        for (int k = 0; k < 3 && made; ++k) {
            const std::uint16_t index =
                static_cast<std::uint16_t>(index_bytes[2 * at[k]] | (index_bytes[2 * at[k] + 1] << 8));
            std::uint64_t& slot = index_slots_[index];
            // A different stamp means that this index has not been shaded in this draw. Otherwise
            // the stored vertex is reused, and the shader runs once per distinct index.
            if ((slot & ~0xFFFFFull) != stamp) {
                Vertex v;
                if (!shade_vertex(index, base_vertex, v)) {
                    made = false;
                    break;
                }
                index_vertices_.push_back(v);
                // Taken after the push, so the size is the new vertex's position counted from one;
                // the read below subtracts that one.
                slot = stamp | index_vertices_.size();
            }
            three[k] = index_vertices_[(slot & 0xFFFFFull) - 1];
        }
        if (!made) {
            result = 1;
            break;
        }
        if (stats) {
            // Counted per triangle corner, so a vertex shared by several triangles enters more
            // than once. Corners whose w is not positive are left out of the bounds, as dividing
            // by it would give no usable position.
            for (const Vertex& v : three) {
                const float w = v.position[3];
                if (w > 0.0f) {
                    for (int c = 0; c < 3; ++c) {
                        const float n = v.position[c] / w;
                        low[c] = std::min(low[c], n);
                        high[c] = std::max(high[c], n);
                    }
                } else {
                    ++behind;
                }
            }
        }
        // Shader positions are in clip space, so the triangle takes the path through the clip.
        emit_triangle(*this, three[0], three[1], three[2], false);
    }
    if (result != 0) return result;

    if (stats) {
        const auto& rs = render_states_;
        std::fprintf(stderr,
                     "DRAW#%u vs=%u ps=%u type=%u count=%u tri=%llu px=%llu zrej=%llu zen=%u cull=%u zf=%u zw=%u "
                     "ab=%u at=%u cm=%u ndc=[%.2f,%.2f]x[%.2f,%.2f]z[%.3f,%.3f] w<=0:%u\n",
                     serial, vertex_shader_, pixel_shader_, type, primitive_count,
                     static_cast<unsigned long long>(triangles_ - triangles_before),
                     static_cast<unsigned long long>(shaded_pixels_ - shaded_before),
                     static_cast<unsigned long long>(depth_rejected_ - rejected_before), rs[7], rs[22], rs[23], rs[14],
                     rs[27], rs[15], rs[168], static_cast<double>(low[0]), static_cast<double>(high[0]),
                     static_cast<double>(low[1]), static_cast<double>(high[1]), static_cast<double>(low[2]),
                     static_cast<double>(high[2]), behind);
        // Only draws of 700 primitives or more also list the vertex constants, and constants that
        // are all zero are left out.
        if (primitive_count >= 700) {
            for (std::uint32_t c = 0; c < 96; ++c) {
                const auto& v = vs_constants_[c];
                if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f || v[3] != 0.0f)
                    std::fprintf(stderr, "  c%u=(%.3f %.3f %.3f %.3f)", c, static_cast<double>(v[0]),
                                 static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3]));
            }
            std::fprintf(stderr, "\n");
        }
    }
    return 0;
}

// Returns nothing: a refused draw leaves a message in errors_, while a zero count or a null
// pointer ends quietly. The vertex memory carries no size, so the caller must provide the full
// vertex count times stride bytes.
void PcSoftD3D9Device::draw_primitive_up(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                                         std::uint32_t stride) {
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    if (primitive_count != 0 && bytes != nullptr && draw_hash_enabled != 0) {
        const std::uint32_t words[3] = {type, primitive_count, stride};
        hash_draw(2, words, 3);
        // The hash also counts vertices for types that are refused further down, since it records
        // what was asked for. A strip of 2 with stride 28 has 4 vertices, so 112 bytes or 28 words
        // are hashed. An unknown type adds no vertex data.
        const std::uint64_t n = type == kPcTriangleList                                 ? 3ull * primitive_count
                                : type == kPcTriangleStrip || type == kPcTriangleFan ? primitive_count + 2ull
                                : type == kLineList                                  ? 2ull * primitive_count
                                : type == 1                                          ? primitive_count
                                : type == 3                                          ? primitive_count + 1ull
                                                                                     : 0;
        const std::uint64_t data_bytes = n * stride;
        std::uint64_t h = draw_hash_;
        // Mixes in whole 32-bit words; up to three bytes left at the end are not part of the hash.
        for (std::uint64_t w = 0; w + 4 <= data_bytes; w += 4) {
            std::uint32_t word;
            std::memcpy(&word, bytes + w, 4);
            h = (h ^ word) * kFnvPrime;
        }
        draw_hash_ = h;
        const std::int64_t dump = up_dump_frame();
        // The value printed is the running hash up to and including this draw, since h started
        // from draw_hash_.
        if (dump >= 0 && dump == static_cast<std::int64_t>(dump_frame))
            std::fprintf(stderr, "dh up fvf=%x data_hash=%016llx\n", fvf_, static_cast<unsigned long long>(h));
    }
    if (primitive_count == 0 || bytes == nullptr || suppress_draws != 0) return;
    if (depth_stencil_ == 0) hold_no_depth_surface();
    if (depth_.size() != std::uint64_t{target_width_} * target_height_ || stencil_.size() != depth_.size()) {
        errors_.emplace_back("draw with the depth surface smaller than the render target");
        return;
    }
    const FvfLayout layout = layout_of(fvf_);
    if (!layout.valid_position) {
        errors_.emplace_back("draw_primitive_up: only XYZRHW / XYZ FVFs are supported");
        return;
    }
    if (type != kPcTriangleList && type != kPcTriangleStrip && type != kPcTriangleFan && type != kLineList) {
        errors_.emplace_back("draw_primitive_up: unsupported primitive type");
        return;
    }
    // A larger stride is accepted and the extra bytes of each vertex are passed over. A smaller
    // one would make the fields of one vertex run into the next and past the end of the data.
    if (stride < layout.size) {
        errors_.emplace_back("draw_primitive_up: stride smaller than the FVF vertex");
        return;
    }

    const std::uint64_t vertex_count = type == kPcTriangleList ? 3ull * primitive_count
                                       : type == kLineList     ? 2ull * primitive_count
                                                               : std::uint64_t{primitive_count} + 2;
    const PcMatrix wvp = transform_wvp();
    const Object* vs = live(vertex_shader_);
    // Vertices with a screen-space position bypass the vertex shader even when one is bound.
    const bool shaded = !layout.rhw && vs != nullptr && vs->kind == kVertexShader;

    up_vertices_.resize(static_cast<std::size_t>(vertex_count));
    for (std::uint64_t i = 0; i < vertex_count; ++i) {
        const std::uint8_t* p = bytes + i * stride;
        Vertex& v = up_vertices_[static_cast<std::size_t>(i)];
        // The array keeps its elements between calls, so each is reset first; otherwise specular
        // or texture sets of an earlier draw would show through where this format has none.
        v = Vertex{};
        const float x = float_at(p), y = float_at(p + 4), z = float_at(p + 8);
        if (shaded) {
            const PcShaderProgram& program = vs->program;
            pc_shader::VsState s(vs_constants_);
            reset_inputs(s);
            // The usage numbers are those of a vertex declaration: 0 position, 3 normal, 5 texture
            // coordinate and 10 colour, where colour index 0 is diffuse and 1 is specular. The one
            // shader can thus serve both draws.
            feed(program, s, 0, 0, {x, y, z, 1.0f});
            if (layout.normal != 0)
                feed(program, s, 3, 0,
                     {float_at(p + layout.normal), float_at(p + layout.normal + 4), float_at(p + layout.normal + 8),
                      1.0f});
            if (layout.diffuse != 0) feed(program, s, 10, 0, colour_of(p + layout.diffuse));
            if (layout.specular != 0) feed(program, s, 10, 1, colour_of(p + layout.specular));
            for (std::uint32_t k = 0; k < layout.sets; ++k)
                feed(program, s, 5, static_cast<std::uint8_t>(k), set_value(p + layout.set_offset[k], layout.set_floats[k]));
            pc_shader_run_vs(program, s);
            take_outputs(s, v);
            continue;
        }
        if (layout.rhw) {
            v.position[0] = x, v.position[1] = y, v.position[2] = z, v.position[3] = float_at(p + 12);
        } else {
            // The position is a row vector with w = 1 times the matrix, so elements 12 to 15 are
            // the translation. With an identity matrix, (2, 3, 4) becomes (2, 3, 4, 1).
            const auto& m = wvp;
            for (int c = 0; c < 4; ++c)
                v.position[c] = x * m[static_cast<std::size_t>(c)] + y * m[static_cast<std::size_t>(4 + c)] +
                                z * m[static_cast<std::size_t>(8 + c)] + m[static_cast<std::size_t>(12 + c)];
        }
        // A format without a diffuse colour draws with opaque white.
        if (layout.diffuse != 0)
            put(v.diffuse, colour_of(p + layout.diffuse));
        else
            v.diffuse[0] = v.diffuse[1] = v.diffuse[2] = v.diffuse[3] = 1.0f;
        // The alpha of the specular colour carries the vertex's fog value, so it moves to fog and
        // the specular alpha becomes 0. Without a specular colour, fog is 1.
        if (layout.specular != 0) {
            const V4 s = colour_of(p + layout.specular);
            v.specular[0] = s.x, v.specular[1] = s.y, v.specular[2] = s.z, v.specular[3] = 0.0f;
            v.fog = s.w;
        } else {
            v.fog = 1.0f;
        }
        for (std::uint32_t k = 0; k < layout.sets; ++k)
            put(v.tex[k], set_value(p + layout.set_offset[k], layout.set_floats[k]));
    }

    const Object* ps = live(pixel_shader_);
    pixel_program_ = ps != nullptr && ps->kind == kPixelShader ? &ps->program : nullptr;
    // Tells raster() and raster_segment() to take positions as screen coordinates. It must return
    // to 0 on each way out from here, or the next indexed draw's clip-space vertices would be
    // taken for screen positions.
    pretransformed_ = layout.rhw ? 1 : 0;

    // Format 0x44 is a screen-space position with a diffuse colour and no texture coordinates; the
    // state of just those draws is listed.
    if (shadow_debug_on() && fvf_ == 0x44) {
        std::fprintf(stderr, "[up44] ps=%u vs=%u type=%u count=%u rs:", pixel_shader_, vertex_shader_, type,
                     primitive_count);
        static constexpr std::uint32_t listed[] = {7, 14, 15, 19, 20, 22, 24, 25, 27, 52, 53, 54, 55, 56, 57, 58, 59, 168};
        for (std::uint32_t r : listed) std::fprintf(stderr, " %u=%x", r, render_states_[r]);
        std::fprintf(stderr, " tss0:");
        for (std::uint32_t t = 1; t <= 6; ++t) std::fprintf(stderr, " %x", stage_states_[0][t]);
        std::fprintf(stderr, " tex0=%u\n", textures_[0]);
    }

    if (type == kLineList) {
        for (std::uint32_t j = 0; j < primitive_count; ++j) {
            const Vertex& va = up_vertices_[2ull * j];
            const Vertex& vb = up_vertices_[2ull * j + 1];
            // Screen-space segments skip the clip, so a w that is not positive has to be rejected
            // here. The comparison also fails for NaN.
            if (!layout.rhw)
                emit_segment(*this, va, vb, false);
            else if (va.position[3] > 0.0f && vb.position[3] > 0.0f)
                emit_segment(*this, va, vb, true);
        }
        pretransformed_ = 0;
        return;
    }
    for (std::uint32_t j = 0; j < primitive_count; ++j) {
        // A strip exchanges the first two corners of odd triangles, as in the indexed draw; a fan
        // keeps vertex 0 in all of them. For j = 1 the strip gives 2, 1, 3 and the fan 0, 2, 3.
        std::size_t a, b, c;
        if (type == kPcTriangleList)
            a = 3ull * j, b = a + 1, c = a + 2;
        else if (type == kPcTriangleStrip)
            a = j % 2 == 0 ? j : j + 1ull, b = j % 2 == 0 ? j + 1ull : j, c = j + 2ull;
        else
            a = 0, b = j + 1ull, c = j + 2ull;
        const Vertex& va = up_vertices_[a];
        const Vertex& vb = up_vertices_[b];
        const Vertex& vc = up_vertices_[c];
        // One corner with a w that is not positive drops the whole triangle, because there is no
        // clip on this path to cut that part away.
        if (layout.rhw) {
            if (va.position[3] > 0.0f && vb.position[3] > 0.0f && vc.position[3] > 0.0f)
                emit_triangle(*this, va, vb, vc, true);
        } else {
            emit_triangle(*this, va, vb, vc, false);
        }
    }
    pretransformed_ = 0;
}

}  // namespace velora::platform
