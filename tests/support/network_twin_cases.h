// One table of cases for the routines that LAN play answers with a native
// row and the network set with a translation: guest bytes placed, the call,
// the bytes expected after it, the result, the bytes the routine removes and
// the outside callees it reaches. The same table runs through the guarded
// entry point of the network module (the native rows in the test process,
// the translations in a child whose VLR_NET_TR lists the addresses) and
// through a translation fixture with the outside callees stood in.
//
// Addresses with the top twelve bits of kTwinScratch (never a game address
// nor a small negative word) are offsets into a
// scratch block each runner maps for itself; words placed or expected as
// words are resolved the same way, so a case can hold pointers into its own
// records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {
struct LicenseProgressTables;
struct NativeRuntimeContext;
class PcRaceMemory;
struct RaceAssetPack;
struct PcNetworkInterface;
}

namespace velora::test_support {

inline constexpr std::uint32_t kTwinScratch = 0x7FF00000, kTwinScratchSize = 0x2000;
inline constexpr std::uint32_t twin(std::uint32_t offset) { return kTwinScratch + offset; }
inline constexpr bool twin_relative(std::uint32_t a) { return (a & 0xFFF00000u) == kTwinScratch; }
inline std::uint32_t twin_resolve(std::uint32_t a, std::uint32_t base) {
    return twin_relative(a) ? base + (a - kTwinScratch) : a;
}

// Bytes at an address: raw bytes, or little-endian words (each resolved).
struct TwinBytes {
    std::uint32_t at = 0;
    std::vector<std::uint8_t> bytes;
    static TwinBytes raw(std::uint32_t at, std::vector<std::uint8_t> bytes) { return {at, std::move(bytes)}; }
    static TwinBytes words(std::uint32_t at, std::initializer_list<std::uint32_t> words) {
        TwinBytes b{at, {}};
        for (std::uint32_t w : words)
            for (int i = 0; i < 4; ++i) b.bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        b.resolved = true;
        return b;
    }
    static TwinBytes text(std::uint32_t at, const std::string& t) {
        TwinBytes b{at, std::vector<std::uint8_t>(t.begin(), t.end())};
        b.bytes.push_back(0);
        return b;
    }
    bool resolved = false;  // words: each word resolved against the scratch base

    std::vector<std::uint8_t> in(std::uint32_t base) const {
        if (!resolved) return bytes;
        std::vector<std::uint8_t> out(bytes);
        for (std::size_t i = 0; i + 4 <= out.size(); i += 4) {
            std::uint32_t w = 0;
            for (int k = 0; k < 4; ++k) w |= std::uint32_t{out[i + k]} << (8 * k);
            w = twin_resolve(w, base);
            for (int k = 0; k < 4; ++k) out[i + k] = static_cast<std::uint8_t>(w >> (8 * k));
        }
        return out;
    }
};

struct TwinCase {
    const char* name;
    std::uint32_t routine, self;
    std::vector<std::uint32_t> args;
    std::vector<TwinBytes> placed, expected;
    // The result under `mask` (0: not compared; 0xFF: AL), resolved.
    std::uint32_t result = 0, mask = 0;
    // The argument bytes the routine removes, and the outside callees it
    // reaches in order: seen by the fixture only.
    std::uint32_t popped = 0;
    std::vector<std::uint32_t> calls{};
    // Where the native row answers otherwise by a ruling: the result is
    // compared for the translation only, and the text says why.
    const char* ruling = nullptr;
    // The translation half is the bulk set's body of the routine, run over
    // the network module's state (the network set holds no body of it).
    bool bulk = false;
    // The pad's first button word held while the routine runs: a screen's
    // frame asks its input action of this frame's pad, which is the
    // host's, not guest bytes. The same for both bodies.
    std::uint32_t buttons = 0;
    // The class of the frontend's top screen while the routine runs (0: no
    // screen stacked): a join that waited out its frames asks whether the
    // host list is on top. The same for both bodies.
    std::uint32_t top_screen = 0;
    // The host's progress tables while the routine runs (null: the rig's
    // own), as the frontend built them from the race data it loaded: the
    // native grade rows read them where the translations read the game's
    // records. The same for both bodies.
    std::shared_ptr<const platform::LicenseProgressTables> progress{};
    // With `progress`: its race counts and race data flag as the game's race
    // category in the laid bytes holds them, as the frontend builds both
    // from the same race data (a change to those bytes changes the two).
    bool counts_of_the_race_category = false;
    // The race data the frontend loaded (null: the rig's own, none), as the
    // game's race category and selector table in the laid bytes hold it:
    // the native race counts read the frontend's races and race keys where
    // the translations read those bytes, and the frontend builds both from
    // the same files. This pack's races as the category's records, its
    // race keys the table's first forty; no races loaded where the category
    // is not (state 3). A change to the laid bytes changes the two.
    std::shared_ptr<const platform::RaceAssetPack> race_pack{};
    // The interfaces the socket back end lists while the routine runs (null:
    // the back end lists none, refusing the query). The same for both
    // bodies.
    std::shared_ptr<const std::vector<platform::PcNetworkInterface>> interfaces{};
    // The native half is the start mode's call of the routine, the way the
    // game's start mode reaches it (the runtime's owned call, which runs it
    // through the network module only while a session is set); its
    // decline is a refusal, compared as any other.
    bool start_owned = false;
    // The native half is the race HUD's rank of a car (0x45A2B0 as the HUD
    // asks it), whose services answer a ranked LAN race with the traffic
    // runtime's rank of the network cars over the same bytes.
    bool hud_rank = false;
    // With `hud_rank`: the routine the HUD's services record already holds
    // as missing when the rank is asked (0: none), as a draw of the same
    // frame that met a missing service leaves it (the sprite layer without
    // its sprite table). The rank keeps the first one recorded.
    std::uint32_t hud_missing = 0;
    // The routine runs with no font pack loaded (an installation whose font
    // file is missing or did not parse): each body's measure or draw meets
    // the missing pack. The same for both bodies.
    bool no_font_pack = false;
    // The game's byte (the one 0x43F860 reads) while the routine runs. The
    // same for both bodies.
    std::uint8_t game_byte = 1;
    // The module's heap has no block left to give while the routine runs
    // (every free block taken first): an object's allocation fails. The
    // same for both bodies.
    bool heap_full = false;
    // A port the socket back end cannot bind while the routine runs (0:
    // none), as when another program on the machine holds it: a socket
    // bound to it fails as the bind does. The same for both bodies.
    std::uint16_t port_held = 0;
    // The native half is 0x45A2B0 as the player car's control asks it (the
    // runner's child row, over a frame of a car whose entry byte is the
    // position) or as the race manager's rules ask it (the manager's row),
    // over the race state, mode and rank table the laid bytes hold.
    bool runner_rank = false;
    bool manager_rank = false;
    // The native half through another runner's row of the routine (null:
    // the module's own): the row over that runner's records, laid from the
    // guest bytes and laid back there; false where the bytes make a state
    // none of that runner's records holds.
    bool (*native_route)(platform::NativeRuntimeContext& context, platform::PcRaceMemory& memory, std::uint32_t routine,
                         std::uint32_t self, const std::vector<std::uint32_t>& args, std::uint32_t& eax) = nullptr;
};

// A runner's steps over one memory: the bytes placed, the answer and the
// bytes checked, each fault a line naming `at`.
template <class Memory>
void twin_place(const std::vector<TwinBytes>& placed, std::uint32_t base, Memory& memory) {
    for (const TwinBytes& b : placed) {
        const std::vector<std::uint8_t> bytes = b.in(base);
        const std::uint32_t at = twin_resolve(b.at, base);
        for (std::size_t i = 0; i < bytes.size(); ++i) memory.put8(at + static_cast<std::uint32_t>(i), bytes[i]);
    }
}
// The bytes of `expected` that differ from what `memory` holds now, stated
// one by one into `writes` (a row's whole difference of the call to come).
template <class Memory, class Writes>
void twin_changed_writes(const std::vector<TwinBytes>& expected, std::uint32_t base, const Memory& memory,
                         Writes& writes) {
    for (const TwinBytes& b : expected) {
        const std::vector<std::uint8_t> bytes = b.in(base);
        const std::uint32_t at = twin_resolve(b.at, base);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (memory.u8(at + static_cast<std::uint32_t>(i)) != bytes[i])
                writes.u8(at + static_cast<std::uint32_t>(i), bytes[i]);
    }
}
// The answer under the case's mask; a ruled native answer is not looked at.
inline void twin_check_result(const TwinCase& c, std::uint32_t base, std::uint32_t result, bool translated,
                              const std::string& at, std::vector<std::string>& faults) {
    if (c.mask == 0 || (!translated && c.ruling != nullptr)) return;
    const std::uint32_t want = twin_resolve(c.result, base) & c.mask;
    if ((result & c.mask) != want)
        faults.push_back(at + ": result " + std::to_string(result & c.mask) + ", expected " + std::to_string(want));
}
template <class Memory>
void twin_check_bytes(const std::vector<TwinBytes>& expected, std::uint32_t base, Memory& memory,
                      const std::string& at, std::vector<std::string>& faults) {
    for (const TwinBytes& b : expected) {
        const std::vector<std::uint8_t> bytes = b.in(base);
        const std::uint32_t to = twin_resolve(b.at, base);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::uint8_t got = memory.u8(to + static_cast<std::uint32_t>(i));
            if (got != bytes[i]) {
                faults.push_back(at + ": byte +" + std::to_string(i) + " of the bytes at " + std::to_string(b.at) +
                                 " is " + std::to_string(got) + ", expected " + std::to_string(bytes[i]));
                break;
            }
        }
    }
}

// A runner's view of one memory: place, read and call.
template <class Memory, class Call>
void run_twin_case(const TwinCase& c, std::uint32_t base, Memory& memory, Call call, bool translated,
                   std::vector<std::string>& faults) {
    twin_place(c.placed, base, memory);
    std::vector<std::uint32_t> args;
    for (std::uint32_t a : c.args) args.push_back(twin_resolve(a, base));
    std::uint32_t result = 0;
    if (!call(c.routine, twin_resolve(c.self, base), args, result)) {
        faults.push_back(std::string(c.name) + ": the call failed");
        return;
    }
    twin_check_result(c, base, result, translated, c.name, faults);
    twin_check_bytes(c.expected, base, memory, c.name, faults);
}

}  // namespace velora::test_support
