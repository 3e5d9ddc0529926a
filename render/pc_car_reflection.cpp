/*
 * Renders a car's surroundings into a cube texture, two or three faces a frame, so that a full
 * round is spread over several frames. Init creates the surfaces and face rotations in the render
 * globals and must run before the first frame. The frame function keeps the caller's matrices and
 * device targets, draws the scene for each face, and puts them back even when a face throws.
 * Stack, globals and view are shared with the main renderer, so pushes must balance and the
 * camera's frustum is rebuilt at the end.
 */
#include "render/pc_car_reflection.h"

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_view_projection.h"
#include "bridge/x87.h"
#include "render/render_local.h"
#include "runtime/service_hole.h"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::platform {

namespace {

using driving::Bytes;
using driving::CourseProbe;
using driving::PcMatrixStack;
using driving::X87;
using Matrix = std::array<float, 16>;
namespace cube = car_cube;

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;
constexpr std::uint32_t kCubeEdge = 128;
constexpr std::uint32_t kFormatArgb = 21;
// D3DFMT_D24S8, next to D3DFMT_A8R8G8B8 above. It has to hold stencil bits because kClearAll
// clears target, depth and stencil (1 + 2 + 4).
constexpr std::uint32_t kFormatDepthStencil = 75;
using render_local::kUsageRenderTarget;
constexpr std::uint32_t kClearAll = 7;
constexpr std::uint32_t kSunObject = 0x57000F;
constexpr std::uint32_t kSunMatrix = 0x95DBA0;
constexpr std::size_t kLightRecordBytes = 160;
constexpr std::size_t kLightAddBytes = 148;
constexpr std::size_t kCarWorldMatrix = 176;
constexpr std::size_t kCarFlags = 4;
constexpr std::size_t kCarSkipWord = 92;
// Compared with the summed drawing time of the last completed round; a round cheaper than this
// earns a third face per frame.
constexpr float kFullCycleBudget = 1.4f;

// The four parameter sets of vertex constant c9.
constexpr float kParameterSets[4][4] = {
    {1.8f, 0.0f, 0.01f, 6.0f}, {6.0f, 0.0f, -1.0f, 3.0f}, {4.0f, 0.0f, -0.35f, 7.0f}, {0.8f, 0.0f, 0.3f, 1.5f}};
// The light record floats the environment model's light is dimmed by.
constexpr std::size_t kScaledLightFloats[9] = {8, 12, 16, 108, 112, 116, 120, 124, 128};

Matrix current_matrix(const PcMatrixStack& stack) {
    Matrix m;
    const Bytes c = stack.current();
    for (std::size_t i = 0; i < 16; ++i) m[i] = c.f32(4 * i);
    return m;
}

// Writes sixteen floats into the current matrix.
void put_current(PcMatrixStack& stack, const Matrix& m) {
    const Bytes c = stack.current();
    for (std::size_t i = 0; i < 16; ++i) c.putf(4 * i, m[i]);
}

// The current matrix becomes the projection of 0x404310; its 22 values go
// to the globals and all but the far distance into the render view.
void perspective(PcFlushContext& context, PcMatrixStack& stack, PcRenderView& view, float fov, float aspect,
                 float near_plane, float far_plane, float offset_x, float offset_y) {
    const driving::PcPerspectiveFrustum f =
        driving::pc_perspective_404310(stack, fov, aspect, near_plane, far_plane, offset_x, offset_y);
    PcRenderGlobals& g = *context.globals;
    // Six bounds take 24 bytes, so plane p begins at 24 + 16 * p.
    for (std::uint32_t i = 0; i < 6; ++i) g.putf(cube::kFrustum + 4 * i, f.bounds[i]);
    for (std::uint32_t p = 0; p < 4; ++p)
        for (std::uint32_t k = 0; k < 4; ++k) g.putf(cube::kFrustum + 24 + 16 * p + 4 * k, f.planes[p][k]);
    for (std::size_t i = 0; i < 4; ++i) view.projection[i] = f.bounds[i];
    view.near_distance = f.bounds[4];
    for (std::size_t p = 0; p < 4; ++p)
        for (std::size_t k = 0; k < 4; ++k) view.planes[p][k] = f.planes[p][k];
}

float elapsed(const PcCarReflectionServices& services) {
    if (!services.elapsed_449df0) {
        // Without a clock both readings are 0, the round's time stays 0, and the frame keeps to
        // three faces.
        driving::service_hole("car_reflection_frame_414340", "sv.elapsed_449df0");
        return 0.0f;
    }
    return services.elapsed_449df0();
}

// The clear colour: the clear alpha times 255, truncated, in the top byte
// over mid grey. A product outside the 32-bit integers converts to the
// integer indefinite, whose low byte is 0.
std::uint32_t clear_colour(float alpha) {
    // For 0.1 the product is about 25.5, cut to 25, which gives 0x19808080.
    const double a = (X87(alpha) * X87(255.0f)).value;
    std::uint32_t n = 0x80000000u;
    // The open limits admit fractions that truncate to a valid integer, and NaN fails both tests.
    // Only the low byte survives the shift, so 2.0 gives 510 and hence 0xFE.
    if (a > -2147483649.0 && a < 2147483648.0) n = static_cast<std::uint32_t>(static_cast<std::int32_t>(a));
    return (n << 24) | 0x808080u;
}

// One of the three pops closing a frame. `kind` 0 is a plain pop; 1 gives
// back the view and 2 the projection kept by matrix_push_slot_409ea0.
// Either slot then takes the content of the slot above it, so the caller's
// current matrix is what it was.
void pop_frame_slot(PcFlushContext& context, PcMatrixStack& stack, PcRenderView& view, int kind) {
    const std::int64_t before = stack.offset;
    driving::pc_matrix_pop(stack);
    // An unchanged offset means the stack refused the pop, so there is no kept matrix to give
    // back.
    if (kind == 0 || stack.offset == before) return;
    const Matrix kept = current_matrix(stack);
    if (kind == 1) {
        render_set_matrix_410f90(context, kept, 0);
        view.view = kept;
    } else {
        context.globals->put_matrix(cube::kProjection, kept);
    }
    // The slot just popped lies 64 bytes up and is read before another push can overwrite it.
    const Bytes above = driving::slot(stack, stack.offset + 64);
    Matrix m;
    for (std::size_t i = 0; i < 16; ++i) m[i] = above.f32(4 * i);
    put_current(stack, m);
}

// Undoes the frame's first `pushed` pushes, the last first.
void pop_frame(PcFlushContext& context, PcMatrixStack& stack, PcRenderView& view, int pushed) {
    // The frame pushes projection, view and a plain slot in that order, so the third pop is the
    // projection. After a failure at one push, only that one is undone.
    for (int k = pushed; k >= 1; --k) pop_frame_slot(context, stack, view, k == 3 ? 0 : (k == 2 ? 1 : 2));
}

}  // namespace

// Pushes, then stores the chosen matrix of the globals in the slot underneath, where
// pop_frame_slot finds it again.
void matrix_push_slot_409ea0(PcMatrixStack& stack, PcRenderGlobals& globals, std::uint32_t slot) {
    const std::int64_t before = stack.offset;
    driving::pc_matrix_push(stack);
    // If the push was refused, the slot below belongs to someone else and must not be written.
    if (stack.offset == before) return;
    const Matrix m = globals.matrix(cube::kMatrixTable + 64 * slot);
    const Bytes below = driving::slot(stack, stack.offset - 64);
    for (std::size_t i = 0; i < 16; ++i) below.putf(4 * i, m[i]);
}

void car_reflection_init_413b30(PcFlushContext& context, PcMatrixStack& stack) {
    PcRenderGlobals& g = *context.globals;
    PcD3D9Device& device = *context.device;
    // Cleared before anything is created, so after a failed creation the release function finds 0
    // for what was not made.
    for (std::uint32_t a : {cube::kFlags, cube::kTexture, cube::kSavedTarget, cube::kSavedDepth, cube::kDepth})
        g.w(a) = 0;
    // The first round starts at face 1 and is closed after five faces; face 0 is drawn first in
    // the next round.
    g.w(cube::kNextFace) = 1;
    g.putf(cube::kCycleTime, 0.0f);
    g.putf(cube::kLastCycleTime, 0.0f);

    g.w(cube::kTexture) = device.create_cube_texture(kCubeEdge, 1, kUsageRenderTarget, kFormatArgb, 0);
    g.w(cube::kDepth) = device.create_depth_stencil_surface(kCubeEdge, kCubeEdge, kFormatDepthStencil, 0, 0, 0);

    for (std::uint32_t s = 0; s < 4; ++s)
        for (std::uint32_t k = 0; k < 4; ++k) g.putf(cube::kParameterSets + 16 * s + 4 * k, kParameterSets[s][k]);
    // All four sets stay in the globals, but only the first is loaded into c9 here.
    device.set_vertex_shader_constant_f(9, kParameterSets[0], 1);

    g.putf(cube::kLightScale, 0.1f);
    g.putf(cube::kClearAlpha, 0.1f);
    g.putf(cube::kSkyColour, 0.65f);
    g.putf(cube::kSkyAlpha, 0.25f);
    g.putf(cube::kUnreadA, 1.0f);
    g.putf(cube::kUnreadB, 1.0f);
    g.putf(cube::kSunDistance, 400.0f);
    g.putf(cube::kSunScale, 90.0f);
    g.putf(cube::kEyeOffset + 0, 0.0f);
    g.putf(cube::kEyeOffset + 4, 2.0f);
    g.putf(cube::kEyeOffset + 8, 1.5f);

    // Face f is the device's cube face f: +x, -x, +y, -y, +z, -z.
    for (std::uint32_t f = 0; f < 6; ++f) {
        // Each rotation is built on a pushed slot, so the caller's current matrix is untouched.
        // Face 4 is the identity and the others are turns away from it.
        driving::pc_matrix_push(stack);
        driving::pc_matrix_identity(stack);
        switch (f) {
            case 0: driving::pc_matrix_rotate_y(stack, kQuarterTurn); break;
            case 1: driving::pc_matrix_rotate_y(stack, -kQuarterTurn); break;
            case 2: driving::pc_matrix_rotate_x(stack, -kQuarterTurn); break;
            case 3: driving::pc_matrix_rotate_x(stack, kQuarterTurn); break;
            case 4: break;
            default: driving::pc_matrix_rotate_y(stack, kHalfTurn); break;
        }
        g.put_matrix(cube::kFaceRotations + 64 * f, current_matrix(stack));
        driving::pc_matrix_pop(stack);
    }
    // Bit 0 is set last and so stays clear if a step above throws. Bit 1 is the frame's own mark
    // that the main targets are saved.
    g.w(cube::kFlags) |= 1u;
}

// Zero handles are skipped and all are cleared afterwards, so a second call releases nothing. The
// tuning values and face rotations stay in the globals.
void car_reflection_release_413f50(PcFlushContext& context) {
    PcRenderGlobals& g = *context.globals;
    if (const std::uint32_t depth = g.w(cube::kDepth)) context.device->release(depth);
    if (const std::uint32_t texture = g.w(cube::kTexture)) context.device->release(texture);
    for (std::uint32_t a : {cube::kFlags, cube::kTexture, cube::kSavedTarget, cube::kSavedDepth, cube::kDepth})
        g.w(a) = 0;
    g.w(cube::kNextFace) = 1;
    g.putf(cube::kCycleTime, 0.0f);
    g.putf(cube::kLastCycleTime, 0.0f);
}

void car_reflection_restore_413fc0(PcFlushContext& context, std::uint8_t mode) {
    // The same test opens the frame function, so both must be given the same mode or the targets
    // are not put back.
    if ((mode & 3u) != 2) return;
    PcRenderGlobals& g = *context.globals;
    PcD3D9Device& device = *context.device;
    device.set_depth_stencil_surface(g.w(cube::kSavedDepth));
    device.set_render_target(0, g.w(cube::kSavedTarget));
    // Reading the target from Direct3D added a reference. It is given back only after the surface
    // is bound again, and likewise for the depth surface.
    if (const std::uint32_t target = g.w(cube::kSavedTarget)) device.release(target);
    g.w(cube::kSavedTarget) = 0;
    if (const std::uint32_t depth = g.w(cube::kSavedDepth)) device.release(depth);
    g.w(cube::kSavedDepth) = 0;
    // Clearing the mark tells the frame's error path that there is nothing left to restore.
    g.w(cube::kFlags) &= ~2u;
}

// Turns the current matrix by the rotation between two directions. The axis is b cross a, whose
// length is the sine, and the dot product is the cosine, so both inputs must have unit length.
// With a = (1, 0, 0) and b = (0, 0, 1) the axis is (0, 1, 0) and the cosine 0, a quarter turn
// about y.
void car_reflection_align_40a6d0(PcMatrixStack& stack, CourseProbe a, CourseProbe b) {
    CourseProbe axis{(X87(a.z) * X87(b.y) - X87(b.z) * X87(a.y)).stored(),
                     (X87(b.z) * X87(a.x) - X87(a.z) * X87(b.x)).stored(),
                     (X87(b.x) * X87(a.y) - X87(a.x) * X87(b.y)).stored()};
    const X87 cosine = (X87(b.x) * X87(a.x) + X87(b.z) * X87(a.z)) + X87(b.y) * X87(a.y);
    const X87 squared = (X87(axis.z) * X87(axis.z) + X87(axis.y) * X87(axis.y)) + X87(axis.x) * X87(axis.x);
    if (squared.value >= 0x1p-23) {  // the game's float 0.00000011920929
        const X87 length = driving::pc_unit_vector_40eeb0(axis);
        render_rotate_axis_40a580(stack, axis, length.stored(), cosine.stored());
    } else if (cosine.value < 0.0) {
        render_rotate_axis_40a580(stack, CourseProbe{b.y, b.z, b.x}, 0.0f, -1.0f);
    }
}

// Draws one face into the target already set: the environment model under a dimmed light, then the
// sky and the sun. A throw may leave pushes behind, which car_reflection_frame_414340 drops.
void car_reflection_scene_414050(PcFlushContext& context, PcMatrixStack& stack, const PcCarReflectionInputs& inputs,
                                 const PcCarReflectionServices& services, PcCarReflectionStats& stats) {
    PcRenderGlobals& g = *context.globals;
    PcD3D9Device& device = *context.device;
    driving::pc_matrix_push(stack);
    device.clear(kClearAll, clear_colour(g.f(cube::kClearAlpha)), 1.0f, 0);

    if (inputs.light.data == nullptr) Bytes::null_view();
    // The dimming works on a copy because the caller's record is needed at full strength for the
    // sky.
    std::array<std::uint8_t, kLightRecordBytes> light{};
    std::memcpy(light.data(), inputs.light.sub(0, kLightRecordBytes).data, kLightRecordBytes);
    const Bytes scaled(light.data(), light.size());
    const X87 scale(g.f(cube::kLightScale));
    for (std::size_t at : kScaledLightFloats) scaled.putf(at, (X87(scaled.f32(at)) * scale).stored());
    render_lights_reset_410740(context);
    render_light_add_4107a0(context, scaled.sub(0, kLightAddBytes));

    const std::uint32_t r0 = kRenderPassRecords, r1 = kRenderPassRecords + kRenderPassRecordSize;
    // These two pass records serve the environment model and the alpha flush;
    // render_pass_defaults_404540 is called before the sky.
    const std::uint32_t records[2][6] = {{1, 0, 0, 128, 1, 7}, {1, 1, 0, 8, 0, 7}};
    for (std::uint32_t k = 0; k < 6; ++k) {
        g.w(r0 + 4 * k) = records[0][k];
        g.w(r1 + 4 * k) = records[1][k];
    }

    if (!services.environment_model_44cd30) throw std::runtime_error("414050: no 44CD30 service");
    services.environment_model_44cd30();
    // The flush comes before the light and pass settings change, so it runs under those of the
    // environment model.
    if (services.flush_alpha_405830)
        services.flush_alpha_405830();
    else
        driving::service_hole("car_reflection_scene_414050", "sv.flush_alpha_405830");

    render_light_add_4107a0(context, inputs.light.sub(0, kLightAddBytes));
    render_pass_defaults_404540(g, inputs.pass_mode);
    const float k = g.f(cube::kSkyColour);
    const float sky[4] = {k, k, k, g.f(cube::kSkyAlpha)};
    // Constant c10 holds one grey level three times and the sky's alpha, 0.65 and 0.25 after init.
    device.set_vertex_shader_constant_f(10, sky, 1);
    if (!services.sky_451c20) throw std::runtime_error("414050: no 451C20 service");
    services.sky_451c20();

    // An empty sun view is counted and the sun left out; a sun whose flag bit 2 is clear is left
    // out without being counted.
    if (inputs.sun.size == 0) {
        ++stats.scenes_without_sun;
    } else if (inputs.sun.sub(0, 1).data[0] & 2u) {
        const std::int64_t before = stack.offset;
        driving::pc_matrix_push(stack);
        if (stack.offset != before) put_current(stack, g.matrix(kSunMatrix));
        driving::pc_matrix_unit_rotation(stack);
        // Read from the copy, but the dimming does not touch bytes 68 to 79, so the direction is
        // the caller's.
        const CourseProbe direction{scaled.f32(68), scaled.f32(72), scaled.f32(76)};
        car_reflection_align_40a6d0(stack, direction, CourseProbe{0.0f, 0.0f, 1.0f});
        // The order matters: turn towards the light, move out by the distance, then scale. Scaling
        // earlier would stretch the distance too.
        driving::pc_matrix_translate_vector(stack, CourseProbe{0.0f, 0.0f, -g.f(cube::kSunDistance)});
        std::array<std::uint8_t, 64> scaling{};
        const Bytes s(scaling.data(), scaling.size());
        const float size = g.f(cube::kSunScale);
        driving::pc_d3dx_matrix_scaling(s, size, size, size);
        driving::pc_matrix_multiply_current(stack, s);
        if (!services.object_override_4056d0) throw std::runtime_error("414050: no 4056D0 service");
        services.object_override_4056d0(kSunObject, inputs.sun.u32(156), 0, -1);
        driving::pc_matrix_pop(stack);
    }
    driving::pc_matrix_pop(stack);
}

void car_reflection_frame_414340(PcFlushContext& context, PcMatrixStack& stack, PcRenderView& view,
                                 const PcCarReflectionInputs& inputs, const PcCarReflectionServices& services,
                                 PcCarReflectionStats& stats) {
    if ((inputs.mode & 3u) != 2) return;
    if (inputs.car.data == nullptr) Bytes::null_view();
    // With skip set, a car whose word at 92 is not zero gets no update and is not counted as a
    // frame.
    if (inputs.skip != 0 && inputs.car.i32(kCarSkipWord) != 0) return;
    ++stats.frames;
    PcRenderGlobals& g = *context.globals;
    PcD3D9Device& device = *context.device;
    const std::uint32_t texture = g.w(cube::kTexture);

    // The three pushes made so far, and where the stack stood after them:
    // whatever fails, the main targets and the caller's stack come back.
    int pushed = 0;
    std::int64_t inner_offset = 0;
    std::int32_t inner_depth = 0;
    try {
        matrix_push_slot_409ea0(stack, g, 1);
        ++pushed;
        matrix_push_slot_409ea0(stack, g, 0);
        ++pushed;
        driving::pc_matrix_push(stack);
        ++pushed;
        // Noted so that pushes left by a failing scene can be dropped as a whole.
        inner_offset = stack.offset;
        inner_depth = stack.depth;
        driving::pc_matrix_load(stack, inputs.car.sub(kCarWorldMatrix, 64));

        const driving::PcVec3 offset{g.f(cube::kEyeOffset), g.f(cube::kEyeOffset + 4), g.f(cube::kEyeOffset + 8)};
        // The current matrix is the car's world matrix, so the offset becomes a world point that
        // follows the car. This must come before perspective, which replaces the current matrix.
        const driving::PcVec3 eye = driving::pc_d3dx_vec3_transform_coord(offset, current_matrix(stack));

        // A 90 degree view with aspect 1 covers exactly one cube face, so the six pictures meet at
        // their edges.
        perspective(context, stack, view, kQuarterTurn, 1.0f, 0.1f, 2000.0f, 0.0f, 0.0f);
        g.put_matrix(cube::kProjection, current_matrix(stack));

        g.w(cube::kSavedTarget) = device.get_render_target(0);
        g.w(cube::kSavedDepth) = device.get_depth_stencil_surface();
        // Set once both surfaces are saved, so an error before this point does not restore half a
        // save.
        g.w(cube::kFlags) |= 2u;

        // Six faces take three frames at two each, or two frames at three. The last round's time
        // is 0 after init, so the first frames draw three.
        std::uint32_t faces = 2;
        if (((inputs.car.u32(kCarFlags) >> 14) & 3u) == 2 || g.f(cube::kLastCycleTime) < kFullCycleBudget) faces = 3;

        std::uint32_t face = g.w(cube::kNextFace);
        for (std::uint32_t n = 0; n < faces; ++n) {
            // The rotations are stored for faces 0 to 5 only.
            if (face > 5) throw std::out_of_range("414340 cube face outside 0..5");
            put_current(stack, g.matrix(cube::kFaceRotations + 64 * face));
            // The rotation with the eye moved to the origin is the view for this face.
            driving::pc_matrix_translate_vector(stack, CourseProbe{-eye[0], -eye[1], -eye[2]});
            const Matrix view_matrix = current_matrix(stack);
            render_set_matrix_410f90(context, view_matrix, 0);
            view.view = view_matrix;
            driving::pc_matrix_identity(stack);
            render_set_matrix_410f90(context, current_matrix(stack), 6);

            const std::uint32_t surface = device.get_cube_map_surface(texture, face, 0);
            device.set_depth_stencil_surface(g.w(cube::kDepth));
            device.set_render_target(0, surface);
            // The device holds the face while it is the render target, so the reference from the
            // lookup can go at once.
            if (surface != 0) device.release(surface);

            const float t0 = elapsed(services);
            car_reflection_scene_414050(context, stack, inputs, services, stats);
            const float t1 = elapsed(services);
            ++stats.faces;

            g.putf(cube::kCycleTime, (X87(g.f(cube::kCycleTime)) + (X87(t1) - X87(t0))).stored());
            // Face 5 closes the round even in mid-frame: starting at 4 with three faces draws 4, 5
            // and 0, and 1 is stored as next.
            if (face == 5) {
                g.putf(cube::kLastCycleTime, g.f(cube::kCycleTime));
                g.putf(cube::kCycleTime, 0.0f);
                face = 0;
            } else {
                face = face + 1;
            }
        }
        // Stored once: a frame whose face fails starts the next frame from
        // the same face as it did.
        g.w(cube::kNextFace) = face;
    } catch (...) {
        // The cube face must not stay the render target: every later frame
        // would save it as its main target.
        if (g.w(cube::kFlags) & 2u) car_reflection_restore_413fc0(context, inputs.mode);
        if (pushed == 3) {
            // The scene's leftover pushes go first, so that pop_frame meets exactly the frame's
            // three slots.
            stack.offset = inner_offset;
            stack.depth = inner_depth;
        }
        pop_frame(context, stack, view, pushed);
        throw;
    }
    car_reflection_restore_413fc0(context, inputs.mode);

    try {
        const Bytes camera = inputs.camera;
        // The cube's projection overwrote the frustum globals and the view's planes, so they are
        // worked out again from the camera. The kept projection matrix itself comes back with the
        // last pop.
        perspective(context, stack, view, camera.f32(160), camera.f32(184), camera.f32(188), camera.f32(192),
                    camera.f32(196), camera.f32(200));
        g.put_matrix(cube::kProjection, current_matrix(stack));
    } catch (...) {
        // The targets are already restored here, so only the three pushes remain to be undone.
        pop_frame(context, stack, view, 3);
        throw;
    }
    pop_frame(context, stack, view, 3);
}

}  // namespace velora::platform
