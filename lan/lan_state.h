// What every file of LAN play shares and nothing else sees:
// the one state object with its guest windows, the view handed to native
// rewrites, the runner and the doors through which calls leave network code.
// No other folder of the program includes this header (tests and benchmarks
// do); other modules use network/.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"

namespace velora::platform {

struct NativeRuntimeContext;

namespace lan {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Guest addresses of the module's own windows.
inline constexpr u32 kHeapBase = 0xE000000;
inline constexpr u32 kHeapSize = 0x400000;
inline constexpr u32 kOwnerWindow = 0xEF00000;
inline constexpr u32 kTextRing = 0xEF80000;
inline constexpr u32 kTextRingSize = 16384;
inline constexpr u32 kNtoaWindow = 0xEF90000;
inline constexpr u32 kThreadBlock = 0xEFA0000;
inline constexpr u32 kScratchBase = 0xEFC0000;
inline constexpr u32 kScratchSize = 0x10000;
inline constexpr u32 kScratchTop = kScratchBase + kScratchSize;
inline constexpr u32 kDataImage = 0x62A000;
inline constexpr u32 kDataImageSize = 0x364000;
inline constexpr u32 kWinsockSlots = 0x5961F8;
inline constexpr u32 kSystemSlots = 0x596000;
inline constexpr u32 kWinsockThunks = 0xFA10000;
inline constexpr u32 kSystemThunks = 0xFA20000;
inline constexpr u32 kSessionWord = 0x7D68AC;
inline constexpr u32 kCookie = 0xBB40E64E;  // the game's stack-check code only needs a non-zero value
inline constexpr u32 kFaultLimit = 8;

// One emulated socket; handle h (1 to 16) is slot h - 1.
struct SocketSlot {
    u8 open = 0;
    u8 broadcast = 0;
    std::int32_t fd = -1;
    std::uint16_t port = 0;
};

// The module's one state object, made on first use by state() and kept for
// the run. The windows it backs never move: every member that is mapped is
// a fixed-size array or a buffer allocated once.
struct State {
    State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    PcRaceMemory memory;
    bool mapped = false;
    bool started = false;
    std::vector<std::vector<u8>> buffers;
    std::unique_ptr<GuestHeap> heap;
    std::array<u32, 20> winsock_slots{};
    std::array<u32, 82> system_slots{};
    std::array<u8, kTextRingSize> text_ring{};
    u32 text_used = 0;
    std::array<u8, 32> ntoa_buffer{};
    u32 cookie = 0;
    u32 last_error = 0;
    std::array<u8, 256> tib{};
    std::array<SocketSlot, 16> sockets{};
    PcNetworkPlatform platform;
    std::uint64_t base_mappings = 0;
    u32 depth = 0;
    std::array<u32, 24> car_works{};
    std::vector<u8> scratch;

    // The constant work word of event record 4, mapped read-only.
    u32 work4 = 0x780440;
};

// A received datagram that would read outside its own bytes; the receive
// loop drops it.
struct MalformedDatagram : std::runtime_error {
    explicit MalformedDatagram(const std::string& what) : std::runtime_error("network: " + what) {}
};

// The race state's compact float: 16 bits of a single's sign, exponent and
// top mantissa bits; and the single a reader makes of them.
u32 compact_float(u32 bits);
u32 compact_float_bits(u32 h);

// The state, made on first use (nothing mapped yet).
State& state();

// Builds the windows: the set-up stage once, the per-call stage whenever the
// runner is not nested.
void map_state(NativeRuntimeContext& context, State& s);

// The view handed to every native rewrite.
struct N {
    NativeRuntimeContext& ctx;
    State& state;
    PcRaceMemory& memory;

    N(NativeRuntimeContext& context, State& s) : ctx(context), state(s), memory(s.memory) {}

    // The native scratch stack pointer, process-wide; starts at the top of
    // the scratch window and grows down.
    static u32 sp;

    // A zero-filled block of the scratch stack, given back when the frame
    // ends (also while an exception passes). Frames nest last in, first out.
    class Frame {
    public:
        Frame(N& n, u32 size);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        u32 address() const { return address_; }

    private:
        u32 saved_;
        u32 address_;
    };

    // Runs a game routine from native code and answers its eax.
    u32 call_list(u32 address, const std::vector<u32>& args, u32 ecx);
    u32 call(u32 address, std::initializer_list<u32> args, u32 ecx = 0);
    // The routine at byte `offset` of the object's virtual table, ecx = object.
    u32 vcall(u32 object, u32 offset, std::initializer_list<u32> args = {});
    // The frontend owner object's window (the answer of 0x4035F0).
    u32 owner();
    // One Winsock import slot with its arguments; the bytes it pops are dropped.
    u32 ws(u32 slot, std::initializer_list<u32> args);

    // ---- The datagram format (packet readers and writers, sockets, queue)
    void new_writer(u32 writer, u32 buffer, u32 capacity);
    // Through the writer's first virtual entry.
    void put(u32 writer, u32 source, u32 count);
    void put_value(u32 writer, u32 value, u32 count);
    void write_byte(u32 writer, u32 value);
    u32 stream_490670(u32 writer);
    void write_491900(u32 writer, u32 source, u32 count);
    void write_491940(u32 writer, u32 source, u32 count);
    // Reads refuse a byte at or past the reader's bytes held.
    void read_491860(u32 reader, u32 destination, u32 count);
    u32 checksum_491840(u32 reader, u32 first, u32 count);
    void tagged_4918a0(u32 writer, u32 tag, u32 value);
    void tagged_491c50(u32 reader, u32 tag_address, u32 value_address);
    u32 address_4917a0(u32 record, u32 address, u32 port, u32 id, u32 second);
    void write_address_4917d0(u32 record, u32 writer);
    void read_address_491800(u32 record, u32 reader);
    u32 open_socket_491990(u32 kind);
    u32 interfaces_516d10(u32 count_address, u32 handle);
    u32 local_address_516dc0(u32 count_address);
    u32 send_491b60(u32 writer, u32 destination, u32 broadcast);
    u32 receive_491a90(u32 reader, u32 kind, u32 sender);
    void queue_4f4ed0(u32 player, u32 message);
    void flush_4f4d80(u32 player);
    u32 may_send_4f4b90(u32 player);
    void goodbye_4f4cd0(u32 player, u32 reason);
    u32 parse_490030(u32 reader, u32 player);
    void receive_all_490690(u32 flag);
    // The own player's id, 0 without a session or an own player.
    u32 own_id();
    // A leave datagram with `reason` to an address record, once.
    void send_leave(u32 destination, u32 reason);

    // ---- Session players and race entries the transport needs
    u32 find_player_453ee0(u32 session, u32 sender);
    void set_id_4f46a0(u32 player, u32 id);
    u32 connected_456ae0(u32 block, u32 index);
    void drop_slots_4549f0(u32 player);

    // ---- Race state messages
    u32 write_state_4f4790(u32 player, u32 writer);
    void read_state_4f4950(u32 player, u32 reader);
    void ping_4f5b90();
    void progress_4f5c70(u32 value, u32 index);
    void race_state_4f5a60(u32 frames);

    // The game's static network objects, built once by the first tick.
    void init_objects();
    // Rewrites other parts of LAN play build; until then each reports itself
    // and writes nothing.
    void player_433270(u32 self);
    void session_base_4545d0(u32 self);
    void release_525f80(u32 self);
};

// The runner: answers natively where the dispatch has the address, else runs
// the network set's translation. Errors propagate.
u32 run(NativeRuntimeContext& context, u32 address, u32 ecx, std::initializer_list<u32> args);
u32 run_list(NativeRuntimeContext& context, u32 address, u32 ecx, const std::vector<u32>& args);
// The same over words the caller holds (no copy).
u32 run_words(NativeRuntimeContext& context, u32 address, u32 ecx, const u32* args, u32 count);

// The native dispatch of 448 addresses: true when answered (eax in result).
bool network_native(NativeRuntimeContext& context, State& s, u32 address, u32 ecx, const u32* args, u32 count,
                    u32& result);

// The bypass list of VLR_NET_TR, parsed from a text (exposed for its tests).
std::vector<u32> parse_bypass(const char* text);
// True when the address must run translated.
bool bypassed(u32 address);

// The call service of network code.
u32 network_external(NativeRuntimeContext& context, State& s, const PcRaceCall& call);

// The import hook of the network set's translations (the state through
// import_user).
bool network_import_hook(vlrx86::Cpu& cpu, u32 target);

// The Winsock layer behind the import slots; `pops` receives the bytes the
// slot removes.
u32 winsock_call(State& s, u32 slot, const u32* args, u32 count, u32& pops);

// The settings of one translated run of the network set.
TranslatedModule network_module(NativeRuntimeContext& context, State& s);

// Counts a fault of an entry point: replaces the last fault's text and
// prints it when VLR_NET_DEBUG is set and `print` allows.
void count_fault(const std::string& text);
bool debug_enabled();

}  // namespace lan
}  // namespace velora::platform
