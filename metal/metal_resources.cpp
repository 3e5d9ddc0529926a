// Buffers, textures, samplers, function constants and libraries.
#include "metal/metal_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace velora::metal {

// Keeps buffer, texture and sampler contents in CPU memory and resolves named functions from
// registered libraries. Texture pixels are reached through plane, which first fetches newer GPU
// contents through the mirror; its non-const form also advances the generation counter, and the
// region copies go through it after their shared checks. A sampler descriptor is flattened once,
// at construction, into a fixed array of words. Library sources sit in one process-wide map behind
// a mutex, and must be registered before a lookup can find them.
Buffer::Buffer(std::size_t length) : bytes_(length, 0) {}

// Inline bytes take precedence over a bound buffer. Otherwise the view runs from the offset to the
// buffer's end: length 64 and offset 16 give 48 bytes, offset 64 gives none. Testing the offset
// first keeps the subtraction from wrapping. The view points into the storage and does not keep it
// alive.
BufferView BoundBuffer::view() const {
    if (inline_bytes) return {bytes.data(), bytes.size()};
    if (buffer == nullptr || offset > buffer->length()) return {};
    return {buffer->contents() + offset, buffer->length() - offset};
}

// ---------------------------------------------------------------- textures

Texture::Texture(const TextureDescriptor& descriptor) : descriptor_(descriptor) {
    const std::uint32_t levels = descriptor_.mipmap_level_count;
    // Storage is ordered by slice, then level: with 3 levels, slice 2 level 1 is entry 7.
    // resident_plane computes the same index, so the two must change together.
    planes_.resize(std::size_t{slice_count()} * levels);
    for (std::uint32_t slice = 0; slice < slice_count(); ++slice) {
        for (std::uint32_t level = 0; level < levels; ++level) {
            // Samples count as separate elements: an 8 x 8 level with 4 samples has 256 elements,
            // which is 1024 bytes of colour.
            const std::size_t elements =
                std::size_t{level_width(level)} * level_height(level) * descriptor_.sample_count;
            Storage& p = planes_[std::size_t{slice} * levels + level];
            if (descriptor_.pixel_format == PixelFormat::RGBA8Unorm) {
                p.rgba.assign(elements * 4, 0);
            } else {
                p.depth.assign(elements, 0.0f);
                p.stencil.assign(elements, 0);
            }
        }
    }
}

std::uint32_t Texture::level_width(std::uint32_t level) const {
    // Besides giving 0 for a missing level, this keeps the shift below the width of the integer,
    // where a larger shift would be undefined.
    if (level >= descriptor_.mipmap_level_count) return 0;
    return std::max<std::uint32_t>(1, descriptor_.width >> level);
}

std::uint32_t Texture::level_height(std::uint32_t level) const {
    if (level >= descriptor_.mipmap_level_count) return 0;
    // The shorter side reaches 1 first and stays there: height 4 at level 3 shifts to 0 and is
    // raised to 1.
    return std::max<std::uint32_t>(1, descriptor_.height >> level);
}

// Gives the CPU copy as it stands, without synchronising or counting a change. Pointers for
// contents the format lacks are null, and a bad level or slice gives an empty plane. The
// const_cast is there because a plane carries writable pointers even when taken from a const
// texture.
TexturePlane Texture::resident_plane(std::uint32_t level, std::uint32_t slice) const {
    if (level >= descriptor_.mipmap_level_count || slice >= slice_count()) return {};
    auto& p = const_cast<Storage&>(planes_[std::size_t{slice} * descriptor_.mipmap_level_count + level]);
    return {p.rgba.empty() ? nullptr : p.rgba.data(),
            p.depth.empty() ? nullptr : p.depth.data(),
            p.stencil.empty() ? nullptr : p.stencil.data(),
            level_width(level),
            level_height(level),
            descriptor_.sample_count};
}

void Texture::synchronise() const {
    if (!gpu_newer() || mirror_ == nullptr) return;
    // The newer flag is still set while the download runs, so a mirror that called plane here
    // would enter synchronise again; resident_plane avoids that. Clearing the flag afterwards
    // means a download that throws leaves it set.
    mirror_->download(const_cast<Texture&>(*this));
    gpu_newer_.store(false, std::memory_order_relaxed);
}

TexturePlane Texture::plane(std::uint32_t level, std::uint32_t slice) {
    // Must happen before the caller writes: with the flag still set, a later download would
    // replace the new pixels with the GPU's.
    synchronise();
    // The count moves when the plane is handed out, not when pixels are written, so a writer
    // should take a new plane for each round of changes and not keep old pointers. Relaxed order
    // makes the count atomic but does not order pixel writes between threads.
    generation_.fetch_add(1, std::memory_order_relaxed);
    return resident_plane(level, slice);
}

// Reading leaves the generation alone. The pointers returned are still writable, but a write
// through them would go uncounted, so writers need the non-const overload.
TexturePlane Texture::plane(std::uint32_t level, std::uint32_t slice) const {
    synchronise();
    return resident_plane(level, slice);
}

namespace {

// Returns false so that a check can report and leave in one statement. A null error drops the
// text.
bool fail(Error* error, std::string text) {
    if (error != nullptr) error->description = std::move(text);
    return false;
}

// The checks shared by region copies in and out of a texture.
bool region_copy_allowed(const Texture& t, const Region& region, std::uint32_t level, std::uint32_t slice,
                         std::size_t bytes_per_row, const char* what, Error* error) {
    if (t.pixel_format() != PixelFormat::RGBA8Unorm || t.sample_count() != 1)
        return fail(error, std::string(what) + ": only single-sample RGBA8Unorm textures hold CPU-readable pixels");
    if (t.storage_mode() != StorageMode::Shared)
        return fail(error, std::string(what) + ": the texture's storage is private");
    if (level >= t.mipmap_level_count()) return fail(error, std::string(what) + ": no such mipmap level");
    if (slice >= t.slice_count()) return fail(error, std::string(what) + ": no such slice");
    // Summed in 64 bits, since x 0xFFFFFFFF plus width 2 would wrap to 1 and appear to fit. A
    // region may touch the edge: x 1 with width 3 fits a level 4 wide.
    const std::uint64_t right = std::uint64_t{region.origin.x} + region.size.width;
    const std::uint64_t bottom = std::uint64_t{region.origin.y} + region.size.height;
    if (right > t.level_width(level) || bottom > t.level_height(level))
        return fail(error, std::string(what) + ": the region lies outside the level");
    // Width 3 needs at least 12 bytes per row; more is allowed as padding. The size of the
    // caller's memory is unknown here, so the caller must cover the last row too: (height - 1) *
    // bytes_per_row + width * 4 bytes.
    if (std::uint64_t{bytes_per_row} < std::uint64_t{region.size.width} * 4)
        return fail(error, std::string(what) + ": bytes per row below the region's width");
    return true;
}

}  // namespace

bool Texture::replace_region(const Region& region, std::uint32_t level, std::uint32_t slice, const void* bytes,
                             std::size_t bytes_per_row, Error* error) {
    if (!region_copy_allowed(*this, region, level, slice, bytes_per_row, "replace_region", error)) return false;
    if (bytes == nullptr && region.size.width != 0 && region.size.height != 0)
        return fail(error, "replace_region: no source bytes");
    // A region without pixels copies nothing: its source may be null, and
    // neither memcpy nor a row step may be given a null pointer.
    if (region.size.width == 0 || region.size.height == 0) return true;
    // The non-const overload, so the change is counted. It comes after the empty-region return,
    // which therefore leaves the generation unchanged.
    const TexturePlane p = plane(level, slice);
    const auto* source = static_cast<const std::uint8_t*>(bytes);
    for (std::uint32_t row = 0; row < region.size.height; ++row) {
        // Texture rows are packed at the level's width, while source rows step by bytes_per_row.
        // In a level 8 wide, origin (2, 1) starts at byte (1 * 8 + 2) * 4 = 40.
        std::uint8_t* to = p.rgba + ((std::size_t{region.origin.y} + row) * p.width + region.origin.x) * 4;
        std::memcpy(to, source + std::size_t{row} * bytes_per_row, std::size_t{region.size.width} * 4);
    }
    return true;
}

bool Texture::get_bytes(void* out, std::size_t bytes_per_row, const Region& region, std::uint32_t level,
                        std::uint32_t slice, Error* error) const {
    if (!region_copy_allowed(*this, region, level, slice, bytes_per_row, "get_bytes", error)) return false;
    if (out == nullptr && region.size.width != 0 && region.size.height != 0)
        return fail(error, "get_bytes: no destination");
    if (region.size.width == 0 || region.size.height == 0) return true;
    // The const overload brings in newer GPU contents but does not count as a change.
    const TexturePlane p = std::as_const(*this).plane(level, slice);
    auto* target = static_cast<std::uint8_t*>(out);
    for (std::uint32_t row = 0; row < region.size.height; ++row) {
        const std::uint8_t* from = p.rgba + ((std::size_t{region.origin.y} + row) * p.width + region.origin.x) * 4;
        // Copies the region's pixels alone, so padding between rows in the caller's memory keeps
        // its old bytes.
        std::memcpy(target + std::size_t{row} * bytes_per_row, from, std::size_t{region.size.width} * 4);
    }
    return true;
}

// ---------------------------------------------------------------- samplers

namespace {

// The shared rule's address-mode codes: 1 wrap, 2 mirror, 3 clamp, 4
// border, 5 mirror once.
std::uint32_t address_word(SamplerAddressMode mode) {
    // Clamp-to-zero and border colour share code 4; what separates them is the border word the
    // constructor stores. The fallback of 3 is for values outside the enum, which
    // new_sampler_state refuses.
    switch (mode) {
        case SamplerAddressMode::Repeat: return 1;
        case SamplerAddressMode::MirrorRepeat: return 2;
        case SamplerAddressMode::ClampToEdge: return 3;
        case SamplerAddressMode::ClampToZero:
        case SamplerAddressMode::ClampToBorderColor: return 4;
        case SamplerAddressMode::MirrorClampToEdge: return 5;
    }
    return 3;
}

// Alpha sits in the top byte, so opaque black has that byte set and the rest zero.
std::uint32_t border_word(SamplerBorderColor colour) {
    switch (colour) {
        case SamplerBorderColor::OpaqueBlack: return 0xFF000000u;
        case SamplerBorderColor::OpaqueWhite: return 0xFFFFFFFFu;
        case SamplerBorderColor::TransparentBlack: return 0;
    }
    return 0;
}

bool uses(const SamplerDescriptor& d, SamplerAddressMode mode) {
    return d.s_address_mode == mode || d.t_address_mode == mode || d.r_address_mode == mode;
}

}  // namespace

// Readers find these words by position, so a field must keep its index.
SamplerState::SamplerState(const SamplerDescriptor& d) : descriptor_(d) {
    words_[1] = address_word(d.s_address_mode);
    words_[2] = address_word(d.t_address_mode);
    words_[3] = address_word(d.r_address_mode);
    // Clamp-to-zero reads transparent black outside the texture; it shares
    // the rule's one border word, so it is the border colour unless a
    // border-colour axis names another (which the device refuses).
    words_[4] = uses(d, SamplerAddressMode::ClampToBorderColor) ? border_word(d.border_color) : 0;
    // Filters are 1 for nearest and 2 for linear; the mip filter below adds 0 for not mipmapped.
    words_[5] = d.mag_filter == SamplerMinMagFilter::Linear ? 2 : 1;
    words_[6] = d.min_filter == SamplerMinMagFilter::Linear ? 2 : 1;
    switch (d.mip_filter) {
        case SamplerMipFilter::NotMipmapped: words_[7] = 0; break;
        case SamplerMipFilter::Nearest: words_[7] = 1; break;
        case SamplerMipFilter::Linear: words_[7] = 2; break;
    }
    words_[8] = 0;  // LOD bias, given per sample
    // Not mipmapped samples level 0 whatever the clamp says. The clamp is
    // taken in whole levels, held in floating point within [0, 15] before
    // the conversion (a texture has at most 15 levels).
    float clamp = d.lod_min_clamp;
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // becomes 0 along with negative values.
    if (!(clamp >= 0.0f)) clamp = 0.0f;
    if (clamp > 15.0f) clamp = 15.0f;
    // The conversion drops the fraction, so a clamp of 2.7 becomes level 2.
    words_[9] = d.mip_filter == SamplerMipFilter::NotMipmapped ? 0u : static_cast<std::uint32_t>(clamp);
    words_[10] = d.max_anisotropy;
}

// ---------------------------------------------------------------- function constants

void FunctionConstantValues::set(std::uint32_t index, const int4& value) {
    // Replacing in place keeps one pair per index, so get can stop at its first match.
    for (auto& [i, v] : values_) {
        if (i == index) {
            v = value;
            return;
        }
    }
    values_.emplace_back(index, value);
}

// On a missing index value is left untouched, so a caller may preset a default.
bool FunctionConstantValues::get(std::uint32_t index, int4& value) const {
    for (const auto& [i, v] : values_) {
        if (i == index) {
            value = v;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- libraries

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string first.
    std::map<std::string, LibrarySource, std::less<>> sources;
};

Registry& registry() {
    // Built on first use, so static initialisers elsewhere may register libraries whatever order
    // they run in; the language makes this first construction thread-safe.
    static Registry r;
    return r;
}

// The first entry of that name wins, and entries without a name are passed over. The result points
// into the source's own entries.
const FunctionEntry* find_entry(const LibrarySource& source, std::string_view name) {
    for (std::size_t i = 0; i < source.count; ++i)
        if (source.entries[i].name != nullptr && name == source.entries[i].name) return &source.entries[i];
    return nullptr;
}

}  // namespace

void register_library_source(const LibrarySource& source) {
    if (source.name == nullptr) return;
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    // A second registration under the same name replaces the first. The struct is copied but what
    // it points to is not, so its name, for one, must stay valid as long as the registry is used.
    r.sources[source.name] = source;
}

bool find_library_source(std::string_view name, LibrarySource& out) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.sources.find(name);
    if (it == r.sources.end()) return false;
    // Copied while the lock is held, so a later registration cannot change what the caller
    // received.
    out = it->second;
    return true;
}

std::shared_ptr<Function> Library::new_function(std::string_view name) const {
    // Still runs the entry's prepare step, with no constants set; if that fails the result is null
    // and the reason is lost.
    return new_function(name, FunctionConstantValues{}, nullptr);
}

std::shared_ptr<Function> Library::new_function(std::string_view name, const FunctionConstantValues& constants,
                                                Error* error) const {
    const FunctionEntry* entry = find_entry(source_, name);
    if (entry == nullptr) {
        fail(error, "function \"" + std::string(name) + "\" not found in library \"" + source_.name + "\"");
        return nullptr;
    }
    // Stays null for an entry without a prepare step, which is not an error. A null from prepare
    // itself is a failure. The void pointer still destroys the object correctly, as a shared_ptr
    // remembers its deleter.
    std::shared_ptr<const void> specialised;
    if (entry->prepare != nullptr) {
        std::string why;
        specialised = entry->prepare(constants, why);
        if (specialised == nullptr) {
            fail(error, "function \"" + std::string(name) + "\" cannot be specialised: " +
                            (why.empty() ? std::string("no reason given") : why));
            return nullptr;
        }
    }
    return std::make_shared<Function>(*entry, std::move(specialised), constants);
}

}  // namespace velora::metal
