/*
 * Draws textured quads in batches on the software device. The batch's begin saves fourteen device
 * states and applies the sprite's own, and end writes the saved ones back through the same table.
 * In between, each draw turns a texture rectangle into four transformed vertices, overrides the
 * states that shape the quad, draws it and restores them. The flags given to begin stay in flags_
 * and steer the draws that follow. The device is held by raw pointer and must outlive the sprite.
 */
#include "d3d9/pc_soft_sprite.h"

#include "d3d9/pc_soft_device.h"

#include <cstring>

namespace velora::platform {

namespace {

struct StateRow {
    bool stage;  // stage 0 or 1 state, else render state
    std::uint32_t stage_index;
    std::uint32_t state;
    std::uint32_t value;
};

// A row's position is also its slot in values, so saving and restoring must walk the same order.
// Read the way stage_cascade reads stage words, stage 0 multiplies texture by diffuse (operation
// 4, arguments 2 and 0) and stage 1 has operation 1, which ends the cascade.
constexpr StateRow kSpriteRows[PcD3DXSpriteStates::kRows] = {
    {true, 0, 5, 2},  {true, 0, 6, 0},   {true, 0, 4, 4},    {true, 0, 2, 2},     {true, 0, 3, 0},
    {true, 0, 1, 4},  {true, 0, 11, 0},  {true, 0, 24, 0},   {true, 1, 4, 1},     {true, 1, 1, 1},
    {false, 0, 52, 0}, {false, 0, 22, 1}, {false, 0, 168, 0xF}, {false, 0, 8, 3},
};

std::uint32_t read_row(PcD3D9Device& device, const StateRow& row) {
    return row.stage ? device.get_texture_stage_state(row.stage_index, row.state) : device.get_render_state(row.state);
}

void write_row(PcD3D9Device& device, const StateRow& row, std::uint32_t value) {
    // A state that already holds the value is skipped, so the setters run only for real changes.
    if (read_row(device, row) == value) return;
    if (row.stage)
        device.set_texture_stage_state(row.stage_index, row.state, value);
    else
        device.set_render_state(row.state, value);
}

}  // namespace

void PcD3DXSpriteStates::begin(PcD3D9Device& device, std::uint32_t flags) {
    // Cleared before the flags are looked at, so a begin with flag 1 or 2 leaves nothing for end
    // to restore.
    saved = 0;
    if (flags & 2) return;
    if (!(flags & 1)) {
        // Every row is read before the first one is written. A second begin without an end between
        // them would save the sprite's states over the caller's.
        for (std::uint32_t i = 0; i < kRows; ++i) values[i] = read_row(device, kSpriteRows[i]);
        saved = 1;
    }
    for (const StateRow& row : kSpriteRows) write_row(device, row, row.value);
}

void PcD3DXSpriteStates::end(PcD3D9Device& device) {
    if (saved == 0) return;
    for (std::uint32_t i = 0; i < kRows; ++i) write_row(device, kSpriteRows[i], values[i]);
    saved = 0;
}

PcSoftD3DXSprite::PcSoftD3DXSprite(PcSoftD3D9Device* device)
    : device_(device), transform_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

void PcSoftD3DXSprite::set_transform(const float matrix[16]) { std::memcpy(transform_.data(), matrix, 64); }

void PcSoftD3DXSprite::begin(std::uint32_t flags) {
    flags_ = flags;
    states_.begin(*device_, flags);
}

void PcSoftD3DXSprite::end() { states_.end(*device_); }

void PcSoftD3DXSprite::draw(std::uint32_t texture, const std::int32_t* rect, const float* centre,
                            const float* position, std::uint32_t colour) {
    PcSoftD3D9Device& d = *device_;
    std::uint32_t width = 0, height = 0;
    // A texture whose size cannot be read draws nothing. Texture 0 carries on with size 0, so
    // without a rect its quad has no extent.
    if (texture != 0 && !d.texture_level_size(texture, 0, width, height)) return;
    const std::int32_t left = rect ? rect[0] : 0, top = rect ? rect[1] : 0;
    const std::int32_t right = rect ? rect[2] : static_cast<std::int32_t>(width);
    const std::int32_t bottom = rect ? rect[3] : static_cast<std::int32_t>(height);
    const float cx = centre ? centre[0] : 0.0f, cy = centre ? centre[1] : 0.0f, cz = centre ? centre[2] : 0.0f;
    const float px = position ? position[0] : 0.0f, py = position ? position[1] : 0.0f,
                pz = position ? position[2] : 0.0f;

    // The rectangle's extent in 64 bits: two far-apart signed corners do not
    // wrap before they become floats.
    const float span_x = static_cast<float>(std::int64_t{right} - left);
    const float span_y = static_cast<float>(std::int64_t{bottom} - top);
    // The centre is the offset inside the quad that lands on position: with px 100, cx 16 and a
    // rect from 16 to 48, span_x is 32 and the edges are 84 and 116.
    const float dx[2] = {px - cx, px + span_x - cx};
    const float dy[2] = {py - cy, py + span_y - cy};
    const float dz = pz - cz;
    // The same rect on a texture 64 wide gives 0.25 and 0.75. Nothing is clamped, so a rect
    // reaching past the texture gives coordinates outside 0 to 1; size 0 gives 0 instead of a
    // division by zero.
    const float u[2] = {width != 0 ? static_cast<float>(left) / static_cast<float>(width) : 0.0f,
                        width != 0 ? static_cast<float>(right) / static_cast<float>(width) : 0.0f};
    const float v[2] = {height != 0 ? static_cast<float>(top) / static_cast<float>(height) : 0.0f,
                        height != 0 ? static_cast<float>(bottom) / static_cast<float>(height) : 0.0f};
    const auto& m = transform_;
    std::uint8_t quad[4 * 28];
    for (int corner = 0; corner < 4; ++corner) {  // top-left, top-right, bottom-left, bottom-right
        // Bit 0 picks the x side and bit 1 the y side, so corner 2 is left and bottom.
        const int xi = corner & 1, yi = corner >> 1;
        float f[7];
        for (int c = 0; c < 3; ++c)
            f[c] = m[static_cast<std::size_t>(12 + c)] + dx[xi] * m[static_cast<std::size_t>(c)] +
                   dy[yi] * m[static_cast<std::size_t>(4 + c)] + dz * m[static_cast<std::size_t>(8 + c)];
        f[3] = 1.0f;
        // The colour travels as raw bits in a float slot; a numeric conversion would change them.
        std::memcpy(&f[4], &colour, 4);
        f[5] = u[xi];
        f[6] = v[yi];
        std::memcpy(quad + 28 * corner, f, 28);
    }

    // The quad's own states, written straight into the record and put back
    // afterwards; the draw goes through the virtual operations so that a
    // device drawing elsewhere draws it.
    const auto stages = d.stage_states_;
    const std::uint32_t texture0 = d.textures_[0], vs = d.vertex_shader_, ps = d.pixel_shader_, fvf = d.fvf_;
    const std::uint32_t cull = d.render_states_[22], blend = d.render_states_[27], source = d.render_states_[19],
                        destination = d.render_states_[20];
    // With flag 2 the caller's cull and blend states stay in force for the quad.
    if (!(flags_ & 2)) {
        d.render_states_[22] = 1;
        if (flags_ & 0x10) {
            d.render_states_[27] = 1;
            d.render_states_[19] = 5;
            d.render_states_[20] = 6;
        }
    }
    auto& s0 = d.stage_states_[0];
    s0[1] = 4, s0[2] = 2, s0[3] = 0;
    s0[4] = 4, s0[5] = 2, s0[6] = 0;
    s0[11] = 0;
    s0[28] = 1;
    d.stage_states_[1][1] = 1;
    d.stage_states_[1][4] = 1;
    d.textures_[0] = texture;
    d.vertex_shader_ = 0;
    d.pixel_shader_ = 0;

    d.set_fvf(0x144);
    d.draw_primitive_up(kPcTriangleStrip, 2, quad, 28);

    // Only stages 0 and 1 were changed, so only they are copied back from the saved array.
    d.stage_states_[0] = stages[0];
    d.stage_states_[1] = stages[1];
    d.textures_[0] = texture0;
    d.vertex_shader_ = vs;
    d.pixel_shader_ = ps;
    d.render_states_[22] = cull;
    d.render_states_[27] = blend;
    d.render_states_[19] = source;
    d.render_states_[20] = destination;
    d.set_fvf(fvf);
}

}  // namespace velora::platform
