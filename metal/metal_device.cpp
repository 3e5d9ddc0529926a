// The device: what it makes and the checks each creation makes first.
#include "metal/metal_api.h"
#include "metal/gl_context.h"
#include "metal/gl_executor.h"
#include "metal/tile_executor.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

namespace velora::metal {

namespace {

// Turns descriptors into device objects: a creation call tests its arguments first and then builds
// the object with make_shared, so the constructors behind it can count on ranges and enum values
// already tested. A failed test goes through refuse, which writes a message if the caller passed
// an Error and yields a null pointer; success leaves the Error as it was, so callers must test the
// pointer and not the text. The Device constructor settles the thread count and the executors. A
// command queue is made with a reference to the device and passes that device on to the command
// buffers it creates.
template <class T>
std::shared_ptr<T> refuse(Error* error, std::string text) {
    if (error != nullptr) error->description = std::move(text);
    return nullptr;
}

// hardware_concurrency may return 0 when the count cannot be told, so 0 becomes one thread and the
// tile executor gets at least one worker.
unsigned hardware_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

// The most levels a chain from this size down to 1 x 1 has.
std::uint32_t full_chain(std::uint32_t width, std::uint32_t height) {
    // The longer side decides the count. Halving rounds down just as Texture::level_width does: 5
    // x 3 goes 5, 2, 1 and has 3 levels, and 16384 has 15.
    std::uint32_t size = width > height ? width : height;
    std::uint32_t levels = 1;
    while (size > 1) size >>= 1, ++levels;
    return levels;
}

// An enum class variable can hold a number that names no enumerator, for instance after a cast, so
// the raw value is range-checked. The bounds here and in the next three checks must follow the
// enum declarations if enumerators are added.
bool valid_factor(BlendFactor f) {
    const auto v = static_cast<unsigned>(f);
    return v >= 1 && v <= 11;
}

bool valid_operation(BlendOperation o) {
    const auto v = static_cast<unsigned>(o);
    return v >= 1 && v <= 5;
}

bool valid_compare(CompareFunction f) {
    const auto v = static_cast<unsigned>(f);
    return v >= 1 && v <= 8;
}

bool valid_stencil_operation(StencilOperation o) {
    const auto v = static_cast<unsigned>(o);
    return v >= 1 && v <= 8;
}

// Zero is an accepted value here, unlike in the checks above, so an upper bound is enough: the
// cast to unsigned turns a negative value into a large one.
bool valid_address(SamplerAddressMode m) { return static_cast<unsigned>(m) <= 5; }

}  // namespace

// Gives the bytes one attribute takes in a vertex buffer. Values outside the enum fall past the
// switch and give 0, which new_render_pipeline_state reports as an unknown format; a new format
// therefore needs a case here before pipelines accept it.
std::uint32_t vertex_format_size(VertexFormat format) {
    switch (format) {
        case VertexFormat::Float: return 4;
        case VertexFormat::Float2: return 8;
        case VertexFormat::Float3: return 12;
        case VertexFormat::Float4: return 16;
        case VertexFormat::UChar4Normalized_BGRA:
        case VertexFormat::UChar4: return 4;
        case VertexFormat::Invalid: return 0;
    }
    return 0;
}

// A worker count of 0 asks for one per hardware thread. The tile executor is built from the
// resolved worker_threads_, so that member has to be declared ahead of executor_: members are
// initialised in declaration order.
Device::Device(unsigned worker_threads, ExecutorKind kind)
    : worker_threads_(worker_threads == 0 ? hardware_threads() : worker_threads),
      executor_(std::make_unique<TileExecutor>(worker_threads_)) {
    name_ = "CPU tile renderer (" + std::to_string(worker_threads_) + (worker_threads_ == 1 ? " thread)" : " threads)");
    if (kind == ExecutorKind::Gpu) {
        // The tile executor exists for both kinds, because the GL executor is constructed with a
        // reference to it. The name set above is then replaced by the GL renderer's.
        gl_ = std::make_unique<GlExecutor>(*executor_);
        name_ = "OpenGL " + gl::renderer();
    }
}

bool Device::gpu_available(std::string* why) { return gl::available(why); }

// Defaulted here and not in the class because destroying a unique_ptr needs the complete type, and
// this is where both executor headers are included.
Device::~Device() = default;

// The one rule for sample counts: new_texture and new_render_pipeline_state both ask it, so the
// two stay in agreement when it changes.
bool Device::supports_texture_sample_count(std::uint32_t count) const { return count == 1 || count == 2 || count == 4; }

std::shared_ptr<CommandQueue> Device::new_command_queue() { return std::make_shared<CommandQueue>(*this); }

std::shared_ptr<Buffer> Device::new_buffer(std::size_t length, Error* error) {
    if (length == 0) return refuse<Buffer>(error, "new_buffer: a buffer needs at least one byte");
    try {
        // Two exceptions mean the same to the caller: a container throws length_error for a size
        // beyond its maximum and bad_alloc when the memory cannot be had. Both become a refusal,
        // so an enormous length gives null and a message.
        return std::make_shared<Buffer>(length);
    } catch (const std::bad_alloc&) {
        return refuse<Buffer>(error, "new_buffer: out of memory for " + std::to_string(length) + " bytes");
    } catch (const std::length_error&) {
        return refuse<Buffer>(error, "new_buffer: out of memory for " + std::to_string(length) + " bytes");
    }
}

std::shared_ptr<Buffer> Device::new_buffer(const void* bytes, std::size_t length, Error* error) {
    // The null test comes before the length test, so null bytes with length 0 report the missing
    // source. The caller must provide at least length readable bytes.
    if (bytes == nullptr) return refuse<Buffer>(error, "new_buffer: no source bytes");
    std::shared_ptr<Buffer> b = new_buffer(length, error);
    // On a refusal the inner call has already filled in the error, and null is passed on without
    // copying.
    if (b != nullptr) std::memcpy(b->contents(), bytes, length);
    return b;
}

std::shared_ptr<Texture> Device::new_texture(const TextureDescriptor& d, Error* error) {
    if (d.pixel_format != PixelFormat::RGBA8Unorm && d.pixel_format != PixelFormat::Depth32Float_Stencil8)
        return refuse<Texture>(error, "new_texture: unsupported pixel format");
    // The size limits come before the mipmap test, so full_chain sees sides from 1 to 16384.
    if (d.width == 0 || d.height == 0 || d.width > kMaxTextureSize || d.height > kMaxTextureSize)
        return refuse<Texture>(error, "new_texture: width and height must be 1 to 16384");
    // Sides of 8 x 2 allow 1 to 4 levels (8, 4, 2, 1). The Texture constructor allocates every
    // level it is told of, so a longer chain would add repeated 1 x 1 levels.
    if (d.mipmap_level_count == 0 || d.mipmap_level_count > full_chain(d.width, d.height))
        return refuse<Texture>(error, "new_texture: mipmap level count beyond the chain of this size");
    switch (d.texture_type) {
        case TextureType::Type2D: break;
        case TextureType::TypeCube:
            if (d.width != d.height) return refuse<Texture>(error, "new_texture: a cube texture must be square");
            break;
        case TextureType::Type2DMultisample:
            if (d.mipmap_level_count != 1)
                return refuse<Texture>(error, "new_texture: a multisample texture has one level");
            break;
        default: return refuse<Texture>(error, "new_texture: unknown texture type");
    }
    if (!supports_texture_sample_count(d.sample_count))
        return refuse<Texture>(error, "new_texture: sample count must be 1, 2 or 4");
    // Compares two yes/no answers, so it refuses a mismatch in either direction: Type2D with 4
    // samples, and also Type2DMultisample with 1 sample.
    if ((d.sample_count != 1) != (d.texture_type == TextureType::Type2DMultisample))
        return refuse<Texture>(error, "new_texture: only a multisample texture has more than one sample");
    try {
        return std::make_shared<Texture>(d);
    } catch (const std::bad_alloc&) {
        return refuse<Texture>(error, "new_texture: out of memory");
    } catch (const std::length_error&) {
        return refuse<Texture>(error, "new_texture: out of memory");
    }
}

std::shared_ptr<SamplerState> Device::new_sampler_state(const SamplerDescriptor& d, Error* error) {
    if (!valid_address(d.s_address_mode) || !valid_address(d.t_address_mode) || !valid_address(d.r_address_mode))
        return refuse<SamplerState>(error, "new_sampler_state: unknown address mode");
    // Checked even when no axis clamps to a border colour, so an unused field must still hold a
    // known value.
    if (static_cast<unsigned>(d.border_color) > 2)
        return refuse<SamplerState>(error, "new_sampler_state: unknown border colour");
    if (static_cast<unsigned>(d.min_filter) > 1 || static_cast<unsigned>(d.mag_filter) > 1 ||
        static_cast<unsigned>(d.mip_filter) > 2)
        return refuse<SamplerState>(error, "new_sampler_state: unknown filter");
    if (d.max_anisotropy < 1 || d.max_anisotropy > 16)
        return refuse<SamplerState>(error, "new_sampler_state: max anisotropy must be 1 to 16");
    // Only NaN is refused. Negative and infinite clamps pass, and the SamplerState constructor
    // brings them into 0 to 15.
    if (std::isnan(d.lod_min_clamp)) return refuse<SamplerState>(error, "new_sampler_state: LOD clamp is not a number");
    const bool border = d.s_address_mode == SamplerAddressMode::ClampToBorderColor ||
                        d.t_address_mode == SamplerAddressMode::ClampToBorderColor ||
                        d.r_address_mode == SamplerAddressMode::ClampToBorderColor;
    const bool zero = d.s_address_mode == SamplerAddressMode::ClampToZero ||
                      d.t_address_mode == SamplerAddressMode::ClampToZero ||
                      d.r_address_mode == SamplerAddressMode::ClampToZero;
    // Both modes read the sampler's single border word, so they can be mixed only when they want
    // the same colour. ClampToZero on s with ClampToBorderColor on t passes for TransparentBlack
    // and is refused for OpaqueWhite.
    if (border && zero && d.border_color != SamplerBorderColor::TransparentBlack)
        return refuse<SamplerState>(error,
                                    "new_sampler_state: clamp-to-zero with a border colour other than transparent black");
    return std::make_shared<SamplerState>(d);
}

std::shared_ptr<DepthStencilState> Device::new_depth_stencil_state(const DepthStencilDescriptor& d, Error* error) {
    if (!valid_compare(d.depth_compare_function))
        return refuse<DepthStencilState>(error, "new_depth_stencil_state: unknown depth compare function");
    // With stencil off its fields are not looked at, so they may hold unknown values in an
    // accepted descriptor.
    if (d.stencil_enabled) {
        const StencilDescriptor& s = d.stencil;
        if (!valid_compare(s.stencil_compare_function))
            return refuse<DepthStencilState>(error, "new_depth_stencil_state: unknown stencil compare function");
        if (!valid_stencil_operation(s.stencil_failure_operation) ||
            !valid_stencil_operation(s.depth_failure_operation) ||
            !valid_stencil_operation(s.depth_stencil_pass_operation))
            return refuse<DepthStencilState>(error, "new_depth_stencil_state: unknown stencil operation");
        // A mask of 0xFF passes and 0x100 is refused.
        if (s.read_mask > 0xFF || s.write_mask > 0xFF)
            return refuse<DepthStencilState>(error, "new_depth_stencil_state: stencil masks are 8 bits");
    }
    return std::make_shared<DepthStencilState>(d);
}

// The source string is a key into the registry filled by register_library_source, not shader text
// to compile. A library must be registered under exactly this name before the call.
std::shared_ptr<Library> Device::new_library(std::string_view source, Error* error) {
    LibrarySource found;
    if (!find_library_source(source, found))
        return refuse<Library>(error, "compilation failed: no library source named \"" + std::string(source) + "\"");
    return std::make_shared<Library>(found);
}

std::shared_ptr<RenderPipelineState> Device::new_render_pipeline_state(const RenderPipelineDescriptor& d,
                                                                       Error* error) {
    using R = RenderPipelineState;
    // The function's declared type and its entry pointer are tested separately, since a matching
    // type does not by itself mean there is code to call. The null test must stay first, as the
    // others dereference the function.
    if (d.vertex_function == nullptr || d.vertex_function->function_type() != FunctionType::Vertex ||
        d.vertex_function->entry().vertex == nullptr)
        return refuse<R>(error, "pipeline: no vertex function");
    if (d.fragment_function == nullptr || d.fragment_function->function_type() != FunctionType::Fragment ||
        d.fragment_function->entry().fragment == nullptr)
        return refuse<R>(error, "pipeline: no fragment function");
    if (d.vertex_function->entry().varying_count > kMaxVaryings)
        return refuse<R>(error, "pipeline: the vertex function writes more than 41 varyings");
    const ColorAttachmentDescriptor& c = d.color_attachment;
    if (c.pixel_format != PixelFormat::RGBA8Unorm)
        return refuse<R>(error, "pipeline: the colour attachment must be RGBA8Unorm");
    if (c.write_mask > ColorWriteMask::All) return refuse<R>(error, "pipeline: unknown colour write mask bits");
    // Factors and operations are checked only with blending on; a descriptor with blending off may
    // leave them unset.
    if (c.blending_enabled) {
        if (!valid_factor(c.source_rgb_blend_factor) || !valid_factor(c.destination_rgb_blend_factor) ||
            !valid_factor(c.source_alpha_blend_factor) || !valid_factor(c.destination_alpha_blend_factor))
            return refuse<R>(error, "pipeline: unknown blend factor");
        if (!valid_operation(c.rgb_blend_operation) || !valid_operation(c.alpha_blend_operation))
            return refuse<R>(error, "pipeline: unknown blend operation");
    }
    const auto depth_format_ok = [](PixelFormat f) {
        return f == PixelFormat::Invalid || f == PixelFormat::Depth32Float_Stencil8;
    };
    if (!depth_format_ok(d.depth_attachment_pixel_format) || !depth_format_ok(d.stencil_attachment_pixel_format))
        return refuse<R>(error, "pipeline: depth and stencil attachments must be Depth32Float_Stencil8");
    // Together with the test above this leaves two accepted combinations: both formats Invalid, or
    // both Depth32Float_Stencil8. Naming a depth format alone is refused.
    if (d.depth_attachment_pixel_format != d.stencil_attachment_pixel_format)
        return refuse<R>(error, "pipeline: depth and stencil share one Depth32Float_Stencil8 attachment");
    if (!supports_texture_sample_count(d.raster_sample_count))
        return refuse<R>(error, "pipeline: raster sample count must be 1, 2 or 4");
    for (std::uint32_t i = 0; i < kVertexAttributes; ++i) {
        const VertexAttributeDescriptor& a = d.vertex_descriptor.attributes[i];
        // An Invalid format marks an attribute slot as unused, so its offset and buffer index are
        // not examined.
        if (a.format == VertexFormat::Invalid) continue;
        const std::uint32_t size = vertex_format_size(a.format);
        if (size == 0) return refuse<R>(error, "pipeline: attribute " + std::to_string(i) + " has an unknown format");
        // Has to precede the layout lookup below, which uses this index on the layouts array.
        if (a.buffer_index >= kVertexBufferSlots)
            return refuse<R>(error, "pipeline: attribute " + std::to_string(i) + " reads a buffer index above 7");
        const VertexBufferLayoutDescriptor& l = d.vertex_descriptor.layouts[a.buffer_index];
        if (static_cast<unsigned>(l.step_function) > 1)
            return refuse<R>(error, "pipeline: unknown step function of buffer " + std::to_string(a.buffer_index));
        // The attribute must end within its vertex: offset 12 with Float2 ends at 20, so stride 20
        // passes and 16 does not. The sum is 64-bit because 0xFFFFFFFC + 4 would wrap to 0 in 32
        // bits. Layouts that do not step per vertex skip this test, so a stride of 0 is accepted
        // there.
        if (l.step_function == VertexStepFunction::PerVertex &&
            (l.stride == 0 || std::uint64_t{a.offset} + size > l.stride))
            return refuse<R>(error, "pipeline: attribute " + std::to_string(i) + " lies outside the stride of buffer " +
                                        std::to_string(a.buffer_index));
    }
    return std::make_shared<RenderPipelineState>(d);
}

std::shared_ptr<CommandBuffer> CommandQueue::command_buffer() { return std::make_shared<CommandBuffer>(*device_); }

}  // namespace velora::metal
