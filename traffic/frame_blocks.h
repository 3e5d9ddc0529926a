// What a routine-frame member holds for its own life and gives back on every
// exit, an exception's included: scratch blocks and pushed matrices.
#pragma once

#include "bridge/fresh_blocks.h"
#include "bridge/pc_matrix_stack.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

// A zeroed block of the frame's scratch stack: the same stale byte for every
// byte a routine leaves unwritten, where the game's frame holds what the
// last call left (a rig's frame pattern in place of the zero where one is
// set, bridge/fresh_blocks.h, the byte the translation's fresh frame holds).
class ScratchBlock {
public:
    ScratchBlock(T& t, u32 n) : t_(t), saved_(t.scratch) {
        at = t.reserve(n);
        const u32 fill = u32{fresh_frame_fill()} * 0x01010101u;
        for (u32 i = 0; i < ((n + 15) & ~u32{15}); i += 4) t.memory->put32(at + i, fill);
    }
    ~ScratchBlock() { t_.scratch = saved_; }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    u32 at = 0;

private:
    T& t_;
    u32 saved_;
};

// A copy of a guest matrix pushed on the context's matrix stack, popped once.
class PushedMatrix {
public:
    PushedMatrix(T& t, u32 m) : stack_(t.context->matrices) {
        driving::pc_matrix_push_load(stack_, t.memory->bytes(m, 64));
    }
    ~PushedMatrix() { pop(); }
    PushedMatrix(const PushedMatrix&) = delete;
    PushedMatrix& operator=(const PushedMatrix&) = delete;
    void pop() {
        if (pushed_) driving::pc_matrix_pop(stack_);
        pushed_ = false;
    }

private:
    driving::PcMatrixStack& stack_;
    bool pushed_ = true;
};

}  // namespace velora::platform::traffic_module
