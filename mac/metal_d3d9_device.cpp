// MetalD3D9Device: construction, back buffers, the frame cycle (MSAA
// resolve, FXAA), render passes and encoders, clears, target switches,
// occlusion query results and destruction.
#include "mac/metal_d3d9_device.h"

#include "mac/metal_d3d9_impl.h"
#include "mac/metal_shader_library.h"
#include "metal/gl_executor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace velora::mac {

using metal::ClearColor;
using metal::LoadAction;
using metal::PixelFormat;
using metal::StorageMode;
using metal::StoreAction;
using metal::TextureDescriptor;
using metal::TextureType;
namespace TextureUsage = metal::TextureUsage;

// Throws std::runtime_error with the text when the condition is false, so code after a check on a
// pointer may use it without testing again. Nothing is rolled back: state changed before the
// failing check stays changed.
void require(bool condition, const char* text) {
    if (!condition) throw std::runtime_error(text);
}

// Does not return: it throws the text joined to the error's description, or for a null error a
// fixed phrase, as in "FXAA pipeline: Metal returned nil". Callers rely on that and go on to use
// the object whose creation they tested.
void metal_error(const metal::Error* error, const char* text) {
    std::string message = text;
    message += ": ";
    message += error != nullptr ? error->description : std::string("Metal returned nil");
    throw std::runtime_error(message);
}

// ---------------------------------------------------------------- FXAA

namespace {

using metal::float4;

// Builds one triangle from the vertex number alone, so the draw needs no vertex buffer. Ids 0, 1
// and 2 give (-1, -1), (3, -1) and (-1, 3), which cover the whole -1..1 square without a diagonal
// seam.
void fxaa_vs(const metal::VertexIn& in, metal::VertexOut& out) {
    const std::uint32_t i = in.vertex_id;
    const float px = static_cast<float>((i << 1) & 2u);
    const float py = static_cast<float>(i & 2u);
    out.position = float4{2.0f * px - 1.0f, 2.0f * py - 1.0f, 0.0f, 1.0f};
}

// The source texel at pixel position q (centres at half-integers), kept
// half a pixel inside the edges, linearly filtered.
float4 fxaa_at(const metal::FragmentIn& in, float qx, float qy, float width, float height) {
    qx = std::clamp(qx, 0.5f, width - 0.5f);
    qy = std::clamp(qy, 0.5f, height - 0.5f);
    return in.sample_level(0, 0, float4{qx / width, qy / height, 0.0f, 0.0f}, 0.0f);
}

// Rec. 601 brightness weights. They add up to 1, so colours in 0..1 give a brightness in 0..1, the
// scale on which the contrast limits in fxaa_fs are set.
float luma(const float4& c) { return c.x * 0.299f + c.y * 0.587f + c.z * 0.114f; }

bool fxaa_fs(const metal::FragmentIn& in, float4& colour) {
    const metal::Texture* source = in.resources != nullptr ? in.resources->textures[0] : nullptr;
    if (source == nullptr) {
        colour = float4{0.0f, 0.0f, 0.0f, 0.0f};
        return true;
    }
    const float w = static_cast<float>(source->width());
    const float h = static_cast<float>(source->height());
    const float qx = in.position.x, qy = in.position.y;
    const float4 cM = fxaa_at(in, qx, qy, w, h);
    const float lNW = luma(fxaa_at(in, qx - 1.0f, qy - 1.0f, w, h));
    const float lNE = luma(fxaa_at(in, qx + 1.0f, qy - 1.0f, w, h));
    const float lSW = luma(fxaa_at(in, qx - 1.0f, qy + 1.0f, w, h));
    const float lSE = luma(fxaa_at(in, qx + 1.0f, qy + 1.0f, w, h));
    const float lM = luma(cM);
    // The brightness range of the centre and its four diagonal neighbours serves twice: as the
    // local contrast and as the bounds that the wide blend must stay within.
    const float lMin = std::min(lM, std::min(std::min(lNW, lNE), std::min(lSW, lSE)));
    const float lMax = std::max(lM, std::max(std::max(lNW, lNE), std::max(lSW, lSE)));

    // The direction runs along the edge, across the brightness gradient. With a black row above
    // and a white row below, dx = -((0 + 0) - (1 + 1)) = 2 and dy = (0 + 1) - (0 + 1) = 0, so the
    // blur follows the horizontal edge.
    float dx = -((lNW + lNE) - (lSW + lSE));
    float dy = (lNW + lSW) - (lNE + lSE);
    // The added term is at least 1/128, which keeps the division below finite when dx or dy is 0.
    // In the black over white case it is 2 * 0.03125 = 0.0625, the factor is 16, and dx = 32 is
    // then limited to 8 pixels.
    const float reduce = std::max((lNW + lNE + lSW + lSE) * (0.25f / 8.0f), 1.0f / 128.0f);
    const float rcp_min = 1.0f / (std::min(std::fabs(dx), std::fabs(dy)) + reduce);
    dx = std::clamp(dx * rcp_min, -8.0f, 8.0f);
    dy = std::clamp(dy * rcp_min, -8.0f, 8.0f);

    // The offsets are -1/6 and +1/6 of the direction for the narrow pair; the b samples lie at
    // -1/2 and +1/2. For a direction of 8 pixels that is about 1.33 and 4 pixels to either side.
    const float k1 = 1.0f / 3.0f - 0.5f, k2 = 2.0f / 3.0f - 0.5f;
    const float4 a1 = fxaa_at(in, qx + dx * k1, qy + dy * k1, w, h);
    const float4 a2 = fxaa_at(in, qx + dx * k2, qy + dy * k2, w, h);
    const float4 b1 = fxaa_at(in, qx - 0.5f * dx, qy - 0.5f * dy, w, h);
    const float4 b2 = fxaa_at(in, qx + 0.5f * dx, qy + 0.5f * dy, w, h);
    const float ar = 0.5f * (a1.x + a2.x), ag = 0.5f * (a1.y + a2.y), ab = 0.5f * (a1.z + a2.z);
    // Half of the narrow average plus a quarter of each outer sample weighs all four samples
    // equally.
    const float br = 0.5f * ar + 0.25f * (b1.x + b2.x);
    const float bg = 0.5f * ag + 0.25f * (b1.y + b2.y);
    const float bb = 0.5f * ab + 0.25f * (b1.z + b2.z);
    const float lB = br * 0.299f + bg * 0.587f + bb * 0.114f;
    // A wide blend brighter or darker than the neighbourhood has picked up something beyond this
    // edge, so the narrow blend is used instead.
    const bool outside = lB < lMin || lB > lMax;

    // Low contrast keeps the centre texel, so flat areas stay sharp. With lMax = 1 the limit is
    // 0.125; with lMax = 0.1 the relative part is only 0.0125 and the floor of 0.0312 applies,
    // which leaves faint noise in dark areas alone. In all three cases alpha comes from the
    // centre.
    if (lMax - lMin < std::max(0.0312f, 0.125f * lMax)) {
        colour = float4{cM.x, cM.y, cM.z, cM.w};
    } else if (outside) {
        colour = float4{ar, ag, ab, cM.w};
    } else {
        colour = float4{br, bg, bb, cM.w};
    }
    return true;
}

// The names here must match the strings the constructor passes to new_function, and the
// registration must use the same source text that it passes to new_library.
const metal::FunctionEntry kFxaaEntries[] = {
    {"fxaa_vs", metal::FunctionType::Vertex, &fxaa_vs, nullptr, 0, nullptr, ~0u, shader_library::glsl::fxaa_vertex},
    {"fxaa_fs", metal::FunctionType::Fragment, nullptr, &fxaa_fs, 0, nullptr, 0u, shader_library::glsl::fxaa_fragment},
};
const metal::LibrarySourceRegistration kFxaaSource({kFxaaShaderSource, kFxaaEntries, std::size(kFxaaEntries)});

// Describes a texture with a single mip level. Callers reuse the result for a matching second
// texture by changing the format, type or storage, so the size and sample count of a colour and
// depth pair agree.
TextureDescriptor descriptor(TextureType type, PixelFormat format, std::uint32_t width, std::uint32_t height,
                             StorageMode storage, std::uint32_t usage, std::uint32_t samples = 1) {
    TextureDescriptor d;
    d.texture_type = type;
    d.pixel_format = format;
    d.width = width;
    d.height = height;
    d.mipmap_level_count = 1;
    d.sample_count = samples;
    d.storage_mode = storage;
    d.usage = usage;
    return d;
}

// Unpacks a D3D colour word, 0xAARRGGBB, into 0..1 channels: 0x80FF0000 gives red 1.0, green and
// blue 0 and alpha 128/255, about 0.502.
ClearColor clear_colour(std::uint32_t word) {
    ClearColor c;
    c.red = static_cast<double>((word >> 16) & 0xFFu) / 255.0;
    c.green = static_cast<double>((word >> 8) & 0xFFu) / 255.0;
    c.blue = static_cast<double>(word & 0xFFu) / 255.0;
    c.alpha = static_cast<double>((word >> 24) & 0xFFu) / 255.0;
    return c;
}

}  // namespace

// ---------------------------------------------------------------- construction

MetalD3D9Device::MetalD3D9Device(std::uint32_t width, std::uint32_t height, std::uint32_t scale,
                                 unsigned worker_threads)
    : PcSoftD3D9Device(width, height), impl(std::make_unique<Impl>(*this)) {
    // The base class keeps the unscaled size, while the Metal back buffers are that size times the
    // scale: 640 x 480 at scale 3 gives 1920 x 1440.
    require(scale >= 1 && scale <= 4, "Metal render scale must be between 1 and 4");
    Impl& m = *impl;
    // An unusable executor setting throws here and ends the construction. A fallback to the
    // processor leaves its reason in executor_note, which device_name shows.
    const bool gpu = use_gpu_executor(std::getenv("VLR_MAC_EXECUTOR"), m.executor_note);
    m.device = std::make_shared<metal::Device>(worker_threads,
                                               gpu ? metal::ExecutorKind::Gpu : metal::ExecutorKind::Processor);
    require(m.device != nullptr, "No Metal GPU available");
    m.queue = m.device->new_command_queue();
    require(m.queue != nullptr, "Cannot create Metal queue");
    metal::Error error;
    m.library = m.device->new_library(kPcShaderSource, &error);
    if (m.library == nullptr) metal_error(&error, "Recovered MSL shader compilation");

    m.allocate_back(width * scale, height * scale);

    TextureDescriptor d =
        descriptor(TextureType::Type2D, PixelFormat::RGBA8Unorm, 1, 1, StorageMode::Shared, TextureUsage::ShaderRead);
    m.placeholder_2d = m.device->new_texture(d);
    d.texture_type = TextureType::TypeCube;
    m.placeholder_cube = m.device->new_texture(d);
    require(m.placeholder_2d != nullptr && m.placeholder_cube != nullptr, "Cannot allocate Metal placeholder textures");
    // One opaque black RGBA8 texel of 4 bytes per row, written to the 2D placeholder and to all
    // six faces of the cube.
    const std::uint8_t black[4] = {0, 0, 0, 255};
    const metal::Region one{{0, 0}, {1, 1}};
    m.placeholder_2d->replace_region(one, 0, 0, black, 4);
    for (std::uint32_t face = 0; face < 6; ++face) m.placeholder_cube->replace_region(one, 0, face, black, 4);

    // reserve_visibility hands out up to 65536 slots and finish reads 8 bytes for each, so the
    // buffer has to hold 524288 bytes. Raising the slot limit means growing this size with it.
    m.visibility = m.device->new_buffer(kVisibilityBytes);
    require(m.visibility != nullptr, "Cannot allocate Metal visibility results");
    const float defaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m.default_attributes = m.device->new_buffer(defaults, sizeof defaults);
    require(m.default_attributes != nullptr, "Cannot allocate default vertex attributes");

    const std::shared_ptr<metal::Library> fxaa = m.device->new_library(kFxaaShaderSource, &error);
    if (fxaa == nullptr) metal_error(&error, "FXAA shader compilation");
    // The pipeline has a colour format only, equal to that of the back buffer, so the FXAA pass in
    // finish_scene must attach colour without depth or stencil.
    metal::RenderPipelineDescriptor pipeline;
    pipeline.vertex_function = fxaa->new_function("fxaa_vs");
    pipeline.fragment_function = fxaa->new_function("fxaa_fs");
    pipeline.color_attachment.pixel_format = PixelFormat::RGBA8Unorm;
    m.fxaa_pipeline = m.device->new_render_pipeline_state(pipeline, &error);
    if (m.fxaa_pipeline == nullptr) metal_error(&error, "FXAA pipeline");
    metal::SamplerDescriptor sampler;
    // The blend positions fall between texel centres, so the shader depends on linear filtering to
    // mix neighbouring texels.
    sampler.min_filter = metal::SamplerMinMagFilter::Linear;
    sampler.mag_filter = metal::SamplerMinMagFilter::Linear;
    sampler.s_address_mode = metal::SamplerAddressMode::ClampToEdge;
    sampler.t_address_mode = metal::SamplerAddressMode::ClampToEdge;
    m.fxaa_sampler = m.device->new_sampler_state(sampler);
    require(m.fxaa_sampler != nullptr, "Cannot create FXAA sampler");
}

// Waits for submitted work before the caches and the implementation go away. finish throws when a
// command buffer failed, and an exception leaving a destructor would end the process, so it is
// printed instead. The implementation is reset here, while the device its finish refers back to
// still exists.
MetalD3D9Device::~MetalD3D9Device() {
    try {
        impl->finish();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Metal shutdown: %s\n", error.what());
    }
    dirty_buffers.clear();
    cache_stamps.clear();
    vertex_cache.clear();
    pending.clear();
    pending_lines.clear();
    impl.reset();
}

// ---------------------------------------------------------------- back buffers

void MetalD3D9Device::Impl::allocate_back(std::uint32_t width, std::uint32_t height) {
    // One unsigned comparison per side checks both limits: 0 wraps round to 0xFFFFFFFF and is
    // refused, so 1 to 16384 is accepted.
    require(width - 1u <= 0x3FFFu && height - 1u <= 0x3FFFu, "Invalid Metal back buffer size");
    TextureDescriptor d = descriptor(TextureType::Type2D, PixelFormat::RGBA8Unorm, width, height, StorageMode::Shared,
                                     TextureUsage::ShaderRead | TextureUsage::RenderTarget);
    // The new pair is held in locals until both allocations have succeeded, so a failure leaves
    // the old targets in place. Colour is shared storage because readback copies it to memory;
    // depth stays private.
    std::shared_ptr<metal::Texture> colour = device->new_texture(d);
    d.pixel_format = PixelFormat::Depth32Float_Stencil8;
    d.storage_mode = StorageMode::Private;
    std::shared_ptr<metal::Texture> depth_stencil = device->new_texture(d);
    require(colour != nullptr && depth_stencil != nullptr, "Cannot allocate Metal back buffers");
    colour_target = std::move(colour);
    depth_target = std::move(depth_stencil);
    // These textures have the old size. ensure_msaa compares sizes, but finish_scene only tests
    // fxaa_source for null, so without the reset it would copy into a texture of the wrong size.
    fxaa_source.reset();
    msaa_depth.reset();
    msaa_colour.reset();
}

void MetalD3D9Device::resize_back_buffer(std::uint32_t width, std::uint32_t height) {
    Impl& m = *impl;
    // The size is in final pixels, with no render scale applied. Asking for the current size keeps
    // the picture; otherwise pending commands must finish first, since they draw into the textures
    // about to be replaced.
    if (width == m.colour_target->width() && height == m.colour_target->height()) return;
    m.finish();
    m.allocate_back(width, height);
}

std::uint32_t MetalD3D9Device::presentation_width() const { return impl->colour_target->width(); }
std::uint32_t MetalD3D9Device::presentation_height() const { return impl->colour_target->height(); }
// The total over the command buffers finished since begin_frame last set it to 0. Work still being
// recorded is not in it.
std::uint64_t MetalD3D9Device::gpu_nanoseconds() const { return impl->gpu_time; }
std::string MetalD3D9Device::device_name() const {
    if (impl->executor_note.empty()) return impl->device->name();
    return impl->device->name() + " (" + impl->executor_note + ")";
}
bool MetalD3D9Device::on_gpu() const { return impl->device->executor_kind() == metal::ExecutorKind::Gpu; }

// Chooses the executor from the setting: "cpu" skips the probe, "gpu" throws if no context can be
// made, and an unset or empty value tries the GPU and falls back to the processor. Any other text
// throws, "GPU" included, as the comparison is exact. Only the fallback leaves a note.
bool use_gpu_executor(const char* setting, std::string& note) {
    note.clear();
    const std::string value = setting != nullptr ? setting : "";
    std::string why;
    if (value == "cpu") return false;
    if (value == "gpu") {
        if (metal::Device::gpu_available(&why)) return true;
        throw std::runtime_error("VLR_MAC_EXECUTOR=gpu, but no OpenGL 3.3 context can be made: " + why);
    }
    if (!value.empty())
        throw std::runtime_error("VLR_MAC_EXECUTOR must be gpu or cpu, not \"" + value + "\"");
    if (metal::Device::gpu_available(&why)) return true;
    note = "no OpenGL 3.3 context (" + why + "), drawing on the processor";
    return false;
}

void MetalD3D9Device::Impl::ensure_msaa(std::uint32_t samples) {
    const std::uint32_t w = colour_target->width(), h = colour_target->height();
    // The targets are kept from frame to frame while the sample count and the back buffer size
    // stay the same. begin_frame calls this after finish, so no pending commands use the pair
    // being replaced.
    if (msaa_colour != nullptr && msaa_colour->sample_count() == samples && msaa_colour->width() == w &&
        msaa_colour->height() == h)
        return;
    require(device->supports_texture_sample_count(samples), "Metal GPU lacks this MSAA sample count");
    TextureDescriptor d = descriptor(TextureType::Type2DMultisample, PixelFormat::RGBA8Unorm, w, h,
                                     StorageMode::Private, TextureUsage::RenderTarget, samples);
    std::shared_ptr<metal::Texture> colour = device->new_texture(d);
    d.pixel_format = PixelFormat::Depth32Float_Stencil8;
    std::shared_ptr<metal::Texture> depth_stencil = device->new_texture(d);
    require(colour != nullptr && depth_stencil != nullptr, "Cannot allocate the MSAA scene targets");
    msaa_colour = std::move(colour);
    msaa_depth = std::move(depth_stencil);
}

// ---------------------------------------------------------------- command buffers

void MetalD3D9Device::Impl::start() {
    // Opens a command buffer only when none is open, so callers may call this freely before
    // encoding. The resets below belong to a new buffer; repeating them in the middle of one would
    // hand out slots and arena space already in use.
    if (command_buffer != nullptr) return;
    command_buffer = queue->command_buffer();
    require(command_buffer != nullptr, "Cannot allocate Metal command buffer");
    visibility_count = 0;
    // The slots and the arena are reused from the beginning, which works because finish waited for
    // the previous buffer to complete. Old counts must be zeroed, or they would be added to new
    // queries.
    std::memset(visibility->contents(), 0, visibility->length());
    arena_offset = 0;
    arena_index = 0;
}

void MetalD3D9Device::Impl::end_encoder() {
    // Metal allows one open encoder per command buffer, so this comes before a clear, a copy or a
    // change of target. The next draw opens a new encoder that loads what this one stored.
    if (encoder == nullptr) return;
    encoder->end_encoding();
    encoder.reset();
}

// Submits the open command buffer, waits for it and passes its pixel counts to the occlusion
// queries. With nothing recorded it only closes the encoder, so repeated calls do no harm. It
// throws if the buffer failed.
void MetalD3D9Device::Impl::finish() {
    end_encoder();
    if (command_buffer == nullptr) return;
    // The buffer and the slot count are taken out of the members before the commit, so after a
    // failure the next start opens a fresh buffer.
    const std::shared_ptr<metal::CommandBuffer> done = std::move(command_buffer);
    command_buffer.reset();
    const std::uint32_t used = visibility_count;
    visibility_count = 0;
    done->commit();
    done->wait_until_completed();
    if (done->status() != metal::CommandBufferStatus::Completed) {
        // The draws of a failed buffer count for no query; the queries
        // waiting on them answer what they had.
        query_draws.clear();
        std::fill(query_waiting.begin(), query_waiting.end(), 0);
        metal_error(done->error(), "D3D9 Metal command");
    }

    const std::uint8_t* slots = visibility->contents();
    auto slot_count = [slots](std::uint32_t n) {
        std::uint64_t count;
        std::memcpy(&count, slots + 8u * n, 8);
        return count;
    };
    for (std::uint32_t n = 0; n < used; ++n) owner->shaded_pixels_ += slot_count(n);

    auto& queries = owner->queries_;
    for (const QueryDraw& draw : query_draws) {
        if (draw.query >= queries.size() || draw.slot >= used) continue;
        // Turns samples into pixels, rounding halves up: 400 samples at 4 per pixel give 100, and
        // 10 samples give 2.5, counted as 3.
        const double pixels = std::floor(static_cast<double>(slot_count(draw.slot)) / draw.samples_per_pixel + 0.5);
        const std::uint64_t sum = static_cast<std::uint64_t>(queries[draw.query].counter) +
                                  static_cast<std::uint64_t>(std::min(pixels, 4294967295.0));
        // The counter is 32 bits wide and stops at 0xFFFFFFFF instead of wrapping. The pixels were
        // limited before their conversion and the sum is made in 64 bits, so neither step can
        // overflow.
        queries[draw.query].counter = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, 0xFFFFFFFFu));
    }
    query_draws.clear();
    // Publishes the totals of queries that ended while their draws were pending. A query that is
    // active again keeps its old result, because its counter belongs to a run that has not ended.
    for (std::size_t q = 0; q < query_waiting.size() && q < queries.size(); ++q) {
        if (query_waiting[q] == 0) continue;
        query_waiting[q] = 0;
        if (queries[q].active == 0) queries[q].result = queries[q].counter;
    }

    const double seconds = done->gpu_end_time() - done->gpu_start_time();
    // A zero or negative interval adds nothing. The limit avoids converting a double too large for
    // 64 bits.
    if (seconds > 0.0) {
        const double ns = seconds * 1e9;
        gpu_time += ns < 18446744073709551615.0 ? static_cast<std::uint64_t>(ns) : ~std::uint64_t{0};
    }
}

std::uint32_t MetalD3D9Device::Impl::reserve_visibility(double samples_per_pixel) {
    // Slots 0 to 65535 are available per command buffer. The buffer must already be open, because
    // start sets the count back to 0 and would give the same slot out again.
    require(visibility_count <= 0xFFFFu, "Metal visibility query capacity exceeded");
    const std::uint32_t slot = visibility_count++;
    if (owner->active_queries_ > 0) {
        const auto& queries = owner->queries_;
        // One draw can count for several queries: with two active, both get an entry that names
        // the same slot. A sample count of 0 or less is stored as 1, since finish divides by it.
        for (std::uint32_t q = 0; q < queries.size(); ++q)
            if (queries[q].active != 0)
                query_draws.push_back(QueryDraw{slot, samples_per_pixel > 0.0 ? samples_per_pixel : 1.0, q});
    }
    return slot;
}

// ---------------------------------------------------------------- frame cycle

void MetalD3D9Device::begin_frame() {
    Impl& m = *impl;
    // Work left from before is finished first and the time cleared afterwards, so it does not
    // count towards the new frame.
    m.finish();
    m.gpu_time = 0;
    scene_finished = 0;
    // Sample counts 0 and 1 both mean no MSAA. While draws are suppressed, no multisampled targets
    // are made and no command buffer is opened.
    if (msaa_samples < 2) {
        msaa_active = 0;
    } else {
        msaa_active = suppress_draws == 0 ? 1 : 0;
        if (suppress_draws == 0) m.ensure_msaa(msaa_samples);
    }
    if (suppress_draws == 0) m.start();
}

// Describes a pass on the bound targets. The flag bits are those of a D3D9 clear: 1 colour, 2
// depth, 4 stencil. A part that is not cleared is loaded, so flags 3 clear colour and depth and
// keep the stencil, and flags 0 continue the picture.
metal::RenderPassDescriptor MetalD3D9Device::Impl::pass(std::uint32_t flags, std::uint32_t colour, float depth_value,
                                                        std::uint32_t stencil) {
    MetalD3D9Device& d = *owner;
    metal::RenderPassDescriptor descriptor;
    std::shared_ptr<metal::Texture> target;
    std::uint32_t level = 0, slice = 0;
    // Only the device's own back buffer is multisampled, and only until finish_scene clears
    // msaa_active. Later passes, such as a 2D overlay, then go straight to the resolved picture.
    const bool multisampled = d.colour_target_ == kOwnColour && d.msaa_active != 0;
    if (d.colour_target_ == kOwnColour) {
        target = multisampled ? msaa_colour : colour_target;
    } else {
        // Another target must be a live surface that belongs to a texture; its level and face
        // choose the part of the texture drawn to.
        const Object* surface = d.live(d.colour_target_);
        require(surface != nullptr && surface->kind == kSurface && surface->parent != 0,
                "Invalid Metal colour surface");
        target = texture(surface->parent);
        level = surface->level;
        slice = surface->face;
    }
    require(target != nullptr, "Metal colour attachment missing");

    metal::RenderPassColorAttachment& c = descriptor.color_attachment;
    c.texture = target;
    c.level = level;
    c.slice = slice;
    c.load_action = (flags & 1u) != 0 ? LoadAction::Clear : LoadAction::Load;
    // A frame is split into several passes by clears and target changes, so the contents must be
    // stored for the next pass to load.
    c.store_action = StoreAction::Store;
    c.clear_color = clear_colour(colour);

    std::shared_ptr<metal::Texture> depth_texture = depth(d.depth_stencil_);
    if (multisampled) {
        // The attachments of a pass must have the same sample count, so the device's own depth is
        // swapped for its multisampled twin. Any other depth surface is refused here.
        require(d.depth_stencil_ == kOwnDepth || depth_texture == nullptr, "MSAA scene with a separate depth surface");
        if (depth_texture != nullptr) depth_texture = msaa_depth;
    }
    if (depth_texture != nullptr) {
        // Depth may be larger than the target level but not smaller. The minimum of 1 covers the
        // smallest levels, where 16 >> 5 would give 0.
        require(depth_texture->width() >= std::max(1u, target->width() >> level) &&
                    depth_texture->height() >= std::max(1u, target->height() >> level),
                "Metal depth attachment smaller than target");
        descriptor.depth_attachment.texture = depth_texture;
        descriptor.depth_attachment.load_action = (flags & 2u) != 0 ? LoadAction::Clear : LoadAction::Load;
        descriptor.depth_attachment.store_action = StoreAction::Store;
        descriptor.depth_attachment.clear_depth = depth_value;
        descriptor.stencil_attachment.texture = depth_texture;
        descriptor.stencil_attachment.load_action = (flags & 4u) != 0 ? LoadAction::Clear : LoadAction::Load;
        descriptor.stencil_attachment.store_action = StoreAction::Store;
        descriptor.stencil_attachment.clear_stencil = stencil & 0xFFu;
    } else {
        // Asking to clear depth or stencil with none bound throws instead of being ignored.
        require((flags & 6u) == 0, "Clear requests missing Metal depth/stencil surface");
    }
    descriptor.visibility_result_buffer = visibility;
    return descriptor;
}

metal::RenderCommandEncoder& MetalD3D9Device::Impl::render_encoder() {
    start();
    // Draws share one encoder until something ends it. The pass is opened with flags 0, so it adds
    // to what is there. The returned reference is valid only until end_encoder.
    if (encoder == nullptr) {
        encoder = command_buffer->render_command_encoder(pass(0, 0, 1.0f, 0));
        require(encoder != nullptr, "Cannot create Metal render encoder");
    }
    return *encoder;
}

void MetalD3D9Device::clear(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil) {
    // A clear is a pass without draws: its load actions do the work. The open encoder has to end
    // first, because load actions take effect only when a pass begins.
    if (suppress_draws != 0) return;
    Impl& m = *impl;
    m.end_encoder();
    m.start();
    const std::shared_ptr<metal::RenderCommandEncoder> encoder =
        m.command_buffer->render_command_encoder(m.pass(flags, colour, depth, stencil));
    require(encoder != nullptr, "Cannot encode Metal clear");
    encoder->end_encoding();
}

void MetalD3D9Device::set_render_target(std::uint32_t index, std::uint32_t surface) {
    // An encoder's attachments are fixed when it is made, so it must end before the binding
    // changes; the next draw then builds its pass from the new target.
    impl->end_encoder();
    PcSoftD3D9Device::set_render_target(index, surface);
}

void MetalD3D9Device::set_depth_stencil_surface(std::uint32_t surface) {
    impl->end_encoder();
    PcSoftD3D9Device::set_depth_stencil_surface(surface);
}

void MetalD3D9Device::Impl::resolve_msaa() {
    end_encoder();
    start();
    // Averages the samples into the single-sampled back buffer, from which presentation and
    // readback take the picture.
    metal::RenderPassDescriptor resolve;
    resolve.color_attachment.texture = msaa_colour;
    resolve.color_attachment.load_action = LoadAction::Load;
    resolve.color_attachment.store_action = StoreAction::MultisampleResolve;
    resolve.color_attachment.resolve_texture = colour_target;
    std::shared_ptr<metal::RenderCommandEncoder> e = command_buffer->render_command_encoder(resolve);
    require(e != nullptr, "Cannot encode the MSAA resolve");
    e->end_encoding();

    // The scene's depth stayed in the multisampled texture, so the plain depth buffer holds
    // nothing of this frame. This pass sets it to depth 1 and stencil 0 for the overlay, and loads
    // colour to keep the picture just resolved.
    metal::RenderPassDescriptor depth_clear;
    depth_clear.color_attachment.texture = colour_target;
    depth_clear.color_attachment.load_action = LoadAction::Load;
    depth_clear.color_attachment.store_action = StoreAction::Store;
    depth_clear.depth_attachment.texture = depth_target;
    depth_clear.depth_attachment.load_action = LoadAction::Clear;
    depth_clear.depth_attachment.store_action = StoreAction::Store;
    depth_clear.depth_attachment.clear_depth = 1.0;
    depth_clear.stencil_attachment.texture = depth_target;
    depth_clear.stencil_attachment.load_action = LoadAction::Clear;
    depth_clear.stencil_attachment.store_action = StoreAction::Store;
    depth_clear.stencil_attachment.clear_stencil = 0;
    e = command_buffer->render_command_encoder(depth_clear);
    require(e != nullptr, "Cannot encode the depth clear");
    e->end_encoding();
}

void MetalD3D9Device::finish_scene() {
    // Runs at most once a frame, and only while the device's own back buffer is bound. Without the
    // scene_finished test, a second call would run FXAA over the overlay too.
    if (scene_finished != 0 || suppress_draws != 0 || colour_target_ != kOwnColour) return;
    Impl& m = *impl;
    // MSAA takes precedence: a resolved scene gets no FXAA. Clearing msaa_active sends later
    // passes to the resolved texture.
    if (msaa_active != 0) {
        m.resolve_msaa();
        msaa_active = 0;
        scene_finished = 1;
        return;
    }
    if (fxaa == 0) return;
    scene_finished = 1;
    m.end_encoder();
    m.start();
    const std::uint32_t w = m.colour_target->width(), h = m.colour_target->height();
    if (m.fxaa_source == nullptr) {
        m.fxaa_source = m.device->new_texture(descriptor(TextureType::Type2D, PixelFormat::RGBA8Unorm, w, h,
                                                         StorageMode::Private, TextureUsage::ShaderRead));
        require(m.fxaa_source != nullptr, "Cannot allocate the FXAA source");
    }
    // A pass cannot sample the texture it draws to, so FXAA reads from a copy of the scene and
    // writes back over the original.
    const std::shared_ptr<metal::BlitCommandEncoder> blit = m.command_buffer->blit_command_encoder();
    require(blit != nullptr, "Cannot encode the FXAA copy");
    blit->copy_from_texture(m.colour_target, m.fxaa_source);
    blit->end_encoding();

    metal::RenderPassDescriptor pass;
    pass.color_attachment.texture = m.colour_target;
    // The triangle covers every pixel, so the old contents need not be loaded.
    pass.color_attachment.load_action = LoadAction::DontCare;
    pass.color_attachment.store_action = StoreAction::Store;
    const std::shared_ptr<metal::RenderCommandEncoder> e = m.command_buffer->render_command_encoder(pass);
    require(e != nullptr, "Cannot encode FXAA");
    e->set_render_pipeline_state(m.fxaa_pipeline);
    e->set_fragment_texture(m.fxaa_source, 0);
    e->set_fragment_sampler_state(m.fxaa_sampler, 0);
    e->set_viewport(metal::Viewport{0.0, 0.0, static_cast<double>(w), static_cast<double>(h), 0.0, 1.0});
    e->draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
    e->end_encoding();
}

void MetalD3D9Device::end_frame() {
    // A scene still multisampled at the end of the frame has to be resolved, or the back buffer
    // would lack it. finish_scene does nothing while another target is bound, so the own target is
    // put in place for the call and the binding restored, on an exception as well.
    if (msaa_active != 0) {
        const std::uint32_t previous = colour_target_;
        colour_target_ = kOwnColour;
        try {
            finish_scene();
        } catch (...) {
            colour_target_ = previous;
            throw;
        }
        colour_target_ = previous;
    }
    impl->finish();
    // The copy to memory is left out only when the picture is presented on the GPU and was drawn
    // there.
    if (gpu_presentation == 0 || !on_gpu()) readback();
}

bool MetalD3D9Device::present_to_gl(unsigned int name, std::string& error) {
    Impl& m = *impl;
    // Without a GL executor there is no picture on the GPU to show; the caller gets false and a
    // reason. Otherwise pending work is finished first, so that the frame presented is complete.
    metal::GlExecutor* gpu = m.device->gl_executor();
    if (gpu == nullptr) {
        error = "the frame is drawn on the processor";
        return false;
    }
    m.finish();
    return gpu->present(*m.colour_target, name, error);
}

void MetalD3D9Device::readback() {
    Impl& m = *impl;
    m.finish();
    // The pixels always come from the back buffer; the binding only decides which of the two
    // arrays receives them. Rows are tightly packed: 1920 x 1440 takes 11059200 bytes.
    std::vector<std::uint8_t>& destination = colour_target_ == kOwnColour ? colour_ : stored_colour_;
    const std::uint32_t w = m.colour_target->width(), h = m.colour_target->height();
    destination.resize(static_cast<std::size_t>(w) * h * 4u, 0);
    metal::Error error;
    require(m.colour_target->get_bytes(destination.data(), static_cast<std::size_t>(w) * 4u,
                                       metal::Region{{0, 0}, {w, h}}, 0, 0, &error),
            "Cannot read the Metal presentation texture");
}

// ---------------------------------------------------------------- queries

void MetalD3D9Device::query_issue(std::uint32_t query, std::uint32_t flags) {
    // Handles outside the query range are ignored. query_waiting grows only here, so it can be
    // shorter than the list of queries, which is why finish and query_get_data check its size.
    if (query < kQueryBase || query - kQueryBase >= queries_.size()) return;
    const std::uint32_t index = query - kQueryBase;
    Impl& m = *impl;
    if (m.query_waiting.size() < queries_.size()) m.query_waiting.resize(queries_.size(), 0);
    if ((flags & 2u) != 0) {
        // A new run drops what the previous one still had in flight.
        std::erase_if(m.query_draws, [index](const Impl::QueryDraw& d) { return d.query == index; });
        m.query_waiting[index] = 0;
    }
    // The base class updates the active state, so the test for an ended query must follow this
    // call, while the cleanup for a new run comes before it.
    PcSoftD3D9Device::query_issue(query, flags);
    if ((flags & 1u) != 0 && queries_[index].active == 0) {
        // An ended query waits only if one of its draws is still in the unfinished command buffer;
        // otherwise the result from the base class already stands.
        for (const Impl::QueryDraw& d : m.query_draws)
            if (d.query == index) {
                m.query_waiting[index] = 1;
                break;
            }
    }
}

std::uint32_t MetalD3D9Device::query_get_data(std::uint32_t query, std::uint32_t& value) {
    // Answers 1, the D3D9 code for a result not yet ready, with a value of 0. This does not submit
    // the pending work; the mark goes away when finish runs or a new run begins.
    if (query >= kQueryBase && query - kQueryBase < impl->query_waiting.size() &&
        impl->query_waiting[query - kQueryBase] != 0) {
        value = 0;
        return 1;
    }
    return PcSoftD3D9Device::query_get_data(query, value);
}

}  // namespace velora::mac
