// The bridge from native code into translated game routines: one call runs a
// routine of a translation set by its x86 address on an emulated processor, a
// per-thread guest stack and the caller's address map, and returns its EAX.
// Calls the routine makes outside its set come back through the processor's
// external-call hook and, as the last resort, reach the caller's call service,
// so native and translated code can call each other to any depth.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/vlrx86_cpu.h"

namespace velora::platform {

struct PcVehicleDrawCall;

struct PcCallAnswer;
class PcComBridge;

// One call of a game routine by x86 address. From translated code it always
// carries the twelve stack words above the return address, and the
// registers EDX, EBX, ESI and EDI as they were at the call.
struct PcRaceCall {
    std::uint32_t address = 0;
    std::uint32_t eax = 0;
    std::uint32_t ecx = 0;
    std::uint32_t count = 0;
    std::uint32_t args[12] = {};
    std::uint32_t edx = 0, ebx = 0, esi = 0, edi = 0;
    // The translated routine whose call this is (0 when the call does not
    // come from a translated call site), for a service that tells callers apart.
    std::uint32_t caller = 0;
    // Where an answer gives back ECX, EDX or an x87 value beside its EAX; null
    // when the caller takes EAX alone (a native caller).
    PcCallAnswer* answer = nullptr;
};

// What a call service gives back beside its EAX (the pc_answer_* functions
// fill it). The caller applies only what the callee's line marks, and a
// value the line does not mark is a fault of the call site, never dropped.
struct PcCallAnswer {
    enum : std::uint8_t { kEcx = 1, kEdx = 2, kSt0 = 4 };
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
    double st0 = 0;
    std::uint8_t gave = 0;
};
// Each returns false when the call has no answer record (a native caller).
bool pc_answer_ecx(const PcRaceCall& call, std::uint32_t ecx);
bool pc_answer_edx(const PcRaceCall& call, std::uint32_t edx);
bool pc_answer_st0(const PcRaceCall& call, double st0);

using PcCallService = std::function<std::uint32_t(const PcRaceCall&)>;

// What a native rewrite receives for one run of its module.
struct PcRaceContext {
    PcRaceMemory& memory;
    driving::PcMatrixStack& matrices;
    PcCallService service;
    std::vector<PcVehicleDrawCall>* draws = nullptr;
};

struct TranslatedRegisters {
    std::uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, esi = 0, edi = 0;
};

// {x86 address, routine}, ascending, ended by a null routine.
struct TranslatedFunction {
    std::uint32_t x86;
    vlrx86::Routine routine;
};
// A second-list line's registers read and result shape (TranslatedPops).
namespace pops_line {
// Registers the callee reads beside EAX and ECX.
inline constexpr std::uint8_t kReadsEdx = 1, kReadsEbx = 2, kReadsEsi = 4, kReadsEdi = 8;
// What it answers: EAX alone (0), and besides ECX, EDX, an x87 value in ST(0);
// with kKeepsEax the callee leaves EAX as it was.
inline constexpr std::uint8_t kGivesEcx = 1, kGivesEdx = 2, kGivesSt0 = 4, kKeepsEax = 8;
}  // namespace pops_line

// {x86 address, argument bytes the routine removes, registers it reads,
// result shape}, ascending, ended by address 0. A line of two fields reads
// no register and answers in EAX.
struct TranslatedPops {
    std::uint32_t x86;
    std::uint32_t bytes;
    std::uint8_t reads = 0;
    std::uint8_t shape = 0;
};
// {guest address, length, host bytes or null for the image's own}, ended by
// length 0.
struct TranslatedCodeData {
    std::uint32_t address;
    std::uint32_t length;
    const std::uint8_t* host;
};

// True when it answered the call (EAX set, the return address and arguments
// removed). The hook finds its set's state with translated_import_user.
using TranslatedImportHook = bool (*)(vlrx86::Cpu&, std::uint32_t);

// One translation set as the bridge sees it. A plain record its user builds;
// the bridge only reads it.
struct TranslatedModule {
    const TranslatedFunction* functions = nullptr;
    const TranslatedPops* pops = nullptr;
    TranslatedImportHook import_hook = nullptr;
    void* import_user = nullptr;  // the import hook's own state (a session, a heap), or null
    driving::PcMatrixStack* matrix_stack = nullptr;
    std::uint32_t* rand_seed = nullptr;
    const TranslatedCodeData* code_data = nullptr;
    std::uint32_t tib = 0;
    const TranslatedModule* next = nullptr;
    // The device object's bridge (bridge/pc_com_bridge.h), or null: calls of
    // its method tables and of the texture-creation import reach it.
    PcComBridge* com = nullptr;
};

// The bridge's record of one running call (the processor's runner_frame).
// The call a translated routine is making when it leaves its set: which
// routine, its call's ordinal, the registers it passes (pops_line kReads
// bits) and whether it reads an x87 result. The kit notes it, and the
// external-call resolution takes it (and clears it) to check the callee's
// line and to name the call site in its faults.
struct CallSite {
    std::uint32_t routine = 0;
    std::uint32_t ordinal = 0;
    std::uint8_t reads = 0;
    bool st0 = false;
    bool noted = false;
};

struct Session {
    PcRaceMemory* memory = nullptr;
    const PcCallService* service = nullptr;
    const TranslatedModule* module = nullptr;
    std::uint8_t* matrix_record = nullptr;  // 12 bytes, or null without a matrix stack
    CallSite site;
};

inline constexpr std::uint32_t kGuestStackBase = 0xFF00000;
inline constexpr std::uint32_t kGuestStackSize = 0x10000;
inline constexpr std::uint32_t kGuestStackTop = 0xFF0FFE0;
inline constexpr std::uint32_t kGuestStackFloor = 0xFF01000;
inline constexpr std::uint32_t kGuestStackLastWord = 0xFF0FFFC;
inline constexpr std::uint32_t kReturnSentinel = 0xFFFFFFF0;
inline constexpr std::uint32_t kNestedMargin = 64;

std::uint32_t translated_call_list(PcRaceMemory& memory, const PcCallService& service,
                                   const TranslatedModule& module, std::uint32_t x86,
                                   const TranslatedRegisters& registers, std::span<const std::uint32_t> args);
std::uint32_t translated_call(PcRaceMemory& memory, const PcCallService& service, const TranslatedModule& module,
                              std::uint32_t x86, std::uint32_t ecx, std::initializer_list<std::uint32_t> args);
std::uint32_t translated_call_registers(PcRaceMemory& memory, const PcCallService& service,
                                        const TranslatedModule& module, std::uint32_t x86,
                                        const TranslatedRegisters& registers,
                                        std::initializer_list<std::uint32_t> args);

// The routine of a table at that address, or null (tables are sorted; of
// equal addresses the first entry answers).
vlrx86::Routine translated_find(const TranslatedFunction* table, std::uint32_t x86);
// A table that lives for the whole process (a set's own table) is registered
// with its length at start-up and indexed once: lookups in it then cost one
// index read and a compare, wherever the address lies. Tables that are not
// registered (built for one call) are walked. Refuses a table out of address
// order; at most sixteen tables.
void translated_register_static_table(const TranslatedFunction* table, std::size_t length);
// The bytes a pops table gives for that address, 0 when it has no entry. A
// registered table (a set's own, with its length, at start-up) is looked up
// in its index, a few lines per lookup; one that is not (built for a call or
// a test) is walked.
std::uint32_t translated_pops(const TranslatedPops* table, std::uint32_t x86);
// The whole line of that address, or null.
const TranslatedPops* translated_pops_line(const TranslatedPops* table, std::uint32_t x86);
// Refuses a table out of address order or with an address twice; at most
// sixteen tables.
void translated_register_pops_table(const TranslatedPops* table, std::size_t length);

// A routine whose address only the installed image gives: slot `slot` of the
// guest vtable at `vtable`. A set lists each once; its installation binding
// reads the slot and enters the address, unless the set's constant table
// holds it or it lies outside the code area. Lookups in the set's table
// consult the entered aliases only when the constant table has no routine.
struct TranslatedAlias {
    std::uint32_t vtable;
    std::uint32_t slot;
    vlrx86::Routine routine;
    std::uint32_t bytes;  // argument bytes the routine removes
    const char* name;
};
// The code area of the image, where an alias's routine must lie.
inline constexpr std::uint32_t kCodeAreaFirst = 0x401000;
inline constexpr std::uint32_t kCodeAreaEnd = 0x590000;
// Registers a set's aliases with its (registered) constant table; none is
// entered yet.
void translated_register_aliases(const TranslatedFunction* table, std::span<const TranslatedAlias> aliases);
// Enters the aliases of `table` from the image: `read` gives the word at a
// guest address (false when the image lacks it). Never throws; returns the
// text of what was refused, one line each ("" when everything was entered).
// Entering again replaces the earlier entries.
std::string translated_bind_aliases(const TranslatedFunction* table, bool (*read)(std::uint32_t, std::uint32_t&));
// Forgets the entered aliases of `table` (as before installation).
void translated_unbind_aliases(const TranslatedFunction* table);
// The name faults give a routine: its address, or for an alias's routine
// (which runs under its slot word's address) the vtable, slot and name.
std::string translated_routine_name(std::uint32_t x86);
// The text of a fault at x86: "translated code at <x86>: <text>", an alias's
// routine named by its vtable and slot.
std::string translated_fault_message(std::uint32_t x86, const std::string& text);
// The alias line whose routine answers at x86 in `table`, or null.
const TranslatedAlias* translated_alias_at(const TranslatedFunction* table, std::uint32_t x86);

// Stack argument i of the call being answered ([esp + 4 + 4i]); 0 when that
// word would lie above the guest stack's last word.
std::uint32_t translated_arg(vlrx86::Cpu& cpu, std::uint32_t i);
// EAX = value; removes the return address and `bytes` of arguments.
void translated_return(vlrx86::Cpu& cpu, std::uint32_t value, std::uint32_t bytes);

// The find_routine hook: the running module's own table, not its chain.
vlrx86::Routine lookup(std::uint32_t x86);

// The fault hook the bridge gives every processor: throws std::runtime_error
// "translated code at <x86>: <text>".
[[noreturn]] void translated_fault(vlrx86::Cpu& cpu, std::uint32_t x86, const char* text);

// Where code-data ranges without host bytes come from: the executable image's
// bytes at a guest address. The layer that holds the image sets it; until then
// such a range refuses the call.
using TranslatedImageBytes = const std::uint8_t* (*)(std::uint32_t address, std::uint32_t length);
void translated_set_image_source(TranslatedImageBytes source);

// Maps a set's code-data ranges read-only, as the bridge does for the set's
// calls: host bytes where a range names them, else the image source's.
// Throws std::runtime_error naming the call x86 when the image lacks one.
void translated_map_code_data(PcRaceMemory& memory, const TranslatedCodeData* d, std::uint32_t x86);

// The session of the call a processor belongs to (null outside the bridge).
inline Session* translated_session(vlrx86::Cpu& cpu) {
    return static_cast<Session*>(cpu.runner_frame);
}

// The import hook's state of the running call's module (its import_user).
inline void* translated_import_user(vlrx86::Cpu& cpu) {
    Session* s = translated_session(cpu);
    return s && s->module ? s->module->import_user : nullptr;
}

// Resolution of calls that leave a translated routine's set (the bridge fills
// call_external with it).
void external_call(vlrx86::Cpu& cpu, std::uint32_t target);

// Number of translated calls running on this thread.
std::size_t translated_active_count();

// Writes the VLR_TR_COUNT counters to standard error.
void trcount_dump();

// The module whose table lookup() searches on this thread (null outside calls).
const TranslatedModule* translated_lookup_module();

}  // namespace velora::platform
