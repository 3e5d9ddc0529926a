// The race end's runner: the guest map of one run, its call service with
// the fallbacks behind the call hook, the fault latch, the event work heap
// and the camera override's copy in and back.
#include "race_end/race_end_runner.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bridge/bytes.h"
#include "bridge/fresh_blocks.h"
#include "bridge/translated_crt.h"
#include "install/embedded_exe_ranges.h"
#include "network/network_map_shared.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/race_end_hook.h"
#include "race_end/race_end_local.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "translated/bulk/bulk_set.h"

namespace velora::platform {
namespace {

using race_end_local::hex;

using u32 = std::uint32_t;
using u8 = std::uint8_t;

// The camera override record's fields as {offset, width}; the bytes between
// them are padding, which the guest reads as zero and the context's copy
// never receives.
constexpr std::pair<u32, u32> kCameraFields[] = {{0, 4},  {4, 2},  {8, 4},  {12, 2}, {16, 4}, {20, 1},
                                                 {24, 4}, {28, 2}, {32, 4}, {36, 4}, {40, 4}, {44, 4}};

// Rounds up to whole 4096-byte pages, with at least one page for a zero length: 0 and 4096 both
// give 4096, 4097 gives 8192. The sum is made in 64 bits, so a length near the top of the 32-bit
// range does not wrap to a small block.
std::uint64_t page_round(u32 length) {
    const std::uint64_t pages = (std::uint64_t{length} + 4095) / 4096;
    return (pages == 0 ? 1 : pages) * 4096;
}

// The default fallbacks: the race manager, the guest C runtime on the
// traffic runtime's heap, the bulk translation set.
bool manager_default(NativeRuntimeContext& context, const PcRaceCall& call, u32& out) {
    return native_race_manager_call(context, call.address, call.args, call.count, out, false) != 0;
}
// Without a request heap the call is reported as not taken and the C runtime is not asked.
bool crt_default(NativeRuntimeContext& context, PcRaceMemory& memory, const PcRaceCall& call, u32& out) {
    NativeRaceTraffic& traffic = native_race_traffic(context);
    return traffic.request_heap && translated_crt_call(memory, *traffic.request_heap, call, out);
}
bool bulk_has_default(u32 x86) { return bulk_translated(x86); }
u32 bulk_run_default(PcRaceMemory& memory, const PcCallService& service, const PcRaceCall& call,
                     driving::PcMatrixStack* stack, u32* seed, const TranslatedModule* next) {
    return bulk_call(memory, service, call, stack, seed, next);
}

}  // namespace

// One table serves the whole process and is handed out by mutable reference, so an entry replaced
// by a caller holds for later runs too.
RaceEndFallbacks& race_end_fallbacks() {
    static RaceEndFallbacks fallbacks{&manager_default, &crt_default, &bulk_has_default, &bulk_run_default};
    return fallbacks;
}

namespace {

void map_word(PcRaceMemory& m, u32 guest, u8* word) { m.map(guest, word, 4); }

// The run's map (steps 3 and 4).
struct RunWords {
    // The map holds pointers to these bytes, so they must outlive its use in the run. Members
    // without an initialiser are unset until build_map stores them, and event_flags is filled only
    // in the branches that map it. Guest writes to the copies end with the run, except for the
    // camera's fields, which race_end_run copies back.
    u8 variant[4];
    u8 w8a8cdc[4];
    u8 w84bd00[4] = {};
    u8 w799d18[4];
    u8 w799c28[4];
    u8 t655b5c[48];
    u8 camera[48] = {};
    u8 w79f574[4];
    u8 w78026c[4];
    u8 w63960c[4];
    std::array<u8, 410> event_flags;
    std::array<u8, 592> race_mode_block = {};
};

// Fills an empty map for one run. Most regions are host pointers into the context or `end`, so a
// guest write there changes the live state at once. Values copied into RunWords are snapshots
// taken here and do not follow later changes in the context.
void build_map(NativeRuntimeContext& c, NativeRaceEnd& end, PcRaceMemory& m, RunWords& w,
               const RaceEndRunOptions& options) {
    using driving::Bytes;
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)
        if (r.bytes != nullptr) m.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    NativeRaceTraffic& traffic = native_race_traffic(c);
    native_race_requests_map(c, traffic, m);
    // The area's regions keep their own access: what was read-only there stays read-only here.
    if (c.race_area) {
        for (const PcRaceMemory::Region& r : native_race_area_memory(c).regions()) {
            if (r.writable)
                m.map(r.base, r.host, static_cast<std::size_t>(r.length));
            else
                m.map_const(r.base, r.host, static_cast<std::size_t>(r.length));
        }
    }
    goal_camera_map_tables(m);
    end.map(m);
    m.map(0x68479C, end.logo_68479c.data(), end.logo_68479c.size());
    m.map(0x842100, end.logo_842100.data(), end.logo_842100.size());
    m.map(0x956BB4, end.logo_956bb4.data(), end.logo_956bb4.size());
    race_end_map_tables(m);
    // Each run starts from an empty map, so event work allocated by earlier or outer runs has to
    // be mapped again or its guest addresses would lead nowhere.
    for (auto& [address, block] : end.allocations) m.map(address, block.data(), block.size());
    const u32 variant = c.frontend.event.race_variant;
    Bytes::store32(w.variant, variant);
    map_word(m, 0x780258, w.variant);
    m.map(0x78024C, reinterpret_cast<u8*>(&end.game.selection), 4);
    std::memcpy(w.w8a8cdc, c.frontend.g_8a8cdc.data(), 4);
    map_word(m, 0x8A8CDC, w.w8a8cdc);
    m.map(0x8367F4, c.race.g_8367f4.data(), 4);
    m.map(0x8367C0, c.start.g_8367c0.data(), c.start.g_8367c0.size());
    m.map(0x67F614, c.start.g_67f614.data(), 4);
    // The race HUD lends its word here when it keeps one; else a zero word.
    u8* hud_word = native_race_hud_end_word(c);
    m.map(0x84BD00, hud_word != nullptr ? hud_word : w.w84bd00, 4);
    // The guest finds this block through a pointer: the word at 0x799D18 holds 0x7804B0, the
    // address mapped next. The words at 0x799C28, 0x79F574 and 0x63960C are likewise given fixed
    // guest addresses.
    Bytes::store32(w.w799d18, 0x7804B0);
    map_word(m, 0x799D18, w.w799d18);
    m.map(0x7804B0, c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    m.map(0x7C23E0, c.frontend.profiles.active.data(), c.frontend.profiles.active.size());
    m.map(0x7B17F8, c.frontend.profiles.common.data(), c.frontend.profiles.common.size());
    m.map(0x5EF00000, end.text_buffer.data(), end.text_buffer.size());
    // The base equals kRaceEndMilesBase, so addresses made by race_end_miles_records resolve
    // inside this region.
    if (end.miles_file_open) m.map_const(0x5D000000, end.miles_file.data(), end.miles_file.size());
    m.map(0x84DEF8, c.race.g_84def8.data(), c.race.g_84def8.size());
    m.map(0x79FB4C, &c.events.slots[4].flags, 1);
    Bytes::store32(w.w799c28, 0x780440);
    m.map_const(0x799C28, w.w799c28, 4);
    m.map(0x7D26A8, c.frontend.g_7d26a8.data(), c.frontend.g_7d26a8.size());
    m.map(0x83037C, reinterpret_cast<u8*>(&end.result_words[0]), 4);
    m.map(0x830364, c.frontend.g_830364.data(), 1);
    m.map(0x830374, c.frontend.g_830374.data(), 1);
    m.map(0x83036D, c.start.g_83036d.data(), 1);
    m.map(0x83036C, c.race.g_83036c.data(), 1);
    m.map(0x655B59, c.start.g_655b59.data(), 1);
    // Twelve words counting from 1: i = 0 puts 1 at 0x655B5C and i = 11 puts 12 at 0x655B88.
    for (u32 i = 0; i < 12; ++i) Bytes::store32(w.t655b5c + 4 * i, i + 1);
    m.map_const(0x655B5C, w.t655b5c, sizeof w.t655b5c);
    if (variant == 4) {
        native_network_map_shared(c, m);
        // Gathers one flag byte from each slot into the contiguous table the guest indexes. It is
        // a read-only snapshot. Index 4 lies at 0x79FB48 + 4 = 0x79FB4C, the address that is also
        // mapped to the live flags of slot 4.
        for (u32 i = 0; i < 410; ++i) w.event_flags[i] = c.events.slots[i].flags;
        m.map_const(0x79FB48, w.event_flags.data(), w.event_flags.size());
        m.map(0x79FB4C, &c.events.slots[4].flags, 1);
        // The shared network map may already cover these addresses, so each block is added only
        // where nothing is found.
        if (m.find(0x7DE418, 1) == nullptr)
            m.map(0x7DE418, c.race.car_world.car_block_7de418.data(), c.race.car_world.car_block_7de418.size());
        if (m.find(0x7DD138, 1) == nullptr) m.map(0x7DD138, c.race.g_7dd138.data(), 1);
        if (m.find(0x7F1938, 1) == nullptr) m.map(0x7F1938, c.race.g_7f1938.data(), 4);
    }
    m.map(0x6840EC, c.race.g_6840ec.data(), 4);
    m.map(0x6840F0, c.race.g_6840f0.data(), 4);
    m.map(0x6840F4, c.race.g_6840f4.data(), 4);
    m.map(0x7D6764, c.race.g_7d6764.data(), 4);
    // Step 6: the camera override's fields; its padding reads as zero.
    const std::array<u8, 48>& camera = c.mission_events.camera_override.bytes;
    // Copied field by field to leave the padding at zero: the entry {4, 2} brings bytes 4 and 5
    // over, while bytes 6 and 7 keep the initial zero of w.camera.
    for (const auto& [offset, width] : kCameraFields) std::memcpy(w.camera + offset, camera.data() + offset, width);
    m.map(0x82E7C0, w.camera, sizeof w.camera);
    m.map(0x82E7F0, c.frontend.g_82e7f0.data(), c.frontend.g_82e7f0.size());
    Bytes::store32(w.w79f574, 0x79FE10);
    map_word(m, 0x79F574, w.w79f574);
    m.map(0x79FE10, c.frontend.g_79fe10.data(), c.frontend.g_79fe10.size());
    // A copy of the mode at the start of the run; a mode change made during the run does not show
    // in this word.
    Bytes::store32(w.w78026c, c.mode.current);
    m.map_const(0x78026C, w.w78026c, 4);
    Bytes::store32(w.w63960c, 0x7D3A90);
    m.map_const(0x63960C, w.w63960c, 4);
    // The GAD words and the HUD bytes the result displays read: the HUD's.
    native_race_hud_map_end_blocks(c, m);
    // The racer table whose records 0x476710 hands out.
    if (!c.mission_events.racer_setup.table28.empty())
        m.map_const(0x5C000000, c.mission_events.racer_setup.table28.data(), c.mission_events.racer_setup.table28.size());
    if (!c.races.relocated.empty()) m.map_const(0x30000000, c.races.relocated.data(), c.races.relocated.size());
    native_race_attack_map(c, m);
    m.map(0x5E000000, c.frontend.object_arena.data(), c.frontend.object_arena.size());
    if (options.word_83670c != nullptr) m.map(0x83670C, reinterpret_cast<u8*>(options.word_83670c), 4);
    if (options.race_mode_block && (c.start.owned.byte_45a920 & 1) == 0)
        m.map(0x7DF100, w.race_mode_block.data(), w.race_mode_block.size());
    if (options.lan_group_block && !options.race_mode_block) {
        bool apart = true;
        // Probes the 592 bytes from 0x7DF100 up to, but not including, 0x7DF350. A single byte
        // already mapped leaves the whole block out, so it is never laid partly over another
        // region.
        for (u32 a = 0x7DF100; a < 0x7DF100 + w.race_mode_block.size() && apart; ++a) apart = m.find(a, 1) == nullptr;
        if (apart) m.map(0x7DF100, w.race_mode_block.data(), w.race_mode_block.size());
    }
    // The race-mode callbacks read slot 2's event flags outside LAN races too.
    if (options.race_mode_block && variant != 4) {
        // The same snapshot as in the variant 4 branch, which the condition excludes because it
        // has already mapped the table.
        for (u32 i = 0; i < 410; ++i) w.event_flags[i] = c.events.slots[i].flags;
        m.map_const(0x79FB48, w.event_flags.data(), w.event_flags.size());
        m.map(0x79FB4C, &c.events.slots[4].flags, 1);
    }
}

}  // namespace

// Rethrows the stored exception to sort it by type. Handlers are tried in order, so std::exception
// stays behind the specific kinds: placed earlier, it would take any of them derived from it and
// lose the address they carry. Kinds without an address report `other`. For anything else the
// answer is false, with `address` and `text` untouched.
bool race_end_fault(std::exception_ptr fault, u32& address, std::string& text, u32 other) {
    try {
        std::rethrow_exception(fault);
    } catch (const EndUnported& e) {
        address = e.address;
        text = e.what();
    } catch (const PcRaceEndUndefined& e) {
        address = e.address;
        text = "PC reads an uninitialised stack slot at " + hex(e.address);
    } catch (const PcRaceEndUnreachable& e) {
        address = e.address;
        text = "PC path no PC code reaches, taken at " + hex(e.address);
    } catch (const PcRaceUnmapped& e) {
        address = e.address;
        text = std::string("race end: unmapped PC address: ") + e.what();
    } catch (const std::exception& e) {
        address = other;
        text = e.what();
    } catch (...) {
        return false;
    }
    return true;
}

// The first fault is the one kept: later ones neither replace its address and text nor print
// again.
void race_end_latch(NativeRaceEnd& end, u32 address, const std::string& text) {
    if (end.fault_latched) return;
    end.fault_latched = true;
    end.fault_address = address;
    end.fault_text = text;
    std::fprintf(stderr, "race end latched: %s\n", text.c_str());
}

// ---- Event work -------------------------------------------------------------------

u32 race_end_allocate(NativeRaceEnd& end, PcRaceMemory* memory, u32 length) {
    // Addresses are handed out upwards from next_allocation until the ceiling, and only then are
    // released gaps searched. A result of 0 means that no space was found, and no block is made.
    const std::uint64_t size = page_round(length);
    u32 address = 0;
    if (std::uint64_t{end.next_allocation} + size <= kRaceEndHeapCeiling) {
        address = end.next_allocation;
        end.next_allocation = static_cast<u32>(address + size);
    } else {
        // At the ceiling: the lowest gap of earlier runs that fits.
        for (auto it = end.free_gaps.begin(); it != end.free_gaps.end(); ++it) {
            if (it->second < size) continue;
            address = it->first;
            // The unused tail goes back as a gap of its own: 8192 bytes taken from a gap of 12288
            // leave 4096 at address + 8192. The iterator is erased first, so its values are read
            // before that.
            const u32 rest = static_cast<u32>(it->second - size);
            end.free_gaps.erase(it);
            if (rest != 0) end.free_gaps[static_cast<u32>(address + size)] = rest;
            break;
        }
        if (address == 0) return 0;
    }
    std::vector<u8>& block = end.allocations[address];
    // The block is zero-filled and as long as its rounded size, which race_end_release later reads
    // back as the size of the gap.
    block.assign(static_cast<std::size_t>(size), 0);
    // Only the given map learns of the block here. With no map, or for a run started later,
    // build_map picks it up from end.allocations.
    if (memory != nullptr) memory->map(address, block.data(), block.size());
    return address;
}

// An address that is not a live allocation is ignored, which covers 0 and a second release of the
// same block.
void race_end_release(NativeRaceEnd& end, u32 address) {
    const auto it = end.allocations.find(address);
    if (it == end.allocations.end()) return;
    // Read before the move below, which leaves the stored vector empty.
    const u32 size = static_cast<u32>(it->second.size());
    if (end.depth > 0) {
        // The running map still points at the block: it lives until the run ends.
        end.released_in_run.push_back(std::move(it->second));
        // The address range waits as well. If it became a free gap now, a new block could receive
        // an address that the running map still ties to the old bytes.
        end.released_gaps.emplace_back(address, size);
    } else {
        end.free_gaps[address] = size;
    }
    end.allocations.erase(it);
    if (end.depth == 0) race_end_settle_releases(end);
}

// Must run only at depth 0, as both callers ensure: it frees the buffers of blocks released during
// runs, and a live map could still point at them.
void race_end_settle_releases(NativeRaceEnd& end) {
    for (const auto& [address, size] : end.released_gaps) end.free_gaps[address] = size;
    end.released_gaps.clear();
    end.released_in_run.clear();
    end.kept_in_run.clear();
    // Neighbouring gaps become one.
    for (auto it = end.free_gaps.begin(); it != end.free_gaps.end();) {
        const auto next = std::next(it);
        // A gap at 0x1000 of 0x1000 bytes touches one at 0x2000, and the two become 0x1000 with
        // 0x2000 bytes. The iterator stays on the grown gap, so a third neighbour is joined in the
        // next pass.
        if (next != end.free_gaps.end() && std::uint64_t{it->first} + it->second == next->first) {
            it->second += next->second;
            end.free_gaps.erase(next);
        } else {
            it = next;
        }
    }
}

// ---- The runner's services ----------------------------------------------------------

void race_end_pause_store(NativeRuntimeContext& context, u32 x86, u32 value) {
    // Stores the low byte of the value for this one routine; a call for any other address does
    // nothing.
    if (x86 == 0x43F9D0) context.frontend.event.pause_byte = static_cast<u8>(value);
}

driving::PcEventPauseServices race_end_pause_services(NativeRuntimeContext& context) {
    driving::PcEventPauseServices services;
    // The lambda captures nothing and reaches the context through this pointer, so the context
    // must outlive the returned services.
    services.user = &context;
    services.call = [](void* user, u32 x86, u32 value) {
        race_end_pause_store(*static_cast<NativeRuntimeContext*>(user), x86, value);
    };
    return services;
}

driving::PcEventWorkServices race_end_work_services(RaceEndWorkUser& user) {
    driving::PcEventWorkServices services;
    // `user` is kept by address and must outlive the services. Its `memory` is read at each
    // allocation, so a new block enters the map that the user names at that moment.
    services.user = &user;
    services.allocate = [](void* u, u32 length) {
        RaceEndWorkUser& w = *static_cast<RaceEndWorkUser*>(u);
        return race_end_allocate(*w.end, w.memory, length);
    };
    services.release = [](void* u, u32 address) { race_end_release(*static_cast<RaceEndWorkUser*>(u)->end, address); };
    return services;
}

u32 race_end_manager_accessor(NativeRuntimeContext& context, const PcRaceCall& call) {
    u32 out = 0;
    // A refusal is thrown rather than returned. Inside a run, race_end_run catches it, and the
    // callee's address becomes the fault address.
    if (!race_end_fallbacks().manager(context, call, out)) throw EndUnported(call.address, "race manager accessor refused");
    return out;
}

void race_end_released(NativeRaceEnd& end, u32 x86) { ++end.released[x86]; }

// Follows the pointer held at `variable` and sets the word at +0x1054 and its low byte at +0x10. A
// null pointer, or no mapping for the variable or the word at +0x1054, gives false before anything
// is written.
bool race_end_car_slot_write(PcRaceMemory& memory, u32 variable, u32 value) {
    if (memory.find(variable, 4) == nullptr) return false;
    const u32 target = memory.u32(variable);
    if (target == 0 || memory.find(target + 0x1054, 4) == nullptr) return false;
    memory.put32(target + 0x1054, value);
    memory.put8(target + 0x10, static_cast<u8>(value));
    return true;
}

// ---- Tables -------------------------------------------------------------------------

void goal_camera_map_tables(PcRaceMemory& memory) {
    // Static because the map keeps the pointer after this function returns.
    static const std::array<u8, 208> bss_8572ec{};
    memory.map_const(0x8572EC, bss_8572ec.data(), bss_8572ec.size());
    // A range that the embedded image does not cover is skipped. The covering range may start
    // below the address, hence the added difference.
    for (const auto& [address, length] : {std::pair<u32, u32>{0x6BB3C8, 357312}, {0x5E61A0, 336}})
        if (const EmbeddedExeRange* r = image_range_covering(address, length))
            memory.map_const(address, r->bytes + (address - r->address), length);
}

// Reads the image itself, not a run's map, so guest writes do not show here. `value` is left alone
// when the answer is false.
bool race_end_image_word(u32 address, u32& value) {
    const EmbeddedExeRange* r = image_range_covering(address, 4);
    if (r == nullptr) return false;
    value = driving::Bytes::load32(r->bytes + (address - r->address));
    return true;
}

// ---- Helpers of the rewrites ----------------------------------------------------

u32 call(PcRaceContext& race, u32 callee, std::initializer_list<u32> args, u32 ecx) {
    // Tested before any argument is copied. Within a run the exception ends up as a fault whose
    // address is options.other_fault.
    if (args.size() > 12) throw std::length_error("race end call: more than 12 arguments");
    PcRaceCall c;
    c.address = callee;
    c.ecx = ecx;
    c.count = static_cast<u32>(args.size());
    u32 i = 0;
    for (u32 a : args) c.args[i++] = a;
    return race.service(c);
}

// The region count is taken before the local is mapped, so the destructor can cut the map back to
// its earlier state.
Locals::Locals(PcRaceMemory& memory) : memory_(memory), count_(memory.count()) {
    memory_.map(kBase, bytes_, kBytes);
}
// Truncating also drops regions added after the local was mapped, so such scopes have to end in
// the reverse order of their start.
Locals::~Locals() { memory_.truncate(count_); }

void translation(PcRaceMemory& memory, u32 address, float x, float y, float z) {
    // Words 0, 5, 10 and 15 are the diagonal of a 4x4 identity matrix. The offsets 48, 52 and 56
    // below are words 12 to 14, the first three of the last row.
    for (u32 i = 0; i < 16; ++i) memory.putf(address + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    memory.putf(address + 48, x);
    memory.putf(address + 52, y);
    memory.putf(address + 56, z);
}

ScratchRecord::ScratchRecord(PcRaceMemory& memory) : memory_(memory), count_(memory.count()) {
    // Zero, or a rig's frame pattern (bridge/fresh_blocks.h): the byte the
    // translation's fresh frame holds where the routine leaves its local
    // unwritten.
    std::memset(bytes_, fresh_frame_fill(), kBytes);
    memory_.map(kBase, bytes_, kBytes);
}
ScratchRecord::~ScratchRecord() { memory_.truncate(count_); }

// ---- The run ---------------------------------------------------------------------

bool race_end_run(NativeRuntimeContext& context, void (*body)(void*, PcRaceContext&), void* user,
                  const RaceEndRunOptions& options) {
    NativeRaceEnd& end = native_race_end(context);
    if (end.latched()) return false;
    // Each nesting depth has its own map, so a run started from another run's body does not
    // disturb the outer one. The maps are held by pointer, so `memory` stays valid when a deeper
    // run makes the list grow.
    if (end.maps.size() <= end.depth) end.maps.push_back(std::make_unique<PcRaceMemory>());
    PcRaceMemory& memory = *end.maps[end.depth];
    memory.truncate(0);
    ++end.depth;
    struct DepthGuard {
        NativeRaceEnd& end;
        // Runs on return and on a throw alike, so the depth cannot stay raised. Releases are
        // settled only when the outermost run ends, because an outer map may still point at a
        // block released in an inner run.
        ~DepthGuard() {
            if (--end.depth == 0) race_end_settle_releases(end);
        }
    } guard{end};

    std::array<u8, 1024> arena{};
    driving::PcMatrixStack own{arena.data(), arena.size(), 0, 0, 16};
    driving::PcMatrixStack& stack = options.stack != nullptr ? *options.stack : own;
    RunWords words;
    build_map(context, end, memory, words, options);

    RaceEndHookFrame frame;
    frame.context = &context;
    frame.end = &end;
    frame.memory = &memory;
    frame.stack = &stack;
    frame.lan = context.frontend.event.race_variant == 4;
    PcRaceContext race{memory, stack,
                       [&frame](const PcRaceCall& c) {
                           // Counted before the hook runs, so a call that ends in a fault is in
                           // the histogram too.
                           ++frame.end->call_histogram[c.address];
                           return race_end_hook(frame, c);
                       },
                       end.context_word};
    // The frame needs the context and the context's service captures the frame, so these two
    // pointers can be filled in only now. Both must be set before the body makes its first call.
    frame.service = &race.service;
    frame.race = &race;

    bool ok = true;
    try {
        body(user, race);
    } catch (...) {
        u32 address = 0;
        std::string text;
        if (!race_end_fault(std::current_exception(), address, text, options.other_fault)) {
            // Not a kind the runner answers for: it passes on, the camera
            // record copied back first.
            std::array<u8, 48>& camera = context.mission_events.camera_override.bytes;
            for (const auto& [offset, width] : kCameraFields) std::memcpy(camera.data() + offset, words.camera + offset, width);
            // The map must be emptied before the rethrow, since it points into `words`, which is
            // destroyed as this function unwinds.
            memory.truncate(0);
            throw;
        }
        ok = false;
        // These outputs are written only on a fault, so a caller must set its flag to false
        // beforehand.
        if (options.faulted != nullptr) *options.faulted = true;
        if (options.fault_address != nullptr) *options.fault_address = address;
        // With record_only the caller learns of the fault, but `end` is not latched by it, so it
        // does not stop later runs. The run returns false either way.
        if (!options.record_only) race_end_latch(end, address, text);
    }
    std::array<u8, 48>& camera = context.mission_events.camera_override.bytes;
    // Also reached after a handled fault, so camera writes made before the fault are kept. The
    // table limits the copy to the fields, and the record's padding bytes in the context stay as
    // they were.
    for (const auto& [offset, width] : kCameraFields) std::memcpy(camera.data() + offset, words.camera + offset, width);
    // Emptied while `words` and any other mapped locals still exist, so the map kept for this
    // depth holds no pointers into a finished frame.
    memory.truncate(0);
    return ok;
}

}  // namespace velora::platform
