// The three ways geometry reaches the executor device: indexed draws (the
// vertex program run by the executor, or on this thread through a vertex
// cache), draws from caller memory (point lists widened into quads here)
// and the software path's clipped polygons and segments, all handed on to
// `flush` in clip space.
#include "mac/metal_d3d9_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velora::mac {

namespace {

using platform::PcMatrix;
using platform::PcVertexElement;
using Vertex = platform::PcSoftD3D9Device::Vertex;

constexpr std::uint32_t kPointList = 1;
constexpr std::uint32_t kPointFvf = 0x42;  // position xyz and a colour word
constexpr std::uint32_t kVertexShaderKind = platform::PcSoftD3D9Device::kVertexShader;
constexpr std::size_t kCacheEntries = 65536;
// A vertex program the executor runs takes at most this many blob ids
// (its function constants hold 32 entries).
constexpr std::size_t kGpuProgramIds = 32;

float float_of(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

// A zero word counts as unset. A state deliberately set to 0.0 has the same bits and gets the
// default too.
float word_or(std::uint32_t word, float otherwise) { return word == 0 ? otherwise : float_of(word); }

// Reads low byte first: bytes 0x34, 0x12 give 0x1234. `at` counts indices, not bytes, and the
// caller must have checked it against the buffer's size.
std::uint16_t index_at(const std::uint8_t* bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[2 * at] | (bytes[2 * at + 1] << 8));
}

// Bytes one declaration element reads: float1 to float4, then the
// four-byte types.
std::uint32_t element_size(std::uint8_t type) { return type <= 3 ? 4u * (type + 1u) : 4u; }

// The executor takes vertex program inputs of these types only.
bool gpu_declaration(const std::vector<PcVertexElement>& elements) {
    // Walks the whole list, passing over elements of stream 0xFF. Types 0 to 5 pass, the same
    // range `flush` accepts for the vertex descriptor; anything else sends the draw down the
    // processor path.
    for (const PcVertexElement& e : elements)
        if (e.stream != 0xFF && e.type >= 6) return false;
    return true;
}

// (x, y, z, 1) x m, each product and sum rounded in turn.
void transform_point(float x, float y, float z, const PcMatrix& m, float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = x * m[static_cast<std::size_t>(c)] + y * m[static_cast<std::size_t>(4 + c)] +
                 z * m[static_cast<std::size_t>(8 + c)] + m[static_cast<std::size_t>(12 + c)];
}

// Moves a vertex of the software path onto the executor's clip space, its
// pixel centres (Direct3D 9's at integers) onto the executor's at
// half-integers. `screen`: the vertex holds screen x, y, depth and 1/w.
Vertex pending_vertex(const Vertex& v, const std::array<float, 6>& viewport, bool screen) {
    const float vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    Vertex out = v;
    if (screen) {
        // The stored fourth component is 1/w, so w is recovered first and multiplied into x, y and
        // depth; the executor's divide then takes it out again. With a 640-wide viewport at 0, x =
        // 0 maps to 2 * 0.5 / 640 - 1 = -0.9984, the centre of the first pixel. The y axis flips,
        // as screen y grows downwards.
        const float w = 1.0f / v.position[3];
        const float x = 2.0f * (v.position[0] + 0.5f - vx) / vw - 1.0f;
        const float y = 1.0f - 2.0f * (v.position[1] + 0.5f - vy) / vh;
        out.position[0] = x * w;
        out.position[1] = y * w;
        out.position[2] = v.position[2] * w;
        out.position[3] = w;
    } else {
        // Clip space is 2w wide over vw pixels, so w / vw is half a pixel. y takes the opposite
        // sign because clip y grows upwards.
        const float w = v.position[3];
        out.position[0] = v.position[0] + w / vw;
        out.position[1] = v.position[1] - w / vh;
    }
    return out;
}

}  // namespace

// Splits the polygon into a fan around vertex 0: five vertices give (0,1,2), (0,2,3), (0,3,4).
// Appends to `pending` without drawing, so several calls can build up one `flush`.
void MetalD3D9Device::raster(const Vertex* vertices, std::size_t count) {
    if (vertices == nullptr || count < 3) return;
    // One flag serves the whole batch, and `flush` reads it to choose the 4:3 placement, so
    // polygons and segments of one batch must agree on it.
    pending_pretransformed = pretransformed_;
    const bool screen = pretransformed_ != 0;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        pending.push_back(pending_vertex(vertices[0], viewport_f_, screen));
        pending.push_back(pending_vertex(vertices[i], viewport_f_, screen));
        pending.push_back(pending_vertex(vertices[i + 1], viewport_f_, screen));
        ++triangles_;
    }
}

// Line lists (the particles' lines) reach the software path's segment
// hand-over already clipped; they are kept for `flush` to draw as lines
// under the same states as triangles.
void MetalD3D9Device::raster_segment(const Vertex& a, const Vertex& b) {
    pending_pretransformed = pretransformed_;
    pending_lines.push_back(pending_vertex(a, viewport_f_, pretransformed_ != 0));
    pending_lines.push_back(pending_vertex(b, viewport_f_, pretransformed_ != 0));
}

bool MetalD3D9Device::shade_cached_vertex(std::uint32_t index, std::int32_t base_vertex,
                                          const platform::pc_shader::VsConstants& constants, Vertex& out) {
    return shade_vertex(index, base_vertex, constants, out);
}

// Returns 0 when drawn or suppressed and 1 when refused. `min_index` and `vertex_count` feed the
// hash only; the executor path finds its vertex range from the indices themselves.
std::uint32_t MetalD3D9Device::draw_indexed_primitive(std::uint32_t type, std::int32_t base_vertex,
                                                      std::uint32_t min_index, std::uint32_t vertex_count,
                                                      std::uint32_t start_index, std::uint32_t count) {
    pending.clear();
    pending_lines.clear();
    const Object* indices = live(index_buffer_);
    if (indices == nullptr) return 1;
    std::uint64_t m = 0;
    if (type == platform::kPcTriangleStrip)
        m = std::uint64_t{count} + 2;
    else if (type == platform::kPcTriangleList)
        m = std::uint64_t{count} * 3;
    if (m == 0) return 1;
    // Indices are two bytes each, and the sum is done in 64 bits so that a large start or count
    // cannot wrap past the check.
    if (indices->bytes.size() < (m + start_index) * 2) return 1;

    note_dip_state(count);
    // The same chain as the software device's, so runs on either compare.
    if (draw_hash_enabled != 0) {
        const std::uint32_t words[6] = {type, static_cast<std::uint32_t>(base_vertex), min_index, vertex_count,
                                        start_index, count};
        hash_draw(1, words, 6);
    }
    if (suppress_draws != 0) return 0;
    if (depth_.size() != std::uint64_t{target_width_} * target_height_ || stencil_.size() != depth_.size()) {
        errors_.emplace_back("draw with the depth surface smaller than the render target");
        return 1;
    }
    const Object* declaration = live(declaration_);
    const Object* shader = live(vertex_shader_);
    if (declaration == nullptr || shader == nullptr || shader->kind != kVertexShaderKind) return 1;

    const std::uint8_t* index_bytes = indices->bytes.data();
    const bool gpu = shader->program.chain.size() <= kGpuProgramIds && std::getenv("VLR_MAC_CPU_VERTEX") == nullptr &&
                     gpu_declaration(declaration->elements);
    if (gpu) {
        std::uint16_t least = 0xFFFF, greatest = 0;
        for (std::uint64_t k = 0; k < m; ++k) {
            const std::uint16_t index = index_at(index_bytes, start_index + k);
            least = std::min(least, index);
            greatest = std::max(greatest, index);
        }
        if (std::int64_t{least} + base_vertex < 0) return 1;
        for (const PcVertexElement& e : declaration->elements) {
            if (e.stream == 0xFF) break;
            if (e.stream > 3) return 1;
            const platform::PcStreamSource& stream = streams_[e.stream];
            const Object* buffer = stream.buffer != 0 ? live(stream.buffer) : nullptr;
            if (buffer == nullptr) return 1;
            // End of the last bytes read for this element: greatest 99, base 0, stride 32, stream
            // offset 0, element offset 12 and type 2 (12 bytes) need 99 * 32 + 12 + 12 = 3192
            // bytes. Checking the greatest vertex covers the lower ones. The 128-bit arithmetic
            // keeps the product from overflowing.
            const __int128 end = (static_cast<__int128>(greatest) + base_vertex) * stream.stride + stream.offset +
                                 e.offset + element_size(e.type);
            if (static_cast<__int128>(buffer->bytes.size()) < end) return 1;
        }
        // `flush` takes no arguments, so the draw is handed over in these fields. `native_draw`
        // has to return to 0 on the throwing path as well, or a later `flush` of processor-shaded
        // vertices would be encoded as this indexed draw.
        native_draw = 1;
        native_primitive = type;
        native_start_index = start_index;
        native_index_count = static_cast<std::uint32_t>(m);
        native_base_vertex = base_vertex;
        triangles_ += count;
        try {
            flush();
        } catch (...) {
            native_draw = 0;
            throw;
        }
        native_draw = 0;
        return 0;
    }

    // The processor path: each distinct index of the draw is shaded once, so
    // a vertex shared by several triangles costs one program run.
    if (vertex_cache.empty()) {
        // One entry per possible 16-bit index, so any index addresses the cache directly, without
        // a bounds check or eviction.
        vertex_cache.assign(kCacheEntries, Vertex{});
        cache_stamps.assign(kCacheEntries, 0);
    }
    // Raising the generation makes earlier stamps stale without touching the 65536 entries. When
    // the counter would wrap to 0, old stamps could match reused numbers, so they are zeroed and
    // counting restarts at 1, which no stamp holds then.
    const std::uint32_t generation = cache_generation;
    cache_generation = generation + 1;
    if (generation == 0xFFFFFFFFu) {
        std::fill(cache_stamps.begin(), cache_stamps.end(), 0u);
        cache_generation = 1;
    }
    const platform::pc_shader::VsConstants constants = vs_constants_;
    pretransformed_ = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t at[3];
        if (type == platform::kPcTriangleStrip) {
            const std::uint64_t e = std::uint64_t{start_index} + i;
            // Odd strip triangles swap their first two indices to keep the winding: from start 0
            // the triangles are (0,1,2), (2,1,3), (2,3,4).
            if (i % 2 == 0)
                at[0] = e, at[1] = e + 1, at[2] = e + 2;
            else
                at[0] = e + 1, at[1] = e, at[2] = e + 2;
        } else {
            const std::uint64_t s = std::uint64_t{start_index} + 3ull * i;
            at[0] = s, at[1] = s + 1, at[2] = s + 2;
        }
        Vertex three[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t index = index_at(index_bytes, at[k]);
            if (cache_stamps[index] != cache_generation) {
                // Shades straight into the cache entry, which is stamped only on success, so
                // whatever a failed run leaves there is not taken as valid.
                if (!shade_cached_vertex(index, base_vertex, constants, vertex_cache[index])) {
                    pending.clear();
                    return 1;
                }
                cache_stamps[index] = cache_generation;
            }
            three[k] = vertex_cache[index];
        }
        raster(three, 3);
    }
    flush();
    return 0;
}

// Point lists become two triangles per point; other types go through the base class, and `flush`
// then draws what that left in the pending lists. Unsupported point layouts and sizes throw.
void MetalD3D9Device::draw_primitive_up(std::uint32_t type, std::uint32_t count, const void* vertices,
                                        std::uint32_t stride) {
    native_draw = 0;
    pending.clear();
    pending_lines.clear();
    if (type != kPointList) {
        PcSoftD3D9Device::draw_primitive_up(type, count, vertices, stride);
        flush();
        return;
    }
    if (count == 0 || vertices == nullptr || suppress_draws != 0) return;
    const Object* shader = live(vertex_shader_);
    if (fvf_ != kPointFvf || stride < 16 || (shader != nullptr && shader->kind == kVertexShaderKind))
        throw std::runtime_error("Unsupported point sprite vertex layout");

    const PcMatrix wvp = transform_wvp();
    const float least = word_or(render_states_[155], 1.0f);
    const float most = word_or(render_states_[166], 64.0f);
    // Keeps `std::clamp` below defined, which needs most >= least, and stops NaN and infinite
    // limits.
    if (!std::isfinite(least) || !std::isfinite(most) || least < 0.0f || most < least)
        throw std::runtime_error("Invalid point sprite size limits");
    const bool scaled = render_states_[157] != 0;
    const PcMatrix world_view = platform::pc_matrix_multiply(world_, view_);
    const float scale_a = float_of(render_states_[158]);
    const float scale_b = float_of(render_states_[159]);
    const float scale_c = float_of(render_states_[160]);
    const float corner = render_states_[156] != 0 ? 1.0f : 0.0f;
    const float vw = viewport_f_[2], vh = viewport_f_[3];

    pretransformed_ = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    for (std::uint32_t p = 0; p < count; ++p) {
        const std::uint8_t* record = bytes + std::uint64_t{p} * stride;
        float xyz[3];
        std::uint32_t colour_word;
        std::memcpy(xyz, record, sizeof xyz);
        std::memcpy(&colour_word, record + 12, sizeof colour_word);
        float clip[4];
        transform_point(xyz[0], xyz[1], xyz[2], wvp, clip);
        // The condition below is a negated conjunction, so NaN in a compared component also skips
        // the point. Since the centre alone is tested, a drawn quad may still reach past the
        // edges.
        const float w = clip[3];
        // A point whose centre lies outside the view volume is not drawn.
        if (!(w > 0.0f && clip[2] >= 0.0f && clip[2] <= w && std::fabs(clip[0]) <= w && std::fabs(clip[1]) <= w))
            continue;

        float size = word_or(render_states_[154], 1.0f);
        if (scaled) {
            float eye[4];
            transform_point(xyz[0], xyz[1], xyz[2], world_view, eye);
            const float d = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
            const float q = scale_a + scale_b * d + scale_c * (d * d);
            // With a = b = 0, c = 1, distance 10, size 2 and height 600 this gives 2 * 600 / 10 =
            // 120 pixels before clamping. A q that is not positive takes the upper limit, avoiding
            // a bad root or divide.
            size = q > 0.0f ? size * vh / std::sqrt(q) : most;
        }
        // `std::clamp` would pass NaN through, so it is refused here; infinity is refused too
        // rather than cut to the limit.
        if (!std::isfinite(size)) throw std::runtime_error("Invalid point sprite size");
        size = std::clamp(size, least, most);

        // Half extents in clip space: 2w spans vw pixels, so at w = 1 a size of 32 in a 640-wide
        // viewport gives 0.05 each way.
        const float hx = w * size / vw;
        const float hy = w * size / vh;
        Vertex base{};
        base.diffuse[0] = static_cast<float>(colour_word >> 16 & 0xFF) / 255.0f;
        base.diffuse[1] = static_cast<float>(colour_word >> 8 & 0xFF) / 255.0f;
        base.diffuse[2] = static_cast<float>(colour_word & 0xFF) / 255.0f;
        base.diffuse[3] = static_cast<float>(colour_word >> 24) / 255.0f;
        base.fog = 1.0f;
        base.position[2] = clip[2];
        base.position[3] = w;
        auto at = [&](float x, float y, float u, float v) {
            Vertex out = base;
            out.position[0] = x;
            out.position[1] = y;
            for (auto& t : out.tex) {
                t[0] = u;
                t[1] = v;
                t[2] = 0.0f;
                t[3] = 1.0f;
            }
            return pending_vertex(out, viewport_f_, false);
        };
        const Vertex top_left = at(clip[0] - hx, clip[1] + hy, 0.0f, 0.0f);
        const Vertex top_right = at(clip[0] + hx, clip[1] + hy, corner, 0.0f);
        const Vertex bottom_left = at(clip[0] - hx, clip[1] - hy, 0.0f, corner);
        const Vertex bottom_right = at(clip[0] + hx, clip[1] - hy, corner, corner);
        pending.insert(pending.end(), {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
        triangles_ += 2;
    }
    pending_pretransformed = 0;

    // Quads face either way once widened: no culling for them.
    const std::uint32_t cull = render_states_[22];
    // `flush` reads culling from the render states, so the state is replaced for this one call and
    // put back on both ways out.
    render_states_[22] = 1;
    try {
        flush();
    } catch (...) {
        render_states_[22] = cull;
        throw;
    }
    render_states_[22] = cull;
}

}  // namespace velora::mac
