// Scratch blocks (traffic/traffic_scratch.h) and pushed matrices that the
// course-object routines hold for the life of one member and give back on
// every exit, an exception's included.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_scratch.h"

namespace velora::platform::traffic_module {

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
