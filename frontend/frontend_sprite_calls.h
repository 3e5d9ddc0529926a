// The game's sprite routines, answered natively on the frontend sprite
// table by x86 address. Each router that reaches them (the frontend owner,
// the object runtime, the traffic and race-end call services) adds its own
// steps around this and answers the sprite draw routines 0x4289B0, 0x4289E0,
// 0x428AC0 and 0x429530 itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/pc_race_memory.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_toolkit.h"

namespace velora::platform {

enum class FrontendSpriteAnswer {
    answered,           // eax holds the routine's answer
    declined,           // the routine did nothing (a handle above 1,343, a refused value); eax 0
    unknown_routine,    // not one of the sprite routines; nothing done
    missing_arguments,  // fewer argument words than the routine takes; nothing done
};

// Answers routine `routine` with argument words `args[0..count)`; `option`
// is the router's option word for the two create routines. Guest memory
// (the matrix of 0x4287B0, the outputs of 0x4294C0 and 0x429780) goes
// through `memory`, whose unmapped accesses raise its own error.
//
// 0x428320 (id, group, play) and 0x428460 (id, group, play, first, last):
// create; 0x4285A0 (handle): release; 0x428600: clear_allocations; 0x428730
// (handle, shown): the shown byte; 0x428770 (handle, word): the control
// word; 0x4287B0 (handle, matrix address): set_matrix; 0x428800 (handle,
// speed bits): set_speed; 0x428840 (handle): the word at byte 20 (the frame),
// 0 without a slot; 0x428880 (handle): status, 0 for a negative handle;
// 0x4288C0 (handle, frame): set_frame; 0x428940 (handle, colour): the colour
// word; 0x4294C0 (id, x address, y address): half the scene's width and
// height, each truncated first, as floats, or eax 0xFFFFFFFF without the
// scene; 0x429780 (id, first address, last address): the scene's first
// frame and its frame count less 1, each truncated (0x80000000 for NaN or a
// magnitude of 2^31 or more, so the last frame of such a count wraps to
// 0x7FFFFFFF), each written only when its address is not 0.
FrontendSpriteAnswer frontend_sprite_call(FrontendSprites& sprites, std::uint32_t routine,
                                          const std::uint32_t* args, std::size_t count, std::uint32_t option,
                                          const PcRaceMemory& memory, std::uint32_t& eax);

// x86 0x429530 (sprite, x, y, depth, frame): a sprite of the shared UI
// pack drawn at (x, y) from the screen's centre (f32 bits) on draw layer
// `depth` at animation frame `frame`, as the icon record the frontend layer
// draws; the sprite word holds the pack tag (high half) and the scene (low
// half). False, `icon` as it was, for a layer above 20, a negative frame
// or a place that is not finite: the frontend layer refuses such an icon,
// and with it every icon of the frame.
bool frontend_sprite_draw_429530(std::uint32_t sprite, std::uint32_t x_bits, std::uint32_t y_bits,
                                 std::uint32_t depth, std::uint32_t frame, FrontendWindowIcon& icon);

}  // namespace velora::platform
