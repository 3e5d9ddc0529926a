// The network tick, which sets the module up on its first call, the status
// lines, the game's static network objects, and the entry points through
// which the frontend makes and drives network screens.
#include <cstdio>
#include <exception>
#include <string>

#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "translated/network/network_set.h"

namespace velora::platform {
namespace lan {

namespace {

// The event-holder base state of the game's network objects (what 0x48F910
// builds).
void holder(PcRaceMemory& m, u32 at) {
    // A caller that builds a derived object writes its own class table over this word afterwards,
    // so this must run first. Run later, it would put the base table back.
    m.put32(at, 0x627C30);
    m.put32(at + 4, 0);
    m.put32(at + 8, 0);
    m.put32(at + 12, 0xFFFFFFFF);
    m.put32(at + 16, 0);
}

// Reads guest memory only and changes nothing. With no session the three session flags print as 0,
// because they are fetched only through a non-zero session word.
void status_lines(NativeRuntimeContext& c, State& s) {
    const PcRaceMemory& m = s.memory;
    const NativeNetworkStats& stats = native_network_stats();
    const u32 session = m.u32(kSessionWord);
    const u32 active = session != 0 ? m.u8(session + 5) : 0;
    const u32 host = session != 0 ? m.u8(session + 7) : 0;
    const u32 started = session != 0 ? m.u8(session + 8) : 0;
    std::fprintf(stderr,
                 "[net] tick %u state %u ready %u sent %u received %u session %08X active %u host %u started %u "
                 "lan %u/%u start %u/%u flags %X versus %u variant %u\n",
                 stats.ticks, m.u32(0x836140), static_cast<u32>(m.u8(0x830C30)), stats.sent, stats.received, session,
                 active, host, started, m.u32(0x830BF0), static_cast<u32>(m.u8(0x830C00)), m.u32(0x7D68A4),
                 m.u32(0x7D68A8), m.u32(0x659944), m.u32(0x8369C0), m.u32(0x780258));
    std::fprintf(stderr, "[net]   mode %u requested %u pending %u event4 %02X work4 %08X %08X\n", c.mode.current,
                 c.mode.requested, c.mode.request_pending, static_cast<u32>(c.events.slots[4].flags),
                 m.u32(0x780440), m.u32(0x780444));
    if (stats.dropped != 0) std::fprintf(stderr, "[net]   dropped %u\n", stats.dropped);
    // The kept first drops are printed again with each status report, whether or not new ones came
    // in.
    for (const NativeNetworkStats::FirstDrop& d : stats.first_drops) {
        if (d.type == NativeNetworkStats::kNoRecord)
            std::fprintf(stderr, "[net]   first drop before a record: %s\n", d.text.c_str());
        else
            std::fprintf(stderr, "[net]   first drop of record type %u: %s\n", d.type, d.text.c_str());
    }
}

}  // namespace

// ---- The static objects ---------------------------------------------------------

void N::init_objects() {
    // Builds the objects in place at their fixed addresses. Each block sets the base state first,
    // then the class table and the object's own fields. Where a table word is written twice, the
    // later value is the one that stays, so the order inside a block matters.
    PcRaceMemory& m = memory;
    // The game's exit registration: the bridge answers it and nothing is
    // registered, but the call is made as the game makes it.
    auto at_exit = [&](u32 routine) { call(0x580195, {routine}); };
    // Clears the word after the release, so that a second call on it finds 0 and does nothing.
    auto release = [&](u32 word) {
        const u32 value = m.u32(word);
        if (value == 0) return;
        release_525f80(value);
        m.put32(word, 0);
    };
    // Deletes through the object's first table entry with argument 1, as
    // native_network_screen_slot does for slot 0, then clears the word.
    auto erase = [&](u32 word) {
        const u32 value = m.u32(word);
        if (value == 0) return;
        vcall(value, 0, {1});
        m.put32(word, 0);
    };
    // Resets the same three words that holder sets after the table, but leaves the table and the
    // word at +16 alone.
    auto tail = [&](u32 at) {
        m.put32(at + 4, 0);
        m.put32(at + 8, 0);
        m.put32(at + 12, 0xFFFFFFFF);
    };
    // Ten records of 2160 bytes: the last starts at 0x7DB548 and the run ends at 0x7DBDB8, just
    // below the table filled at 0x7DBDC0.
    for (u32 i = 0; i < 10; ++i) player_433270(0x7D6958 + 2160 * i);
    for (u32 i = 0; i < 10; ++i) m.put16(0x7DCC08 + 136 * i, 0);
    m.put32(0x7DD130, 0);
    // Only the first 24 bytes of each 144-byte record become 1; the other 120 are left as they
    // are.
    for (u32 k = 0; k < 25; ++k)
        for (u32 b = 0; b < 24; ++b) m.put8(0x7DBDC0 + 144 * k + b, 1);
    holder(m, 0x830BEC);
    m.put32(0x830BEC, 0x5C1BE8);
    // This is the byte at 0x830C00 that status_lines prints as the second lan value.
    m.put8(0x830BEC + 20, 0);
    at_exit(0x595650);
    holder(m, 0x83612C);
    // Offset 20 is 0x836140, the word status_lines prints as the state.
    m.put32(0x83612C + 20, 0);
    m.put8(0x83612C + 26, 0);
    m.put8(0x83612C + 24, 0);
    m.put32(0x83612C + 36, 0);
    m.put32(0x83612C, 0x5C1C78);
    at_exit(0x595670);
    // Read once, since each of the 250 records below takes the same word at +12. Bytes 32 to 43 of
    // a record are not written.
    const u32 fill = m.u32(0x62806C);
    for (u32 k = 0; k < 250; ++k) {
        const u32 r = 0x85B364 + 44 * k;
        m.put32(r + 12, fill);
        m.put32(r, 0);
        m.put32(r + 4, 0);
        m.put32(r + 8, 0xFFFFFFFF);
        m.put32(r + 16, 0);
        m.put32(r + 20, 0);
        m.put32(r + 24, 0);
        m.put32(r + 28, 0);
    }
    m.put32(0x85DED8, 1);
    at_exit(0x595870);
    holder(m, 0x988DB4);
    m.put32(0x988DB4, 0x627BFC);
    at_exit(0x595520);
    // Stands in for holder here: the session base is built first, and its table word is then
    // replaced.
    session_base_4545d0(0x988DC8);
    m.put32(0x988DC8, 0x627BC8);
    at_exit(0x595530);
    holder(m, 0x988E78);
    m.put32(0x988E78, 0x627C3C);
    at_exit(0x595540);
    holder(m, 0x988E8C);
    m.put32(0x988E8C, 0x627C4C);
    // The same number as the first entry of kPorts in the transport, stored in host byte order.
    m.put16(0x988E8C + 32, 41455);
    m.put32(0x988E8C + 20, 0);
    at_exit(0x595550);
    holder(m, 0x988EB4);
    m.put32(0x988EB4, 0x5C1C18);
    m.put32(0x988EB4 + 20, 0);
    m.put32(0x988EB4, 0x627C58);
    at_exit(0x595560);
    holder(m, 0x988ED4);
    for (u32 off : {20u, 24u, 32u, 28u}) m.put32(0x988ED4 + off, 0);
    m.put8(0x988ED4 + 36, 0);
    m.put32(0x988ED4, 0x627C6C);
    at_exit(0x595570);
    holder(m, 0x988EFC);
    m.put32(0x988EFC, 0x627D40);
    m.put32(0x988EFC + 20, 0);
    at_exit(0x595580);
    m.put32(0x988F1C, 0x627C30);
    // This object gets its base from a table word and tail instead of holder, so the word at +16
    // is cleared by the loop that follows, which covers +16 to +32.
    tail(0x988F1C);
    for (u32 i = 0; i < 5; ++i) m.put32(0x988F1C + 16 + 4 * i, 0);
    m.put32(0x988F1C, 0x627D50);
    at_exit(0x595590);
    holder(m, 0x988F40);
    m.put32(0x988F40, 0x627E18);
    // Twenty entries of 48 bytes end at 0x989318, the first address after them that is used as a
    // pointer word. Bytes 33 to 40 are set here and byte 41 in the next loop.
    for (u32 i = 0; i < 20; ++i)
        for (u32 b = 33; b <= 40; ++b) m.put8(0x988F58 + 48 * i + b, 1);
    for (u32 i = 0; i < 20; ++i) {
        const u32 e = 0x988F58 + 48 * i;
        m.put32(e, 0);
        m.put32(e + 8, 0);
        m.put32(e + 12, 0);
        m.put8(e + 41, 1);
    }
    for (u32 b = 0; b < 8; ++b) m.put8(0x989328 + b, 1);
    for (u32 w : {0x98A614u, 0x989318u, 0x98A618u, 0x98931Cu}) m.put32(w, 0);
    for (u32 b : {0x98A5F5u, 0x98A60Cu, 0x98A60Du, 0x98A60Eu, 0x98A5F4u, 0x98A624u, 0x98A60Fu}) m.put8(b, 0);
    for (u32 w : {0x98A610u, 0x98A5F0u, 0x98A61Cu, 0x98A620u, 0x98A5F8u, 0x98A5FCu, 0x98A604u, 0x98A600u, 0x98A608u})
        m.put32(w, 0);
    // These four words were zeroed just above, so each call returns at its zero test and nothing
    // is released. They must stay behind the zeroing: run on stale words, they would treat those
    // as live objects.
    release(0x98A614);
    release(0x989318);
    release(0x98A618);
    erase(0x98931C);
    tail(0x988F40);
    at_exit(0x5955A0);
    holder(m, 0x98A628);
    m.put32(0x98A628, 0x5C1C18);
    m.put32(0x98A628 + 20, 0);
    m.put32(0x98A628 + 36, 0);
    m.put8(0x98A628 + 32, 0);
    m.put32(0x98A628, 0x627EA4);
    at_exit(0x5955B0);
    session_base_4545d0(0x98A650);
    m.put32(0x98A650, 0x627EB8);
    m.put32(0x98A650 + 172, 0);
    at_exit(0x5955C0);
    holder(m, 0x98A708);
    m.put32(0x98A708, 0x627EE0);
    // Clears 0x98A720 to 0x98A738, the seven words that the release and erase calls below then
    // test.
    for (u32 i = 0; i < 7; ++i) m.put32(0x98A708 + 24 + 4 * i, 0);
    for (u32 b : {0x98AA9Du, 0x98AA9Cu, 0x98AA9Eu}) m.put8(b, 0);
    m.put32(0x98AA94, 0);
    m.put32(0x98AA98, 0);
    for (u32 w : {0x98A72Cu, 0x98A730u, 0x98A734u, 0x98A720u, 0x98A724u, 0x98A728u}) release(w);
    erase(0x98A738);
    m.put32(0x98A708 + 20, 9);
    tail(0x98A708);
    at_exit(0x5955D0);
    holder(m, 0x98AAA0);
    m.put32(0x98AAA0, 0x627EFC);
    // Covers 0x98AAC0 to 0x98AAD0, the five words released or erased next.
    for (u32 i = 0; i < 5; ++i) m.put32(0x98AAA0 + 32 + 4 * i, 0);
    for (u32 w : {0x98AAC0u, 0x98AAC4u, 0x98AAC8u}) release(w);
    erase(0x98AACC);
    erase(0x98AAD0);
    m.put32(0x98AAA0 + 56, 0);
    tail(0x98AAA0);
    at_exit(0x5955E0);
    holder(m, 0x98AAE0);
    m.put32(0x98AAE0, 0x627FCC);
    at_exit(0x5955F0);
    holder(m, 0x98AB00);
    // The object carries a second table word at +20. It is written twice, like the first, and
    // 0x627FD8 is what remains.
    m.put32(0x98AB00 + 20, 0x628004);
    m.put32(0x98AB00, 0x627FEC);
    m.put32(0x98AB00 + 20, 0x627FD8);
    m.put32(0x98AB00 + 44, 0);
    m.put8(0x98AB00 + 106, 0);
    m.put32(0x98AB00 + 48, 0);
    m.put32(0x98AB00 + 88, 0xFFFFFFFF);
    at_exit(0x595600);
    holder(m, 0x98AB70);
    m.put32(0x98AB70, 0x628058);
    m.put32(0x98AB70 + 72, 0);
    m.put32(0x98AB70 + 80, 0);
    m.put8(0x98AB70 + 84, 0);
    at_exit(0x595610);
}

}  // namespace lan

// ---- Entry points ----------------------------------------------------------------

bool native_network_tick_454670(NativeRuntimeContext& context) {
    // Answers true only when the whole tick ran. A fault ends the tick where it stood, is counted,
    // and gives false; guest memory written before it is not rolled back.
    lan::State& s = lan::state(context);
    NativeNetworkStats& stats = s.stats;
    // From here on the module stays off: at the limit no game routine is run again by the tick.
    if (stats.faults >= lan::kFaultLimit) return false;
    // Shared by all contexts. It holds the last fault printed, so that one repeating each tick
    // fills one line only.
    static std::string printed;
    std::string fault;
    try {
        if (!s.started) {
            // Set before the set-up: a set-up that fails is counted once and
            // not tried again.
            s.started = true;
            // The order is fixed: the memory must be mapped before init_objects writes to it, and
            // the objects must stand before 0x45ACB0 runs.
            lan::map_state(context, s);
            lan::N n(context, s);
            n.init_objects();
            lan::run(context, 0x45ACB0, 0, {});
        }
        lan::run(context, 0x454670, 0, {});
        // Counts completed ticks only, so a tick that faults does not advance it.
        ++stats.ticks;
        if (lan::call_recorder != nullptr && stats.ticks == 1) [[unlikely]]
            lan::call_recorder->started(s);
        // Prints at ticks 1, 61, 121 and so on. It runs inside the try, so an exception from the
        // status lines counts as a fault too.
        if (lan::debug_enabled() && stats.ticks % 60 == 1) lan::status_lines(context, s);
        return true;
    } catch (const PcRaceUnmapped& e) {
        char text[64];
        std::snprintf(text, sizeof text, "454670: unmapped PC address %08X", e.address);
        fault = text;
    } catch (const std::exception& e) {
        fault = std::string("454670: ") + e.what();
    }
    // Counted even when the text repeats or debug output is off; only the printing below is
    // filtered.
    lan::count_fault(fault);
    if (lan::debug_enabled() && fault != printed) {
        printed = fault;
        std::fprintf(stderr, "[net] %s\n", fault.c_str());
    }
    return false;
}

namespace lan {
namespace {

// The network screens' factories with the class table each kind's
// constructor stores.
struct ScreenKind {
    u32 factory, table;
};
// A pair is found by its factory, and the table address is then read as five consecutive words, at
// +0 to +16.
constexpr ScreenKind kScreenKinds[] = {
    {0x441690, 0x5C97FC}, {0x4416F0, 0x5C9920}, {0x441750, 0x5C9A28}, {0x441C90, 0x5C1C2C}, {0x441D50, 0x5CD834},
    {0x441DB0, 0x5CD84C}, {0x441ED0, 0x5CDA30}, {0x4423B0, 0x5CDF20}, {0x442410, 0x5C1C48}, {0x442470, 0x5CDF3C},
    {0x4424D0, 0x5CE07C}, {0x442530, 0x5CE094}, {0x4426B0, 0x5CEC34}, {0x4427D0, 0x5CEC54}, {0x442830, 0x5CEC78},
    {0x442890, 0x5CEC98}, {0x4428F0, 0x5CECB8}, {0x442950, 0x5CECD8}, {0x4434C0, 0x59DABC}, {0x443520, 0x59DAD4},
};

// The screen operations the native rows answer: delete, init, control,
// display and suspend of the host list, the two rooms, the wait and error
// screens and the message box.
constexpr u32 kNativeScreenSlots[] = {
    0x47F110, 0x4927B0, 0x492B50, 0x492B70, 0x492B90, 0x492FB0, 0x4C6390, 0x4C63F0, 0x4C6A90, 0x4C6C90,
    0x4C6CB0, 0x4C76A0, 0x4C7770, 0x4C7AB0, 0x4C7F90, 0x4C7FB0, 0x4C8360, 0x4C8710, 0x4C87F0, 0x4C8CE0,
    0x4C8D00, 0x4DC140, 0x4DC1A0, 0x4DCBC0, 0x4DCBE0, 0x4DCCC0, 0x4DCD60, 0x4DD190, 0x4DD1B0, 0x4DD1C0,
};

bool native_screen_slot(u32 routine) {
    for (const u32 r : kNativeScreenSlots)
        if (r == routine) return true;
    return false;
}

}  // namespace

// Whether a screen the factory makes could be driven: each of its five
// operations answered by a native row or a translation of the set. A
// factory of no network screen is not gated.
bool screen_operations_present(State& s, u32 factory) {
    // Factory 0x441690, for example, leads to the words at 0x5C97FC to 0x5C980C. The find test
    // comes before the read, so a table outside the mapped memory gives false and not an
    // exception.
    for (const ScreenKind& kind : kScreenKinds) {
        if (kind.factory != factory) continue;
        for (u32 slot = 0; slot < 20; slot += 4) {
            if (s.memory.find(kind.table + slot, 4) == nullptr) return false;
            const u32 routine = s.memory.u32(kind.table + slot);
            if (!native_screen_slot(routine) && !network_translated(routine)) return false;
        }
        return true;
    }
    return true;
}

}  // namespace lan

// Gives the new object's guest address or 0. The gate needs the started module, because it reads
// the class tables from guest memory; before that the call goes straight to native_network_invoke.
std::uint32_t native_network_screen_create(NativeRuntimeContext& context, std::uint32_t factory) {
    lan::State* module = context.lan_module.get();
    // A screen whose operations are not all there yet is not opened: no
    // object is built and no fault spent, only the hole reported.
    if (module != nullptr && module->started && !lan::screen_operations_present(*module, factory)) {
        driving::service_hole("native_network_screen_create", "screen operations");
        return 0;
    }
    std::uint32_t object = 0;
    return native_network_invoke(context, factory, 0, nullptr, 0, object) != 0 ? object : 0;
}

// The slot is a byte offset into the class table, not an index: 0, 4, 8 and so on. A result of 0
// means the operation was not run to its end.
unsigned native_network_screen_slot(NativeRuntimeContext& context, std::uint32_t object, std::uint32_t slot,
                                    std::uint32_t& out) {
    out = 0;
    lan::State* module = context.lan_module.get();
    // The started flag is set before the memory is mapped, so it does not show by itself that the
    // set-up succeeded; mapped is tested as well.
    if (module == nullptr || !module->mapped || !module->started || module->stats.faults >= lan::kFaultLimit) return 0;
    lan::State& s = lan::state(context);
    if (s.memory.find(object, 4) == nullptr) return 0;
    const std::uint32_t table = s.memory.u32(object);
    // Summed in 64 bits: table 0xFFFFFFFC with slot 4 would wrap to address 0 in 32 bits, but here
    // gives 0x100000004 and is refused.
    if (std::uint64_t{table} + slot + 4 > 0x100000000ull || s.memory.find(table + slot, 4) == nullptr) return 0;
    const std::uint32_t routine = s.memory.u32(table + slot);
    const std::uint32_t destroy[1] = {1};
    // Slot 0 is the delete operation and takes the argument 1; the other slots are called without
    // arguments.
    return native_network_invoke(context, routine, object, slot == 0 ? destroy : nullptr, slot == 0 ? 1 : 0, out);
}

}  // namespace velora::platform
