// The traffic family's twins, each over one laid guest state run twice:
// the network-car (or network) set's translation on one copy, the traffic
// runtime's native body on a second copy made from the same bytes. Any
// difference in the answer the caller reads (EAX, ST0 where the row
// answers on the x87 stack, both where it answers in each), the guest bytes
// written, the matrix stack, refusal against success or the calls made out
// through the call service (order, address, arguments) is printed and
// trapped.
//
// Byte 0 picks the pair: 0 the LAN race's car-to-car collision pass
// 0x4F9EA0, 0x90 to 0x9F a LAN car's parameter column or construction
// (twins_traffic_cars.h), 0xA0 to 0xBF one of the pass's contact helpers (kContactRows),
// 0xC0 to 0xEF one of the LAN race-entry and motion-channel rows
// (kEntryRows), 0xF0 and above a router row over the race's host records
// (twins_traffic_router.h; 0xFA a LAN car's tick, twins_traffic_lan_cars.h;
// 0xFB a LAN car's start, twins_traffic_lan_start.h),
// any other value one of the router's library rows (matrix
// stack, vectors, angle and float helpers; kRows).
//
// The collision pass runs over the LAN contact course of the twin table
// (tests/support/traffic_lan.h: eight cars, a flat lane, the course and
// contact tables), the traffic runtime's pass through traffic_network_call.
// The native pass works out itself what the translation asks the service
// for (its own hits 0x476260, the session words 0x46C500, 0x55A930 and
// 0x45C440): those are no difference. Its input after byte 0 is the
// collision target's layout (fuzz/readers/network_cars_collision_fuzz.cpp): an
// 8-byte head (car count byte, race state, game mode; the present-slot
// mask), then per car of slots 8 to 15 a 224-byte record laid over its car
// work's fields; past the eight records, pokes of the words the records
// do not reach (lay_pokes), as for the contact helpers.
//
// A library row runs as the router answers a translated caller
// (Run::library_row) against the set's routine over a 256-byte data block,
// the matrix stack (two input matrices, the depth) and argument words: its
// input after byte 0 is EAX (word at 1), the depth (byte 5: 0 to 2, or
// one push short of the stack's limit from 0xF0), ECX (word at
// 8), five argument words (12 to 31: a pointer into the data block, a
// float or a pointer-or-null by the row's shape), the data block (256
// bytes at 32) and the two matrices (128 bytes at 288). A matrix routine
// the player car's runner answers as well, as a child of the control or of
// the passenger-mode control, runs through those rows too on a third copy
// (runner_rows), compared against the translation's run.
//
// A contact helper runs over the pass's laid state as the pass does, the
// translation through the set's call list and the native twin as the
// traffic runtime's member, on the same cars (contact_input gives the
// layout); a pointer into either body's own frame in a call out counts as
// the same word, and words that differ only where both hold a NaN are kept
// (the ruling the library rows pass). The closing speed answers in ST0,
// which a driver routine keeps for the compare; the course position
// difference reads the two cars' road probes and mode words laid for it
// (lay_course_positions), the edge hit one corner's path (lay_edge_path),
// the gear speeds a parameter column the first car's work names
// (lay_parameter_column), the deepest contact and the separation their box
// groups' contact records (lay_group_records), the contact side its box's
// corners (lay_box_corners); the car work's clear runs on the first car.
//
// A race-entry row runs on the library rows' network-car fixture and, as
// the traffic runtime answers it, on native copies of the same blocks: the
// LAN race's records (entry table, session players, motion channels, state
// histories, clock; lay_lan gives the layout) and the versus flag, laid
// twice from the input. Neither side may call out; the answer the caller
// reads and both blocks are compared.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "race/race_traffic.h"
#include "race_core/car_frame.h"
#include "race_core/player_car_runner.h"
#include "race_end/goal_camera.h"
#include "runtime/native_runtime_context.h"
#include "support/traffic_lan.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "vehicle/vehicle_construction.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "twins_traffic_cars.h"
#include "twins_traffic_lan_cars.h"
#include "twins_traffic_lan_start.h"
#include "twins_traffic_marks.h"
#include "twins_traffic_router.h"
#include "fuzz/twins/shared/twins_st0_driver.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

using namespace velora::platform;
using velora::test_support::LanCars;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x4F9EA0, 0x409EF0, 0x409F30, 0x409F90, 0x40A010, 0x40A020, 0x40A0D0, 0x40A170, 0x40A220, 0x40A240,
    0x40A2D0, 0x40A310, 0x40A3E0, 0x40A410, 0x40A440, 0x40A7D0, 0x40A820, 0x40A840, 0x40EEB0, 0x40EF00,
    0x40EF40, 0x40EF70, 0x40EFA0, 0x40EFD0, 0x40EFF0, 0x40F080, 0x40F0E0, 0x40F110, 0x40F140, 0x40F180,
    0x40F1F0, 0x40F480, 0x449330, 0x449360, 0x449370, 0x449380, 0x449390, 0x4493A0, 0x4493B0, 0x449580,
    0x449640, 0x449800, 0x449860, 0x455D50, 0x456000, 0x456670, 0x456720, 0x456790, 0x4568E0, 0x4569D0, 0x456E00,
    0x459C30, 0x4F6640, 0x4F6960, 0x4F6AC0, 0x4F8490, 0x4F6820, 0x4F69F0, 0x4F7BF0, 0x4F8210, 0x4F67A0, 0x4F65D0,
    0x4F9000, 0x4F6FE0, 0x4F76E0, 0x475F70, 0x4F65B0, 0x4F68F0, 0x46F990, 0x4F86C0,
    0x455670, 0x4B00F0, 0x4B01A0, 0x4874F0, 0x487570, 0x4F1A90, 0x4F1BA0, 0x4493E0, 0x4780D0,
    0x5051D0, 0x4A5830, 0x4A5F10, 0x4A60D0,
};

// A library row: its address, the set that holds its translation (true:
// the network set, else the network-car set), its arguments' shape ('p' a
// pointer into the data block, 'z' the same or null, 'f' a float) and the
// answer its callers read, as the translation's binder returns it.
struct Row {
    u32 x86;
    bool network;
    const char* shape;
    char answer;  // what the caller reads: 'e' EAX, 's' ST0, 'b' both, 'v' nothing
};
constexpr Row kRows[] = {
    {0x409EF0, false, "", 'e'},    {0x409F30, false, "", 'e'},    {0x409F90, false, "p", 'e'},   {0x40A010, false, "", 'v'},
    {0x40A020, false, "", 'e'},    {0x40A0D0, false, "z", 'e'},   {0x40A170, false, "p", 'v'},   {0x40A220, false, "p", 'e'},
    {0x40A240, false, "", 'e'},    {0x40A2D0, false, "p", 'e'},   {0x40A310, false, "p", 'e'},   {0x40A3E0, false, "f", 'e'},
    {0x40A410, false, "f", 'e'},   {0x40A440, false, "f", 'e'},   {0x40A7D0, false, "pp", 'e'},  {0x40A820, false, "pp", 'e'},
    {0x40A840, false, "pp", 'e'},  {0x40EEB0, false, "p", 's'},   {0x40EF00, false, "p", 'e'},   {0x40EF40, false, "ppp", 'e'},
    {0x40EF70, false, "pp", 'e'},  {0x40EFA0, false, "ppp", 'e'}, {0x40EFD0, false, "pp", 's'},  {0x40EFF0, false, "ppp", 'e'},
    {0x40F080, false, "ppf", 'e'}, {0x40F0E0, false, "p", 's'},   {0x40F110, false, "p", 's'},   {0x40F140, false, "pp", 's'},
    {0x40F180, false, "ppfpf", 'e'}, {0x40F1F0, false, "ppp", 'e'}, {0x40F480, true, "pppf", 'v'}, {0x449330, false, "ff", 's'},
    {0x449360, false, "f", 's'},   {0x449370, false, "f", 's'},   {0x449380, false, "f", 's'},   {0x449390, false, "f", 's'},
    {0x4493A0, false, "", 's'},    {0x4493B0, false, "f", 'e'},   {0x449580, true, "fff", 's'},  {0x449640, false, "pz", 'v'},
    {0x449800, false, "pp", 'v'},  {0x449860, false, "zppp", 'b'},
};
constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];

constexpr u32 kHead = 8, kCarBytes = 224, kCars = 8;
// Where each 4-byte group of a car's record goes in its car work.
constexpr std::array<u32, 56> kFields = {
    4,    8,    16,   20,   24,   28,   32,   36,   40,   44,   48,   364,  368,  372,  380,  384,  452,  620,  712,
    732,  752,  760,  768,  800,  804,  808,  820,  2892, 2904, 2908, 3168, 3364, 3488, 3492, 3508, 4144, 824,  828,
    832,  836,  844,  848,  880,  884,  888,  892,  1300, 1316, 1320, 1324, 1328, 1336, 1368, 1372, 1376, 1380};

bool worked_out_natively(u32 x86) { return x86 == 0x46C500 || x86 == 0x476260 || x86 == 0x55A930 || x86 == 0x45C440; }

constexpr u32 kFramePointer = 0xF0F0F0F0;
// A car's driving parameter column (the gear speeds read it through the car
// work's word +692): its block and its view's bytes.
constexpr u32 kParameterColumn = 0x0C200000, kParameterWindow = 9808 + 76, kColumnWord = 692;
bool own_frame(u32 v) {
    return (v >= kGuestStackBase && v < kGuestStackBase + kGuestStackSize) ||
           (v >= traffic_module::kScratchFloor && v < traffic_module::kScratchTop);
}

// One call out as the twins are compared on it.
struct Out {
    u32 address = 0, count = 0;
    std::array<u32, 12> args{};
    bool operator==(const Out&) const = default;
};

struct Rig {
    // Where a contact helper's out words go.
    static constexpr u32 kOut = 0x0D000000;
    LanCars lan{kCars};
    u32 seed = 0;
    TranslatedModule module = network_cars_module(&lan.stack, &seed);
    std::array<u8, 0x100> trace{};
    std::array<TranslatedCodeData, 2> code_data{};
    // The request manager's plain query 0x46C500 answers as the game's
    // does from the session (0x55A930, which the native twins ask instead)
    // and the network race flag: 0 unless the course position difference
    // lays both.
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        if (c.address == 0x46C500 && lan.session != 0 && lan.memory.find(0x7F94C8, 4) != nullptr &&
            lan.memory.u32(0x7F94C8) == 1)
            return 1;
        return lan.pass_service(c);
    };
    // Every writable block but the guest stack, whose frames only the
    // translation uses, and the native scratch, whose frames only the
    // native body uses (both a body's locals); and the matrix arena.
    std::vector<std::vector<u8>*> compared;
    // Taken, put back and compared where writes marked them
    // (twins_traffic_marks.h); the arena as the rig was made.
    twins_traffic_marks::Blocks marked;
    std::vector<u8> base_arena;
    std::int64_t base_offset = 0;
    // The laid state and what each body left, kept from input to input.
    twins_traffic_marks::Shot laid, translated_left, native_left;

    Rig() {
        twins_traffic_lan_cars::lay_reaction_table(module, trace, code_data);
        lan.block(kGuestStackBase, kGuestStackSize);
        lan.block(0x89B560, 0x20);
        lan.block(kOut, 0x100);
        // The helpers' out words hold a pattern before a run, as a caller's
        // uninitialised words would: a word a body leaves unwritten shows.
        for (u32 i = 0; i < 0x100; ++i) lan.memory.put8(kOut + i, static_cast<u8>(0xA5 ^ i));
        lan.block(kParameterColumn, kParameterWindow);
        // The image constants the car work's clear and gear speeds read, at
        // the game's values: 10000, the shift scale, the open ends.
        if (lan.memory.find(0x5C09C4, 8) == nullptr) lan.block(0x5C0000, 0x1000);
        lan.memory.putf(0x6280A0, 10000.0f);
        lan.memory.putf(0x628110, 60.2f);
        lan.memory.putf(0x5C09C4, -9999.0f);
        lan.memory.putf(0x5C09C8, 9999.0f);
        // The game's length floor of the unit vector (a double), which the
        // native twin holds as a constant and the translation reads.
        twins_traffic_lan_cars::put_length_floor(lan.memory);
        // The contact weights of a pair of car states (7 by 7, the first
        // car's row), as an image holds them: below and above the share of
        // the closing speeds, which the pass takes the larger of.
        for (u32 first = 0; first < 7; ++first)
            for (u32 other = 0; other < 7; ++other)
                lan.memory.putf(0x6AC8F0 + 4 * (7 * first + other), 0.125f * static_cast<float>((3 * first + other) % 8));
        // The hit's effect on the other car 0x4A2270, which a pushed car's
        // hit asks, answered as the race's other calls out are.
        for (const u32 x86 : {0x55A930u, 0x45C440u, 0x476260u, 0x4A2270u})
            if (lan.answers.find(x86) == lan.answers.end()) lan.answer(x86, 0);
        // The stage levels and the lanes' last positions the course position
        // difference asks for are the course's (LaneCourse): stages of a
        // forking course up to four levels apart, and ends that differ
        // between the main road and the others.
        for (u32 k = 0; k < kCars; ++k) lan.memory.put8(LanCars::work(k) + 821, 1);
        compared = twins_traffic_lan_cars::compared_blocks(lan);
        marked.track(compared);
        base_arena.assign(lan.arena.begin(), lan.arena.end());
        base_offset = lan.stack.offset;
    }
    void take(twins_traffic_marks::Shot& to) {
        marked.take(to);
        to.extra.assign(lan.arena.begin(), lan.arena.end());
    }
    // Each body runs from fresh frames and the matrix stack at its place as
    // made: what a run before left in either is not what the next one meets.
    void put(const twins_traffic_marks::Shot& from) {
        marked.put(from);
        std::memcpy(lan.arena.data(), from.extra.data(), lan.arena.size());
        lan.stack.depth = 0;
        lan.stack.offset = base_offset;
        lan.fresh_frames();
    }
    void put_base() {
        marked.put_base();
        std::memcpy(lan.arena.data(), base_arena.data(), lan.arena.size());
        lan.stack.depth = 0;
        lan.stack.offset = base_offset;
        lan.fresh_frames();
    }
    std::vector<Out> outs(std::size_t from) const {
        std::vector<Out> v;
        for (std::size_t i = from; i < lan.calls.size(); ++i) {
            const PcRaceCall& c = lan.calls[i];
            if (worked_out_natively(c.address)) continue;
            Out o;
            o.address = c.address;
            o.count = c.count;
            // A pointer into the body's own frame (the guest stack for the
            // translation, the native scratch for its twin) names a local
            // of the caller: the same word on both sides.
            for (u32 a = 0; a < c.count && a < 12; ++a)
                o.args[a] = own_frame(c.args[a]) ? kFramePointer : c.args[a];
            v.push_back(o);
        }
        return v;
    }
};

// The calls both passes make out, in order, with the arguments the callee
// takes: a translated call carries every stack word above its return
// address, a native call the callee's own; the native count says how many
// the callee reads.
bool same_calls(const std::vector<Out>& native, const std::vector<Out>& translated) {
    if (native.size() != translated.size()) return false;
    for (std::size_t i = 0; i < native.size(); ++i) {
        if (native[i].address != translated[i].address) return false;
        for (u32 a = 0; a < native[i].count && a < 12; ++a)
            if (native[i].args[a] != translated[i].args[a]) return false;
    }
    return true;
}

struct Outcome {
    bool refused = false;
    std::string why;
    std::vector<Out> calls;
    const twins_traffic_marks::Shot* bytes = nullptr;
};

// Runs the translation over the laid state, puts the state back and runs the
// native body over it; each outcome holds its calls out and the blocks it left.
template <class Translated, class Native>
void run_both(Rig& r, const twins_traffic_marks::Shot& before, Translated&& translated_run, Native&& native_run,
              Outcome& native, Outcome& translated) {
    try {
        translated_run();
    } catch (const std::exception& e) {
        translated.refused = true;
        translated.why = e.what();
    }
    translated.calls = r.outs(0);
    r.take(r.translated_left);
    translated.bytes = &r.translated_left;

    r.put(before);
    const std::size_t mark = r.lan.calls.size();
    try {
        native_run();
    } catch (const std::exception& e) {
        native.refused = true;
        native.why = e.what();
    }
    native.calls = r.outs(mark);
    r.take(r.native_left);
    native.bytes = &r.native_left;
}

u32 word(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    return v;
}

void lay(Rig& r, const u8* data, std::size_t size) {
    PcRaceMemory& m = r.lan.memory;
    m.put32(0x680AD4, static_cast<u32>(static_cast<std::int8_t>(word(data, size, 0) & 0xFF)));
    m.put32(0x78026C, (word(data, size, 0) >> 8) & 0x1F);
    m.put32(0x780258, (word(data, size, 0) >> 16) & 7);
    const u32 present = word(data, size, 4);
    for (u32 k = 0; k < kCars; ++k) {
        const u32 w = LanCars::work(k);
        m.put8(0x79FB48 + 8 + k, ((present >> k) & 1u) != 0 ? 2 : 0);
        const std::size_t at = kHead + kCarBytes * k;
        for (u32 i = 0; i < kFields.size(); ++i)
            if (at + 4 * i + 4 <= size) m.put32(w + kFields[i], word(data, size, at + 4 * i));
    }
}

[[noreturn]] void report(const Outcome& native, const Outcome& translated, const char* what, const Rig& r) {
    std::fprintf(stderr, "twins_traffic: the pass or a contact helper differs (%s): native %s %s, translation %s %s\n", what,
                 native.refused ? "refused" : "ran", native.why.c_str(), translated.refused ? "refused" : "ran",
                 translated.why.c_str());
    for (std::size_t b = 0; native.bytes != nullptr && translated.bytes != nullptr && b < native.bytes->count(); ++b) {
        if (native.bytes->block(b) == translated.bytes->block(b)) continue;
        const std::vector<u8>& n = native.bytes->block(b);
        const std::vector<u8>& t = translated.bytes->block(b);
        for (std::size_t i = 0; i < n.size(); ++i)
            if (n[i] != t[i]) {
                const u8* host = b < r.compared.size() ? r.compared[b]->data() : nullptr;
                // The block's guest address, for the reader.
                u32 guest = 0;
                for (u32 g = 0x400000; g < 0x10000000 && guest == 0 && host != nullptr; g += 0x1000)
                    if (const PcRaceMemory::Region* m = r.lan.memory.find(g, 1); m != nullptr && m->host == host)
                        guest = m->base;
                std::fprintf(stderr, "  block %zu (guest 0x%X) +0x%zx: native %02x translation %02x\n", b, guest, i,
                             n[i], t[i]);
                break;
            }
    }
    const std::size_t calls = std::max(native.calls.size(), translated.calls.size());
    for (std::size_t i = 0; i < calls; ++i) {
        const Out none;
        const Out& n = i < native.calls.size() ? native.calls[i] : none;
        const Out& t = i < translated.calls.size() ? translated.calls[i] : none;
        if (same_calls({n}, {t})) continue;
        std::fprintf(stderr, "  call %zu: native 0x%X (%u: %x %x %x), translation 0x%X (%u: %x %x %x)\n", i, n.address,
                     n.count, n.args[0], n.args[1], n.args[2], t.address, t.count, t.args[0], t.args[1], t.args[2]);
        break;
    }
    __builtin_trap();
}

// ---- The library rows ---------------------------------------------------------------

constexpr u32 kData = 0x0C000000, kDataBytes = 256, kArenaBytes = 64 * 16;
constexpr u32 kLibHead = 32, kMatrixInput = 288;
// The LAN race's block (0x7DD000 to 0x7F3000, as the contact course maps it)
// and the versus flag's.
constexpr u32 kLan = 0x7DD000, kLanBytes = 0x16000, kVersusBlock = 0x850000, kVersusBytes = 0x1000;

// One side of a library row: its guest data block and its matrix stack.
struct Side {
    std::array<u8, kDataBytes> data{};
    std::array<u8, kArenaBytes> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    void lay(const u8* input, std::size_t size) {
        data.fill(0);
        for (std::size_t i = 0; i < kDataBytes && kLibHead + i < size; ++i) data[i] = input[kLibHead + i];
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (u32 slot = 0; slot < 16; ++slot) std::memcpy(arena.data() + 64 * slot, unit, 64);
        for (std::size_t i = 0; i < 128 && kMatrixInput + i < size; ++i) arena[i] = input[kMatrixInput + i];
        // From 0xF0 the stack lies one push short of its limit, as callers
        // nested that deep leave it: a push there fills no slot.
        const u32 laid = 5 < size ? input[5] : 0;
        const u32 depth = laid >= 0xF0 ? 15 : laid % 3;
        stack.depth = static_cast<std::int32_t>(depth);
        stack.offset = 64 * static_cast<std::int64_t>(depth);
    }
};

struct Library {
    velora::test::TranslatedFixture cars{network_cars_functions, network_cars_pops_table()};
    velora::test::TranslatedFixture network{network_functions, network_pops_table()};
    Side translated, native;
    std::array<u8, kDataBytes> cars_data{}, network_data{};
    PcRaceMemory memory;
    PcRaceContext race{memory, native.stack, [](const PcRaceCall& c) -> u32 {
                           throw std::runtime_error("a library or race-entry row called out: " +
                                                    std::to_string(c.address));
                       },
                       nullptr};
    NativeRaceTraffic traffic;
    traffic_module::Run run;
    // The image constants the rows read, at the game's values.
    std::vector<u8> image = std::vector<u8>(0x400), area = std::vector<u8>(0x100);
    // The native rows' scratch frame in guest memory (their locals).
    std::vector<u8> scratch = std::vector<u8>(traffic_module::kScratchTop - traffic_module::kScratchFloor);
    // The LAN race's records the race-entry rows work on (entry table,
    // session player records, motion channels, state histories, the clock)
    // and the versus flag's block: the native side's copies.
    std::vector<u8> lan = std::vector<u8>(kLanBytes), versus = std::vector<u8>(kVersusBytes);
    Library() {
        const auto putf = [](std::vector<u8>& b, u32 at, float v) { std::memcpy(b.data() + at, &v, 4); };
        putf(image, 0x06C, 1.0f), putf(image, 0x0C4, -1.0f), putf(image, 0x0B0, 2.0f), putf(image, 0x2A4, 3.0f);
        putf(image, 0x1F0, 1.1920929e-7f), putf(image, 0x25C, -1.5707964f), putf(image, 0x260, 1.5707964f);
        putf(image, 0x0C8, 3.1415927f);
        const double floor = 0.0001;
        std::memcpy(image.data() + 0x2A8, &floor, 8);
        putf(area, 0xE0, 0.0001f), putf(area, 0xDC, 6.2831855f), putf(area, 0xD8, -3.1415927f);
        for (auto* f : {&cars, &network}) {
            f->block(kGuestStackBase, kGuestStackSize);
            f->block(kData, kDataBytes);
            f->image(0x628000, image);
            f->image(0x5A2900, area);
            f->module.matrix_stack = &translated.stack;
        }
        cars.block(kLan, kLanBytes);
        cars.block(kVersusBlock, kVersusBytes);
        memory.map(kLan, lan.data(), lan.size());
        memory.map(kVersusBlock, versus.data(), versus.size());
        memory.map_const(0x628000, image.data(), image.size());
        memory.map_const(0x5A2900, area.data(), area.size());
        memory.map(kData, native.data.data(), native.data.size());
        memory.map(traffic_module::kScratchFloor, scratch.data(), scratch.size());
        memory.map(velora::driving::kMatrixArenaGuest, native.arena.data(), native.arena.size());
        run.traffic = &traffic;
        run.matrices = &native.stack;
        run.race = &race;
    }
};

// The one library fixture of the target, shared by the library rows and
// the race-entry rows.
Library& library() {
    static Library lib;
    return lib;
}

struct LibraryOutcome {
    bool refused = false;
    std::string why;
    u32 eax = 0;
    bool st0 = false;
    double value = 0;
    std::array<u8, kDataBytes> data{};
    std::array<u8, kArenaBytes> arena{};
    std::int64_t offset = 0;
    std::int32_t depth = 0;
};

bool same_value(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

std::array<u32, 5> g_args{};

[[noreturn]] void report_row(const Row& row, const LibraryOutcome& n, const LibraryOutcome& t, const char* what) {
    std::fprintf(stderr, "twins_traffic: arguments %x %x %x %x %x\n", g_args[0], g_args[1], g_args[2], g_args[3],
                 g_args[4]);
    std::fprintf(stderr,
                 "twins_traffic: 0x%X differs (%s): native %s %s eax %x st0 %d %.17g offset %lld depth %d; "
                 "translation %s %s eax %x st0 %d %.17g offset %lld depth %d\n",
                 row.x86, what, n.refused ? "refused" : "ran", n.why.c_str(), n.eax, n.st0, n.value,
                 static_cast<long long>(n.offset), n.depth, t.refused ? "refused" : "ran", t.why.c_str(), t.eax, t.st0,
                 t.value, static_cast<long long>(t.offset), t.depth);
    for (std::size_t i = 0; i < kDataBytes; ++i)
        if (n.data[i] != t.data[i]) {
            std::fprintf(stderr, "  data +0x%zx: native %02x translation %02x (words %08x and %08x)\n", i, n.data[i],
                         t.data[i], velora::driving::Bytes::load32(n.data.data() + (i & ~std::size_t{3})),
                         velora::driving::Bytes::load32(t.data.data() + (i & ~std::size_t{3})));
            break;
        }
    for (std::size_t i = 0; i < kArenaBytes; ++i)
        if (n.arena[i] != t.arena[i]) {
            std::fprintf(stderr, "  arena +0x%zx: native %02x translation %02x\n", i, n.arena[i], t.arena[i]);
            break;
        }
    __builtin_trap();
}

// The player car's runner answers the matrix routines too, as children of
// the control (its game rows, over the frame) and of the passenger-mode
// control (its own rows, over the run): there the game's words are the
// frame's records, not argument pointers. Each row the runner has for the
// library row's routine runs on a third copy of the laid stack with the
// translation's guest input moved where the control keeps it, and must
// leave what the translation left: the matrix stack, and the matrix or
// point at the record the control names.
struct Runner {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    Side side;
};
Runner& runner() {
    static Runner* r = new Runner();
    return *r;
}

[[noreturn]] void report_runner(const Row& row, const char* which, const char* what, const Frame& f) {
    std::fprintf(stderr, "twins_traffic: 0x%X through the player car's %s rows differs (%s)%s%s\n", row.x86, which,
                 what, f.latched ? ": latched " : "", f.latched ? f.world.fault_message.c_str() : "");
    __builtin_trap();
}

void runner_rows(const Row& row, const u8* data, std::size_t size, const std::array<u32, 5>& args,
                 const LibraryOutcome& t) {
    const u32 y = row.x86;
    const bool game = y == 0x409EF0 || y == 0x40A010 || y == 0x40A0D0 || y == 0x40A7D0;
    const bool pas = y == 0x409F30 || y == 0x409F90 || y == 0x40A010 || y == 0x40A0D0 || y == 0x40A7D0;
    if (!game && !pas) return;
    // The control always names its record: a null destination is no call
    // of its.
    if (y == 0x40A0D0 && args[0] == 0) return;
    Runner& r = runner();
    // The laid data block as the translation found it (its input words).
    const auto laid = [&](u32 at, std::size_t n) {
        std::vector<u8> b(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = at - kData + i;
            if (k < kDataBytes && kLibHead + k < size) b[i] = data[kLibHead + k];
        }
        return b;
    };
    const auto written = [&](u32 at, std::size_t n) {
        std::vector<u8> b(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            if (at - kData + i < kDataBytes) b[i] = t.data[at - kData + i];
        return b;
    };
    const auto same_stack = [&](const Side& s) {
        return s.arena == t.arena && s.stack.offset == t.offset && s.stack.depth == t.depth;
    };
    const auto same_words = [](const std::vector<u8>& a, const u8* b) {
        return std::memcmp(a.data(), b, a.size()) == 0 || velora::test_support::traffic_rulings::nan_words_only(
                                                               a.data(), b, static_cast<std::size_t>(a.size()));
    };
    for (int which = 0; which < 2; ++which) {
        if (which == 0 ? !game : !pas) continue;
        r.side.lay(data, size);
        Frame f(*r.context, r.context->race.car_world, r.side.stack);
        build_frame(f);
        if (which == 0) {
            if (y == 0x40A7D0) {
                const std::vector<u8> in = laid(args[1], 12);
                std::memcpy(f.physical.data + 0x220, in.data(), 12);
            }
            game_service(reinterpret_cast<std::uintptr_t>(&f), y, 0);
            if (f.latched || !same_stack(r.side)) report_runner(row, "control", "matrix stack", f);
            if (y == 0x40A0D0 && !same_words(written(args[0], 64), f.physical.data + 16))
                report_runner(row, "control", "matrix at the physical work + 16", f);
            if (y == 0x40A7D0) {
                const float p[3] = {f.point.x, f.point.y, f.point.z};
                if (!same_words(written(args[0], 12), reinterpret_cast<const u8*>(p)))
                    report_runner(row, "control", "the frame's point", f);
            }
            continue;
        }
        // A wheel's placement names its wheel; the input's EAX picks it.
        const u32 wheel = word(data, size, 1) % 4;
        if (y == 0x409F90) {
            const std::vector<u8> m = laid(args[0], 64);
            std::memcpy(f.car.data + 176, m.data(), 64);
        }
        if (y == 0x40A7D0) {
            const std::vector<u8> in = laid(args[1], 12);
            std::memcpy(f.car.data + 304 + 12 * wheel, in.data(), 12);
        }
        auto run = std::make_unique<PasRun>(f);
        try {
            pas_service(reinterpret_cast<std::uintptr_t>(run.get()), y, wheel);
        } catch (const std::exception& e) {
            latch(f, y, e.what());
        }
        if (f.latched || !same_stack(r.side)) report_runner(row, "passenger-mode", "matrix stack", f);
        if (y == 0x40A0D0 && !same_words(written(args[0], 64), f.car.data + 240))
            report_runner(row, "passenger-mode", "matrix at the car work + 240", f);
        if (y == 0x40A7D0) {
            const std::vector<u8> out = written(args[0], 12);
            if (!same_words(out, run->scratch.data() + 0x14) || !same_words(out, run->scratch.data() + 0x20) ||
                !same_words(out, run->inputs.data() + 4 + 48 * wheel))
                report_runner(row, "passenger-mode", "the wheel's point", f);
        }
    }
}

// The goal camera answers the angles of a matrix 0x449640 through its own
// row over the race's memory (its script's turn): run over the data block
// as the translation found it, it must leave every byte the translation
// left.
void goal_camera_rows(const Row& row, const std::array<u32, 5>& args, const LibraryOutcome& t) {
    if (row.x86 != 0x449640 || args[1] == 0) return;
    Library& lib = library();
    lib.native.data = lib.translated.data;
    try {
        velora::platform::angles_449640(lib.memory, args[0], args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twins_traffic: the goal camera's angles refused where the translation ran: %s\n", e.what());
        __builtin_trap();
    }
    if (lib.native.data != t.data && !velora::test_support::traffic_rulings::nan_words_only(
                                         lib.native.data.data(), t.data.data(), kDataBytes)) {
        std::fprintf(stderr, "twins_traffic: the goal camera's angles differ from the translation's\n");
        __builtin_trap();
    }
}

int library_input(const u8* data, std::size_t size) {
    Library& lib = library();
    const Row& row = kRows[(data[0] - 1u) % kRowCount];
    const u32 eax = word(data, size, 1), ecx = word(data, size, 8);
    std::array<u32, 5> args{};
    const std::size_t count = std::strlen(row.shape);
    for (std::size_t i = 0; i < count; ++i) {
        const u32 w = word(data, size, 12 + 4 * i);
        const u32 pointer = kData + 4 * (w % 48);
        args[i] = row.shape[i] == 'f' ? w : row.shape[i] == 'z' && (w & 0x100) != 0 ? 0 : pointer;
    }
    lib.translated.lay(data, size);
    lib.native.lay(data, size);
    g_args = args;
    namespace rulings = velora::test_support::traffic_rulings;
    const bool status_word = rulings::short_vector_status_word(lib.memory, row.x86, args[1]);
    if (rulings::rotation_outside_sincos_domain(row.x86, args[0])) return 0;
    if (rulings::output_shifted_over_input(row.x86, args.data(), count)) return 0;

    velora::test::TranslatedFixture& f = row.network ? lib.network : lib.cars;
    for (u32 i = 0; i < kDataBytes; ++i) f.memory.put8(kData + i, lib.translated.data[i]);
    LibraryOutcome t;
    try {
        f.registers.edx = 0;
        const velora::test::TranslatedFixture::Result r =
            f.run(row.x86, ecx, std::vector<u32>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(count)), eax);
        t.eax = r.eax;
        t.st0 = r.fpu_top != 0;
        t.value = r.st0;
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    for (u32 i = 0; i < kDataBytes; ++i) t.data[i] = f.memory.u8(kData + i);
    t.arena = lib.translated.arena;
    t.offset = lib.translated.stack.offset;
    t.depth = lib.translated.stack.depth;

    LibraryOutcome n;
    try {
        PcCallAnswer answer;
        PcRaceCall call;
        call.address = row.x86;
        call.eax = eax;
        call.ecx = ecx;
        call.count = static_cast<u32>(count);
        for (std::size_t i = 0; i < count; ++i) call.args[i] = args[i];
        call.answer = &answer;
        u32 result = 0;
        if (!lib.run.library_row(call, result)) throw std::runtime_error("no library row");
        n.eax = result;
        n.st0 = (answer.gave & PcCallAnswer::kSt0) != 0;
        n.value = answer.st0;
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    n.data = lib.native.data;
    n.arena = lib.native.arena;
    n.offset = lib.native.stack.offset;
    n.depth = lib.native.stack.depth;

    if (n.refused != t.refused) report_row(row, n, t, "refusal");
    if (n.refused) return 0;
    // The answer the caller reads, and only that: what EAX holds after a
    // row that answers on the x87 stack, or answers nothing, is read by no
    // caller.
    if ((row.answer == 'e' || row.answer == 'b') && !status_word && n.eax != t.eax) report_row(row, n, t, "eax");
    if ((row.answer == 's' || row.answer == 'b') && (!n.st0 || !t.st0 || !same_value(n.value, t.value)))
        report_row(row, n, t, "st0");
    if (n.data != t.data && !rulings::nan_words_only(n.data.data(), t.data.data(), kDataBytes))
        report_row(row, n, t, "guest bytes");
    if (n.arena != t.arena || n.offset != t.offset || n.depth != t.depth) report_row(row, n, t, "matrix stack");
    runner_rows(row, data, size, args, t);
    goal_camera_rows(row, args, t);
    return 0;
}


// ---- The race-entry and motion-channel rows -------------------------------------------

// A race-entry row: its address and the answer its callers read ('e' EAX,
// 'a' AL, 'v' nothing but the bytes).
struct EntryRow {
    u32 x86;
    char answer;
};
constexpr EntryRow kEntryRows[] = {
    {0x455D50, 'v'}, {0x456000, 'e'}, {0x456670, 'a'}, {0x456720, 'e'}, {0x456790, 'e'}, {0x4568E0, 'a'},
    {0x4569D0, 'a'}, {0x456E00, 'e'}, {0x459C30, 'v'},
};
constexpr std::size_t kEntryRowCount = sizeof kEntryRows / sizeof kEntryRows[0];
// Byte 0 from kEntryPick to kRouterPick - 1 picks a race-entry row; below
// it a library row; from kRouterPick up a router row over the race's host
// records (twins_traffic_router.h).
constexpr u8 kEntryPick = 0xC0, kRouterPick = 0xF0;

constexpr u32 kTable = 0x7DE418, kEntryBytes = 108, kEntryRoom = 8, kClock = 0x7F1938, kOwnIndex = 0x7DD138;
constexpr u32 kRecords = 0x7E0000, kRecordBytes = 16, kShared = 0x7E1000, kTracks = 0x7DD140, kTrackPlayerBytes = 780,
              kTrackBytes = 260, kHistories = 0x7EE240, kHistoryBytes = 2304, kStateBytes = 36, kLags = 0x7DF334,
              kPlayers = 6, kVersusFlag = 0x850B04;
// Where the input's parts start (after byte 0): argument words a, b, c,
// the clock; the entry count, own index, versus flag, the player (channel
// and history), the history lag; the eight session players' states; the
// entries; the history's 64 stamps; the channel; the table's route and
// shared words.
constexpr std::size_t kInA = 1, kInB = 5, kInC = 9, kInClock = 13, kInCount = 17, kInOwn = 18, kInVersus = 19,
                      kInPlayer = 20, kInLag = 21, kInStates = 22, kInEntries = 30,
                      kInStamps = kInEntries + kEntryBytes * kEntryRoom, kInTrack = kInStamps + 64,
                      kInTail = kInTrack + kTrackBytes;

u8 byte_at(const u8* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }

// The LAN race's records laid from the input, in the game's ranges where
// only the game writes a word: the entry count 0 to 9 (one past the room
// reads the table's tail as an entry), the history lag 0 to 3 (the
// receiving side sets 3, the lookup counts it down), a channel's count
// under 65536 (the sample keeps it at 59 at most; larger ones walk off the
// block). An entry's player word names one of the session players, none,
// or a wild address; its id that player's, or the input's word.
std::vector<u8> lay_lan(const u8* data, std::size_t size) {
    std::vector<u8> b(kLanBytes, 0);
    const auto put32 = [&b](u32 at, u32 v) { std::memcpy(b.data() + (at - kLan), &v, 4); };
    const u32 clock = word(data, size, kInClock);
    put32(kClock, clock);
    b[kOwnIndex - kLan] = static_cast<u8>(byte_at(data, size, kInOwn) % (kEntryRoom + 1));
    put32(kTable, byte_at(data, size, kInCount) % (kEntryRoom + 2));
    for (u32 r = 0; r < kEntryRoom; ++r) {
        put32(kRecords + kRecordBytes * r, 100 + r);
        put32(kRecords + kRecordBytes * r + 8, byte_at(data, size, kInStates + r) % 8);
    }
    for (u32 i = 0; i < kEntryRoom; ++i) {
        const u32 e = kTable + 4 + kEntryBytes * i;
        for (u32 w = 0; w < kEntryBytes; w += 4) put32(e + w, word(data, size, kInEntries + kEntryBytes * i + w));
        const u32 player = word(data, size, kInEntries + kEntryBytes * i), id = word(data, size, kInEntries + kEntryBytes * i + 4);
        const u32 record = player >> 28 == 0xF ? 0 : player >> 28 == 0xE ? player : kRecords + kRecordBytes * (player % 8);
        put32(e, record);
        if (id >> 28 == 0 && record >= kRecords && record < kRecords + kRecordBytes * kEntryRoom)
            put32(e + 4, 100 + (record - kRecords) / kRecordBytes);
    }
    for (u32 w = 0; w < 20; w += 4) put32(kTable + 4 + kEntryBytes * kEntryRoom + w, word(data, size, kInTail + w));
    const u32 p = byte_at(data, size, kInPlayer) % kPlayers;
    const u32 history = kHistories + kHistoryBytes * p;
    for (u32 r = 0; r < 64; ++r) {
        const u8 s = byte_at(data, size, kInStamps + r);
        put32(history + kStateBytes * r, s >= 0xF0 ? 0x7FFFu : clock - (s & 0x7Fu) + (s & 0x80u ? 0x10000u : 0u));
    }
    put32(kLags + 4 * p, byte_at(data, size, kInLag) % 4);
    const u32 track = kTracks + kTrackPlayerBytes * p + kTrackBytes * (byte_at(data, size, kInPlayer) / kPlayers % 3);
    for (u32 w = 0; w < kTrackBytes; w += 4) put32(track + w, word(data, size, kInTrack + w));
    put32(track, word(data, size, kInTrack) % 0x10000);
    return b;
}

struct EntryOutcome {
    bool refused = false;
    std::string why;
    u32 eax = 0;
    std::vector<u8> lan;
    u8 versus = 0;
    std::size_t calls = 0;
};

[[noreturn]] void report_entry(const EntryRow& row, const EntryOutcome& n, const EntryOutcome& t, const char* what) {
    std::fprintf(stderr, "twins_traffic: 0x%X differs (%s): native %s %s eax %x calls %zu; translation %s %s eax %x calls %zu\n",
                 row.x86, what, n.refused ? "refused" : "ran", n.why.c_str(), n.eax, n.calls,
                 t.refused ? "refused" : "ran", t.why.c_str(), t.eax, t.calls);
    for (std::size_t i = 0; i < n.lan.size() && i < t.lan.size(); ++i)
        if (n.lan[i] != t.lan[i]) {
            std::fprintf(stderr, "  guest 0x%zX: native %02x translation %02x\n", kLan + i, n.lan[i], t.lan[i]);
            break;
        }
    __builtin_trap();
}

// A race-entry row laid twice from the input, on the network-car set's
// fixture and on the native side's copies, and run on each: the traffic
// runtime's native body through traffic_network_call or the runtime's own
// entry query, every call out refused on both sides.
int entry_input(const u8* data, std::size_t size) {
    Library& lib = library();
    const EntryRow& row = kEntryRows[(data[0] - kEntryPick) % kEntryRowCount];
    const std::vector<u8> laid = lay_lan(data, size);
    const u8 versus = byte_at(data, size, kInVersus) & 1;
    const u32 a = word(data, size, kInA), b = word(data, size, kInB), c = word(data, size, kInC);
    const u32 p = byte_at(data, size, kInPlayer) % kPlayers;
    const u32 track = kTracks + kTrackPlayerBytes * p + kTrackBytes * (byte_at(data, size, kInPlayer) / kPlayers % 3);
    // An entry of the table, one past the room at most; the shared value's
    // word in the block or the input's address; a grid slot's record index,
    // one past the room at most or the input's. The input's address is kept
    // out of either side's own frame: each side maps only its own (the
    // fixture its guest stack, the native runtime its scratch stack), so a
    // caller's word there would be read on one side and refused on the other.
    const u32 entry = kTable + 4 + kEntryBytes * (a % (kEntryRoom + 1));
    const u32 shared = b >> 28 == 0 || own_frame(b) ? kShared + 4 * (b % 16) : b;
    const u32 grid = a >> 31 == 0 ? a % (kEntryRoom + 2) : a;

    velora::test::TranslatedFixture& f = lib.cars;
    std::memcpy(f.memory.bytes(kLan, kLanBytes).data, laid.data(), kLanBytes);
    f.memory.put8(kVersusFlag, versus);
    f.calls.clear();
    EntryOutcome t;
    try {
        f.registers.edx = 0;
        velora::test::TranslatedFixture::Result r;
        switch (row.x86) {
        case 0x455D50:
            f.xmm0 = std::bit_cast<float>(c);
            r = f.run(row.x86, a, {b}, track);
            break;
        case 0x456000: r = f.run(row.x86, 0, {p, a}); break;
        case 0x456670: r = f.run(row.x86, entry, {}); break;
        case 0x456720:
        case 0x4569D0: r = f.run(row.x86, kTable, {a}); break;
        case 0x4568E0: r = f.run(row.x86, kTable, {a, shared, c & 0x100 ? c : 0}); break;
        case 0x456E00: r = f.run(row.x86, 0, {grid}); break;
        default: r = f.run(row.x86, kTable, {}); break;
        }
        t.eax = r.eax;
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    t.calls = f.calls.size();
    t.lan.assign(f.memory.bytes(kLan, kLanBytes).data, f.memory.bytes(kLan, kLanBytes).data + kLanBytes);
    t.versus = f.memory.u8(kVersusFlag);

    std::memcpy(lib.lan.data(), laid.data(), kLanBytes);
    lib.memory.put8(kVersusFlag, versus);
    EntryOutcome n;
    try {
        traffic_module::T traffic(lib.race);
        switch (row.x86) {
        case 0x455D50: traffic.track_sample_455d50(track, a, std::bit_cast<float>(b), std::bit_cast<float>(c)); break;
        case 0x456000: n.eax = traffic.state_456000(p, a); break;
        case 0x456670: n.eax = traffic.alive_456670(entry) ? 1 : 0; break;
        default: {
            u32 args[3] = {a, 0, 0}, ecx = kTable;
            std::size_t count = 1;
            if (row.x86 == 0x4568E0) args[1] = shared, args[2] = c & 0x100 ? c : 0, count = 3;
            if (row.x86 == 0x456E00) args[0] = grid, ecx = 0;
            if (row.x86 == 0x456790 || row.x86 == 0x459C30) count = 0;
            if (!traffic_network_call(lib.race, row.x86, ecx, args, count, n.eax))
                throw std::runtime_error("no native race-entry row");
        }
        }
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    n.lan = lib.lan;
    n.versus = lib.memory.u8(kVersusFlag);

    if (n.refused != t.refused) report_entry(row, n, t, "refusal");
    if (n.refused) return 0;
    if (t.calls != 0) report_entry(row, n, t, "calls out");
    if (row.answer == 'e' && n.eax != t.eax) report_entry(row, n, t, "eax");
    if (row.answer == 'a' && (n.eax & 0xFF) != (t.eax & 0xFF)) report_entry(row, n, t, "al");
    // Words that differ only where both hold a NaN are kept (the ruling the
    // library rows pass: a channel's mean sums its changes in each body's
    // operand order).
    if (n.versus != t.versus ||
        (n.lan != t.lan &&
         !velora::test_support::traffic_rulings::nan_words_only(n.lan.data(), t.lan.data(), n.lan.size())))
        report_entry(row, n, t, "guest bytes");
    return 0;
}


// ---- The contact helpers of the collision pass ------------------------------------------

// A contact helper: its address, the registers and stack words it takes
// (from the translation's binder), the answer its callers read ('e' EAX,
// 'v' nothing) and the native body it is run against.
enum class Helper {
    side,
    heading,
    longest,
    separate,
    boost,
    replace,
    exchange_7bf0,
    exchange_8210,
    impact_67a0,
    impact_65d0,
    boxes,
    react_6fe0,
    react_76e0,
    hit_kind,
    step_entry,
    closing,
    course_diff,
    edge_hit,
    clear_work,
    gear_speeds,
};
struct ContactRow {
    u32 x86;
    Helper helper;
    char answer;
};
constexpr ContactRow kContactRows[] = {
    {0x4F6640, Helper::side, 'v'},          {0x4F6960, Helper::heading, 'v'},       {0x4F6AC0, Helper::longest, 'e'},
    {0x4F8490, Helper::separate, 'e'},      {0x4F6820, Helper::boost, 'v'},         {0x4F69F0, Helper::replace, 'v'},
    {0x4F7BF0, Helper::exchange_7bf0, 'v'}, {0x4F8210, Helper::exchange_8210, 'v'}, {0x4F67A0, Helper::impact_67a0, 'v'},
    {0x4F65D0, Helper::impact_65d0, 'v'},   {0x4F9000, Helper::boxes, 'e'},
    {0x4F6FE0, Helper::react_6fe0, 'v'},    {0x4F76E0, Helper::react_76e0, 'v'},    {0x475F70, Helper::hit_kind, 'e'},
    {0x4F65B0, Helper::step_entry, 'e'},    {0x4F68F0, Helper::closing, 's'},       {0x46F990, Helper::course_diff, 'e'},
    {0x4F86C0, Helper::edge_hit, 'v'},      {0x4874F0, Helper::clear_work, 'v'},    {0x487570, Helper::gear_speeds, 'v'},
};
constexpr std::size_t kContactRowCount = sizeof kContactRows / sizeof kContactRows[0];
// Byte 0 from kContactPick to kEntryPick - 1 picks a contact helper, from
// kCarsPick to kContactPick - 1 a LAN car's construction row
// (twins_traffic_cars.h).
constexpr u8 kContactPick = 0xA0, kCarsPick = 0x90;
constexpr u32 kBox0 = 0x338, kBoxBytes = 492, kGroup0 = 52, kGroupBytes = 212;
// A car's road probe (course type, position, stage key), which the course
// position difference compares.
constexpr u32 kCarProbe = 92;
// A box's footprint bounds.
constexpr u32 kXMaxOfBox = 0, kZMaxOfBox = 8, kXMinOfBox = 12, kZMinOfBox = 20;

// The course positions the difference 0x46F990 compares and the two words
// that choose its plain mode: each car's probe from the first 16 bytes of
// its record in the input (the course type taken modulo 4 and the stage key
// modulo the course's stages, so that equal ones come up and the stages'
// levels lie up to four apart either way), the spawn word (bit 0 of word 4)
// and the wrap length (byte 5, signed).
void lay_course_positions(Rig& r, const u8* input, std::size_t size, u32 a, u32 b) {
    PcRaceMemory& m = r.lan.memory;
    for (const u32 car : {a, b}) {
        u32 k = 0;
        while (k < kCars && LanCars::work(k) != car) ++k;
        const std::size_t at = 8 + kHead + kCarBytes * k;
        m.put32(car + kCarProbe, word(input, size, at) % 4);
        m.put32(car + kCarProbe + 4, word(input, size, at + 4));
        m.put32(car + kCarProbe + 8, word(input, size, at + 8));
        m.put32(car + kCarProbe + 12, word(input, size, at + 12) % LanCars::kCourseStages);
    }
    if (m.find(0x80FB14, 4) != nullptr) m.put32(0x80FB14, byte_at(input, size, 4) & 1u);
    if (m.find(0x804388, 2) != nullptr)
        m.put16(0x804388, static_cast<std::uint16_t>(static_cast<std::int8_t>(byte_at(input, size, 5))));
    // The network race flag (bit 1 of byte 4) and the session (bit 2), which
    // together send the difference to the plain one.
    if (m.find(0x7F94C8, 4) != nullptr) m.put32(0x7F94C8, byte_at(input, size, 4) >> 1 & 1u);
    r.lan.session = byte_at(input, size, 4) >> 2 & 1u;
}

// The side ids of the corner entries of each car's first box record that
// the pass's layout leaves unlaid (entries 1 to 3; entry 0 is the record's
// field at +888): no side, as the record's clear leaves them, so that an
// entry with a side is one the input laid.
void clear_corner_sides(Rig& r, u32 car) {
    for (u32 k = 1; k < 4; ++k) r.lan.memory.put32(car + 888 + 52 * k, 0xFFFFFFFFu);
}

// The edge hit 0x4F86C0 of one corner: its path from p1 to p2 and its
// direction, as the box test hands them (the translation) or carries them
// by the previous and current frames (the native twin, given frames that
// only move the origin to p1 and p2 and a corner at it), from the first 36
// bytes of the second car's record in the input; its corner record after
// them in the rig's out block. A point component of -0 goes in as +0 and a
// direction component that is not finite as 1: the frames' sums, which the
// native twin forms and the translation's caller formed before, give no
// other.
constexpr u32 kEdgePath = Rig::kOut + 0x40, kEdgeRecord = Rig::kOut + 0x80;
struct EdgePath {
    float p1[3], p2[3], dir[3];
};
EdgePath lay_edge_path(Rig& r, const u8* input, std::size_t size, u32 b) {
    u32 k = 0;
    while (k < kCars && LanCars::work(k) != b) ++k;
    const std::size_t at = 8 + kHead + kCarBytes * k;
    EdgePath e{};
    float* out[9] = {&e.p1[0], &e.p1[1], &e.p1[2], &e.p2[0], &e.p2[1], &e.p2[2], &e.dir[0], &e.dir[1], &e.dir[2]};
    for (u32 i = 0; i < 9; ++i) {
        float v = std::bit_cast<float>(word(input, size, at + 4 * i));
        if (i < 6 && v == 0.0f) v = 0.0f;
        if (i >= 6 && !std::isfinite(v)) v = 1.0f;
        *out[i] = v;
        r.lan.memory.putf(kEdgePath + 4 * i, v);
    }
    return e;
}

// The driving parameter column the gear speeds 0x487570 read, which the
// car's column word (+692) names: its gear count (row 56, 0 to 7: one past
// the six the tables hold) and the rows of the speeds' formula from the
// second car's record in the input, each row's word at the column.
constexpr u32 kGearRows[] = {39, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 74, 75};
void lay_parameter_column(Rig& r, const u8* input, std::size_t size, u32 a, u32 b) {
    PcRaceMemory& m = r.lan.memory;
    u32 k = 0;
    while (k < kCars && LanCars::work(k) != b) ++k;
    const std::size_t at = 8 + kHead + kCarBytes * k;
    m.put32(a + kColumnWord, kParameterColumn);
    for (u32 i = 0; i < sizeof kGearRows / sizeof kGearRows[0]; ++i)
        m.put32(kParameterColumn + 76 * kGearRows[i], word(input, size, at + 4 * i));
    m.put32(kParameterColumn + 76 * 56, byte_at(input, size, 3) % 8);
}

// The four contact records of a box group that the deepest contact 0x4F6AC0
// walks (and the separation 0x4F8490 through it, for each car's group):
// each record's contact flag (bit 0 of a word, so that a group with none,
// one and several contacts comes up), its normal and its inner and outer
// points, 40 bytes a record from byte 64 of the car's record in the input.
// Without them only the first record's flag is laid and every depth is 0,
// where the deepest and the push the separation takes from it are alike
// whichever record or car is chosen.
constexpr u32 kGroupRecords = 4, kContactFirst = 4, kContactBytes = 52, kContactFlag = 4, kContactNormal = 16;
constexpr std::size_t kRecordsInInput = 64, kRecordInputBytes = 40;
void lay_group_records(Rig& r, const u8* input, std::size_t size, u32 car, u32 group) {
    PcRaceMemory& m = r.lan.memory;
    u32 k = 0;
    while (k < kCars && LanCars::work(k) != car) ++k;
    const std::size_t at = 8 + kHead + kCarBytes * k + kRecordsInInput;
    for (u32 j = 0; j < kGroupRecords; ++j) {
        const u32 record = group + kContactFirst + kContactBytes * j;
        const std::size_t from = at + kRecordInputBytes * j;
        m.put32(record + kContactFlag, word(input, size, from) & 1u);
        // The normal, the inner point and the outer point: nine words.
        for (u32 o = 0; o < 36; o += 4) m.put32(record + kContactNormal + o, word(input, size, from + 4 + o));
    }
}

// The four corner words of a car's first box (+1300 to +1312), which the
// contact side 0x4F6640 tests before its records: each bit 0 of a word of
// the car's record in the input (bytes 184 to 199, where the pass lays the
// first corner and the words after the fourth), so that every combination
// comes up; the pass's layout lays only the first.
constexpr u32 kBoxCorners = 1300;
constexpr std::size_t kCornersInInput = 184;
void lay_box_corners(Rig& r, const u8* input, std::size_t size, u32 car) {
    u32 k = 0;
    while (k < kCars && LanCars::work(k) != car) ++k;
    const std::size_t at = 8 + kHead + kCarBytes * k + kCornersInInput;
    for (u32 i = 0; i < 4; ++i) r.lan.memory.put32(car + kBoxCorners + 4 * i, word(input, size, at + 4 * i) & 1u);
}

// Words the cars' records do not reach, which the pass's and the helpers'
// branches turn on: past the eight cars' records (kPokesAt for a helper,
// one byte earlier for the pass, which has no 8-byte head of its own) the
// input's further bytes are pokes of eight bytes each, laid over the laid
// state in order: byte 0 the kind, byte 1 the car (0 to 7, the car index of
// the cars' records, whatever bytes 1 and 2 pick), bytes 2 and 3 the place,
// bytes 4 to 7 the value. Kind 0 puts a word into the car's work at the
// place (modulo the work), kind 1 a byte; kind 2 a word at one of the
// guest words below (the place modulo their count), kind 3 one of the
// rig's answers (kKnobs). Before any poke every answer is the rig's own.
constexpr std::size_t kPokeBytes = 8, kPokesAt = 8 + kHead + kCarBytes * kCars;
constexpr u32 kWorkBytes = LanCars::kWorkBytes;
// The guest words: the race variant, the section mode the spawn query
// reads, the session's contact and push flags, the distance row of the
// car the poke names (its slot's row, column 8, as a rival's reaction
// reads it), the image's crash kind tables (light, medium, heavy and side,
// two columns each) and the course's section table of lane 1.
constexpr u32 kPokeWords[] = {0x78024C, 0x80FB14, 0x7F95F4, 0x7F95F8, 0,        0x6AC8C0, 0x6AC8C4,
                              0x6AC8C8, 0x6AC8CC, 0x6AC8D0, 0x6AC8D4, 0x6AC8D8, 0x6AC8DC, 0x78022C};
constexpr u32 kDistanceRow = 4;
// The rig's answers: the thrill calc mode 0x45C440, the session query
// 0x55A930, the main road's last index 0x43D470, the trace selection
// byte of crash code 7 in the image's code data, and the ground query
// 0x43EB60's section word and branch, which a re-placed car reads.
enum Knob : u32 { kCalcModeKnob, kSessionKnob, kMainEndKnob, kTraceKnob, kSectionKnob, kBranchKnob, kKnobs };

void reset_knobs(Rig& r) {
    r.lan.mode = 0;
    r.lan.session = 0;
    r.lan.main_end = 99;
    r.trace[6] = 0;
    r.lan.section_word = 0xFFFFFFFFu;
    r.lan.ground_branch = 0;
}

void lay_pokes(Rig& r, const u8* pokes, std::size_t size) {
    PcRaceMemory& m = r.lan.memory;
    for (std::size_t at = 0; at + kPokeBytes <= size; at += kPokeBytes) {
        const u8* p = pokes + at;
        const u32 car = LanCars::work(p[1] % kCars), place = p[2] | u32{p[3]} << 8;
        u32 value = 0;
        std::memcpy(&value, p + 4, 4);
        switch (p[0] % 4) {
        case 0: m.put32(car + place % (kWorkBytes - 3), value); break;
        case 1: m.put8(car + place % kWorkBytes, static_cast<u8>(value)); break;
        case 2: {
            const u32 pick = place % (sizeof kPokeWords / sizeof kPokeWords[0]);
            const u32 where = pick == kDistanceRow ? 0x802B10 + 96 * m.u32(car) : kPokeWords[pick];
            if (m.find(where, 4) != nullptr) m.put32(where, value);
            break;
        }
        default:
            switch (place % kKnobs) {
            case kCalcModeKnob: r.lan.mode = value; break;
            case kSessionKnob: r.lan.session = value; break;
            case kMainEndKnob: r.lan.main_end = value; break;
            case kTraceKnob: r.trace[6] = static_cast<u8>(value); break;
            case kSectionKnob: r.lan.section_word = value; break;
            default: r.lan.ground_branch = value; break;
            }
        }
    }
}

// The ST0 driver (twins_st0_driver.h).
using twins_st0::g_st0;
using twins_st0::kSt0Driver;
using twins_st0::st0_driver;
double st0_of(Rig& r, u32 x86, const TranslatedRegisters& regs) {
    // The set's own table behind the driver, which lies below every game
    // routine: the routine and the calls it binds look up as they do alone.
    static const std::vector<TranslatedFunction> table = [&r] {
        std::vector<TranslatedFunction> t{{kSt0Driver, &st0_driver}};
        for (const TranslatedFunction* f = r.module.functions; f->routine != nullptr; ++f) t.push_back(*f);
        t.push_back({0, nullptr});
        return t;
    }();
    TranslatedModule outer = r.module;
    outer.functions = table.data();
    g_st0 = {x86, 0};
    translated_call_list(r.lan.memory, r.service, outer, kSt0Driver, regs, {});
    return g_st0.st0;
}

// A contact helper over the collision pass's laid state: bytes 1 and 2 pick
// the two cars, byte 3 a box group of each (bit 0 the first's, bit 1 the
// second's), byte 4 the impact sound's row, word 4 the separation's ratio
// (bytes 4 to 7); the cars' records from byte 8 as the pass lays them. The
// helpers' out words go to the rig's out block. The box test fills the first
// car's picked group and takes the same two bits as its box indices.
int contact_input(Rig& r, const u8* input, std::size_t input_size) {
    const ContactRow& row = kContactRows[(input[0] - kContactPick) % kContactRowCount];
    const u8* data = input + 8;
    const std::size_t size = input_size > 8 ? input_size - 8 : 0;
    const u32 a = LanCars::work(byte_at(input, input_size, 1) % kCars),
              b = LanCars::work(byte_at(input, input_size, 2) % kCars);
    const u8 groups = byte_at(input, input_size, 3);
    const u32 ga = a + kBox0 + kGroup0 + kGroupBytes * (groups & 1u),
              gb = b + kBox0 + kGroup0 + kGroupBytes * ((groups >> 1) & 1u);
    const u32 row_of_sound = byte_at(input, input_size, 4) % 4;
    const u32 ratio = word(input, input_size, 4);
    const twins_traffic_marks::Blocks::Active marking(r.marked);
    r.put_base();
    r.lan.calls.clear();
    reset_knobs(r);
    lay(r, data, size);
    if (row.helper == Helper::course_diff) lay_course_positions(r, input, input_size, a, b);
    if (row.helper == Helper::react_6fe0 || row.helper == Helper::react_76e0)
        for (const u32 car : {a, b}) clear_corner_sides(r, car);
    const EdgePath path = row.helper == Helper::edge_hit ? lay_edge_path(r, input, input_size, b) : EdgePath{};
    if (row.helper == Helper::gear_speeds) lay_parameter_column(r, input, input_size, a, b);
    if (row.helper == Helper::longest || row.helper == Helper::separate) lay_group_records(r, input, input_size, a, ga);
    if (row.helper == Helper::separate) lay_group_records(r, input, input_size, b, gb);
    if (row.helper == Helper::side) lay_box_corners(r, input, input_size, a);
    if (input_size > kPokesAt) lay_pokes(r, input + kPokesAt, input_size - kPokesAt);
    const u32 box_a = a + kBox0;
    r.take(r.laid);
    const twins_traffic_marks::Shot& before = r.laid;
    const u32 before_gears = r.lan.memory.u32(kParameterColumn + 76 * 56);

    TranslatedRegisters regs;
    std::vector<u32> args;
    switch (row.helper) {
    case Helper::side: regs.esi = a, regs.ebx = Rig::kOut, args = {Rig::kOut + 4, Rig::kOut + 8}; break;
    case Helper::heading: regs.eax = a, args = {b, Rig::kOut, Rig::kOut + 4}; break;
    case Helper::longest: regs.eax = ga, regs.edi = Rig::kOut, args = {Rig::kOut + 16}; break;
    case Helper::separate: args = {a, b, ga, gb, ratio}; break;
    case Helper::boost:
    case Helper::replace: regs.esi = a; break;
    case Helper::exchange_7bf0: regs.eax = a, regs.edi = b; break;
    case Helper::exchange_8210: regs.esi = a, regs.edi = b; break;
    case Helper::impact_67a0: regs.esi = a, args = {row_of_sound}; break;
    case Helper::impact_65d0: regs.eax = b, regs.edi = a, args = {row_of_sound}; break;
    case Helper::boxes: regs.edi = a, regs.ebx = b, args = {ga, groups & 1u, (groups >> 1) & 1u}; break;
    case Helper::react_6fe0:
    case Helper::react_76e0: regs.eax = a, args = {b}; break;
    case Helper::hit_kind: args = {a, b}; break;
    // Both callers hand the step table's entry 0 (the native twin answers
    // that entry alone).
    case Helper::step_entry: regs.eax = 0; break;
    case Helper::closing: regs.eax = a, regs.ecx = b; break;
    case Helper::course_diff: args = {a + kCarProbe, b + kCarProbe}; break;
    case Helper::clear_work: args = {a, groups & 1u}; break;
    case Helper::gear_speeds: args = {a}; break;
    case Helper::edge_hit: {
        // The range and clamp flags: the box test's "p2 inside A's box".
        const PcRaceMemory& m = r.lan.memory;
        const bool inside = m.f32(box_a + kXMinOfBox) <= path.p2[0] && path.p2[0] <= m.f32(box_a + kXMaxOfBox) &&
                            m.f32(box_a + kZMinOfBox) <= path.p2[2] && path.p2[2] <= m.f32(box_a + kZMaxOfBox);
        regs.edi = kEdgePath, regs.esi = box_a;
        args = {kEdgeRecord, kEdgePath + 12, kEdgePath + 24, inside ? 1u : 0u, inside ? 1u : 0u};
        break;
    }
    }

    Outcome native, translated;
    u32 teax = 0, neax = 0;
    double tst0 = 0, nst0 = 0;
    const auto run_native = [&] {
        traffic_module::T& t = r.lan.t;
        switch (row.helper) {
        case Helper::side: t.side_4f6640(a, Rig::kOut, Rig::kOut + 4, Rig::kOut + 8); break;
        case Helper::heading: t.heading_4f6960(a, b, Rig::kOut, Rig::kOut + 4); break;
        case Helper::longest: neax = t.longest_4f6ac0(ga, Rig::kOut, Rig::kOut + 16); break;
        case Helper::separate: neax = t.separate_4f8490(a, b, ga, gb, std::bit_cast<float>(ratio)); break;
        case Helper::boost: t.boost_4f6820(a); break;
        case Helper::replace: t.replace_4f69f0(a); break;
        case Helper::exchange_7bf0: t.exchange_4f7bf0(a, b); break;
        case Helper::exchange_8210: t.exchange_4f8210(a, b); break;
        case Helper::impact_67a0: t.impact_se_4f67a0(a, row_of_sound); break;
        case Helper::impact_65d0: t.impact_se_4f65d0(b, a, row_of_sound); break;
        case Helper::boxes: neax = t.boxes_4f9000(ga, a, b, groups & 1u, (groups >> 1) & 1u); break;
        case Helper::react_6fe0: t.react_4f6fe0(a, b); break;
        case Helper::react_76e0: t.react_4f76e0(a, b); break;
        case Helper::hit_kind: neax = t.hit_kind_475f70(a, b); break;
        case Helper::step_entry: neax = t.base_4f65b0(); break;
        case Helper::closing: nst0 = t.closing_4f68f0(a, b).value; break;
        // The difference as the traffic module's callers reach it, through
        // the control-part dispatch.
        case Helper::course_diff: neax = traffic_control_part(r.lan.race, 0x46F990, a + kCarProbe, b + kCarProbe, 0); break;
        case Helper::clear_work: vehicle_clear_4874f0(r.lan.memory.bytes(a, 4336), (groups & 1u) != 0); break;
        case Helper::gear_speeds:
            if (!vehicle_gear_thresholds_487570(r.lan.memory.bytes(a, 4336),
                                                r.lan.memory.bytes(r.lan.memory.u32(a + kColumnWord), 9808)))
                throw std::runtime_error("487570 gear count above 6");
            break;
        case Helper::edge_hit: {
            float prev[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, path.p1[0], path.p1[1], path.p1[2], 1};
            float cur[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, path.p2[0], path.p2[1], path.p2[2], 1};
            t.edge_hit_4f86c0(kEdgeRecord, prev, cur, {0.0f, 0.0f, 0.0f}, {path.dir[0], path.dir[1], path.dir[2]},
                              box_a);
            break;
        }
        }
    };
    run_both(
        r, before,
        [&] {
            if (row.answer == 's')
                tst0 = st0_of(r, row.x86, regs);
            else
                teax = translated_call_list(r.lan.memory, r.service, r.module, row.x86, regs, args);
            if (row.helper == Helper::edge_hit) {
                // What the box test writes next into the corner record: the
                // corner's current point and its hit flag, by the edge found.
                PcRaceMemory& m = r.lan.memory;
                const bool hit = m.u32(kEdgeRecord + 8) != 0xFFFFFFFFu;
                if (hit)
                    for (u32 o = 0; o < 12; o += 4) m.put32(kEdgeRecord + 40 + o, m.u32(kEdgePath + 12 + o));
                m.put32(kEdgeRecord + 4, hit ? 1 : 0);
            }
        },
        run_native, native, translated);
    char what[64];
    std::snprintf(what, sizeof what, "0x%X %s", row.x86, "refusal");
    if (row.helper == Helper::gear_speeds &&
        velora::test_support::traffic_rulings::gear_count_past_tables(before_gears)) {
        if (!native.refused || translated.refused) report(native, translated, what, r);
        return 0;
    }
    if (native.refused != translated.refused) report(native, translated, what, r);
    if (native.refused) return 0;
    std::snprintf(what, sizeof what, "0x%X %s", row.x86, "calls out");
    if (!same_calls(native.calls, translated.calls)) report(native, translated, what, r);
    std::snprintf(what, sizeof what, "0x%X eax %x and %x", row.x86, neax, teax);
    if (row.answer == 'e' && neax != teax) report(native, translated, what, r);
    std::snprintf(what, sizeof what, "0x%X st0 %.17g and %.17g", row.x86, nst0, tst0);
    if (row.answer == 's' && !same_value(nst0, tst0)) report(native, translated, what, r);
    // Words that differ only where both hold a NaN are kept (the ruling
    // the library rows pass too).
    std::snprintf(what, sizeof what, "0x%X %s", row.x86, "guest bytes");
    for (std::size_t i = 0; i < native.bytes->count(); ++i)
        if (!r.marked.same_or(*native.bytes, *translated.bytes, i, velora::test_support::traffic_rulings::nan_words_only))
            report(native, translated, what, r);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t input_size) {
    velora::fuzz::twins_fresh_fill();
    (void)kTwinPairsReached;
    if (input_size == 0) return 0;
    if (input[0] == 0xFA) return twins_traffic_lan_cars::lan_input(input, input_size);
    if (input[0] == 0xFB) return twins_traffic_lan_start::start_input(input, input_size);
    if (input[0] >= kRouterPick) return twins_traffic_router::router_input(input, input_size, kRouterPick);
    if (input[0] >= kEntryPick) return entry_input(input, input_size);
    static Rig r;
    if (input[0] >= kContactPick) return contact_input(r, input, input_size);
    if (input[0] >= kCarsPick) return twins_traffic_cars::cars_input(input, input_size, kCarsPick);
    if (input[0] != 0) return library_input(input, input_size);
    const u8* data = input + 1;
    const std::size_t size = input_size - 1;
    const twins_traffic_marks::Blocks::Active marking(r.marked);
    r.put_base();
    r.lan.calls.clear();
    reset_knobs(r);
    lay(r, data, size);
    if (size > kPokesAt - 8) lay_pokes(r, data + (kPokesAt - 8), size - (kPokesAt - 8));
    r.take(r.laid);
    const twins_traffic_marks::Shot& before = r.laid;

    Outcome native, translated;
    run_both(
        r, before, [&] { translated_call_list(r.lan.memory, r.service, r.module, 0x4F9EA0, {}, {}); },
        [&] {
            u32 result = 0;
            traffic_network_call(r.lan.race, 0x4F9EA0, 0, nullptr, 0, result);
        },
        native, translated);

    if (native.refused != translated.refused) report(native, translated, "0x4F9EA0 refusal", r);
    if (native.refused) return 0;  // both refused: a refusal writes nothing either way
    if (!same_calls(native.calls, translated.calls)) report(native, translated, "0x4F9EA0 calls out", r);
    if (!r.marked.same(*native.bytes, *translated.bytes)) report(native, translated, "0x4F9EA0 guest bytes", r);
    return 0;
}
