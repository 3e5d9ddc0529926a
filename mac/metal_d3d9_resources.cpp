// The Metal mirrors of the software device's resources (buffers, textures,
// depth-stencil surfaces), made on first use and refreshed when the
// software copy changes, and the vertex arenas that processor-shaded
// vertices are copied into for each draw.
#include "mac/metal_d3d9_device.h"

#include "mac/metal_d3d9_impl.h"

#include <algorithm>
#include <cstring>

namespace velora::mac {

using metal::PixelFormat;
using metal::StorageMode;
namespace TextureUsage = metal::TextureUsage;

// The mirror is filled once and then handed back as it is; later pixel changes reach it through
// unlock_rect. A dead handle or one of another kind gives null here, where buffer() and depth()
// raise an error.
std::shared_ptr<metal::Texture> MetalD3D9Device::Impl::texture(std::uint32_t handle) {
    const Object* o = owner->live(handle);
    if (o == nullptr || o->kind != kTexture) return nullptr;
    if (const auto found = textures.find(handle); found != textures.end()) return found->second;
    const auto& faces = o->texture.faces;
    require(!faces.empty() && !faces[0].empty(), "Empty D3D9 texture");

    metal::TextureDescriptor d;
    d.texture_type = o->texture.cube ? metal::TextureType::TypeCube : metal::TextureType::Type2D;
    d.pixel_format = PixelFormat::RGBA8Unorm;
    d.width = faces[0][0].width;
    d.height = faces[0][0].height;
    d.mipmap_level_count = o->texture.level_count;
    d.storage_mode = StorageMode::Shared;
    d.usage = TextureUsage::ShaderRead | TextureUsage::RenderTarget;
    std::shared_ptr<metal::Texture> made = device->new_texture(d);
    require(made != nullptr, "Cannot allocate Metal texture");

    for (std::size_t f = 0; f < o->rgba.size(); ++f) {
        for (std::size_t l = 0; l < o->rgba[f].size(); ++l) {
            const std::vector<std::uint8_t>& bytes = o->rgba[f][l];
            if (bytes.empty()) continue;
            const bool has_record = f < faces.size() && l < faces[f].size();
            const std::uint32_t w = has_record ? faces[f][l].width : 0;
            const std::uint32_t h = has_record ? faces[f][l].height : 0;
            // has_record is tested first, so a level without a record is refused before its zero
            // size is compared. The product is widened to 64 bits to keep it from wrapping; a 256
            // x 128 level must hold 131072 bytes.
            require(has_record && bytes.size() == std::uint64_t{w} * h * 4u, "Invalid RGBA texture level");
            require(made->replace_region(metal::Region{{0, 0}, {w, h}}, static_cast<std::uint32_t>(l),
                                         static_cast<std::uint32_t>(f), bytes.data(), std::size_t{w} * 4u),
                    "Invalid RGBA texture level");
        }
    }
    // Entered in the map only after the levels went up, so a raised error leaves no half-filled
    // mirror for the next call to find.
    textures[handle] = made;
    return made;
}

std::shared_ptr<metal::Buffer> MetalD3D9Device::Impl::buffer(std::uint32_t handle) {
    const Object* o = owner->live(handle);
    require(o != nullptr && o->kind == kBuffer && !o->bytes.empty(), "Invalid Metal geometry buffer");
    std::shared_ptr<metal::Buffer>& mirror = buffers[handle];
    const std::vector<bool>& dirty = owner->dirty_buffers;
    const bool is_dirty = handle < dirty.size() && dirty[handle];
    if (mirror == nullptr || mirror->length() != o->bytes.size() || is_dirty) {
        std::shared_ptr<metal::Buffer> copy = device->new_buffer(o->bytes.data(), o->bytes.size());
        require(copy != nullptr, "Cannot allocate Metal geometry buffer");
        mirror = std::move(copy);
    }
    // The flag is cleared only once the copy exists: when the allocation fails it stays set and
    // the next call tries again.
    if (handle < owner->dirty_buffers.size()) owner->dirty_buffers[handle] = false;
    return mirror;
}

std::shared_ptr<metal::Texture> MetalD3D9Device::Impl::depth(std::uint32_t handle) {
    if (handle == 0) return nullptr;
    if (handle == kOwnDepth) return depth_target;
    if (const auto found = depth_surfaces.find(handle); found != depth_surfaces.end()) return found->second;
    const Object* o = owner->live(handle);
    // Only a surface standing on its own qualifies; one with a parent is a level of a texture and
    // has its mirror in textures.
    require(o != nullptr && o->kind == kSurface && o->parent == 0, "Invalid Metal depth surface");
    metal::TextureDescriptor d;
    d.texture_type = metal::TextureType::Type2D;
    d.pixel_format = PixelFormat::Depth32Float_Stencil8;
    d.width = o->width;
    d.height = o->height;
    d.mipmap_level_count = 1;
    d.storage_mode = StorageMode::Private;
    d.usage = TextureUsage::RenderTarget;
    std::shared_ptr<metal::Texture> made = device->new_texture(d);
    require(made != nullptr, "Cannot allocate depth/stencil texture");
    depth_surfaces[handle] = made;
    return made;
}

std::shared_ptr<metal::Buffer> MetalD3D9Device::Impl::upload_vertices(const void* bytes, std::size_t length,
                                                                      std::uint64_t& offset) {
    // Rounds up to a multiple of 256, so the upload after this one starts aligned too: 300 bytes
    // take 512, 256 take 256 and 0 take none.
    const std::uint64_t a = (std::uint64_t{length} + (kArenaAlignment - 1)) & ~std::uint64_t{kArenaAlignment - 1};
    // A block is not split between arenas. With 4194048 bytes used of a 4194304-byte arena, 512
    // more do not fit, so writing goes on at the start of the next arena.
    if (arena_index < arenas.size() && arenas[arena_index]->length() < arena_offset + a) {
        ++arena_index;
        arena_offset = 0;
    }
    // Reached only with arena_offset at 0: an arena too small for the block fails the test above,
    // unless that test has just stepped to it. Replacing it therefore drops nothing placed there
    // since the offset went back to 0.
    if (arena_index < arenas.size() && arenas[arena_index]->length() < a) {
        std::shared_ptr<metal::Buffer> grown = device->new_buffer(a);
        require(grown != nullptr, "Cannot grow Metal vertex arena");
        arenas[arena_index] = std::move(grown);
    } else if (arena_index >= arenas.size()) {
        std::shared_ptr<metal::Buffer> made = device->new_buffer(std::max<std::uint64_t>(a, kArenaMinimum));
        require(made != nullptr, "Cannot allocate Metal vertex arena");
        arenas.push_back(std::move(made));
        arena_index = static_cast<std::uint32_t>(arenas.size() - 1);
    }
    const std::shared_ptr<metal::Buffer>& arena = arenas[arena_index];
    if (length != 0) std::memcpy(arena->contents() + arena_offset, bytes, length);
    offset = arena_offset;
    arena_offset += a;
    return arena;
}

void* MetalD3D9Device::lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t flags) {
    void* result = PcSoftD3D9Device::lock(buffer, offset, size, flags);
    // A null result gives the caller no memory to write, so the mirror stays valid. Otherwise the
    // buffer counts as changed and buffer() copies it anew at its next use.
    if (result != nullptr) {
        if (dirty_buffers.size() < std::size_t{buffer} + 1) dirty_buffers.resize(std::size_t{buffer} + 1, false);
        dirty_buffers[buffer] = true;
    }
    return result;
}

std::uint32_t MetalD3D9Device::stretch_rect(std::uint32_t, std::uint32_t, std::uint32_t) {
    errors_.emplace_back("StretchRect: not carried out on the Metal device");
    return 1;
}

void MetalD3D9Device::unlock_rect(std::uint32_t surface) {
    Impl& m = *impl;
    // finish() comes before both the software unlock and the upload, so work already recorded is
    // dealt with before the mirror's pixels change.
    m.finish();
    PcSoftD3D9Device::unlock_rect(surface);
    const Object* s = live(surface);
    if (s == nullptr || s->parent == 0) return;
    const auto mirror = m.textures.find(s->parent);
    // Without a mirror there is nothing to refresh: texture() uploads the levels when the texture
    // is first asked for.
    if (mirror == m.textures.end()) return;
    const Object* parent = live(s->parent);
    if (parent == nullptr || s->face >= parent->rgba.size() || s->level >= parent->rgba[s->face].size()) return;
    const std::vector<std::uint8_t>& level = parent->rgba[s->face][s->level];
    // The level bound as colour target lends its array to the device and
    // holds nothing here; what is drawn into it lives in the mirror.
    if (level.size() != std::uint64_t{s->width} * s->height * 4u) return;
    mirror->second->replace_region(metal::Region{{0, 0}, {s->width, s->height}}, s->level, s->face, level.data(),
                                   std::size_t{s->width} * 4u);
}

void MetalD3D9Device::release(std::uint32_t handle) {
    PcSoftD3D9Device::release(handle);
    // The base class releases first, so live() tells whether the object outlived this call; while
    // it does, its mirrors are kept.
    if (handle != 0 && live(handle) != nullptr) return;
    Impl& m = *impl;
    // The maps are swept whole instead of erasing the one handle, so mirrors of other objects that
    // died with it are dropped too.
    auto dead = [this](std::uint32_t key) { return key == 0 || live(key) == nullptr; };
    std::erase_if(m.textures, [&](const auto& entry) { return dead(entry.first); });
    std::erase_if(m.depth_surfaces, [&](const auto& entry) { return dead(entry.first); });
    std::erase_if(m.buffers, [&](const auto& entry) { return dead(entry.first); });
}

}  // namespace velora::mac
