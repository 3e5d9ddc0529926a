// A synthetic course world (tests/support/course_builder.h) laid into guest
// memory where the game keeps its lanes' tables, for the routines of the set
// that ask the road height: the lanes as lay_course_in_guest lays them, the
// two area transforms at guest addresses, and stand-ins for what the road height asks outside the set:
// the matrix stack that carries a probe into an area and back (rotation and
// move only), the two area matrices, the vector subtraction and cross product
// of the plane heights and the absolute value.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/translated_bridge.h"
#include "tests/support/course_builder.h"
#include "tests/support/road_height_callees.h"
#include "tests/support/translated_fixture.h"

namespace velora::test {

class GuestCourse {
public:
    using Vec = std::array<float, 3>;
    using Matrix = std::array<float, 16>;
    // The lane tables, one pointer per lane, 4 bytes apart.
    static constexpr std::uint32_t kKinds = 0x780100, kPolygons = 0x780110, kNormals = 0x780120,
                                   kHeaders = 0x780140, kGrids = 0x7801E8, kAreaLists = 0x7801F8,
                                   kSections = 0x780228;
    // Image words the road height reads: the grid's half width and the
    // surface query's "nothing found" height (the no-road height at
    // 0x599440 is the test's own).
    static constexpr std::uint32_t kGridOffset = 0x599420, kNoSurface = 0x59943C;
    static constexpr std::uint32_t kAreaMatrix0 = 0x44BEA0, kAreaMatrix1 = 0x44BEC0;
    static constexpr std::uint32_t kPush = 0x409EF0, kPop = 0x40A010, kLoad = 0x40A170, kIntoArea = 0x40A840,
                                   kOutOfArea = 0x40A7D0;
    static constexpr std::uint32_t kLaneBytes = test_support::kGuestCourseLaneBytes;

    // The lanes go to `base` + kLaneBytes x lane, the transforms of area 0
    // and of the other lanes' area to `matrix0` and `matrix1` (64 bytes each,
    // in a block the test maps, or in the course's own when 0).
    GuestCourse(TranslatedFixture& f, std::uint32_t base = 0x0E000000) : f_(f), base_(base) {}

    // Copies the course's lanes and transforms into guest memory; a lane not
    // loaded gets null table pointers (no grid: never searched).
    void place(const test_support::CourseWorldFixture& course, std::uint32_t matrix0 = 0, std::uint32_t matrix1 = 0) {
        const driving::CourseWorldTables t = course.tables();
        if (!mapped_) {
            f_.block(base_, 4 * kLaneBytes + 0x100);
            f_.image32(kGridOffset, {std::bit_cast<std::uint32_t>(3072.0f), 0, 0, 0, 0, 0, 0,
                                     std::bit_cast<std::uint32_t>(3.4028235e38f)});
            mapped_ = true;
        }
        test_support::lay_course_in_guest(t, f_.memory, base_);
        matrix_at_[0] = matrix0 != 0 ? matrix0 : base_ + 4 * kLaneBytes;
        matrix_at_[1] = matrix1 != 0 ? matrix1 : base_ + 4 * kLaneBytes + 64;
        put_matrix(matrix_at_[0], course.transforms[0]);
        put_matrix(matrix_at_[1], course.transforms[1]);
    }

    // The area matrices answered with the transforms' guest addresses.
    void stand_in_areas() {
        f_.stand_in(kAreaMatrix0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return matrix_at_[0]; });
        f_.stand_in(kAreaMatrix1, 0, [this](TranslatedFixture&, const PcRaceCall&) { return matrix_at_[1]; });
    }

    // The matrix stack as a list of matrices (rows of four, a row vector
    // times the matrix): push, pop, load, and a point carried into the
    // current matrix's space (its rotation's transpose) and out of it.
    void stand_in_matrix_stack() {
        stack = {identity()};
        f_.stand_in(kPush, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            stack.push_back(stack.back());
            return 0u;
        });
        f_.stand_in(kPop, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            if (stack.size() > 1) stack.pop_back();  // the base stays, as the game's
            return 0u;
        });
        f_.stand_in(kLoad, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 16; ++i) stack.back()[i] = fx.memory.f32(c.args[0] + 4 * i);
            return 0u;
        });
        f_.stand_in(kIntoArea, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const Vec p = vec(fx, c.args[1]);
            carried.push_back({c.args[1], p});
            const Matrix& m = stack.back();
            const Vec d = {p[0] - m[12], p[1] - m[13], p[2] - m[14]};
            Vec o;
            for (int i = 0; i < 3; ++i) o[i] = d[0] * m[4 * i] + d[1] * m[4 * i + 1] + d[2] * m[4 * i + 2];
            put_vec(fx, c.args[0], o);
            return 0u;
        });
        f_.stand_in(kOutOfArea, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const Vec p = vec(fx, c.args[1]);
            const Matrix& m = stack.back();
            Vec o;
            for (int j = 0; j < 3; ++j) o[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
            put_vec(fx, c.args[0], o);
            return 0u;
        });
    }

    // The plane heights' vector routines and the absolute value, single
    // precision as the game's.
    void stand_in_vectors() {
        f_.stand_in(0x40EF70, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            return test_support::answer_vector_subtract(fx.memory, c);
        });
        f_.stand_in(0x40EFF0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            return test_support::answer_vector_cross(fx.memory, c);
        });
        f_.stand_in(0x449390, 0, [](TranslatedFixture&, const PcRaceCall& c) { return test_support::answer_abs(c); });
    }

    // Spline mode's callees outside the set: the four neighbour lookups
    // find none, and the spline height at the probe's area x and z is
    // `height`'s.
    template <class Height>
    void stand_in_spline(Height height) {
        for (const std::uint32_t x86 : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) f_.stand_in(x86, 0);
        f_.stand_in(0x43CD50, 0, [height](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, height(std::bit_cast<float>(c.args[0]), std::bit_cast<float>(c.args[1])));
            return c.eax;
        });
    }

    // Everything the road height asks outside the set.
    void stand_in_all() {
        stand_in_areas();
        stand_in_matrix_stack();
        stand_in_vectors();
    }

    static Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    static Vec vec(TranslatedFixture& fx, std::uint32_t a) {
        return {fx.memory.f32(a), fx.memory.f32(a + 4), fx.memory.f32(a + 8)};
    }
    static void put_vec(TranslatedFixture& fx, std::uint32_t a, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(a + 4 * i, v[i]);
    }
    std::uint32_t matrix_at(std::uint32_t area) const { return matrix_at_[area]; }

    // Whether a call is one of those the road height makes outside the set.
    static bool asked_by_road_height(std::uint32_t x86) {
        for (const std::uint32_t a : {kPush, kPop, kLoad, kIntoArea, kOutOfArea, kAreaMatrix0, kAreaMatrix1, 0x40EF70u,
                                      0x40EFF0u, 0x449390u})
            if (x86 == a) return true;
        return false;
    }

    std::vector<Matrix> stack{identity()};
    // Each probe carried into an area: where it lies and what it held then.
    struct Carried {
        std::uint32_t at;
        Vec p;
    };
    std::vector<Carried> carried;

private:
    void put_matrix(std::uint32_t a, const Matrix& m) {
        for (std::uint32_t i = 0; i < 16; ++i) f_.memory.putf(a + 4 * i, m[i]);
    }
    TranslatedFixture& f_;
    std::uint32_t base_;
    bool mapped_ = false;
    std::array<std::uint32_t, 2> matrix_at_{};
};

}  // namespace velora::test
