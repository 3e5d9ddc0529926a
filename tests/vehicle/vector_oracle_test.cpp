// The car code's vector routines against the host x87 unit (control word
// 0x007F, stores through fstp m32), on random and adversarial operands:
// exact ties, results below 2^-126, squares that overflow single. Samples
// with a host result in the band just below 2^-126 are left out, since the
// arithmetic's rule settles that band differently on purpose. The same
// samples show that every difference between plain single precision and
// the routines comes from a special step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "bridge/d3dx_math.h"
#include "tests/vehicle/fpu_kinds.h"
#include "tests/vehicle/vector_formulas.h"
#include "vehicle/driving_steps.h"
#include "vehicle/x87_vector.h"

namespace velora::test_vehicle {
namespace {

using driving::PcMatrix16;
using test_x87::Rng;

// Compares the driving library's results bit for bit with the formula templates run on HostFpu,
// using seeded random operands everywhere but in the fixed table at the end. Standalone routines
// go through a table that pairs a library call with one formula on three arithmetics; the
// steering, contact and tyre steps write inputs into byte buffers, run the step and read its
// fields back. host_band is a shared flag that must be cleared before the host calculation and
// read after it, because a raised flag excludes the sample from that comparison. Counters guard
// against tests that pass without reaching the interesting path.
float draw(Rng& rng) {
    const int kind = rng.range(0, 9);
    const bool negative = rng.chance(50);
    std::uint32_t mantissa = static_cast<std::uint32_t>(rng.next() & 0x7FFFFFu);
    int exponent = rng.range(-20, 20);
    switch (kind) {
    case 0:
        return negative ? -0.0f : 0.0f;
    case 1:
    case 2:
        // Clearing the low twelve bits leaves at most twelve significant bits, the leading one
        // included.
        mantissa &= 0x7FF000u;  // few bits: products and sums land on exact ties
        break;
    case 3:
        // A value with exponent -70 has a square of at least 2^-140 and less than 2^-138, far
        // below the smallest normal single.
        exponent = rng.range(-80, -60);  // products and sums below 2^-126
        break;
    case 4:
        // Even the lowest exponent here is enough: 2^64 squared is 2^128, just past the largest
        // finite single.
        exponent = rng.range(64, 100);  // squares beyond the single range
        break;
    case 5:
        mantissa = 0;
        break;
    default:
        break;
    }
    // The leading bit is set explicitly and the integer stays below 2^24, so the conversion to
    // float is exact. Mantissa 0x400000 with exponent 1 gives 12582912 * 2^-22 = 3.0.
    const float f = std::ldexp(static_cast<float>(0x800000u | mantissa), exponent - 23);
    return negative ? -f : f;
}

// A braced list is evaluated from left to right, so x, y and z take their draws in a fixed order
// and a seed reproduces the same vector.
CourseProbe draw_vec(Rng& rng) { return {draw(rng), draw(rng), draw(rng)}; }

// Comparing bits tells -0 from +0 and lets a NaN equal itself, neither of which a float comparison
// would do.
bool same(const CourseProbe& a, const CourseProbe& b) {
    return fbits(a.x) == fbits(b.x) && fbits(a.y) == fbits(b.y) && fbits(a.z) == fbits(b.z);
}
std::string show(const CourseProbe& v) {
    char b[160];
    // The %a format prints the exact value in hexadecimal, so operands from a failure message can
    // be fed back without rounding.
    std::snprintf(b, sizeof b, "(%a, %a, %a)", v.x, v.y, v.z);
    return b;
}

struct Sample {
    CourseProbe v, w;
    float s;
};

// Results made comparable: vectors and matrices as floats, values kept on
// the FPU as doubles.
struct Result {
    // Singles and doubles share this list without a type mark. Both sides of a comparison must
    // therefore add the same values at the same width and in the same order: a length added as
    // float on one side and as double on the other would not match.
    std::vector<std::uint64_t> bits;
    bool operator==(const Result&) const = default;
};
void add(Result& r, float f) { r.bits.push_back(fbits(f)); }
void add(Result& r, double d) { r.bits.push_back(dbits(d)); }
void add(Result& r, X87 x) { add(r, x.value); }
// The constraint limits this overload to types that wide accepts, so an FPU value is recorded at
// full width and not as a stored single.
template <class T>
    requires requires(T t) { wide(t); }
void add(Result& r, T t) {
    add(r, wide(t));
}
void add(Result& r, const CourseProbe& v) {
    add(r, v.x);
    add(r, v.y);
    add(r, v.z);
}
template <class E, std::size_t N>
void add(Result& r, const std::array<E, N>& a) {
    for (const E& e : a) add(r, e);
}
template <class... A>
Result result(const A&... parts) {
    // The comma fold appends the parts in argument order, which makes that order part of the
    // comparison.
    Result r;
    (add(r, parts), ...);
    return r;
}

// A 3 x 3 part and translation row built from a sample's operands.
PcMatrix16 matrix_of(const Sample& s) {
    // Elements 3, 7, 11 and 15 are filled as well, so the fourth column that f_point_velocity sums
    // gets real operands and not the usual 0, 0, 0, 1.
    return {s.w.x, s.s, s.w.y, s.w.z, s.s, s.w.z, s.w.x, s.w.y, s.w.y, s.w.x, s.s, s.w.z, 0, 0, 0, s.s};
}

// One routine: the library's answer, and the same steps written out over
// any arithmetic (called with a value of the arithmetic's type as a tag).
struct Routine {
    const char* name;
    std::function<Result(const Sample&)> library;
    // The host version is the reference, fast shows where plain single precision departs from the
    // library, and tracked is run only for its effect on special_seen.
    std::function<Result(const Sample&)> host, fast, tracked;
    // A sum of two singles is exact whenever it is not a normal single, so
    // the plain sums can never differ; every other routine must be seen to.
    bool can_differ = true;
};

// The formula is written once as a generic lambda and copied into three closures. Each passes a
// default-built tag whose value is ignored; the formula reads only its type through decltype and
// picks the template instance from it.
template <class Lib, class Formula>
Routine routine(const char* name, Lib lib, Formula formula, bool can_differ = true) {
    return {name, lib, [formula](const Sample& s) { return formula(HostFpu{}, s); },
            [formula](const Sample& s) { return formula(FastFloat{}, s); },
            [formula](const Sample& s) { return formula(Tracked{}, s); }, can_differ};
}

// In each entry the library lambda and the formula lambda must read the same sample fields and
// list their results in the same order, or the comparison fails for reasons unrelated to
// arithmetic.
std::vector<Routine> routines() {
    using namespace driving;
    std::vector<Routine> r;
    r.push_back(routine(
        "scale_vec_x87", [](const Sample& s) { return result(scale_vec_x87(s.v, s.s)); },
        [](auto t, const Sample& s) { return result(f_scale<decltype(t)>(s.v, s.s)); }));
    r.push_back(routine(
        "add_vec_x87", [](const Sample& s) { return result(add_vec_x87(s.v, s.w)); },
        [](auto t, const Sample& s) { return result(f_add<decltype(t)>(s.v, s.w)); }, false));
    r.push_back(routine(
        "sub_vec_x87", [](const Sample& s) { return result(sub_vec_x87(s.v, s.w)); },
        [](auto t, const Sample& s) { return result(f_sub<decltype(t)>(s.v, s.w)); }, false));
    r.push_back(routine(
        "vector_length_ext", [](const Sample& s) { return result(vector_length_ext(s.v)); },
        [](auto t, const Sample& s) { return result(f_length<decltype(t)>(s.v)); }));
    r.push_back(routine(
        "x87_length3", [](const Sample& s) { return result(x87_length3(s.w.x, s.w.y, s.w.z)); },
        [](auto t, const Sample& s) { return result(f_length<decltype(t)>(s.w)); }));
    r.push_back(routine(
        "partial_vector_x87", [](const Sample& s) { return result(partial_vector_x87(s.v, s.w)); },
        [](auto t, const Sample& s) { return result(f_partial<decltype(t)>(s.v, s.w)); }));
    r.push_back(routine(
        "projective_vec_x87", [](const Sample& s) { return result(projective_vec_x87(s.v, s.w)); },
        [](auto t, const Sample& s) { return result(f_projective<decltype(t)>(s.v, s.w)); }));
    r.push_back(routine(
        "unit_vector_ext",
        [](const Sample& s) {
            // The routine changes its argument in place, so it works on a copy, and both the
            // returned length and the changed vector are compared.
            CourseProbe v = s.v;
            const X87 len = unit_vector_ext(v);
            return result(len, v);
        },
        [](auto t, const Sample& s) {
            CourseProbe v = s.v;
            const auto len = f_unit<decltype(t)>(v);
            return result(len, v);
        }));
    r.push_back(routine(
        "pc_unit_vector_40eeb0",
        [](const Sample& s) {
            // This entry normalizes w where the one before takes v, but both are held to the same
            // formula, f_unit.
            CourseProbe v = s.w;
            const X87 len = pc_unit_vector_40eeb0(v);
            return result(len, v);
        },
        [](auto t, const Sample& s) {
            CourseProbe v = s.w;
            const auto len = f_unit<decltype(t)>(v);
            return result(len, v);
        }));
    r.push_back(routine(
        "r032_normalize_scale", [](const Sample& s) { return result(r032_normalize_scale(s.v, s.s)); },
        [](auto t, const Sample& s) { return result(f_normalize_scale<decltype(t)>(s.v, s.s)); }));
    r.push_back(routine(
        "cross_pc", [](const Sample& s) { return result(cross_pc(s.v, s.w)); },
        [](auto t, const Sample& s) { return result(f_cross<decltype(t)>(s.v, s.w)); }));
    r.push_back(routine(
        "d3dx_normalize",
        [](const Sample& s) {
            CourseProbe v = s.v;
            d3dx_normalize(v);
            return result(v);
        },
        [](auto t, const Sample& s) {
            CourseProbe v = s.v;
            f_d3dx_normalize<decltype(t)>(v);
            return result(v);
        }));
    r.push_back(routine(
        "scalar2_pc", [](const Sample& s) { return result(scalar2_pc(s.v)); },
        [](auto t, const Sample& s) { return result(f_scalar2<decltype(t)>(s.v)); }));
    r.push_back(routine(
        "unit_vector_pc",
        [](const Sample& s) {
            // The length is a float on both sides here, unlike the entries above that compare it
            // at FPU width.
            CourseProbe v = s.v;
            const float len = unit_vector_pc(v);
            return result(len, v);
        },
        [](auto t, const Sample& s) {
            CourseProbe v = s.v;
            const float len = f_unit_vector_pc<decltype(t)>(v);
            return result(len, v);
        }));
    r.push_back(routine(
        "inverse_vector", [](const Sample& s) { return result(inverse_vector(matrix_of(s), s.v)); },
        [](auto t, const Sample& s) { return result(f_inverse_vector<decltype(t)>(matrix_of(s), s.v)); }));
    // w.x and w.y stand in for sine and cosine without being a matching pair. The result is no
    // rotation, but the arithmetic is still fully determined and can be compared.
    r.push_back(routine(
        "axis_rotation", [](const Sample& s) { return result(axis_rotation(s.v, s.w.x, s.w.y)); },
        [](auto t, const Sample& s) { return result(f_axis_rotation<decltype(t)>(s.v, s.w.x, s.w.y)); }));
    r.push_back(routine(
        "tire_point_velocity", [](const Sample& s) { return result(tire_point_velocity(s.v, matrix_of(s), s.w)); },
        [](auto t, const Sample& s) { return result(f_point_velocity<decltype(t)>(s.v, matrix_of(s), s.w)); }));
    return r;
}

TEST(VehicleVectorOracle, EveryRoutineMatchesTheHostUnitAndFastPathDifferencesAreSpecialSteps) {
    constexpr int kSamples = 60000;
    for (const Routine& routine : routines()) {
        // The seed depends only on the length of the name, so a run is repeatable and routines
        // with names of equal length, such as add_vec_x87 and sub_vec_x87, see the same samples.
        Rng rng(0x5eed0000u + static_cast<std::uint64_t>(std::string(routine.name).size()));
        int compared = 0, differences = 0;
        for (int i = 0; i < kSamples; ++i) {
            const Sample s{draw_vec(rng), draw_vec(rng), draw(rng)};
            // The flag must be lowered before the host version runs, or one excluded sample would
            // exclude those after it.
            host_band() = false;
            const bool agree = routine.library(s) == routine.host(s);
            if (!host_band()) {
                ++compared;
                ASSERT_TRUE(agree) << routine.name << " v=" << show(s.v) << " w=" << show(s.w) << " s=" << s.s;
            }
            // The reference here is the library and not the host, so samples left out of the host
            // comparison still take part in this check.
            if (!(routine.library(s) == routine.fast(s))) {
                ++differences;
                // The tracked result is thrown away. Only the flag it raises counts, so it has to
                // be cleared directly before the call.
                special_seen() = false;
                routine.tracked(s);
                ASSERT_TRUE(special_seen())
                    << routine.name << ": fast path differs without a special step, v=" << show(s.v)
                    << " w=" << show(s.w) << " s=" << s.s;
            }
        }
        // The band is narrow: nearly every sample is compared with the host,
        // and the adversarial operands do reach the special steps.
        EXPECT_GT(compared, kSamples * 9 / 10) << routine.name;
        // A routine that should be able to differ but never does means the samples missed its
        // special steps, so zero differences fail the test there.
        if (routine.can_differ)
            EXPECT_GT(differences, 0) << routine.name;
        else
            EXPECT_EQ(differences, 0) << routine.name;
    }
}

}  // namespace
}  // namespace velora::test_vehicle

namespace velora::test_vehicle {
namespace {

using driving::Bytes;

// Steps 2 and 3 of the steering step (e, h, l, m and u, every one kept on
// the FPU) on the host unit, then steps 4 and 5 in single precision: the
// steering angle, or the refusal, the step must give.
struct SteeringOutcome {
    // An empty text means that angle is valid; otherwise it is the exact message the step must
    // throw.
    std::string error;
    std::int16_t angle = 0;
};

SteeringOutcome host_steering(float b, float c, float w, float r1, float r2, std::int16_t input) {
    // The squares and their difference are plain single arithmetic; the FPU takes over only at the
    // root. If both squares overflow, q is NaN, passes the sign test below and is refused later,
    // because l is then not finite.
    const float q = c * c - b * b;
    if (q < 0.0f) return {"negative steering geometry radicand"};
    const HostFpu e = sqrt_of(HostFpu(q));
    const HostFpu h = HostFpu(w) * HostFpu(0.5f);
    const HostFpu l = e - h;
    if (wide(l) == 0.0 || !std::isfinite(wide(l))) return {"invalid steering geometry denominator"};
    const HostFpu m = HostFpu(b) / l;
    const double a = driving::x87_atan2(X87(wide(m)), X87(1.0f));
    const HostFpu u = HostFpu(a) * HostFpu(10430.3779296875);
    const double uu = wide(u);
    // The negated range test refuses NaN too, and it must come before the cast, which is undefined
    // for values an int32 cannot hold.
    if (!(uu >= -2147483648.0 && uu < 2147483648.0))
        return {"steering integer conversion outside validated finite domain"};
    // The cast truncates toward zero, so a u of 0.9 becomes 0 and is refused before it can be used
    // as a divisor.
    const std::int32_t k = static_cast<std::int32_t>(uu);
    if (k == 0) return {"zero steering geometry angle"};
    const float i = 1.0f / static_cast<float>(k);
    const float p = i * r1 * 32768.0f;
    const float s = i * r2 * 32768.0f;
    // This is not the same as s in single precision. With p = 1e10 and s = 1 the difference rounds
    // to -1e10 and the response becomes 0, which is refused.
    const float response = p + (s - p);
    if (response == 0.0f || !std::isfinite(response)) return {"invalid steering response denominator"};
    // With r1 = r2 the radius cancels: k = 1000 and input = 16384 give about -1000 * 16384 / 32768
    // = -500 before truncation.
    const float v = r1 * ((-1.0f / response) * static_cast<float>(input));
    if (!(v >= -2147483648.0f && v < 2147483648.0f))
        return {"steering integer conversion outside validated finite domain"};
    // The chain of casts keeps the low sixteen bits, so a v of 40000 becomes -25536.
    return {"", static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(v))))};
}

TEST(VehicleVectorOracle, SteeringGeometryMatchesTheHostUnit) {
    Rng rng(0x57EE7u);
    std::vector<std::uint8_t> car(4336), phys(2304), params(9808);
    int steered = 0;
    for (int n = 0; n < 40000; ++n) {
        const float b = std::fabs(draw(rng));
        // Equal values make the radicand exactly zero, a case that independent draws would rarely
        // hit.
        const float c = rng.chance(20) ? b : std::fabs(draw(rng));
        // Widths down to the denormals, whose half only the FPU keeps.
        const float w = rng.chance(30) ? std::ldexp(1.0f, -rng.range(126, 149)) : std::fabs(draw(rng));
        const float r1 = std::fabs(draw(rng)), r2 = std::fabs(draw(rng));
        const std::int16_t input = static_cast<std::int16_t>(rng.range(-32768, 32767));
        host_band() = false;
        const SteeringOutcome want = host_steering(b, c, w, r1, r2, input);
        if (host_band()) continue;
        // The car block is cleared for each sample so that an angle written by an earlier one
        // cannot pass for the current result.
        std::fill(car.begin(), car.end(), 0);
        Bytes pv(params.data(), params.size());
        pv.putf(driving::param_row(4), b);
        pv.putf(driving::param_row(85), c);
        pv.putf(driving::param_row(5), w);
        pv.putf(driving::param_row(83), r1);
        pv.putf(driving::param_row(84), r2);
        Bytes cw(car.data(), car.size());
        driving::put_u16(cw, driving::car::steering_input, static_cast<std::uint16_t>(input));
        std::string got;
        // Only a domain_error counts as a refusal; another exception type would escape and fail
        // the test.
        try {
            driving::steering_operation(cw, Bytes(phys.data(), phys.size()), pv);
        } catch (const std::domain_error& e) {
            got = e.what();
        }
        // The texts are compared exactly, so the order of the checks matters as well: input that
        // breaks two conditions must report the one tested first.
        ASSERT_EQ(got, want.error) << "b=" << b << " c=" << c << " w=" << w;
        if (got.empty()) {
            ++steered;
            ASSERT_EQ(cw.i16(driving::car::steering_angle), want.angle) << "b=" << b << " c=" << c << " w=" << w;
        }
    }
    // Refused samples also pass the comparison above, so this makes sure that a fair number went
    // all the way to an angle.
    EXPECT_GT(steered, 1000);
}

// The contact offset: the height over the ground plane (an FPU dot product
// stored as single), scaled by the normal and carried into the car's frame.
TEST(VehicleVectorOracle, ContactOffsetMatchesTheHostUnit) {
    Rng rng(0xC0417ACu);
    std::vector<std::uint8_t> phys(2304);
    for (int n = 0; n < 40000; ++n) {
        PcMatrix16 b;
        for (float& x : b) x = draw(rng);
        const CourseProbe normal = draw_vec(rng), ground = draw_vec(rng);
        host_band() = false;
        // These subtractions are done in plain single precision before the FPU dot product, as are
        // the three products with t below.
        const CourseProbe delta{ground.x - b[12], ground.y - b[13], ground.z - b[14]};
        const float t = narrow(HostFpu(normal.x) * HostFpu(delta.x) +
                               ((HostFpu(normal.z) * HostFpu(delta.z)) + (HostFpu(normal.y) * HostFpu(delta.y))));
        const CourseProbe h{t * normal.x, t * normal.y, t * normal.z};
        // With an identity matrix, normal (0, 1, 0) and ground point (0, 2, 0), t is 2 and the
        // expected offset is (0, 2, 0).
        const CourseProbe want = f_inverse_vector<HostFpu>(b, h);
        if (host_band()) continue;
        Bytes pw(phys.data(), phys.size());
        driving::write_mat(pw, driving::phys::body_matrix, b);
        driving::write_vec(pw, driving::phys::ground_normal, normal);
        driving::write_vec(pw, driving::phys::ground_point, ground);
        driving::contact_matrix(pw);
        ASSERT_TRUE(same(driving::read_vec(pw, driving::phys::contact_offset), want))
            << "n=" << show(normal) << " g=" << show(ground);
    }
}

}  // namespace
}  // namespace velora::test_vehicle

namespace velora::test_vehicle {
namespace {

// Magnitudes stay from 1/64 to below 16 and are never zero, so chains of several products keep
// clear of overflow. Tests that need a zero vector have to add it themselves.
float moderate(Rng& rng) {
    const float f = std::ldexp(static_cast<float>(0x800000u | (rng.next() & 0x7FFFFFu)), rng.range(-6, 3) - 23);
    return rng.chance(50) ? -f : f;
}

// The tyre-velocity step of one wheel on the host unit: the matrix product
// K comes from the bridge (checked on its own); every other step is the
// host's.
struct WheelKinematics {
    std::string error;
    float speed = 0.0f;
    CourseProbe direction, across;
    std::int16_t heading = 0;
};

WheelKinematics host_tire_velocity(const PcMatrix16& k, const PcMatrix16& b, CourseProbe n, CourseProbe omega,
                                   CourseProbe v, CourseProbe r, CourseProbe previous) {
    WheelKinematics out;
    // The cross product is the velocity due to the spin at point r. It is carried through the
    // matrix and v is added; the fourth component stays on the FPU as the divisor for the other
    // three.
    const auto h = f_point_velocity<HostFpu>(f_cross<HostFpu>(omega, r), b, v);
    if (wide(h[3]) == 0.0 || !std::isfinite(wide(h[3]))) {
        out.error = "invalid tire velocity homogeneous w";
        return out;
    }
    const CourseProbe p{narrow(h[0] / h[3]), narrow(h[1] / h[3]), narrow(h[2] / h[3])};
    CourseProbe q = f_projective<HostFpu>(p, n);
    const HostFpu len = f_length<HostFpu>(q);
    if (wide(len) > 0.0001) {
        const HostFpu inv = HostFpu(1.0f) / len;
        q = {narrow(HostFpu(q.x) * inv), narrow(HostFpu(q.y) * inv), narrow(HostFpu(q.z) * inv)};
    }
    // This test uses the stored single while the one above uses the full width, so they are not
    // complements. A length not above 0.0001 that stores as exactly 9.9999997e-05f leaves q
    // unscaled and does not replace it.
    if (narrow(len) < 9.9999997e-05f) q = previous;
    // The cross product has to follow the fallback, so that a standing wheel gets its normal from
    // the previous direction.
    CourseProbe s = f_cross<HostFpu>(n, q);
    f_d3dx_normalize<HostFpu>(s);
    const HostFpu a = (HostFpu(k[2]) * HostFpu(q.z) + HostFpu(k[1]) * HostFpu(q.y)) + HostFpu(k[0]) * HostFpu(q.x);
    const HostFpu c = (HostFpu(k[10]) * HostFpu(q.z) + HostFpu(k[9]) * HostFpu(q.y)) + HostFpu(k[8]) * HostFpu(q.x);
    // Subtracting from zero is not the same as negating: for a = +0 it gives +0 where a negation
    // gives -0. With a negative second argument the arctangent would then jump from pi to -pi.
    const double angle = driving::x87_atan2(X87(wide(HostFpu(0.0f) - a)), X87(wide(HostFpu(0.0f) - c)));
    const double u = wide(HostFpu(angle) * HostFpu(10430.3779296875));
    if (!(u >= -2147483648.0 && u < 2147483648.0)) {
        out.error = "tire velocity angle outside validated finite domain";
        return out;
    }
    // The speed is the length measured before scaling, so it stays small or zero even when the
    // direction comes from previous.
    out.speed = narrow(len);
    out.direction = q;
    out.across = s;
    // An angle of pi gives about 32767.999, which truncates to 32767 and still fits the signed
    // sixteen-bit heading.
    out.heading = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(u))));
    return out;
}

// The contact matrix's two rotations, every step on the host unit in the
// written order (the matrix product and the trigonometry from the bridge,
// checked on their own), against the routine bit for bit.
PcMatrix16 host_rotate(const PcMatrix16& m, CourseProbe axis, float angle) {
    // The axis is a by-value parameter, so normalizing it here leaves the caller's vector alone.
    f_d3dx_normalize<HostFpu>(axis);
    const float s = static_cast<float>(driving::x87_sin(X87(angle)));
    const float c = static_cast<float>(driving::x87_cos(X87(angle)));
    // The new rotation is the first factor and the matrix so far the second; swapping them gives a
    // different matrix, as the product does not commute.
    return driving::pc_d3dx_matrix_multiply(f_axis_rotation<HostFpu>(axis, s, c), m);
}

PcMatrix16 host_contact_rotation(const PcMatrix16& b, CourseProbe n, CourseProbe g) {
    const CourseProbe delta{g.x - b[12], g.y - b[13], g.z - b[14]};
    const float t =
        narrow(HostFpu(n.x) * HostFpu(delta.x) + ((HostFpu(n.z) * HostFpu(delta.z)) + (HostFpu(n.y) * HostFpu(delta.y))));
    const CourseProbe h{t * n.x, t * n.y, t * n.z};
    // The direction starts from the negated third row of b and then loses the height vector h, all
    // in single precision and in this grouping.
    CourseProbe d{(0.0f - b[8]) - h.x, (0.0f - b[9]) - h.y, (0.0f - b[10]) - h.z};
    f_d3dx_normalize<HostFpu>(d);
    const CourseProbe dl = f_inverse_vector<HostFpu>(b, d);
    const CourseProbe nl = f_inverse_vector<HostFpu>(b, n);
    PcMatrix16 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // When the two local vectors are parallel, or one is zero, they span no plane to align with,
    // and the identity is returned.
    if (wide(f_scalar2<HostFpu>(f_cross<HostFpu>(dl, nl))) == 0.0) return m;
    // The first rotation turns (0, 0, -1) toward dl. The cross product gives the axis, its length
    // the sine and -dl.z the cosine: dl = (1, 0, 0) gives the axis (0, -1, 0), s = 1 and a quarter
    // turn.
    CourseProbe a = f_cross<HostFpu>({0.0f, 0.0f, -1.0f}, dl);
    float s = f_unit_vector_pc<HostFpu>(a);
    // A zero sine leaves no axis. For dl = (0, 0, 1) the angle is still pi, so the y axis is
    // supplied for that half turn.
    if (s == 0.0f) a = {0.0f, 1.0f, 0.0f};
    m = host_rotate(m, a, static_cast<float>(driving::x87_atan2(X87(s), X87(-dl.z))));
    // The normal is taken through the first rotation before the second axis is found, so the
    // second turn, from (0, 1, 0) toward up, depends on the first being finished.
    const CourseProbe up = f_inverse_vector<HostFpu>(m, nl);
    a = f_cross<HostFpu>({0.0f, 1.0f, 0.0f}, up);
    s = f_unit_vector_pc<HostFpu>(a);
    if (s == 0.0f) a = {0.0f, 1.0f, 0.0f};
    return host_rotate(m, a, static_cast<float>(driving::x87_atan2(X87(s), X87(up.y))));
}

TEST(VehicleVectorOracle, ContactRotationMatchesTheHostUnit) {
    Rng rng(0xC0417A7u);
    std::vector<std::uint8_t> phys(2304);
    int turned = 0;
    for (int n = 0; n < 20000; ++n) {
        PcMatrix16 b;
        // The random matrix is not orthonormal, and need not be, because the test compares
        // arithmetic and not geometry.
        for (float& x : b) x = moderate(rng);
        const CourseProbe normal{moderate(rng), moderate(rng), moderate(rng)};
        const CourseProbe ground{moderate(rng), moderate(rng), moderate(rng)};
        host_band() = false;
        const PcMatrix16 want = host_contact_rotation(b, normal, ground);
        if (host_band()) continue;
        Bytes pw(phys.data(), phys.size());
        driving::write_mat(pw, driving::phys::body_matrix, b);
        driving::write_vec(pw, driving::phys::ground_normal, normal);
        driving::write_vec(pw, driving::phys::ground_point, ground);
        driving::contact_matrix(pw);
        const PcMatrix16 got = driving::read_mat(pw, driving::phys::contact_matrix);
        // Elements 12 to 14 hold the contact offset, checked above.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15})
            ASSERT_EQ(fbits(got[i]), fbits(want[i])) << "sample " << n << " element " << i;
        // Element 1 is zero in the identity, so a nonzero value proves that a rotation was built
        // and the early return not taken.
        if (want[1] != 0.0f) ++turned;
    }
    EXPECT_GT(turned, 10000);
}

TEST(VehicleVectorOracle, TyreVelocityMatchesTheHostUnit) {
    Rng rng(0x7E10C17u);
    std::vector<std::uint8_t> phys(2304);
    int checked = 0;
    for (int n = 0; n < 5000; ++n) {
        PcMatrix16 b, c;
        for (float& x : b) x = moderate(rng);
        for (float& x : c) x = moderate(rng);
        const CourseProbe normal{moderate(rng), moderate(rng), moderate(rng)};
        const CourseProbe omega{moderate(rng), moderate(rng), moderate(rng)};
        // A zero v together with a zero r gives a wheel with no velocity, which is how the
        // fallback to the previous direction gets exercised.
        const CourseProbe v = rng.chance(10) ? CourseProbe{} : CourseProbe{moderate(rng), moderate(rng), moderate(rng)};
        Bytes pw(phys.data(), phys.size());
        driving::write_mat(pw, driving::phys::body_matrix, b);
        driving::write_mat(pw, driving::phys::contact_matrix, c);
        driving::write_vec(pw, driving::phys::ground_normal, normal);
        driving::write_vec(pw, driving::phys::angular_velocity, omega);
        driving::write_vec(pw, driving::phys::linear_velocity, v);
        const auto wheels = driving::embedded_wheels(pw);
        CourseProbe r[4], previous[4];
        for (int i = 0; i < 4; ++i) {
            r[i] = rng.chance(10) ? CourseProbe{} : CourseProbe{moderate(rng), moderate(rng), moderate(rng)};
            previous[i] = {moderate(rng), moderate(rng), moderate(rng)};
            wheels[i].putf(driving::wheel::position_x, r[i].x);
            wheels[i].putf(driving::wheel::position_y, r[i].y);
            wheels[i].putf(driving::wheel::position_z, r[i].z);
            // The previous direction goes into the heading field, where the step looks for its
            // fallback, so it must be written before the call.
            driving::write_vec(wheels[i], driving::wheel::heading_direction, previous[i]);
        }
        const PcMatrix16 k = driving::pc_d3dx_matrix_multiply(c, b);
        host_band() = false;
        WheelKinematics want[4];
        for (int i = 0; i < 4; ++i) want[i] = host_tire_velocity(k, b, normal, omega, v, r[i], previous[i]);
        // The flag covers all four wheels together, so one of them in the band drops the whole
        // sample.
        if (host_band()) continue;
        std::string got;
        try {
            driving::tire_velocity(pw);
        } catch (const std::domain_error& e) {
            got = e.what();
        }
        for (int i = 0; i < 4; ++i) {
            // The step stops at the first wheel it refuses. Wheels before it have already been
            // compared, and those after it have no results to check.
            if (!want[i].error.empty()) {
                ASSERT_EQ(got, want[i].error);
                break;
            }
            ++checked;
            ASSERT_EQ(fbits(wheels[i].f32(driving::wheel::road_speed)), fbits(want[i].speed)) << n << " wheel " << i;
            ASSERT_TRUE(same(driving::read_vec(wheels[i], driving::wheel::velocity_direction), want[i].direction))
                << n << " wheel " << i;
            ASSERT_TRUE(same(driving::read_vec(wheels[i], driving::wheel::velocity_normal), want[i].across))
                << n << " wheel " << i;
            ASSERT_EQ(wheels[i].i16(driving::wheel::velocity_heading), want[i].heading) << n << " wheel " << i;
        }
    }
    EXPECT_GT(checked, 10000);
}

// The tyre-direction step of one wheel on the host unit, the product B x R
// again from the bridge.
TEST(VehicleVectorOracle, TyreDirectionMatchesTheHostUnit) {
    Rng rng(0xD1EC7u);
    std::vector<std::uint8_t> car(4336), phys(2304);
    for (int n = 0; n < 5000; ++n) {
        PcMatrix16 b;
        for (float& x : b) x = moderate(rng);
        Bytes pw(phys.data(), phys.size()), cw(car.data(), car.size());
        driving::write_mat(pw, driving::phys::body_matrix, b);
        driving::put_u16(cw, driving::car::steering_angle, static_cast<std::uint16_t>(rng.next()));
        const auto wheels = driving::embedded_wheels(pw);
        CourseProbe normals[4];
        for (int i = 0; i < 4; ++i) {
            normals[i] = {moderate(rng), moderate(rng), moderate(rng)};
            driving::write_vec(wheels[i], driving::wheel::ground_normal, normals[i]);
            wheels[i].putf(driving::wheel::toe, moderate(rng));
        }
        // The step runs before the expected values are worked out, because they start from the
        // heading found in the wheel afterwards. That heading is thus an input here and is not
        // checked itself.
        driving::tire_direction(cw, pw);
        host_band() = false;
        CourseProbe want_h[4], want_l[4];
        for (int i = 0; i < 4; ++i) {
            const CourseProbe nrm = normals[i];
            CourseProbe u = nrm;
            // Only the rotation axis is normalized; the projection and the cross product below use
            // the normal as drawn.
            f_d3dx_normalize<HostFpu>(u);
            const float theta =
                narrow(HostFpu(static_cast<double>(wheels[i].i16(driving::wheel::heading))) * HostFpu(9.58738019107841e-05));
            const float s = static_cast<float>(driving::x87_sin(X87(theta)));
            const float co = static_cast<float>(driving::x87_cos(X87(theta)));
            // Here the body matrix is the first factor and the rotation the second, the reverse of
            // host_rotate.
            const PcMatrix16 p = driving::pc_d3dx_matrix_multiply(b, f_axis_rotation<HostFpu>(u, s, co));
            float f[3];
            // The products with zero are not idle: for p[8 + j] = +0 the negation gives -0, and
            // adding a +0 turns it into +0, which a bitwise comparison notices.
            for (int j = 0; j < 3; ++j)
                f[j] = narrow((-HostFpu(p[8 + j]) + HostFpu(p[4 + j]) * HostFpu(0.0f)) + HostFpu(p[j]) * HostFpu(0.0f));
            want_h[i] = f_projective<HostFpu>({f[0], f[1], f[2]}, nrm);
            f_d3dx_normalize<HostFpu>(want_h[i]);
            // The lateral direction is built from the heading after that has been normalized, so
            // the order of these steps affects its bits.
            want_l[i] = f_cross<HostFpu>(nrm, want_h[i]);
            f_d3dx_normalize<HostFpu>(want_l[i]);
        }
        if (host_band()) continue;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(same(driving::read_vec(wheels[i], driving::wheel::heading_direction), want_h[i]))
                << n << " wheel " << i;
            ASSERT_TRUE(same(driving::read_vec(wheels[i], driving::wheel::lateral_direction), want_l[i]))
                << n << " wheel " << i;
        }
    }
}

// The scaling to a length against the floor it is handed: only a length
// above the floor is scaled, one at it or a NaN one leaves v as it was.
TEST(VehicleVectorOracle, ScaleToLengthOnlyAboveItsFloor) {
    struct Row {
        const char* what;
        CourseProbe v;
        double floor;
        bool scaled;
        CourseProbe after;
    };
    const float nan = std::nanf("");
    // The vector (3, 4, 0) has length exactly 5, and scaling it to 10 doubles it to (6, 8, 0)
    // without rounding, so the rows can demand exact bits.
    const Row rows[] = {
        {"a length just above the floor", {3.0f, 4.0f, 0.0f}, 4.999, true, {6.0f, 8.0f, 0.0f}},
        {"a length at the floor", {3.0f, 4.0f, 0.0f}, 5.0, false, {3.0f, 4.0f, 0.0f}},
        {"a length below the floor", {3.0f, 4.0f, 0.0f}, 5.001, false, {3.0f, 4.0f, 0.0f}},
        {"a NaN length", {nan, 4.0f, 0.0f}, 0.0001, false, {nan, 4.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CourseProbe v = row.v;
        EXPECT_EQ(driving::scale_to_length_x87(v, 10.0f, row.floor), row.scaled);
        // The bitwise comparison is what allows the NaN row, since NaN never equals itself as a
        // float.
        EXPECT_TRUE(same(v, row.after));
    }
}

}  // namespace
}  // namespace velora::test_vehicle
