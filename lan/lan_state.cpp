// The network module's state, its guest windows, the native scratch stack
// and the accessors through which other modules read, write and borrow
// network memory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "bridge/fresh_blocks.h"
#include "bridge/guest_string.h"
#include "install/embedded_exe_ranges.h"
#include "lan/lan_state.h"
#include "network/network_map_shared.h"
#include "race/race_end.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

u8* bytes_of(void* p) { return static_cast<u8*>(p); }

// What other modules borrow of network memory: {start, length}.
constexpr std::pair<u32, u32> kShared[] = {
    {0x7DD139, 4831}, {0x7E0418, 70696}, {0x850B00, 64}, {0x7F9460, 512}, {0x7D688C, 26796}, {kHeapBase, kHeapSize},
};

// The private data image: a zeroed copy of the image's data window with
// every installed range's bytes that fall inside it.
std::vector<u8> data_image() {
    std::vector<u8> image(kDataImageSize, 0);
    const std::uint64_t first = kDataImage;
    const std::uint64_t end = first + kDataImageSize;
    for (const EmbeddedExeRange& r : EmbeddedExeRanges) {
        if (r.bytes == nullptr || r.length == 0) continue;
        const std::uint64_t lo = std::max<std::uint64_t>(r.address, first);
        const std::uint64_t hi = std::min<std::uint64_t>(std::uint64_t{r.address} + r.length, end);
        if (lo >= hi) continue;
        std::memcpy(image.data() + (lo - first), r.bytes + (lo - r.address), static_cast<std::size_t>(hi - lo));
    }
    return image;
}

void setup_windows(NativeRuntimeContext& c, State& s) {
    PcRaceMemory& m = s.memory;
    // 1: the installed image, read-only; rows without bytes are skipped.
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)
        if (r.bytes != nullptr && r.length != 0) m.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    // 2: the private data image.
    s.buffers.push_back(data_image());
    m.map(kDataImage, s.buffers.back().data(), s.buffers.back().size());
    // 3: the heap.
    s.heap->map(m);
    // 4 to 10: the module's own tables and blocks.
    m.map(kWinsockSlots, bytes_of(s.winsock_slots.data()), 80);
    m.map(kSystemSlots, bytes_of(s.system_slots.data()), 328);
    m.map(kTextRing, s.text_ring.data(), s.text_ring.size());
    m.map(kNtoaWindow, s.ntoa_buffer.data(), s.ntoa_buffer.size());
    m.map(kScratchBase, s.scratch.data(), s.scratch.size());
    m.map(0x735A00, bytes_of(&s.cookie), 4);
    driving::Bytes::store32(s.tib.data(), 0xFFFFFFFF);
    m.map(kThreadBlock, s.tib.data(), s.tib.size());
    // 11 and 12: the frontend owner object and the active licence.
    m.map(kOwnerWindow, c.frontend.object_arena.data(), c.frontend.object_arena.size());
    m.map(0x7C23E0, c.frontend.profiles.active.data(), c.frontend.profiles.active.size());
    // 13: the race end's blocks.
    native_race_end(c).map(m);
    // 14 to 27.
    m.map_const(0x799C28, bytes_of(&s.work4), 4);
    m.map(0x7DE418, c.race.car_world.car_block_7de418.data(), c.race.car_world.car_block_7de418.size());
    m.map(0x7DD138, c.race.g_7dd138.data(), 1);
    m.map(0x659944, c.network.g_659944.data(), 4);
    m.map(0x7DF108, c.network.g_7df108.data(), 1);
    m.map(0x7DF10F, c.network.g_7df10f.data(), 1);
    m.map(0x7B17F8, c.frontend.profiles.common.data(), c.frontend.profiles.common.size());
    m.map(0x830364, c.frontend.g_830364.data(), 1);
    m.map(0x830374, c.frontend.g_830374.data(), 1);
    m.map(0x83036D, c.start.g_83036d.data(), 1);
    m.map(0x655B59, c.start.g_655b59.data(), 1);
    m.map(0x655B5A, &native_race_end(c).pair_words.byte_655b5a, 1);
    m.map(0x780258, bytes_of(&c.frontend.event.race_variant), 4);
    // The network library's allocation, release and reallocation hooks, all
    // answered natively, and its enabled byte.
    m.put32(0x85DE8C, 0x525150);
    m.put32(0x85DE90, 0x525170);
    m.put32(0x85DE94, 0x5251E0);
    m.put8(0x85DEB4, 1);
    m.map(0x7F1938, c.race.g_7f1938.data(), 4);
    // 28 and 29: the screen transition's active byte and token, the
    // runtime's own, so that network code and the frontend's transition
    // share one value.
    m.map(0x84A9FD, &c.frontend.event.transition.active, 1);
    m.map(0x68A670, bytes_of(&c.frontend.event.transition.token), 4);
    s.base_mappings = m.count();
}

void per_call_windows(NativeRuntimeContext& c, State& s) {
    PcRaceMemory& m = s.memory;
    m.truncate(static_cast<std::size_t>(s.base_mappings));
    // Copies of the work words of event records 8 to 31: network code's
    // writes to them stay in the module.
    for (u32 i = 0; i < 24; ++i) {
        s.car_works[i] = c.events.slots[8 + i].argument;
        m.map(0x799D18 + 60 * i, bytes_of(&s.car_works[i]), 4);
    }
    m.map(0x7804B0, c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    std::vector<u8>& works = c.race.manager.car_works;
    if (!works.empty()) m.map(0x7815A0, works.data(), works.size());
    m.map(0x78026C, bytes_of(&c.mode.current), 4);
    m.map(0x78024C, c.network.g_78024c.data(), 4);
}

}  // namespace

namespace {

// The state network code last ran on; cleared when that state ends.
State* current_module = nullptr;

}  // namespace

const CallRecorder* call_recorder = nullptr;

void record_call(State& s, u32 address, u32 ecx, const u32* args, u32 count) {
    PcRaceCall call;
    call.address = address;
    call.ecx = ecx;
    call.count = std::min<u32>(count, 12);
    for (u32 i = 0; i < call.count; ++i) call.args[i] = args[i];
    call_recorder->call(s, call);
}

PcNetworkPlatform& host_platform() {
    static PcNetworkPlatform platform;
    return platform;
}

State::State() : heap(std::make_unique<GuestHeap>(kHeapBase, kHeapSize)), cookie(kCookie), scratch(kScratchSize, 0) {
    for (u32 k = 0; k < 20; ++k) winsock_slots[k] = kWinsockThunks + 4 * k;
    for (u32 k = 0; k < 80; ++k) system_slots[k] = kSystemThunks + 4 * k;
    system_slots[80] = 0x4004747F;
    system_slots[81] = 0;
}

State::~State() {
    // Open sockets are left to the platform: the one installed now need not
    // be the one that opened them.
    if (current_module == this) current_module = nullptr;
}

State& state(NativeRuntimeContext& context) {
    if (!context.lan_module) context.lan_module = std::make_shared<State>();
    current_module = context.lan_module.get();
    return *current_module;
}

State& state() {
    if (current_module == nullptr) throw std::logic_error("network: no runtime context holds the module");
    return *current_module;
}

State* current_state() { return current_module; }

void map_state(NativeRuntimeContext& context, State& s) {
    if (!s.mapped) {
        s.mapped = true;
        setup_windows(context, s);
    }
    if (s.depth == 0) per_call_windows(context, s);
}

// ---- The native scratch stack ----------------------------------------------------

u32 N::sp = kScratchTop;

N::Frame::Frame(N& n, u32 size) : saved_(sp), address_(0) {
    // In 64 bits: a size near 2^32 must not wrap past the floor.
    const std::int64_t below = std::int64_t{sp} - std::int64_t{size};
    if (below < std::int64_t{kScratchBase}) throw std::runtime_error("network: native scratch stack overflow");
    const u32 at = static_cast<u32>(below) & ~15u;  // the base is a multiple of 16: still inside
    const u32 words = std::max<u32>(1, (saved_ - at) / 4);
    u8* host = n.memory.at(at, std::size_t{words} * 4, true);
    // Zero, or the pattern a rig sets so that a local left unwritten reads
    // as the translation's fresh frame does (bridge/fresh_blocks.h).
    std::memset(host, fresh_frame_fill(), std::size_t{words} * 4);
    address_ = at;
    sp = at;
}

N::Frame::~Frame() { sp = saved_; }

}  // namespace lan

// ---- Accessors -----------------------------------------------------------------

using lan::state;
using lan::State;
using lan::u32;
using lan::u8;

namespace {

// The host bytes of a range wholly inside one mapping of the current
// state, or null.
u8* mapped_range(u32 address, std::uint64_t length, bool write) {
    State* s = lan::current_state();
    if (s == nullptr || !s->mapped || length == 0 || std::uint64_t{address} + length > 0x100000000ull) return nullptr;
    if (s->memory.find(address, static_cast<std::size_t>(length)) == nullptr) return nullptr;
    return s->memory.at(address, static_cast<std::size_t>(length), write);
}

// The current state while it is mapped, else null.
State* mapped_state() {
    State* s = lan::current_state();
    return s != nullptr && s->mapped ? s : nullptr;
}

}  // namespace

NativeNetworkStats& native_network_stats() {
    if (State* s = lan::current_state()) return s->stats;
    // No module yet: the counters of a fresh one, whatever was written here.
    static NativeNetworkStats idle;
    idle = NativeNetworkStats{};
    return idle;
}

void native_network_count_drop(std::uint32_t type, const std::string& text) {
    NativeNetworkStats& stats = native_network_stats();
    ++stats.dropped;
    for (const NativeNetworkStats::FirstDrop& d : stats.first_drops)
        if (d.type == type) return;
    stats.first_drops.push_back({type, text});
    if (lan::debug_enabled()) {
        if (type == NativeNetworkStats::kNoRecord)
            std::fprintf(stderr, "[net] first drop before a record: %s\n", text.c_str());
        else
            std::fprintf(stderr, "[net] first drop of record type %u: %s\n", type, text.c_str());
    }
}

bool native_network_mapped() {
    State* s = mapped_state();
    return s != nullptr && s->started && s->stats.faults < lan::kFaultLimit;
}

std::uint32_t native_network_u32(std::uint32_t address) {
    const u8* p = mapped_range(address, 4, false);
    return p != nullptr ? driving::Bytes::load32(p) : 0;
}

std::uint8_t native_network_u8(std::uint32_t address) {
    const u8* p = mapped_range(address, 1, false);
    return p != nullptr ? *p : 0;
}

void native_network_put32(std::uint32_t address, std::uint32_t value) {
    if (mapped_range(address, 4, false) != nullptr) state().memory.put32(address, value);
}

void native_network_put8(std::uint32_t address, std::uint8_t value) {
    if (mapped_range(address, 1, false) != nullptr) state().memory.put8(address, value);
}

std::uint8_t* native_network_view(std::uint32_t address, unsigned long length) {
    return mapped_range(address, length, true);
}

std::string native_network_string(std::uint32_t address) {
    State* s = mapped_state();
    if (address == 0 || s == nullptr) return {};
    try {
        return guest_string(s->memory, address);
    } catch (...) {
        return {};
    }
}

void native_network_put_string(std::uint32_t address, const std::string& text) {
    if (mapped_range(address, std::uint64_t{text.size()} + 1, false) != nullptr)
        guest_put_string(state().memory, address, text);
}

std::string native_network_format(std::uint32_t format, const std::uint32_t* args, unsigned long count) {
    State* s = mapped_state();
    if (format == 0 || s == nullptr) return {};
    if (args == nullptr) count = 0;
    unsigned long next = 0;
    return guest_format(s->memory, format, [&]() -> std::uint32_t { return next < count ? args[next++] : 0; });
}

std::uint32_t native_network_size(std::uint32_t address) {
    State* s = lan::current_state();
    return s != nullptr && s->heap ? s->heap->size_of(address) : 0;
}

void native_network_set_platform(PcNetworkPlatform platform) {
    PcNetworkPlatform& p = lan::host_platform();
    p.open = std::move(platform.open);
    p.close = std::move(platform.close);
    p.send = std::move(platform.send);
    p.receive = std::move(platform.receive);
    p.interfaces = std::move(platform.interfaces);
}

const PcNetworkPlatform& native_network_platform() { return lan::host_platform(); }

void native_network_map_shared(NativeRuntimeContext& context, PcRaceMemory& memory) {
    State* s = context.lan_module.get();
    if (s == nullptr || !s->mapped) return;
    for (const auto& [start, length] : lan::kShared) {
        const std::uint64_t lo = start;
        const std::uint64_t hi = lo + length;
        for (const PcRaceMemory::Region& r : s->memory.regions()) {
            const std::uint64_t a = std::max<std::uint64_t>(lo, r.base);
            const std::uint64_t b = std::min<std::uint64_t>(hi, std::uint64_t{r.base} + r.length);
            if (a >= b) continue;
            u8* host = r.host + (a - r.base);
            if (r.writable)
                memory.map(static_cast<u32>(a), host, static_cast<std::size_t>(b - a));
            else
                memory.map_const(static_cast<u32>(a), host, static_cast<std::size_t>(b - a));
        }
    }
}

}  // namespace velora::platform
