// The display rate and frame interpolation.
//
// The game's logic runs in ticks of 1/60 s. Above 60 frames a second a
// frame may run no tick, one or several, and moving things are shown
// blended between the state before and after the last tick. Modules note,
// during a tick, how to show an object blended and how to put its exact
// state back; after a frame's ticks every note is blended, and before the
// next tick every object is restored, last queued first. Main thread only.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"

#include <functional>

namespace velora::enhancements {

unsigned int display_rate();
// Above 60 the rate is stored; 60 or less restores and drops every note and
// stores 60.
void set_display_rate(unsigned int rate);
bool display_frames();
float display_blend();
unsigned int display_ticks();
void display_before_tick();
void display_after_ticks(float blend, unsigned int ticks);
// Notes an object (identified by `key`) for the current tick; a second note
// of the same key replaces its callables. `restore` may be empty.
void display_note(const void* key, std::function<void()> blend, std::function<void()> restore);
// Notes a car (its whole work block, at least 4,172 bytes): its display
// matrix is rebuilt blended by `blend_factor` and put back to the tick's
// exact matrix before the next tick. Car notes blend before all others, so
// that notes built on a car's matrix (its driver) read the blended one.
void display_note_car(velora::driving::Bytes car, std::function<float()> blend_factor, unsigned char pose);
// The matrix stack that blend callables build matrices on (a 4,096-byte
// arena, depth limit 64), alive for the whole process.
velora::driving::PcMatrixStack& display_matrices();

}  // namespace velora::enhancements
