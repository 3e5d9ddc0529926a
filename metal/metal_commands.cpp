// Command buffers and their encoders: what is recorded, the checks made
// while recording and at commit, and the commit that runs the commands in
// encoding order.
#include "metal/metal_api.h"
#include "metal/gl_executor.h"
#include "metal/tile_executor.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace velora::metal {

namespace {

// The steady clock counts from an arbitrary start and is not moved by changes to the wall clock,
// so only the difference of two results means anything. commit takes one before and one after the
// work.
double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string text(const char* what, const std::string& why) { return std::string(what) + ": " + why; }

bool finite(double v) { return std::isfinite(v); }

// The checks of one attachment's texture, level and slice.
bool attachment_fits(const RenderPassAttachment& a, PixelFormat format, const char* name, std::string& why) {
    // The texture is dereferenced without a test, so callers must have ruled out null first, as
    // check_pass does for each attachment.
    const Texture& t = *a.texture;
    if (t.pixel_format() != format) {
        why = std::string(name) + " attachment of the wrong pixel format";
        return false;
    }
    if ((t.usage() & TextureUsage::RenderTarget) == 0) {
        why = std::string(name) + " attachment texture not made for rendering";
        return false;
    }
    // Once this has passed, check_pass may ask for the size of the level, because the level is
    // known to exist.
    if (a.level >= t.mipmap_level_count() || a.slice >= t.slice_count()) {
        why = std::string(name) + " attachment level or slice beyond the texture";
        return false;
    }
    // An enum can hold a number that none of its names has. The cast to unsigned also turns a
    // negative number into a large one, so a single comparison rejects both ends.
    if (static_cast<unsigned>(a.load_action) > 2 || static_cast<unsigned>(a.store_action) > 2) {
        why = std::string(name) + " attachment with an unknown load or store action";
        return false;
    }
    return true;
}

// Runs once, when the encoder is made. The descriptor is then copied into the command, and later
// code relies on what was proved here: pass_sample_count, the encoder's constructor and
// set_scissor_rect all use the colour texture without testing it for null. The first check that
// fails fills why and ends the function.
bool check_pass(const RenderPassDescriptor& d, std::string& why) {
    const RenderPassColorAttachment& c = d.color_attachment;
    if (c.texture == nullptr) {
        why = "a render pass needs a colour attachment";
        return false;
    }
    if (!attachment_fits(c, PixelFormat::RGBA8Unorm, "colour", why)) return false;
    const std::uint32_t width = c.texture->level_width(c.level);
    const std::uint32_t height = c.texture->level_height(c.level);
    if (!finite(c.clear_color.red) || !finite(c.clear_color.green) || !finite(c.clear_color.blue) ||
        !finite(c.clear_color.alpha)) {
        why = "clear colour is not finite";
        return false;
    }
    // The resolve fields are looked at only for this store action; with another one a resolve
    // texture may be left unset or set to anything. A 4-sample attachment level of 1280x720 needs
    // a resolve level of exactly 1280x720, as no scaling is allowed for.
    if (c.store_action == StoreAction::MultisampleResolve) {
        const Texture* r = c.resolve_texture.get();
        if (c.texture->sample_count() == 1) {
            why = "multisample resolve of a single-sample attachment";
            return false;
        }
        // The order of the tests matters: null comes first, and level and slice are compared with
        // their counts before the size of that level is read.
        if (r == nullptr || r->pixel_format() != PixelFormat::RGBA8Unorm || r->sample_count() != 1 ||
            c.resolve_level >= r->mipmap_level_count() || c.resolve_slice >= r->slice_count() ||
            r->level_width(c.resolve_level) != width || r->level_height(c.resolve_level) != height) {
            why = "resolve texture missing or not a single-sample RGBA8Unorm level of the attachment's size";
            return false;
        }
    }
    const RenderPassDepthAttachment& z = d.depth_attachment;
    const RenderPassStencilAttachment& s = d.stencil_attachment;
    if (z.texture != nullptr) {
        if (!attachment_fits(z, PixelFormat::Depth32Float_Stencil8, "depth", why)) return false;
        if (z.texture->sample_count() != c.texture->sample_count()) {
            why = "depth and colour attachments differ in sample count";
            return false;
        }
        // A depth level larger than the colour level is accepted, a smaller one is not, so each
        // colour pixel has a depth sample behind it.
        if (z.texture->level_width(z.level) < width || z.texture->level_height(z.level) < height) {
            why = "depth attachment smaller than the colour attachment";
            return false;
        }
        if (z.store_action == StoreAction::MultisampleResolve) {
            why = "depth attachments are not resolved";
            return false;
        }
        // Written as a negated range so that NaN fails too: both comparisons are false for NaN,
        // and the negation makes the test true.
        if (!(z.clear_depth >= 0.0 && z.clear_depth <= 1.0)) {
            why = "clear depth outside 0 to 1";
            return false;
        }
    }
    if (s.texture != nullptr) {
        if (!attachment_fits(s, PixelFormat::Depth32Float_Stencil8, "stencil", why)) return false;
        // Depth and stencil share one combined format and must name the same storage. A stencil
        // attachment without a depth attachment also fails here, since its texture then differs
        // from the null one, whereas depth without stencil is accepted. The sample count and size
        // need no second check, because the texture and level are the ones just checked for depth.
        if (s.texture != z.texture || s.level != z.level || s.slice != z.slice) {
            why = "stencil attachment must be the depth attachment's texture, level and slice";
            return false;
        }
        if (s.store_action == StoreAction::MultisampleResolve) {
            why = "stencil attachments are not resolved";
            return false;
        }
    }
    return true;
}

// Valid only for a descriptor that check_pass has accepted, since the colour texture is not
// tested.
std::uint32_t pass_sample_count(const RenderPassDescriptor& d) { return d.color_attachment.texture->sample_count(); }

// The highest vertex id a draw reads, or false when an index plus the base
// vertex falls outside 0 to 2^32 - 1.
bool highest_vertex(const DrawCommand& draw, std::uint64_t& highest, std::string& why) {
    if (!draw.indexed) {
        // Needs a vertex count of at least 1, which draw_primitives ensures by dropping empty
        // draws; a count of 0 with start 0 would wrap round to a huge id. Start 10 with count 6
        // gives 15. The sum is made in 64 bits so it cannot wrap at 2^32.
        highest = std::uint64_t{draw.vertex_start} + draw.vertex_count - 1;
        return true;
    }
    // The indices are read when the buffer is committed, not when the draw was recorded, so what
    // counts is the content of the index buffer at commit. draw_indexed_primitives has already
    // proved that the whole range lies inside the buffer.
    const std::uint8_t* indices = draw.index_buffer->contents() + draw.index_offset;
    // The start values are the extremes turned round, so the first index replaces both. This needs
    // at least one index, and empty draws are not recorded.
    std::uint16_t lo = 0xFFFF, hi = 0;
    for (std::uint32_t i = 0; i < draw.index_count; ++i) {
        std::uint16_t v;
        // Copying the two bytes avoids reading a 16-bit value through a pointer to bytes.
        std::memcpy(&v, indices + 2 * std::size_t{i}, 2);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    // The lowest index decides whether any id goes negative, the highest how far the draw reads.
    // With indices 3 to 8 and base vertex -3 the ids run from 0 to 5 and pass; with base vertex -4
    // the lowest would be -1 and the draw is refused. The 64-bit sum keeps a large base vertex
    // from overflowing.
    if (std::int64_t{lo} + draw.base_vertex < 0) {
        why = "an index plus the base vertex is below 0";
        return false;
    }
    highest = static_cast<std::uint64_t>(std::int64_t{hi} + draw.base_vertex);
    return true;
}

// Every attribute of every vertex the draw reads lies inside its buffer.
bool check_vertex_reads(const DrawCommand& draw, std::string& why) {
    // Only the highest id has to be tested: offsets grow with the id, so if its attributes end
    // inside the buffer, those of the lower ids do as well.
    std::uint64_t highest = 0;
    if (!highest_vertex(draw, highest, why)) return false;
    if (highest > 0xFFFFFFFFull) {
        why = "vertex ids beyond 2^32 - 1";
        return false;
    }
    const VertexDescriptor& vd = draw.state->pipeline->descriptor().vertex_descriptor;
    for (std::uint32_t i = 0; i < kVertexAttributes; ++i) {
        const VertexAttributeDescriptor& a = vd.attributes[i];
        const std::uint32_t size = vertex_format_size(a.format);
        // A format of size 0 marks an attribute that reads nothing, so its buffer slot may stay
        // empty.
        if (size == 0) continue;
        const VertexBufferLayoutDescriptor& l = vd.layouts[a.buffer_index];
        const BufferView b = draw.state->vertex_buffers[a.buffer_index].view();
        // A layout that does not step per vertex is read at element 0 only, whatever the vertex
        // ids are.
        const std::uint64_t element = l.step_function == VertexStepFunction::PerVertex ? highest : 0;
        // The end is that of the attribute itself, not of a whole stride, so the last vertex may
        // lack trailing padding. With highest id 99, stride 32, offset 12 and size 12 the end is
        // 99 * 32 + 24 = 3192: a view of 3192 bytes passes, one of 3191 does not.
        const std::uint64_t end = element * l.stride + a.offset + size;
        if (b.bytes == nullptr || end > b.length) {
            why = "attribute " + std::to_string(i) + " reads beyond vertex buffer " + std::to_string(a.buffer_index);
            return false;
        }
    }
    return true;
}

// Copies row by row on the CPU and checks nothing itself. It relies on copy_from_texture having
// proved that both regions lie inside their levels, that the formats and sample counts match, and
// that regions within one level and slice do not overlap, which memcpy requires.
void copy_texture_region(const TextureCopy& c) {
    const TexturePlane from = std::as_const(*c.source).plane(c.source_level, c.source_slice);
    const TexturePlane to = c.destination->plane(c.destination_level, c.destination_slice);
    const std::size_t n = from.samples;
    for (std::uint32_t row = 0; row < c.size.height; ++row) {
        // Offsets count samples, with the samples of a pixel stored side by side. For a level 256
        // wide, origin (8, 2) and 4 samples, the first row starts at (2 * 256 + 8) * 4 = 2080,
        // which is byte 8320 of the colour plane at 4 bytes a sample. Source and destination have
        // their own widths, so the two offsets advance differently.
        const std::size_t a = (std::size_t{c.source_origin.y + row} * from.width + c.source_origin.x) * n;
        const std::size_t b = (std::size_t{c.destination_origin.y + row} * to.width + c.destination_origin.x) * n;
        const std::size_t count = std::size_t{c.size.width} * n;
        // Only the planes the source has are copied. The destination pointers are not tested, as
        // both textures have the same pixel format and sample count.
        if (from.rgba != nullptr) std::memcpy(to.rgba + b * 4, from.rgba + a * 4, count * 4);
        if (from.depth != nullptr) std::memcpy(to.depth + b, from.depth + a, count * sizeof(float));
        if (from.stencil != nullptr) std::memcpy(to.stencil + b, from.stencil + a, count);
    }
}

}  // namespace

// A pass goes to one executor only: if the GL one fails, its error is returned and the other is
// not tried. copy behaves differently and falls back.
bool Device::run_pass(const RenderPass& pass, std::string& error) {
    if (gl_ != nullptr) return gl_->run(pass, error);
    return executor_->run(pass, error);
}

void Device::copy(const TextureCopy& c) {
    // When the GL executor returns false for a copy, the CPU path does it instead, so a copy has
    // no failure to report to commit.
    if (gl_ != nullptr && gl_->copy(c)) return;
    copy_texture_region(c);
}

// ---------------------------------------------------------------- render encoder

RenderCommandEncoder::RenderCommandEncoder(CommandBuffer& owner, std::size_t command)
    : owner_(&owner), command_(command), state_(std::make_shared<DrawState>()) {
    // The state starts with a viewport and scissor covering the whole colour level, so a draw
    // needs neither set. The encoder refers to its command by index, which stays right when more
    // commands are added, and keeps a plain pointer to the command buffer, which must therefore
    // outlive it.
    const RenderPassColorAttachment& c = owner.commands_[command].pass.descriptor.color_attachment;
    const std::uint32_t w = c.texture->level_width(c.level);
    const std::uint32_t h = c.texture->level_height(c.level);
    state_->viewport = {0.0, 0.0, static_cast<double>(w), static_cast<double>(h), 0.0, 1.0};
    state_->scissor = {0, 0, w, h};
}

// Copy on write. A recorded draw holds the same DrawState object as the encoder, so the first
// setter after a draw makes a fresh copy and later setters change that copy in place. Three draws
// with no setter between them share one object. Setters must go through here: writing to state_
// directly would change draws already recorded.
DrawState& RenderCommandEncoder::state() {
    if (state_shared_) {
        state_ = std::make_shared<DrawState>(*state_);
        state_shared_ = false;
    }
    return *state_;
}

namespace {

// Recording goes on only while the encoder is open and the buffer has not
// been committed.
bool open(bool ended, const CommandBuffer& owner) { return !ended && owner.status() == CommandBufferStatus::NotEnqueued; }

}  // namespace

// Put first in each recording method, where it records an error and returns from that method. It
// also refuses calls after commit, which matters because commit empties the command list and the
// encoder's index would then point at nothing.
#define VLR_ENCODER_CALL(name)                                              \
    if (!open(ended_, *owner_)) {                                           \
        owner_->fail(std::string(name) + ": the encoder has ended");        \
        return;                                                             \
    }

void RenderCommandEncoder::set_render_pipeline_state(std::shared_ptr<RenderPipelineState> pipeline) {
    VLR_ENCODER_CALL("set_render_pipeline_state");
    // A null pipeline is accepted here and refused by draw_allowed when a draw is made with it.
    state().pipeline = std::move(pipeline);
}

void RenderCommandEncoder::set_depth_stencil_state(std::shared_ptr<DepthStencilState> s) {
    VLR_ENCODER_CALL("set_depth_stencil_state");
    state().depth_stencil = std::move(s);
}

void RenderCommandEncoder::set_stencil_reference_value(std::uint32_t value) {
    VLR_ENCODER_CALL("set_stencil_reference_value");
    // Stencil values have 8 bits, so higher bits are dropped: 0x1FF becomes 0xFF.
    state().stencil_reference = value & 0xFF;
}

void RenderCommandEncoder::set_front_facing_winding(Winding winding) {
    VLR_ENCODER_CALL("set_front_facing_winding");
    // fail returns nothing, so returning its call records the error and leaves in one statement.
    // As in the other setters, the check comes before state(), so a refused call changes no state.
    if (static_cast<unsigned>(winding) > 1) return owner_->fail("set_front_facing_winding: unknown winding");
    state().front_facing = winding;
}

void RenderCommandEncoder::set_cull_mode(CullMode mode) {
    VLR_ENCODER_CALL("set_cull_mode");
    if (static_cast<unsigned>(mode) > 2) return owner_->fail("set_cull_mode: unknown cull mode");
    state().cull_mode = mode;
}

void RenderCommandEncoder::set_triangle_fill_mode(TriangleFillMode mode) {
    VLR_ENCODER_CALL("set_triangle_fill_mode");
    if (static_cast<unsigned>(mode) > 1) return owner_->fail("set_triangle_fill_mode: unknown fill mode");
    state().fill_mode = mode;
}

void RenderCommandEncoder::set_viewport(const Viewport& v) {
    VLR_ENCODER_CALL("set_viewport");
    // Only finiteness is required; an origin outside the attachment is recorded as given.
    if (!finite(v.origin_x) || !finite(v.origin_y) || !finite(v.width) || !finite(v.height) || !finite(v.znear) ||
        !finite(v.zfar))
        return owner_->fail("set_viewport: a viewport value is not finite");
    state().viewport = v;
}

void RenderCommandEncoder::set_scissor_rect(const ScissorRect& r) {
    VLR_ENCODER_CALL("set_scissor_rect");
    const RenderPassColorAttachment& c = owner_->commands_[command_].pass.descriptor.color_attachment;
    // The sums are made in 64 bits: x = 4294967295 with width 2 would wrap to 1 in 32 bits and
    // seem to fit. A rectangle that ends exactly at the edge is accepted.
    if (std::uint64_t{r.x} + r.width > c.texture->level_width(c.level) ||
        std::uint64_t{r.y} + r.height > c.texture->level_height(c.level))
        return owner_->fail("set_scissor_rect: the rectangle lies outside the attachment");
    state().scissor = r;
}

void RenderCommandEncoder::set_depth_bias(float bias, float slope_scale, float clamp) {
    VLR_ENCODER_CALL("set_depth_bias");
    if (!std::isfinite(bias) || !std::isfinite(slope_scale) || !std::isfinite(clamp))
        return owner_->fail("set_depth_bias: a value is not finite");
    DrawState& s = state();
    s.depth_bias = bias;
    s.slope_scale = slope_scale;
    s.depth_bias_clamp = clamp;
}

void RenderCommandEncoder::set_vertex_buffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index) {
    VLR_ENCODER_CALL("set_vertex_buffer");
    if (index >= kVertexBufferSlots) return owner_->fail("set_vertex_buffer: index above 7");
    // An offset equal to the length is accepted, leaving no bytes to read. Whether a vertex buffer
    // is long enough depends on the pipeline and the draw, so check_vertex_reads decides that at
    // commit.
    if (buffer != nullptr && offset > buffer->length())
        return owner_->fail("set_vertex_buffer: offset beyond the buffer");
    state().vertex_buffers[index] = {std::move(buffer), offset, {}, false};
}

void RenderCommandEncoder::set_vertex_bytes(const void* bytes, std::size_t length, std::uint32_t index) {
    VLR_ENCODER_CALL("set_vertex_bytes");
    if (index >= kVertexBufferSlots) return owner_->fail("set_vertex_bytes: index above 7");
    if (bytes == nullptr && length != 0) return owner_->fail("set_vertex_bytes: no bytes");
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // The bytes are copied into the state, so the caller may reuse its memory as soon as this
    // returns. A null pointer gets this far only with length 0 and gives an empty vector.
    state().vertex_buffers[index] = {nullptr, 0, std::vector<std::uint8_t>(p, p + length), true};
}

void RenderCommandEncoder::set_fragment_buffer(std::shared_ptr<Buffer> buffer, std::size_t offset,
                                               std::uint32_t index) {
    VLR_ENCODER_CALL("set_fragment_buffer");
    if (index >= kFragmentBufferSlots) return owner_->fail("set_fragment_buffer: index above 3");
    if (buffer != nullptr && offset > buffer->length())
        return owner_->fail("set_fragment_buffer: offset beyond the buffer");
    // The binding shares ownership of the buffer, so it stays alive while a recorded draw refers
    // to this state. Its content is not copied here, unlike in set_fragment_bytes.
    state().fragment_buffers[index] = {std::move(buffer), offset, {}, false};
}

void RenderCommandEncoder::set_fragment_bytes(const void* bytes, std::size_t length, std::uint32_t index) {
    VLR_ENCODER_CALL("set_fragment_bytes");
    if (index >= kFragmentBufferSlots) return owner_->fail("set_fragment_bytes: index above 3");
    if (bytes == nullptr && length != 0) return owner_->fail("set_fragment_bytes: no bytes");
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // Copied for the same reason as in set_vertex_bytes: draws run at commit, when the caller's
    // memory may be gone.
    state().fragment_buffers[index] = {nullptr, 0, std::vector<std::uint8_t>(p, p + length), true};
}

void RenderCommandEncoder::set_fragment_texture(std::shared_ptr<Texture> texture, std::uint32_t index) {
    VLR_ENCODER_CALL("set_fragment_texture");
    if (index >= kFragmentTextures) return owner_->fail("set_fragment_texture: index above 11");
    state().fragment_textures[index] = std::move(texture);
}

void RenderCommandEncoder::set_fragment_sampler_state(std::shared_ptr<SamplerState> sampler, std::uint32_t index) {
    VLR_ENCODER_CALL("set_fragment_sampler_state");
    if (index >= kFragmentSamplers) return owner_->fail("set_fragment_sampler_state: index above 5");
    state().fragment_samplers[index] = std::move(sampler);
}

void RenderCommandEncoder::set_visibility_result_mode(VisibilityResultMode mode, std::size_t offset) {
    VLR_ENCODER_CALL("set_visibility_result_mode");
    if (static_cast<unsigned>(mode) > 1) return owner_->fail("set_visibility_result_mode: unknown mode");
    if (mode == VisibilityResultMode::Counting) {
        // The buffer comes from the pass descriptor and is fixed when the encoder is made; this
        // call chooses only the place in it.
        const std::shared_ptr<Buffer>& b = owner_->commands_[command_].pass.descriptor.visibility_result_buffer;
        if (b == nullptr) return owner_->fail("set_visibility_result_mode: the pass has no visibility buffer");
        // A result takes 8 bytes. In a 24-byte buffer offset 16 is the last one accepted: 20 is
        // not a multiple of 8 and 24 leaves no room. Testing the offset against the length first
        // keeps the unsigned subtraction from wrapping.
        if (offset % 8 != 0 || offset > b->length() || b->length() - offset < 8)
            return owner_->fail("set_visibility_result_mode: offset not a multiple of 8 inside the buffer");
    }
    DrawState& s = state();
    s.visibility_mode = mode;
    s.visibility_offset = offset;
}

namespace {

// What every draw needs of the state and the pass.
bool draw_allowed(const DrawState& s, const RenderPassDescriptor& pass, std::string& why) {
    if (s.pipeline == nullptr) {
        why = "no render pipeline state set";
        return false;
    }
    const RenderPipelineDescriptor& p = s.pipeline->descriptor();
    // A pipeline is made for one sample count and one depth format, and both must match the pass
    // exactly. This is tested at each draw, since the pipeline may change between draws.
    if (p.raster_sample_count != pass_sample_count(pass)) {
        why = "the pipeline's sample count differs from the attachment's";
        return false;
    }
    // A pass without depth demands a pipeline whose depth format is Invalid, so a mismatch is
    // refused in both directions.
    const PixelFormat depth =
        pass.depth_attachment.texture != nullptr ? PixelFormat::Depth32Float_Stencil8 : PixelFormat::Invalid;
    if (p.depth_attachment_pixel_format != depth) {
        why = "the pipeline's depth format differs from the pass's depth attachment";
        return false;
    }
    return true;
}

}  // namespace

void RenderCommandEncoder::draw_primitives(PrimitiveType type, std::uint32_t vertex_start,
                                           std::uint32_t vertex_count) {
    VLR_ENCODER_CALL("draw_primitives");
    if (type != PrimitiveType::Line && type != PrimitiveType::Triangle)
        return owner_->fail("draw_primitives: only lines and triangles are drawn from vertices");
    RenderPass& pass = owner_->commands_[command_].pass;
    std::string why;
    if (!draw_allowed(*state_, pass.descriptor, why)) return owner_->fail(text("draw_primitives", why));
    // The sum may reach 2^32 itself, because the last id is one less: start 4294967290 with count
    // 6 ends at id 4294967295.
    if (std::uint64_t{vertex_start} + vertex_count > 0x100000000ull)
        return owner_->fail("draw_primitives: vertex ids beyond 2^32 - 1");
    // An empty draw is dropped after the checks, so wrong state is still reported, and before
    // recording, since highest_vertex needs at least one vertex.
    if (vertex_count == 0) return;
    DrawCommand d;
    d.state = state_;
    d.primitive = type;
    d.vertex_start = vertex_start;
    d.vertex_count = vertex_count;
    pass.draws.push_back(std::move(d));
    // From here the draw and the encoder share one state object. Without this flag the next setter
    // would alter the draw just recorded.
    state_shared_ = true;
}

void RenderCommandEncoder::draw_indexed_primitives(PrimitiveType type, std::uint32_t index_count,
                                                   IndexType index_type, std::shared_ptr<Buffer> index_buffer,
                                                   std::size_t index_offset, std::int32_t base_vertex) {
    VLR_ENCODER_CALL("draw_indexed_primitives");
    if (type != PrimitiveType::Triangle && type != PrimitiveType::TriangleStrip)
        return owner_->fail("draw_indexed_primitives: only triangle lists and strips are drawn from indices");
    if (index_type != IndexType::UInt16) return owner_->fail("draw_indexed_primitives: indices are 16-bit");
    RenderPass& pass = owner_->commands_[command_].pass;
    std::string why;
    if (!draw_allowed(*state_, pass.descriptor, why)) return owner_->fail(text("draw_indexed_primitives", why));
    if (index_buffer == nullptr) return owner_->fail("draw_indexed_primitives: no index buffer");
    if (index_offset % 2 != 0) return owner_->fail("draw_indexed_primitives: index offset not a multiple of 2");
    // Dividing the remaining bytes by 2 ignores an odd last byte and avoids multiplying the count.
    // Length 11 and offset 4 leave 7 bytes, so at most 3 indices.
    if (index_offset > index_buffer->length() ||
        (index_buffer->length() - index_offset) / 2 < std::uint64_t{index_count})
        return owner_->fail("draw_indexed_primitives: indices beyond the index buffer");
    if (index_count == 0) return;
    DrawCommand d;
    d.state = state_;
    d.primitive = type;
    d.indexed = true;
    d.index_count = index_count;
    // The draw shares ownership of the index buffer, which keeps it alive until commit has read
    // it.
    d.index_buffer = std::move(index_buffer);
    d.index_offset = index_offset;
    d.base_vertex = base_vertex;
    pass.draws.push_back(std::move(d));
    state_shared_ = true;
}

void RenderCommandEncoder::end_encoding() {
    // A second call must do nothing: by then another encoder may be open, and clearing the flag
    // again would let a third one start beside it.
    if (ended_) return;
    ended_ = true;
    owner_->encoding_ = false;
}

// ---------------------------------------------------------------- blit encoder

BlitCommandEncoder::BlitCommandEncoder(CommandBuffer& owner, std::size_t command)
    : owner_(&owner), command_(command) {}

void BlitCommandEncoder::copy_from_texture(std::shared_ptr<Texture> source, std::uint32_t source_slice,
                                           std::uint32_t source_level, Origin source_origin, Size size,
                                           std::shared_ptr<Texture> destination, std::uint32_t destination_slice,
                                           std::uint32_t destination_level, Origin destination_origin) {
    VLR_ENCODER_CALL("copy_from_texture");
    if (source == nullptr || destination == nullptr) return owner_->fail("copy_from_texture: a texture is missing");
    if (source->pixel_format() != destination->pixel_format() ||
        source->sample_count() != destination->sample_count())
        return owner_->fail("copy_from_texture: the textures differ in pixel format or sample count");
    // Levels are tested before the lambda below asks for their sizes.
    if (source_level >= source->mipmap_level_count() || source_slice >= source->slice_count() ||
        destination_level >= destination->mipmap_level_count() || destination_slice >= destination->slice_count())
        return owner_->fail("copy_from_texture: level or slice beyond a texture");
    const auto inside = [&size](const Texture& t, std::uint32_t level, Origin o) {
        return std::uint64_t{o.x} + size.width <= t.level_width(level) &&
               std::uint64_t{o.y} + size.height <= t.level_height(level);
    };
    if (!inside(*source, source_level, source_origin) || !inside(*destination, destination_level, destination_origin))
        return owner_->fail("copy_from_texture: the region lies outside a level");
    // Overlap matters only within one level and slice; copies between other levels or slices of
    // the same texture need no such test.
    if (source == destination && source_level == destination_level && source_slice == destination_slice) {
        // The regions are apart if one ends at or before the start of the other in x or in y. With
        // width 64 and equal y, a copy from x = 0 to x = 64 is accepted and one to x = 63 is not.
        // A region of width or height 0 counts as apart.
        const bool apart = std::uint64_t{source_origin.x} + size.width <= destination_origin.x ||
                           std::uint64_t{destination_origin.x} + size.width <= source_origin.x ||
                           std::uint64_t{source_origin.y} + size.height <= destination_origin.y ||
                           std::uint64_t{destination_origin.y} + size.height <= source_origin.y;
        if (!apart) return owner_->fail("copy_from_texture: source and destination regions overlap");
    }
    owner_->commands_[command_].copies.push_back({std::move(source), source_slice, source_level, source_origin, size,
                                                  std::move(destination), destination_slice, destination_level,
                                                  destination_origin});
}

void BlitCommandEncoder::copy_from_texture(std::shared_ptr<Texture> source, std::shared_ptr<Texture> destination) {
    VLR_ENCODER_CALL("copy_from_texture");
    if (source == nullptr || destination == nullptr) return owner_->fail("copy_from_texture: a texture is missing");
    if (source == destination) return owner_->fail("copy_from_texture: a texture copied onto itself");
    if (source->texture_type() != destination->texture_type() ||
        source->pixel_format() != destination->pixel_format() ||
        source->sample_count() != destination->sample_count() || source->width() != destination->width() ||
        source->height() != destination->height() ||
        source->mipmap_level_count() != destination->mipmap_level_count())
        return owner_->fail("copy_from_texture: the textures differ in kind, format, size or levels");
    // One full-size copy is recorded for each level of each slice, so 6 slices of 3 levels give 18
    // copies. The pointers are copied, not moved, because each round needs them again.
    for (std::uint32_t slice = 0; slice < source->slice_count(); ++slice)
        for (std::uint32_t level = 0; level < source->mipmap_level_count(); ++level)
            owner_->commands_[command_].copies.push_back(
                {source, slice, level, {0, 0}, {source->level_width(level), source->level_height(level)}, destination,
                 slice, level, {0, 0}});
}

void BlitCommandEncoder::end_encoding() {
    if (ended_) return;
    ended_ = true;
    owner_->encoding_ = false;
}

#undef VLR_ENCODER_CALL

// ---------------------------------------------------------------- command buffer

CommandBuffer::CommandBuffer(Device& device) : device_(&device) {}

void CommandBuffer::fail(std::string description) {
    // Only the first error is kept, as later ones are often its consequences. Recording does not
    // stop here, but a non-empty error makes commit skip every command.
    if (recorded_error_.empty()) recorded_error_ = std::move(description);
}

// Returns null on any failure, with the reason kept for commit to report, so callers must test the
// result before recording through it.
std::shared_ptr<RenderCommandEncoder> CommandBuffer::render_command_encoder(const RenderPassDescriptor& descriptor) {
    if (status_ != CommandBufferStatus::NotEnqueued) {
        fail("render_command_encoder: the command buffer was committed");
        return nullptr;
    }
    if (encoding_) {
        fail("render_command_encoder: another encoder is still open");
        return nullptr;
    }
    std::string why;
    if (!check_pass(descriptor, why)) {
        fail(text("render_command_encoder", why));
        return nullptr;
    }
    Command c;
    c.render = true;
    // The descriptor is copied, so later changes to the caller's object have no effect on the
    // pass. The textures themselves are shared.
    c.pass.descriptor = descriptor;
    // Cut to the 8 bits a stencil value has, as the reference value is: 0x100 becomes 0.
    c.pass.descriptor.stencil_attachment.clear_stencil &= 0xFF;
    commands_.push_back(std::move(c));
    encoding_ = true;
    return std::shared_ptr<RenderCommandEncoder>(new RenderCommandEncoder(*this, commands_.size() - 1));
}

std::shared_ptr<BlitCommandEncoder> CommandBuffer::blit_command_encoder() {
    if (status_ != CommandBufferStatus::NotEnqueued) {
        fail("blit_command_encoder: the command buffer was committed");
        return nullptr;
    }
    if (encoding_) {
        fail("blit_command_encoder: another encoder is still open");
        return nullptr;
    }
    // A command left with its default contents is not marked as a render pass, and commit runs it
    // as a list of copies.
    commands_.push_back(Command{});
    encoding_ = true;
    return std::shared_ptr<BlitCommandEncoder>(new BlitCommandEncoder(*this, commands_.size() - 1));
}

void CommandBuffer::commit() {
    // A second commit is ignored; the result of the first one stands.
    if (status_ != CommandBufferStatus::NotEnqueued) return;
    // An encoder left open counts as an error, so none of the buffer's commands run. An error
    // recorded earlier is the one reported.
    if (encoding_) fail("commit: an encoder is still open");
    status_ = CommandBufferStatus::Committed;
    gpu_start_ = now_seconds();
    // From here an empty string means success so far, and the loops test it. An error from
    // recording therefore keeps the first command from starting, while a failure during the run
    // leaves the commands before it done.
    std::string why = recorded_error_;
    for (std::size_t i = 0; why.empty() && i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (!c.render) {
            for (const TextureCopy& copy : c.copies) device_->copy(copy);
            continue;
        }
        // All draws of a pass are checked before it runs, so one bad draw keeps the whole pass
        // from running, clears included. The check waits until now because index buffers may have
        // been filled after recording. The number in the message counts blit commands too: with
        // one blit first, the first render pass is number 1.
        for (std::size_t d = 0; why.empty() && d < c.pass.draws.size(); ++d) {
            std::string reason;
            if (!check_vertex_reads(c.pass.draws[d], reason))
                why = "render pass " + std::to_string(i) + ", draw " + std::to_string(d) + ": " + reason;
        }
        // An executor may fail without giving a reason. The general message fills that gap, as an
        // empty string would otherwise be taken for success below.
        if (why.empty() && !device_->run_pass(c.pass, why) && why.empty())
            why = "render pass " + std::to_string(i) + " failed";
    }
    gpu_end_ = now_seconds();
    if (why.empty()) {
        status_ = CommandBufferStatus::Completed;
    } else {
        error_.description = std::move(why);
        status_ = CommandBufferStatus::Error;
    }
    // What the commands held is no longer needed once they ran.
    commands_.clear();
}

void CommandBuffer::wait_until_completed() {
    // Commit runs the commands to the end before it returns.
}

}  // namespace velora::metal
