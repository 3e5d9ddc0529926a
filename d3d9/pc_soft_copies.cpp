// The software device's whole-surface copy, its back buffer and its draw
// from stream 0 without indices.
#include <algorithm>
#include <cstring>

#include "d3d9/pc_soft_device.h"

namespace velora::platform {

// Finds the pixels and size behind a surface number. The result points into the device's own
// storage, so it must not be kept once that storage may be resized. On null the width and height
// are not written.
std::vector<std::uint8_t>* PcSoftD3D9Device::colour_pixels(std::uint32_t surface, std::uint32_t& width,
                                                           std::uint32_t& height) {
    // This test has to come first: while the own back buffer is the bound target, its pixels are
    // taken from colour_ and not from stored_colour_.
    if (surface == colour_target_) {
        width = target_width_, height = target_height_;
        return &colour_;
    }
    if (surface == kOwnColour) {
        width = own_width_, height = own_height_;
        return &stored_colour_;
    }
    const Object* s = live(surface);
    if (s == nullptr || s->kind != kSurface || s->parent == 0) return nullptr;
    Object* parent = live(s->parent);
    // A surface has no pixels of its own but names a face and level of its parent, which may be
    // gone or have fewer of them.
    if (parent == nullptr || s->face >= parent->rgba.size() || s->level >= parent->rgba[s->face].size())
        return nullptr;
    width = s->width, height = s->height;
    return &parent->rgba[s->face][s->level];
}

std::uint32_t PcSoftD3D9Device::get_back_buffer() {
    // Each call adds a reference, which the caller has to release.
    add_ref(kOwnColour);
    return kOwnColour;
}

// Returns 0 on success and 1 on refusal, with the cause added to errors_.
std::uint32_t PcSoftD3D9Device::stretch_rect(std::uint32_t source, std::uint32_t destination, std::uint32_t filter) {
    std::uint32_t sw = 0, sh = 0, dw = 0, dh = 0;
    const std::vector<std::uint8_t>* from = colour_pixels(source, sw, sh);
    std::vector<std::uint8_t>* to = colour_pixels(destination, dw, dh);
    if (from == nullptr || to == nullptr || (filter != 0 && filter != 2)) {
        errors_.emplace_back("StretchRect: not two colour surfaces, or a filter other than none and linear");
        return 1;
    }
    // The products are taken in 64 bits so that large sizes cannot wrap and pass the check. A
    // pixel has four bytes.
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || from->size() < 4ull * sw * sh || to->size() < 4ull * dw * dh) {
        errors_.emplace_back("StretchRect: a surface without its pixels");
        return 1;
    }
    // Tested after the checks, so a bad call is still reported while draws are suppressed.
    if (suppress_draws != 0) return 0;
    // Also keeps memcpy below from being given the same memory twice, which it does not allow.
    if (source == destination) return 0;
    const std::uint8_t* src = from->data();
    std::uint8_t* dst = to->data();
    if (sw == dw && sh == dh) {
        std::memcpy(dst, src, 4ull * sw * sh);
        return 0;
    }
    // Pixel centres map onto pixel centres; nearest takes the texel under
    // the centre, linear blends the four around it with weights in 1/256,
    // clamped at the edges. Positions step in 16.16 fixed point.
    const std::uint64_t step_x = (std::uint64_t{sw} << 16) / dw, step_y = (std::uint64_t{sh} << 16) / dh;
    const std::int64_t last_x = std::int64_t{sw} - 1, last_y = std::int64_t{sh} - 1;
    for (std::uint32_t y = 0; y < dh; ++y) {
        // v - 0.5 in 16.16, where v is the centre's source row.
        const std::int64_t fv = static_cast<std::int64_t>(((2 * std::uint64_t{y} + 1) * step_y) >> 1) - 0x8000;
        std::uint8_t* out = dst + 4ull * std::uint64_t{y} * dw;
        if (filter == 0) {
            const std::uint64_t ty = std::min<std::uint64_t>((fv + 0x8000) >> 16, sh - 1);
            for (std::uint32_t x = 0; x < dw; ++x, out += 4) {
                const std::uint64_t u = ((2 * std::uint64_t{x} + 1) * step_x) >> 1;
                const std::uint64_t tx = std::min<std::uint64_t>(u >> 16, sw - 1);
                std::memcpy(out, src + 4ull * (ty * sw + tx), 4);
            }
            continue;
        }
        // When enlarging, the first centres lie before texel 0. From 2 to 4 rows, row 0 gives fv =
        // -0x4000, so y0f is -1 and ay is 192; both rows clamp to 0 and the edge is repeated.
        const std::int64_t y0f = fv >> 16;  // floor, also below 0
        const std::uint32_t ay = static_cast<std::uint32_t>((fv - (y0f << 16)) >> 8);
        const std::uint64_t y0 = static_cast<std::uint64_t>(std::clamp<std::int64_t>(y0f, 0, last_y));
        const std::uint64_t y1 = static_cast<std::uint64_t>(std::clamp<std::int64_t>(y0f + 1, 0, last_y));
        const std::uint8_t* row0 = src + 4ull * y0 * sw;
        const std::uint8_t* row1 = src + 4ull * y1 * sw;
        for (std::uint32_t x = 0; x < dw; ++x, out += 4) {
            const std::int64_t fu = static_cast<std::int64_t>(((2 * std::uint64_t{x} + 1) * step_x) >> 1) - 0x8000;
            const std::int64_t x0f = fu >> 16;
            const std::uint32_t ax = static_cast<std::uint32_t>((fu - (x0f << 16)) >> 8);
            const std::uint64_t x0 = static_cast<std::uint64_t>(std::clamp<std::int64_t>(x0f, 0, last_x));
            const std::uint64_t x1 = static_cast<std::uint64_t>(std::clamp<std::int64_t>(x0f + 1, 0, last_x));
            const std::uint8_t *p00 = row0 + 4 * x0, *p10 = row0 + 4 * x1, *p01 = row1 + 4 * x0, *p11 = row1 + 4 * x1;
            for (int c = 0; c < 4; ++c) {
                const std::uint32_t top = p00[c] * (256 - ax) + p10[c] * ax;
                const std::uint32_t bottom = p01[c] * (256 - ax) + p11[c] * ax;
                // The four weights add up to 65536, and 32768 rounds to nearest. The largest sum,
                // 255 * 65536 + 32768, fits in 32 bits and gives 255 again.
                out[c] = static_cast<std::uint8_t>((top * (256 - ay) + bottom * ay + 32768) >> 16);
            }
        }
    }
    return 0;
}

std::uint32_t PcSoftD3D9Device::draw_primitive(std::uint32_t type, std::uint32_t start, std::uint32_t count) {
    const PcStreamSource& stream = streams_[0];
    const Object* buffer = live(stream.buffer);
    // The number of vertices the primitives use; 0 marks a type this draw refuses.
    const std::uint64_t vertices = type == kPcTriangleList                                 ? 3ull * count
                                   : type == kPcTriangleStrip || type == kPcTriangleFan ? count + 2ull
                                   : type == 2 /* line list */                       ? 2ull * count
                                                                                        : 0;
    if (buffer == nullptr || buffer->kind != kBuffer || stream.stride == 0 || vertices == 0) {
        errors_.emplace_back("DrawPrimitive: no vertex buffer on stream 0, or a primitive type it does not draw");
        return 1;
    }
    if (count == 0) return 0;
    // Computed in 64 bits, as start times stride can exceed 32.
    const std::uint64_t first = std::uint64_t{stream.offset} + std::uint64_t{start} * stream.stride;
    // The last vertex must fit with its full stride. Two listed triangles from vertex 1 with
    // stride 16 start at byte 16 and need 16 + 5 * 16 + 16 = 112 bytes. vertices is not 0 here, so
    // the subtraction cannot wrap.
    if (first + (vertices - 1) * stream.stride + stream.stride > buffer->bytes.size()) {
        errors_.emplace_back("DrawPrimitive: vertices beyond the end of the stream's buffer");
        return 1;
    }
    draw_primitive_up(type, count, buffer->bytes.data() + first, stream.stride);
    return 0;
}

}  // namespace velora::platform
