// The course target's surface pairs (byte 0 from 0xA0): the course queries
// that the road height calls and the curved road's Hermite patch, each run
// as the network-car set's translation on one copy of a laid course world
// (twins_course_world.h) and as its native body on a second copy, with the
// same records laid in both. The answer (EAX, xmm0 or ST0 as the routine
// gives it), refusal against success, the calls made out and every guest
// byte either side writes are compared.
//
// Byte 0's remainder by the row count picks the row (kRows). The course
// world is laid from the input as the road height's rows lay it (bytes 1 to
// 145). The routine's own records from byte 160:
//   - 160: the lane (remainder by 3; the section lookup's low two bits,
//     lane 3 not loaded), 161: the polygon
//     (remainder by 7, less 1: -1 to 5; 0 to 5 for the forward and side neighbours), 162 bit 0: the area entry (list 1,
//     as every grid cell names it, or entry 0), 163: the height mode (0 the
//     plane, 1 the spline, else the byte), 164: which neighbours a patch is
//     given (bits 0 to 3: back, forward, left, right; bit 4 lays a falling
//     section table, bit 6 with a run polygon last, bit 5 lane 2's sections
//     unread by the loader, below);
//   - 168, 172, 176, 180: the floats x, z, u and v;
//   - 184: a polygon record's four vertices (48 bytes), 232: its corner
//     normals (48), 280: four neighbour polygons (48 bytes each).
// The course-wide probe (floats at 4, 8 and 12) is the surface query's
// point and reference height. The course type history takes the type from
// the word at 168, its slots from the bytes at 232, the slot last written
// from byte 165 and the prediction from byte 166.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "fuzz/twins/course/twins_course_constants.h"
#include "race_core/driving_routines.h"
#include "bridge/vlrx86_cpu.h"
#include "support/twin_rulings_course.h"
#include "support/twin_rulings_traffic.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "twins_course_world.h"
#include "vehicle/course_surface.h"

namespace twins_course_surface {

using namespace twins_course_world;
namespace vp = velora::platform;
namespace vd = velora::driving;

inline constexpr u8 kSurfacePick = 0xA0;
inline constexpr u32 kRows[] = {0x43CB40, 0x43CBC0, 0x43CC90, 0x43DE80, 0x43CD50, 0x4953F0,
                                0x494B90, 0x495340, 0x4951D0, 0x494E20, 0x494D30, 0x494EE0,
                                0x401810, 0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43E7E0,
                                0x494A70, 0x43D340};
inline constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];

// The records in the world's data block, past the road height's.
inline constexpr u32 kPoly = kData + 0x800, kNormals = kData + 0x840, kNeighbours = kData + 0x880;
inline constexpr u32 kTangents = kData + 0x980, kOut = kData + 0xA00, kCubic = kData + 0xA80;
inline constexpr u32 kPoint = kData + 0xAA0, kRef = kData + 0xAC0, kPolygonOut = kData + 0xAC4,
                     kFlagsOut = kData + 0xAC8, kNeighbourOut = kData + 0xACC;
inline constexpr u32 kHistory = 0x7801A8, kHistoryIndex = 0x780240, kPredicted = 0x78023C;
inline constexpr std::size_t kIn = 160;

// A driver below every game routine: pushes the arguments, enters the
// routine with xmm0 given, and keeps what it answers in EAX, xmm0 and ST0.
struct Leaf {
    u32 target = 0;
    std::vector<u32> args;
    float xmm_in = 0;
    u32 eax = 0;
    float xmm0 = 0;
    double st0 = 0;
    bool pushed = false;
};
inline Leaf g_leaf;
inline constexpr u32 kLeafDriver = 0x400100;
inline void leaf_driver(vlrx86::Cpu& c) {
    const u32 entry = c.esp;
    for (auto it = g_leaf.args.rbegin(); it != g_leaf.args.rend(); ++it) vlrx86::push32(c, *it);
    vlrx86::push32(c, kLeafDriver + 0x80);
    vlrx86::set_xmm_f32(c, 0, g_leaf.xmm_in);
    const u32 top = c.fpu_top;
    vlrx86::Routine routine = c.find_routine(g_leaf.target);
    if (routine == nullptr) throw std::runtime_error("no translation of the row here");
    routine(c);
    g_leaf.eax = c.eax;
    g_leaf.xmm0 = vlrx86::xmm_f32(c, 0);
    g_leaf.pushed = ((top - c.fpu_top) & 7u) == 1;
    g_leaf.st0 = g_leaf.pushed ? vlrx86::st(c, 0) : std::nan("");
    c.esp = entry + 4;
}

// A set's table with the driver at its head.
inline vp::TranslatedModule driven(const vp::TranslatedModule& set, std::vector<vp::TranslatedFunction>& table) {
    table = {{kLeafDriver, &leaf_driver}};
    for (const vp::TranslatedFunction* f = set.functions; f->routine != nullptr; ++f) table.push_back(*f);
    table.push_back({0, nullptr});
    vp::TranslatedModule m = set;
    m.functions = table.data();
    return m;
}
inline const vp::TranslatedModule& cars_set() {
    static std::vector<vp::TranslatedFunction> table;
    static const vp::TranslatedModule m = [] {
        vp::TranslatedModule c = vp::network_cars_module(nullptr, nullptr);
        c.code_data = nullptr;
        return driven(c, table);
    }();
    return m;
}
// The network set's copies answer the neighbours' tangent path, whose
// directions the network-car set leaves to a service the traffic runtime
// does not give.
inline const vp::TranslatedModule& network_set() {
    static std::vector<vp::TranslatedFunction> table;
    static const vp::TranslatedModule m = driven({vp::network_functions, vp::network_pops_table()}, table);
    return m;
}

inline u32 fbits(float v) { return std::bit_cast<u32>(v); }

// The world with the image constants the patch reads beside the course
// queries' own.
struct SurfaceWorld : World {
    SurfaceWorld() {
        block(0x5A2000, 0x1000);
        block(0x5C1000, 0x1000);
        twins_course_constants::put_patch(memory);
        memory.put32(0x628254, 0x38C90FDB);
        const std::uint64_t ten_thousandth = std::bit_cast<std::uint64_t>(0.0001);
        memory.put32(0x6282A8, static_cast<u32>(ten_thousandth));
        memory.put32(0x6282AC, static_cast<u32>(ten_thousandth >> 32));
        memory.putf(0x6282C0, 10430.378f);
    }
    void lay_all(const u8* in, std::size_t size) {
        lay(in, size);
        // Byte 164's bit 4: every lane's header counts five section
        // polygons of its six and the last polygon, a strip, has its section
        // fall back to 0, tables a course file may hold (the loader admits a
        // count up to the polygon count and keeps a falling table, marked
        // not monotone): the strip neighbours then look past the last keyed
        // polygon. With bit 6 the last polygon is a run polygon instead,
        // whose run ahead would end past the polygon table and whose right
        // neighbour, past its run, is numbered past the table.
        // Past the tables, the two records such a run would name hold
        // quads whose back edge meets the last polygon's front edge, and the
        // two sections there the one after the last polygon's, so a read of
        // them shows.
        if (kIn + 4 < size && (in[kIn + 4] & 0x10) != 0)
            for (const Lane& l : kLane) {
                memory.put32(l.header() + 12, kPolygonCount - 1);
                memory.put16(l.sections() + 2 * (kPolygonCount - 1), 0);
                memory.put8(l.kinds() + kPolygonCount - 1, (in[kIn + 4] & 0x40) != 0 ? 1 : 8);
                memory.put16(l.sections() + 2 * kPolygonCount, 1);
                memory.put16(l.sections() + 2 * (kPolygonCount + 1), 1);
                const u32 last = l.polygons() + 64 * (kPolygonCount - 1);
                for (const u32 past : {kPolygonCount, kPolygonCount + 1})
                    for (u32 c = 0; c < 3; ++c) {
                        const u32 r = l.polygons() + 64 * past;
                        const float v0 = memory.f32(last + 4 * c), v1 = memory.f32(last + 12 + 4 * c);
                        const float back = c == 2 ? -10.0f : 0.0f;
                        memory.putf(r + 4 * c, v0 + back), memory.putf(r + 12 + 4 * c, v1 + back);
                        memory.putf(r + 24 + 4 * c, v1), memory.putf(r + 36 + 4 * c, v0);
                    }
            }
        // Byte 164's bit 5: lane 2's header counts no section polygons,
        // which the loader admits on a lane other than 0 and then reads no
        // section at all (install/course_collision.cpp:78, its first
        // section's check runs only under a count): its sections hold what
        // the file left, polygon 0's above 0 and two past 0x7FFF. A run
        // polygon 0 there has its back run before the polygon table, where
        // neither twin looks.
        if (kIn + 4 < size && (in[kIn + 4] & 0x20) != 0) {
            static constexpr std::uint16_t kUnread[kPolygonCount] = {8, 0x8001, 2, 0xFFFF, 1, 5};
            const Lane& l = kLane[2];
            memory.put32(l.header() + 12, 0);
            for (u32 p = 0; p < kPolygonCount; ++p) memory.put16(l.sections() + 2 * p, kUnread[p]);
        }
        memory.putf(0x5A29E0, 0.0001f);
        memory.putf(0x5C1D40, -3.0f);
        const auto byte = [&](std::size_t at) -> u8 { return at < size ? in[at] : 0; };
        for (u32 i = 0; i < 12; ++i) memory.put32(kPoly + 4 * i, word_of(in, size, kIn + 24 + 4 * i));
        memory.put16(kPoly + 60, 0);
        for (u32 i = 0; i < 12; ++i) memory.put32(kNormals + 4 * i, word_of(in, size, kIn + 72 + 4 * i));
        for (u32 n = 0; n < 4; ++n)
            for (u32 i = 0; i < 12; ++i)
                memory.put32(kNeighbours + 64 * n + 4 * i, word_of(in, size, kIn + 120 + 48 * n + 4 * i));
        // The tangents of the patch solve: the normals' and the first
        // neighbours' words.
        for (u32 i = 0; i < 24; ++i) memory.put32(kTangents + 4 * i, word_of(in, size, kIn + 72 + 4 * i));
        for (u32 o = 0; o < 96; o += 4) memory.put32(kOut + o, kUnwritten);
        for (u32 o = 0; o < 12; o += 4) memory.put32(kCubic + o, kUnwritten);
        memory.putf(kRef, float_of(in, size, 8));
        // The patch's point: x and z, and a y that no body reads (v's bits).
        memory.put32(kPoint, word_of(in, size, kIn + 8));
        memory.put32(kPoint + 4, word_of(in, size, kIn + 20));
        memory.put32(kPoint + 8, word_of(in, size, kIn + 12));
        memory.put32(kPolygonOut, kUnwritten), memory.put32(kFlagsOut, kUnwritten),
            memory.put32(kNeighbourOut, kUnwritten);
        for (u32 i = 0; i < 16; ++i) memory.put32(kHistory + 4 * i, byte(kIn + 72 + i) & 3u);
        memory.put32(kHistoryIndex, byte(kIn + 5));
        memory.put32(kPredicted, byte(kIn + 6) & 1u);
    }
    vd::CourseVec3 vec(u32 at) const { return {memory.f32(at), memory.f32(at + 4), memory.f32(at + 8)}; }
    vd::CourseQuad quad(u32 at) const { return {{vec(at), vec(at + 12), vec(at + 24), vec(at + 36)}}; }
    void put_vec(u32 at, const vd::CourseVec3& v) { memory.putf(at, v.x), memory.putf(at + 4, v.y), memory.putf(at + 8, v.z); }
};

// The row's arguments from the input.
struct Args {
    u32 lane = 0, entry = 0, mode = 256, given = 0;
    int polygon = 0;
    float x = 0, z = 0, u = 0, v = 0;
};
inline Args read_args(u32 x86, const u8* in, std::size_t size) {
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? in[at] : 0; };
    Args a;
    // The neighbours and the surface query are asked only for a lane the
    // road height searches, one with an area grid, which the loader gives
    // its tables with: lanes 0 to 2 here. The section lookup takes lane 3
    // too, and so does a polygon's direction, which answers 0 for a lane
    // the course has no polygon table for (the car set-up and the ground
    // contact ask it of a car's lane, the road info of a probe's).
    a.lane = x86 == 0x401810 || x86 == 0x43D340 ? byte(kIn) & 3u : byte(kIn) % 3u;
    // The forward and side neighbours' one caller, the surface query, asks
    // them for a polygon of an area list (an unsigned 16-bit number): never
    // -1, which the back neighbour alone answers at once.
    const bool listed = x86 == 0x43DF20 || x86 == 0x43E250 || x86 == 0x43E300 || x86 == 0x43D340;
    a.polygon = listed ? byte(kIn + 1) % 6 : byte(kIn + 1) % 7 - 1;
    a.entry = (byte(kIn + 2) & 1u) != 0 ? 8 : 0;
    const u8 mode = byte(kIn + 3);
    a.mode = mode == 0 ? 256 : mode == 1 ? 1024 : mode;
    a.given = byte(kIn + 4) & 15u;
    a.x = float_of(in, size, kIn + 8), a.z = float_of(in, size, kIn + 12);
    a.u = float_of(in, size, kIn + 16), a.v = float_of(in, size, kIn + 20);
    return a;
}

inline vd::CourseSplineNeighbors neighbours_of(const vd::CourseQuad (&around)[4], u32 given) {
    return {(given & 1) ? &around[0] : nullptr, (given & 2) ? &around[1] : nullptr,
            (given & 4) ? &around[2] : nullptr, (given & 8) ? &around[3] : nullptr};
}
inline u32 neighbour_at(u32 given, u32 n) { return (given >> n & 1u) != 0 ? kNeighbours + 64 * n : 0; }

// The native body of the row over its copy; its answer and what it writes
// put where the translation answers and writes.
inline Outcome run_native(SurfaceWorld& w, u32 x86, const Args& a) {
    Outcome o;
    PcRaceMemory& m = w.memory;
    const vd::CourseSplineTuning tuning{m.f32(kTangentScales), m.f32(kTangentScales + 4)};
    try {
        vd::CourseQuad around[4];
        for (u32 n = 0; n < 4; ++n) around[n] = w.quad(kNeighbours + 64 * n);
        const vd::CourseSplineNeighbors links = neighbours_of(around, a.given);
        const vd::CourseQuad q = w.quad(kPoly), normals = w.quad(kNormals);
        switch (x86) {
        case 0x43CB40: o.answer = vd::calc_collision_area(a.x, a.z); break;
        case 0x43CBC0: {
            vd::EasyLctPredictionState s;
            for (u32 i = 0; i < 16; ++i) s.slots[i] = m.u32(kHistory + 4 * i);
            s.index = m.u32(kHistoryIndex);
            s.predicted = m.u32(kPredicted);
            vd::update_easy_lct_prediction_table(s, std::bit_cast<u32>(a.x));
            for (u32 i = 0; i < 16; ++i) m.put32(kHistory + 4 * i, s.slots[i]);
            m.put32(kHistoryIndex, s.index);
            m.put32(kPredicted, s.predicted);
            o.answer = s.predicted;
            break;
        }
        case 0x43CC90: o.answer = fbits(vd::course_triangle_plane_y(m.bytes(kPoly, 64), a.x, a.z)); break;
        case 0x43DE80: o.answer = fbits(vd::course_quad_plane_y(m.bytes(kPoly, 64), a.x, a.z)); break;
        case 0x43CD50: o.answer = fbits(vd::calc_y_pos_spl(a.x, a.z, q, normals, links, tuning)); break;
        case 0x4953F0: o.answer = fbits(vd::calc_hermite2({a.x, 0.0f, a.z}, a.u, a.v, q, normals, links, tuning)); break;
        case 0x494B90: {
            vd::CourseVec3 ta, tb;
            vd::calc_normal_to_delta(q[0], q[1], normals[0], normals[1], a.u, ta, tb);
            w.put_vec(kOut, ta), w.put_vec(kOut + 12, tb);
            break;
        }
        case 0x495340:
        case 0x4951D0: {
            vd::CourseTangents t;
            for (u32 i = 0; i < 8; ++i) t[i] = w.vec(kOut + 12 * i);
            if (x86 == 0x495340)
                vd::calc_hermite_tangent(t, q, normals, tuning);
            else
                vd::calc_hermite_tangent2(t, q, links, tuning);
            for (u32 i = 0; i < 8; ++i) w.put_vec(kOut + 12 * i, t[i]);
            break;
        }
        case 0x43D340: {
            // The area's yaw the native callers take from the area record
            // (0x44BEF0's), beside the lane's polygon table.
            const vd::CourseCollisionTables lane = w.native_lane(a.lane);
            const float yaw = m.f32(vd::course_area_matrix_choice_44bef0(a.lane) + 4);
            o.answer = static_cast<u32>(vd::course_collision_offset_direction(
                lane.polygon_table, static_cast<unsigned>(a.polygon), yaw, lane.valid != 0));
            break;
        }
        case 0x494A70: {
            std::array<vd::CourseVec3, 4> across, along;
            for (u32 i = 0; i < 4; ++i) across[i] = w.vec(kOut + 12 * i), along[i] = w.vec(kOut + 48 + 12 * i);
            vd::calc_hermite_direction_vector2(across, along, q, links);
            for (u32 i = 0; i < 4; ++i) w.put_vec(kOut + 12 * i, across[i]), w.put_vec(kOut + 48 + 12 * i, along[i]);
            break;
        }
        case 0x494E20: {
            const std::array<float, 3> k = vd::calc_hermite_coefficients(q[0], q[1], normals[0], normals[1]);
            w.put_vec(kCubic, {k[0], k[1], k[2]});
            break;
        }
        case 0x494D30: o.answer = fbits(vd::calc_carry_variable(a.u, {q[0].x, q[0].y, q[0].z})); break;
        case 0x494EE0: {
            vd::CourseTangents t;
            for (u32 i = 0; i < 8; ++i) t[i] = w.vec(kTangents + 12 * i);
            vd::CourseVec3 out;
            vd::solve_hermite(out, {a.x, 0.0f, a.z}, a.u, a.v, q, t);
            w.put_vec(kOut, out);
            break;
        }
        case 0x401810: {
            const vd::CourseCollisionTables lane = w.native_lane(a.lane);
            o.answer = vd::course_length(lane.length_table, a.polygon, lane.length_table.size != 0);
            break;
        }
        case 0x43DF20:
        case 0x43E0D0:
        case 0x43E250:
        case 0x43E300: {
            bool (*const find)(const vd::CourseCollisionTables&, int, int&) =
                x86 == 0x43DF20   ? vd::coli_get_forward_polygon_number
                : x86 == 0x43E0D0 ? vd::coli_get_back_polygon_number
                : x86 == 0x43E250 ? vd::coli_get_left_polygon_number
                                  : vd::coli_get_right_polygon_number;
            int n = 0;
            o.answer = find(w.native_lane(a.lane), a.polygon, n) ? 1 : 0;
            if (o.answer != 0) m.put32(kNeighbourOut, static_cast<u32>(n));
            break;
        }
        case 0x43E7E0: {
            const vd::RoadCondition r = vd::get_road_cond(w.native_lane(a.lane), static_cast<std::uint16_t>(a.entry),
                                                          a.mode, m.f32(kProbe), m.f32(kRef), m.f32(kProbe + 8), tuning);
            m.putf(kRef, r.height);
            m.put32(kPolygonOut, static_cast<u32>(r.polygon));
            m.put16(kFlagsOut, r.flags);
            o.answer = static_cast<u32>(r.polygon);
            break;
        }
        default: throw std::logic_error("no such row");
        }
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    return o;
}

inline Outcome run_translated(SurfaceWorld& w, u32 x86, const Args& a) {
    Outcome o;
    const vp::PcCallService service = [&o](const vp::PcRaceCall& call) -> u32 {
        o.calls.push_back(call.address);
        throw std::runtime_error("no routine outside the set answers here");
    };
    const bool both = (a.given & 3u) == 3u;
    const bool network = x86 == 0x4951D0 || x86 == 0x494A70 || ((x86 == 0x43CD50 || x86 == 0x4953F0) && both) ||
                         (x86 == 0x43E7E0 && a.mode == 1024);
    vp::TranslatedRegisters r{};
    g_leaf = {};
    g_leaf.target = x86;
    const u32 back = neighbour_at(a.given, 0), forward = neighbour_at(a.given, 1), left = neighbour_at(a.given, 2),
              right = neighbour_at(a.given, 3);
    switch (x86) {
    case 0x43CB40: g_leaf.args = {fbits(a.x), fbits(a.z)}; break;
    case 0x43CBC0: r.edx = std::bit_cast<u32>(a.x); break;
    case 0x43CC90:
    case 0x43DE80:
        r.eax = kPoly;
        g_leaf.args = {fbits(a.x), fbits(a.z)};
        break;
    case 0x43CD50:
        r.esi = kPoly;
        g_leaf.args = {fbits(a.x), fbits(a.z), kNormals, back, forward, left, right};
        break;
    case 0x4953F0:
        g_leaf.args = {kPoint, fbits(a.u), fbits(a.v), kPoly, kNormals, back, forward, left, right};
        break;
    case 0x494B90: g_leaf.args = {kPoly, kPoly + 12, kNormals, kNormals + 12, fbits(a.u), kOut, kOut + 12}; break;
    case 0x495340: g_leaf.args = {kOut, kPoly, kNormals}; break;
    case 0x4951D0: g_leaf.args = {kOut, kPoly, back, forward, left, right}; break;
    case 0x494A70: g_leaf.args = {kOut, kOut + 48, kPoly, back, forward, left, right}; break;
    case 0x43D340: g_leaf.args = {static_cast<u32>(a.polygon), a.lane}; break;
    case 0x494E20:
        r.ecx = kPoly, r.eax = kPoly + 12, r.edi = kNormals, r.esi = kNormals + 12;
        g_leaf.args = {kCubic};
        break;
    case 0x494D30:
        r.eax = kPoly;
        g_leaf.xmm_in = a.u;
        break;
    case 0x494EE0:
        g_leaf.args = {kOut, kPoint, fbits(a.u), fbits(a.v), kPoly, kTangents};
        break;
    case 0x401810: g_leaf.args = {a.lane, static_cast<u32>(a.polygon)}; break;
    case 0x43DF20:
    case 0x43E0D0:
    case 0x43E250:
    case 0x43E300: g_leaf.args = {kNeighbourOut, static_cast<u32>(a.polygon), a.lane}; break;
    case 0x43E7E0:
        r.eax = a.entry;
        g_leaf.args = {a.mode, w.memory.u32(kProbe), kRef, w.memory.u32(kProbe + 8), kPolygonOut, kFlagsOut, a.lane};
        break;
    default: break;
    }
    try {
        vp::translated_call_list(w.memory, service, network ? network_set() : cars_set(), kLeafDriver, r, {});
        switch (x86) {
        case 0x43CC90:
        case 0x43DE80:
        case 0x494D30: o.answer = fbits(g_leaf.xmm0); break;
        case 0x43CD50:
        case 0x4953F0:
            if (!g_leaf.pushed) throw std::runtime_error("no height left in ST0");
            o.answer = fbits(static_cast<float>(g_leaf.st0));
            break;
        case 0x401810: o.answer = g_leaf.eax & 0xFFFFu; break;
        case 0x494B90:
        case 0x495340:
        case 0x4951D0:
        case 0x494A70:
        case 0x494E20:
        case 0x494EE0: o.answer = 0; break;
        default: o.answer = g_leaf.eax; break;
        }
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    return o;
}

// The section lookup 0x401810 in a lane that is not loaded (its section
// table word 0): the game reads the table from address 0 and faults, which
// the translation keeps on guest memory; the native body, given the lane's
// loaded flag, answers 0 as for polygon -1. No caller asks so: the road
// height searches only lanes with an area grid, and the loader sets a
// lane's grid and tables together. Holds for a polygon other than -1 in a
// lane whose section table word is 0; there the native body answers 0 and
// the translation faults.
inline bool length_of_unloaded_lane(const PcRaceMemory& m, u32 x86, const Args& a) {
    return x86 == 0x401810 && a.polygon != -1 && m.u32(0x780228 + 4 * a.lane) == 0;
}

// The plain branch run's end (the run lookup's ruling,
// course_rulings::plain_branch_run_end_differs): the neighbour lookups of a
// lane other than 0 ask the branch run lookup, under route code 0, for the
// runs of the polygon's length index and of the indexes either side, and
// the two run lookups' kept difference carries into the neighbour found,
// and through it into the spline height. Holds for a lane other than 0 when
// the ruling holds for a placement of that lane at the polygon's length
// index or one either side of it.
inline constexpr u32 kRuledPlace = kData + 0xB00;
inline bool branch_run_ruled(PcRaceMemory& m, u32 lane, int polygon) {
    return polygon >= 0 && velora::test_support::course_rulings::plain_branch_run_end_differs_near(
                               m, lane, static_cast<u32>(polygon), kRuledPlace);
}
// The same for any polygon of the surface query's list in spline mode.
inline bool branch_run_ruled_in_list(PcRaceMemory& m, const Args& a) {
    if (a.mode != 1024) return false;
    for (u32 p = 0; p < kPolygonCount; ++p)
        if (branch_run_ruled(m, a.lane, static_cast<int>(p))) return true;
    return false;
}

inline int surface_input(const u8* data, std::size_t size) {
    const u32 x86 = kRows[(data[0] - kSurfacePick) % kRowCount];
    static SurfaceWorld native_world, translated_world;
    native_world.lay_all(data, size);
    translated_world.lay_all(data, size);
    const Args a = read_args(x86, data, size);
    const Outcome native = run_native(native_world, x86, a);
    const Outcome translated = run_translated(translated_world, x86, a);
    const auto nan_pair = [](u32 p, u32 q) {
        return std::isnan(std::bit_cast<float>(p)) && std::isnan(std::bit_cast<float>(q));
    };
    const char* what = nullptr;
    if (native.refused != translated.refused)
        what = "refusal";
    else if (!native.refused && native.answer != translated.answer && !nan_pair(native.answer, translated.answer))
        what = "answer";
    else if (!translated.calls.empty())
        what = "calls out";
    else if (!native.refused && World::written_differ(native_world, translated_world))
        what = "guest bytes";
    if (what == nullptr) return 0;
    if (length_of_unloaded_lane(translated_world.memory, x86, a) && !native.refused && native.answer == 0 &&
        translated.refused)
        return 0;
    const bool neighbour = x86 == 0x43DF20 || x86 == 0x43E0D0 || x86 == 0x43E250 || x86 == 0x43E300;
    if (!native.refused && !translated.refused && translated.calls.empty() &&
        ((neighbour && branch_run_ruled(translated_world.memory, a.lane, a.polygon)) ||
         (x86 == 0x43E7E0 && branch_run_ruled_in_list(translated_world.memory, a))))
        return 0;
    const std::vector<u8> nb = native_world.written(), tb = translated_world.written();
    std::size_t at = 0;
    while (at < nb.size() && nb[at] == tb[at]) ++at;
    at &= ~std::size_t{3};
    u32 nw = 0, tw = 0;
    if (at + 4 <= nb.size()) std::memcpy(&nw, nb.data() + at, 4), std::memcpy(&tw, tb.data() + at, 4);
    std::fprintf(stderr, "twins_course: the word at +0x%zx: native %08x, translation %08x\n", at, nw, tw);
    std::fprintf(stderr,
                 "twins_course: 0x%X differs (%s): native %s %s answer 0x%08X, translation %s %s answer 0x%08X, %zu calls; "
                 "lane %u polygon %d mode %u neighbours %u; x %a z %a u %a v %a; first byte apart +0x%zx\n",
                 x86, what, native.refused ? "refused" : "ran", native.why.c_str(), native.answer,
                 translated.refused ? "refused" : "ran", translated.why.c_str(), translated.answer,
                 translated.calls.size(), a.lane, a.polygon, a.mode, a.given, a.x, a.z, a.u, a.v, at);
    __builtin_trap();
}

}  // namespace twins_course_surface
