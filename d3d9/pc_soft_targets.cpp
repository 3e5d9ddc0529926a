// Render targets, depth-stencil binding, clears and the viewport of the
// software device. Binding exchanges array headers: a level bound as colour
// target lends its pixel array to the device and gets it back, drawn, when
// it is unbound.
#include "d3d9/d3d9_local.h"
#include "d3d9/pc_soft_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velora::platform {

namespace {

using d3d9_local::bits_float;

// Copies the bit pattern, so 1.0f gives 0x3F800000; memcpy avoids reading a float through an
// integer pointer.
std::uint32_t float_bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Truncation toward zero that saturates: below 0 (and NaN) gives 0, 2^32
// and above 0xFFFFFFFF.
std::uint32_t saturate_u32(float f) {
    // Written as a negated comparison because NaN fails every ordered one and so lands here too.
    if (!(f > 0.0f)) return 0;
    // Converting a float outside the target's range is undefined in C++, so this test must come
    // before the cast.
    if (f >= 4294967296.0f) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(f);
}

// Turns a word with alpha in the top byte into r, g, b, a bytes: 0x80FF4000 is stored as FF 40 00
// 80. The buffer must already hold 4 * pixels bytes, as nothing is resized.
void fill_colour(std::vector<std::uint8_t>& buffer, std::uint64_t pixels, std::uint32_t colour) {
    const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 24)};
    for (std::uint64_t i = 0; i < pixels; ++i) std::memcpy(buffer.data() + 4 * i, rgba, 4);
}

}  // namespace

std::uint32_t PcSoftD3D9Device::get_render_target(std::uint32_t index) {
    if (index != 0) return 0;
    // The reference is added for the caller, who has to release it. An index other than 0 returns
    // 0 and adds none.
    add_ref(colour_target_);
    return colour_target_;
}

std::uint32_t PcSoftD3D9Device::get_depth_stencil_surface() {
    add_ref(depth_stencil_);
    return depth_stencil_;
}

// colour_ holds the pixels of whichever target is bound, and stored_colour_ keeps the device's own
// while a texture level is bound. Swapping moves no pixels, but a bound level's own array is then
// only a placeholder and its drawn pixels are in colour_.
void PcSoftD3D9Device::set_render_target(std::uint32_t index, std::uint32_t surface) {
    if (index != 0) {
        errors_.emplace_back("SetRenderTarget: only target 0");
        return;
    }
    if (surface == 0) {
        errors_.emplace_back("SetRenderTarget(0, NULL)");
        return;
    }
    // The pixel array a texture surface stands for, or null.
    auto texels_of = [this](std::uint32_t handle) -> std::vector<std::uint8_t>* {
        const Object* s = live(handle);
        if (s == nullptr || s->kind != kSurface || s->parent == 0) return nullptr;
        Object* parent = live(s->parent);
        if (parent == nullptr || s->face >= parent->rgba.size() || s->level >= parent->rgba[s->face].size())
            return nullptr;
        return &parent->rgba[s->face][s->level];
    };
    // All checks come before the first swap, so a refused surface leaves the target and the
    // viewport as they were.
    if (surface != kOwnColour) {
        const Object* s = live(surface);
        if (s == nullptr || s->kind != kSurface || s->parent == 0) {
            errors_.emplace_back("SetRenderTarget: not a texture surface");
            return;
        }
        if (texels_of(surface) == nullptr) {
            errors_.emplace_back("SetRenderTarget: surface without texels");
            return;
        }
    }
    if (surface != colour_target_) {
        // The new surface is referenced first and the old one released last, once it has its
        // pixels back, so that neither can lose its last reference during the exchange.
        add_ref(surface);
        const std::uint32_t old = colour_target_;
        // The old target must take back its array before the new one lends its own, because
        // colour_ has room for just one.
        if (old == kOwnColour) {
            std::swap(colour_, stored_colour_);
        } else if (std::vector<std::uint8_t>* level = texels_of(old)) {
            std::swap(colour_, *level);
        }
        if (surface == kOwnColour) {
            std::swap(stored_colour_, colour_);
            target_width_ = own_width_;
            target_height_ = own_height_;
        } else {
            std::swap(*texels_of(surface), colour_);
            const Object* s = live(surface);
            target_width_ = s->width;
            target_height_ = s->height;
        }
        colour_target_ = surface;
        release(old);
    }
    // Also runs when the same target is set again: a target of 256 by 128 resets the viewport to
    // 0, 0, 256, 128 with depth 0 to 1.
    viewport_f_ = {0.0f, 0.0f, static_cast<float>(target_width_), static_cast<float>(target_height_), 0.0f, 1.0f};
}

void PcSoftD3D9Device::set_depth_stencil_surface(std::uint32_t surface) {
    if (surface == depth_stencil_) return;
    // Surface 0 is accepted and means no depth surface. Others must have no parent, the opposite
    // of what a colour target needs.
    if (surface != kOwnDepth && surface != 0) {
        Object* s = live(surface);
        if (s == nullptr || s->kind != kSurface || s->parent != 0) {
            errors_.emplace_back("SetDepthStencilSurface: not a depth surface");
            return;
        }
        // Widened before multiplying, since 65536 by 65536 would wrap to 0 in 32 bits.
        const std::uint64_t pixels = std::uint64_t{s->width} * s->height;
        if (s->depth.size() != pixels) {
            // Depth and stencil are created at the first bind, or when the size differs, at depth
            // 1 and stencil 0. Later binds find the earlier contents.
            s->depth.assign(pixels, 1.0f);
            s->stencil.assign(pixels, 0);
        }
    }
    add_ref(surface);
    const std::uint32_t old = depth_stencil_;
    // Depth and stencil are exchanged as a pair, first back to the old surface and then from the
    // new one, as for the colour target.
    if (old == kOwnDepth) {
        std::swap(depth_, stored_depth_);
        std::swap(stencil_, stored_stencil_);
    } else if (Object* o = live(old)) {
        std::swap(depth_, o->depth);
        std::swap(stencil_, o->stencil);
    }
    if (surface == kOwnDepth) {
        std::swap(depth_, stored_depth_);
        std::swap(stencil_, stored_stencil_);
    } else if (Object* s = live(surface)) {
        std::swap(depth_, s->depth);
        std::swap(stencil_, s->stencil);
    }
    depth_stencil_ = surface;
    release(old);
}

void PcSoftD3D9Device::clear(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil) {
    if (suppress_draws) return;
    // Flag bits 1, 2 and 4 select colour, depth and stencil and can be combined. Each selected
    // buffer is filled whole; the viewport is not consulted.
    if (flags & 1) fill_colour(colour_, colour_.size() / 4, colour);
    if (flags & 2) std::fill(depth_.begin(), depth_.end(), depth);
    // Stencil values are one byte, so 0x1FF clears to 0xFF.
    if (flags & 4) std::fill(stencil_.begin(), stencil_.end(), static_cast<std::uint8_t>(stencil));
}

void PcSoftD3D9Device::clear(std::uint32_t colour, float depth) {
    // A depth surface larger than the colour target is bound at times: the
    // pixels beyond the colour buffer are not there to write.
    const std::uint64_t n = std::min<std::uint64_t>(depth_.size(), colour_.size() / 4);
    fill_colour(colour_, n, colour);
    std::fill(depth_.begin(), depth_.begin() + static_cast<std::ptrdiff_t>(n), depth);
}

void PcSoftD3D9Device::get_viewport(std::uint32_t out[6]) {
    // Position and size are kept as floats and cut back to whole numbers here, while the depth
    // range is returned as float bit patterns.
    for (int i = 0; i < 4; ++i) out[i] = saturate_u32(viewport_f_[static_cast<std::size_t>(i)]);
    out[4] = float_bits(viewport_f_[4]);
    out[5] = float_bits(viewport_f_[5]);
}

void PcSoftD3D9Device::set_viewport(const std::uint32_t words[6]) {
    // A float holds whole numbers exactly up to 2^24, so 16777217 would read back as 16777216.
    for (int i = 0; i < 4; ++i) viewport_f_[static_cast<std::size_t>(i)] = static_cast<float>(words[i]);
    viewport_f_[4] = bits_float(words[4]);
    viewport_f_[5] = bits_float(words[5]);
}

void PcSoftD3D9Device::set_viewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                                    float min_depth, float max_depth) {
    viewport_f_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                   static_cast<float>(height), min_depth, max_depth};
}

}  // namespace velora::platform
