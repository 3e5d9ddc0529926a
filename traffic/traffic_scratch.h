// A zeroed block of the routine frame's scratch stack, held for the life of
// one member and given back on every exit, an exception's included.
#pragma once

#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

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

}  // namespace velora::platform::traffic_module
