// The race router's two renderer rows for the modules target, over the
// renderer block and device list the target's renderer pairs use: the
// current matrix made a device transform (0x409E00) and the current matrix
// recorded into a display's draw list for a renderer slot (0x409DF0). The
// native side is the traffic router's own row on a traffic rig whose
// context links a scene renderer over the call-list device, or the row of
// another caller of the address (the robots' hook, the particles' display),
// as a bit of word 0 picks; the
// translation's side runs the network set over the guest blocks, its
// current matrix the one the stack record names. A draw list is compared
// after the race's player has played it, so what is compared is the
// device's calls and the renderer's words as a caller then reads them.
//
// Included by twins_modules_fuzz.cpp inside its own namespace, after the
// renderer pairs' helpers (Rig, render_blocks, lay_render, render_translated,
// render_words_guest, CallListDevice, g_device_calls, bind_render_image).
#pragma once

#include "race/race_hud_draws.h"
#include "render/pc_vehicle_draw.h"
#include "traffic/traffic_rig.h"
#include "effects/native_race_effects.h"
#include "robots/robots_module.h"

namespace twins_draw_rows {

// The guest word naming the current matrix of the translation's stack.
constexpr u32 kCurrentWord = 0x89B564;

Rig& rig() {
    static Rig* r = [] {
        auto* made = new Rig(network_functions, render_pops());
        render_blocks(*made);
        made->own_block(kRenderMatrix.at, kRenderMatrix.size);
        made->own_block(kCurrentWord, 4);
        made->f.image32(0x6280C4, {std::bit_cast<u32>(-1.0f)});
        return made;
    }();
    return *r;
}

void lay(Rig& r, const Input& in) {
    lay_render(r, in);
    r.f.memory.put32(kCurrentWord, kRenderMatrix.at);
}

// The slot of the transform row: the table's ten, the two past it that
// make the view, and now and then any word.
u32 transform_slot(const Input& in) { return (in.words[0] & 0x100) != 0 ? in.words[0] : in.words[0] % 12; }
// The renderer slot a display records: the sixteen the game's callers name.
u32 renderer_slot(const Input& in) { return in.words[0] % 16; }

// One scene renderer over the call-list device, built over the synthetic
// image's render words; a traffic rig whose context links it.
struct Native {
    CallListDevice device;
    PcSceneRenderer* renderer = nullptr;
    velora::test_support::TrafficRig traffic;
    Native() {
        renderer = renderer_over_the_synthetic_image(device);
        traffic.context.renderer_links.renderer = renderer;
    }
};
Native& native() {
    static Native* n = new Native();
    return *n;
}

// The laid matrix as the router's current matrix, and the renderer's words
// as the guest blocks hold them.
void lay_native(Native& n, Rig& r) {
    const std::array<float, 16> m = render_matrix(r);
    std::memcpy(n.traffic.arena.data() + n.traffic.stack.offset, m.data(), 64);
    for (const Block& b : {kTransforms, kRenderCamera})
        for (u32 w = 0; w < b.size / 4; ++w) n.renderer->globals.w(b.at + 4 * w) = r.f.memory.u32(b.at + 4 * w);
}

// The device calls, then the renderer's words.
Outcome native_outcome(Native& n, Outcome o) {
    o.answers = false;
    o.reads = g_device_calls;
    for (const Block& b : {kTransforms, kRenderCamera})
        for (u32 w = 0; w < b.size / 4; ++w) o.reads.push_back(n.renderer->globals.w(b.at + 4 * w));
    return o;
}

Outcome transform_translated(Rig& r, const Input& in) {
    return render_translated(r, 0x409E00, 0, 0, {transform_slot(in)});
}
// Word 0's bit 7: the robots' call hook answers the row, as an AUTOSCENE
// display reaches it; else the traffic router.
bool through_the_robots(const Input& in) { return (in.words[0] & 0x80) != 0; }
// Word 0's bit 6: the row follows a pass's end (0x410670, the pass words
// cleared through the same row), as a display's next pass sets its view.
bool after_a_pass(const Input& in) { return (in.words[0] & 0x40) != 0; }
Outcome transform_native(Rig& r, const Input& in) {
    Native& n = native();
    lay_native(n, r);
    g_device_calls.clear();
    n.traffic.race->draws = nullptr;
    if (through_the_robots(in))
        return native_outcome(n, guarded([&](Outcome&) {
                                  const auto hook = velora::platform::robots_detail::make_hook(
                                      n.traffic.context, n.traffic.context.race.robots, n.traffic.stack, nullptr);
                                  PcRaceCall call;
                                  if (after_a_pass(in)) {
                                      call.address = 0x410670;
                                      hook(call);
                                  }
                                  call.address = 0x409E00;
                                  call.args[call.count++] = transform_slot(in);
                                  hook(call);
                              }));
    return native_outcome(n, guarded([&](Outcome&) {
                              if (after_a_pass(in)) n.traffic.call(0x410670, {});
                              n.traffic.call(0x409E00, {transform_slot(in)});
                          }));
}

// The particles' display answers its matrix rows itself: the renderer's
// current matrix set for the slot the call names (0x409DF0), or for the
// world (0x411060). The laid matrix is made the renderer's current one.
Outcome display_row_native(Rig& r, u32 x86, u32 slot) {
    Native& n = native();
    lay_native(n, r);
    const std::array<float, 16> m = render_matrix(r);
    velora::driving::PcMatrixStack& stack = n.renderer->matrix_stack;
    if (stack.offset < 0 || static_cast<std::uint64_t>(stack.offset) + 64 > stack.size) std::abort();
    std::memcpy(stack.arena + stack.offset, m.data(), 64);
    g_device_calls.clear();
    return native_outcome(n, guarded([&](Outcome&) {
                              PcRaceCall call;
                              call.address = x86;
                              if (x86 == 0x409DF0) call.args[call.count++] = slot;
                              race_effects_display_call(n.traffic.context, *n.renderer, call);
                          }));
}

Outcome leaf_translated(Rig& r, const Input& in) {
    return render_translated(r, 0x409DF0, 0, 0, {renderer_slot(in)});
}
// Word 0's bit 5: the slot's matrix recorded in a display's frame as a
// model's display records it, between the immediate mode's end and the
// opaque queue's flush, with a model and an overridden one of no resource
// (a car whose bank is not loaded): the router's other leaf rows and the
// player's other leaves run around the row, and leave the device and the
// renderer's words as the row alone does.
bool in_a_frame(const Input& in) { return (in.words[0] & 0x20) != 0; }
void record_leaf(Native& n, const Input& in) {
    using namespace velora::platform;
    if (!in_a_frame(in)) {
        n.traffic.call(0x409DF0, {renderer_slot(in)});
        return;
    }
    n.traffic.call(kDrawImmediateOff, {});
    n.traffic.call(0x409DF0, {renderer_slot(in)});
    n.traffic.call(kDrawObject, {0xFFFFFFFFu, 1, 0, 0, 0, 0});
    n.traffic.call(kDrawObjectOverride, {0xFFFFFFFFu, 0, 0, 0});
    n.traffic.call(kDrawQueueFlush, {});
}

// Word 0's bit 6: the row reached outside a display, with no draw list,
// as a control entry's display or a translated caller reaches it: the
// router makes the draw at once.
bool outside_a_display(const Input& in) { return (in.words[0] & 0x40) != 0; }

// The row records into the display's list; the race's player plays it.
// Word 0's bit 4: the particles' display answers it instead.
Outcome leaf_native(Rig& r, const Input& in) {
    if ((in.words[0] & 0x10) != 0) return display_row_native(r, 0x409DF0, renderer_slot(in));
    Native& n = native();
    lay_native(n, r);
    if (outside_a_display(in)) {
        g_device_calls.clear();
        n.traffic.race->draws = nullptr;
        return native_outcome(n, guarded([&](Outcome&) { n.traffic.call(0x409DF0, {renderer_slot(in)}); }));
    }
    static std::vector<PcVehicleDrawCall>* list = new std::vector<PcVehicleDrawCall>();
    list->clear();
    g_device_calls.clear();
    n.traffic.race->draws = list;
    Outcome o = guarded([&](Outcome&) {
        record_leaf(n, in);
        g_device_calls.clear();
        native_race_draw_list_execute(n.traffic.context, *n.renderer, *list);
    });
    n.traffic.race->draws = nullptr;
    return native_outcome(n, o);
}

}  // namespace twins_draw_rows
