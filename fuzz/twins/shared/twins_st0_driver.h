// The x87 answer of a translation that answers in ST0, as its caller reads
// it (translated_call_list gives back EAX alone): a driver below every game
// routine calls the routine with the registers given and keeps ST0, or a
// NaN where the routine leaves no value pushed. The differential targets
// put it at the head of their set's table.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "bridge/vlrx86_cpu.h"

namespace twins_st0 {

struct St0Run {
    std::uint32_t target = 0;
    double st0 = 0;
};
inline St0Run g_st0;
inline constexpr std::uint32_t kSt0Driver = 0x400100;
inline void st0_driver(vlrx86::Cpu& c) {
    const std::uint32_t entry = c.esp;
    const std::uint32_t top = c.fpu_top;
    vlrx86::push32(c, kSt0Driver + 0x80);
    vlrx86::Routine routine = c.find_routine(g_st0.target);
    if (routine == nullptr) throw std::runtime_error("no translation answers in ST0 here");
    routine(c);
    g_st0.st0 = ((top - c.fpu_top) & 7u) == 1 ? vlrx86::st(c, 0) : std::nan("");
    c.esp = entry + 4;
}

}  // namespace twins_st0
