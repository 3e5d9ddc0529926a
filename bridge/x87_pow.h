// The game runtime's power routine (base in ST(1), exponent in ST(0)) as its
// callers see it: the fraction of the exponent's binary logarithm goes
// through single precision before the two halves are put back together.
#pragma once

namespace velora::driving {

// base to the power exponent; `domain` set for a base below 0, 0 with an
// exponent not above 0, or any infinite or NaN operand.
double x87_pow_5826d0(double base, double exponent, bool& domain);

}  // namespace velora::driving
