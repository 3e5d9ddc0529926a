/*
 * Sets up and undoes the projected road sprite, shadow and environment textures, renders the
 * shadow from the light's side and hands the sun routine to sun_flare_40cbc0. A call enters at
 * native_course_pass_leaf, which checks the routine address, readies the shadow table and
 * occlusion query, and dispatches through run_leaf to a CoursePass built for that one call. What
 * must outlive a call sits in module(), above all the device state saved between the shadow
 * render's begin and end. That begin also writes the light matrix which the shadow setup later
 * reads from the course pass record. Failures become counters and text.
 */
#include "race_core/course_passes.h"
#include "race_core/race_core_local.h"
#include "race_core/sun_flare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "install/embedded_exe_ranges.h"
#include "bridge/x87.h"
#include "race/race_hud_sprites.h"
#include "race/race_robots.h"
#include "race/sprite_2d_runtime.h"
#include "render/pc_flush.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/course_environment.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using Matrix = std::array<float, 16>;
namespace VLR_UNITY_ID {

constexpr u32 kRoadSpriteBegin = 0x40BF10;
constexpr u32 kRoadSpriteEnd = 0x40C150;
constexpr u32 kShadowBegin = 0x40C1B0;
constexpr u32 kShadowEnd = 0x40C4A0;
constexpr u32 kEnvironmentBegin = 0x40C550;
constexpr u32 kEnvironmentEnd = 0x40C8D0;
constexpr u32 kSun = 0x40CBC0;
constexpr u32 kShadowRenderBegin = 0x422820;
constexpr u32 kShadowRenderEnd = 0x422F20;

constexpr u32 kViewMatrix = 0x95D860;
constexpr u32 kShaderSwitch = 0x740C9C;
constexpr u32 kShadowStageWord = 0x95AEFC;
constexpr u32 kProjectionMatrix = 0x95D8A0;
constexpr u32 kShadowAngle = 0x95AF00;
constexpr u32 kShadowTarget = 0x95AFC4;
constexpr u32 kShadowDepth = 0x95AFCC;
constexpr u32 kShadowTable = 0x751B2C;
constexpr u32 kEndingMode = 24;
// Bone index asked of both robots of the ending pair; the shadow is aimed at the midpoint of the
// two positions.
constexpr u32 kRobotBone = 15;
// The highest offset read is the 16-bit word at 84, so the copy covers every field the shadow
// render uses.
constexpr u32 kShadowTableBytes = 128;

// Direct3D 9 sampler states and values.
constexpr u32 kAddressU = 1, kAddressV = 2, kAddressW = 3, kMagFilter = 5, kMinFilter = 6, kMipFilter = 7;
constexpr u32 kWrap = 1, kBorder = 4, kLinear = 2, kPoint = 1;
// Direct3D's texture coordinate flag for generating coordinates from the camera-space vertex
// position. The texture matrices therefore start with an inverse view.
constexpr u32 kCameraSpacePosition = 0x20000;

// State that lasts between leaf calls, one instance per process. Handles in it belong to one
// device, so native_course_pass_reset has to drop them when that device goes.
struct ModuleState {
    int nocourse = -1;  // read once
    int debug = -1;
    std::array<std::uint8_t, kShadowTableBytes> shadow_table{};
    bool shadow_table_found = false;
    // Compared by address only, to notice that the occlusion query belongs to another device.
    const PcD3D9Device* device = nullptr;
    u32 occlusion_query = 0;
    u32 printed_failures = 0;
    // The shadow render's saved target, depth surface and viewport, and the
    // flag that makes the next shadow render end do nothing.
    u32 saved_target = 0;
    u32 saved_depth = 0;
    // Laid out as D3DVIEWPORT9: x, y, width, height, then the two depth limits as float bits.
    std::array<u32, 6> saved_viewport{};
    bool shadow_skip = false;
};

ModuleState& module() {
    static ModuleState state;
    return state;
}

// Three states: -1 is unread, 0 off, 1 on. Presence alone counts, so a variable set to "0" still
// turns its switch on.
bool switch_set(int& cached, const char* name) {
    if (cached < 0) cached = std::getenv(name) != nullptr ? 1 : 0;
    return cached == 1;
}

bool debug_on() { return switch_set(module().debug, "VLR_COURSE_DEBUG"); }

// The stack as the routine found it, whatever leaves it: a level lost each
// frame would overflow it.
class StackGuard {
public:
    explicit StackGuard(driving::PcMatrixStack& stack) : stack_(stack), offset_(stack.offset), depth_(stack.depth) {}
    // Only the position is put back. Matrices written into a level while the guard was alive stay
    // as they are.
    ~StackGuard() {
        stack_.offset = offset_;
        stack_.depth = depth_;
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    driving::PcMatrixStack& stack_;
    std::int64_t offset_;
    std::int32_t depth_;
};

// Rewords the exception for an absent view matrix block, so that the failure text kept by fail()
// says what was missing.
Matrix view_matrix(const PcRenderGlobals& globals) {
    try {
        return globals.matrix(kViewMatrix);
    } catch (const std::out_of_range&) {
        throw std::runtime_error("null byte view");
    }
}

Matrix inverse(const Matrix& m) {
    Matrix out{};
    driving::pc_d3dx_matrix_inverse(out, m);
    return out;
}

// Must list the same routines as the switch in run_leaf. One accepted here but lacking a case
// there would do nothing and still be reported to the caller as handled.
bool is_course_leaf(u32 routine) {
    switch (routine) {
    case kRoadSpriteBegin: case kRoadSpriteEnd: case kShadowBegin: case kShadowEnd: case kEnvironmentBegin:
    case kEnvironmentEnd: case kSun: case kShadowRenderBegin: case kShadowRenderEnd:
        return true;
    default:
        return false;
    }
}

// Device render states the shadow render touches.
using race_core_local::kRsColourWrite;
constexpr u32 kRsCullMode = 22;

// Reads the state back from the device first, so a value already in force causes no set call.
void state_if_different(PcD3D9Device& device, u32 state, u32 value) {
    if (device.get_render_state(state) != value) device.set_render_state(state, value);
}

// The const_cast is there because Bytes is built from a mutable pointer; these two readers never
// write through it.
float table_f32(const std::array<std::uint8_t, kShadowTableBytes>& t, std::size_t at) {
    return driving::Bytes(const_cast<std::uint8_t*>(t.data()), t.size()).f32(at);
}
u32 table_u16(const std::array<std::uint8_t, kShadowTableBytes>& t, std::size_t at) {
    return driving::Bytes(const_cast<std::uint8_t*>(t.data()), t.size()).u16(at);
}

// Turns an X87 expression into a float. Where an sx call stands decides which steps work on the
// X87 value and which on a stored float, so merging or splitting these expressions can change the
// results.
float sx(driving::X87 v) { return v.stored(); }

// Tried on every leaf call until it succeeds, so an image installed late is still picked up.
// Without the table only the shadow render is held back; the other routines don't read it.
void find_shadow_table() {
    ModuleState& m = module();
    if (m.shadow_table_found) return;
    const EmbeddedExeRange* r = image_range_covering(kShadowTable, kShadowTableBytes);
    if (r == nullptr || r->bytes == nullptr) return;
    // The range may begin before the table, so the copy starts at the table's distance from the
    // range's own address.
    std::memcpy(m.shadow_table.data(), r->bytes + (kShadowTable - r->address), kShadowTableBytes);
    m.shadow_table_found = true;
}

void fail(u32 routine, const std::string& text) {
    NativeCoursePassStats& stats = native_course_pass_stats();
    ++stats.failures;
    stats.last_failure = text;
    ModuleState& m = module();
    // The count and the last text are kept for every failure, but at most 19 are printed, so one
    // that recurs each frame can't flood stderr.
    if (debug_on() && m.printed_failures < 19) {
        ++m.printed_failures;
        std::fprintf(stderr, "[course] %s\n", text.c_str());
    }
    (void)routine;
}

}  // namespace VLR_UNITY_ID
}  // namespace

NativeCoursePassStats& native_course_pass_stats() {
    static NativeCoursePassStats stats;
    return stats;
}

void course_pass_switches_reread_for_tests() {
    using namespace VLR_UNITY_ID;
    module().nocourse = -1;
    module().debug = -1;
}

void course_pass_table_forget_for_tests() {
    using namespace VLR_UNITY_ID;
    module().shadow_table = {};
    module().shadow_table_found = false;
}

// Clearing the device makes the next leaf call create a new occlusion query. The shadow table, the
// switches and the count of printed failures don't depend on the device and are kept.
void native_course_pass_reset() {
    using namespace VLR_UNITY_ID;
    ModuleState& m = module();
    m.device = nullptr;
    m.occlusion_query = 0;
    m.saved_target = 0;
    m.saved_depth = 0;
    m.saved_viewport = {};
    m.shadow_skip = false;
}

u32 native_course_pass_work(NativeRuntimeContext& context) { return guest_word(context.effects_globals.g_79f5ec); }

// The flags are the first word at the start of the record, whatever address the work word holds; a
// zero work word only means there are none to report.
u32 native_course_pass_flags(NativeRuntimeContext& context) {
    if (native_course_pass_work(context) == 0) return 0;
    return driving::Bytes::load32(context.effects_globals.g_780280.data());
}

// The flush context is dereferenced here, so the renderer must already have one.
CoursePass::CoursePass(NativeRuntimeContext& context, PcSceneRenderer& renderer)
    : context_(context), renderer_(renderer), flush_(*renderer.flush_context) {}

driving::Bytes CoursePass::record(u32 address, u32 length) const {
    // Summed in 64 bits so that an address near the top of the 32-bit range can't wrap and pass
    // the check. A work address of 0 is below the record and throws, so it ends as a counted
    // failure.
    const std::uint64_t end = std::uint64_t{address} + length;
    if (address < kCoursePassRecord || end > std::uint64_t{kCoursePassRecord} + kCoursePassRecordBytes)
        throw PcRaceUnmapped(address, length);
    return driving::Bytes(context_.effects_globals.g_780280.data() + (address - kCoursePassRecord), length);
}

u32 CoursePass::sprite_texture(u32 id) const {
    // For example, id 0x00030005 is texture 5 of bank 3.
    const u32 bank = id >> 16, index = id & 0xFFFF;
    if (bank >= kSpriteBankCount) return 0;
    const PcSpriteBank& b = native_sprite2d(context_).sprite_state.banks[bank];
    if (b.state != 2) return 0;
    if (index >= b.textures.size()) throw PcRaceUnmapped(0xFC00000u + 4u * index, 4);
    return b.textures[index];
}

// The inverse view takes camera-space coordinates back to world space before m projects them.
// Shadow and environment both write slot 5, so whichever begins last owns it.
void CoursePass::projection(const Matrix& m, const Matrix& bias) const {
    using namespace VLR_UNITY_ID;
    const Matrix inv = inverse(view_matrix(renderer_.globals));
    const Matrix r = driving::pc_d3dx_matrix_multiply(driving::pc_d3dx_matrix_multiply(inv, m), bias);
    render_set_matrix_410f90(flush_, r, 5);
}

void CoursePass::road_sprite_begin_40bf10(u32 b) {
    using namespace VLR_UNITY_ID;
    // Looked up before anything is changed: with no texture, stage 2 and the pass word stay as
    // they were.
    const u32 texture = sprite_texture(record(b + 112, 4).u32(0));
    if (texture == 0) return;
    Matrix view = view_matrix(renderer_.globals);
    Matrix sprite{};
    std::memcpy(sprite.data(), record(b + 48, 64).data, 64);
    driving::PcMatrixStack& stack = renderer_.matrix_stack;
    {
        StackGuard guard(stack);
        driving::pc_matrix_push_load(stack, driving::Bytes(view.data(), 64));
        driving::pc_matrix_multiply_current(stack, driving::Bytes(sprite.data(), 64));
        // Copied out because the product lives in the stack level that the pop below gives up.
        Matrix current{};
        std::memcpy(current.data(), stack.current().data, 64);
        // Inverting view and sprite together lets slot 4 carry generated camera-space positions
        // into the sprite's own space.
        render_set_matrix_410f90(flush_, inverse(current), 4);
        driving::pc_matrix_pop(stack);
    }
    PcRenderStageOps ops{&flush_};
    ops.sampler(2, kAddressU, kWrap);
    ops.sampler(2, kAddressV, kWrap);
    ops.sampler(2, kMagFilter, kLinear);
    ops.sampler(2, kMinFilter, kLinear);
    ops.sampler(2, kMipFilter, kPoint);
    ops.texture_matrix_411230(2, 2, kCameraSpacePosition);
    renderer_.device.set_texture(2, texture);
    ops.mode_40b800(2, 13);
    ops.alpha_default3(2);
    ops.bound(2, 1);
    renderer_.course_pass_words[0] = 1;
}

// Undoes stage 2 without checking whether the begin found a texture, so it doesn't rely on the
// begin having set anything.
void CoursePass::road_sprite_end_40c150() {
    PcRenderStageOps ops{&flush_};
    ops.bound(2, 0);
    ops.mode_40b800(2, 3);
    renderer_.device.set_texture(2, 0);
    ops.texture_matrix_411230(0, 2, 0);
    renderer_.course_pass_words[0] = -1;
}

void CoursePass::shadow_begin_40c1b0(u32 b) {
    using namespace VLR_UNITY_ID;
    Matrix light{};
    // These 64 bytes are what the shadow render stored at the same work address, light view times
    // light projection. That render has to come first for the shadow to match the current frame.
    std::memcpy(light.data(), record(b, 64).data, 64);
    projection(light, kShadowBias);
    PcRenderStageOps ops{&flush_};
    // One address mode serves all three axes: wrap when the shader switch byte is nonzero, border
    // otherwise.
    const u32 address = renderer_.globals.byte(kShaderSwitch) != 0 ? kWrap : kBorder;
    ops.sampler(3, kAddressU, address);
    ops.sampler(3, kAddressV, address);
    ops.sampler(3, kAddressW, address);
    ops.sampler(3, kMagFilter, kLinear);
    ops.sampler(3, kMinFilter, kLinear);
    ops.constants_40b4b0(0x80A0A0A0u, 3, 0x80A0A0A0u);
    renderer_.device.set_texture(3, 0);
    renderer_.course_pass_words[1] = 1;
    renderer_.globals.w(kShadowStageWord) = 3;
}

void CoursePass::shadow_end_40c4a0() {
    // The shadow uses stage 3 like the environment does, so the same cleanup serves both; only the
    // pass word is the shadow's own.
    environment_end_40c8d0();
    renderer_.course_pass_words[1] = -1;
}

bool CoursePass::environment(driving::Bytes& environment, driving::Bytes& course) const {
    // Both views are emptied first, so a caller never sees records from an earlier call when the
    // service is missing.
    environment = driving::Bytes();
    course = driving::Bytes();
    return renderer_.car_camera_views && renderer_.car_camera_views(environment, course);
}

void CoursePass::environment_begin_40c550(u32 b) {
    using namespace VLR_UNITY_ID;
    driving::Bytes env, course;
    // Checked before any state is set, so a missing environment record fails with the device
    // untouched. The course record isn't needed here.
    if (!environment(env, course) || env.size == 0) throw PcRaceUnmapped(kEnvironmentPointer, 4);
    Matrix m{};
    std::memcpy(m.data(), record(b + 64, 64).data, 64);
    projection(m, kEnvironmentBias);
    PcRenderStageOps ops{&flush_};
    ops.sampler(3, kAddressU, kBorder);
    ops.sampler(3, kAddressV, kBorder);
    ops.sampler(3, kAddressW, kBorder);
    ops.sampler(3, kMagFilter, kLinear);
    ops.sampler(3, kMinFilter, kLinear);
    ops.constants_40b4b0(0x80808080u, 3, 0x80808080u);
    ops.colour_40b710(3, 0x0C200B01u, 0xC00);
    ops.alpha_40b7b0(3, 0x1C301010u, 0xC0);
    ops.bound(3, 1);
    ops.texture_matrix_411230(0x103, 3, kCameraSpacePosition);
    // A value above zero at offset 712 of the environment record leaves the stage without a
    // texture; at zero or below, the sprite id at work + 128 is looked up.
    const u32 texture = env.f32(712) > 0.0f ? 0 : sprite_texture(record(b + 128, 4).u32(0));
    renderer_.device.set_texture(3, texture);
}

void CoursePass::shadow_render_begin_422820(u32 b) {
    using namespace VLR_UNITY_ID;
    using driving::X87;
    ModuleState& ms = module();
    // Set first so that each early return, and any throw before the try block, leaves it set. The
    // matching end then skips restoring state that was never saved.
    ms.shadow_skip = true;
    const bool ending = renderer_.frame_mode == kEndingMode;
    driving::Bytes env, course;
    // The ending takes its target from two robots and its angles from the table, so it alone can
    // do without an environment record.
    if (!ending && (!environment(env, course) || env.size == 0)) return;
    if (!ms.shadow_table_found) return;
    // A zero target would be refused by the device and end the run: set
    // nothing up, as for a missing table.
    PcRenderGlobals& g = renderer_.globals;
    const u32 target = g.w(kShadowTarget);
    if (target == 0) return;

    // Read before anything is saved, so that a missing matrix block leaves
    // no surface reference behind.
    const Matrix saved_view = view_matrix(g);
    const Matrix saved_projection = g.matrix(kProjectionMatrix);
    PcD3D9Device& device = renderer_.device;
    device.get_viewport(ms.saved_viewport.data());
    // Direct3D 9 adds a reference to each surface it returns here and on the next line.
    // shadow_render_end_422f20 releases both, so each begin that gets this far needs its end.
    ms.saved_target = device.get_render_target(0);
    ms.saved_depth = device.get_depth_stencil_surface();
    // View goes in before projection; the end pops them in the opposite order.
    renderer_.matrix_save.push(saved_view);
    renderer_.matrix_save.push(saved_projection);
    // From here a failure must still let the closing routine put the
    // target, the depth surface and the viewport back.
    try {
        device.set_render_target(0, target);
        device.set_depth_stencil_surface(g.w(kShadowDepth));
        // 7 clears colour, depth and stencil together, with depth set to the far value 1.0.
        device.clear(7, 0, 1.0f, 0);
        const u32 viewport[6] = {0, 0, 512, 512, 0x00000000u, 0x3F800000u};
        // Has to follow set_render_target, because Direct3D 9 resets the viewport to the whole
        // surface when target 0 changes. The last word, 0x3F800000, is 1.0f as bits.
        device.set_viewport(viewport);
        render_reset_states_408880(flush_, renderer_.frame_state.current_pass);

        const auto& t = ms.shadow_table;
        // The table holds two sets of six floats, at 0 for normal play and at 44 for the ending.
        const std::size_t set = ending ? 44 : 0;
        const float p0 = table_f32(t, set), p1 = table_f32(t, set + 4), p2 = table_f32(t, set + 8),
                    p3 = table_f32(t, set + 12), p4 = table_f32(t, set + 16), p5 = table_f32(t, set + 20);
        driving::CourseProbe target_point{};
        u32 ax = 0, ay = 0, az = 0;
        driving::PcMatrixStack& stack = renderer_.matrix_stack;
        if (ending) {
            driving::CourseProbe a{}, c{};
            const auto& pair = context_.race.robots.ending_pair;
            native_robot_bone_position_487be0(context_, pair[0], kRobotBone, stack, a);
            native_robot_bone_position_487be0(context_, pair[1], kRobotBone, stack, c);
            // Midpoint of the pair: x values of 2 and 6 give 4.
            target_point = {sx((X87(a.x) + X87(c.x)) * X87(0.5f)), sx((X87(a.y) + X87(c.y)) * X87(0.5f)),
                            sx((X87(a.z) + X87(c.z)) * X87(0.5f))};
            ax = table_u16(t, 80);
            ay = table_u16(t, 82);
            az = table_u16(t, 84);
        } else {
            target_point = {env.f32(20), env.f32(24), env.f32(28)};
            ax = env.u16(44);
            ay = env.u16(46);
            az = env.u16(48);
        }
        const auto& dir = renderer_.sun_lights.light_direction;
        const driving::CourseProbe d{dir[0], dir[1], dir[2]};
        // Light direction scaled by p1, which becomes the offset between the eye and the point it
        // looks at.
        const driving::CourseProbe o{sx(X87(p1) * X87(d.x)), sx(X87(p1) * X87(d.y)), sx(X87(p1) * X87(d.z))};

        StackGuard guard(stack);
        driving::pc_matrix_push_unit(stack);
        // Bottom gets p2 and top gets -p2, so the image is flipped vertically compared with the
        // usual order.
        driving::pc_d3dx_ortho_off_center_rh(stack.current(), -p3, p3, p2, -p2, p4, p5);

        const auto [elevation, heading] = driving::environment_angles_44a480(d);
        const float pd = sx(X87(elevation) * X87(57.2957763671875f));
        const float hd = sx(X87(heading) * X87(57.2957763671875f));
        // With the odd-turn step below, m becomes the distance in degrees to the nearest multiple
        // of 90. For 60, the remainder is 15 and the turn count 1, which is odd, so m is 45 - 15 =
        // 30; for 100, the remainder is 10, the count 2, and m stays 10.
        float m = std::fabs(static_cast<float>(std::fmod(static_cast<double>(pd), 45.0)));
        const double turns = std::trunc(static_cast<double>(sx(X87(std::fabs(pd)) * X87(0.02222222276031971))));
        if (std::fmod(turns, 2.0) != 0.0) m = sx(X87(45.0f) - X87(m));
        const float grown = sx(X87(1.0f) + X87(std::fabs(hd)) * X87(0.1f));
        // The constant is minus log10(2), so k is 1 - log10(1 + |hd| / 10). It is 1 at a heading
        // of 0, 0 at 90 degrees and negative beyond that.
        const float k =
            sx(X87(std::log2(static_cast<double>(grown))) * X87(-0.3010299956639812) + X87(1.0f));
        const float u = sx(X87(m) * X87(k));
        // True from 90 degrees up and from -90 up to 0, where the correction is subtracted. With k
        // at 1, 60 becomes 90 and 120 also becomes 90, while 30 becomes 60.
        const bool below = elevation >= 1.5707964f || (elevation >= -1.5707964f && elevation < 0.0f);
        float angle = below ? sx(X87(pd) - X87(u)) : sx(X87(pd) + X87(u));
        // The factor is 360 / 65536, as the angles are 16-bit turns: an ay of 16384 takes off 90
        // degrees.
        angle = sx(X87(angle) - X87(static_cast<float>(ay)) * X87(0.0054931640625f));
        g.putf(kShadowAngle, angle);

        driving::pc_matrix_rotate_z(stack, sx(X87(angle) * X87(0.01745329238474369)));
        Matrix projected{};
        std::memcpy(projected.data(), stack.current().data, 64);
        // The light's projection replaces the scene's in the globals until the end routine puts
        // the saved one back.
        g.put_matrix(kProjectionMatrix, projected);

        // Overwrites the level that held the projection, which is why it was copied out above.
        driving::pc_matrix_identity(stack);
        driving::pc_matrix_translate_vector(stack, target_point);
        driving::pc_matrix_push_unit(stack);
        // 2 pi / 65536, the same 16-bit turn in radians: 16384 gives about 1.5708.
        constexpr float kUnit = 9.58738019107841e-05f;
        driving::pc_matrix_rotate_y(stack, sx(X87(static_cast<float>(ay)) * X87(kUnit)));
        driving::pc_matrix_rotate_x(stack, sx(X87(static_cast<float>(ax)) * X87(kUnit)));
        driving::pc_matrix_rotate_z(stack, sx(X87(static_cast<float>(az)) * X87(kUnit)));
        // Rotated on a fresh unit level, so reach is a pure offset without the target's
        // translation; the translation is added by hand below.
        const driving::CourseProbe reach = driving::pc_matrix_vector(stack, {0.0f, 0.0f, p0});
        driving::pc_matrix_pop(stack);
        const driving::PcVec3 focus = {sx(X87(target_point.x) + X87(reach.x)), sx(X87(target_point.y) + X87(reach.y)),
                                       sx(X87(target_point.z) + X87(reach.z))};
        // With a target of (10, 0, 0), zero angles, p0 = 5, p1 = 100 and light (0.6, -0.8, 0), the
        // focus is (10, 0, 5) and the eye (-50, 80, 5).
        const driving::PcVec3 eye = {sx(X87(focus[0]) - X87(o.x)), sx(X87(focus[1]) - X87(o.y)),
                                     sx(X87(focus[2]) - X87(o.z))};
        Matrix view{};
        driving::pc_d3dx_look_at_rh(driving::Bytes(view.data(), 64), eye, focus, {0.0f, 1.0f, 0.0f});
        render_set_matrix_410f90(flush_, view, 0);
        // With no work address there is no place for the light matrix, but the render itself is
        // still set up.
        if (b != 0) {
            const Matrix light = driving::pc_d3dx_matrix_multiply(view, projected);
            std::memcpy(record(b, 64).data, light.data(), 64);
        }
        driving::pc_matrix_pop(stack);
        // With colour writes off, the draws that follow fill only depth and stencil.
        state_if_different(device, kRsColourWrite, 0);
        state_if_different(device, kRsCullMode, 2);
    } catch (...) {
        // The device has been changed by now, so the end must run in full even though this begin
        // failed.
        ms.shadow_skip = false;
        throw;
    }
    ms.shadow_skip = false;
}

void CoursePass::shadow_render_end_422f20() {
    using namespace VLR_UNITY_ID;
    ModuleState& ms = module();
    PcD3D9Device& device = renderer_.device;
    // 15 enables all four colour channels again.
    state_if_different(device, kRsColourWrite, 15);
    device.set_render_target(0, ms.saved_target);
    device.set_depth_stencil_surface(ms.saved_depth);
    // Released only after the device has been given the surfaces back, then zeroed so the handles
    // aren't used again.
    device.release(ms.saved_target);
    device.release(ms.saved_depth);
    ms.saved_target = 0;
    ms.saved_depth = 0;
    // Comes after the target for the same reason as in the begin: setting target 0 resets the
    // viewport.
    device.set_viewport(ms.saved_viewport.data());
    Matrix m{};
    // The projection was pushed last and comes out first. If nothing was saved, both matrices are
    // left alone.
    if (renderer_.matrix_save.pop(m)) {
        renderer_.globals.put_matrix(kProjectionMatrix, m);
        if (renderer_.matrix_save.pop(m)) render_set_matrix_410f90(flush_, m, 0);
    }
    render_reset_states_408880(flush_, renderer_.frame_state.current_pass);
}

void CoursePass::environment_end_40c8d0() {
    PcRenderStageOps ops{&flush_};
    ops.mode_40b800(3, 3);
    ops.alpha_default3(3);
    ops.bound(3, 0);
    renderer_.device.set_texture(3, 0);
    ops.texture_matrix_411230(0, 3, 0);
}

// One routine; its failures are counted and kept, never passed on.
static void run_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer, u32 routine, u32 work, u32 query) {
    using namespace VLR_UNITY_ID;
    try {
        // Built inside the try, so a throw while setting up is counted like one from the routine
        // itself.
        CoursePass pass(context, renderer);
        StackGuard guard(renderer.matrix_stack);
        switch (routine) {
        case kRoadSpriteBegin: pass.road_sprite_begin_40bf10(work); break;
        case kRoadSpriteEnd: pass.road_sprite_end_40c150(); break;
        case kShadowBegin: pass.shadow_begin_40c1b0(work); break;
        case kShadowEnd: pass.shadow_end_40c4a0(); break;
        case kEnvironmentBegin: pass.environment_begin_40c550(work); break;
        case kEnvironmentEnd: pass.environment_end_40c8d0(); break;
        case kShadowRenderBegin: pass.shadow_render_begin_422820(work); break;
        case kShadowRenderEnd: pass.shadow_render_end_422f20(); break;
        case kSun: sun_flare_40cbc0(pass, work, query); break;
        default: break;
        }
    } catch (const PcRaceUnmapped& e) {
        char text[96];
        std::snprintf(text, sizeof text, "course pass %08X: unmapped PC address %08X", routine, e.address);
        fail(routine, text);
    } catch (const std::exception& e) {
        char text[32];
        std::snprintf(text, sizeof text, "course pass %08X: ", routine);
        fail(routine, std::string(text) + e.what());
    }
}

// False means the routine wasn't handled here, either because it isn't a course leaf or because
// VLR_NOCOURSE is set. True means it was taken on, even if it failed; the outcome is in the stats.
bool native_course_pass_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer, u32 routine, u32 work) {
    using namespace VLR_UNITY_ID;
    if (!is_course_leaf(routine)) return false;
    ModuleState& m = module();
    if (switch_set(m.nocourse, "VLR_NOCOURSE")) return false;
    find_shadow_table();
    // The query is created on the first call for a device and reused until the device changes or
    // the module is reset.
    if (m.device != &renderer.device) {
        m.device = &renderer.device;
        m.occlusion_query = renderer.device.create_occlusion_query();
    }

    // The shadow render's end after a begin that set nothing up only clears
    // the flag.
    if (routine == kShadowRenderEnd && m.shadow_skip)
        m.shadow_skip = false;
    else
        run_leaf(context, renderer, routine, work, m.occlusion_query);

    NativeCoursePassStats& stats = native_course_pass_stats();
    ++stats.runs;
    // Logs runs 1 to 11, then 221, 441 and so on. A shadow end that only cleared the flag counts
    // as a run too.
    if (debug_on() && (stats.runs <= 11 || stats.runs % 220 == 1))
        std::fprintf(stderr, "[course] runs %u native pc %08x flags %08x\n", stats.runs, routine,
                     native_course_pass_flags(context));
    return true;
}

}  // namespace velora::platform
