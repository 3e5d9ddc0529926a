// What a routine-frame member holds for its own life and gives back on every
// exit, an exception's included: scratch blocks and pushed matrices.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

// A zeroed block of the frame's scratch stack.
class ScratchBlock {
public:
    ScratchBlock(T& t, u32 n) : t_(t), saved_(t.scratch) {
        at = t.reserve(n);
        for (u32 i = 0; i < ((n + 15) & ~u32{15}); i += 4) t.memory->put32(at + i, 0);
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
