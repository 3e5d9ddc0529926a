#include "bridge/x87_pow.h"

#include <algorithm>
#include <cmath>

namespace velora::driving {

double x87_pow_5826d0(double b, double e, bool& domain) {
    domain = false;
    if (b == 0.0) {
        domain = !(e > 0.0);
        return 0.0;
    }
    if (b < 0.0 || std::isinf(b) || std::isnan(b) || std::isinf(e) || std::isnan(e)) {
        domain = true;
        return std::nan("");
    }
    const double y = e * std::log2(b);
    const double n = std::nearbyint(y);
    const float fr = static_cast<float>(y - n);
    const float r = static_cast<float>((std::exp2(static_cast<double>(fr)) - 1.0) + 1.0);
    // Past 2^4096 either way the scale is infinite or zero for any r, so the
    // exponent is held there before it becomes an int (which a large one
    // would not fit).
    return std::ldexp(static_cast<double>(r), static_cast<int>(std::clamp(n, -4096.0, 4096.0)));
}

}  // namespace velora::driving
