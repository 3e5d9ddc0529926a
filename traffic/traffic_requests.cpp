// The request manager (the object at guest 0x7F9460 that loads and starts
// the stage scripts of a course) inside the traffic module: its map, its
// entry for one request routine and its event callbacks.
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"
#include "install/embedded_exe_ranges.h"
#include "install/exe_packs.h"
#include "race/race_hud_draws.h"
#include "race/race_traffic.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/native_runtime_context.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "translated/bulk/bulk_set.h"

namespace velora::platform {

namespace {

using traffic_module::Run;
using traffic_module::TrafficUnported;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace rq = traffic_module::rec::requests;

// The request address is caught in request() before any set is consulted. The routine address
// labels the errors of the load, and the start address is run with the manager block in ecx.
constexpr u32 kScriptRequest = 0x46C240;
constexpr u32 kScriptRoutine = 0x4829D0;
constexpr u32 kScriptStart = 0x482820;
// Of the game's 80-byte path, \Scripts\bin\, .bin and the NUL take 18.
constexpr u32 kLongestScriptName = 62;

// A request address and the routine run in its place when the active translated set does not hold
// the request itself.
struct Substitute {
    u32 request, routine;
};
constexpr Substitute kSubstitutes[] = {
    {0x46C200, 0x482140}, {0x46C210, 0x481810}, {0x46C220, 0x481A40}, {0x46C230, 0x482CF0}, {0x46C240, 0x4829D0},
    {0x46C250, 0x481BC0}, {0x46C260, 0x481490}, {0x46C270, 0x481500}, {0x46C2B0, 0x481640}, {0x46C2C0, 0x482AF0},
    {0x46C380, 0x481650}, {0x46C4C0, 0x481540}, {0x46C4D0, 0x481590}, {0x46C440, 0x481760},
};

// A guest range backed by host bytes that native_race_requests_map allocates once, zeroed, and
// maps on every call.
struct Table {
    u32 address, length;
};
constexpr Table kTables[] = {{0x64F000, 256}, {0x84D900, 128}, {0x850B80, 32}, {0x854D00, 64},
                             {0x856940, 16},  {0x8572A0, 40},  {0x85B340, 384}};

// A string of the game's data: from the map where it is lent, else from the
// installed image; at most 255 characters.
std::string image_string(const PcRaceMemory& m, u32 address) {
    // Only the first byte decides between the two sources.
    if (m.find(address, 1) != nullptr) return guest_string(m, address);
    std::string s;
    for (u32 i = 0; i < 256; ++i) {
        // The range is looked up for each byte, so a string may cross from one image range into
        // the next. The NUL has to come by index 255; 256 nonzero bytes end in the throw below.
        const EmbeddedExeRange* r = image_range_covering(address + i, 1);
        if (r == nullptr) throw TrafficUnported(kScriptRoutine, "stage script name outside the image");
        const char c = static_cast<char>(r->bytes[address + i - r->address]);
        if (c == 0) return s;
        s += c;
    }
    throw TrafficUnported(kScriptRoutine, "stage script name too long");
}

// The references one request needs, built inside the frame callback. It keeps no state of its own:
// what has to outlast the call goes into guest memory.
struct Requests {
    NativeRuntimeContext& context;
    NativeRaceTraffic& traffic;
    Run& run;
    PcRaceContext& race;
    driving::PcMatrixStack& stack;

    // An attached request set replaces the bulk set entirely; a routine missing from it is not
    // looked up in the bulk set. translated() makes the same choice, so the two must change
    // together.
    bool holds(u32 x86) const {
        if (traffic.request_set != nullptr) return translated_find(traffic.request_set->functions, x86) != nullptr;
        return bulk_translated(x86);
    }

    u32 translated(const PcRaceCall& call) {
        if (traffic.request_set != nullptr)
            return translated_call_list(race.memory, race.service, *traffic.request_set, call.address,
                                        {call.eax, call.ecx}, std::span<const u32>(call.args, call.count));
        return bulk_call(race.memory, race.service, call, &stack, &context.frontend.random_seed, nullptr);
    }

    // Finds the course id through the course state's selector and token, leaving both selector and
    // id in the manager block.
    u32 course_from_descriptors() {
        PcRaceMemory& m = race.memory;
        const driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
        // 15 sends the choice to the second copy, whether the first copy is not loaded or itself
        // holds 15. Selector and token are then both taken from that copy, so they stay a pair.
        u32 selector = course.loaded != 0 ? driving::Bytes::load32(course.first_copy + 4) : 15;
        u32 token;
        if (selector == 15) {
            selector = driving::Bytes::load32(course.second_copy + 4);
            token = driving::Bytes::load32(course.second_copy + 20);
        } else {
            token = driving::Bytes::load32(course.first_copy + 20);
        }
        m.put32(rq::kSelector, selector);
        const CourseAssetPack* pack = context.game_mode.course_pack;
        if (pack == nullptr) run.missing(kScriptRoutine, "no course descriptors");
        const driving::PcCourseDescriptorTables44d720 tables = driving::course_descriptor_tables_r078(pack->descriptors);
        for (std::uint64_t i = 0; i < tables.count; ++i) {
            const driving::PcCourseDescriptor44d720& d = tables.entries[i];
            // A matching entry without an image, or with fewer than the four bytes read below, is
            // passed over and the search goes on; the first usable match wins.
            if (d.id == token && d.image != nullptr && d.length > 3) {
                const u32 id = driving::Bytes::load32(d.image);
                m.put32(rq::kCourseId, id);
                return id;
            }
        }
        run.missing(kScriptRoutine, "stage descriptor token not in the course tables");
    }

    // Loads and starts one stage script. Returns 0 only when the loader returns 0; a load state
    // above 2 returns 1 without loading anything.
    u32 script_request() {
        PcRaceMemory& m = race.memory;
        // The compare is signed: a state of 0xFFFFFFFF counts as -1 and lets the load go on.
        if (static_cast<std::int32_t>(m.u32(rq::kLoadState)) > 2) return 1;
        u32 course;
        const u32 pending = m.u32(rq::kPendingKey);
        // 0xFFFFFFFF marks no pending key. With a key, the course id is read after the nested
        // call, so it is the value that stands once that call has run.
        if (pending != 0xFFFFFFFF) {
            m.put32(rq::kSelector, pending);
            m.put32(rq::kPendingLevel, run.nested(0x44C940, {pending}) - 1);
            course = m.u32(rq::kCourseId);
        } else {
            course = course_from_descriptors();
        }
        // Ids 0 to 65 are valid. The check must precede the name read, which indexes the address
        // table with the id.
        if (course >= rq::kCourseIds) run.missing(kScriptRoutine, "course id outside the 64EF38 script names");
        // The game formats the path into 80 bytes of its frame, as the
        // translation does: a name that would not fit there is refused, and
        // so is a 16th load, both before the loader runs, so no script stays
        // loaded with nothing listed.
        const std::string name = image_string(m, m.u32(rq::kScriptNames + 4 * course));
        // With 62 characters the path takes 13 + 62 + 4 + 1 = 80 bytes, exactly the game's buffer.
        if (name.size() > kLongestScriptName) run.missing(kScriptRoutine, "stage script name too long");
        const u32 n = m.u32(rq::kStartCount);
        // The history (its entry 0 at kStarted - 4) holds 15 entries; the
        // translation refuses a 16th load without a restart in the same words.
        constexpr u32 kHistoryEntries = 15;
        // Load n goes to history entry n + 1. A count of 0xFFFFFFFF wraps to 0 and fills entry 0;
        // 13 fills entry 14, the last. A count of 14 would write at 0x7F9564 + 56 = 0x7F959C,
        // which is kSelector.
        if (n + 1 >= kHistoryEntries) run.missing(kScriptRoutine, "the stage script history holds 15 loads");
        guest_put_string(m, rq::kPathBlock, "\\Scripts\\bin\\" + name + ".bin");
        // On failure the pending key, the count and the history are still untouched, so the next
        // request tries the same key again.
        if (run.nested(0x4F12A0, {rq::kPathBlock, rq::kLoadData, 1, 1}) == 0) return 0;
        m.put32(rq::kPendingKey, 0xFFFFFFFF);
        m.put32(rq::kStartCount, n + 1);
        // Uses the count from before the increment; with 0xFFFFFFFF the address wraps to kStarted
        // - 4.
        m.put32(rq::kStarted + 4 * n, course);
        if (m.u32(rq::kCopyFlag) != 0) m.put32(rq::kCopyTarget, m.u32(rq::kCopySource));
        if (traffic.request_set != nullptr && holds(kScriptStart)) {
            PcRaceCall start;
            start.address = kScriptStart;
            start.ecx = rq::kBlock;
            translated(start);
        } else {
            // Through the router: the bulk set when it holds the routine, else
            // the router's refusal.
            run.nested(kScriptStart, {}, rq::kBlock);
        }
        // The count is read again because the start routine has run since it was stored. Taking
        // one off lets the next load overwrite this history entry.
        if (m.u32(rq::kTakeBack) != 0) m.put32(rq::kStartCount, m.u32(rq::kStartCount) - 1);
        return 1;
    }

    // Runs one manager entry: the script request natively, a held address as it is, otherwise its
    // substitute with the manager block in ecx.
    u32 request(u32 x86, const u32* args, std::size_t count) {
        if (count > 12) throw std::out_of_range("array::at");
        if (x86 == kScriptRequest) return script_request();
        PcRaceCall call;
        call.address = x86;
        call.count = static_cast<u32>(count);
        for (std::size_t i = 0; i < count; ++i) call.args[i] = args[i];
        if (!holds(x86)) {
            for (const Substitute& s : kSubstitutes) {
                if (s.request != x86) continue;
                call.address = s.routine;
                call.ecx = rq::kBlock;
            }
        }
        // This entry becomes a call with a single zero argument; the arguments the caller passed
        // are dropped.
        if (call.address == 0x46C1F0 && !holds(0x46C1F0)) {
            call.address = 0x481250;
            call.ecx = rq::kBlock;
            call.count = 1;
            call.args[0] = 0;
        }
        // Tests the final address, since a substitute may be absent from the set too. The error
        // names the address first asked for.
        if (!holds(call.address)) throw TrafficUnported(x86, "request manager entry neither native nor translated");
        return translated(call);
    }
};

}  // namespace VLR_UNITY_ID
}  // namespace

void native_race_requests_map(NativeRuntimeContext& context, NativeRaceTraffic& t, PcRaceMemory& memory) {
    using namespace VLR_UNITY_ID;
    // The word is refreshed on each map, at offset 0x60 of the block; the rest of the block keeps
    // its contents.
    driving::Bytes::store32(t.request_block.data() + (rq::kNetwork - rq::kBlock), guest_word(context.start.g_7f94c0));
    memory.map(rq::kBlock, t.request_block.data(), t.request_block.size());
    traffic_module::ensure_request_heap(t).map(memory);
    if (t.request_path.size() != rq::kPathBytes) t.request_path.assign(rq::kPathBytes, 0);
    memory.map(rq::kPathBlock, t.request_path.data(), t.request_path.size());
    // Filled on the first map only, so what the routines write into the tables survives later
    // maps.
    if (t.request_tables.empty()) {
        for (const Table& table : kTables) {
            NativeRaceTraffic::RequestTable made;
            made.address = table.address;
            made.bytes.assign(table.length, 0);
            // The script name table has 66 addresses from 0x64EF38, and 0x64EF38 + 4 * 50 =
            // 0x64F000, so entries 50 to 65 lie in this range. Left zeroed, those courses would
            // have no name address.
            if (table.address == 0x64F000)
                if (const EmbeddedExeRange* r = image_range_covering(table.address, table.length))
                    std::memcpy(made.bytes.data(), r->bytes + (table.address - r->address), table.length);
            t.request_tables.push_back(std::move(made));
        }
    }
    for (NativeRaceTraffic::RequestTable& table : t.request_tables)
        memory.map(table.address, table.bytes.data(), table.bytes.size());
    // The voice requests go to the HUD's queue (0x45BD30's row); the
    // translated latch that drops the waiting ones reads the same queue.
    native_race_hud_map_voice(context, memory);
}

namespace {
namespace VLR_UNITY_ID {

// A request manager routine run in the traffic module's frame; `draws`, when
// given, receives the draw leaves of a display.
bool requests_run(NativeRuntimeContext& context, driving::PcMatrixStack& stack, u32 x86, const u32* args,
                  std::size_t count, u32& result, std::vector<PcVehicleDrawCall>* draws) {
    // Cleared first, so a skipped or failed run leaves 0 for the caller.
    result = 0;
    NativeRaceTraffic& t = native_race_traffic(context);
    // Once latched, further calls are only counted and nothing of the manager runs.
    if (t.traffic.latched) {
        ++t.skipped;
        return false;
    }
    Run run;
    run.context = &context;
    run.traffic = &t;
    run.matrices = &stack;
    u32 value = 0;
    const bool ok = traffic_module::run_in_frame(context, t, stack, t.traffic, 0x47EC00, run, draws, [] {},
                                                 [&](PcRaceContext& race) {
                                                     // The value goes through a local and reaches the
                                                     // caller only if the whole frame succeeds.
                                                     Requests r{context, t, run, race, stack};
                                                     value = r.request(x86, args, count);
                                                 });
    if (!ok) {
        std::fprintf(stderr, "race traffic latched: %s\n", t.traffic.text.c_str());
        return false;
    }
    result = value;
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool native_race_requests_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, u32 x86,
                               const u32* args, std::size_t count, u32& result) {
    using namespace VLR_UNITY_ID;
    return requests_run(context, stack, x86, args, count, result, nullptr);
}

// Returns true when the callback belongs to the manager, even if its run failed or was skipped,
// and false for other callbacks.
bool native_race_requests_event(NativeRuntimeContext& context, u32 callback, u32 work,
                                driving::PcMatrixStack& stack, PcSceneRenderer* renderer) {
    using namespace VLR_UNITY_ID;
    switch (callback) {
    case 0x46C210: {
        NativeRaceTraffic& t = native_race_traffic(context);
        // The list keeps its capacity from frame to frame.
        std::vector<PcVehicleDrawCall>& draws = t.request_draws;
        draws.clear();
        u32 result = 0;
        // Without a renderer the routine still runs and only the drawing is left out. After a
        // failed run the list, perhaps half filled, is not drawn.
        if (!requests_run(context, stack, callback, &work, 1, result, &draws) || renderer == nullptr) return true;
        try {
            native_race_draw_list_execute(context, *renderer, draws);
        } catch (const std::exception& e) {
            // A drawing fault does not latch the traffic. Each one is counted, but only the first
            // is printed.
            if (t.draw_faults++ == 0) std::fprintf(stderr, "request draw list: %s\n", e.what());
        }
        return true;
    }
    case 0x46C1F0:
    case 0x46C200:
    case 0x46C230: {
        u32 result = 0;
        native_race_requests_call(context, stack, callback, &work, 1, result);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace velora::platform

namespace velora::platform::traffic_module {

// Creates the heap on first use and returns the same one afterwards. It stops 256 bytes short of
// the range, at 0xD7FFF00, because the path block is mapped there.
GuestHeap& ensure_request_heap(NativeRaceTraffic& traffic) {
    using namespace VLR_UNITY_ID;
    if (!traffic.request_heap) traffic.request_heap = std::make_unique<GuestHeap>(rq::kHeap, rq::kHeapRange - rq::kPathBytes);
    return *traffic.request_heap;
}

}  // namespace velora::platform::traffic_module
