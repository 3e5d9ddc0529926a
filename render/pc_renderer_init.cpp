/*
 * Brings the device and the renderer globals to their starting state in one straight run: device
 * states, pass and queue defaults, texture stages, the normal cube, then the off-screen targets.
 * Handles it creates are kept in the globals under fixed addresses. A missing cube or colour
 * texture sets a bit in the result, and the remaining steps still run.
 */
#include "render/pc_renderer_init.h"

#include "bridge/matrix_arith.h"
#include "render/render_local.h"

namespace velora::platform {
namespace {

using render_local::kIdentity;

using namespace render_local::rs;
// The values are those of D3DTEXTURESTAGESTATETYPE, so they must not be renumbered.
enum : std::uint32_t {
    kTssColourOp = 1, kTssColourArg1 = 2, kTssColourArg2 = 3, kTssAlphaOp = 4, kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6, kTssBumpScale = 22, kTssResultArg = 28,
};

constexpr std::uint32_t kNormalCube = 0x89A548;
constexpr std::uint32_t kTargetSurface = 0x95AFC4;
constexpr std::uint32_t kTargetTexture = 0x95AFC8;
constexpr std::uint32_t kTargetDepth = 0x95AFCC;
constexpr std::uint32_t kTargetSize = 512;
constexpr std::uint32_t kFormatD24S8 = 75;
constexpr std::uint32_t kFormatR5G6B5 = 23;
using render_local::kUsageRenderTarget;

}  // namespace

std::uint32_t renderer_init_404250(PcFlushContext& context, PcRenderContext& render, std::uint32_t mode) {
    PcD3D9Device& device = *context.device;
    PcRenderGlobals& g = *context.globals;
    std::uint32_t result = 0;

    device.set_render_state(kRsZEnable, 1);
    device.set_render_state(kRsLocalViewer, 1);
    device.set_render_state(kRsColourVertex, 1);
    device.set_render_state(kRsAlphaTest, 1);
    // 7 is D3DCMP_GREATEREQUAL: a pixel passes when its alpha is at or above the reference value.
    device.set_render_state(kRsAlphaFunc, 7);
    const float zero[4] = {0, 0, 0, 0};
    device.set_pixel_shader_constant_f(3, zero, 1);

    render_pass_defaults_404540(g, mode);
    Flush(context).pass_404600(0);
    render_state_init_40f6b0(context);
    render_queues_reset_405160(*render.opaque, *render.alpha);

    device.set_render_state(kRsSpecularSource, 0);
    device.set_render_state(kRsDiffuseSource, 1);
    device.set_render_state(kRsAmbientSource, 1);
    device.set_render_state(kRsEmissiveSource, 0);
    {
        Flush f(context);
        for (std::uint32_t s = 0; s < 4; ++s) {
            // Each stage multiplies its texture (argument 2, D3DTA_TEXTURE) by the running result
            // (argument 1, D3DTA_CURRENT); operation 4 is D3DTOP_MODULATE, for colour and alpha
            // alike.
            f.stage_state(s, kTssResultArg, 1);
            f.stage_state(s, kTssColourOp, 4);
            f.stage_state(s, kTssColourArg1, 2);
            f.stage_state(s, kTssColourArg2, 1);
            f.stage_state(s, kTssAlphaOp, 4);
            f.stage_state(s, kTssAlphaArg1, 2);
            f.stage_state(s, kTssAlphaArg2, 1);
            device.set_texture(s, 0);
        }
        // Stage states are 32-bit words, so the float goes in as its bit pattern, 0x3F800000 for
        // 1.0.
        for (std::uint32_t s = 0; s < 4; ++s) f.stage_state(s, kTssBumpScale, driving::math_detail::bits_of(1.0f));
    }
    render_pixel_state_init_40ac60(context);
    if (render_normal_cube_420b80(context, 64, g.w(kNormalCube)) != 0) result |= 1;
    render_reset_states_408880(context, mode);

    // Three adjacent 64-byte matrices: 0x95BF98 + 0x40 is 0x95BFD8, and another 0x40 gives
    // 0x95C018.
    for (std::uint32_t at : {0x95BF98u, 0x95BFD8u, 0x95C018u}) g.put_matrix(at, kIdentity);
    render.node_depth = 0;
    g.w(0x8999A4) = 0;

    const std::uint32_t depth = device.create_depth_stencil_surface(kTargetSize, kTargetSize, kFormatD24S8, 0, 0, 0);
    // A zero handle leaves the stored one in place, and a missing depth surface sets no result
    // bit.
    if (depth != 0) g.w(kTargetDepth) = depth;
    const std::uint32_t texture =
        device.create_texture(kTargetSize, kTargetSize, 1, kUsageRenderTarget, kFormatR5G6B5, 0);
    if (texture != 0) g.w(kTargetTexture) = texture;
    // Tests the global and not the new handle, so a texture already stored there still gets its
    // surface fetched and keeps bit 1 clear.
    if (g.w(kTargetTexture) != 0) {
        const std::uint32_t surface = device.get_surface_level(g.w(kTargetTexture), 0);
        if (surface != 0) g.w(kTargetSurface) = surface;
    } else {
        result |= 2;
    }

    g.w(0x860EB8) = 0x8606F0;
    g.w(0x893D20) = 0x8606F0;
    // 398 bytes: the last word is cleared in its low half only.
    for (std::uint32_t at = 0x860D28; at < 0x860EB4; at += 4) g.w(at) = 0;
    g.put_byte(0x860EB4, 0);
    g.put_byte(0x860EB5, 0);
    g.w(0x8999AC) = 0;
    g.w(0x8999A8) = 0;
    return result;
}

}  // namespace velora::platform
