/*
 * Works out reference results for x87 arithmetic by splitting doubles into integer parts,
 * computing on big integers and rounding once to a chosen number of bits. exact_round and
 * exact_reference first sort out the operands that have no big-integer form here and give those to
 * host_double; the rest go through exact_rounded, which picks round_ratio or round_sqrt, and
 * compose packs the rounded integer back into a double. Separate routines run the host's x87
 * instructions and do the pi/2 reduction in 128-bit integers. No state is shared between calls.
 */
#include "tests/bridge/x87_oracle.h"

#include <tommath.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace velora::test_x87 {

namespace {

// Aborts rather than returning, so a failed allocation can never pass as a reference value.
void ok(mp_err e) {
    if (e != MP_OKAY) {
        std::fprintf(stderr, "libtommath failed: %d\n", static_cast<int>(e));
        std::abort();
    }
}

// Just enough RAII over mp_int for the oracle.
struct Big {
    mp_int v;
    Big() { ok(mp_init(&v)); }
    explicit Big(std::uint64_t x) { ok(mp_init_u64(&v, x)); }
    Big(const Big& o) { ok(mp_init_copy(&v, &o.v)); }
    // Both sides already own an initialised mp_int, so this copies digits into the existing one;
    // the destructor still clears each exactly once.
    Big& operator=(const Big& o) {
        if (this != &o) ok(mp_copy(&o.v, &v));
        return *this;
    }
    ~Big() { mp_clear(&v); }
    int bits() const { return mp_count_bits(&v); }
    bool zero() const { return mp_iszero(&v) == MP_YES; }
    bool negative() const { return mp_isneg(&v) == MP_YES; }
};

// mp_mul_2d needs a count of zero or more, so callers test the sign and shift the other side of a
// comparison or division instead.
Big shl(const Big& a, int n) {
    Big r;
    ok(mp_mul_2d(&a.v, n, &r.v));
    return r;
}
Big mul(const Big& a, const Big& b) {
    Big r;
    ok(mp_mul(&a.v, &b.v, &r.v));
    return r;
}
Big add(const Big& a, const Big& b) {
    Big r;
    ok(mp_add(&a.v, &b.v, &r.v));
    return r;
}
Big neg(const Big& a) {
    Big r;
    ok(mp_neg(&a.v, &r.v));
    return r;
}
Big abs(const Big& a) {
    Big r;
    ok(mp_abs(&a.v, &r.v));
    return r;
}
int cmp(const Big& a, const Big& b) { return mp_cmp(&a.v, &b.v); }

// A finite double as (-1)^sign * M * 2^e with M an integer below 2^53.
struct Parts {
    bool sign;
    std::uint64_t m;
    int e;
};
// A subnormal has no hidden bit and shares the fixed exponent -1074. For 1.0 the biased exponent
// is 1023, giving m = 2^52 and e = -52. Infinities and NaNs are not recognised, so callers must
// exclude them.
Parts parts(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) return {(bits >> 63) != 0, frac, -1074};
    return {(bits >> 63) != 0, frac | (std::uint64_t{1} << 52), biased - 1075};
}

struct Rounded {
    double value;
    bool inexact;
};

// q * 2^g as a double without host arithmetic: q < 2^54, g >= -1074.
double compose(bool sign, std::uint64_t q, int g) {
    if (q == 0) return sign ? -0.0 : 0.0;
    while (q >= (std::uint64_t{1} << 53)) {  // only after a carry: q is even
        q >>= 1;
        ++g;
    }
    // Example: q = 3, g = 0 has top = 1, so q shifts left by 51, g becomes -51, and the biased
    // exponent is 1024 with fraction 2^51, which is 3.0.
    int top = 63 - std::countl_zero(q);  // leading bit position
    std::uint64_t bits;
    if (g + top > 1023) {
        bits = std::uint64_t{0x7FF} << 52;
    } else if (g + top < -1022) {
        // subnormal: q * 2^g = f * 2^-1074 exactly
        bits = q << (g + 1074);
    } else {
        const int shift = 52 - top;
        q <<= shift;
        g -= shift;
        bits = (static_cast<std::uint64_t>(g + 1075) << 52) | (q & ((std::uint64_t{1} << 52) - 1));
    }
    if (sign) bits |= std::uint64_t{1} << 63;
    return std::bit_cast<double>(bits);
}

// The positive rational n / d * 2^s rounded to `p` bits on a grid of spacing
// at least 2^-1074, ties to even.
Rounded round_ratio(bool sign, const Big& n, const Big& d, int s, int p) {
    // Bit lengths alone give the quotient's leading exponent only to within one; the comparison
    // settles it. For 1/3, bl is -1, and 2 >= 3 fails, so the exponent is -2, as 1/3 lies in [1/4,
    // 1/2).
    const int bl = n.bits() - d.bits();
    const bool at_least = bl >= 0 ? cmp(n, shl(d, bl)) >= 0 : cmp(shl(n, -bl), d) >= 0;
    const int E = (at_least ? bl : bl - 1) + s;  // floor(log2 of the value)
    int g = E - p + 1;
    // The clamp leaves fewer than p bits for tiny values, so they are rounded once on the
    // subnormal grid and not again in compose.
    if (g < -1074) g = -1074;
    if (E > 1100) return {compose(sign, 1, 1100), true};  // far beyond the double range
    const int sh = s - g;
    const Big num = sh >= 0 ? shl(n, sh) : n;
    const Big den = sh >= 0 ? d : shl(d, -sh);
    Big q, rem;
    ok(mp_div(&num.v, &den.v, &q.v, &rem.v));
    std::uint64_t qi = mp_get_mag_u64(&q.v);
    // Twice the remainder against the divisor tells which side of the half the value lies. With p
    // = 24, 1 + 2^-24 leaves q = 2^23 and an exact tie; q is even, so the result is 1.0.
    const int c = cmp(shl(rem, 1), den);
    if (c > 0 || (c == 0 && (qi & 1))) ++qi;
    return {compose(sign, qi, g), !rem.zero()};
}

// Plain division truncates toward zero; a negative odd exponent must round down, so -3 gives -2
// and not -1.
int floor_div2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// sqrt(m * 2^e) rounded to `p` bits, ties to even.
Rounded round_sqrt(std::uint64_t m, int e, int p) {
    Big M(m);
    // The exponent must be even to be halved by the root, so an odd one lends a factor of two to
    // M.
    if (e & 1) {
        M = shl(M, 1);
        e -= 1;
    }
    const int E = floor_div2(M.bits() - 1 + e);
    // No clamp is needed: the smallest root is 2^-537, far above the subnormal range.
    const int g = E - p + 1;
    // The root equals sqrt(M * 2^t) * 2^g. For 4.0 at p = 24, M = 2^52, e = -50, E = 1, g = -22
    // and t = -6, so y = 2^46, q = 2^23 and the result is 2.
    const int t = e - 2 * g;
    Big q;
    Big four_y, odd_sq;
    if (t >= 0) {
        const Big y = shl(M, t);
        ok(mp_sqrt(&y.v, &q.v));
        four_y = shl(y, 2);
    } else {
        Big y, r;
        ok(mp_div_2d(&M.v, -t, &y.v, &r.v));
        ok(mp_sqrt(&y.v, &q.v));
        // The bits dropped from y do not change the integer root but can decide the rounding, so
        // the comparison goes back to the full M and scales the other side by 2^-t.
        four_y = shl(M, 2);
    }
    // Compares the root with q + 1/2 without fractions, by squaring: 4y against (2q + 1)^2.
    const Big odd = add(shl(q, 1), Big(1));
    odd_sq = mul(odd, odd);
    if (t < 0) odd_sq = shl(odd_sq, -t);
    std::uint64_t qi = mp_get_mag_u64(&q.v);
    const int c = cmp(four_y, odd_sq);
    if (c > 0 || (c == 0 && (qi & 1))) ++qi;
    // Exact when q^2 * 2^(2g) is the operand itself.
    const Big qsq = mul(q, q);
    const bool inexact = t >= 0 ? cmp(qsq, shl(M, t)) != 0 : cmp(shl(qsq, -t), M) != 0;
    return {compose(false, qi, g), inexact};
}

// Zero factors, dividends and divisors are kept out because round_ratio needs a positive ratio to
// find a leading bit. Zeros in a sum are allowed, as exact_rounded reports a zero total itself.
bool exact_defined(Op op, double a, double b) {
    if (op == Op::sqrt) return std::isfinite(a) && a > 0.0;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    if (op == Op::div) return b != 0.0 && a != 0.0;
    if (op == Op::mul) return a != 0.0 && b != 0.0;
    return true;
}

// nullopt-like: returns false when the exact result is zero.
bool exact_rounded(Op op, double a, double b, int p, Rounded& out) {
    if (op == Op::sqrt) {
        const Parts x = parts(a);
        out = round_sqrt(x.m, x.e, p);
        return true;
    }
    Parts x = parts(a);
    Parts y = parts(b);
    if (op == Op::sub) y.sign = !y.sign;
    switch (op) {
    case Op::add:
    case Op::sub: {
        // Aligning to the smaller exponent makes both operands integers on one grid, so the sum
        // loses nothing however far apart they are.
        const int e = x.e < y.e ? x.e : y.e;
        Big A = shl(Big(x.m), x.e - e);
        Big B = shl(Big(y.m), y.e - e);
        if (x.sign) A = neg(A);
        if (y.sign) B = neg(B);
        const Big S = add(A, B);
        if (S.zero()) return false;
        out = round_ratio(S.negative(), abs(S), Big(1), e, p);
        return true;
    }
    case Op::mul:
        out = round_ratio(x.sign != y.sign, mul(Big(x.m), Big(y.m)), Big(1), x.e + y.e, p);
        return true;
    case Op::div:
        out = round_ratio(x.sign != y.sign, Big(x.m), Big(y.m), x.e - y.e, p);
        return true;
    default: return false;
    }
}

// A midpoint needs exactly 25 bits: rounding to 25 keeps it and rounding to 24 changes it, as with
// 1 + 2^-24. Adding 0.0 just feeds r through the exact rounding, and the nonzero r ensures both
// outputs are written.
bool is_24bit_midpoint(double r) {
    if (r == 0.0 || !std::isfinite(r)) return false;
    Rounded r25, r24;
    exact_rounded(Op::add, r, 0.0, 25, r25);
    exact_rounded(Op::add, r, 0.0, 24, r24);
    return r25.value == r && r24.value != r;
}

}  // namespace

double host_double(Op op, double a, double b) {
    switch (op) {
    case Op::add: return a + b;
    case Op::sub: return a - b;
    case Op::mul: return a * b;
    case Op::div: return a / b;
    case Op::sqrt: return std::sqrt(a);
    }
    return 0.0;
}

std::string hex(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (0x%016llx)", v, static_cast<unsigned long long>(bits(v)));
    return buf;
}

double exact_round(Op op, double a, double b, int bits) {
    if (!exact_defined(op, a, b)) return host_double(op, a, b);
    Rounded r;
    // An exact zero carries no sign in the big integers, so the host operation supplies +0 or -0.
    if (!exact_rounded(op, a, b, bits, r)) return host_double(op, a, b);
    return r.value;
}

Reference exact_reference(Op op, double a, double b) {
    Reference ref{};
    if (!exact_defined(op, a, b)) {
        ref.expected = ref.double_result = host_double(op, a, b);
        return ref;
    }
    Rounded r53;
    if (!exact_rounded(op, a, b, 53, r53)) {
        ref.expected = ref.double_result = host_double(op, a, b);
        return ref;
    }
    ref.double_result = r53.value;
    ref.decided_by_error = r53.inexact && is_24bit_midpoint(r53.value);
    const double mag = std::fabs(r53.value);
    const std::uint64_t low = std::bit_cast<std::uint64_t>(r53.value) & 0x1FFFFFFFu;
    // The lower bound is the largest 24-bit value below 2^-126. Narrowing to a single there has
    // spacing 2^-149, so even that bound ties up to 2^-126. An exact midpoint, 2^-126 - 2^-151,
    // falls through to the rounding below.
    if (mag >= 0x1p-126 - 0x1p-150 && mag < 0x1p-126 && low != 0x10000000u) {
        ref.expected = std::signbit(r53.value) ? -0x1p-126 : 0x1p-126;
        return ref;
    }
    Rounded r24;
    // Rounds from the operands again, not from r53, to avoid double rounding. For (1 + 2^-24) +
    // 2^-80 the double is the midpoint 1 + 2^-24, which would tie down to 1.0, while the exact sum
    // rounds up to 1 + 2^-23.
    exact_rounded(op, a, b, 24, r24);
    ref.expected = r24.value;
    return ref;
}

long double host_x87(Op op, double a, double b) {
    const std::uint16_t single = 0x007F;  // all exceptions masked, 24-bit precision, nearest
    std::uint16_t saved = 0;
    long double r = 0.0L;
    switch (op) {
    case Op::add:
        // Saving, setting and restoring the control word stay in one asm block, so no other x87
        // code runs at single precision. fldl and fstpt are exact; only the arithmetic instruction
        // rounds.
        asm volatile("fnstcw %[saved]\n\tfldcw %[single]\n\tfldl %[a]\n\tfaddl %[b]\n\tfstpt %[r]\n\tfldcw %[saved]"
                     : [r] "=m"(r), [saved] "+m"(saved)
                     : [single] "m"(single), [a] "m"(a), [b] "m"(b)
                     : "st");
        break;
    case Op::sub:
        asm volatile("fnstcw %[saved]\n\tfldcw %[single]\n\tfldl %[a]\n\tfsubl %[b]\n\tfstpt %[r]\n\tfldcw %[saved]"
                     : [r] "=m"(r), [saved] "+m"(saved)
                     : [single] "m"(single), [a] "m"(a), [b] "m"(b)
                     : "st");
        break;
    case Op::mul:
        asm volatile("fnstcw %[saved]\n\tfldcw %[single]\n\tfldl %[a]\n\tfmull %[b]\n\tfstpt %[r]\n\tfldcw %[saved]"
                     : [r] "=m"(r), [saved] "+m"(saved)
                     : [single] "m"(single), [a] "m"(a), [b] "m"(b)
                     : "st");
        break;
    case Op::div:
        asm volatile("fnstcw %[saved]\n\tfldcw %[single]\n\tfldl %[a]\n\tfdivl %[b]\n\tfstpt %[r]\n\tfldcw %[saved]"
                     : [r] "=m"(r), [saved] "+m"(saved)
                     : [single] "m"(single), [a] "m"(a), [b] "m"(b)
                     : "st");
        break;
    case Op::sqrt:
        asm volatile("fnstcw %[saved]\n\tfldcw %[single]\n\tfldl %[a]\n\tfsqrt\n\tfstpt %[r]\n\tfldcw %[saved]"
                     : [r] "=m"(r), [saved] "+m"(saved)
                     : [single] "m"(single), [a] "m"(a)
                     : "st");
        break;
    }
    return r;
}

// Precision control does not affect fsin or fcos, so the control word is left alone. For |x| of
// 2^63 or more the instruction leaves its operand in place, and x itself comes back.
long double host_fsin(long double x) {
    long double r = 0.0L;
    asm volatile("fldt %[x]\n\tfsin\n\tfstpt %[r]" : [r] "=m"(r) : [x] "m"(x) : "st");
    return r;
}

long double host_fcos(long double x) {
    long double r = 0.0L;
    asm volatile("fldt %[x]\n\tfcos\n\tfstpt %[r]" : [r] "=m"(r) : [x] "m"(x) : "st");
    return r;
}

Reduction reduce_66(double x) {
    using u128 = unsigned __int128;
    const Parts p = parts(x);
    // |x| = M * 2^e; the reduction works on M * 2^(e + 65), below 2^128.
    const u128 scaled = u128{p.m} << (p.e + 65);
    // In units of 2^-65, pi/2 is kPi66 itself, so one division counts the quarter turns. For 256
    // the quotient is 162, giving quadrant 2. The sign of x is dropped, so callers must account
    // for it.
    const u128 quotient = scaled / kPi66;
    return {scaled % kPi66, static_cast<unsigned>(quotient & 3u)};
}

}  // namespace velora::test_x87
