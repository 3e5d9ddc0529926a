/*
 * Blends fog and sun settings along a course and writes the two closest spline lights into a light
 * block. Tables are inspected and prepared once; after that a frame update runs fog, then sun with
 * its lights, then the phase step. The context's phase steers this: 0 saves the current records, 1
 * waits for a course index, 2 fades from the saved records to the first list entries, 3 follows
 * the vehicle. Preparation marks table entries as not computed, and phase 3 fills in their
 * geometry on first use through the shared matrix stack.
 */
#include "vehicle/course_environment.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bridge/x87.h"
#include "bridge/checked_convert.h"
#include "vehicle/course_surface.h"
#include "vehicle/environment_direction.h"
#include "vehicle/x87_vector.h"

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr float kEpsilon = 1.1920929e-07f;  // 2^-23
constexpr float kDegree = 0.017453292f;

std::uint8_t byte_at(Bytes v, std::uint64_t o) { return v.sub(o, 1).data[0]; }
void put_byte(Bytes v, std::uint64_t o, std::uint8_t b) { v.sub(o, 1).data[0] = b; }

bool finite3(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// Walks one list of a fog or sun table from its offset.
void walk_list(Bytes table, std::uint32_t offset, PcEnvironmentListReport& list) {
    list.present = true;
    list.offset = offset;
    // The root header is three u32 list offsets, bytes 0 to 11, so 12 is the lowest offset a list
    // can have.
    if (offset <= 11) throw std::invalid_argument("environment list overlaps its root header");
    for (std::uint64_t at = offset;; at += kEnvironmentEntryBytes) {
        const std::uint16_t key = table.u16(at);
        // The end mark is tested before the full entry is viewed, so a list may finish with just
        // these two bytes at the end of its table.
        if (key == 0xFFFF) break;
        table.sub(at, kEnvironmentEntryBytes);
        ++list.entries;
        // A skipped entry still takes up 176 bytes and counts in entries, which lets later loops
        // step through the list by count.
        if (key == 0xFFFE)
            ++list.skipped;
        else
            ++list.kept;
    }
}

// Lets two lists of one table share bytes only when their entries line up, since a write into one
// list would otherwise land in an unrelated field of the other. Offsets 12 and 188 may overlap
// because both leave 12 modulo 176; 12 and 200 may not, as 200 leaves 24.
void check_strides(const PcEnvironmentListReport* lists) {
    static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& p : pairs) {
        const PcEnvironmentListReport& a = lists[p[0]];
        const PcEnvironmentListReport& b = lists[p[1]];
        // The extra 2 bytes are the list's 0xFFFF end mark, so three entries from offset 12 span
        // 12 up to 542.
        const std::uint64_t a0 = a.offset, a1 = a0 + std::uint64_t{176} * a.entries + 2;
        const std::uint64_t b0 = b.offset, b1 = b0 + std::uint64_t{176} * b.entries + 2;
        if (a0 < b1 && b0 < a1 && a0 % 176 != b0 % 176)
            throw std::invalid_argument("environment lists have incompatible overlapping strides");
    }
}

CourseProbe read3(Bytes v, std::uint64_t o) { return {v.f32(o), v.f32(o + 4), v.f32(o + 8)}; }
void write3(Bytes v, std::uint64_t o, CourseProbe p) {
    v.putf(o, p.x);
    v.putf(o + 4, p.y);
    v.putf(o + 8, p.z);
}

// The course point of a course index, as the run query gives it.
CourseProbe course_point(const CourseCollisionTables& tables, std::uint16_t index) {
    std::uint8_t query[12] = {};
    std::uint8_t run[88] = {};
    Bytes selector(query, sizeof query);
    selector.put32(8, index);
    Bytes result(run, sizeof run);
    course_run_geometry_43e570(tables, selector, result, -1);
    return read3(result, 8);
}

// The fields of a sun block (offset in the block -> offset in the record),
// blended alike.
struct SunField {
    std::uint32_t from;
    std::uint32_t to;
};
// Block bytes 48 to 59 are left out on purpose: 48 and 52 are angles in degrees that must first be
// turned by the course matrix, and 56 goes to record offset 140 in a separate step.
constexpr SunField kSunFields[] = {{0, 8},    {4, 12},   {8, 16},   {12, 24},  {16, 28},  {20, 32},  {24, 108},
                                   {28, 112}, {32, 116}, {36, 120}, {40, 124}, {44, 128}, {60, 144}};

// The light direction record fields from the two angles.
// The context's matrix stack, checked before a routine writes anything.
PcMatrixStack& stack_of(const PcEnvironmentBlendContext& ctx) {
    if (ctx.stack == nullptr) throw std::invalid_argument("PcEnvironmentBlendContext.stack is null");
    return *ctx.stack;
}

// Reads the angles back from offsets 132 and 136 of the record, so both must be stored before this
// is called.
void write_sun_direction(Bytes rec, PcMatrixStack& stack) {
    VLR_UNITY_ID::write3(rec, 68, environment_direction_44a430(rec.f32(132), rec.f32(136), stack));
}

// Sun angles from an elevation and heading already in radians: turned by
// the course matrix (the stack's current one) and read back as angles.
void write_sun_angles(Bytes rec, float elevation, float heading, PcMatrixStack& stack) {
    const CourseProbe local = environment_direction_44a430(elevation, heading, stack);
    const CourseProbe world = pc_matrix_vector(stack, local);
    const auto [e, h] = environment_angles_44a480(world);
    rec.putf(132, e);
    rec.putf(136, h);
    write_sun_direction(rec, stack);
}

// Stores the colour twice, as single bytes at 24 to 26 and packed as 0x00RRGGBB at 20, and keeps
// the two in step. Red 255, green 128, blue 0 packs to 0xFF8000.
void write_fog_colour(Bytes rec, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    put_byte(rec, 24, r);
    put_byte(rec, 25, g);
    put_byte(rec, 26, b);
    rec.put32(20, (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b);
}

Bytes need(Bytes v, std::uint64_t n) {
    v.require(n);
    return v;
}

}  // namespace VLR_UNITY_ID
}  // namespace

std::uint8_t environment_byte(double v) { return truncate_low_byte(v); }

float extended_lerp(float a, float b, float m, float o) {
    return ((X87(a) * X87(m)) + (X87(b) * X87(o))).stored();
}

// Checks the tables without changing them and returns the counts that preparation relies on. An
// empty table is skipped, and its lists do not get marked present; an empty spline ends the
// inspection early.
PcEnvironmentReport inspect_course_environment(const std::array<Bytes, 3>& tables) {
    using namespace VLR_UNITY_ID;
    PcEnvironmentReport report{};
    for (int t = 0; t < 2; ++t) {
        const Bytes table = tables[t];
        if (table.size == 0) continue;
        table.require(12);
        PcEnvironmentListReport* lists = &report.lists[3 * t];
        for (int k = 0; k < 3; ++k) walk_list(table, table.u32(4 * k), lists[k]);
        check_strides(lists);
    }
    const Bytes spline = tables[2];
    if (spline.size == 0) return report;
    report.spline_present = true;
    for (std::uint64_t at = 0;; at += kEnvironmentSplineBytes) {
        // The key sits at +12 and is read first, so the end record needs 16 bytes rather than the
        // full 44. Both special keys are matched by exact float equality.
        const float key = spline.f32(at + 12);
        if (key == kSplineEndKey) break;
        const Bytes rec = spline.sub(at, kEnvironmentSplineBytes);
        ++report.records;
        if (key == kSplineUnplacedKey) {
            ++report.unplaced;
            continue;
        }
        ++report.positioned;
        if (!finite3(rec.f32(16), rec.f32(20), rec.f32(24)))
            throw std::invalid_argument("nonfinite environment spline position");
    }
    return report;
}

// Prepares the tables in place: spline positions are replaced by their transformed values and list
// entries are marked for later computation. Run it once per loaded set, because a second run would
// transform the positions again.
PcEnvironmentReport course_environment_init_44a940(const std::array<Bytes, 3>& tables, Bytes course_matrix) {
    using namespace VLR_UNITY_ID;
    const PcEnvironmentReport report = inspect_course_environment(tables);
    course_matrix.require(64);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(course_matrix.f32(4 * i))) throw std::invalid_argument("nonfinite course environment matrix");

    // Every position is transformed and tested before anything is written,
    // so a refused course leaves its tables as they were.
    std::vector<std::pair<std::uint64_t, CourseProbe>> placed;
    placed.reserve(report.positioned);
    const Bytes spline = tables[2];
    // The record count comes from the inspection and includes unplaced records, so the offset
    // stays in step without looking for the end key again.
    for (std::uint64_t n = 0, at = 0; n < report.records; ++n, at += kEnvironmentSplineBytes) {
        if (spline.f32(at + 12) == kSplineUnplacedKey) continue;
        const CourseProbe p = pc_transform_point(course_matrix, read3(spline, at + 16));
        if (!finite3(p.x, p.y, p.z)) throw std::invalid_argument("nonfinite transformed environment position");
        placed.emplace_back(at + 16, p);
    }
    static constexpr int order[6] = {0, 3, 1, 4, 2, 5};
    // Dividing by 3 gives the table and the remainder gives the list, so 4 means list 1 of table
    // 1.
    for (int li : order) {
        const PcEnvironmentListReport& list = report.lists[li];
        if (!list.present) continue;
        const Bytes table = tables[li / 3];
        std::uint64_t at = list.offset;
        // Offset 8 is the y of the entry's start point. The largest float there tells the phase 3
        // path that the entry's geometry still has to be worked out.
        for (std::uint32_t e = 0; e < list.entries; ++e, at += kEnvironmentEntryBytes)
            if (table.u16(at) != 0xFFFE) table.putf(at + 8, kEnvironmentNotComputed);
    }
    for (const auto& [at, p] : placed) VLR_UNITY_ID::write3(spline, at, p);
    return report;
}

// Kinds 13 and 14 raise all six flags and set the count to 3. For other kinds the count becomes 0
// and the flags keep their earlier values.
void course_environment_finish_44aa80(unsigned kind, std::array<unsigned, 6>& force_flags, unsigned& count) {
    if (kind == 13 || kind == 14) {
        force_flags.fill(1);
        count = 3;
    } else {
        count = 0;
    }
}

// Fills in an entry's geometry from its two course indices at +0 and +16: start point at +4, end
// point at +20, one over their distance at +32, and the unit direction from end to start at +36.
// Writing +4 to +12 also replaces the not-computed mark at +8.
void course_environment_record_44a520(Bytes entry, const CourseCollisionTables& tables, PcEnvironmentBlendContext& ctx) {
    using namespace VLR_UNITY_ID;
    entry.require(48);
    PcMatrixStack& stack = stack_of(ctx);
    const std::uint16_t i = entry.u16(0);
    const std::uint16_t j = entry.u16(16);
    const CourseProbe pi = course_point(tables, i);
    pc_matrix_push_load(stack, ctx.course_matrix);
    const CourseProbe a = pc_matrix_point(stack, pi);
    VLR_UNITY_ID::write3(entry, 4, a);
    // With equal indices there is no length to invert, so the distance field gets the largest
    // float and the direction is zero. The phase 3 path never reads either for such an entry.
    if (i == j) {
        VLR_UNITY_ID::write3(entry, 20, a);
        entry.putf(32, kEnvironmentNotComputed);
        VLR_UNITY_ID::write3(entry, 36, CourseProbe{0.0f, 0.0f, 0.0f});
    } else {
        const CourseProbe b = pc_matrix_point(stack, course_point(tables, j));
        VLR_UNITY_ID::write3(entry, 20, b);
        const X87 d = course_vec3_distance_x87(CourseVec3{a.x, a.y, a.z}, CourseVec3{b.x, b.y, b.z});
        entry.putf(32, (X87(1.0f) / d).stored());
        // Start minus end, not the reverse: the phase 3 path also measures from the vehicle to the
        // start, so the dot product of the two is positive once the vehicle has passed the start.
        CourseProbe dir{a.x - b.x, a.y - b.y, a.z - b.z};
        pc_unit_vector_40eeb0(dir);
        VLR_UNITY_ID::write3(entry, 36, dir);
    }
    pc_matrix_pop(stack);
}

// Heading is zero toward negative z, and elevation is measured against the horizontal length. For
// example (0, 0, -1) gives zero for both angles, and (-1, 0, 0) gives a heading of a quarter turn.
std::pair<float, float> environment_angles_44a480(CourseProbe v) {
    using namespace VLR_UNITY_ID;
    // A vertical or zero vector has no heading, so z is nudged to keep atan2 from receiving two
    // zeros.
    if (std::fabs(v.z) < kEpsilon && std::fabs(v.x) < kEpsilon) v.z = kEpsilon;
    float h = x87_sqrt(X87(v.z) * X87(v.z) + X87(v.x) * X87(v.x)).stored();
    if (h <= kEpsilon) h = kEpsilon;
    const float elevation = static_cast<float>(x87_atan2(X87(v.y), X87(h)));
    const float heading = static_cast<float>(x87_atan2(-X87(v.x), -X87(v.z)));
    return {elevation, heading};
}

namespace {
namespace VLR_UNITY_ID {
// When this is false, the two readers below fall back to trigger 100 and duration 2.
bool transition_given(const PcEnvironmentTransition& t) { return (t.tag & 3) == 2 && t.view.size != 0; }
}  // namespace VLR_UNITY_ID
}  // namespace

unsigned environment_trigger_44c610(const PcEnvironmentTransition& transition) {
    using namespace VLR_UNITY_ID;
    return transition_given(transition) ? transition.view.u16(0) : 100u;
}

int environment_duration_44c640(const PcEnvironmentTransition& transition) {
    using namespace VLR_UNITY_ID;
    // The duration byte is signed, so 0xFF reads as -1.
    return transition_given(transition) ? static_cast<std::int8_t>(byte_at(transition.view, 2)) : 2;
}

// Moves the phase forward by at most one wait-to-fade step per call, except that a fade with no
// time to run goes from 1 straight to 3. Phase 3 is final here.
void course_environment_phase_44a000(Bytes vehicle, const PcEnvironmentTransition& transition,
                                     PcEnvironmentBlendContext& ctx) {
    switch (ctx.phase) {
    case 0: {
        const int d = environment_duration_44c640(transition);  // -128..127: d x 60 always fits 16 bits
        ctx.countdown = static_cast<std::int16_t>(d * 60);
        // The total is slightly more than the countdown, so the old weight stays below 1. Duration
        // 2 gives a countdown of 120 and a total of 120.4.
        ctx.total = static_cast<float>(d) * 60.2f;
        ctx.phase = 1;
        return;
    }
    case 1: {
        vehicle.require(102);
        // The trigger is compared as a signed 16-bit value, so a stored 0xFFFF becomes -1 and is
        // met by any index from -1 up.
        const int trigger = static_cast<std::int16_t>(environment_trigger_44c610(transition));
        if (vehicle.i16(100) < trigger) return;
        ctx.phase = 2;
        // The first decrement happens in the same call that meets the trigger. With duration 2 the
        // fade therefore runs on counts 119 down to 0, and the last of these gives the old weight
        // 0.
        [[fallthrough]];
    }
    case 2:
        ctx.countdown = static_cast<std::int16_t>(ctx.countdown - 1);
        // A zero or negative duration drops below zero at the first decrement, so phase 2 is never
        // seen by the blend and its division by a zero total is not reached this way.
        if (ctx.countdown < 0) ctx.phase = 3;
        return;
    default:
        return;
    }
}

// Saves the current records in phase 0 and fades from them in phase 2; in other phases it returns
// without touching anything. The fade always mixes from the saved copy, not from last frame's
// result, so rounding does not build up.
void course_environment_blend_44ab10(const std::array<Bytes, 3>& lists, unsigned set, PcEnvironmentBlendContext& ctx) {
    using namespace VLR_UNITY_ID;
    if (set > 1 || (ctx.phase != 0 && ctx.phase != 2)) return;
    const bool sun = set == 1;
    const std::uint64_t bytes = sun ? 480 : 84;
    const Bytes cur = need(sun ? ctx.sun : ctx.fog, bytes);
    const Bytes old = need(sun ? ctx.old_sun : ctx.old_fog, bytes);
    if (ctx.phase == 0) {
        std::memmove(old.data, cur.data, bytes);
        return;
    }
    // The sun's records need the stack; the fog's do not.
    PcMatrixStack* const stack = sun ? &stack_of(ctx) : nullptr;
    // m is the weight of the saved record and o that of the new value. At count 60 of total 120.4
    // they are about 0.498 and 0.502.
    const float m = static_cast<float>(ctx.countdown) / ctx.total;
    const float o = 1.0f - m;
    for (unsigned f = 0; f < 3; ++f) {
        const Bytes list = lists[f];
        if (list.size == 0) continue;
        // The view starts at the list's first entry, whose start block is at +48. The sun block
        // ends at 112, and the last fog byte read is the third colour byte at 74.
        list.require(sun ? 112 : 75);
        if (sun) {
            const Bytes rec = cur.sub(kSunRecordBytes * f, kSunRecordBytes);
            const Bytes was = old.sub(kSunRecordBytes * f, kSunRecordBytes);
            for (const SunField& s : kSunFields)
                rec.putf(s.to, m * was.f32(s.to) + o * list.f32(48 + s.from));
            rec.putf(20, 1.0f);
            rec.putf(36, 0.0f);
            // The saved angles are already turned by the course matrix, so the target angles must
            // be turned too before the two can be mixed.
            pc_matrix_push_load(*stack, ctx.course_matrix);
            const float heading = (X87(list.f32(48 + 52)) * X87(kDegree)).stored();
            const float elevation = (X87(list.f32(48 + 48)) * X87(kDegree)).stored();
            const CourseProbe local = environment_direction_44a430(elevation, heading, *stack);
            const auto [e, h] = environment_angles_44a480(pc_matrix_vector(*stack, local));
            rec.putf(132, extended_lerp(was.f32(132), e, m, o));
            rec.putf(136, extended_lerp(was.f32(136), h, m, o));
            pc_matrix_pop(*stack);
            rec.putf(140, extended_lerp(was.f32(140), list.f32(48 + 56), m, o));
            write_sun_direction(rec, *stack);
        } else {
            const Bytes rec = cur.sub(kFogRecordBytes * f, kFogRecordBytes);
            const Bytes was = old.sub(kFogRecordBytes * f, kFogRecordBytes);
            std::uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                const X87 v = X87(m) * X87(static_cast<double>(byte_at(was, 24 + c))) +
                              X87(o) * X87(static_cast<double>(byte_at(list, 48 + 24 + c)));
                rgb[c] = environment_byte(v.value);
            }
            write_fog_colour(rec, rgb[0], rgb[1], rgb[2]);
            // This word is copied, not mixed, so it takes its new value on the first frame of the
            // fade.
            rec.put32(4, list.u32(48 + 4));
            for (std::uint32_t k = 8; k <= 16; k += 4) rec.putf(k, m * was.f32(k) + o * list.f32(48 + k));
        }
    }
}

// Hands over to the blend until phase 3, then picks for each list the entry covering the vehicle's
// course index and mixes that entry's start and end blocks by how far along the stretch the
// vehicle is.
void course_environment_progress_44b020(const std::array<Bytes, 3>& lists, unsigned set, Bytes vehicle,
                                        Bytes force_flags, const CourseCollisionTables& tables,
                                        PcEnvironmentBlendContext& ctx) {
    using namespace VLR_UNITY_ID;
    if (ctx.phase != 3) {
        course_environment_blend_44ab10(lists, set, ctx);
        return;
    }
    vehicle.require(102);
    force_flags.require(12 * std::uint64_t{set} + 12);
    PcMatrixStack& stack = stack_of(ctx);
    pc_matrix_push_load(stack, ctx.course_matrix);
    const int course = vehicle.i16(100);
    const bool sun = set == 1;
    // Both start blocks begin at 48; a sun block is 64 bytes long and a fog block 28, which puts
    // the end blocks at 112 and 76.
    const std::uint32_t end_block = sun ? 112 : 76;
    for (unsigned f = 0; f < 3; ++f) {
        const Bytes list = lists[f];
        if (list.size == 0) continue;
        const std::uint64_t flag = 4 * (3 * std::uint64_t{set} + f);
        Bytes entry;
        bool chosen = false;
        for (std::uint64_t at = 0;; at += kEnvironmentEntryBytes) {
            const std::uint16_t key = list.u16(at);
            if (key == 0xFFFE) continue;
            if (key == 0xFFFF) break;
            entry = list.sub(at, kEnvironmentEntryBytes);
            const int i = key, j = entry.u16(16);
            // Both ends of the index range count, and the first match in list order wins. A raised
            // force flag takes the first entry that is not skipped, whatever the index.
            if ((i <= course && j >= course) || force_flags.u32(flag) != 0) {
                chosen = true;
                break;
            }
        }
        // With no match the record keeps its previous values, and a raised flag stays raised.
        if (!chosen) continue;
        force_flags.put32(flag, 0);

        const bool same = entry.u16(0) == entry.u16(16);
        float k = 0.0f;
        float l = 1.0f;
        if (!same) {
            // The geometry is written into the table itself, so later frames reuse it. The call
            // pushes and pops its own matrix, leaving the one pushed above in place.
            if (entry.f32(8) == kEnvironmentNotComputed) course_environment_record_44a520(entry, tables, ctx);
            const float px = vehicle.f32(20), py = vehicle.f32(24), pz = vehicle.f32(28);
            CourseProbe d{entry.f32(4) - px, entry.f32(8) - py, entry.f32(12) - pz};
            const X87 len = pc_unit_vector_40eeb0(d);
            if (len > X87(kEpsilon)) {
                const X87 dot = (X87(entry.f32(44)) * X87(d.z) + X87(entry.f32(40)) * X87(d.y)) +
                                X87(entry.f32(36)) * X87(d.x);
                if (dot > X87(kEpsilon)) {
                    // Projects the vehicle onto the stretch as a fraction of its length. With
                    // start (0, 0, 0), end (10, 0, 0) and the vehicle at (4, 0, 3), the length is
                    // 5, the dot product 0.8 and the stored inverse 0.1, giving 0.4. Before the
                    // start k stays 0, and past the end it is held at 1.
                    k = (len.stored() * dot.stored()) * entry.f32(32);
                    if (k >= 1.0f) k = 1.0f;
                }
            }
            l = 1.0f - k;
        }
        // Blends a start-block value with its end-block value; a stretch of
        // one index takes the start value untouched.
        const auto lerp = [&](std::uint32_t o) {
            const float s = entry.f32(48 + o);
            return same ? s : l * s + k * entry.f32(end_block + o);
        };
        if (sun) {
            const Bytes rec = need(ctx.sun, kSunRecordBytes * (f + 1)).sub(kSunRecordBytes * f, kSunRecordBytes);
            for (const SunField& s : kSunFields) rec.putf(s.to, lerp(s.from));
            rec.putf(140, lerp(56));
            rec.putf(20, 1.0f);
            rec.putf(36, 0.0f);
            // The angles are mixed in degrees first, then converted and turned by the matrix
            // pushed at the top of this routine.
            write_sun_angles(rec, lerp(48) * kDegree, lerp(52) * kDegree, stack);
        } else {
            const Bytes rec = need(ctx.fog, kFogRecordBytes * (f + 1)).sub(kFogRecordBytes * f, kFogRecordBytes);
            std::uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t s = byte_at(entry, 48 + 24 + c);
                rgb[c] = same ? s
                              : environment_byte((X87(l) * X87(static_cast<double>(s)) +
                                                  X87(k) * X87(static_cast<double>(byte_at(entry, end_block + 24 + c))))
                                                     .value);
            }
            write_fog_colour(rec, rgb[0], rgb[1], rgb[2]);
            rec.put32(4, entry.u32(48 + 4));
            for (std::uint32_t o = 8; o <= 16; o += 4) rec.putf(o, lerp(o));
        }
    }
    pc_matrix_pop(stack);
}

// Finds the two nearest usable lights and copies each into two places in the light block.
// Distances are kept at +0 and +8 of nearest, with record numbers at +4 and +12; the largest float
// means the slot is empty.
void course_environment_lights_44a1d0(Bytes spline, Bytes camera, Bytes nearest, Bytes light_block) {
    using namespace VLR_UNITY_ID;
    camera.require(272);
    nearest.require(24);
    light_block.require(960);
    nearest.putf(0, kEnvironmentNotComputed);
    nearest.putf(8, kEnvironmentNotComputed);
    if (spline.size == 0) {
        for (std::uint64_t o : {320u, 480u, 640u, 800u}) light_block.put32(o, 0);
        return;
    }
    spline.require(44);
    const CourseProbe c = read3(camera, 248);
    const CourseProbe t = read3(camera, 260);
    std::uint32_t n = 0;
    // n also advances over unplaced records, so n times 44 is the record's offset when the light
    // is copied out.
    for (std::uint64_t at = 0;; at += kEnvironmentSplineBytes, ++n) {
        const float key = spline.f32(at + 12);
        if (key == kSplineEndKey) break;
        const Bytes rec = spline.sub(at, kEnvironmentSplineBytes);
        if (key == kSplineUnplacedKey) continue;
        const CourseProbe p = read3(rec, 16);
        const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
        const float dist = x87_sqrt((X87(dz) * X87(dz) + X87(dx) * X87(dx)) + X87(dy) * X87(dy)).stored();
        // A light must be closer than 500 and strictly closer than the current second, so on equal
        // distances the earlier record keeps its slot.
        if (dist >= 500.0f || !(nearest.f32(8) > dist)) continue;
        const X87 dot = (X87(t.z - c.z) * X87(p.z - c.z) + X87(t.y - c.y) * X87(p.y - c.y)) +
                        X87(t.x - c.x) * X87(p.x - c.x);
        const bool ahead = !(dot < X87(kEpsilon));
        // A light behind the camera still counts if its value at +28 is at least its distance to
        // the camera.
        if (!ahead && !(rec.f32(28) >= dist)) continue;
        const bool best = nearest.f32(0) > dist;
        // Slots are shifted down before the new light is stored, starting from the last so nothing
        // is overwritten early. Distances 40, 20, 30 in that order end as 20, 30, with 40 moved to
        // +16.
        nearest.put32(16, nearest.u32(8));
        nearest.put32(20, nearest.u32(12));
        if (best) {
            nearest.put32(8, nearest.u32(0));
            nearest.put32(12, nearest.u32(4));
        }
        nearest.putf(best ? 0 : 8, dist);
        nearest.put32(best ? 4 : 12, n);
    }
    for (std::uint64_t k = 0; k < 2; ++k) {
        const bool set = nearest.f32(8 * k) < kEnvironmentNotComputed;
        // Light 0 goes to offsets 320 and 640, light 1 to 480 and 800.
        for (std::uint64_t base : {320 + 160 * k, 640 + 160 * k}) {
            light_block.put32(base, set ? 1 : 0);
            // An empty slot clears just its on/off word; the rest of that block keeps its old
            // bytes.
            if (!set) continue;
            const Bytes src = spline.sub(kEnvironmentSplineBytes * std::uint64_t{nearest.u32(8 * k + 4)},
                                         kEnvironmentSplineBytes);
            VLR_UNITY_ID::write3(light_block, base + 8, read3(src, 0));
            light_block.putf(base + 20, 1.0f);
            VLR_UNITY_ID::write3(light_block, base + 56, read3(src, 16));
            light_block.putf(base + 80, src.f32(28));
            for (std::uint64_t a = 0; a < 3; ++a) {
                const float v = src.f32(32 + 4 * a);
                // Values within 2^-23 of zero, negative ones included, are raised to 2^-23, so
                // none of the three is written as zero.
                light_block.putf(base + 88 + 4 * a, std::fabs(v) < kEpsilon ? kEpsilon : v);
            }
            light_block.put32(base + 144, src.u32(12));
        }
    }
}

void course_environment_fog_4517d0(PcEnvironmentFrame& frame, const CourseCollisionTables& tables,
                                   PcEnvironmentBlendContext& ctx) {
    frame.vehicle.require(96);
    // A nonzero hold word makes a difference in phase 3 alone: the blend then does nothing, so the
    // fog records stay frozen. In earlier phases both branches end in the same blend.
    if (frame.vehicle.u32(92) != 0)
        course_environment_blend_44ab10(frame.fog_lists, 0, ctx);
    else
        course_environment_progress_44b020(frame.fog_lists, 0, frame.vehicle, frame.force_flags, tables, ctx);
}

void course_environment_sun_449f50(PcEnvironmentFrame& frame, const CourseCollisionTables& tables,
                                   PcEnvironmentBlendContext& ctx) {
    frame.vehicle.require(96);
    if (frame.vehicle.u32(92) != 0)
        course_environment_blend_44ab10(frame.sun_lists, 1, ctx);
    else
        course_environment_progress_44b020(frame.sun_lists, 1, frame.vehicle, frame.force_flags, tables, ctx);
    // The lights are chosen again on each call, even while the hold word keeps the sun records
    // frozen.
    course_environment_lights_44a1d0(frame.spline, frame.camera, frame.nearest, frame.light_block);
}

void course_environment_update_44a8df(PcEnvironmentFrame& frame, const CourseCollisionTables& tables,
                                      const PcEnvironmentTransition& transition, PcEnvironmentBlendContext& ctx) {
    frame.vehicle.require(96);
    course_environment_fog_4517d0(frame, tables, ctx);
    course_environment_sun_449f50(frame, tables, ctx);
    // The phase step comes last so that fog and sun see the same phase within a frame. Run
    // earlier, it would leave phase 0 before the records were saved, and the fade would start from
    // stale copies.
    course_environment_phase_44a000(frame.vehicle, transition, ctx);
}

}  // namespace velora::driving
