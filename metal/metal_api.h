// A small drawing API in the shape of a GPU command API (device, queues,
// command buffers, render and blit encoders, buffers, textures, samplers,
// depth-stencil and pipeline states, libraries of named functions), whose
// work is drawn on the processor: render passes go to the tile executor
// (metal/tile_executor.h), which splits the target into tiles drawn on worker
// threads and gives the same bytes for any thread count.
//
// Objects are held by shared pointers, as strong references: a command
// buffer keeps alive everything its encoders recorded. A creation that
// fails answers null and, when asked, an Error with a description.
//
// Shading functions are plain C++ entry points, registered in named library
// sources (LibrarySource); "compiling" a library looks its source up by name
// and an unknown name fails like a compile error.
//
// The enumerators of compare functions, stencil operations, blend factors
// and blend operations carry the codes of the shared pixel rules
// (metal/raster_rules.h), so the executor hands them on unchanged.
#pragma once

#include "metal/float4.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velora::metal {

class Device;
class Buffer;
class Texture;
class SamplerState;
class DepthStencilState;
class Function;
class Library;
class RenderPipelineState;
class CommandQueue;
class CommandBuffer;
class RenderCommandEncoder;
class BlitCommandEncoder;

// The executor of render passes, in metal/tile_executor.h. The device makes
// one at construction and a commit hands it each pass in turn; it offers
//     explicit TileExecutor(unsigned threads);  // threads >= 1
//     bool run(const RenderPass& pass, std::string& error);
// `run` does the whole pass: load actions, the draws in order, store
// actions (multisample resolve included) and the visibility counts; false
// with a description fails the command buffer. The command buffer has
// checked the attachments first (formats, levels, slices, sizes, sample
// counts) and every draw's ranges (index bytes, vertex bytes of the
// pipeline's attributes, visibility offsets).
class TileExecutor;

// The GPU executor of render passes and copies, in metal/gl_executor.h:
// the same passes drawn through OpenGL 3.3 core. A device made with
// ExecutorKind::Gpu hands it every pass and copy; the command buffer's
// checks stay in front of it, so a refusal reads the same on both.
class GlExecutor;

enum class ExecutorKind : std::uint8_t { Processor, Gpu };

struct Error {
    std::string description;
};

struct float2 {
    float x = 0, y = 0;
};

struct int4 {
    std::int32_t x = 0, y = 0, z = 0, w = 0;
};

// ---------------------------------------------------------------- limits

inline constexpr std::uint32_t kVertexAttributes = 16;
inline constexpr std::uint32_t kMaxVaryings = 41;
inline constexpr std::uint32_t kVertexBufferSlots = 8;
inline constexpr std::uint32_t kFragmentBufferSlots = 4;
inline constexpr std::uint32_t kFragmentTextures = 12;
inline constexpr std::uint32_t kFragmentSamplers = 6;
inline constexpr std::uint32_t kMaxTextureSize = 16384;

// ---------------------------------------------------------------- buffers

// A view of bytes bound to a function: a buffer from its offset, or bytes
// set inline on the encoder. `length` is what may be read from `bytes`.
struct BufferView {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
};

class Buffer {
public:
    explicit Buffer(std::size_t length);
    std::uint8_t* contents() { return bytes_.data(); }
    const std::uint8_t* contents() const { return bytes_.data(); }
    std::size_t length() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

// ---------------------------------------------------------------- textures

enum class PixelFormat : std::uint8_t { Invalid, RGBA8Unorm, Depth32Float_Stencil8 };
enum class TextureType : std::uint8_t { Type2D, TypeCube, Type2DMultisample };
enum class StorageMode : std::uint8_t { Shared, Private };

namespace TextureUsage {
inline constexpr std::uint32_t ShaderRead = 1;
inline constexpr std::uint32_t RenderTarget = 4;
}  // namespace TextureUsage

struct TextureDescriptor {
    TextureType texture_type = TextureType::Type2D;
    PixelFormat pixel_format = PixelFormat::RGBA8Unorm;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t mipmap_level_count = 1;
    std::uint32_t sample_count = 1;
    StorageMode storage_mode = StorageMode::Shared;
    std::uint32_t usage = TextureUsage::ShaderRead;
};

struct Origin {
    std::uint32_t x = 0, y = 0;
};

struct Size {
    std::uint32_t width = 0, height = 0;
};

struct Region {
    Origin origin;
    Size size;
};

// One level of one slice as the executor and the sampler see it. Pixels
// row by row from the top; for a multisampled texture the samples of a
// pixel follow one another: element ((y x width + x) x samples + s).
// RGBA8Unorm fills `rgba` (4 bytes an element); Depth32Float_Stencil8
// fills `depth` and `stencil` (one of each an element).
struct TexturePlane {
    std::uint8_t* rgba = nullptr;
    float* depth = nullptr;
    std::uint8_t* stencil = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t samples = 1;
};

// A GPU executor's copy of a texture. The processor copy stays the one every
// processor-side reader and writer sees: a texture whose GPU copy was drawn
// into more recently is downloaded before any of them touches it, and every
// processor-side write advances the texture's generation, which the GPU
// executor compares with what it last uploaded.
class TextureMirror {
public:
    virtual ~TextureMirror() = default;
    // Brings the processor copy (resident_plane) up to the GPU copy.
    virtual void download(Texture& texture) = 0;
};

class Texture {
public:
    // Use Device::new_texture; the descriptor is checked there.
    explicit Texture(const TextureDescriptor& descriptor);

    TextureType texture_type() const { return descriptor_.texture_type; }
    PixelFormat pixel_format() const { return descriptor_.pixel_format; }
    std::uint32_t width() const { return descriptor_.width; }
    std::uint32_t height() const { return descriptor_.height; }
    std::uint32_t mipmap_level_count() const { return descriptor_.mipmap_level_count; }
    std::uint32_t sample_count() const { return descriptor_.sample_count; }
    std::uint32_t slice_count() const { return descriptor_.texture_type == TextureType::TypeCube ? 6u : 1u; }
    StorageMode storage_mode() const { return descriptor_.storage_mode; }
    std::uint32_t usage() const { return descriptor_.usage; }
    // max(1, size >> level); 0 for a level the texture does not have.
    std::uint32_t level_width(std::uint32_t level) const;
    std::uint32_t level_height(std::uint32_t level) const;

    // Copies RGBA rows into a region of one level and slice, `bytes_per_row`
    // apart in the source. False with a description for a region outside
    // the level, a level or slice the texture lacks, a row pitch below the
    // region's width x 4, or a texture that is not a shared RGBA8Unorm
    // single-sample texture; nothing is written then.
    bool replace_region(const Region& region, std::uint32_t level, std::uint32_t slice, const void* bytes,
                        std::size_t bytes_per_row, Error* error = nullptr);
    // The reverse copy, under the same conditions.
    bool get_bytes(void* out, std::size_t bytes_per_row, const Region& region, std::uint32_t level,
                   std::uint32_t slice, Error* error = nullptr) const;

    // Null pointers for a level or slice the texture lacks. Both bring a
    // newer GPU copy down first; the non-const one is taken as a write.
    TexturePlane plane(std::uint32_t level, std::uint32_t slice);
    TexturePlane plane(std::uint32_t level, std::uint32_t slice) const;

    // For executors: the processor copy as it stands, with no download and
    // no change of generation.
    TexturePlane resident_plane(std::uint32_t level, std::uint32_t slice) const;
    // Advanced by every processor-side write (starts at 1).
    std::uint64_t generation() const { return generation_.load(std::memory_order_relaxed); }
    TextureMirror* mirror() const { return mirror_.get(); }
    void set_mirror(std::unique_ptr<TextureMirror> mirror) { mirror_ = std::move(mirror); }
    // Set by a GPU executor that drew into its copy; cleared by a download.
    void mark_gpu_newer() { gpu_newer_.store(true, std::memory_order_relaxed); }
    bool gpu_newer() const { return gpu_newer_.load(std::memory_order_relaxed); }
    // Downloads a newer GPU copy. Called on the thread that owns the GPU
    // executor (processor workers find it done already).
    void synchronise() const;

private:
    struct Storage {
        std::vector<std::uint8_t> rgba;
        std::vector<float> depth;
        std::vector<std::uint8_t> stencil;
    };
    TextureDescriptor descriptor_;
    std::vector<Storage> planes_;  // slice-major: slice x levels + level
    std::unique_ptr<TextureMirror> mirror_;
    mutable std::atomic<bool> gpu_newer_{false};
    std::atomic<std::uint64_t> generation_{1};
};

// ---------------------------------------------------------------- samplers

enum class SamplerAddressMode : std::uint8_t {
    ClampToEdge,
    MirrorClampToEdge,
    Repeat,
    MirrorRepeat,
    ClampToZero,
    ClampToBorderColor
};
enum class SamplerBorderColor : std::uint8_t { TransparentBlack, OpaqueBlack, OpaqueWhite };
enum class SamplerMinMagFilter : std::uint8_t { Nearest, Linear };
enum class SamplerMipFilter : std::uint8_t { NotMipmapped, Nearest, Linear };

struct SamplerDescriptor {
    SamplerAddressMode s_address_mode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode t_address_mode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode r_address_mode = SamplerAddressMode::ClampToEdge;
    SamplerMinMagFilter min_filter = SamplerMinMagFilter::Nearest;
    SamplerMinMagFilter mag_filter = SamplerMinMagFilter::Nearest;
    SamplerMipFilter mip_filter = SamplerMipFilter::NotMipmapped;
    // The most detailed level sampled, in whole levels (a fraction is
    // dropped), as the shared sampling rule clamps it.
    float lod_min_clamp = 0.0f;
    // 1 to 16; kept, but no executor filters anisotropically: it changes
    // neither filter above.
    std::uint32_t max_anisotropy = 1;
    SamplerBorderColor border_color = SamplerBorderColor::TransparentBlack;
};

class SamplerState {
public:
    explicit SamplerState(const SamplerDescriptor& descriptor);
    const SamplerDescriptor& descriptor() const { return descriptor_; }
    // The sampler as the shared sampling rules' state words (LOD bias 0).
    const std::array<std::uint32_t, 14>& words() const { return words_; }
    // What a GPU executor made for this sampler, made once on first use.
    mutable std::shared_ptr<void> executor_object;

private:
    SamplerDescriptor descriptor_;
    std::array<std::uint32_t, 14> words_{};
};

// ---------------------------------------------------------------- depth and stencil

enum class CompareFunction : std::uint8_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};

enum class StencilOperation : std::uint8_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrementClamp = 4,
    DecrementClamp = 5,
    Invert = 6,
    IncrementWrap = 7,
    DecrementWrap = 8
};

struct StencilDescriptor {
    CompareFunction stencil_compare_function = CompareFunction::Always;
    StencilOperation stencil_failure_operation = StencilOperation::Keep;
    StencilOperation depth_failure_operation = StencilOperation::Keep;
    StencilOperation depth_stencil_pass_operation = StencilOperation::Keep;
    std::uint32_t read_mask = 0xFF;
    std::uint32_t write_mask = 0xFF;
};

struct DepthStencilDescriptor {
    CompareFunction depth_compare_function = CompareFunction::Always;
    bool depth_write_enabled = false;
    // Stencil testing is on when `stencil_enabled` is set; one descriptor
    // serves both faces.
    bool stencil_enabled = false;
    StencilDescriptor stencil;
};

class DepthStencilState {
public:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor) : descriptor_(descriptor) {}
    const DepthStencilDescriptor& descriptor() const { return descriptor_; }

private:
    DepthStencilDescriptor descriptor_;
};

// ---------------------------------------------------------------- functions

// What a vertex function is handed for one vertex.
struct VertexResources {
    std::array<BufferView, kVertexBufferSlots> buffers{};  // buffers and bytes by index
};

struct VertexIn {
    std::uint32_t vertex_id = 0;  // base vertex included for indexed draws
    std::array<float4, kVertexAttributes> attributes{};
    const VertexResources* resources = nullptr;
    const void* specialised = nullptr;  // what the entry's `prepare` made
};

struct VertexOut {
    float4 position;  // clip space
    std::array<float, kMaxVaryings> varyings{};
};

// What a fragment function may read besides its inputs: the bound
// textures, samplers and bytes, and the attachment being drawn (its level
// and slice read as (0, 0, 0, 1) when sampled).
struct FragmentResources {
    std::array<const Texture*, kFragmentTextures> textures{};
    std::array<const SamplerState*, kFragmentSamplers> samplers{};
    std::array<BufferView, kFragmentBufferSlots> buffers{};
    const Texture* target = nullptr;
    std::uint32_t target_level = 0;
    std::uint32_t target_slice = 0;
};

struct FragmentIn {
    // x, y the pixel centre (half-integers), z the depth, w = 1 / clip w.
    float4 position;
    // The vertex function's varyings, perspective-interpolated, and their
    // change one pixel to the right and one pixel down.
    const float* varyings = nullptr;
    const float* ddx = nullptr;
    const float* ddy = nullptr;
    const FragmentResources* resources = nullptr;
    const void* specialised = nullptr;

    // Texture `texture` (0 to 11) through sampler `sampler` (0 to 5), with
    // the coordinate's gradients and an LOD bias (cube textures use xyz and
    // no gradients). An unbound texture or sampler reads (0, 0, 0, 0).
    float4 sample(std::uint32_t texture, std::uint32_t sampler, const float4& coordinate, float2 ddx, float2 ddy,
                  float bias) const;
    // The same at an explicit level of detail.
    float4 sample_level(std::uint32_t texture, std::uint32_t sampler, const float4& coordinate, float lod) const;
    BufferView buffer(std::uint32_t index) const {
        return index < kFragmentBufferSlots && resources != nullptr ? resources->buffers[index] : BufferView{};
    }
};

// A vertex function writes the clip position and `varying_count` floats of
// varyings. A fragment function writes the colour and answers true, or
// answers false to discard the fragment.
using VertexFunction = void (*)(const VertexIn& in, VertexOut& out);
using FragmentFunction = bool (*)(const FragmentIn& in, float4& colour);

// Function constants by index (int4 values only).
class FunctionConstantValues {
public:
    void set(std::uint32_t index, const int4& value);
    // False when the index holds no value.
    bool get(std::uint32_t index, int4& value) const;
    bool empty() const { return values_.empty(); }

private:
    std::vector<std::pair<std::uint32_t, int4>> values_;
};

// A specialised function's own data, made once per function from the
// constants (for a whole pipeline); null with `error` set when the constants
// do not fit.
using PrepareFunction = std::shared_ptr<const void> (*)(const FunctionConstantValues& constants, std::string& error);

struct GlslStage;  // below, with the vertex descriptor
using GlslFunction = bool (*)(const FunctionConstantValues& constants, GlslStage& out, std::string& error);

enum class FunctionType : std::uint8_t { Vertex, Fragment };

struct FunctionEntry {
    const char* name = nullptr;
    FunctionType type = FunctionType::Vertex;
    VertexFunction vertex = nullptr;
    FragmentFunction fragment = nullptr;
    std::uint32_t varying_count = 0;   // vertex functions: 0 to kMaxVaryings
    PrepareFunction prepare = nullptr;  // null: the function takes no constants
    // Fragment functions: bit n asks for the derivatives of varyings 4n to
    // 4n + 3 (the others read 0), so a pixel costs only what it reads.
    std::uint32_t derivative_mask = ~0u;
    // The function for the GPU executor; null: its draws run on the
    // processor executor within the GPU executor's pass.
    GlslFunction glsl = nullptr;
    // Fragment functions: the derivatives one draw's pixels read, from the
    // specialised data and the draw's resources, within derivative_mask;
    // asked once a draw. Null: all of derivative_mask.
    std::uint32_t (*draw_derivatives)(const void* specialised, const FragmentResources& resources) = nullptr;
    // Fragment functions: bit n when varyings 4n to 4n + 3 are read (the
    // others are not interpolated and read 0).
    std::uint32_t varying_mask = ~0u;
};

// A library's "source": its name and its entry points.
struct LibrarySource {
    const char* name = nullptr;
    const FunctionEntry* entries = nullptr;
    std::size_t count = 0;
};

// Makes a source known to every device (file-static registration). A second
// source of the same name replaces the first.
void register_library_source(const LibrarySource& source);
// The registered source of that name; false when there is none.
bool find_library_source(std::string_view name, LibrarySource& out);
struct LibrarySourceRegistration {
    explicit LibrarySourceRegistration(const LibrarySource& source) { register_library_source(source); }
};

class Function {
public:
    Function(const FunctionEntry& entry, std::shared_ptr<const void> specialised,
             FunctionConstantValues constants = {})
        : entry_(&entry), specialised_(std::move(specialised)), constants_(std::move(constants)) {}
    const char* name() const { return entry_->name; }
    FunctionType function_type() const { return entry_->type; }
    const FunctionEntry& entry() const { return *entry_; }
    const void* specialised() const { return specialised_.get(); }
    const FunctionConstantValues& constants() const { return constants_; }

private:
    const FunctionEntry* entry_;
    std::shared_ptr<const void> specialised_;
    FunctionConstantValues constants_;
};

class Library {
public:
    explicit Library(const LibrarySource& source) : source_(source) {}
    // Null when the library has no function of that name.
    std::shared_ptr<Function> new_function(std::string_view name) const;
    // Null with a description when the name is unknown or the entry cannot
    // be specialised with these constants.
    std::shared_ptr<Function> new_function(std::string_view name, const FunctionConstantValues& constants,
                                           Error* error = nullptr) const;

private:
    LibrarySource source_;
};

// ---------------------------------------------------------------- pipelines

enum class VertexFormat : std::uint8_t { Invalid, Float, Float2, Float3, Float4, UChar4Normalized_BGRA, UChar4 };
enum class VertexStepFunction : std::uint8_t { Constant, PerVertex };

// Bytes one attribute of the format takes: 4 to 16; 0 for Invalid.
std::uint32_t vertex_format_size(VertexFormat format);

struct VertexAttributeDescriptor {
    VertexFormat format = VertexFormat::Invalid;  // Invalid: the attribute reads (0, 0, 0, 1)
    std::uint32_t offset = 0;
    std::uint32_t buffer_index = 0;
};

struct VertexBufferLayoutDescriptor {
    std::uint32_t stride = 0;
    VertexStepFunction step_function = VertexStepFunction::PerVertex;
    std::uint32_t step_rate = 1;  // 0 with a constant step: every vertex reads the first
};

struct VertexDescriptor {
    std::array<VertexAttributeDescriptor, kVertexAttributes> attributes{};
    std::array<VertexBufferLayoutDescriptor, kVertexBufferSlots> layouts{};
};

// A function as GLSL 3.30 for the GPU executor, specialised with the same
// constants. The executor wraps it:
//   vertex:   the source defines `vec4 vlr_vertex()`, which returns the clip
//             position (this API's conventions: y up, 0 <= z <= w) and
//             writes the members of `vlr_out`; it reads the attributes as
//             `vlr_attribute0` to `vlr_attribute15` (vec4, declared by the
//             executor) and gl_VertexID;
//   fragment: the source defines `bool vlr_fragment(out vec4 colour)`, false
//             to discard, reading `vlr_position` (vec4: the pixel centre,
//             depth and 1 / clip w) and the members of `vlr_in`.
// Textures are `uniform sampler2D/samplerCube vlr_textureN` (N the texture
// index), bytes are std140 blocks `vlr_fragment_bufferN` and
// `vlr_vertex_bufferN`.
struct GlslStage {
    std::string source;
    // Vertex: the varyings as block members ("vec4 d0; float fog[2];"),
    // which the executor declares as `out VlrVaryings { ... } vlr_out` in
    // the vertex stage and `in VlrVaryings { ... } vlr_in` in the fragment
    // stage; empty for none.
    std::string varyings;
    // Vertex: fetch attributes by `layout` rather than the pipeline's
    // vertex descriptor (for a function that reads its buffer itself).
    bool own_layout = false;
    VertexDescriptor layout{};
    // Fragment: the sampler index each texture index is read through, -1
    // for a texture the function does not read.
    std::array<std::int8_t, kFragmentTextures> texture_sampler{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Fragment: byte ranges (offset, length) of fragment buffer 0 whose
    // values the function may take as constants. With any, the executor
    // makes one program per distinct content of those bytes, its source
    // from `bake` (handed the bound bytes, zeros where the buffer ends).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> baked_ranges;
    bool (*bake)(const std::uint8_t* buffer0, std::size_t length, GlslStage& out, std::string& error) = nullptr;
};

enum class BlendFactor : std::uint8_t {
    Zero = 1,
    One = 2,
    SourceColor = 3,
    OneMinusSourceColor = 4,
    SourceAlpha = 5,
    OneMinusSourceAlpha = 6,
    DestinationAlpha = 7,
    OneMinusDestinationAlpha = 8,
    DestinationColor = 9,
    OneMinusDestinationColor = 10,
    SourceAlphaSaturated = 11
};

enum class BlendOperation : std::uint8_t { Add = 1, Subtract = 2, ReverseSubtract = 3, Min = 4, Max = 5 };

namespace ColorWriteMask {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Red = 1;
inline constexpr std::uint32_t Green = 2;
inline constexpr std::uint32_t Blue = 4;
inline constexpr std::uint32_t Alpha = 8;
inline constexpr std::uint32_t All = 15;
}  // namespace ColorWriteMask

struct ColorAttachmentDescriptor {
    PixelFormat pixel_format = PixelFormat::Invalid;
    std::uint32_t write_mask = ColorWriteMask::All;
    bool blending_enabled = false;
    BlendFactor source_rgb_blend_factor = BlendFactor::One;
    BlendFactor destination_rgb_blend_factor = BlendFactor::Zero;
    BlendOperation rgb_blend_operation = BlendOperation::Add;
    BlendFactor source_alpha_blend_factor = BlendFactor::One;
    BlendFactor destination_alpha_blend_factor = BlendFactor::Zero;
    BlendOperation alpha_blend_operation = BlendOperation::Add;
};

struct RenderPipelineDescriptor {
    std::shared_ptr<Function> vertex_function;
    std::shared_ptr<Function> fragment_function;
    VertexDescriptor vertex_descriptor;
    ColorAttachmentDescriptor color_attachment;
    PixelFormat depth_attachment_pixel_format = PixelFormat::Invalid;
    PixelFormat stencil_attachment_pixel_format = PixelFormat::Invalid;
    std::uint32_t raster_sample_count = 1;
};

class RenderPipelineState {
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& descriptor) : descriptor_(descriptor) {}
    const RenderPipelineDescriptor& descriptor() const { return descriptor_; }
    const Function& vertex_function() const { return *descriptor_.vertex_function; }
    const Function& fragment_function() const { return *descriptor_.fragment_function; }
    // What a GPU executor made for this pipeline (its program), made once
    // on first use.
    mutable std::shared_ptr<void> executor_object;

private:
    RenderPipelineDescriptor descriptor_;
};

// ---------------------------------------------------------------- render passes

enum class LoadAction : std::uint8_t { DontCare, Load, Clear };
enum class StoreAction : std::uint8_t { DontCare, Store, MultisampleResolve };

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

struct RenderPassAttachment {
    std::shared_ptr<Texture> texture;
    std::uint32_t level = 0;
    std::uint32_t slice = 0;
    LoadAction load_action = LoadAction::DontCare;
    StoreAction store_action = StoreAction::Store;
    // With StoreAction::MultisampleResolve (colour only): the single-sample
    // texture, level and slice that receive the average of the samples.
    std::shared_ptr<Texture> resolve_texture;
    std::uint32_t resolve_level = 0;
    std::uint32_t resolve_slice = 0;
};

struct RenderPassColorAttachment : RenderPassAttachment {
    ClearColor clear_color;
};

struct RenderPassDepthAttachment : RenderPassAttachment {
    double clear_depth = 1.0;
};

struct RenderPassStencilAttachment : RenderPassAttachment {
    std::uint32_t clear_stencil = 0;
};

struct RenderPassDescriptor {
    RenderPassColorAttachment color_attachment;
    RenderPassDepthAttachment depth_attachment;
    RenderPassStencilAttachment stencil_attachment;
    // 64-bit sample counts written at the offsets the draws name.
    std::shared_ptr<Buffer> visibility_result_buffer;
};

// ---------------------------------------------------------------- recorded draws

enum class PrimitiveType : std::uint8_t { Line, Triangle, TriangleStrip };
enum class Winding : std::uint8_t { Clockwise, CounterClockwise };
enum class CullMode : std::uint8_t { None, Front, Back };
enum class TriangleFillMode : std::uint8_t { Fill, Lines };
enum class VisibilityResultMode : std::uint8_t { Disabled, Counting };
enum class IndexType : std::uint8_t { UInt16 };

struct Viewport {
    double origin_x = 0, origin_y = 0, width = 0, height = 0, znear = 0, zfar = 1;
};

struct ScissorRect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

// A buffer at an offset, or bytes copied in when they were set.
struct BoundBuffer {
    std::shared_ptr<Buffer> buffer;
    std::size_t offset = 0;
    std::vector<std::uint8_t> bytes;
    bool inline_bytes = false;
    BufferView view() const;
};

// The encoder's state as a draw sees it. Draws recorded with no state
// change in between share one record.
struct DrawState {
    std::shared_ptr<RenderPipelineState> pipeline;
    std::shared_ptr<DepthStencilState> depth_stencil;  // null: depth Always, no write, no stencil
    std::uint32_t stencil_reference = 0;
    Winding front_facing = Winding::Clockwise;
    CullMode cull_mode = CullMode::None;
    TriangleFillMode fill_mode = TriangleFillMode::Fill;
    Viewport viewport;      // the whole colour attachment level at first
    ScissorRect scissor;    // the same
    float depth_bias = 0, slope_scale = 0, depth_bias_clamp = 0;
    std::array<BoundBuffer, kVertexBufferSlots> vertex_buffers;
    std::array<BoundBuffer, kFragmentBufferSlots> fragment_buffers;
    std::array<std::shared_ptr<Texture>, kFragmentTextures> fragment_textures;
    std::array<std::shared_ptr<SamplerState>, kFragmentSamplers> fragment_samplers;
    VisibilityResultMode visibility_mode = VisibilityResultMode::Disabled;
    std::size_t visibility_offset = 0;
};

struct DrawCommand {
    std::shared_ptr<const DrawState> state;
    PrimitiveType primitive = PrimitiveType::Triangle;
    bool indexed = false;
    // Non-indexed: vertices vertex_start to vertex_start + vertex_count - 1.
    std::uint32_t vertex_start = 0;
    std::uint32_t vertex_count = 0;
    // Indexed: index_count 16-bit indices from index_buffer at index_offset
    // bytes, each plus base_vertex.
    std::uint32_t index_count = 0;
    std::shared_ptr<Buffer> index_buffer;
    std::size_t index_offset = 0;
    std::int32_t base_vertex = 0;
};

// One render pass as committed to the executor: its attachments and
// actions, and its draws in encoding order.
struct RenderPass {
    RenderPassDescriptor descriptor;
    std::vector<DrawCommand> draws;
};

// ---------------------------------------------------------------- commands

enum class CommandBufferStatus : std::uint8_t { NotEnqueued, Committed, Completed, Error };

// Records draws into one render pass. State calls change what the next
// draws see; a call that breaks the rules (an index out of range, a draw
// without a pipeline, bytes beyond a buffer) is recorded as the command
// buffer's error, and the commit then fails with its description.
class RenderCommandEncoder {
public:
    void set_render_pipeline_state(std::shared_ptr<RenderPipelineState> pipeline);
    void set_depth_stencil_state(std::shared_ptr<DepthStencilState> state);
    void set_stencil_reference_value(std::uint32_t value);
    void set_front_facing_winding(Winding winding);
    void set_cull_mode(CullMode mode);
    void set_triangle_fill_mode(TriangleFillMode mode);
    void set_viewport(const Viewport& viewport);
    void set_scissor_rect(const ScissorRect& rect);
    void set_depth_bias(float bias, float slope_scale, float clamp);
    void set_vertex_buffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index);
    void set_vertex_bytes(const void* bytes, std::size_t length, std::uint32_t index);
    void set_fragment_buffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index);
    void set_fragment_bytes(const void* bytes, std::size_t length, std::uint32_t index);
    void set_fragment_texture(std::shared_ptr<Texture> texture, std::uint32_t index);
    void set_fragment_sampler_state(std::shared_ptr<SamplerState> sampler, std::uint32_t index);
    void set_visibility_result_mode(VisibilityResultMode mode, std::size_t offset);
    // Line or Triangle.
    void draw_primitives(PrimitiveType type, std::uint32_t vertex_start, std::uint32_t vertex_count);
    // Triangle or TriangleStrip; one instance.
    void draw_indexed_primitives(PrimitiveType type, std::uint32_t index_count, IndexType index_type,
                                 std::shared_ptr<Buffer> index_buffer, std::size_t index_offset,
                                 std::int32_t base_vertex);
    void end_encoding();

private:
    friend class CommandBuffer;
    RenderCommandEncoder(CommandBuffer& owner, std::size_t command);
    DrawState& state();
    CommandBuffer* owner_;
    std::size_t command_;                    // index of the pass among the buffer's commands
    std::shared_ptr<DrawState> state_;        // shared with the draws recorded since the last change
    bool state_shared_ = false;
    bool ended_ = false;
};

struct TextureCopy {
    std::shared_ptr<Texture> source;
    std::uint32_t source_slice = 0, source_level = 0;
    Origin source_origin;
    Size size;
    std::shared_ptr<Texture> destination;
    std::uint32_t destination_slice = 0, destination_level = 0;
    Origin destination_origin;
};

class BlitCommandEncoder {
public:
    // A region of one level and slice into another texture of the same
    // pixel format and sample count.
    void copy_from_texture(std::shared_ptr<Texture> source, std::uint32_t source_slice, std::uint32_t source_level,
                           Origin source_origin, Size size, std::shared_ptr<Texture> destination,
                           std::uint32_t destination_slice, std::uint32_t destination_level,
                           Origin destination_origin);
    // Every level and slice of one texture into another of the same kind.
    void copy_from_texture(std::shared_ptr<Texture> source, std::shared_ptr<Texture> destination);
    void end_encoding();

private:
    friend class CommandBuffer;
    BlitCommandEncoder(CommandBuffer& owner, std::size_t command);
    CommandBuffer* owner_;
    std::size_t command_;
    bool ended_ = false;
};

// Commands run at commit in the order they were encoded, on the calling
// thread (render passes on the executor's workers); commit returns when
// they are done.
class CommandBuffer {
public:
    explicit CommandBuffer(Device& device);
    // Null (with the command buffer's error recorded) while another encoder
    // is open, after commit, or for a pass whose attachments do not fit.
    std::shared_ptr<RenderCommandEncoder> render_command_encoder(const RenderPassDescriptor& descriptor);
    std::shared_ptr<BlitCommandEncoder> blit_command_encoder();
    void commit();
    void wait_until_completed();
    CommandBufferStatus status() const { return status_; }
    // Set when the status is Error.
    const Error* error() const { return status_ == CommandBufferStatus::Error ? &error_ : nullptr; }
    // Seconds on a steady clock, 0 before the commit ran.
    double gpu_start_time() const { return gpu_start_; }
    double gpu_end_time() const { return gpu_end_; }

private:
    friend class RenderCommandEncoder;
    friend class BlitCommandEncoder;
    struct Command {
        bool render = false;
        RenderPass pass;
        std::vector<TextureCopy> copies;
    };
    void fail(std::string description);
    Device* device_;
    std::vector<Command> commands_;
    bool encoding_ = false;
    CommandBufferStatus status_ = CommandBufferStatus::NotEnqueued;
    Error error_;
    std::string recorded_error_;
    double gpu_start_ = 0, gpu_end_ = 0;
};

class CommandQueue {
public:
    explicit CommandQueue(Device& device) : device_(&device) {}
    std::shared_ptr<CommandBuffer> command_buffer();

private:
    Device* device_;
};

// ---------------------------------------------------------------- device

class Device {
public:
    // `worker_threads` 0 takes the machine's hardware threads (at least 1).
    // ExecutorKind::Gpu needs the process's GL context (metal/gl_context.h);
    // check gpu_available first, as the constructor throws without it.
    explicit Device(unsigned worker_threads = 0, ExecutorKind kind = ExecutorKind::Processor);
    // Whether a GL 3.3 core context can be had; `why` says why not.
    static bool gpu_available(std::string* why = nullptr);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return name_; }
    unsigned worker_threads() const { return worker_threads_; }
    // 1, 2 and 4.
    bool supports_texture_sample_count(std::uint32_t count) const;

    std::shared_ptr<CommandQueue> new_command_queue();
    std::shared_ptr<Buffer> new_buffer(std::size_t length, Error* error = nullptr);
    std::shared_ptr<Buffer> new_buffer(const void* bytes, std::size_t length, Error* error = nullptr);
    std::shared_ptr<Texture> new_texture(const TextureDescriptor& descriptor, Error* error = nullptr);
    std::shared_ptr<SamplerState> new_sampler_state(const SamplerDescriptor& descriptor, Error* error = nullptr);
    std::shared_ptr<DepthStencilState> new_depth_stencil_state(const DepthStencilDescriptor& descriptor,
                                                               Error* error = nullptr);
    // "Compiles" the registered source of that name.
    std::shared_ptr<Library> new_library(std::string_view source, Error* error = nullptr);
    std::shared_ptr<RenderPipelineState> new_render_pipeline_state(const RenderPipelineDescriptor& descriptor,
                                                                   Error* error = nullptr);

    TileExecutor& executor() { return *executor_; }
    ExecutorKind executor_kind() const { return gl_ != nullptr ? ExecutorKind::Gpu : ExecutorKind::Processor; }
    // Null on the processor executor.
    GlExecutor* gl_executor() { return gl_.get(); }
    // A render pass or a copy on this device's executor.
    bool run_pass(const RenderPass& pass, std::string& error);
    void copy(const TextureCopy& copy);

private:
    std::string name_;
    unsigned worker_threads_;
    std::unique_ptr<TileExecutor> executor_;
    std::unique_ptr<GlExecutor> gl_;
};

}  // namespace velora::metal
