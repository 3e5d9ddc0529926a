/*
 * Draws the sun, its glow and its lens flare for one course pass. The light direction, corrected
 * by a table per stage layout, gives an offset from the camera; the resulting point is projected,
 * and its place on the screen sets the fade. An occlusion query counts the visible pixels of a
 * small hidden shape, and its result dims the draws of a later pass, since it is read before the
 * next query is issued. The table, the last pixel count and the pending occlusion request live in
 * one shared SunFlareState. Each matrix push must meet its pop, because every helper works on the
 * renderer's current matrix.
 */
#include "race_core/sun_flare.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_runtime.h"
#include "race_core/course_passes.h"
#include "race_core/race_core_local.h"
#include "render/pc_car_reflection.h"
#include "render/pc_flush.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/scene_owner_tables.h"
#include "vehicle/camera.h"
#include "vehicle/course_environment.h"
#include "vehicle/environment_direction.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using driving::CourseProbe;
using driving::X87;
using Matrix = std::array<float, 16>;
namespace VLR_UNITY_ID {

constexpr u32 kSunBank = 87;
using race_core_local::kEpsilon;
constexpr u32 kLayouts = 66;

// Render states.
using race_core_local::kRsColourWrite;
constexpr u32 kRsDepthTest = 7, kRsDepthWrite = 14, kRsAlphaTest = 15;
// Render globals.
constexpr u32 kSunVisibility = 0x95AEF8;
constexpr u32 kAspectDivisor = 0x740C98;
constexpr u32 kStageRecord = 0x7D3188;
// The course-environment record's fields.
constexpr std::size_t kFieldOfView = 160, kScaleX = 176, kScaleY = 180, kCameraA = 212, kEye = 248, kLookAt = 260,
                      kView = 320, kOverlay = 448, kVariant = 842, kNextVariant = 843, kElevationFactor = 856,
                      kElevationCompare = 860, kVariantBlend = 868, kCameraB = 936;
// The AUTOSCENE slot and the word of its work the camera blends with.
constexpr u32 kAutosceneSlot = 6;
constexpr std::size_t kAutosceneWord = 28;

// Rounds an extended-precision value to float. Where this happens inside an expression decides the
// low bits of the result, so the nested calls below must not be merged or regrouped.
float st(X87 v) { return v.stored(); }

struct Offset {
    float elevation = 0.0f;
    float heading = 0.0f;
};

// Layouts above 65 have no entry: they take no offset.
Offset table_offset(u32 layout, u32 variant) {
    if (layout >= kLayouts) return {};
    const SunFlareState& s = sun_flare_state();
    const driving::Bytes t(const_cast<std::uint8_t*>(s.offsets.data()), s.offsets.size());
    // Each layout has two pairs of floats, elevation then heading. Layout 20 with variant 1 reads
    // at 320 + 8 = 328.
    const std::size_t at = 16 * std::size_t{layout} + 8 * std::size_t{variant};
    return {t.f32(at), t.f32(at + 4)};
}

// A plain weighted sum; the callers pass weights that add up to 1.
Offset blend(Offset a, float wa, Offset b, float wb) {
    return {st(X87(a.elevation) * X87(wa) + X87(b.elevation) * X87(wb)),
            st(X87(a.heading) * X87(wa) + X87(b.heading) * X87(wb))};
}

CourseProbe probe(driving::Bytes v, std::size_t at) { return {v.f32(at), v.f32(at + 4), v.f32(at + 8)}; }
CourseProbe minus(CourseProbe a, CourseProbe b) {
    return {st(X87(a.x) - X87(b.x)), st(X87(a.y) - X87(b.y)), st(X87(a.z) - X87(b.z))};
}
float stored_dot(CourseProbe a, CourseProbe b) { return st((X87(a.x) * X87(b.x) + X87(a.y) * X87(b.y)) + X87(a.z) * X87(b.z)); }
// Compares a with b and holds when they differ by at most kEpsilon; neither needs to be near zero
// itself.
bool near_zero(float a, float b) { return std::fabs(st(X87(a) - X87(b))) <= kEpsilon; }

Matrix matrix_at(driving::Bytes v, std::size_t at) {
    Matrix m{};
    const driving::Bytes s = v.sub(at, 64);
    std::memcpy(m.data(), s.data, 64);
    return m;
}

// The race manager's answer, refused calls raising the sun's own text.
u32 manager(NativeRuntimeContext& context, u32 routine, u32 argument) {
    u32 out = 0;
    if (native_race_manager_call(context, routine, &argument, 1, out, true) == 0)
        throw std::runtime_error("sun pass: race manager accessor");
    return out;
}

u32 stage_layout(NativeRuntimeContext& context, u32 key) { return manager(context, 0x44DC50, key); }

// Fills the offset table once per state. The flag is set before the file is looked for, so a
// missing file is not tried again and the offsets keep their previous contents.
void load_offsets(NativeRuntimeContext& context) {
    SunFlareState& s = sun_flare_state();
    if (s.table_loaded) return;
    s.table_loaded = true;
    if (RetailAssetStore* store = scene_retail_store(context)) {
        std::string error;
        if (const std::vector<std::uint8_t>* file =
                retail_asset_guest_path(*store, "\\common\\lens_flare_offset.bin", false, error)) {
            // A shorter file fills only the start of the table, and a longer one is cut at the
            // table's size.
            const std::size_t n = file->size() < kFlareOffsetBytes ? file->size() : kFlareOffsetBytes;
            std::memcpy(s.offsets.data(), file->data(), n);
        }
    }
    // Layouts 0 to 14 serve again as 30 to 44.
    std::memcpy(s.offsets.data() + 480, s.offsets.data(), 240);
}

// Step 5: the sun offset, from the light direction with the stage's
// correction.
void sun_offset(CoursePass& pass, driving::Bytes env, driving::Bytes course, u32 layout) {
    PcSceneRenderer& r = pass.renderer();
    PcSceneSunLights& lights = r.sun_lights;
    SunFlareState& s = sun_flare_state();
    bool keep = near_zero(course.f32(kElevationFactor), course.f32(kElevationCompare));
    for (int i = 0; i < 3; ++i) {
        keep = keep && near_zero(lights.light_vector[i], s.remembered_light[i]);
        // An offset with any component beyond kEpsilon is worked out again on each pass. That
        // matters because layout, variant and transition can move the sun while the light vector
        // stays the same, and none of them is compared here.
        keep = keep && std::fabs(lights.sun_offset[i]) <= kEpsilon;
    }
    if (keep) return;

    const auto& d = lights.light_direction;
    auto [elevation, heading] = driving::environment_angles_44a480({d[0], d[1], d[2]});
    // Low layouts scale the elevation and leave the heading alone; the others add table offsets to
    // both angles and ignore the factor.
    if (layout < 15) {
        elevation = st(X87(elevation) * X87(course.f32(kElevationFactor)));
    } else {
        const std::int8_t variant = static_cast<std::int8_t>(course.sub(kVariant, 1).data[0]);
        const std::int8_t next_variant = static_cast<std::int8_t>(course.sub(kNextVariant, 1).data[0]);
        // The bytes are signed, so variants below 2, negative ones included, read the second pair
        // of the layout and the rest read the first.
        const u32 v = variant < 2 ? 1 : 0;
        Offset o = table_offset(layout, v);
        if (env.u32(92) != 0) {
            PcRaceMemory& m = native_race_area_memory(pass.context(), &r, false);
            const u32 record = m.u32(kStageRecord);
            // Without a stage record the next layout is looked up with key 15.
            const u32 next = stage_layout(pass.context(), record != 0 ? m.u32(record + 4) : 15u);
            const Offset o2 = table_offset(next, v);
            const u32 kind = r.transition.kind;
            if (kind <= 1) {
                // Remembers that a transition was seen starting. Kinds above 2 switch to the next
                // layout's offset only if this was set, and it is cleared once the word at 92 is
                // 0.
                s.transition = true;
            } else if (kind == 2) {
                // At frame 15 of 60, f is 0.25: a quarter of this layout's offset and three
                // quarters of the next one's.
                const float f = st(X87(static_cast<float>(r.transition.frame)) / X87(r.transition.length));
                o = blend(o, f, o2, st(X87(1.0f) - X87(f)));
            } else if (s.transition) {
                o = o2;
            }
        } else {
            s.transition = false;
        }
        const float w = course.f32(kVariantBlend);
        const bool next_first = next_variant < 2;
        // Blends only when the two variants read different pairs; otherwise both ends would be the
        // same entry.
        if (w > 0.0f && (v == 1) != next_first)
            o = blend(o, st(X87(1.0f) - X87(w)), table_offset(layout, next_first ? 1 : 0), w);
        elevation = st(X87(elevation) + X87(o.elevation));
        heading = st(X87(heading) + X87(o.heading));
    }
    const CourseProbe dir = driving::environment_direction_44a430(elevation, heading, r.matrix_stack);
    const X87 distance(lights.sun_distance);
    lights.sun_offset = {-st(X87(dir.x) * distance), -st(X87(dir.y) * distance), -st(X87(dir.z) * distance)};
    // Stored last, so the next pass compares its light vector with the one this offset was made
    // from.
    s.remembered_light = lights.light_vector;
}

// The event's work word is read only when the low two bits of the slot's flags equal 2 and the
// work exists; otherwise mode is 0. A missing event state counts as flags 0.
float camera_weight(const PcSceneRenderer& r) {
    driving::PcCameraBlend b;
    b.fixed = r.camera_override;
    b.state = r.event_state != nullptr ? r.event_state->slots[kAutosceneSlot].flags : 0;
    b.mode = (b.state & 3) == 2 && r.autoscene_work != nullptr
                 ? driving::Bytes::load32(r.autoscene_work + kAutosceneWord)
                 : 0;
    b.weight = 1.0f;
    return driving::camera_blend_4493e0(b);
}

// Runs once before the sun is drawn, with flare_ambient, and once after, with ambient_after; the
// sun's own light is added again both times.
void lights_from(PcFlushContext& flush, const std::array<float, 3>& ambient, PcSceneSunLights& lights) {
    render_light_ambient_410710(flush, {ambient[0], ambient[1], ambient[2], 1.0f});
    render_lights_reset_410740(flush);
    render_light_add_4107a0(flush, driving::Bytes(lights.sun_light.data(), lights.sun_light.size()));
}

// Step 11.6: the share of the sun the last query found visible.
float visibility(PcSceneRenderer& r, u32 query) {
    SunFlareState& s = sun_flare_state();
    u32 count = s.visible_pixels;
    u32 value = 0;
    // A return of 0 means the result has arrived. With no query, or one still pending, the last
    // count is used again, so the sun does not flicker while the device is busy.
    if (query != 0 && r.device.query_get_data(query, value) == 0) {
        count = value;
        s.visible_pixels = value;
    }
    float ratio = st(X87(static_cast<double>(count)) / X87(static_cast<double>(s.reference_pixels)));
    r.globals.putf(kSunVisibility, ratio);
    // The share is held at 0.22, and a larger one raises the reference count so that later ratios
    // fall. The first time over the limit only clears first_frame.
    if (ratio > 0.22f) {
        if (s.first_frame) {
            s.first_frame = false;
        } else {
            const double grown = std::trunc(static_cast<double>(st((X87(ratio) - X87(0.22f)) * X87(5000.0f))));
            // A ratio of 0.3 gives about 0.08 * 5000 = 400, which is raised to the smallest step,
            // 500; the largest step, 10000, is reached at 2.22.
            const double step = grown < 500.0 ? 500.0 : grown > 10000.0 ? 10000.0 : grown;
            s.reference_pixels += static_cast<u32>(step);
        }
        r.globals.putf(kSunVisibility, 0.22f);
    }  // a ratio of two pixel counts is never below 0
    return r.globals.f(kSunVisibility);
}

struct FlareElement {
    u32 id;
    float position, scale;
    bool glow;  // drawn with the glow's alpha
};
// Positions are factors along the flare axis, on both sides of its origin, and are multiplied by
// spread when drawn; scales are multiplied by element.
constexpr FlareElement kFlare[] = {
    {0x57000E, -1.7f, 0.18f, false}, {0x570003, -0.52f, 0.15f, false}, {0x570004, -0.47f, 0.15f, false},
    {0x570005, -0.15f, 0.15f, false}, {0x570007, 0.12f, 0.1f, true},    {0x570008, 0.16f, 0.09f, false},
    {0x57000A, 0.17f, 0.06f, false},  {0x570009, 0.18f, 0.11f, false},  {0x57000B, 0.21f, 0.12f, false},
    {0x57000C, 0.27f, 0.05f, false},  {0x57000D, 0.3f, 0.03f, false},
};

}  // namespace VLR_UNITY_ID
}  // namespace

// Full strength is 0.99 within 100 units of the centre. Beyond that kX, 1/370, brings the
// horizontal fade to 0 at 470, so sx 285 gives 0.5.
float sun_screen_fade(float sx, float sy) {
    using namespace VLR_UNITY_ID;
    constexpr float kX = 0.0027027027681469917f, kY = 0.0029411765281111f;
    float fx = 0.99f;
    if (sx < -100.0f) fx = st((X87(sx) + X87(470.0f)) * X87(kX));
    else if (sx > 100.0f) fx = st((X87(470.0f) - X87(sx)) * X87(kX));
    // Multiplies the horizontal fade by (520 - |sy|) / 340. The factor is 1 at 180 and about 0.24
    // at 440, the caller's limit; nearer the centre it passes 1, as with sy 120, where 0.99
    // becomes about 1.16.
    if (sy < -100.0f) fx = st(((X87(sy) + X87(520.0f)) * X87(fx)) * X87(kY));
    else if (sy > 100.0f) fx = st(((X87(520.0f) - X87(sy)) * X87(fx)) * X87(kY));
    return fx;
}

// Strength of the large last flare, from the screen fade fx and the cosine c between the view and
// the sun. Three layouts use the capped fade alone. Elsewhere the fade counts up to 0.4, and
// looking closely at the sun adds a lift.
float sun_flare_weight(u32 layout, float fx, float c) {
    using namespace VLR_UNITY_ID;
    constexpr float kCap = 0.9990000128746033f;
    auto cap = [](float v) { return v < kCap ? v : kCap; };
    if (layout == 20 || layout == 25 || layout == 26) return cap(fx);
    // The lift is 0 at a cosine of 0.92 and 0.544 at 1. With c at 0.97 it is 0.34, so fx 0.8 gives
    // 0.74 and fx 0.2 gives 0.54.
    const float lift = st((X87(c) - X87(0.92f)) * X87(6.8f));
    if (!(fx >= 0.4f)) {
        // A fade of exactly 0 gets no lift, so a fully faded sun stays dark.
        if (fx != 0.0f && c > 0.92f) return cap(st(X87(fx) + X87(lift)));
        return cap(fx);
    }
    return c > 0.92f ? cap(st(X87(0.4f) + X87(lift))) : 0.4f;
}

// One instance is created on first use and shared by every pass in the process.
SunFlareState& sun_flare_state() {
    static SunFlareState state;
    return state;
}

// Clears table_loaded with the rest, so the next pass reads the offset file again.
void sun_flare_reset_for_tests() { sun_flare_state() = SunFlareState{}; }

Sun::Sun(CoursePass& pass, driving::Bytes course, float intensity, u32 query)
    : pass_(pass), course_(course), intensity_(intensity), query_(query) {}

std::int16_t Sun::i16(u32 address) const { return pass_.record(address, 2).i16(0); }
void Sun::put16(u32 address, std::int16_t value) const {
    const driving::Bytes b = pass_.record(address, 2);
    const auto u = static_cast<std::uint16_t>(value);
    b.data[0] = static_cast<std::uint8_t>(u);
    b.data[1] = static_cast<std::uint8_t>(u >> 8);
}
driving::Bytes Sun::object(u32 address, u32 length) const { return pass_.record(address, length); }

// Only the last word varies: 2 before the glow and the sun, 4 before the flare elements.
// render_pass_defaults_404540 is called once the flare is drawn.
void Sun::pass_record(u32 v) const {
    PcRenderGlobals& g = pass_.renderer().globals;
    g.w(0x897D48) = 1;
    g.w(0x897D58) = 0;
    g.w(0x897D5C) = 7;
    g.w(0x897D4C) = 1;
    g.w(0x897D50) = 0;
    g.w(0x897D54) = v;
}

// Multiplies onto the current matrix, so the change stays until the caller pops.
void Sun::scale(float f) const {
    Matrix m{};
    driving::pc_d3dx_matrix_scaling(driving::Bytes(m.data(), 64), f, f, f);
    driving::pc_matrix_multiply_current(pass_.renderer().matrix_stack, driving::Bytes(m.data(), 64));
}

// Turns the depth test off and keeps its old value in the sprite work. There is room for one value
// only, so saves must not nest: a second save before the restore would record 0 and lose the
// original.
void Sun::z_save_406810() const {
    using namespace VLR_UNITY_ID;
    PcD3D9Device& device = pass_.renderer().device;
    PcSprite2dFlushWork& work = native_sprite2d(pass_.context()).sprite_state.flush_work;
    const u32 v = device.get_render_state(kRsDepthTest);
    work.saved_depth_test = v;
    if (v != 0) device.set_render_state(kRsDepthTest, 0);
    work.depth_saved = 1;
}

void Sun::z_restore_406870() const {
    using namespace VLR_UNITY_ID;
    PcD3D9Device& device = pass_.renderer().device;
    PcSprite2dFlushWork& work = native_sprite2d(pass_.context()).sprite_state.flush_work;
    if (device.get_render_state(kRsDepthTest) != work.saved_depth_test)
        device.set_render_state(kRsDepthTest, work.saved_depth_test);
    work.depth_saved = 0;
}

// The bank must be present before its objects are drawn; a failed load throws. The alpha travels
// as the raw bits of the float, not as a converted number.
void Sun::draw(u32 id, float alpha) const {
    using namespace VLR_UNITY_ID;
    if (!native_race_bank_ensure(pass_.context(), pass_.renderer(), kSunBank))
        throw std::runtime_error("sun pass: 4056D0 bank not loaded");
    render_object_override_4056d0(*pass_.renderer().render_context, id, std::bit_cast<u32>(alpha), 0, -1);
}

void Sun::draw_40c980(u32 id, float x) const { using namespace VLR_UNITY_ID; draw(id, st(X87(x) * X87(intensity_))); }

// Places one element at a distance along the current matrix's z axis, which the caller has turned
// onto the flare axis. Only the position takes part in that turn: the point goes through the view
// matrix and the element is then drawn from a fresh overlay matrix, so it is not rotated with the
// axis.
void Sun::flare_40c9a0(u32 id, float position, float size, float alpha) const {
    using namespace VLR_UNITY_ID;
    driving::PcMatrixStack& stack = pass_.renderer().matrix_stack;
    driving::pc_matrix_push(stack);
    driving::pc_matrix_translate_vector(stack, {0.0f, 0.0f, position});
    const CourseProbe q = driving::pc_matrix_point(stack, {0.0f, 0.0f, 0.0f});
    driving::pc_matrix_load(stack, course_.sub(kView, 64));
    const CourseProbe seen = driving::pc_matrix_point(stack, q);
    driving::pc_matrix_load(stack, course_.sub(kOverlay, 64));
    driving::pc_matrix_translate_vector(stack, seen);
    Matrix m{};
    driving::pc_d3dx_matrix_scaling(driving::Bytes(m.data(), 64), size, size, 1.0f);
    driving::pc_matrix_multiply_current(stack, driving::Bytes(m.data(), 64));
    draw(id, st(X87(alpha) * X87(intensity_)));
    // Brings back the aligned matrix, which the next element starts from.
    driving::pc_matrix_pop(stack);
}

// Draws the stored shape without colour or depth writes, so that the query counts its visible
// pixels and the picture does not change. Without a pending request it does nothing.
void Sun::occlusion_411420() const {
    using namespace VLR_UNITY_ID;
    SunFlareState& s = sun_flare_state();
    if (s.occlusion_count == 0) return;
    PcSceneRenderer& r = pass_.renderer();
    PcD3D9Device& device = r.device;
    const u32 states[4] = {kRsDepthTest, kRsDepthWrite, kRsAlphaTest, kRsColourWrite};
    // Depth test on, then depth write, alpha test and colour write off, in the order of states
    // above.
    const u32 values[4] = {1, 0, 0, 0};
    u32 saved[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = device.get_render_state(states[i]);
        device.set_render_state(states[i], values[i]);
    }
    driving::PcMatrixStack& stack = r.matrix_stack;
    Matrix current{};
    std::memcpy(current.data(), stack.current().data, 64);
    render_set_matrix_410f90(pass_.flush(), current, 6);
    driving::pc_matrix_push(stack);
    driving::pc_matrix_load(stack, driving::Bytes(s.occlusion_matrix.data(), 64));
    u32 previous = 0;
    // A new query starts only when the previous one has finished. The value read here is dropped,
    // since visibility() has already taken it; if it is not ready, this pass draws no shape.
    if (query_ != 0 && device.query_get_data(query_, previous) == 0) {
        // In Direct3D 9, 2 begins the query and 1 ends it, so the object must be drawn between the
        // two calls.
        device.query_issue(query_, 2);
        PcPmtResources* resources = nullptr;
        if (native_race_bank_ensure(pass_.context(), r, kSunBank)) resources = r.banks.resources(kSunBank);
        if (resources == nullptr) throw std::runtime_error("sun pass: 448810 bank not loaded");
        if (pmt_object_draw_4116f0(pass_.flush(), *resources, s.occlusion_object & 0xFFFF, stack))
            device.set_pixel_shader(0);
        device.query_issue(query_, 1);
    }
    driving::pc_matrix_pop(stack);
    // Cleared even when no query was issued, so the next pass can record a fresh matrix.
    s.occlusion_count = 0;
    for (int i = 0; i < 4; ++i)
        if (device.get_render_state(states[i]) != saved[i]) device.set_render_state(states[i], saved[i]);
}

// Runs one pass for the sun record at the address sun: the float at +12 is the intensity, +16 a
// blink counter and +18 a second countdown. A missing course environment throws.
void sun_flare_40cbc0(CoursePass& pass, u32 sun, u32 query) {
    using namespace VLR_UNITY_ID;
    NativeRuntimeContext& context = pass.context();
    PcSceneRenderer& r = pass.renderer();
    PcFlushContext& flush = pass.flush();
    driving::PcMatrixStack& stack = r.matrix_stack;
    SunFlareState& s = sun_flare_state();

    driving::Bytes env, course;
    if (!pass.environment(env, course)) throw PcRaceUnmapped(kCourseEnvironmentPointer, 4);
    load_offsets(context);
    const u32 layout = stage_layout(context, manager(context, 0x450380, 8));
    const float intensity = pass.record(sun + 12, 4).f32(0);
    const Sun view(pass, course, intensity, query);

    sun_offset(pass, env, course, layout);

    // Step 6: where the sun stands.
    const float l = camera_weight(r);
    const CourseProbe a = probe(course, kCameraA), b = probe(course, kCameraB);
    const auto& off = r.sun_lights.sun_offset;
    // Weights l and 1 - l mix the two camera points; the sun's offset is then added, so the sun
    // moves with the camera and gets no nearer.
    const X87 wa(l), wb(st(X87(1.0f) - X87(l)));
    const CourseProbe sun_at = {st(X87(st(X87(st(wa * X87(a.x))) + X87(st(wb * X87(b.x))))) + X87(off[0])),
                                st(X87(st(X87(st(wa * X87(a.y))) + X87(st(wb * X87(b.y))))) + X87(off[1])),
                                st(X87(st(X87(st(wa * X87(a.z))) + X87(st(wb * X87(b.z))))) + X87(off[2]))};
    // Converts the field of view from radians to degrees, then takes 0.0013 of it: 50 degrees
    // gives 0.065.
    const float size = st(X87(st(X87(st(X87(course.f32(kFieldOfView)) * X87(57.2957763671875f))) * X87(0.01f))) *
                          X87(0.13f));

    driving::pc_matrix_push_load(stack, course.sub(kView, 64));
    const driving::PcVec3 v = driving::pc_d3dx_vec3_transform_coord({sun_at.x, sun_at.y, sun_at.z},
                                                                     matrix_at(course, kView));
    const bool paused = r.transition.paused != 0;
    // This countdown runs even with the sun out of view and stops only during a pause.
    if (view.i16(sun + 18) > 0 && !paused) view.put16(sun + 18, static_cast<std::int16_t>(view.i16(sun + 18) - 1));

    // Negative z lies in front of the camera. With the sun behind it nothing is drawn, and the
    // blink counter keeps its value.
    if (v[2] < 0.0f) {
        driving::pc_matrix_push_load(stack, course.sub(kView, 64));
        const CourseProbe p = driving::pc_matrix_point(stack, sun_at);
        float sx = 0.0f, sy = 0.0f;
        // Too close to the camera plane the division is skipped and the sun counts as centred.
        if (!(std::fabs(p.z) < kEpsilon)) {
            const X87 w = X87(1.0f) / X87(st(-X87(p.z)));
            sx = st(X87(p.x) * X87(st(w * X87(course.f32(kScaleX)))));
            sy = st(X87(p.y) * X87(st(w * X87(course.f32(kScaleY)))));
        }
        driving::pc_matrix_pop(stack);
        sy = st(X87(sy) / X87(r.globals.f(kAspectDivisor)));

        if (std::fabs(sx) < 470.0f && std::fabs(sy) < 440.0f) {
            lights_from(flush, r.sun_lights.flare_ambient, r.sun_lights);
            const CourseProbe eye = probe(course, kEye);
            const CourseProbe d1 = minus(probe(course, kLookAt), eye), d2 = minus(sun_at, eye);
            const float fx = sun_screen_fade(sx, sy);

            float g = fx, gs = 0.6499999761581421f;
            const std::int16_t blink = view.i16(sun + 16);
            // The counter drops first and its new value decides: odd hides, even shows. A counter
            // of 4 therefore gives hidden, shown, hidden, shown and then stops. During a pause it
            // keeps its value, and with it the current state.
            if (blink >= 1) {
                std::int16_t counter = blink;
                if (!paused) {
                    counter = static_cast<std::int16_t>(counter - 1);
                    view.put16(sun + 16, counter);
                }
                // Zero g hides the centre glow and the row of elements; the sun itself and the
                // last large flare do not use g.
                if ((static_cast<std::uint8_t>(counter) & 1) != 0) g = gs = 0.0f;
                else gs = 0.65f;
            }
            const float gw = st(X87(gs) * X87(g));
            const float c = stored_dot(driving::pc_normalize_vector_40ef00(d1), driving::pc_normalize_vector_40ef00(d2));
            // Must come before occlusion_411420, which may issue the query anew.
            const float seen = visibility(r, query);

            const X87 rz = X87(1.0f) / X87(v[2]);
            // Perspective division onto the plane z = -1: v of (2, 1, -10) gives (0.2, 0.1, -1).
            // The axis is then (-0.2, -0.1, 0.8), pointing to the opposite side of the screen
            // centre.
            const CourseProbe projected = {-st(rz * X87(v[0])), -st(rz * X87(v[1])), -1.0f};
            const CourseProbe axis = {-projected.x, -projected.y, 0.8f};

            driving::pc_matrix_push_load(stack, course.sub(kOverlay, 64));
            if (size > 0.0f) {
                view.pass_record(2);
                driving::pc_matrix_push(stack);
                driving::pc_matrix_translate_vector(stack, projected);
                // The glow shrinks as well as fades when less of the sun is visible.
                view.scale(st(X87(seen) * X87(0.1f)));
                view.z_save_406810();
                view.draw_40c980(0x570002, seen);
                view.z_restore_406870();
                driving::pc_matrix_pop(stack);
                r.render_context->immediate = 0;
                driving::pc_matrix_push(stack);
                // Position and scale both grow with d, so the sun keeps its place and apparent
                // size at either distance. With size 0.065 the scale is 162.5 at 2500 and 84.5 at
                // 1300.
                const float d = layout == 23 ? 1300.0f : 2500.0f;
                driving::pc_matrix_translate_vector(
                    stack, {st(X87(d) * X87(projected.x)), st(X87(d) * X87(projected.y)), -d});
                view.scale(st(X87(d) * X87(size)));
                driving::pc_matrix_push(stack);
                view.scale(0.25f);
                // The query measures a copy at a quarter of the scale, in the middle of the sun.
                // The pop below restores the full scale before the visible objects are drawn.
                if (s.occlusion_count == 0) {
                    s.occlusion_object = 0x570010;
                    std::memcpy(s.occlusion_matrix.data(), stack.current().data, 64);
                    s.occlusion_count = 1;
                }
                driving::pc_matrix_pop(stack);
                view.occlusion_411420();
                view.draw_40c980(0x570010, 1.0f);
                view.draw_40c980(0x57000F, 1.0f);
                driving::pc_matrix_pop(stack);
                // Flushed here so that the sun's draws come before the depth test is turned off
                // and the pass record changes for the flare.
                render_queue_flush_4052c0(flush, *r.render_context);
            }
            view.z_save_406810();
            view.pass_record(4);
            driving::pc_matrix_translate_vector(stack, {0.0f, 0.0f, -0.2f});
            driving::pc_matrix_push(stack);
            view.scale(st(X87(g) * X87(0.1f)));
            view.draw(0x570006, st(X87(st(X87(g) * X87(seen))) * X87(intensity)));
            driving::pc_matrix_pop(stack);

            // Turns z onto the flare axis in two steps, first the heading with y left out, then
            // the height against the flat length. The rotations by 90 and 270 degrees around the
            // second step make one full turn together.
            car_reflection_align_40a6d0(stack, driving::pc_normalize_vector_40ef00({axis.x, 0.0f, axis.z}),
                                        {0.0f, 0.0f, 1.0f});
            driving::pc_matrix_rotate_z(stack, 1.5707964f);
            const float flat = st(driving::x87_sqrt(X87(axis.x) * X87(axis.x) + X87(axis.z) * X87(axis.z)));
            car_reflection_align_40a6d0(stack, driving::pc_normalize_vector_40ef00({axis.y, 0.0f, flat}),
                                        {0.0f, 0.0f, 1.0f});
            driving::pc_matrix_rotate_z(stack, 4.712389f);
            const float length = st(driving::x87_sqrt(
                (X87(axis.x) * X87(axis.x) + X87(axis.y) * X87(axis.y)) + X87(axis.z) * X87(axis.z)));

            const float fa = sun_flare_weight(layout, fx, c);
            r.render_context->immediate = 0;
            // With the sun straight ahead the axis is (0, 0, 0.8) and c is 1, so spread is 0.32
            // and the element at -1.7 lands at -0.544.
            const float spread = st(X87(st(X87(c) * X87(length))) * X87(0.4f));
            const float element = st(X87(size) * X87(0.4f));
            // a1 and a2 go dark with the blink because they contain g; a3 is built from fx and
            // does not.
            const float a1 = st(X87(gw) * X87(seen)), a2 = st(X87(g) * X87(seen)), a3 = st(X87(fa) * X87(seen));
            for (const FlareElement& e : kFlare)
                view.flare_40c9a0(e.id, st(X87(spread) * X87(e.position)), st(X87(element) * X87(e.scale)),
                                  e.glow ? a2 : a1);
            render_queue_flush_4052c0(flush, *r.render_context);
            // The element 0x570008 is drawn a second time, much larger, after the row has been
            // flushed.
            view.flare_40c9a0(0x570008, -0.003f, 1.5f, a3);

            render_pass_defaults_404540(r.globals, r.frame_state.current_pass);
            view.z_restore_406870();
            // Matches the overlay push made before the size test; the view matrix pushed at the
            // start is popped at the end of the function on every path.
            driving::pc_matrix_pop(stack);
            lights_from(flush, r.sun_lights.ambient_after, r.sun_lights);
        } else {
            // A sun that leaves the screen in front of the camera loses the rest of its blink.
            view.put16(sun + 16, 0);
        }
    }
    driving::pc_matrix_pop(stack);
}

}  // namespace velora::platform
