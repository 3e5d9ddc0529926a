/*
 * Draws one frame as nine passes in a fixed order, each preparing its targets and renderer state
 * before the course leaves and event displays run. The frame routine begins by keeping the
 * device's viewport, colour target and depth surface in PcFrameState; the target step compares
 * each pass with those handles, and the end step puts them back and releases them, so begin and
 * end must pair up. The event walkers scan the slots and draw through the display services. A
 * light record recoloured for a walk gets its colours back before that walk returns.
 */
#include "render/pc_frame_render.h"

#include "bridge/x87.h"
#include "render/pc_render_globals.h"
#include "render/render_local.h"
#include "runtime/display_rate.h"
#include "runtime/event_control.h"
#include "runtime/service_hole.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::platform {
namespace {

using render_local::bits;

using driving::X87;

// Direct3D 9 clear bits: 1 is the colour target, 2 the depth buffer and 4 the stencil.
constexpr std::uint32_t kClearTarget = 1;
constexpr std::uint32_t kClearDepthStencil = 2 | 4;

// Event slots the passes read.
constexpr std::uint32_t kSlotCarSelect = 8;
constexpr std::uint32_t kSlotEnvironmentFlags = 386;
constexpr std::uint32_t kSlotCoursePasses = 387;
constexpr std::uint32_t kSlotTargetFlags = 391;
// Inclusive: a full walk visits slots 0 to 409, which is 410 slots.
constexpr std::uint32_t kLastSlot = 409;

// Leaf routines the passes call.
using render_local::kLeafReflection_414340;
constexpr std::uint32_t kLeafPendingLayer_4c50a0 = 0x4C50A0;
constexpr std::uint32_t kLeafCourseShadow_422820 = 0x422820;
constexpr std::uint32_t kLeafCourseShadowEnd_422f20 = 0x422F20;
constexpr std::uint32_t kLeafCourse_40bf10 = 0x40BF10;
constexpr std::uint32_t kLeafCourse_40c1b0 = 0x40C1B0;
constexpr std::uint32_t kLeafCourse_40c550 = 0x40C550;
constexpr std::uint32_t kLeafCourseEnd_40c150 = 0x40C150;
constexpr std::uint32_t kLeafCourseEnd_40c8d0 = 0x40C8D0;
constexpr std::uint32_t kLeafCourseEnd_40c4a0 = 0x40C4A0;
constexpr std::uint32_t kLeafSunFlare_40cbc0 = 0x40CBC0;
constexpr std::uint32_t kLeafPass6_414e50 = 0x414E50;
constexpr std::uint32_t kLeafPass6_414f00 = 0x414F00;
constexpr std::uint32_t kLeaf2dFlush_42d710 = 0x42D710;
constexpr std::uint32_t kLeafSelectCar_49f4d0 = 0x49F4D0;

// A product of the game's x87 single precision, truncated toward zero as
// the x87 stores it; out of the 32-bit range (or NaN) the integer
// indefinite.
std::uint32_t scaled_trunc(float scale, float factor) {
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined in C++. The lower bound lies one below the smallest integer since truncation
    // goes toward zero: -2147483648.5 still fits. NaN fails both comparisons and so takes the
    // early return. A scale of 1.5 with factor 120 gives 180.
    const double v = (X87(scale) * X87(factor)).value;
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// Only the low two bits count as the state; callers test it against 0 and 2, so the other flag
// bits must be masked off.
std::uint8_t slot_state(const driving::PcEventControlState& events, std::uint32_t slot) {
    return events.slots[slot].flags & 3u;
}

// The light record's three colour vectors, in the order the display
// globals keep them.
constexpr std::array<std::size_t, 3> kColourOffsets = {40, 24, 8};

// Entry 0 comes from byte 40, entry 1 from 24 and entry 2 from 8, so the record must hold at least
// 56 bytes. Restoring uses the same offset table, which keeps the two copies in step.
void save_colours(const std::uint8_t* record, PcSceneDisplayGlobals& globals) {
    for (std::size_t i = 0; i < kColourOffsets.size(); ++i)
        std::memcpy(globals.saved_colours[i].data(), record + kColourOffsets[i], 16);
}

void restore_colours(std::uint8_t* record, const PcSceneDisplayGlobals& globals) {
    for (std::size_t i = 0; i < kColourOffsets.size(); ++i)
        std::memcpy(record + kColourOffsets[i], globals.saved_colours[i].data(), 16);
}

// The saved colours times the sine of the phase (x87), alpha kept.
void tint_colours(std::uint8_t* record, const PcSceneDisplayGlobals& globals, float phase) {
    // The sine is rounded to single precision before the products. Each tint starts from the saved
    // colours, not from the record, so repeated tints do not compound.
    const X87 s(static_cast<float>(driving::x87_sin(X87(phase))));
    for (std::size_t i = 0; i < kColourOffsets.size(); ++i) {
        std::array<float, 4> c = globals.saved_colours[i];
        for (std::size_t k = 0; k < 3; ++k) c[k] = (X87(c[k]) * s).stored();
        std::memcpy(record + kColourOffsets[i], c.data(), 16);
    }
}

// The reset comes before the add, so the record is added after the reset and not on top of the
// previous call's lights. Each callback is checked on its own, and a missing one is reported by
// name.
void apply_lights(const PcSceneDisplayServices& services, std::uint8_t* record) {
    if (services.lights_reset != nullptr)
        services.lights_reset(services.user);
    else
        driving::service_hole("reinstall", "s.lights_reset");
    if (services.light_add != nullptr)
        services.light_add(services.user, record);
    else
        driving::service_hole("reinstall", "s.light_add");
}

}  // namespace

// Depth is cleared to 1.0 and stencil to 0 in both cases; a nonzero with_colour adds the colour
// target, making the flags 7 instead of 6.
void frame_clear_40ec70(PcFlushContext& flush, PcFrameState& state, std::uint32_t with_colour) {
    flush.device->clear(with_colour != 0 ? (kClearTarget | kClearDepthStencil) : kClearDepthStencil,
                        state.clear_colour, 1.0f, 0);
}

void frame_begin_448db0(PcFlushContext& flush, PcFrameState& state, const PcFrameInputs&) {
    PcD3D9Device& device = *flush.device;
    device.get_viewport(state.saved_viewport.data());
    // These handles are held until the frame end releases them. The current handles start out
    // equal to the saved ones, which is how later steps tell whether a pass has moved away from
    // the frame's own surfaces.
    state.saved_colour_target = device.get_render_target(0);
    state.colour_target = state.saved_colour_target;
    state.saved_depth_stencil = device.get_depth_stencil_surface();
    state.depth_stencil = state.saved_depth_stencil;
    frame_clear_40ec70(flush, state, 1);
}

void frame_targets_448ed0(PcFlushContext& flush, PcFrameState& state, std::uint8_t target_flags, std::uint32_t pass) {
    // The pass table has nine entries, so 8 is the last valid index; the check comes before any
    // device call.
    if (pass > 8) throw std::out_of_range("array::at");
    const PcFrameState::Pass& r = state.passes[pass];
    // A zero handle means the pass keeps what is bound. If neither surface differs from the
    // current one, the function returns without clearing, so consecutive passes on the same
    // surfaces build on each other's depth and colour.
    const bool colour_changes = r.colour_target != 0 && r.colour_target != state.colour_target;
    const bool depth_changes = r.depth_stencil != 0 && r.depth_stencil != state.depth_stencil;
    if (!colour_changes && !depth_changes) return;
    PcD3D9Device& device = *flush.device;
    // A null surface is never set: the device keeps the frame's own.
    if (r.depth_stencil != 0) {
        device.set_depth_stencil_surface(r.depth_stencil);
        state.depth_stencil = r.depth_stencil;
    }
    if (r.colour_target != 0) {
        device.set_render_target(0, r.colour_target);
        state.colour_target = r.colour_target;
    }
    std::uint32_t flags = kClearDepthStencil;
    // Any switch clears depth and stencil, but colour only on a target that is not the frame's own
    // and that no earlier pass names. If passes 0 and 3 both name target T, returning to T at pass
    // 3 keeps the picture from pass 0.
    if (state.colour_target != state.saved_colour_target) flags |= kClearTarget;
    for (std::uint32_t earlier = 0; earlier < pass; ++earlier)
        if (state.passes[earlier].colour_target == state.colour_target) flags &= ~kClearTarget;
    // Pass 3 also keeps its target's colour when the low two flag bits equal 2, even if no earlier
    // pass names that target.
    if (pass == 3 && (target_flags & 3u) == 2) flags &= ~kClearTarget;
    // Colour is cleared to 0 here; state.clear_colour applies only to the clear at the frame's
    // start.
    device.clear(flags, 0, 1.0f, 0);
}

void frame_end_448e40(PcFlushContext& flush, PcFrameState& state) {
    PcD3D9Device& device = *flush.device;
    if (state.colour_target != state.saved_colour_target || state.depth_stencil != state.saved_depth_stencil) {
        device.set_depth_stencil_surface(state.saved_depth_stencil);
        device.set_render_target(0, state.saved_colour_target);
    }
    // The handles are released only after the device has them bound again, then zeroed so that a
    // stale handle is not released twice.
    if (state.saved_colour_target != 0) device.release(state.saved_colour_target);
    if (state.saved_depth_stencil != 0) device.release(state.saved_depth_stencil);
    state.saved_colour_target = 0;
    state.saved_depth_stencil = 0;
    // The viewport goes last because setting render target 0 in Direct3D 9 resets it to the full
    // size of the target.
    device.set_viewport(state.saved_viewport.data());
}

void event_display_43fb40(driving::PcEventControlState& events, std::uint32_t pass_mask, std::int32_t first,
                          std::int32_t last, std::uint8_t* light_record, PcSceneDisplayGlobals& globals,
                          const PcSceneDisplayServices& services) {
    // The light effect is on in display mode 2 or while pulse is nonzero. The tint itself applies
    // only to mask 64, which is 1 << 6, the walk of pass 6.
    const bool plain = globals.display_mode != 2 && globals.pulse == 0;
    const bool tinted = !plain && pass_mask == 64 && light_record != nullptr;
    if (!plain && light_record != nullptr) {
        save_colours(light_record, globals);
        // The phase moves on every walk with the effect on, not just the tinted one. A frame makes
        // five walks (passes 3, 5, 6, 7 and 8), so the fast phase gains 5 x pi/30 = pi/6 and
        // repeats after 12 frames; the slow one gains 5 x pi/150 and repeats after 60. Freeze, or
        // a zero tick count, holds both.
        if (globals.freeze == 0 && enhancements::display_ticks() != 0) {
            if (globals.display_mode == 2)
                globals.fast_phase = (X87(globals.fast_phase) + X87(0.10471975f)).stored();
            else
                globals.slow_phase = (X87(globals.slow_phase) + X87(0.02094395f)).stored();
        }
        if (tinted) {
            tint_colours(light_record, globals, globals.display_mode == 2 ? globals.fast_phase : globals.slow_phase);
            apply_lights(services, light_record);
        }
    }
    for (std::int32_t i = first; i <= last; ++i) {
        // The bound is checked per slot, so a range running past 409 draws its valid slots before
        // it throws. A range with first above last does nothing.
        if (i < 0 || i > static_cast<std::int32_t>(kLastSlot)) throw std::out_of_range("array::at");
        // Set before the skip tests, so after the walk it names the last slot visited, whether or
        // not that slot was drawn.
        events.current = static_cast<std::uint32_t>(i);
        const driving::PcEventSlot& slot = events.slots[static_cast<std::size_t>(i)];
        if ((slot.flags & driving::kEventRunning) == 0) continue;
        if ((slot.display_scene & pass_mask) == 0 || slot.display == 0) continue;
        if (tinted) {
            // Which slots keep the untinted light is read from their work
            // (+0xD10), which nothing here can reach; every slot is drawn
            // tinted.
            driving::service_hole("event_display_43fb40", "s.work_d10");
        }
        if (services.display != nullptr) services.display(services.user, slot.display, slot.argument, slot.slot_number);
    }
    if (!plain && light_record != nullptr) {
        // Restored even when nothing was tinted, which also undoes changes a display routine made
        // to these three colours.
        restore_colours(light_record, globals);
        if (tinted) {
            // The flush runs before the lights are set up again, so it still comes under the
            // tinted setup, although the record already has its own colours back.
            if (services.flush_alpha != nullptr)
                services.flush_alpha(services.user);
            else
                driving::service_hole("event_display_43fb40", "s.flush_alpha");
            apply_lights(services, light_record);
        }
    }
}

void event_shadow_display_4400c0(driving::PcEventControlState& events, const PcSceneDisplayGlobals& globals,
                                 const PcSceneDisplayServices& services) {
    // With bit 2 clear the walk is skipped entirely and events.current keeps its value.
    if ((globals.flags & 4u) == 0) return;
    for (std::uint32_t i = 0; i <= kLastSlot; ++i) {
        events.current = i;
        const driving::PcEventSlot& slot = events.slots[i];
        if ((slot.flags & driving::kEventRunning) == 0 || slot.shadow == 0) continue;
        if (services.display != nullptr) services.display(services.user, slot.shadow, slot.argument, slot.slot_number);
    }
}

void frame_render_449050(PcFlushContext& flush, PcFrameState& state, const PcFrameInputs& inputs,
                         PcFrameServices& services) {
    PcD3D9Device& device = *flush.device;
    PcRenderGlobals& globals = *flush.globals;
    // Both pointers are checked before the frame begins, so a throw here leaves no surface handles
    // held. The light record may be null; the event walker then skips the light effect.
    if (services.events == nullptr) throw std::invalid_argument("449050 needs the event control state");
    if (services.display_globals == nullptr) throw std::invalid_argument("449050 needs the display globals");
    driving::PcEventControlState& events = *services.events;
    const PcLeafDispatcher& leaf = services.leaf;

    frame_begin_448db0(flush, state, inputs);

    const bool split = inputs.game_mode == 24;
    std::array<std::uint32_t, 6> kept_viewport{};
    if (split) {
        device.get_viewport(kept_viewport.data());
        // Only the vertical scale moves the top edge. At scales of 1.0 this is x 0, y 120, 320 by
        // 240; at 2.0 it is y 240, 640 by 480. The last two words carry the depth range as float
        // bits.
        const std::uint32_t viewport[6] = {0,
                                           scaled_trunc(inputs.vertical_scale, 120.0f),
                                           scaled_trunc(inputs.horizontal_scale, 320.0f),
                                           scaled_trunc(inputs.vertical_scale, 240.0f),
                                           bits(0.0f),
                                           bits(1.0f)};
        device.set_viewport(viewport);
    }

    const std::uint32_t work = inputs.course_pass_work;
    const std::uint32_t flags = inputs.course_pass_flags;
    // Needed beside last_environment, whose starting 0 is itself a valid environment index and
    // could otherwise pass for one already applied.
    bool environment_applied = false;
    std::int32_t last_environment = 0;
    for (std::uint32_t p = 0; p <= 8; ++p) {
        const std::int32_t environment = kPassEnvironment_5a27b4[p];
        state.current_pass = p;
        frame_targets_448ed0(flush, state, events.slots[kSlotTargetFlags].flags, p);
        if (p == 8 && inputs.game_mode == 32) leaf(kLeafPendingLayer_4c50a0, 0);

        globals.w(kPassWordE0) = 0;
        globals.w(kPassWordE8) = 0;
        render_pass_defaults_404540(globals, p);

        // Pass 2 has the table entry -1, which must not reach the environment routines, and it
        // leaves last_environment alone. With the table 1, 1, -1, 0, 1, 1, 2, 2, 2 the environment
        // is set at passes 0, 3, 4 and 6.
        if (p != 2 && (!environment_applied || environment != last_environment)) {
            render_environment_40d840(flush, environment, events.slots[kSlotEnvironmentFlags].flags,
                                      services.environment_tables);
            render_environment_matrix_4089a0(flush, static_cast<std::uint32_t>(environment),
                                             inputs.environment_matrix);
            environment_applied = true;
            last_environment = environment;
        }

        const bool course = slot_state(events, kSlotCoursePasses) != 0;
        if (course) {
            state.course_words = {0xFFFFFFFFu, 0xFFFFFFFFu};
            if (p == 2) {
                if (flags & 4u) leaf(kLeafCourseShadow_422820, work + 0xB0);
            } else if (p >= 5) {
                globals.w(kCoursePassSwitch) = 1;
                globals.w(kCoursePassSecond) = 0;
                globals.w(kCoursePassThird) = 0;
                // Bit 3 overrides bit 2: flags 4 give third 1 and second 0, while flags 12 give
                // third 2 and second 1.
                if (flags & 4u) globals.w(kCoursePassThird) = 1;
                if (flags & 8u) {
                    globals.w(kCoursePassThird) = 2;
                    globals.w(kCoursePassSecond) = 1;
                }
                if (flags & 1u) leaf(kLeafCourse_40bf10, work + 0x10);
                // The split screen's pass 7 draws no 40C1B0 layer and goes
                // straight to the event displays.
                const bool straight_to_displays = (flags & 4u) && p == 7 && inputs.game_mode == 24;
                if (!straight_to_displays) {
                    if (flags & 4u) leaf(kLeafCourse_40c1b0, work + 0xB0);
                    if (p <= 6 && (flags & 8u)) leaf(kLeafCourse_40c550, work + 0x130);
                }
            }
        }

        // Passes 1 and 4 draw nothing in this switch, but their end routines still run below. The
        // walker's mask has the one bit of the current pass, so a slot shows in each pass whose
        // bit its display_scene holds.
        switch (p) {
        case 0:
            leaf(kLeafReflection_414340, 0);
            break;
        case 2:
            event_shadow_display_4400c0(events, *services.display_globals, services.display);
            break;
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
            event_display_43fb40(events, 1u << p, 0, static_cast<std::int32_t>(kLastSlot), services.light_record,
                                 *services.display_globals, services.display);
            break;
        default:
            break;
        }

        // The state is read again, not taken from `course`, so the closing leaves follow what the
        // slot holds after the displays have run.
        if (slot_state(events, kSlotCoursePasses) != 0) {
            if (p == 2) {
                if (flags & 4u) leaf(kLeafCourseShadowEnd_422f20, 0);
            } else if (p >= 5) {
                if (flags & 1u) leaf(kLeafCourseEnd_40c150, 0);
                if (p != 8 && (flags & 8u)) leaf(kLeafCourseEnd_40c8d0, 0);
                if (flags & 4u) leaf(kLeafCourseEnd_40c4a0, 0);
                // Cleared after the closing leaves, which therefore still run with this pass's
                // values, and before the sun flare leaf, which runs with all three at zero.
                globals.w(kCoursePassSwitch) = 0;
                globals.w(kCoursePassSecond) = 0;
                globals.w(kCoursePassThird) = 0;
                if (p == 8 && (flags & 2u)) leaf(kLeafSunFlare_40cbc0, work + 0x90);
            }
        }

        if (p == 6 && inputs.pass6_leaves != 0) {
            leaf(kLeafPass6_414e50, 0);
            leaf(kLeafPass6_414f00, 0);
        }
        // The pass's own end routine comes after everything else in the pass; zero means it has
        // none.
        if (state.passes[p].end_routine != 0) leaf(state.passes[p].end_routine, 0);
    }

    if (split) device.set_viewport(kept_viewport.data());

    frame_end_448e40(flush, state);

    // Called after the frame end, so it runs with the frame's original targets and viewport back
    // on the device.
    leaf(kLeaf2dFlush_42d710, 21);

    const std::function<std::uint32_t()>* race_end = services.race_end_value;
    // Both a null pointer and an empty function fall back to the input value; calling an empty
    // std::function would throw. The car leaf needs the value 2 and a slot state of exactly 2.
    const std::uint32_t v = (race_end != nullptr && *race_end) ? (*race_end)() : inputs.race_end_fallback;
    if (v == 2 && slot_state(events, kSlotCarSelect) == 2)
        leaf(kLeafSelectCar_49f4d0, events.slots[kSlotCarSelect].argument);
}

}  // namespace velora::platform
