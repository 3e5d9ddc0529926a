#include "bridge/vlrx86_cpu.h"

#include <cmath>
#include <cstdio>

namespace vlrx86 {

std::string hex(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string fault_message(u32 x86, const std::string& text) { return "translated code at " + hex(x86) + ": " + text; }

void fault(Cpu& c, u32 x86, const char* text) {
    if (c.fault) c.fault(c, x86, text);
    throw std::runtime_error(fault_message(x86, text));
}

i64 fpu_round(const Cpu& c, double v, int bits) { return fpu_round_mode((c.fpu_control >> 10) & 3, v, bits); }

i64 fpu_round_mode(u32 rounding, double v, int bits) {
    const i64 indefinite = bits == 64 ? INT64_MIN : static_cast<i64>(INT32_MIN);
    if (std::isnan(v)) return indefinite;
    double r;
    switch (rounding & 3) {
        case 0: r = std::nearbyint(v); break;  // host default is nearest-even
        case 1: r = std::floor(v); break;
        case 2: r = std::ceil(v); break;
        default: r = std::trunc(v); break;
    }
    // 2^(bits-1) is exact in a double; anything at or beyond either bound is
    // out of range for the destination.
    const double limit = std::ldexp(1.0, bits - 1);
    if (!(r >= -limit && r < limit)) return indefinite;
    return static_cast<i64>(r);
}

}  // namespace vlrx86
