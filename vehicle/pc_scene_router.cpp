/*
 * Carries out scene routines chosen by number: pc_scene_invoke sends each to the environment or
 * the camera work of a PcSceneRenderer. A camera routine computes into a PcCameraDevice, which
 * apply_camera then hands to the flush context, the graphics device and the render view.
 * Environment work is bracketed by pull_lists and push_lists, which copy three list tokens into
 * the environment record and back. Missing inputs and caught errors are counted on the renderer,
 * with the latest text in last_fault. When display frames are on, a camera step also leaves behind
 * a pair of callbacks that interpolate the camera and restore it.
 */
#include "vehicle/pc_scene_router.h"

#include "bridge/d3dx_math.h"
#include "render/pc_flush.h"
#include "runtime/display_rate.h"
#include "runtime/event_control.h"
#include "vehicle/car_initialisers.h"
#include "vehicle/race_camera.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace velora::platform {
namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {

constexpr std::uint32_t kEnvironmentInit = 0x449FC0;
constexpr std::uint32_t kEnvironmentControl = 0x44A890;
constexpr std::uint32_t kCameraInit = 0x484EE0;
constexpr std::uint32_t kCameraControl = 0x485FE0;

constexpr std::size_t kReplayBytes = 948;
constexpr std::size_t kViewByte = 842;  // the camera's view number
constexpr std::size_t kEye = 248;
// Directly follows the eye (248 + 12 = 260); the interpolation in note_camera_replay relies on
// this to treat both points as six consecutive floats.
constexpr std::size_t kLookAt = 260;
constexpr std::size_t kAngles = 296;
constexpr std::size_t kViewMatrix = 320;
constexpr std::size_t kViewInverse = 448;

// The working list tokens and the environment state inside the
// environment record.
constexpr std::size_t kStageTokens = 2484;
// The fields are packed: three tokens of 4 bytes lead from 2484 to 2496, three more to 2508, and
// 24 bytes of state to the word at 2532.
constexpr std::size_t kWorkingTokens = 2496;
constexpr std::size_t kEnvironmentState = 2508;
constexpr std::size_t kEnvironmentWord = 2532;
// The course environment block: old sun, old fog, nearest lights.
constexpr std::size_t kOldSunBytes = 480;
constexpr std::size_t kOldFogBytes = 84;
// The three parts lie back to back in the course block, which must hold 480 + 84 + 24 = 588 bytes.
constexpr std::size_t kNearestBytes = 24;

// The device transforms of camera matrices 0 to 9 (game table): view,
// projection, texture 0 to 3, world 0 to 3.
constexpr std::array<std::uint32_t, 10> kCameraTransforms = {2, 3, 16, 17, 18, 19, 256, 257, 258, 259};

// The slots the camera reads: AUTOSCENE (6) and the course pass (385).
constexpr std::uint32_t kAutosceneSlot = 6;
constexpr std::uint32_t kCourseSlot = 385;
constexpr std::size_t kAutosceneWord = 28;

// Without an event state every slot reads as 0, so AUTOSCENE counts as not running and
// camera_blend succeeds with its defaults. The slot number is not range-checked here.
std::uint8_t slot_state(const PcSceneRenderer& renderer, std::uint32_t slot) {
    return renderer.event_state != nullptr ? renderer.event_state->slots[slot].flags : 0;
}

std::uint32_t slot_work(const PcSceneRenderer& renderer, std::uint32_t slot) {
    return renderer.event_state != nullptr ? renderer.event_state->slots[slot].argument : 0;
}

std::uint8_t byte_at(Bytes view, std::size_t offset) { return view.sub(offset, 1).data[0]; }

// Both low bits are compared, not just one: a state of 2 or 6 is active, a state of 3 is not.
bool autoscene_active(const PcSceneRenderer& renderer) { return (slot_state(renderer, kAutosceneSlot) & 3) == 2; }

// {override, slot 6's state, the AUTOSCENE word's bits while it runs, 1.0};
// false when AUTOSCENE runs without its work.
bool camera_blend(const PcSceneRenderer& renderer, driving::PcCameraBlend& blend) {
    blend.fixed = renderer.camera_override;
    blend.state = slot_state(renderer, kAutosceneSlot);
    blend.mode = 0;
    blend.weight = 1.0f;
    if (!autoscene_active(renderer)) return true;
    if (renderer.autoscene_work == nullptr || slot_work(renderer, kAutosceneSlot) == 0) return false;
    blend.mode = Bytes::load32(renderer.autoscene_work + kAutosceneWord);
    return true;
}

// The renderer's own working copy `index` of the camera tables: entries,
// drivers, views.
Bytes working_table(PcSceneRenderer& renderer, std::size_t index) {
    return Bytes(renderer.camera_tables[index].data(), renderer.camera_tables[index].size());
}

driving::PcCameraTables camera_tables(PcSceneRenderer& renderer) {
    driving::PcCameraTables tables;
    // The const_cast is needed because Bytes takes a mutable pointer. The three source views must
    // only be read; changes belong in the working tables below.
    tables.entries_source = Bytes(const_cast<std::uint8_t*>(EmbeddedCameraTable5b4a30),
                                  driving::kCameraEntriesBytes);
    tables.drivers_source = Bytes(const_cast<std::uint8_t*>(EmbeddedCameraTable5ba4e0),
                                  driving::kDriverTableBytes);
    tables.views_source = Bytes(const_cast<std::uint8_t*>(EmbeddedCameraTable5b5080),
                                driving::kViewTableBytes);
    tables.entries = working_table(renderer, 0);
    tables.drivers = working_table(renderer, 1);
    tables.views = working_table(renderer, 2);
    return tables;
}

// The part of the race inputs the renderer owns: the car and its own
// working tables. The host's hook fills the rest.
void fill_race_inputs(PcSceneRenderer& renderer, Bytes car, driving::PcRaceCameraInputs& inputs) {
    // Reset first, so that a field the hook leaves alone holds its default and nothing from an
    // earlier call.
    inputs = driving::PcRaceCameraInputs{};
    inputs.car = car;
    inputs.entries = working_table(renderer, 0);
    inputs.drivers = working_table(renderer, 1);
    inputs.views = working_table(renderer, 2);
}

driving::PcCameraScreen screen_of(const PcSceneRenderer& renderer) {
    return driving::PcCameraScreen{renderer.camera_screen[0], renderer.camera_screen[1]};
}

// False both when no hook is set and when the hook declines; the two views are to be used only
// after true.
bool shared_views(PcSceneRenderer& renderer, Bytes& car, Bytes& camera) {
    return renderer.car_camera_views && renderer.car_camera_views(car, camera);
}

// The count grows with each fault, but only the latest text is kept.
void camera_fault(PcSceneRenderer& renderer, std::string text) {
    ++renderer.camera_faults;
    renderer.last_fault = std::move(text);
}

// Runs one camera routine on the shared camera work. Init returns early; control first gathers the
// race inputs its mode may need. Either way the result reaches the renderer only through
// apply_camera, so a fault leaves the previous render view in place.
void race_camera(PcSceneRenderer& renderer, std::uint32_t routine, std::uint32_t mode) {
    Bytes car, camera;
    if (!shared_views(renderer, car, camera)) {
        camera_fault(renderer, "CAMERA event without the shared car/camera");
        return;
    }
    driving::PcCameraTables tables = camera_tables(renderer);
    driving::PcCameraBlend blend;
    if (!camera_blend(renderer, blend)) {
        camera_fault(renderer, "4B5FD0 needs the active AUTOSCENE work 799CA0");
        return;
    }
    driving::PcCameraDevice device;
    const driving::PcCameraScreen screen = screen_of(renderer);

    if (routine == kCameraInit) {
        driving::camera_init_484ee0(camera, renderer.matrix_stack, device, screen, blend, 0, tables);
        ++renderer.camera_inits;
        apply_camera(renderer, device, camera);
        return;
    }

    // Declared at this level because control.race may point to it; it has to live until
    // camera_control_485fe0 returns.
    driving::PcRaceCameraInputs inputs;
    driving::PcCameraControl control;
    control.debug_camera = renderer.camera_flag;
    control.mode = mode;
    control.preset = static_cast<std::int32_t>(renderer.camera_context_word);
    control.scene_state = slot_state(renderer, kCourseSlot);
    control.car = car;
    // Control reads the embedded driver table, while the race inputs carry the renderer's working
    // copy.
    control.drivers = tables.drivers_source;
    // The hook is asked only for these modes. If it is missing or declines, control.race stays
    // unset, a case the fault text further down names.
    const bool race_mode = mode == 3 || mode == 19 || mode == 20 || mode == 21 || mode == 22 || mode == 27 ||
                           mode == 34 || mode == 35 || driving::race_camera_mode_48618d(static_cast<int>(mode));
    if (race_mode && renderer.race_camera_inputs) {
        fill_race_inputs(renderer, car, inputs);
        if (renderer.race_camera_inputs(inputs)) control.race = &inputs;
    }

    std::vector<std::uint8_t> before;
    // The copy must be taken before the control call changes the camera work. It stays empty when
    // display frames are off or the view is shorter than 948 bytes, and the emptiness later
    // decides that no replay is noted.
    if (enhancements::display_frames() && camera.size >= kReplayBytes)
        before.assign(camera.data, camera.data + kReplayBytes);

    bool controlled = false;
    try {
        controlled = driving::camera_control_485fe0(camera, renderer.matrix_stack, device, screen, blend, control);
    } catch (const std::exception& error) {
        // The size is tested because a camera view that is too short may itself be the cause of
        // the error, and the handler still has to build its message.
        camera_fault(renderer, "485FE0 failed (view " + std::to_string(camera.size > kViewByte ? camera.data[kViewByte] : 0u) +
                                   "): " + error.what());
        return;
    }
    if (!controlled) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "485FE0 debug camera or race mode without inputs: mode %u (view %u, +94/+98/+9C %u/%u/%u)", mode,
                      static_cast<unsigned>(byte_at(camera, kViewByte)), camera.u32(0x94), camera.u32(0x98),
                      camera.u32(0x9C));
        camera_fault(renderer, text);
        return;
    }
    ++renderer.camera_controls;
    apply_camera(renderer, device, camera);
    // Comes last: the camera work now holds the exact result, which note_camera_replay copies as
    // the end point of the interpolation.
    if (!before.empty()) note_camera_replay(renderer, camera, before);
}

// Supplies the control routine with its outside calls as callbacks. Those that lack their
// counterpart throw, but only if the routine really asks for them, and the throw ends up as an
// environment fault below.
void environment_control(PcSceneRenderer& renderer, std::uint32_t mode, std::uint32_t extra) {
    PcSceneEnvironmentControl control;
    control.mode = mode;
    control.sub_mode = extra;
    control.query_49eed0 = [](const PcSceneEnvironmentControl&) -> std::uint32_t {
        throw std::runtime_error("44A890 table-0 gate needs the 49EED0 bridge");
    };
    control.query_49b2d0 = [&renderer](const PcSceneEnvironmentControl&) -> std::uint32_t {
        if (!renderer.timer_49b2d0) throw std::runtime_error("44A890 table-2 gate needs the 49B2D0 timer");
        return renderer.timer_49b2d0();
    };
    control.owner_update = [&renderer] {
        Bytes car, camera;
        if (!shared_views(renderer, car, camera)) throw std::runtime_error("44A8DF needs the shared car and camera");
        update_environment(renderer, car, camera);
    };
    try {
        pull_lists(renderer);
        scene_environment_control_44a890(renderer.environment, control);
        push_lists(renderer);
        ++renderer.environment_controls;
    } catch (const std::runtime_error& error) {
        ++renderer.environment_faults;
        renderer.last_fault = error.what();
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// True means that the routine number is known, not that its work succeeded; failures of the camera
// and of environment control show up in the fault counters.
bool pc_scene_invoke(PcSceneRenderer& renderer, std::uint32_t routine, std::uint32_t, std::uint32_t,
                     std::uint32_t mode, std::uint32_t extra) {
    using namespace VLR_UNITY_ID;
    switch (routine) {
        case kEnvironmentInit:
            // No try block here, unlike environment_control: an error during init goes straight to
            // the caller.
            pull_lists(renderer);
            scene_environment_init_449fc0(renderer.environment, renderer.device, renderer.matrix_stack);
            push_lists(renderer);
            ++renderer.environment_inits;
            return true;
        case kEnvironmentControl: environment_control(renderer, mode, extra); return true;
        case kCameraInit:
        case kCameraControl: race_camera(renderer, routine, mode); return true;
        // Accepted without doing anything, so the caller does not take them for unknown routines.
        case 0x41BD40:
        case 0x49A650: return true;
        default: return false;
    }
}

void apply_camera(PcSceneRenderer& renderer, const driving::PcCameraDevice& device, Bytes camera) {
    using namespace VLR_UNITY_ID;
    // Checked before the first matrix is set, so a short view changes nothing. The 272 bytes cover
    // the eye and the look-at point read at the end.
    camera.require(kLookAt + 12);
    // Stores are applied in list order, so a later one for the same slot wins. The flush context
    // must not be null.
    for (const driving::PcCameraStore& store : device.stores)
        render_set_matrix_410f90(*renderer.flush_context, store.matrix, store.slot);
    for (const std::uint32_t index : device.slots) {
        // The table has ten entries, and an index beyond them is passed over. Index 1, for
        // example, sets transform 3, the projection.
        if (index < kCameraTransforms.size())
            renderer.device.set_transform(kCameraTransforms[index], device.matrices[index].data());
    }
    PcRenderView& view = renderer.render_view;
    view.view = device.matrices[0];
    // The frustum array carries six numbers: four projection terms, then the near and the far
    // distance.
    for (std::size_t i = 0; i < 4; ++i) view.projection[i] = device.frustum[i];
    view.near_distance = device.frustum[4];
    view.far_distance = device.frustum[5];
    for (std::size_t i = 0; i < 4; ++i) view.planes[i] = device.planes[i];
    for (std::size_t i = 0; i < 3; ++i) {
        view.position[i] = camera.f32(kEye + 4 * i);
        view.look_at[i] = camera.f32(kLookAt + 4 * i);
    }
}

// Registers two callbacks for display frames: one sets the live camera between the states before
// and after the last control step, the other puts the exact state back.
void note_camera_replay(PcSceneRenderer& renderer, Bytes camera, const std::vector<std::uint8_t>& before) {
    using namespace VLR_UNITY_ID;
    camera.require(kReplayBytes);
    if (before.size() < kReplayBytes) throw std::invalid_argument("485FE0 replay copy shorter than the camera work");
    // Shared pointers, because both callbacks outlive this call and use the same exact copy. The
    // camera view and the renderer are captured by address only, so their storage must last as
    // long as the callbacks are held.
    auto exact = std::make_shared<std::vector<std::uint8_t>>(camera.data, camera.data + kReplayBytes);
    auto kept = std::make_shared<std::vector<std::uint8_t>>(before.begin(), before.begin() + kReplayBytes);
    PcSceneRenderer* owner = &renderer;

    auto interpolate = [owner, camera, exact, kept] {
        PcSceneRenderer& r = *owner;
        const Bytes from(kept->data(), kept->size());
        const Bytes to(exact->data(), exact->size());
        float t;
        if (autoscene_active(r)) {
            // While AUTOSCENE runs, the exact end state is shown instead of a blend.
            t = 1.0f;
        } else {
            driving::PcCameraBlend blend;
            blend.fixed = r.camera_override;
            blend.state = slot_state(r, kAutosceneSlot);
            blend.mode = 0;
            blend.weight = enhancements::display_blend();
            t = driving::camera_blend_4493e0(blend);
        }
        for (const std::size_t point : {kEye, kLookAt}) {
            float squared = 0.0f;
            for (std::size_t i = 0; i < 3; ++i) {
                const float d = to.f32(point + 4 * i) - from.f32(point + 4 * i);
                squared += d * d;
            }
            // A jump of more than 10 units in either point is shown as a cut: a move of (6, 8, 0)
            // gives 100 and is still blended, (6, 8, 1) gives 101 and snaps. Setting t here
            // affects both points and the angles, which is why this loop precedes the mixing.
            if (squared > 100.0f) t = 1.0f;
        }
        // Six floats from the eye onwards, the last three being the look-at point. From 2 to 6
        // with t = 0.25 gives 2 + 0.25 * 4 = 3.
        for (std::size_t i = 0; i < 6; ++i) {
            const std::size_t at = kEye + 4 * i;
            const float a = from.f32(at);
            camera.putf(at, a + t * (to.f32(at) - a));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t at = kAngles + 4 * i;
            // The three angles go through the angle routine rather than the straight formula used
            // for the points.
            camera.putf(at, driving::camera_angle_lerp_449580(from.f32(at), to.f32(at), t));
        }
        driving::PcCameraDevice device;
        driving::camera_view_482f20(camera, r.matrix_stack, device, 1.0f);
        // The stored inverse has to match the view matrix at 320, so it is made anew from it. The
        // push gives a scratch matrix that is inverted in place, and the pop leaves the stack as
        // it was.
        driving::pc_matrix_push_load(r.matrix_stack, camera.sub(kViewMatrix, 64));
        const Bytes current = r.matrix_stack.current();
        driving::pc_d3dx_matrix_inverse(current, nullptr, current);
        driving::pc_matrix_get(r.matrix_stack, camera.sub(kViewInverse, 64));
        driving::pc_matrix_pop(r.matrix_stack);
        apply_camera(r, device, camera);
    };
    // Puts back all 948 bytes, so that camera logic carries on from the control result and not
    // from interpolated values.
    auto restore = [camera, exact] { std::memcpy(camera.data, exact->data(), kReplayBytes); };
    enhancements::display_note(owner, std::move(interpolate), std::move(restore));
}

// Switches a camera at view 0 or 1 to view 26 and sets its eye, look-at point and angles anew.
// Each missing input is recorded as a fault before anything in the camera work is touched.
void camera_reset_4857c0(PcSceneRenderer& renderer) {
    using namespace VLR_UNITY_ID;
    Bytes car, camera;
    if (!shared_views(renderer, car, camera)) {
        camera_fault(renderer, "4857C0 without the shared car/camera");
        return;
    }
    // The mode compared as a signed byte: 128 and above reset as 0 and 1 do.
    if (static_cast<std::int8_t>(byte_at(camera, kViewByte)) > 1) return;
    driving::PcRaceCameraInputs inputs;
    fill_race_inputs(renderer, car, inputs);
    if (!renderer.race_camera_inputs || !renderer.race_camera_inputs(inputs)) {
        camera_fault(renderer, "4857C0 without the race camera inputs");
        return;
    }
    driving::PcCameraBlend blend;
    if (!camera_blend(renderer, blend)) {
        camera_fault(renderer, "4857C0 needs the active AUTOSCENE work 799CA0");
        return;
    }
    try {
        // Has to come before the next line, which overwrites the old view number with 26.
        driving::race_camera_save_4833e0(camera, 0);
        camera.sub(kViewByte, 1).data[0] = 26;
        const Bytes entries = working_table(renderer, 0);
        // Entry 26 of the working table, the same number as the new view: 26 * 52 = 1352.
        driving::race_camera_eye_look_485590(car, camera, entries.sub(1352, 52), 30, renderer.matrix_stack, inputs);
        driving::race_camera_angles_484df0(camera);
        driving::PcCameraDevice device;
        driving::camera_project_484bd0(camera, renderer.matrix_stack, device, screen_of(renderer), blend);
    } catch (const std::exception& error) {
        camera_fault(renderer, std::string("4857C0 failed: ") + error.what());
    }
}

// Turns a token into a view: 0 gives an empty view, the native token gives the renderer's own
// source if that is present and not empty, and anything else throws. Under environment_control the
// throw is caught and counted as a fault.
Bytes environment_list(PcSceneRenderer& renderer, std::uint32_t token) {
    if (token == 0) return Bytes();
    if (token == kNativeEnvironmentListToken && renderer.environment_list_source != nullptr &&
        !renderer.environment_list_source->empty())
        return Bytes(renderer.environment_list_source->data(), renderer.environment_list_source->size());
    char text[64];
    std::snprintf(text, sizeof text, "environment list token %08x not resolved natively", token);
    throw std::runtime_error(text);
}

void pull_lists(PcSceneRenderer& renderer) {
    using namespace VLR_UNITY_ID;
    // Without host tokens this and push_lists do nothing, and the record's own three tokens stay
    // in force.
    if (renderer.environment_tokens == nullptr) return;
    for (std::size_t i = 0; i < 3; ++i)
        Bytes::store32(renderer.environment.bytes.data() + kWorkingTokens + 4 * i, renderer.environment_tokens[i]);
}

void push_lists(PcSceneRenderer& renderer) {
    using namespace VLR_UNITY_ID;
    if (renderer.environment_tokens == nullptr) return;
    for (std::size_t i = 0; i < 3; ++i)
        renderer.environment_tokens[i] = Bytes::load32(renderer.environment.bytes.data() + kWorkingTokens + 4 * i);
}

// Prepares the context and frame, runs the step and writes the results back. Sun, fog and light
// views point straight into the record and the course block, so what the step writes there takes
// effect at once; phase, countdown and total are copies and need the stores after the call.
float with_environment(PcSceneRenderer& renderer, Bytes car, Bytes camera, const PcEnvironmentStep& step) {
    using namespace VLR_UNITY_ID;
    pull_lists(renderer);
    const Bytes record = renderer.environment.view();
    const Bytes course(renderer.course_environment.data(), renderer.course_environment.size());

    std::array<std::uint8_t, 64> identity{};
    // The diagonal of a 4 by 4 float matrix: a row is 16 bytes and a column 4, so the ones go to
    // offsets 0, 20, 40 and 60.
    for (std::size_t i = 0; i < 4; ++i) Bytes(identity.data(), identity.size()).putf(20 * i, 1.0f);

    driving::PcEnvironmentBlendContext context;
    context.phase = record.u32(kEnvironmentWord);
    // Read as signed, so a stored 0xFFFF counts as -1; it goes back as an unsigned word after the
    // step.
    context.countdown = static_cast<std::int16_t>(renderer.course_environment_word);
    context.total = renderer.environment_result;
    context.old_sun = course.sub(0, kOldSunBytes);
    context.old_fog = course.sub(kOldSunBytes, kOldFogBytes);
    context.sun = record.sub(0, kOldSunBytes);
    context.fog = record.sub(PcSceneEnvironment::kFogOffset, PcSceneEnvironment::kFogBytes);
    // The context holds only a view, so the local array has to live until the step has returned.
    context.course_matrix = Bytes(identity.data(), identity.size());
    context.stack = &renderer.matrix_stack;

    // Each stage list followed by the working list of the same rank: the
    // three fog lists, then the three sun lists.
    std::array<Bytes, 6> lists;
    for (std::size_t k = 0; k < 3; ++k) {
        lists[2 * k] = environment_list(renderer, record.u32(kStageTokens + 4 * k));
        lists[2 * k + 1] = environment_list(renderer, record.u32(kWorkingTokens + 4 * k));
    }
    driving::PcEnvironmentFrame frame;
    // The six lists alternate by rank before they are split: fog gets stage 0, working 0 and stage
    // 1, and sun gets working 1, stage 2 and working 2.
    for (std::size_t i = 0; i < 3; ++i) {
        frame.fog_lists[i] = lists[i];
        frame.sun_lists[i] = lists[3 + i];
    }
    frame.vehicle = car;
    frame.camera = camera;
    frame.force_flags = record.sub(kEnvironmentState, 24);
    frame.nearest = course.sub(kOldSunBytes + kOldFogBytes, kNearestBytes);
    frame.light_block = record.sub(kOldSunBytes, 960);

    const driving::CourseCollisionTables tables{};
    step(frame, tables, context);

    // If the step throws, none of these stores happens, and phase, countdown and total keep their
    // old values.
    renderer.course_environment_word = static_cast<std::uint16_t>(context.countdown);
    renderer.environment_result = context.total;
    record.put32(kEnvironmentWord, context.phase);
    // Last, so that the host's tokens match what the step left in the record.
    push_lists(renderer);
    return renderer.environment_result;
}

// Supplies only the step itself, with a default transition; with_environment does the setting up
// and the writing back.
float update_environment(PcSceneRenderer& renderer, Bytes car, Bytes camera) {
    return with_environment(renderer, car, camera,
                            [](driving::PcEnvironmentFrame& frame, const driving::CourseCollisionTables& tables,
                               driving::PcEnvironmentBlendContext& context) {
                                const driving::PcEnvironmentTransition transition{};
                                driving::course_environment_update_44a8df(frame, tables, transition, context);
                            });
}

}  // namespace velora::platform
