// The course environment: table inspection and preparation, the fade and
// the course-following blend of fog and sun, the nearest spline lights and
// the runtime that runs a frame over copies of its state.
#include "vehicle/course_environment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/x87.h"
#include "install/course_environment_runtime.h"
#include "tests/support/course_builder.h"
#include "vehicle/environment_direction.h"

namespace {

using namespace velora;
using namespace velora::driving;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The largest finite float serves as a mark in two places: preparation writes it at offset 8 of an
// entry whose end points are still to be placed, and the light search leaves it as the distance of
// a slot that found no light.
constexpr float kMax = 3.4028235e38f;
// This is 2^-23, the value the tests expect where a zero would otherwise reach a division or an
// arctangent.
constexpr float kEps = 1.1920929e-07f;

// An empty vector becomes a default view, which inspection reports as an absent table. Otherwise
// the view points into the vector's own storage, so the vector must outlive it and must not grow
// meanwhile.
Bytes view(std::vector<std::uint8_t>& v) { return v.empty() ? Bytes{} : Bytes(v.data(), v.size()); }
template <std::size_t N>
Bytes view(std::array<std::uint8_t, N>& a) {
    return Bytes(a.data(), a.size());
}
void put16(Bytes v, std::size_t o, std::uint16_t x) {
    // The low byte goes first. Asking for both bytes in one sub call makes its range cover the
    // plain write to o + 1 on the next line as well.
    v.sub(o, 2).data[0] = static_cast<std::uint8_t>(x);
    v.data[o + 1] = static_cast<std::uint8_t>(x >> 8);
}

// One entry of a fog or sun list: its stretch and its start and end values.
struct Entry {
    // Both ends belong to the stretch, so 1 and 3 cover indices 1, 2 and 3. A first index of
    // 0xFFFE marks an entry to be skipped, while 0xFFFF in the same place ends the list.
    std::uint16_t i = 0, j = 0;
    float start = 0.0f, end = 0.0f;  // every float of the block
    // These fill the three colour bytes of a fog block. The sun layout has no use for them, nor
    // for the mode.
    std::uint8_t start_byte = 0, end_byte = 0;
    std::uint32_t mode = 3;
};

// A list table with the lists laid one after another from offset 12, each
// ended by 0xFFFF; `sun` selects the 64-byte blocks.
std::vector<std::uint8_t> list_table(const std::array<std::vector<Entry>, 3>& lists, bool sun) {
    std::size_t size = 12;
    // Each entry takes 176 bytes and each list 2 more for its end marker, so an empty list still
    // takes up room. Lists of 3, 0 and 1 entries start at 12, 542 and 544, and the table ends at
    // 722.
    for (const auto& l : lists) size += 176 * l.size() + 2;
    std::vector<std::uint8_t> t(size, 0);
    const Bytes v = view(t);
    std::size_t at = 12;
    // Both layouts put the start block at 48. A sun block's 64 bytes put the end block at 112 and
    // fill the entry exactly to 176; a fog block's 28 bytes put it at 76, and the rest of the
    // entry stays zero.
    const std::size_t end_block = sun ? 112 : 76;
    for (int k = 0; k < 3; ++k) {
        v.put32(4 * k, static_cast<std::uint32_t>(at));
        for (const Entry& e : lists[k]) {
            put16(v, at, e.i);
            put16(v, at + 16, e.j);
            // A known zero here lets the preparation tests tell an entry that was marked from one
            // that was passed over.
            v.putf(at + 8, 0.0f);
            if (sun) {
                for (std::size_t o = 0; o < 64; o += 4) {
                    v.putf(at + 48 + o, e.start);
                    v.putf(at + end_block + o, e.end);
                }
            } else {
                for (std::size_t b : {std::size_t{48}, end_block}) {
                    const bool s = b == 48;
                    v.put32(at + b + 4, e.mode);
                    // The three floats at 8, 12 and 16 share one value, so a test can read any of
                    // them to learn the blend's share. Offset 16 is the one the fade test follows
                    // as density.
                    for (std::size_t o = 8; o <= 16; o += 4) v.putf(at + b + o, s ? e.start : e.end);
                    for (std::size_t c = 24; c <= 26; ++c) v.sub(at + b + c, 1).data[0] = s ? e.start_byte : e.end_byte;
                }
            }
            at += 176;
        }
        put16(v, at, 0xFFFF);
        at += 2;
    }
    return t;
}

struct Light {
    // The key also carries the record's kind: -100 makes it an unplaced record, which is counted
    // but whose position is not used.
    float key = 1.0f;
    float x = 0, y = 0, z = 0;
    float range = 100.0f;
    float colour = 0.5f;
    std::array<float, 3> attenuation{1.0f, 0.0f, 0.0f};
};

std::vector<std::uint8_t> spline(const std::vector<Light>& lights) {
    // Records are 44 bytes long. The 16 spare bytes at the end are just enough to hold the closing
    // key at offset 12 of a record that has no other fields: one light makes 60 bytes, with that
    // key at 56.
    std::vector<std::uint8_t> s(44 * lights.size() + 16, 0);
    const Bytes v = view(s);
    std::size_t at = 0;
    for (const Light& l : lights) {
        for (int c = 0; c < 3; ++c) v.putf(at + 4 * c, l.colour);
        v.putf(at + 12, l.key);
        v.putf(at + 16, l.x);
        v.putf(at + 20, l.y);
        v.putf(at + 24, l.z);
        v.putf(at + 28, l.range);
        for (int a = 0; a < 3; ++a) v.putf(at + 32 + 4 * a, l.attenuation[a]);
        at += 44;
    }
    // This key ends the list. A reader that misses it runs on past the view, which the inspection
    // test provokes with a table that lacks it.
    v.putf(at + 12, -999.9f);
    return s;
}

std::array<std::uint8_t, 64> identity_matrix() {
    std::array<std::uint8_t, 64> m{};
    const Bytes v(m.data(), m.size());
    // Every fifth float lies on the diagonal, so the ones land at bytes 0, 20, 40 and 60. Tests
    // put a translation in the last row, from byte 48.
    for (int i = 0; i < 4; ++i) v.putf(4 * (5 * i), 1.0f);
    return m;
}

// ------------------------------------------------------------ inspection

std::string error_of(const std::array<Bytes, 3>& tables) {
    // Catching the common base class turns both kinds of refusal, a rejected layout and a read
    // past a view, into text that a table of cases can compare.
    try {
        inspect_course_environment(tables);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(CourseEnvironmentInspection, ListOffsetsAndStrides) {
    struct Case {
        const char* name;
        std::array<std::uint32_t, 3> offsets;
        std::size_t size;
        std::uint16_t key12;  // the first 16 bits at offset 12
        const char* error;    // "" accepted; "range" a short-view error
    };
    // Where the size allows, end markers sit at 188, 190 and 276.
    const Case cases[] = {
        {"offset 12 accepted", {12, 12, 12}, 14, 0xFFFF, ""},
        {"offset 11 overlaps the header", {11, 12, 12}, 14, 0xFFFF, "environment list overlaps its root header"},
        {"offset 0 overlaps the header", {12, 12, 0}, 14, 0xFFFF, "environment list overlaps its root header"},
        {"one entry shared by two lists", {12, 12, 190}, 192, 5, ""},
        {"same stride, later start", {12, 188, 190}, 192, 5, ""},
        {"a list starting where another ends", {190, 12, 190}, 192, 5, ""},
        {"overlapping at 12 and 100", {12, 100, 190}, 400, 5, "environment lists have incompatible overlapping strides"},
        {"an entry cut short", {12, 12, 12}, 100, 5, "range"},
        {"a header cut short", {12, 12, 12}, 11, 0, "range"},
        {"a list past the end", {12, 12, 500}, 200, 0xFFFF, "range"},
    };
    // With key 5 at offset 12 the entry runs to 188, where the marker ends the list at 190. A
    // second list may start at 188, one whole stride on, or at 190, just past the end. One at 100
    // is 88 bytes off the stride and is refused.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> t(c.size, 0);
        const Bytes v = view(t);
        // The 11-byte table cannot hold its three offsets, so nothing is written and the read of
        // the header itself has to fail.
        if (c.size >= 12)
            for (int k = 0; k < 3; ++k) v.put32(4 * k, c.offsets[k]);
        if (c.size >= 14) put16(v, 12, c.key12);
        // Only markers that fit are written. The one at 276 ends the list that starts at 100, so
        // that case fails on its overlap and not by running off the table.
        for (std::size_t end : {188u, 190u, 276u})
            if (c.size >= end + 2) put16(v, end, 0xFFFF);
        const std::string err = error_of({Bytes{}, v, Bytes{}});
        // For reads past the end only a fragment of the message is compared, since the rest
        // belongs to the view; refusals made by the inspection are compared whole.
        if (std::string(c.error) == "range")
            EXPECT_NE(err.find("outside view"), std::string::npos) << c.name << ": " << err;
        else
            EXPECT_EQ(err, c.error) << c.name;
    }
}

TEST(CourseEnvironmentInspection, CountsEntriesAndSplineRecords) {
    Entry keep{1, 2};
    Entry skip{0xFFFE, 0};
    // The skipped entry sits between two kept ones, so a count that stopped at it would find one
    // entry and not three.
    std::vector<std::uint8_t> fog = list_table({{{keep, skip, keep}, {}, {skip}}}, false);
    std::vector<std::uint8_t> lights = spline({{1.0f, 1, 2, 3}, {-100.0f, kNaN, kNaN, kNaN}, {2.0f}});
    const PcEnvironmentReport r = inspect_course_environment({view(fog), Bytes{}, view(lights)});
    struct Want {
        int list;
        bool present;
        std::uint32_t offset, entries, kept, skipped;
    };
    // List numbers 0 to 2 are fog and 3 to 5 are sun. The first list takes 3 x 176 + 2 = 530
    // bytes, and the empty second one moves the third on by its 2-byte marker to 544. With no sun
    // table its lists are absent, with zero counts.
    const Want wants[] = {{0, true, 12, 3, 2, 1}, {1, true, 12 + 530, 0, 0, 0}, {2, true, 544, 1, 0, 1},
                          {3, false, 0, 0, 0, 0}, {5, false, 0, 0, 0, 0}};
    for (const Want& w : wants) {
        const PcEnvironmentListReport& l = r.lists[w.list];
        EXPECT_EQ(l.present, w.present) << w.list;
        EXPECT_EQ(l.offset, w.offset) << w.list;
        EXPECT_EQ(l.entries, w.entries) << w.list;
        EXPECT_EQ(l.kept, w.kept) << w.list;
        EXPECT_EQ(l.skipped, w.skipped) << w.list;
    }
    // The unplaced record's NaN position is never tested.
    EXPECT_TRUE(r.spline_present);
    EXPECT_EQ(r.records, 3u);
    EXPECT_EQ(r.positioned, 2u);
    EXPECT_EQ(r.unplaced, 1u);

    // A spline with just the closing key is present and has no records, which is a different state
    // from an empty view.
    std::vector<std::uint8_t> only_end = spline({});
    const PcEnvironmentReport e = inspect_course_environment({Bytes{}, Bytes{}, view(only_end)});
    EXPECT_TRUE(e.spline_present);
    EXPECT_EQ(e.records, 0u);

    std::vector<std::uint8_t> bad = spline({{1.0f, 0, kNaN, 0}});
    EXPECT_EQ(error_of({Bytes{}, Bytes{}, view(bad)}), "nonfinite environment spline position");
    std::vector<std::uint8_t> bad_z = spline({{1.0f, 0, 0, INFINITY}});
    EXPECT_EQ(error_of({Bytes{}, Bytes{}, view(bad_z)}), "nonfinite environment spline position");
    // The zero key at byte 12 neither ends the list nor marks an unplaced record, so the reader
    // moves on to the next key at 44 + 12 = 56, past the last byte.
    std::vector<std::uint8_t> endless(44, 0);  // no end key before the view ends
    EXPECT_NE(error_of({Bytes{}, Bytes{}, view(endless)}).find("outside view"), std::string::npos);
}

// ----------------------------------------------------------- preparation

TEST(CourseEnvironmentPreparation, MarksEntriesAndMovesPositions) {
    std::vector<std::uint8_t> fog = list_table({{{Entry{1, 2}, Entry{0xFFFE, 0}}, {Entry{3, 3}}, {}}}, false);
    std::vector<std::uint8_t> sun = list_table({{{}, {}, {Entry{0, 4}}}}, true);
    std::vector<std::uint8_t> lights = spline({{1.0f, 1, 2, 3}, {-100.0f, kNaN, 5, 6}});
    std::array<std::uint8_t, 64> m = identity_matrix();
    const Bytes mv(m.data(), m.size());
    mv.putf(48, 10.0f);  // translation x
    mv.putf(56, -2.0f);  // translation z

    // One call does both jobs: it marks the entries of fog and sun as not yet placed and moves the
    // lights into the course matrix's space. It works in place, so a second call on the same
    // tables would move the lights again.
    course_environment_init_44a940({view(fog), view(sun), view(lights)}, mv);
    const Bytes f = view(fog), s = view(sun), l = view(lights);
    EXPECT_EQ(f.f32(12 + 8), kMax);
    EXPECT_EQ(f.f32(12 + 176 + 8), 0.0f);  // skipped entry untouched
    // The first fog list takes 2 x 176 + 2 = 354 bytes, so this is the second list's only entry.
    // In the sun table below, two empty lists take 2 bytes each and the entry starts at 16.
    EXPECT_EQ(f.f32(12 + 354 + 8), kMax);
    EXPECT_EQ(s.f32(12 + 2 + 2 + 8), kMax);
    // The translation of (10, 0, -2) takes (1, 2, 3) to (11, 2, 1).
    EXPECT_EQ(l.f32(16), 11.0f);
    EXPECT_EQ(l.f32(20), 2.0f);
    EXPECT_EQ(l.f32(24), 1.0f);
    EXPECT_TRUE(std::isnan(l.f32(44 + 16)));  // unplaced: not transformed
    // A transform would have spread the NaN in x to the other coordinates, so an intact 5 shows
    // that the whole record was left alone.
    EXPECT_EQ(l.f32(44 + 20), 5.0f);
}

TEST(CourseEnvironmentPreparation, RefusalsLeaveTablesUnchanged) {
    struct Case {
        const char* name;
        int matrix_slot;  // -1: none bad
        float matrix_value;
        float position_x;
        const char* error;
    };
    const Case cases[] = {
        {"NaN in the matrix", 5, kNaN, 1.0f, "nonfinite course environment matrix"},
        {"infinite matrix", 15, INFINITY, 1.0f, "nonfinite course environment matrix"},
        {"position overflows", 0, 1e10f, 1e30f, "nonfinite transformed environment position"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> fog = list_table({{{Entry{1, 2}}, {}, {}}}, false);
        // The first light is valid and only the second overflows, at 1e10 x 1e30 = 1e40. Code that
        // wrote each position as it went would already have changed the first, so all results must
        // be checked before any is stored.
        std::vector<std::uint8_t> lights = spline({{1.0f, 2, 2, 2}, {1.0f, c.position_x, 0, 0}});
        const auto fog_before = fog, lights_before = lights;
        std::array<std::uint8_t, 64> m = identity_matrix();
        Bytes(m.data(), 64).putf(4 * c.matrix_slot, c.matrix_value);
        try {
            course_environment_init_44a940({view(fog), Bytes{}, view(lights)}, Bytes(m.data(), 64));
            ADD_FAILURE() << c.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error) << c.name;
        }
        // The fog matters here too: its entries must not be marked when it is the lights or the
        // matrix that cause the refusal.
        EXPECT_EQ(fog, fog_before) << c.name;
        EXPECT_EQ(lights, lights_before) << c.name;
    }
}

TEST(CourseEnvironmentPreparation, FinishForcesFirstEntriesForKinds13And14) {
    struct Case {
        unsigned kind, count;
        unsigned flag;
    };
    const Case cases[] = {{12, 0, 7}, {13, 3, 1}, {14, 3, 1}, {15, 0, 7}};
    for (const Case& c : cases) {
        std::array<unsigned, 6> flags;
        // Seven and nine are values the routine does not produce in these cases, so a flag still
        // at 7 was not touched, while the count is seen to be written for every kind tried, even
        // where it becomes 0.
        flags.fill(7);
        unsigned count = 9;
        course_environment_finish_44aa80(c.kind, flags, count);
        EXPECT_EQ(count, c.count) << c.kind;
        for (unsigned f : flags) EXPECT_EQ(f, c.flag) << c.kind;
    }
}

// ------------------------------------------------------- small routines

TEST(CourseEnvironmentAngles, StraightUpAndRoundTrips) {
    const auto [e, h] = environment_angles_44a480(CourseProbe{0.0f, 1.0f, 0.0f});
    // Straight up has no horizontal length, and the expected value has 2^-23 in its place. The
    // elevation so stays a hair under a quarter turn, and the heading comes out as -pi.
    EXPECT_EQ(e, static_cast<float>(std::atan2(1.0, static_cast<double>(kEps))));
    EXPECT_EQ(h, static_cast<float>(-M_PI));

    std::array<std::uint8_t, 256> arena{};
    // The 256-byte arena holds the stack's four matrices of 64 bytes each.
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    // Elevations stay within a quarter turn and headings within half a turn. Outside those ranges
    // the same direction has another pair of angles, and the trip back would return that pair.
    const float angles[][2] = {{0.3f, 1.2f}, {-0.7f, -2.5f}, {1.0f, 3.0f}, {0.0f, -0.4f}};
    for (const auto& a : angles) {
        const CourseProbe v = environment_direction_44a430(a[0], a[1], stack);
        const auto [e2, h2] = environment_angles_44a480(v);
        EXPECT_NEAR(e2, a[0], 2e-6f) << a[0] << " " << a[1];
        EXPECT_NEAR(h2, a[1], 2e-6f) << a[0] << " " << a[1];
    }
}

TEST(CourseEnvironmentTransition, TriggerAndDuration) {
    // The trigger is a 16-bit number, low byte first: 0x012C is 300. The duration is one signed
    // byte, so 0xFD reads as -3 and not 253.
    std::array<std::uint8_t, 3> bytes{0x2C, 0x01, 0xFD};  // trigger 300, duration -3
    struct Case {
        std::uint32_t tag;
        bool with_view;
        unsigned trigger;
        int duration;
    };
    // Tags 2 and 6 read the bytes; tags 0 and 3 fall back to trigger 100 and duration 2. So does
    // tag 2 when it has no view at all.
    const Case cases[] = {{2, true, 300, -3}, {6, true, 300, -3}, {3, true, 100, 2}, {0, true, 100, 2}, {2, false, 100, 2}};
    for (const Case& c : cases) {
        const PcEnvironmentTransition t{c.tag, c.with_view ? Bytes(bytes.data(), 3) : Bytes{}};
        EXPECT_EQ(environment_trigger_44c610(t), c.trigger) << c.tag;
        EXPECT_EQ(environment_duration_44c640(t), c.duration) << c.tag;
    }
    // A view that is there but too short is an error and does not fall back to the defaults. Two
    // bytes are enough for the trigger, and the duration needs the third.
    const PcEnvironmentTransition shorter{2, Bytes(bytes.data(), 2)};
    EXPECT_EQ(environment_trigger_44c610(shorter), 300u);
    EXPECT_THROW(environment_duration_44c640(shorter), std::out_of_range);
    const PcEnvironmentTransition tiny{2, Bytes(bytes.data(), 1)};
    EXPECT_THROW(environment_trigger_44c610(tiny), std::out_of_range);
}

TEST(CourseEnvironmentArithmetic, ByteConversionAndExtendedLerp) {
    struct ByteCase {
        double v;
        std::uint8_t b;
    };
    // The value is cut toward zero to a 64-bit integer, and its low byte is kept without clamping:
    // 513.7 becomes 513 and then 1, and -1.5 becomes -1 and then 255. Values beyond that integer's
    // range, infinity and NaN give 0.
    const ByteCase bytes[] = {{0.0, 0},       {255.99, 255}, {256.0, 0},       {-1.5, 255}, {-0.9, 0},
                              {1e300, 0},     {-1e300, 0},   {9.3e18, 0},      {-9223372036854775808.0, 0},
                              {513.7, 1},     {std::nan(""), 0}, {INFINITY, 0}};
    for (const ByteCase& c : bytes) EXPECT_EQ(environment_byte(c.v), c.b) << c.v;

    // The two weights are passed separately and need not add up to one: 2 x 0.25 + 4 x 0.75 = 3.5.
    EXPECT_EQ(extended_lerp(2.0f, 4.0f, 0.25f, 0.75f), 3.5f);
    // The products keep the x87 exponent range: single products would
    // overflow to infinities and sum to NaN.
    EXPECT_EQ(extended_lerp(3e38f, -3e38f, 2.0f, 2.0f), 0.0f);
}

// ----------------------------------------------------------- the update

struct Scene {
    std::array<std::uint8_t, 480> sun{}, old_sun{};
    // Three fog records of 28 bytes, one per list, so list 2 starts at 56. The old copy has the
    // same layout and holds what the fade starts from.
    std::array<std::uint8_t, 84> fog{}, old_fog{};
    std::array<std::uint8_t, 64> matrix = identity_matrix();
    std::array<std::uint8_t, 256> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    // The tests use the position at 20, the hold word at 92 and the course index at 100.
    std::array<std::uint8_t, 112> vehicle{};
    std::array<std::uint8_t, 272> camera{};
    // The flags are six 32-bit words, fog lists first, so the sun's first flag is at byte 12. The
    // nearest table is three pairs of distance and record number.
    std::array<std::uint8_t, 24> flags{}, nearest{};
    std::array<std::uint8_t, 960> lights{};
    PcEnvironmentBlendContext ctx;
    PcEnvironmentFrame frame;

    Scene() {
        // The context and the frame point into this object's own arrays. A copied or moved Scene
        // would go on reading and writing the arrays of the one it came from, so it has to stay
        // where it was built.
        ctx.sun = view(sun);
        ctx.old_sun = view(old_sun);
        ctx.fog = view(fog);
        ctx.old_fog = view(old_fog);
        ctx.course_matrix = view(matrix);
        ctx.stack = &stack;
        frame.vehicle = view(vehicle);
        frame.camera = view(camera);
        frame.force_flags = view(flags);
        frame.nearest = view(nearest);
        frame.light_block = view(lights);
    }
    void lists(std::vector<std::uint8_t>& fog_table, std::vector<std::uint8_t>& sun_table) {
        // Inspection supplies the offsets, so the tables must be well formed by now. Absent lists
        // keep their default view in the frame.
        const PcEnvironmentReport r = inspect_course_environment({view(fog_table), view(sun_table), Bytes{}});
        for (int k = 0; k < 6; ++k) {
            if (!r.lists[k].present) continue;
            // Each list's view runs from its first entry to the end of the whole table, not to the
            // end of the list; the 0xFFFF marker is what stops a reader. The table passed in must
            // stay alive as long as the frame is used.
            const Bytes t = view(k < 3 ? fog_table : sun_table);
            (k < 3 ? frame.fog_lists : frame.sun_lists)[k % 3] = t.sub(r.lists[k].offset, t.size - r.lists[k].offset);
        }
    }
    void course_index(std::int16_t c) { put16(view(vehicle), 100, static_cast<std::uint16_t>(c)); }
    void position(CourseProbe p) {
        view(vehicle).putf(20, p.x);
        view(vehicle).putf(24, p.y);
        view(vehicle).putf(28, p.z);
    }
};

TEST(CourseEnvironmentUpdate, DefaultFadeWeightsDownToZero) {
    test_support::CourseWorldFixture world;
    world.admit(0, test_support::flat_and_sloped_lane());
    const CourseCollisionTables tables = world.tables().lanes[0];
    // The new environment has density 0 and colour 200; the old one 1.0 and
    // 100, so the density shows the old environment's weight.
    // Every list holds an entry: the fade reads a whole entry from each
    // list that is present.
    std::vector<std::uint8_t> fog =
        list_table({{{Entry{0, 5, 0.0f, 0.0f, 200, 200}}, {Entry{0, 5}}, {Entry{0, 5}}}}, false);
    std::vector<std::uint8_t> sun = list_table({{{Entry{0, 5}}, {Entry{0, 5}}, {Entry{0, 5}}}}, true);
    Scene s;
    s.lists(fog, sun);
    // This sets up the old environment in the current record; the first update copies it to the
    // old one, from which the fade then reads.
    view(s.fog).putf(16, 1.0f);
    s.fog[24] = 100;
    const PcEnvironmentTransition none{};

    s.course_index(50);
    course_environment_update_44a8df(s.frame, tables, none, s.ctx);  // snapshot
    EXPECT_EQ(view(s.old_fog).f32(16), 1.0f);
    EXPECT_EQ(s.ctx.phase, 1u);
    // The countdown is 2 x 60 updates, but the total it is divided by is 2 x 60.2 = 120.4. The old
    // weight so never reaches a full 1, while it does reach exactly 0 at the end.
    EXPECT_EQ(s.ctx.countdown, 120);
    EXPECT_EQ(s.ctx.total, 2.0f * 60.2f);
    for (int i = 0; i < 3; ++i) course_environment_update_44a8df(s.frame, tables, none, s.ctx);
    EXPECT_EQ(s.ctx.phase, 1u);  // index 50 is below the trigger 100
    EXPECT_EQ(view(s.fog).f32(16), 1.0f);

    s.course_index(100);
    course_environment_update_44a8df(s.frame, tables, none, s.ctx);
    EXPECT_EQ(s.ctx.phase, 2u);
    // The update that sees the trigger index also takes the first step, so the countdown is
    // already at 119 when the loop starts.
    EXPECT_EQ(s.ctx.countdown, 119);
    for (int c = 119; c >= 0; --c) {
        course_environment_update_44a8df(s.frame, tables, none, s.ctx);
        // At c = 60 the old weight is 60 / 120.4, about 0.498, and the colour is 49.8 + 100.3, cut
        // to 150. The check below repeats the extended arithmetic, since rounding to single
        // precision before the cut could give another byte.
        const float m = static_cast<float>(c) / 120.4f;
        ASSERT_EQ(view(s.fog).f32(16), m) << c;
        ASSERT_EQ(s.fog[24], environment_byte((X87(m) * X87(100.0) + X87(1.0f - m) * X87(200.0)).value)) << c;
        ASSERT_EQ(s.ctx.phase, c == 0 ? 3u : 2u) << c;
    }
    EXPECT_EQ(view(s.fog).f32(16), 0.0f);
    EXPECT_EQ(s.fog[24], 200);
    EXPECT_EQ(view(s.fog).u32(20), 0xC8C8C8u);  // red x 65536 + green x 256 + blue
}

// Follows a stretch from course index 1 to 3 of the builder's course.
struct Stretch : Scene {
    test_support::CourseWorldFixture world;
    CourseCollisionTables tables;
    std::vector<std::uint8_t> fog_table =
        list_table({{{Entry{1, 3, 10.0f, 30.0f, 40, 240}}, {Entry{8, 8}}, {Entry{7, 9, 5.0f, 6.0f, 1, 2}}}}, false);
    std::vector<std::uint8_t> sun_table = list_table({{{Entry{1, 3, 0.25f, 0.75f}}, {Entry{8, 8}}, {Entry{8, 8}}}}, true);

    Stretch() {
        world.admit(0, test_support::flat_and_sloped_lane());
        tables = world.tables().lanes[0];
        // Preparation must come before the lists are used: it leaves the mark that shows an
        // entry's end points still have to be worked out from the course.
        course_environment_init_44a940({view(fog_table), view(sun_table), Bytes{}}, view(matrix));
        lists(fog_table, sun_table);
        // Phase 3 is the state after a finished fade, so updates go straight to following the
        // course, with no snapshot and no countdown.
        ctx.phase = 3;
    }
    // This is the first fog entry alone, bytes 12 to 187, seen through a view, so the points a
    // routine places in it stay in the table.
    Bytes entry() { return view(fog_table).sub(12, 176); }
};

TEST(CourseEnvironmentUpdate, StretchShareAtAAndPastB) {
    Stretch s;
    s.course_index(2);
    // Placing the entry ahead of the update makes its two end points available to the cases below.
    // The sun's entry is left for the update to place.
    course_environment_record_44a520(s.entry(), s.tables, s.ctx);
    const Bytes e = s.entry();
    const CourseProbe a{e.f32(4), e.f32(8), e.f32(12)};
    const CourseProbe b{e.f32(20), e.f32(24), e.f32(28)};
    ASSERT_NE(e.f32(8), kMax);
    ASSERT_LT(b.z, a.z);  // the road runs toward -z
    struct Case {
        const char* name;
        CourseProbe p;
        float value;
        std::uint8_t byte;
    };
    // The share is held between 0 and 1: a car behind the first point gets the start values and
    // one far beyond the second gets the end values, with no extrapolation either way.
    const Case cases[] = {
        {"at A", a, 10.0f, 40},
        {"past B", {b.x, b.y, b.z - 50.0f}, 30.0f, 240},
        {"behind A", {a.x, a.y, a.z + 3.0f}, 10.0f, 40},
    };
    for (const Case& c : cases) {
        s.position(c.p);
        course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
        const Bytes fog = view(s.fog);
        EXPECT_EQ(fog.f32(8), c.value) << c.name;
        EXPECT_EQ(fog.f32(16), c.value) << c.name;
        EXPECT_EQ(s.fog[24], c.byte) << c.name;
        EXPECT_EQ(fog.u32(4), 3u) << c.name;
        const Bytes sun = view(s.sun);
        EXPECT_EQ(sun.f32(8), c.value == 10.0f ? 0.25f : 0.75f) << c.name;
        EXPECT_EQ(sun.f32(20), 1.0f) << c.name;
    }
    // Halfway along the stretch the values lie between.
    s.position({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
    course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
    // Half of the way from 10 to 30 is 20. The tolerance is there because the midpoint is itself
    // rounded.
    EXPECT_NEAR(view(s.fog).f32(8), 20.0f, 1e-4f);
}

TEST(CourseEnvironmentUpdate, IndexOutsideKeepsRecordsUnlessForced) {
    Stretch s;
    s.course_index(2);
    // A value no entry contains shows whether the record was written. Offset 28 x 2 + 8 is the
    // first blended float of the third fog record.
    view(s.fog).putf(28 * 2 + 8, 77.0f);  // list 2 (7..9) does not hold index 2
    course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
    EXPECT_EQ(view(s.fog).f32(28 * 2 + 8), 77.0f);
    EXPECT_NE(view(s.fog).f32(8), 0.0f);

    view(s.flags).put32(8, 1);   // fog list 2
    // A raised flag makes the list use its first entry even though index 2 is outside 7 to 9. The
    // flag is spent in that update, so the next one goes by the index again.
    view(s.flags).put32(12, 1);  // sun list 0: chosen anyway, flag cleared
    course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
    EXPECT_EQ(view(s.fog).f32(28 * 2 + 8), 5.0f);
    EXPECT_EQ(view(s.flags).u32(8), 0u);
    EXPECT_EQ(view(s.flags).u32(12), 0u);
}

TEST(CourseEnvironmentUpdate, HeldVehicleFreezesRecords) {
    Stretch s;
    s.course_index(2);
    course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
    // A nonzero word at 92 holds the vehicle. One free update has run before it, so the records
    // compared below have real values and are not just zeros.
    view(s.vehicle).put32(92, 1);
    const auto fog = s.fog;
    const auto sun = s.sun;
    // Index 8 would pick entries in the other lists, and 1 and 3 are the ends of the first
    // stretch, so without the hold each step would have something new to write.
    for (std::int16_t c : {1, 3, 8, 2}) {
        s.course_index(c);
        s.position({0.0f, 0.0f, -4.0f * c});
        course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
        EXPECT_EQ(s.fog, fog) << c;
        EXPECT_EQ(s.sun, sun) << c;
    }
    EXPECT_EQ(s.ctx.phase, 3u);
}

TEST(CourseEnvironmentUpdate, ShortViewsThrow) {
    Stretch s;
    // The hold word takes bytes 92 to 95, so 95 bytes are one short. The second cut, at 101, lets
    // that read pass and fails on the second byte of the course index.
    s.frame.vehicle = view(s.vehicle).sub(0, 95);
    EXPECT_THROW(course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx), std::out_of_range);
    s.frame.vehicle = view(s.vehicle).sub(0, 101);
    EXPECT_THROW(course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx), std::out_of_range);
    Scene n;
    n.ctx.phase = 2;
    n.ctx.total = 1.0f;
    // The fade needs the old fog record, and an empty view in its place must throw. The list
    // passed in is complete, one entry of 176 bytes and its marker, so it cannot be the cause.
    n.ctx.old_fog = Bytes{};
    std::vector<std::uint8_t> fog = list_table({{{Entry{0, 1}}, {}, {}}}, false);
    EXPECT_THROW(course_environment_blend_44ab10({view(fog).sub(12, 178), Bytes{}, Bytes{}}, 0, n.ctx), std::out_of_range);
    // A set past the sun's (1) blends nothing and reads nothing.
    EXPECT_NO_THROW(course_environment_blend_44ab10({view(fog).sub(12, 178), Bytes{}, Bytes{}}, 2, n.ctx));
    EXPECT_EQ(n.ctx.total, 1.0f);
}

// Without a matrix stack every routine that needs one refuses before it
// writes a record.
TEST(CourseEnvironmentUpdate, AMissingMatrixStackIsRefusedBeforeAnyWrite) {
    const struct {
        const char* name;
        // Lambdas that capture nothing convert to plain function pointers, so each case gets its
        // state only through the Stretch it is given.
        void (*run)(Stretch&);
    } cases[] = {
        {"stretch record", [](Stretch& s) { course_environment_record_44a520(s.entry(), s.tables, s.ctx); }},
        {"sun fade",
         [](Stretch& s) {
             s.ctx.phase = 2;
             s.ctx.countdown = 10;
             s.ctx.total = 20.0f;
             course_environment_blend_44ab10(s.frame.sun_lists, 1, s.ctx);
         }},
        {"following the course",
         [](Stretch& s) {
             s.course_index(2);
             course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stretch s;
        s.ctx.stack = nullptr;
        const auto sun = s.sun;
        const auto fog = s.fog;
        // The entry's end points are written to the table itself, so the table has to be compared
        // along with the two record blocks.
        const std::vector<std::uint8_t> table = s.fog_table;
        try {
            c.run(s);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "PcEnvironmentBlendContext.stack is null");
        }
        EXPECT_EQ(s.sun, sun);
        EXPECT_EQ(s.fog, fog);
        EXPECT_EQ(s.fog_table, table);
    }
    // The fog's fade needs no stack.
    Stretch s;
    // Only the sun's angles need matrix work in a fade. A null check placed ahead of the choice
    // between fog and sun would break this case.
    s.ctx.stack = nullptr;
    s.ctx.phase = 2;
    s.ctx.total = 20.0f;
    EXPECT_NO_THROW(course_environment_blend_44ab10(s.frame.fog_lists, 0, s.ctx));
}

TEST(CourseEnvironmentUpdate, SunAnglesTakeTheCourseMatrix) {
    // Start and end blocks both 30 degrees: elevation and heading of 30
    // degrees in course space. A course matrix turned a quarter about y
    // adds its turn to the heading and leaves the elevation.
    struct Case {
        const char* name;
        bool turned;
        float heading;
    };
    const Case cases[] = {{"identity", false, 0.5235988f}, {"quarter turn", true, 0.5235988f + 1.5707964f}};
    for (const Case& c : cases) {
        Stretch s;
        const Bytes m = view(s.matrix);
        if (c.turned) {
            // Row vectors: x -> -z, z -> x is a turn of +pi/2 about y.
            m.putf(0, 0.0f), m.putf(8, -1.0f), m.putf(32, 1.0f), m.putf(40, 0.0f);
        }
        // Start and end values are equal, so the car's share of the stretch has no effect and any
        // change in the angles comes from the matrix alone. The local table has to live until the
        // update below has read it.
        std::vector<std::uint8_t> sun = list_table({{{Entry{2, 2, 30.0f, 30.0f}}, {Entry{8, 8}}, {Entry{8, 8}}}}, true);
        s.lists(s.fog_table, sun);
        s.course_index(2);
        course_environment_update_44a8df(s.frame, s.tables, PcEnvironmentTransition{}, s.ctx);
        const Bytes rec = view(s.sun);
        EXPECT_NEAR(rec.f32(132), 0.5235988f, 2e-6f) << c.name;
        // The remainder takes out whole turns, so a heading stored as -pi + x still matches pi +
        // x.
        EXPECT_NEAR(std::remainder(rec.f32(136) - c.heading, 6.2831855f), 0.0f, 2e-6f) << c.name;
        // The stored direction is rebuilt from the two stored angles.
        std::array<std::uint8_t, 256> arena{};
        PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
        const CourseProbe d = environment_direction_44a430(rec.f32(132), rec.f32(136), stack);
        // Exact equality holds only if the direction is computed from the angles after they were
        // rounded for storage. Using the unrounded ones would differ in the last bits.
        EXPECT_EQ(rec.f32(68), d.x) << c.name;
        EXPECT_EQ(rec.f32(72), d.y) << c.name;
        EXPECT_EQ(rec.f32(76), d.z) << c.name;
        EXPECT_EQ(rec.f32(140), 30.0f) << c.name;  // a stretch of one index: start values untouched
    }
}

// ---------------------------------------------------------------- lights

struct LightScene {
    std::array<std::uint8_t, 272> camera{};
    std::array<std::uint8_t, 24> nearest{};
    std::array<std::uint8_t, 960> block{};
    // Camera at the origin looking toward -z.
    LightScene() { Bytes(camera.data(), 272).putf(268, -1.0f); }
    void run(std::vector<std::uint8_t>& s) {
        course_environment_lights_44a1d0(view(s), view(camera), view(nearest), view(block));
    }
};

TEST(CourseEnvironmentLights, NearestTwoInMeetingOrder) {
    LightScene l;
    // The distances are 30, none, 10 and 20, so the file order is not the sorted order, and the
    // unplaced record in second place shows whether numbering skips it.
    std::vector<std::uint8_t> s = spline({{1.0f, 0, 0, -30}, {-100.0f}, {2.0f, 0, 0, -10}, {3.0f, 0, 0, -20}});
    l.run(s);
    const Bytes n = view(l.nearest);
    EXPECT_EQ(n.f32(0), 10.0f);
    EXPECT_EQ(n.u32(4), 2u);  // the unplaced record still counts
    EXPECT_EQ(n.f32(8), 20.0f);
    EXPECT_EQ(n.u32(12), 3u);
    // The table keeps three lights sorted by distance, but only the nearest two are copied into
    // the light block.
    EXPECT_EQ(n.f32(16), 30.0f);
    EXPECT_EQ(n.u32(20), 0u);
    const Bytes b = view(l.block);
    // The nearest light is written twice, at 320 and 640, and the second nearest at 480 and 800.
    // Each slot is 160 bytes long.
    for (std::size_t base : {320u, 640u}) {
        EXPECT_EQ(b.u32(base), 1u);
        EXPECT_EQ(b.f32(base + 64), -10.0f);
        EXPECT_EQ(b.f32(base + 144), 2.0f);
        EXPECT_EQ(b.f32(base + 20), 1.0f);
        // The light's second attenuation factor is 0 in the spline and comes out as the small
        // floor value; the first, at 88, is 1 and passes unchanged.
        EXPECT_EQ(b.f32(base + 92), kEps);  // tiny attenuation raised to 2^-23
        EXPECT_EQ(b.f32(base + 88), 1.0f);
    }
    EXPECT_EQ(b.f32(480 + 64), -20.0f);
    EXPECT_EQ(b.f32(800 + 144), 3.0f);
}

TEST(CourseEnvironmentLights, BehindTheCameraNeedsTheRange) {
    struct Case {
        const char* name;
        float z, range;
        bool set;
    };
    // A light must be nearer than 500, and exactly 500 is already too far. Ahead of the camera its
    // range does not matter, as 499 with range 400 shows; behind it the range must reach the
    // camera.
    const Case cases[] = {
        {"499 behind, range 600", 499.0f, 600.0f, true},
        {"499 behind, range 400", 499.0f, 400.0f, false},
        {"499 ahead, range 400", -499.0f, 400.0f, true},
        {"500 ahead", -500.0f, 600.0f, false},
    };
    for (const Case& c : cases) {
        LightScene l;
        // A stale 9 in the slot shows that a search without a match clears the enable word and
        // does not just leave it.
        view(l.block).put32(320, 9);
        std::vector<std::uint8_t> s = spline({{1.0f, 0, 0, c.z, c.range}});
        l.run(s);
        EXPECT_EQ(view(l.block).u32(320), c.set ? 1u : 0u) << c.name;
        EXPECT_EQ(view(l.block).u32(480), 0u) << c.name;
        EXPECT_EQ(view(l.nearest).f32(0), c.set ? std::fabs(c.z) : kMax) << c.name;
    }
    LightScene empty;
    // An empty spline still has to switch off all four slots, or lights from an earlier frame
    // would stay on.
    for (std::size_t o : {320u, 480u, 640u, 800u}) view(empty.block).put32(o, 5);
    std::vector<std::uint8_t> none;
    empty.run(none);
    for (std::size_t o : {320u, 480u, 640u, 800u}) EXPECT_EQ(view(empty.block).u32(o), 0u) << o;
}

// --------------------------------------------------------------- runtime

std::vector<std::uint8_t> prefixed(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> f(4 + payload.size());
    // The prefix counts the payload alone, without its own four bytes. Admission compares it with
    // the length it is given.
    Bytes(f.data(), 4).put32(0, static_cast<std::uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), f.begin() + 4);
    return f;
}

TEST(CourseEnvironmentRuntime, AdmissionRefusals) {
    platform::CourseEnvironmentRuntime rt;
    // A zero prefix agrees with a payload of zero bytes, so this source is refused for being empty
    // and not for a mismatch.
    std::vector<std::uint8_t> four(4, 0);
    std::vector<std::uint8_t> huge(2097153, 0);
    // The prefix is right for the size, 2097153 - 4, so only the limit of 2 MiB can refuse this
    // source.
    Bytes(huge.data(), 4).put32(0, 2097149);
    std::vector<std::uint8_t> good = prefixed(spline({}));
    std::vector<std::uint8_t> mismatch = good;
    mismatch[0] ^= 1;
    // The first offset is 11, one byte inside the 12-byte header. Admission thus runs the layout
    // inspection too, and the bad list is found before the lane counts as admitted.
    std::vector<std::uint8_t> bad_list = prefixed(std::vector<std::uint8_t>{11, 0, 0, 0, 12, 0, 0, 0, 12, 0, 0, 0, 0xFF, 0xFF});
    struct Case {
        const char* name;
        std::uint32_t lane;
        const std::uint8_t* data;
        std::uint64_t length;
        const char* error;
    };
    const Case cases[] = {
        {"four bytes", 2, four.data(), 4, "environment size prefix mismatch or empty payload"},
        {"2 MiB and one", 2, huge.data(), huge.size(), "environment source size/lane outside bounds"},
        {"lane 3", 3, good.data(), good.size(), "environment source size/lane outside bounds"},
        {"no data", 2, nullptr, 20, "environment source size/lane outside bounds"},
        {"three bytes", 2, good.data(), 3, "environment source size/lane outside bounds"},
        {"prefix mismatch", 2, mismatch.data(), mismatch.size(), "environment size prefix mismatch or empty payload"},
        {"list over the header", 0, bad_list.data(), bad_list.size(), "environment list overlaps its root header"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(rt.admit_lane(c.lane, c.data, c.length, {1, 2, 3, 4}, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_FALSE(rt.lane_admitted(0) || rt.lane_admitted(2)) << c.name;
    }
    std::string error = "stale";
    EXPECT_TRUE(rt.admit_lane(2, good.data(), good.size(), {1, 2, 3, 4}, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(rt.source_identity(2).crc32, 4u);
    // Lane 1 is within bounds but was never admitted; asking for its identity throws, where the
    // admission calls report failure by their result.
    EXPECT_THROW(rt.source_identity(1), std::logic_error);
    EXPECT_FALSE(rt.admit_absent_lane(3, &error));
    EXPECT_EQ(error, "environment absent lane outside bounds");
}

// Initialising waits for all three lanes: any one of them missing keeps the
// inputs unready. Lanes outside the three are refused even once all are in.
TEST(CourseEnvironmentRuntime, EveryLaneIsNeededToInitialise) {
    // Leaving out each lane in turn shows that no lane is optional. An absent one still has to be
    // declared, which is different from never having been mentioned.
    for (std::uint32_t missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        platform::CourseEnvironmentRuntime rt;
        std::string error;
        for (std::uint32_t lane = 0; lane < 3; ++lane)
            if (lane != missing) {
                ASSERT_TRUE(rt.admit_absent_lane(lane, &error));
            }
        EXPECT_FALSE(rt.inputs_ready());
        EXPECT_FALSE(rt.initialize(identity_matrix(), &error));
        EXPECT_EQ(error, "environment lanes not yet admitted");
        EXPECT_THROW(rt.payload(0), std::logic_error);
        ASSERT_TRUE(rt.admit_absent_lane(missing, &error));
        EXPECT_TRUE(rt.inputs_ready());
        ASSERT_TRUE(rt.initialize(identity_matrix(), &error)) << error;
        // A lane declared absent has an empty payload once the runtime is initialised; before
        // that, as checked above, reading any payload throws.
        EXPECT_TRUE(rt.payload(2).empty());
        EXPECT_THROW(rt.payload(3), std::logic_error);
        EXPECT_NO_THROW(rt.source_identity(2));
        EXPECT_THROW(rt.source_identity(3), std::logic_error);
    }
}

TEST(CourseEnvironmentRuntime, AbsentLanesAndReadmission) {
    platform::CourseEnvironmentRuntime rt;
    std::string error;
    EXPECT_FALSE(rt.initialize(identity_matrix(), &error));
    EXPECT_EQ(error, "environment lanes not yet admitted");
    for (std::uint32_t lane = 0; lane < 3; ++lane) ASSERT_TRUE(rt.admit_absent_lane(lane, &error));
    EXPECT_TRUE(rt.inputs_ready());
    ASSERT_TRUE(rt.initialize(identity_matrix(), &error)) << error;
    EXPECT_TRUE(rt.payload(1).empty());

    std::vector<std::uint8_t> sun = prefixed(list_table({{{Entry{1, 2}}, {}, {}}}, true));
    ASSERT_TRUE(rt.admit_lane(1, sun.data(), sun.size(), {}, &error)) << error;
    // Admitting a lane again makes the prepared payloads out of date, so they cannot be read until
    // the runtime has been initialised anew.
    EXPECT_THROW(rt.payload(1), std::logic_error);
    EXPECT_THROW(rt.payload(3), std::logic_error);
    ASSERT_TRUE(rt.initialize(identity_matrix(), &error)) << error;
    // The view type takes a pointer to writable bytes, hence the cast; the bytes are only read
    // here.
    EXPECT_EQ(Bytes(const_cast<std::uint8_t*>(rt.payload(1).data()), rt.payload(1).size()).f32(12 + 8), kMax);
    // The mark is stored as FF FF 7F 7F, so a zero byte shows that preparation worked on a copy.
    // That is what makes it possible to initialise again without moving the lights twice.
    EXPECT_EQ(rt.lanes[1][12 + 8], 0);  // the admitted lane keeps its own bytes

    std::array<std::uint8_t, 64> nan_matrix = identity_matrix();
    Bytes(nan_matrix.data(), 64).putf(0, kNaN);
    const auto payload = rt.payload(1);
    EXPECT_FALSE(rt.initialize(nan_matrix, &error));
    EXPECT_EQ(error, "nonfinite course environment matrix");
    // A refused initialisation keeps the previous payloads readable and unchanged.
    EXPECT_EQ(rt.payload(1), payload);

    platform::CourseEnvironmentRuntime moved(std::move(rt));
    EXPECT_TRUE(moved.inputs_ready());
    // Moving must also reset the source's readiness. If the flags were merely copied, the old
    // object would claim lanes whose bytes have gone to the new one.
    EXPECT_FALSE(rt.inputs_ready());
    EXPECT_THROW(rt.payload(0), std::logic_error);
}

// A runtime over the builder's course: fog and sun stretches along the
// keys, and lights beside the road.
struct RuntimeCourse {
    test_support::CourseWorldFixture world;
    platform::CourseEnvironmentRuntime rt;
    platform::CourseEnvironmentLiveState live;
    std::array<std::uint32_t, 6> flags{};
    std::uint32_t count = 0;
    std::array<std::uint8_t, 112> vehicle{};
    std::array<std::uint8_t, 272> camera{};

    RuntimeCourse() {
        world.admit(0, test_support::flat_and_sloped_lane());
        // The first fog list has two stretches that adjoin, 0 to 2 and 3 to 5, so the drive
        // changes entry midway. Stretches from 20 or 30 lie beyond the course's six keys and are
        // used only when their flag forces them.
        const auto fog = prefixed(list_table(
            {{{Entry{0, 2, 10.0f, 50.0f, 10, 90}, Entry{3, 5, 50.0f, 20.0f, 90, 30}},
              {Entry{0, 5, 1.0f, 2.0f, 0, 255}},
              {Entry{20, 22, 7.0f, 8.0f, 3, 4}}}},
            false));
        const auto sun = prefixed(list_table({{{Entry{0, 5, 0.0f, 30.0f}}, {Entry{30, 31, 1.0f, 2.0f}}, {Entry{2, 2, 45.0f, 90.0f}}}}, true));
        const auto lights = prefixed(spline({{1.0f, 3, 1, -2}, {2.0f, -3, 1, -10}, {-100.0f}, {3.0f, 3, 1, -18}}));
        std::string error;
        // The chain stops at the first failure, so the message is that of the failing call. It
        // throws because the test library's fatal checks cannot be used in a constructor.
        if (!rt.admit_lane(0, fog.data(), fog.size(), {}, &error) || !rt.admit_lane(1, sun.data(), sun.size(), {}, &error) ||
            !rt.admit_lane(2, lights.data(), lights.size(), {}, &error) || !rt.initialize(identity_matrix(), &error))
            throw std::runtime_error(error);
    }
    // The car at distance `d` along the road, the camera 6 units behind.
    void place(float d) {
        const Bytes v(vehicle.data(), vehicle.size());
        v.putf(20, 0.0f);
        v.putf(24, 0.5f);
        v.putf(28, -d);
        // Runs are 4 units long, so the index is the distance over 4, cut down: 3.96 is still
        // index 0 and 4.08 is index 1.
        put16(v, 100, static_cast<std::uint16_t>(static_cast<int>(d / 4.0f)));
        const Bytes c(camera.data(), camera.size());
        // The camera's position starts at 248 and the point it looks at is at 260. The road runs
        // toward -z, so adding 6 to z puts the camera behind the car.
        c.putf(248, 0.0f);
        c.putf(252, 2.0f);
        c.putf(256, -d + 6.0f);
        c.putf(260, 0.0f);
        c.putf(264, 0.5f);
        c.putf(268, -d);
    }
    bool update(const PcEnvironmentTransition& t, std::string* error) {
        return rt.update_frame(Bytes(vehicle.data(), vehicle.size()), Bytes(camera.data(), camera.size()), world.world, t,
                               flags, count, live, error);
    }
};

std::uint64_t fnv(std::uint64_t h, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    // This is the FNV-1a step, exclusive or first and then the multiplication. The running value
    // is passed in, so several blocks can be chained as if they were one.
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

std::uint64_t live_hash(const platform::CourseEnvironmentLiveState& s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    // The fields are hashed one by one, not as one block of memory, so padding bytes and the order
    // of members in the struct cannot change the result.
    h = fnv(h, &s.phase, 4);
    h = fnv(h, &s.countdown, 4);
    h = fnv(h, s.sun.data(), s.sun.size());
    h = fnv(h, s.fog.data(), s.fog.size());
    h = fnv(h, s.old_fog.data(), s.old_fog.size());
    h = fnv(h, s.old_sun.data(), s.old_sun.size());
    h = fnv(h, s.lights.data(), s.lights.size());
    h = fnv(h, s.nearest.data(), s.nearest.size());
    return fnv(h, &s.total, 4);
}

TEST(CourseEnvironmentRuntime, UpdateRefusalsLeaveStateUnchanged) {
    RuntimeCourse c;
    c.place(2.0f);
    // Fill patterns and raised flags make a partial write visible: on zeroed state, clearing a
    // slot or a flag by mistake could go unnoticed.
    std::memset(&c.live.sun, 0x3C, c.live.sun.size());
    c.live.lights.fill(0x11);
    c.flags = {1, 1, 1, 1, 1, 1};
    const auto live = c.live;
    const auto working = c.rt.working;
    std::array<std::uint8_t, 1> tiny{};
    struct Case {
        const char* name;
        PcEnvironmentTransition t;
        const char* error;
    };
    const Case cases[] = {
        // The snapshot and the lights run first; the duration read then fails.
        {"transition cut short", {2, Bytes(tiny.data(), 1)}, "outside view"},
    };
    for (const Case& k : cases) {
        std::string error;
        EXPECT_FALSE(c.update(k.t, &error)) << k.name;
        EXPECT_NE(error.find(k.error), std::string::npos) << k.name << ": " << error;
        // The update works on copies and stores them only once the whole frame has succeeded.
        // Comparing state, payloads and flags covers what a late failure could leave half written.
        EXPECT_EQ(std::memcmp(&c.live, &live, sizeof live), 0) << k.name;
        EXPECT_EQ(c.rt.working, working) << k.name;
        EXPECT_EQ(c.flags, (std::array<std::uint32_t, 6>{1, 1, 1, 1, 1, 1})) << k.name;
    }
    std::string error;
    // Views one byte short of what the frame reads, or with no bytes, and
    // worlds without the primary course: each refused before any write.
    test_support::CourseWorldFixture branch_only;
    branch_only.admit(1, test_support::flat_and_sloped_lane());
    // This world is ready for queries although it lacks course 0, so readiness alone is not enough
    // and the runtime has to look for the primary course itself.
    ASSERT_TRUE(branch_only.world.query_ready());
    platform::CourseWorldRuntime empty;
    // The constructor refuses a size without bytes; a view's fields set by
    // hand can still hold one.
    Bytes no_bytes;
    // The size is exactly what the camera needs and more than the vehicle does, so a check on size
    // alone would let this view through to a null read.
    no_bytes.size = 272;
    struct Refusal {
        const char* name;
        Bytes vehicle, camera;
        const platform::CourseWorldRuntime* world;
        const char* error;
    };
    const Refusal refusals[] = {
        {"vehicle 101 bytes", Bytes(c.vehicle.data(), 101), Bytes(c.camera.data(), 272), &c.world.world,
         "environment vehicle/camera view too small"},
        {"camera 271 bytes", Bytes(c.vehicle.data(), 112), Bytes(c.camera.data(), 271), &c.world.world,
         "environment vehicle/camera view too small"},
        {"no vehicle bytes", no_bytes, Bytes(c.camera.data(), 272), &c.world.world,
         "environment vehicle/camera view too small"},
        {"no camera bytes", Bytes(c.vehicle.data(), 112), no_bytes, &c.world.world,
         "environment vehicle/camera view too small"},
        {"no course loaded", Bytes(c.vehicle.data(), 112), Bytes(c.camera.data(), 272), &empty,
         "primary collision course not loaded"},
        {"only a branch course loaded", Bytes(c.vehicle.data(), 112), Bytes(c.camera.data(), 272), &branch_only.world,
         "primary collision course not loaded"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(c.rt.update_frame(r.vehicle, r.camera, *r.world, {}, c.flags, c.count, c.live, &error)) << r.name;
        EXPECT_EQ(error, r.error) << r.name;
        EXPECT_EQ(std::memcmp(&c.live, &live, sizeof live), 0) << r.name;
        EXPECT_EQ(c.rt.working, working) << r.name;
    }
    // A runtime that was never initialised gets good views and a good world, so its own missing
    // records are the only reason left to refuse.
    platform::CourseEnvironmentRuntime fresh;
    EXPECT_FALSE(fresh.update_frame(Bytes(c.vehicle.data(), 112), Bytes(c.camera.data(), 272), c.world.world, {}, c.flags,
                                    c.count, c.live, &error));
    EXPECT_EQ(error, "environment records not initialized");
    EXPECT_EQ(std::memcmp(&c.live, &live, sizeof live), 0);
    // Both views at exactly the bytes the frame reads are enough.
    EXPECT_TRUE(c.rt.update_frame(Bytes(c.vehicle.data(), 102), Bytes(c.camera.data(), 272), c.world.world, {}, c.flags,
                                  c.count, c.live, &error))
        << error;
}

TEST(CourseEnvironmentRuntime, LockedTraceAlongTheCourse) {
    RuntimeCourse c;
    c.flags = {1, 1, 1, 1, 1, 1};
    // The first two bytes make the trigger, 1 + 0 x 256, and the third is the duration. One second
    // gives 60 countdown steps.
    std::array<std::uint8_t, 3> transition{1, 0, 1};  // trigger at index 1, one second
    const PcEnvironmentTransition t{2, Bytes(transition.data(), 3)};
    std::uint64_t h = 0xCBF29CE484222325ull;
    int fade_end = -1;
    for (int frame = 0; frame < 200; ++frame) {
        // At 0.12 units a frame, frame 33 is at 3.96 and frame 34 at 4.08, just past the 4 units
        // of index 1. The last frame is at 23.88, still within the 24 units of the course.
        c.place(0.12f * frame);
        std::string error;
        ASSERT_TRUE(c.update(t, &error)) << frame << ": " << error;
        if (c.live.phase == 3 && fade_end < 0) fade_end = frame;
        // The frame number is hashed with the running value before the state is mixed in, so the
        // same states in another order give another result.
        h = fnv(h, &frame, sizeof frame) ^ live_hash(c.live);
    }
    // Index 1 is reached at 4 units (frame 34); 60 fade updates follow.
    EXPECT_EQ(fade_end, 34 + 60);
    EXPECT_EQ(c.flags, (std::array<std::uint32_t, 6>{}));  // every list took an entry once
    // The camera ends beside the third light (index 3, after the unplaced one).
    EXPECT_EQ(Bytes(c.live.nearest.data(), 24).u32(4), 3u);
    // One number stands for the live state of all 200 frames, so a difference in a single bit of
    // any hashed field shows here. It does not tell which frame or field changed; the checks above
    // narrow that down.
    EXPECT_EQ(h, 0x8d285b3195fa2bccull);
}

}  // namespace
