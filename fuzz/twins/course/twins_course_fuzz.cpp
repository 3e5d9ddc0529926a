// The course run lookups twice over one laid lane: the network-car set's
// translations of 0x43D4D0 (lane-0 run around a hint or from the run table)
// and 0x43D6E0 (branch run scanned from the section table's start) on one
// copy of the guest state, their native twins find_primary_course_run and
// find_secondary_course_run over collision tables viewed on a second copy.
// Any difference in the answer, the first and last words written, refusal
// against success or the calls made out is printed and trapped, but for the
// differences the course rulings name.
//
// Input: a 32-byte head, then the section table (64 bytes), the run table
// (64 bytes) and the u16 flags of 16 polygons (32 bytes). Head: the pair
// (byte 0 bit 0), the lane (byte 1, low two bits), the run table flag byte
// (byte 2), bit 0 of byte 3 drops the lane's header and bit 1 its polygon
// table, the section and run tables' offsets in their blocks (bytes 4 and
// 5, so an index before a table may still be mapped), the placement's
// length index (s16 at 6), its route code (word at 8), the hint (s16 at
// 12), the length index count (word at 16), the header's polygon and
// section counts (words at 20 and 24). Every table lies in a block of its
// own with nothing mapped around it: a bad count meets a block's end.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "race/race_area_manager.h"
#include "race_core/driving_routines.h"
#include "translated/bulk/bulk_set.h"
#include "support/twin_rulings_course.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_rig.h"
#include "twins_course_placement.h"
#include "twins_course_surface.h"
#include "twins_course_world.h"
#include "vehicle/road_info.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "vehicle/course_surface.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x43D4D0, 0x43D6E0, 0x44BEA0, 0x44BEC0, 0x44BEF0, 0x43ED20, 0x43E3B0, 0x43EB60, 0x44BC60, 0x4FB090, 0x457480, 0x457770,
    // The surface pairs (twins_course_surface.h).
    0x43CB40, 0x43CBC0, 0x43CC90, 0x43DE80, 0x43CD50, 0x4953F0, 0x494B90, 0x495340, 0x4951D0, 0x494E20, 0x494D30, 0x494EE0,
    0x401810, 0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43E7E0, 0x494A70, 0x43D340,
};

constexpr u32 kGlobals = 0x780100, kGlobalsSize = 0x160;
constexpr u32 kPolygons = 0x780110, kHeaders = 0x780140, kRunFlag = 0x780190, kRunTables = 0x780218,
              kSections = 0x780228, kLengthCount = 0x780238;
constexpr u32 kPolygonBlock = 0x0E000000, kSectionBlock = 0x0E100000, kRunBlock = 0x0E200000,
              kHeaderBlock = 0x0E300000, kData = 0x0C000000;
constexpr u32 kPolygonBytes = 16 * 64, kTableBlock = 0x80, kHeaderBytes = 64, kDataBytes = 0x40;
constexpr u32 kPlace = kData, kFirstAt = kData + 0x20, kLastAt = kData + 0x24;
constexpr u32 kHead = 32, kTableBytes = 64, kFlagBytes = 32;
constexpr u32 kUnwritten = 0xEEEEEEEEu;

struct Head {
    bool branch = false;
    u32 lane = 0, flag = 0, drop = 0, section_offset = 0, run_offset = 0;
    std::int16_t length = 0;
    u32 route = 0, hint = 0, length_count = 0, polygons = 0, sections = 0;
};

u32 word_at(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (at + i < size) v |= u32{data[at + i]} << (8 * i);
    return v;
}

Head read_head(const u8* data, std::size_t size) {
    Head h;
    const auto byte = [&](std::size_t at) -> u32 { return at < size ? data[at] : 0; };
    h.branch = (byte(0) & 1) != 0;
    h.lane = byte(1) & 3;
    h.flag = byte(2);
    h.drop = byte(3);
    h.section_offset = byte(4) % (kTableBlock - kTableBytes + 1);
    h.run_offset = byte(5) % (kTableBlock - kTableBytes + 1);
    h.length = static_cast<std::int16_t>(byte(6) | byte(7) << 8);
    h.route = word_at(data, size, 8);
    // A hint as a polygon index within 32K of the table: every read the
    // lookups make at an index they are given then lies within 64 KB of its
    // table, and the blocks lie a megabyte apart, so a read past a table's
    // block meets no other block (a native view ends with its table).
    h.hint = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int16_t>(word_at(data, size, 12))));
    h.length_count = word_at(data, size, 16);
    h.polygons = word_at(data, size, 20);
    h.sections = word_at(data, size, 24);
    return h;
}

// One copy of the lane's guest state.
struct Copy {
    PcRaceMemory memory;
    std::vector<u8> globals = std::vector<u8>(kGlobalsSize), polygons = std::vector<u8>(kPolygonBytes),
                    sections = std::vector<u8>(kTableBlock), runs = std::vector<u8>(kTableBlock),
                    header = std::vector<u8>(kHeaderBytes), data = std::vector<u8>(kDataBytes),
                    stack = std::vector<u8>(kGuestStackSize);
    Copy() {
        memory.map(kGlobals, globals.data(), globals.size());
        memory.map(kPolygonBlock, polygons.data(), polygons.size());
        memory.map(kSectionBlock, sections.data(), sections.size());
        memory.map(kRunBlock, runs.data(), runs.size());
        memory.map(kHeaderBlock, header.data(), header.size());
        memory.map(kData, data.data(), data.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
    }
    void lay(const Head& h, const u8* input, std::size_t size) {
        for (auto* b : {&globals, &polygons, &sections, &runs, &header, &data}) std::memset(b->data(), 0, b->size());
        const auto fill = [&](std::vector<u8>& to, u32 offset, std::size_t from, std::size_t n) {
            for (std::size_t i = 0; i < n && from + i < size; ++i) to[offset + i] = input[from + i];
        };
        fill(sections, h.section_offset, kHead, kTableBytes);
        fill(runs, h.run_offset, kHead + kTableBytes, kTableBytes);
        for (u32 p = 0; p < 16; ++p) fill(polygons, 64 * p + 60, kHead + 2 * kTableBytes + 2 * p, 2);
        for (u32 lane = 0; lane < 4; ++lane) {
            memory.put32(kPolygons + 4 * lane, (h.drop & 2) != 0 ? 0 : kPolygonBlock);
            memory.put32(kHeaders + 4 * lane, (h.drop & 1) != 0 ? 0 : kHeaderBlock);
            memory.put32(kRunTables + 4 * lane, kRunBlock + h.run_offset);
            memory.put32(kSections + 4 * lane, kSectionBlock + h.section_offset);
        }
        memory.put8(kRunFlag, static_cast<u8>(h.flag));
        memory.put32(kLengthCount, h.length_count);
        memory.put32(kHeaderBlock + 8, h.polygons);
        memory.put32(kHeaderBlock + 12, h.sections);
        memory.put32(kPlace, h.branch ? h.lane : 0);
        memory.put32(kPlace + 4, h.route);
        memory.put16(kPlace + 8, static_cast<std::uint16_t>(h.length));
        memory.put32(kFirstAt, kUnwritten);
        memory.put32(kLastAt, kUnwritten);
    }
    std::vector<u8> bytes() const {
        std::vector<u8> out;
        for (const auto* b : {&globals, &polygons, &sections, &runs, &header, &data}) out.insert(out.end(), b->begin(), b->end());
        return out;
    }
};

using twins_course_world::Outcome;

// The native twin's collision tables over a copy: each view from its
// table's guest address to its block's end, as the installed tables end
// with their block; no header leaves the run part absent.
velora::driving::CourseCollisionTables native_view(Copy& c, u32 lane) {
    velora::driving::CourseCollisionTables t;
    const u32 header = c.memory.u32(kHeaders + 4 * lane);
    if (header == 0) return t;
    const auto to_end = [&](u32 at, u32 block, u32 block_size) { return c.memory.bytes(at, block + block_size - at); };
    t.header = to_end(header, kHeaderBlock, kHeaderBytes);
    t.length_table = to_end(c.memory.u32(kSections + 4 * lane), kSectionBlock, kTableBlock);
    t.run_table = to_end(c.memory.u32(kRunTables + 4 * lane), kRunBlock, kTableBlock);
    t.run_count = c.memory.u32(kLengthCount);
    t.run_flag_a = c.memory.u8(kRunFlag);
    t.run_flag_b = 1;
    t.lane = lane;
    if (c.memory.u32(kPolygons + 4 * lane) != 0) {
        t.polygon_table = to_end(kPolygonBlock, kPolygonBlock, kPolygonBytes);
        t.valid = 1;
    }
    return t;
}

Outcome run_native(Copy& c, const Head& h) {
    Outcome o;
    try {
        const u32 lane = c.memory.u32(kPlace);
        const velora::driving::CourseCollisionTables t = native_view(c, lane);
        int first = static_cast<int>(c.memory.u32(kFirstAt)), last = static_cast<int>(c.memory.u32(kLastAt));
        int n = 0;
        if (!h.branch) {
            // The lookup takes the length index as the game's lookup clamps
            // it; the hint as the caller gives it.
            n = velora::driving::find_primary_course_run(t, h.length, static_cast<int>(h.hint), first, last);
        } else {
            n = velora::driving::find_secondary_course_run(t, h.length, static_cast<int>(h.route), first, last);
        }
        c.memory.put32(kFirstAt, static_cast<u32>(first));
        c.memory.put32(kLastAt, static_cast<u32>(last));
        o.answer = static_cast<u32>(n);
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    return o;
}

Outcome run_translated(Copy& c, const Head& h) {
    static TranslatedModule module = [] {
        TranslatedModule m = network_cars_module(nullptr, nullptr);
        m.code_data = nullptr;
        return m;
    }();
    Outcome o;
    const PcCallService service = [&o](const PcRaceCall& call) -> u32 {
        o.calls.push_back(call.address);
        throw std::runtime_error("no routine outside the set answers here");
    };
    try {
        TranslatedRegisters r{};
        const u32 args[2] = {kFirstAt, kLastAt};
        if (!h.branch) {
            r.eax = h.hint;
            r.ecx = kPlace;
            o.answer = translated_call_list(c.memory, service, module, 0x43D4D0, r, args);
        } else {
            r.eax = r.ecx = kPlace;
            o.answer = translated_call_list(c.memory, service, module, 0x43D6E0, r, args);
        }
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    return o;
}

[[noreturn]] void report(const char* pair, const Head& h, const Outcome& native, const Outcome& translated,
                         const char* what) {
    std::fprintf(stderr,
                 "twins_course: %s differs (%s): native %s %s answer %u, translation %s %s answer %u; lane %u flag %u "
                 "drop %u length %d route %u hint %d count %u sections %d\n",
                 pair, what, native.refused ? "refused" : "ran", native.why.c_str(), native.answer,
                 translated.refused ? "refused" : "ran", translated.why.c_str(), translated.answer, h.lane, h.flag,
                 h.drop, h.length, h.route, static_cast<int>(h.hint), h.length_count,
                 static_cast<int>(h.sections));
    __builtin_trap();
}

// ---- The race area's matrix and angle answers (byte 0 from 0x80 to 0x9F) ------------

constexpr u32 kAreaRows[] = {0x44BEA0, 0x44BEC0, 0x44BEF0, 0x44BC60};
constexpr u8 kAreaPick = 0x80;

// The time-mark cues 0x44BC60 of a count: the sounds the race area's
// service starts natively, against the sound calls (0x4249F0) the bulk
// set's routine makes, each answered by that service (its sound row) in a
// context of its own, as the race routes the set's calls out.
int cues_input(u32 count) {
    static std::unique_ptr<velora::platform::NativeRuntimeContext> context =
        std::make_unique<velora::platform::NativeRuntimeContext>();
    static std::unique_ptr<velora::platform::NativeRuntimeContext> translated_context =
        std::make_unique<velora::platform::NativeRuntimeContext>();
    velora::platform::NativeRaceAreaRuntime& area = velora::platform::native_race_area(*context);
    velora::platform::NativeRaceAreaRuntime& translated_area = velora::platform::native_race_area(*translated_context);
    area.sound_requests.clear();
    translated_area.sound_requests.clear();
    Outcome native, translated;
    std::vector<u32> native_sounds, translated_sounds;
    try {
        PcRaceCall call;
        call.address = 0x44BC60;
        call.args[0] = count;
        call.count = 1;
        velora::platform::native_race_area_call(*context, nullptr, call);
        native_sounds = area.sound_requests;
    } catch (const std::exception& e) {
        native.refused = true;
        native.why = e.what();
    }
    static PcRaceMemory memory;
    static std::vector<u8> stack(kGuestStackSize);
    static const bool mapped = (memory.map(kGuestStackBase, stack.data(), stack.size()), true);
    (void)mapped;
    static const TranslatedModule bulk{velora::platform::bulk_functions, velora::platform::bulk_pops_table()};
    const PcCallService service = [&](const PcRaceCall& call) -> u32 {
        if (call.address == 0x4249F0) return velora::platform::native_race_area_call(*translated_context, nullptr, call);
        translated.calls.push_back(call.address);
        throw std::runtime_error("no routine outside the set answers here");
    };
    try {
        const u32 args[1] = {count};
        translated_call_list(memory, service, bulk, 0x44BC60, {}, args);
        translated_sounds = translated_area.sound_requests;
    } catch (const std::exception& e) {
        translated.refused = true;
        translated.why = e.what();
    }
    if (native.refused == translated.refused && native_sounds == translated_sounds && translated.calls.empty()) return 0;
    std::fprintf(stderr, "twins_course: 0x44BC60 differs: native %s %s %zu sounds, translation %s %s %zu sounds; count %d\n",
                 native.refused ? "refused" : "ran", native.why.c_str(), native_sounds.size(),
                 translated.refused ? "refused" : "ran", translated.why.c_str(), translated_sounds.size(),
                 static_cast<int>(count));
    __builtin_trap();
}

int area_input(const u8* data, std::size_t size) {
    const u32 x86 = kAreaRows[(data[0] - kAreaPick) % (sizeof kAreaRows / sizeof kAreaRows[0])];
    const u32 lane = word_at(data, size, 1);
    if (x86 == 0x44BC60) return cues_input(lane);
    static velora::test_support::TrafficRig rig;
    static PcRaceMemory memory;
    static std::vector<u8> stack(kGuestStackSize);
    static const bool mapped = (memory.map(kGuestStackBase, stack.data(), stack.size()), true);
    (void)mapped;
    Outcome native, translated;
    try {
        native.answer = x86 == 0x44BEF0 ? velora::driving::course_area_matrix_choice_44bef0(lane) : rig.call(x86, {});
    } catch (const std::exception& e) {
        native.refused = true;
        native.why = e.what();
    }
    const PcCallService service = [&translated](const PcRaceCall& call) -> u32 {
        translated.calls.push_back(call.address);
        throw std::runtime_error("no routine outside the set answers here");
    };
    static const TranslatedModule network{network_functions, network_pops_table()};
    static const TranslatedModule cars = [] {
        TranslatedModule m = network_cars_module(nullptr, nullptr);
        m.code_data = nullptr;
        return m;
    }();
    try {
        const u32 args[1] = {lane};
        translated.answer = x86 == 0x44BEF0 ? translated_call_list(memory, service, cars, x86, {}, args)
                                            : translated_call_list(memory, service, network, x86, {}, {});
    } catch (const std::exception& e) {
        translated.refused = true;
        translated.why = e.what();
    }
    if (native.refused == translated.refused && native.answer == translated.answer && translated.calls.empty()) return 0;
    std::fprintf(stderr, "twins_course: 0x%X differs: native %s %s answer 0x%X, translation %s %s answer 0x%X, %zu calls; lane %u\n",
                 x86, native.refused ? "refused" : "ran", native.why.c_str(), native.answer,
                 translated.refused ? "refused" : "ran", translated.why.c_str(), translated.answer,
                 translated.calls.size(), lane);
    __builtin_trap();
}

// ---- The surface queries over one course world ---------------------------------------

// Byte 0 from 0xC0, by its remainder by 11: the road height at a course
// type 0x43ED20, the road info 0x43E3B0, the ground by the predicted lane
// 0x43EB60, or over the context's course world (twins_course_placement.h)
// the road placement 0x4FB090, the route progress 0x457480, the local
// player's 0x457770, the ground queries through the traffic router's
// rows: 0x43EB60, 0x43ED20 and 0x43F110, a wheel's ground through the
// passenger-mode control's call service, or the local player's progress
// through the player car control's.
constexpr u8 kWorldPick = 0xC0;

// The calls a course query makes out, as the traffic router answers them
// in a race: the lane matrices the race area holds, and a polygon's world
// normal (0x43D390) from the native course world over the same copy.
struct WorldService {
    const twins_course_world::World& world;
    std::vector<u32>& calls;
    u32 operator()(const PcRaceCall& call) const {
        using namespace twins_course_world;
        if (call.address == 0x44BEA0) return kLaneMatrix0;
        if (call.address == 0x44BEC0) return kLaneMatrixBranch;
        if (call.address == 0x44BED0) return call.args[0] == 0 ? kLaneMatrix0 : kLaneMatrixBranch;
        if (call.address == 0x43D390 && call.args[1] <= 3) {
            const velora::driving::CourseWorldTables tables = world.native_world();
            std::vector<u8> arena(64 * 64);
            velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
            const u32 type = call.args[1];
            const velora::driving::CourseVec3 n = velora::driving::course_collision_world_normal(
                tables.lanes[type], static_cast<int>(call.args[0]), stack, type == 0 ? tables.transform0 : tables.transform1);
            PcRaceMemory& m = const_cast<World&>(world).memory;
            m.putf(call.args[2], n.x), m.putf(call.args[2] + 4, n.y), m.putf(call.args[2] + 8, n.z);
            return call.args[2];
        }
        calls.push_back(call.address);
        throw std::runtime_error("no routine outside the set answers here");
    }
};

// The road info's placement and record: the lane (byte 1, 0 to 3), the
// route code (byte 2: 0, 100, 101, 103 or the byte itself), the length
// index and the hint (s16 at 4 and 6); the record starts unwritten.
constexpr u32 kRoadPlace = twins_course_world::kData + 0x300, kInfo = twins_course_world::kData + 0x500;
void lay_place(twins_course_world::World& w, const u8* data, std::size_t size) {
    const u8 code = size > 2 ? data[2] : 0;
    w.memory.put32(kRoadPlace, (size > 1 ? data[1] : 0) % 4);
    w.memory.put32(kRoadPlace + 4, code == 0 ? 0u : code == 1 ? 100u : code == 2 ? 101u : code == 3 ? 103u : code);
    w.memory.put16(kRoadPlace + 8, static_cast<std::uint16_t>(twins_course_world::word_of(data, size, 4)));
    for (u32 o = 0; o < 100; o += 4) w.memory.put32(kInfo + o, twins_course_world::kUnwritten);
}

// The ground query's lane prediction in the course globals: the history
// slots, the slot last written and the predicted lane.
void put_prediction(twins_course_world::World& w, const velora::driving::EasyLctPredictionState& p) {
    for (u32 i = 0; i < 16; ++i) w.memory.put32(0x7801A8 + 4 * i, p.slots[i]);
    w.memory.put32(0x780240, p.index);
    w.memory.put32(0x78023C, p.predicted);
}

int world_input(const u8* data, std::size_t size) {
    using namespace twins_course_world;
    const u32 row = (data[0] - kWorldPick) % 11;
    if (row == 3) return twins_course_placement::placement_input(data, size);
    if (row == 4 || row == 5) return twins_course_placement::progress_input(data, size, row == 5);
    if (row == 9) return twins_course_placement::wheel_input(data, size);
    if (row == 10) return twins_course_placement::control_input(data, size);
    if (row >= 6) return twins_course_placement::ground_input(data, size, row == 6 ? 0x43EB60 : row == 7 ? 0x43ED20 : 0x43F110);
    static World native_world, translated_world;
    native_world.lay(data, size);
    translated_world.lay(data, size);
    const bool road_info = row == 1, ground = row == 2;
    const u32 first = (size > 1 ? data[1] : 0) % 4;
    const u32 mode = size > 2 && data[2] != 0 ? data[2] : 256;
    const u32 hint = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int16_t>(word_of(data, size, 6) & 0xFFFF)));
    if (road_info) lay_place(native_world, data, size), lay_place(translated_world, data, size);
    // The ground query's lane prediction: the history slot (byte 1, low four
    // bits), the predicted lane (bits 4 and 5) and the sixteen slots' lanes
    // (bits of the word at 54: lane 1 where set).
    velora::driving::EasyLctPredictionState laid;
    if (ground) {
        laid.index = (size > 1 ? data[1] : 0) & 15;
        laid.predicted = ((size > 1 ? data[1] : 0) >> 4) & 3;
        const u32 slots = word_of(data, size, 54) & 0xFFFF;
        for (u32 i = 0; i < 16; ++i) laid.slots[i] = slots >> i & 1;
        for (World* w : {&native_world, &translated_world}) put_prediction(*w, laid);
    }

    Outcome native, translated;
    std::vector<u32> native_calls;
    // The native body's matrix stack as its caller leaves it: one matrix
    // deep, the caller's own current matrix on top; a query must hand it
    // back as it found it, as the translation hands back the guest record.
    std::vector<u8> arena(64 * 64);
    const float callers[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 7, 8, 9, 1};
    std::memcpy(arena.data() + 64, callers, 64);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 64, 1, 64};
    try {
        velora::driving::EasyLctPredictionState prediction;
        const velora::driving::CourseWorldTables tables = native_world.native_world();
        PcRaceMemory& m = native_world.memory;
        if (ground) {
            velora::driving::CourseWorldQuery query{tables, stack, prediction};
            prediction = laid;
            velora::driving::CourseProbe probe{m.f32(kProbe), m.f32(kProbe + 4), m.f32(kProbe + 8)};
            u32 out[3] = {m.u32(kOuts), m.u32(kOuts + 4), m.u32(kOuts + 8)};
            native.answer = velora::driving::get_y_position_prog(query, mode, probe, &out[0], &out[1], &out[2]);
            m.putf(kProbe, probe.x), m.putf(kProbe + 4, probe.y), m.putf(kProbe + 8, probe.z);
            for (u32 i = 0; i < 3; ++i) m.put32(kOuts + 4 * i, out[i]);
            // The prediction the router keeps for the next query, where the
            // game keeps it: in the course globals.
            put_prediction(native_world, prediction);
        } else if (road_info) {
            velora::driving::PcRoadInfoContext road{&tables, &stack, 0.0f, 0.0f};
            native.answer = static_cast<u32>(velora::driving::pc_get_cs_road_info_by_cs_len(
                m.bytes(kInfo, 100), m.bytes(kRoadPlace, 16), static_cast<int>(hint), road));
        } else {
            velora::driving::CourseWorldQuery query{tables, stack, prediction};
            velora::driving::CourseProbe probe{m.f32(kProbe), m.f32(kProbe + 4), m.f32(kProbe + 8)};
            // The outs as the router hands them: each read first, each
            // written back.
            u32 out[3] = {m.u32(kOuts), m.u32(kOuts + 4), m.u32(kOuts + 8)};
            native.answer = velora::driving::get_y_position_43ed20(query, first, mode, probe, &out[0], &out[1], &out[2],
                                                                    m.f32(0x599440));
            m.putf(kProbe + 4, probe.y);
            for (u32 i = 0; i < 3; ++i) m.put32(kOuts + 4 * i, out[i]);
        }
    } catch (const std::exception& e) {
        native.refused = true;
        native.why = e.what();
    }
    static const TranslatedModule cars = [] {
        TranslatedModule m = network_cars_module(nullptr, nullptr);
        m.code_data = nullptr;
        return m;
    }();
    const PcCallService service = WorldService{translated_world, translated.calls};
    try {
        if (ground) {
            static const TranslatedModule network{network_functions, network_pops_table()};
            const u32 args[5] = {mode, kProbe, kOuts, kOuts + 4, kOuts + 8};
            translated.answer = translated_call_list(translated_world.memory, service, network, 0x43EB60, {}, args);
        } else if (road_info) {
            const u32 args[3] = {kInfo, kRoadPlace, hint};
            translated.answer = translated_call_list(translated_world.memory, service, cars, 0x43E3B0, {}, args);
        } else {
            const u32 args[6] = {first, mode, kProbe, kOuts, kOuts + 4, kOuts + 8};
            translated.answer = translated_call_list(translated_world.memory, service, cars, 0x43ED20, {}, args);
        }
    } catch (const std::exception& e) {
        translated.refused = true;
        translated.why = e.what();
    }
    const char* what = nullptr;
    if (native.refused != translated.refused)
        what = "refusal";
    else if (!native.refused && (stack.depth != 1 || stack.offset != 64 || std::memcmp(arena.data() + 64, callers, 64) != 0))
        what = "the native matrix stack";
    else if (!native.refused && native.answer != translated.answer)
        what = "answer";
    else if (!translated.calls.empty())
        what = "calls out";
    else if (!native.refused && World::written_differ(native_world, translated_world))
        what = "guest bytes";
    if (what == nullptr) return 0;
    namespace rulings = velora::test_support::course_rulings;
    if (rulings::lane_grid_without_polygons(translated_world.memory) && translated.refused && !native.refused) return 0;
    if (road_info && rulings::road_info_lane_not_loaded(translated_world.memory, kRoadPlace) && native.refused &&
        !translated.refused && translated.answer == 0)
        return 0;
    if (road_info && rulings::road_info_run_past_polygons(translated_world.memory, kRoadPlace, kInfo) &&
        native.refused && !translated.refused)
        return 0;
    // The centre where a partial sum leaves the float range: every other
    // byte agrees.
    if (road_info && what == std::string("guest bytes") &&
        rulings::road_centre_sum_leaves_floats(translated_world.memory, kInfo)) {
        std::vector<u8> nb = native_world.written(), tb = translated_world.written();
        std::fill(nb.begin() + 0x508, nb.begin() + 0x514, 0);
        std::fill(tb.begin() + 0x508, tb.begin() + 0x514, 0);
        if (nb == tb) return 0;
    }
    // The plain branch run's end (the run lookup's ruling): the record's
    // run and what follows from it are kept apart, the answer is not.
    if (road_info && rulings::plain_branch_run_end_differs(translated_world.memory, kRoadPlace) &&
        native.refused == translated.refused && native.answer == translated.answer && translated.calls.empty())
        return 0;
    const PcRaceMemory& n = native_world.memory;
    const PcRaceMemory& t = translated_world.memory;
    const std::vector<u8> nb = native_world.written(), tb = translated_world.written();
    std::size_t at = 0;
    while (at < nb.size() && nb[at] == tb[at]) ++at;
    std::fprintf(stderr,
                 "twins_course: %s differs (%s): native %s %s answer %u, translation %s %s answer %u; type %u "
                 "mode %u; probe y %08x and %08x, outs %08x %08x %08x and %08x %08x %08x; first byte apart +0x%zx\n",
                 ground ? "0x43EB60" : road_info ? "0x43E3B0" : "0x43ED20", what, native.refused ? "refused" : "ran", native.why.c_str(),
                 native.answer, translated.refused ? "refused" : "ran", translated.why.c_str(), translated.answer, first,
                 mode, n.u32(kProbe + 4), t.u32(kProbe + 4), n.u32(kOuts), n.u32(kOuts + 4), n.u32(kOuts + 8),
                 t.u32(kOuts), t.u32(kOuts + 4), t.u32(kOuts + 8), at);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    static Copy native_copy, translated_copy;
    (void)kTwinPairsReached;
    if (size > 0 && data[0] >= kWorldPick) return world_input(data, size);
    if (size > 0 && data[0] >= twins_course_surface::kSurfacePick) return twins_course_surface::surface_input(data, size);
    if (size > 0 && data[0] >= kAreaPick) return area_input(data, size);
    const Head h = read_head(data, size);
    native_copy.lay(h, data, size);
    translated_copy.lay(h, data, size);
    const bool plain_ruled =
        h.branch && velora::test_support::course_rulings::plain_branch_run_end_differs(translated_copy.memory, kPlace);
    const Outcome native = run_native(native_copy, h);
    const Outcome translated = run_translated(translated_copy, h);
    const char* pair = h.branch ? "0x43D6E0" : "0x43D4D0";
    const bool differs = native.refused != translated.refused || (!native.refused && native.answer != translated.answer) ||
                         native.calls != translated.calls || native_copy.bytes() != translated_copy.bytes();
    if (!differs) return 0;
    if (plain_ruled) return 0;
    if (native.refused != translated.refused) report(pair, h, native, translated, "refusal");
    if (native.answer != translated.answer) report(pair, h, native, translated, "answer");
    if (native.calls != translated.calls) report(pair, h, native, translated, "calls out");
    report(pair, h, native, translated, "guest bytes");
}
