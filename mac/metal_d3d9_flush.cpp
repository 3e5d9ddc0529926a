// The Metal device's draw translation: the recorded Direct3D 9 state turned
// into a pipeline, a depth-stencil state and six samplers (each found by a
// byte-string key of the words that matter, made once), the uniform record,
// the viewport and scissor at the presentation size, the bindings and one
// draw of the pending triangles and lines, or of the indexed draw whose
// vertex shader runs on the executor.
#include "mac/metal_d3d9_flush.h"

#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "metal/sampling_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace velora::mac {

namespace lib = shader_library;
using platform::PcShaderProgram;
using platform::PcStreamSource;
using platform::PcVertexElement;

static_assert(std::string_view(kPcShaderSource) == std::string_view(lib::kSourceName));
// Pending vertices are uploaded as raw bytes and read by the shader as lib::Input. This catches a
// difference in size, not one in field order, so change both structs together.
static_assert(sizeof(lib::Input) == sizeof(MetalD3D9Device::Vertex));

namespace draw_translation {

namespace {

float bits_float(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

void append(std::string& key, std::uint32_t word) {
    char bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    key.append(bytes, sizeof bytes);
}

// The cast passes the number through, so metal::BlendFactor must number these factors 1 to 11 as
// Direct3D 9 does; the two functions below rely on their enums in the same way.
metal::BlendFactor blend_factor(std::uint32_t value) {
    if (value < 1 || value > 11) throw std::runtime_error("Unsupported D3D9 blend factor");
    return static_cast<metal::BlendFactor>(value);
}

metal::BlendOperation blend_operation(std::uint32_t value) {
    if (value < 1 || value > 5) throw std::runtime_error("Invalid D3D9 blend operation");
    return static_cast<metal::BlendOperation>(value);
}

metal::CompareFunction comparison(std::uint32_t value) {
    if (value < 1 || value > 8) throw std::runtime_error("Invalid D3D9 comparison");
    return static_cast<metal::CompareFunction>(value);
}

// Here 0 is accepted as Keep, so a stencil operation left at zero does not throw, unlike a zero
// comparison or blend value.
metal::StencilOperation stencil_operation(std::uint32_t value) {
    if (value > 8) throw std::runtime_error("Invalid D3D9 stencil operation");
    return value <= 1 ? metal::StencilOperation::Keep : static_cast<metal::StencilOperation>(value);
}

metal::SamplerAddressMode address_mode(std::uint32_t value) {
    switch (value) {
        case 1: return metal::SamplerAddressMode::Repeat;
        case 2: return metal::SamplerAddressMode::MirrorRepeat;
        case 3: return metal::SamplerAddressMode::ClampToEdge;
        case 4: return metal::SamplerAddressMode::ClampToBorderColor;
        case 5: return metal::SamplerAddressMode::MirrorClampToEdge;
        default: throw std::runtime_error("Unknown D3D9 sampler address mode");
    }
}

// Type 4 is a colour word whose bytes in memory run blue, green, red, alpha. `flush` refuses types
// above 5 before calling this, so the default case stands for type 5.
metal::VertexFormat vertex_format(std::uint32_t type) {
    switch (type) {
        case 0: return metal::VertexFormat::Float;
        case 1: return metal::VertexFormat::Float2;
        case 2: return metal::VertexFormat::Float3;
        case 3: return metal::VertexFormat::Float4;
        case 4: return metal::VertexFormat::UChar4Normalized_BGRA;
        default: return metal::VertexFormat::UChar4;
    }
}

// A value held within [lo, hi] in floating point (NaN to lo), so that the
// conversion after it only ever sees a representable value.
double held(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

}  // namespace

// The result selects the fragment function in `flush`: 0 is fixed function, 1 and 2 are the two
// pixel shader versions. A chain longer than the uniform record can hold throws instead of being
// cut.
std::uint32_t pixel_kind(const platform::PcShaderProgram* program) {
    if (program == nullptr) return 0;
    std::uint32_t kind;
    if (program->version == platform::kPcPs11) kind = 1;
    else if (program->version == platform::kPcPs14) kind = 2;
    else throw std::runtime_error("Unsupported Metal pixel shader version");
    if (program->chain.size() > lib::kPixelPrograms)
        throw std::runtime_error("Metal pixel program exceeds retained 16-blob layout");
    return kind;
}

// The states read here are the ones `flush` appends at the end of its pipeline key. A state added
// here must be added there, or a cached pipeline made for another value would be reused.
metal::ColorAttachmentDescriptor colour_attachment(const RenderStates& rs) {
    metal::ColorAttachmentDescriptor c;
    c.pixel_format = metal::PixelFormat::RGBA8Unorm;
    c.write_mask = rs[168] & metal::ColorWriteMask::All;
    c.blending_enabled = rs[27] != 0;
    if (c.blending_enabled) {
        c.source_rgb_blend_factor = blend_factor(rs[19]);
        c.destination_rgb_blend_factor = blend_factor(rs[20]);
        c.rgb_blend_operation = blend_operation(rs[171]);
        const bool separate = rs[206] != 0;
        c.source_alpha_blend_factor = blend_factor(separate ? rs[207] : rs[19]);
        c.destination_alpha_blend_factor = blend_factor(separate ? rs[208] : rs[20]);
        c.alpha_blend_operation = blend_operation(separate ? rs[209] : rs[171]);
    }
    return c;
}

// Holds the states `depth_stencil_descriptor` reads, and must stay in step with it. State 57, the
// stencil reference, is not among them: `flush` sets it on the encoder for each draw, so changing
// it needs no new object. `out` is cleared first, so one string can serve many draws.
void depth_stencil_key(const RenderStates& rs, bool surface_bound, std::string& out) {
    out.clear();
    append(out, surface_bound ? 1u : 0u);
    for (const std::uint32_t state : {7u, 14u, 23u, 52u, 53u, 54u, 55u, 56u, 58u, 59u}) append(out, rs[state]);
}

std::string depth_stencil_key(const RenderStates& rs, bool surface_bound) {
    std::string key;
    depth_stencil_key(rs, surface_bound, key);
    return key;
}

// Without a bound surface the depth test passes everything and writes nothing, while enabled
// stencil throws. Depth writes also need the depth test on: state 14 has no effect while state 7
// is 0.
metal::DepthStencilDescriptor depth_stencil_descriptor(const RenderStates& rs, bool surface_bound) {
    metal::DepthStencilDescriptor d;
    d.depth_compare_function =
        rs[7] != 0 && surface_bound ? comparison(rs[23]) : metal::CompareFunction::Always;
    d.depth_write_enabled = rs[7] != 0 && rs[14] != 0 && surface_bound;
    if (rs[52] != 0) {
        if (!surface_bound) throw std::runtime_error("Stencil enabled without a depth/stencil attachment");
        d.stencil_enabled = true;
        d.stencil.stencil_compare_function = comparison(rs[56]);
        d.stencil.stencil_failure_operation = stencil_operation(rs[53]);
        d.stencil.depth_failure_operation = stencil_operation(rs[54]);
        d.stencil.depth_stencil_pass_operation = stencil_operation(rs[55]);
        d.stencil.read_mask = rs[58] & 0xFFu;
        d.stencil.write_mask = rs[59] & 0xFFu;
    }
    return d;
}

// All words go in, including the LOD bias the descriptor does not use, plus the mip level count,
// because the lowest LOD is clamped by it. Equal words on textures with different level counts
// thus give different keys.
void sampler_key(const SamplerWords& words, std::uint32_t levels, std::string& out) {
    out.clear();
    for (const std::uint32_t w : words) append(out, w);
    append(out, levels);
}

std::string sampler_key(const SamplerWords& words, std::uint32_t levels) {
    std::string key;
    sampler_key(words, levels, key);
    return key;
}

metal::SamplerDescriptor sampler_descriptor(const SamplerWords& words, std::uint32_t levels) {
    metal::SamplerDescriptor d;
    d.s_address_mode = address_mode(words[1]);
    d.t_address_mode = address_mode(words[2]);
    d.r_address_mode = address_mode(words[3]);
    d.min_filter = words[6] == 1 ? metal::SamplerMinMagFilter::Nearest : metal::SamplerMinMagFilter::Linear;
    d.mag_filter = words[5] == 1 ? metal::SamplerMinMagFilter::Nearest : metal::SamplerMinMagFilter::Linear;
    d.mip_filter = words[7] == 0   ? metal::SamplerMipFilter::NotMipmapped
                   : words[7] == 1 ? metal::SamplerMipFilter::Nearest
                                   : metal::SamplerMipFilter::Linear;
    // Keeps the requested lowest level inside the texture: 5 levels and word 9 at 7 give min(4, 7)
    // = 4. The test for 0 levels stops the unsigned subtraction from wrapping.
    const std::uint32_t top = levels > 0 ? levels - 1 : 0;
    d.lod_min_clamp = static_cast<float>(std::min(top, words[9]));
    d.max_anisotropy = words[10] == 0 ? 1 : std::min<std::uint32_t>(words[10], 16);
    // The colour matters only when an axis uses border addressing, so an unsupported colour throws
    // only then. Just three fixed colours can be expressed.
    if (words[1] == 4 || words[2] == 4 || words[3] == 4) {
        switch (words[4]) {
            case 0xFF000000u: d.border_color = metal::SamplerBorderColor::OpaqueBlack; break;
            case 0xFFFFFFFFu: d.border_color = metal::SamplerBorderColor::OpaqueWhite; break;
            case 0u: d.border_color = metal::SamplerBorderColor::TransparentBlack; break;
            default: throw std::runtime_error("Custom D3D border colour requires shader emulation");
        }
    }
    return d;
}

// Turns the logical viewport into a viewport and scissor in target pixels. For the back buffer, a
// logical 800x600 shown at 1920x1080 scales by 2.4 and 1.8; other targets keep the default scale
// and a zero offset.
Placement placement(const PlacementInput& in) {
    Placement p;
    double ox = 0.0;
    if (in.back_buffer) {
        const double pw = in.presentation_width, ph = in.presentation_height;
        p.sx = pw / in.logical_width;
        p.sy = ph / in.logical_height;
        if (in.keep_four_three) {
            // The horizontal scale now follows the 4:3 width that fits the presentation height:
            // 1080 * 4 / 3 = 1440, so sx = 1440 / 800 = 1.8, and floor((1920 - 1440) * 0.5) = 240
            // centres the picture on a whole pixel.
            const double w43 = ph * 4.0 / 3.0;
            p.sx = w43 / in.logical_width;
            ox = std::floor((pw - w43) * 0.5);
        }
    }
    const double vx = in.viewport[0], vy = in.viewport[1], vw = in.viewport[2], vh = in.viewport[3];
    p.viewport = {ox + p.sx * vx, p.sy * vy, p.sx * vw, p.sy * vh, in.viewport[4], in.viewport[5]};

    // The viewport's share of the target, worked out in floating point and
    // held in range before any conversion.
    const double tw = in.target_width, th = in.target_height;
    const double fx0 = vx > 0.0 ? vx : 0.0;
    const double fy0 = vy > 0.0 ? vy : 0.0;
    // Written with negated comparisons so that a NaN size throws too, before any conversion to an
    // integer.
    if (!(fx0 < tw) || !(fy0 < th) || !(vw > 0.0) || !(vh > 0.0))
        throw std::runtime_error("Metal viewport outside target");
    const double x0 = std::trunc(fx0), y0 = std::trunc(fy0);
    const double w = std::min(tw - x0, std::trunc(vw));
    const double h = std::min(th - y0, std::trunc(vh));
    const double W = in.back_buffer ? in.presentation_width : in.target_width;
    const double H = in.back_buffer ? in.presentation_height : in.target_height;
    // Edges are rounded rather than widths, so neighbouring viewports meet at the same pixel.
    // Holding right at or above left, and bottom at or above top, keeps the differences below from
    // going negative before they become unsigned. A full 800-wide viewport in the 4:3 case gives
    // left 240, right 1680, width 1440.
    const double left = held(std::round(ox + p.sx * x0), 0.0, W);
    const double top = held(std::round(p.sy * y0), 0.0, H);
    const double right = held(std::round(ox + p.sx * (x0 + w)), left, W);
    const double bottom = held(std::round(p.sy * (y0 + h)), top, H);
    p.scissor = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                 static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
    return p;
}

// Gathers the per-draw values for the fragment function. Starting from a zeroed record gives
// unused fields a known value; a null `pixel_program` leaves the count at 0 and the ids at -1.
shader_library::Uniforms uniforms(const MetalD3D9Device& device, const platform::PcShaderProgram* pixel_program) {
    lib::Uniforms u{};
    const auto& rs = device.render_states();
    const auto& stages = device.stage_states();
    const auto& ps = device.ps_constants();
    for (std::size_t i = 0; i < u.PC.size(); ++i) u.PC[i] = {ps[i][0], ps[i][1], ps[i][2], ps[i][3]};
    for (auto& p : u.program) p = {-1, -1, -1, -1};
    if (pixel_program != nullptr) {
        const std::size_t n = std::min<std::size_t>(pixel_program->chain.size(), lib::kPixelPrograms);
        for (std::size_t i = 0; i < n; ++i) {
            // Addresses the four-int groups as one flat array: blob 5 lands in program[1].y. This
            // depends on x, y, z and w lying next to each other, as do the stage kinds below.
            std::int32_t* slot = &u.program[i / 4].x + i % 4;
            *slot = static_cast<std::int32_t>(pixel_program->chain[i]);
        }
        u.info.x = static_cast<std::int32_t>(n);
    }
    // Live textures of each stage: 2D or cube.
    bool flat[8] = {}, cube[8] = {};
    // A bound texture whose object is gone, released or of another kind counts as no texture, so
    // both flags stay false. Otherwise exactly one of the two is set.
    for (std::uint32_t s = 0; s < 8; ++s) {
        const auto* o = device.object(device.textures()[s]);
        if (o == nullptr || o->refs == 0 || o->kind != platform::PcSoftD3D9Device::kTexture) continue;
        (o->texture.cube ? cube : flat)[s] = true;
        if (o->texture.cube) (&u.stage_kind[s / 4].x)[s % 4] = 1;
    }
    for (std::uint32_t s = 0; s < 8; ++s) {
        const auto& st = stages[s];
        u.bump[s] = {bits_float(st[7]), bits_float(st[8]), bits_float(st[9]), bits_float(st[10])};
    }
    for (std::uint32_t k = 0; k < 2; ++k) {
        const auto& a = stages[2 * k];
        const auto& b = stages[2 * k + 1];
        u.lum[k] = {bits_float(a[22]), bits_float(a[23]), bits_float(b[22]), bits_float(b[23])};
    }
    auto word = [](std::uint32_t w) { return static_cast<std::int32_t>(w); };
    for (std::uint32_t s = 0; s < 4; ++s) {
        const auto& st = stages[s];
        u.op[s] = {word(st[1]), word(st[2]), word(st[3]), word(st[4])};
        u.arg[s] = {word(st[5]), word(st[6]), word(st[26]), word(st[27])};
        u.misc[s] = {word(st[28]), word(st[11] & 3u), flat[s] ? 1 : 0, cube[s] ? 1 : 0};
        u.konst[s] = metal::rules::unpack_colour(st[32]);
    }
    u.tfactor = metal::rules::unpack_colour(rs[60]);
    u.flags.x = rs[29] != 0 ? 1 : 0;
    const metal::float4 fog = metal::rules::unpack_colour(rs[34]);
    u.fog_colour = {fog.x, fog.y, fog.z, bits_float(rs[37])};
    // 0 means fog off. With fog on, state 35 gives the mode, and a zero there becomes 4 so that it
    // stays distinct from off.
    const float mode = rs[28] == 0 ? 0.0f : rs[35] == 0 ? 4.0f : static_cast<float>(rs[35]);
    u.fog_params = {mode, bits_float(rs[36]), bits_float(rs[38]), 1.0f};
    // The reference keeps its low byte and stays on the 0 to 255 scale: 0x180 becomes 128. The
    // comparison number goes along as a float.
    u.alpha_test = {rs[15] != 0 ? 1.0f : 0.0f, static_cast<float>(rs[24] & 0xFFu), static_cast<float>(rs[25]), 0.0f};
    const auto& samplers = device.sampler_states();
    // The bias reaches the shader this way, as `sampler_descriptor` does not set it.
    for (std::uint32_t i = 0; i < 6; ++i) u.lod_bias[i] = bits_float(samplers[i][8]);
    return u;
}

}  // namespace draw_translation

// Encodes one draw from the current state and then empties the pending lists. State translation
// and object creation come before `render_encoder()`, so an unsupported state throws before this
// draw gives the encoder anything. A caller using the indexed path must have filled the native
// fields first.
void MetalD3D9Device::flush() {
    namespace dt = draw_translation;
    if ((pending.empty() && pending_lines.empty() && native_draw == 0) || suppress_draws != 0) return;
    Impl& m = *impl;
    const auto& rs = render_states_;

    // Pixel shader.
    const Object* ps = live(pixel_shader_);
    const PcShaderProgram* pixel = ps != nullptr && ps->kind == kPixelShader ? &ps->program : nullptr;
    const std::uint32_t kind = dt::pixel_kind(pixel);
    if (kind == 0) pixel = nullptr;
    const bool surface_bound = depth_stencil_ != 0;
    const bool back_buffer = colour_target_ == kOwnColour;
    // Only the device's own colour target is multisampled; others use 1 sample. The count is part
    // of the pipeline key, since Metal wants pipeline and render pass to agree on it.
    const std::uint32_t samples = back_buffer && msaa_active != 0 ? msaa_samples : 1u;
    const Object* shader = native_draw != 0 ? live(vertex_shader_) : nullptr;
    const Object* declaration = native_draw != 0 ? live(declaration_) : nullptr;
    require(native_draw == 0 || (shader != nullptr && shader->kind == kVertexShader && declaration != nullptr),
            "Unsupported Metal vertex declaration");

    // Keys are built in strings kept from draw to draw (the device is used
    // from one thread), so a draw of known states allocates nothing here.
    static thread_local std::string key, depth_key, sampler_key;

    // Pipeline.
    key.clear();
    dt::append(key, kind);
    dt::append(key, surface_bound ? 1u : 0u);
    dt::append(key, samples);
    dt::append(key, native_draw != 0 ? 1u : 0u);
    if (native_draw != 0) {
        // The length goes ahead of the ids so that the end of the chain and the start of the
        // declaration cannot be confused.
        dt::append(key, static_cast<std::uint32_t>(shader->program.chain.size()));
        for (const std::uint32_t id : shader->program.chain) dt::append(key, id);
        key.append(reinterpret_cast<const char*>(declaration->elements.data()),
                   declaration->elements.size() * sizeof(PcVertexElement));
        // Strides are built into the vertex layout, so they belong in the key; stream buffers and
        // offsets are bound per draw and do not.
        for (const PcStreamSource& stream : streams_) dt::append(key, stream.stride);
    }
    if (pixel != nullptr) {
        dt::append(key, static_cast<std::uint32_t>(pixel->chain.size()));
        for (const std::uint32_t id : pixel->chain) dt::append(key, id);
    }
    for (const std::uint32_t state : {168u, 27u, 19u, 20u, 171u, 206u, 207u, 208u, 209u}) dt::append(key, rs[state]);

    std::shared_ptr<metal::RenderPipelineState> pipeline;
    // A new pipeline is stored only after it was created, so a failed attempt is retried by the
    // next draw of the same state.
    if (const auto found = m.pipelines.find(key); found != m.pipelines.end()) {
        pipeline = found->second;
    } else {
        metal::RenderPipelineDescriptor d;
        metal::Error error;
        if (native_draw != 0) {
            metal::FunctionConstantValues constants;
            lib::set_program_constants(constants, lib::kVertexProgramConstant, lib::kVertexPrograms,
                                       shader->program.chain.data(),
                                       std::min<std::size_t>(shader->program.chain.size(), lib::kVertexPrograms));
            d.vertex_function = m.library->new_function(lib::kNativeVertex, constants, &error);
            if (d.vertex_function == nullptr) metal_error(&error, "Metal vertex program specialization");
            metal::VertexDescriptor& v = d.vertex_descriptor;
            // Attributes first point at the default buffer, then matching elements overwrite them,
            // so a shader input the declaration lacks reads a default value. The constant step
            // makes all vertices read the same 16 bytes.
            for (auto& a : v.attributes) a = {metal::VertexFormat::Float4, 0, lib::kDefaultAttributeBuffer};
            v.layouts[lib::kDefaultAttributeBuffer] = {16, metal::VertexStepFunction::Constant, 0};
            for (const PcVertexElement& e : declaration->elements) {
                if (e.stream == 0xFF) break;
                for (const PcShaderProgram::Input& input : shader->program.inputs) {
                    // Elements pair with shader inputs by usage and usage index, not by position;
                    // an element the shader does not read is left out.
                    if (input.usage != e.usage || input.usage_index != e.usage_index) continue;
                    if (input.reg > 15 || e.type > 5 || e.stream > 3)
                        throw std::runtime_error("Unsupported Metal vertex declaration");
                    v.attributes[input.reg] = {dt::vertex_format(e.type), e.offset, e.stream};
                    v.layouts[e.stream] = {streams_[e.stream].stride, metal::VertexStepFunction::PerVertex, 1};
                }
            }
        } else {
            d.vertex_function = m.library->new_function(lib::kVertex, {}, &error);
            if (d.vertex_function == nullptr) metal_error(&error, "Recovered MSL shader compilation");
        }
        if (kind != 0) {
            metal::FunctionConstantValues constants;
            lib::set_program_constants(constants, lib::kPixelProgramConstant, lib::kPixelPrograms,
                                       pixel->chain.data(), pixel->chain.size());
            d.fragment_function = m.library->new_function(kind == 1 ? lib::kPixel11 : lib::kPixel14, constants, &error);
            if (d.fragment_function == nullptr) metal_error(&error, "Metal pixel program specialization");
        } else {
            d.fragment_function = m.library->new_function(lib::kFixedFunction, {}, &error);
            if (d.fragment_function == nullptr) metal_error(&error, "Recovered MSL shader compilation");
        }
        d.color_attachment = dt::colour_attachment(rs);
        // Formats are declared only when a surface is bound, because a pipeline has to match the
        // attachments of its render pass.
        if (surface_bound) {
            d.depth_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
            d.stencil_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        }
        d.raster_sample_count = samples;
        pipeline = m.device->new_render_pipeline_state(d, &error);
        if (pipeline == nullptr) metal_error(&error, "Metal D3D9 pipeline");
        m.pipelines.emplace(key, pipeline);
    }

    // Depth and stencil.
    std::shared_ptr<metal::DepthStencilState> depth_state;
    dt::depth_stencil_key(rs, surface_bound, depth_key);
    if (const auto found = m.depth_states.find(depth_key); found != m.depth_states.end()) {
        depth_state = found->second;
    } else {
        depth_state = m.device->new_depth_stencil_state(dt::depth_stencil_descriptor(rs, surface_bound));
        require(depth_state != nullptr, "Cannot create Metal depth/stencil state");
        m.depth_states.emplace(depth_key, depth_state);
    }

    const lib::Uniforms uniforms = dt::uniforms(*this, pixel);

    // Cull and fill.
    const metal::CullMode cull = rs[22] == 1   ? metal::CullMode::None
                                 : rs[22] == 3 ? metal::CullMode::Back
                                               : metal::CullMode::Front;
    if (rs[8] != 2 && rs[8] != 3) throw std::runtime_error("Metal point fill mode is not implemented");
    const metal::TriangleFillMode fill = rs[8] == 2 ? metal::TriangleFillMode::Lines : metal::TriangleFillMode::Fill;

    // Viewport and scissor.
    dt::PlacementInput where;
    where.viewport = viewport_f_;
    where.back_buffer = back_buffer;
    where.keep_four_three = widescreen != 0 && pending_pretransformed != 0 && native_draw == 0;
    where.logical_width = own_width_;
    where.logical_height = own_height_;
    where.presentation_width = m.colour_target->width();
    where.presentation_height = m.colour_target->height();
    where.target_width = target_width_;
    where.target_height = target_height_;
    // On the back buffer under widescreen, pretransformed geometry keeps 4:3 proportions, while
    // clip-space and indexed draws stretch over the full width.
    const dt::Placement placed = dt::placement(where);

    // Stage textures and samplers.
    std::array<std::shared_ptr<metal::Texture>, 6> stage_textures;
    std::array<std::shared_ptr<metal::SamplerState>, 6> stage_samplers;
    for (std::uint32_t i = 0; i < 6; ++i) {
        stage_textures[i] = m.texture(textures_[i]);
        const std::uint32_t levels = stage_textures[i] != nullptr ? stage_textures[i]->mipmap_level_count() : 1u;
        dt::sampler_key(sampler_states_[i], levels, sampler_key);
        if (const auto found = m.samplers.find(sampler_key); found != m.samplers.end()) {
            stage_samplers[i] = found->second;
        } else {
            stage_samplers[i] = m.device->new_sampler_state(dt::sampler_descriptor(sampler_states_[i], levels));
            require(stage_samplers[i] != nullptr, "Cannot create Metal sampler");
            m.samplers.emplace(sampler_key, stage_samplers[i]);
        }
    }
    require(m.visibility_count <= 0xFFFFu, "Metal visibility query capacity exceeded");

    // Encoding.
    metal::RenderCommandEncoder& e = m.render_encoder();
    e.set_render_pipeline_state(pipeline);
    e.set_depth_stencil_state(depth_state);
    e.set_stencil_reference_value(rs[57] & 0xFFu);
    e.set_front_facing_winding(metal::Winding::Clockwise);
    e.set_cull_mode(cull);
    e.set_triangle_fill_mode(fill);
    e.set_viewport(placed.viewport);
    e.set_scissor_rect(placed.scissor);
    // The constant bias is not given to the encoder: it is added to z in the vertex copies or
    // passed to the vertex function. The encoder gets just the slope factor.
    const float depth_bias = dt::bits_float(rs[195]);
    e.set_depth_bias(0.0f, dt::bits_float(rs[175]), 0.0f);
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::shared_ptr<metal::Texture>& t = stage_textures[i];
        // Both slots of a stage are filled, with a placeholder in the one of the other kind, or in
        // both when no texture is bound.
        const bool is_cube = t != nullptr && t->texture_type() == metal::TextureType::TypeCube;
        e.set_fragment_texture(t != nullptr && !is_cube ? t : m.placeholder_2d, lib::IO::tex2d + i);
        e.set_fragment_texture(is_cube ? t : m.placeholder_cube, lib::IO::texcube + i);
        e.set_fragment_sampler_state(stage_samplers[i], lib::IO::smp + i);
    }

    // Processor-shaded geometry: triangles and segments each copied into
    // the arena; the constant depth bias goes onto the copies, so `pending`
    // stays as the draw paths made it until the draw is encoded.
    struct Upload {
        std::shared_ptr<metal::Buffer> arena;
        std::uint64_t offset = 0;
        std::uint32_t count = 0;
    } uploads[2];
    if (native_draw != 0) {
        for (std::uint32_t s = 0; s < kStreams; ++s)
            if (streams_[s].buffer != 0) e.set_vertex_buffer(m.buffer(streams_[s].buffer), streams_[s].offset, s);
        e.set_vertex_buffer(m.default_attributes, 0, lib::kDefaultAttributeBuffer);
        e.set_vertex_bytes(vs_constants_.data(), lib::kVertexConstantBytes, lib::kVertexConstantBuffer);
        // No vertex copies exist on this path to carry the bias, so it goes to the vertex function
        // beside the viewport size.
        const float viewport[4] = {viewport_f_[2], viewport_f_[3], depth_bias, 0.0f};
        e.set_vertex_bytes(viewport, sizeof viewport, lib::kViewportBuffer);
    } else {
        const std::vector<Vertex>* lists[2] = {&pending, &pending_lines};
        for (int k = 0; k < 2; ++k) {
            const std::vector<Vertex>& list = *lists[k];
            if (list.empty()) continue;
            Upload& u = uploads[k];
            u.arena = m.upload_vertices(list.data(), list.size() * sizeof(Vertex), u.offset);
            u.count = static_cast<std::uint32_t>(list.size());
            // Scaling by w cancels the later divide: a bias of 0.001 at w = 10 adds 0.01 to z and
            // so moves the depth by 0.001.
            if (depth_bias != 0.0f) {
                auto* v = reinterpret_cast<Vertex*>(u.arena->contents() + u.offset);
                for (std::size_t i = 0; i < list.size(); ++i)
                    v[i].position[2] = v[i].position[2] + depth_bias * v[i].position[3];
            }
        }
    }
    e.set_fragment_bytes(&uniforms, sizeof uniforms, lib::kUniformBuffer);

    // The factor is the number of samples one logical pixel covers: scales 2 and 2 with 4 samples
    // give 16. Each slot takes 8 bytes, so slot 3 writes at offset 24.
    const std::uint32_t slot = m.reserve_visibility(placed.sx * placed.sy * samples);
    e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, std::size_t{slot} * 8u);

    if (native_draw != 0) {
        // The start counts 16-bit indices while the call takes a byte offset, hence the doubling.
        // `draw_indexed_primitive` admits just strips and lists, so what is not a strip is a list.
        e.draw_indexed_primitives(native_primitive == 5 ? metal::PrimitiveType::TriangleStrip
                                                        : metal::PrimitiveType::Triangle,
                                  native_index_count, metal::IndexType::UInt16, m.buffer(index_buffer_),
                                  std::size_t{native_start_index} * 2u, native_base_vertex);
    } else {
        const metal::PrimitiveType types[2] = {metal::PrimitiveType::Triangle, metal::PrimitiveType::Line};
        // The order matches `lists`: triangles first, then lines. Both are read through buffer
        // index 0, so it is rebound for each.
        for (int k = 0; k < 2; ++k) {
            if (uploads[k].count == 0) continue;
            e.set_vertex_buffer(uploads[k].arena, uploads[k].offset, 0);
            e.draw_primitives(types[k], 0, uploads[k].count);
        }
    }
    // Reached only when encoding succeeded; after a throw the lists stay until the next draw
    // clears them.
    pending.clear();
    pending_lines.clear();
    pending_pretransformed = 0;
}

}  // namespace velora::mac
