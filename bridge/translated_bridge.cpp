#include "bridge/translated_bridge.h"

#include "bridge/fresh_blocks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velora::platform {

namespace {

using vlrx86::Cpu;
using vlrx86::hex;

// A registered table's index: one slot per 16-byte line of the address span,
// holding 1 + the index of the line's first entry (0: no routine starts in
// that line). Entries of a line are adjacent in a sorted table, and a line
// holds at most a handful of routine starts, so a lookup reads one slot and
// compares one or two entries.
// A set's image-bound aliases: its lines, and the addresses the installed
// image gave them.
struct AliasSet {
    static constexpr std::size_t kMax = 32;
    std::span<const TranslatedAlias> lines;
    struct Entered {
        std::uint32_t x86;
        const TranslatedAlias* line;
    };
    std::array<Entered, kMax> entered{};
    std::size_t count = 0;

    vlrx86::Routine find(std::uint32_t x86) const {
        for (std::size_t i = 0; i < count; ++i)
            if (entered[i].x86 == x86) return entered[i].line->routine;
        return nullptr;
    }
};

struct TableIndex {
    const TranslatedFunction* table = nullptr;
    std::size_t length = 0;
    std::uint32_t base = 0;
    std::vector<std::uint32_t> slots;
    // Consulted only after the constant index misses; null without aliases.
    AliasSet* aliases = nullptr;

    [[gnu::noinline]] vlrx86::Routine find_alias(std::uint32_t x86) const {
        return aliases ? aliases->find(x86) : nullptr;
    }

    // The line's first entry is nearly always the one asked for, so it is
    // compared before the walk tests whether the next entry shares the line.
    [[gnu::always_inline]] vlrx86::Routine find(std::uint32_t x86) const {
        if (vlrx86::Routine r = find_constant(x86)) [[likely]]
            return r;
        return find_alias(x86);
    }
    [[gnu::always_inline]] vlrx86::Routine find_constant(std::uint32_t x86) const {
        const std::uint32_t line = (x86 - base) >> 4;
        if (line >= slots.size()) return nullptr;  // also every x86 below base, wrapped
        std::uint32_t i = slots[line];
        if (i == 0) return nullptr;
        for (--i; i < length; ++i) {
            const std::uint32_t at = table[i].x86;
            if (at == x86) return table[i].routine;
            if ((at - base) >> 4 != line) break;
        }
        return nullptr;
    }
};

// The guest stack as the innermost running call found it: while the map
// still holds the same mappings, an access inside it needs no lookup, since
// the mapping that served the whole stack range then still serves it.
struct StackWindow {
    const PcRaceMemory* memory = nullptr;
    std::uint8_t* host = nullptr;  // host address of kGuestStackBase
    std::size_t count = 0;         // the map's number of mappings when found
};

// Everything the bridge keeps per thread, in one constant-initialised,
// trivially destructible record: reaching it is a plain thread-pointer
// offset, with no initialisation guard on the way of every call.
struct ThreadState {
    const TranslatedModule* lookup_module = nullptr;
    const TableIndex* lookup_index = nullptr;  // lookup_module's table index, or null
    // The running calls form a chain through their frames on the host stack;
    // only the innermost and the number of them are needed here.
    Cpu* innermost = nullptr;
    std::size_t active = 0;
    std::uint8_t* stack = nullptr;  // 64 KiB, zero when the thread first needs it
    StackWindow window;
    const TableIndex* last_index = nullptr;  // the last table asked for
    // The code-data table an active call has mapped, and into which map: a
    // nested call of the same set finds its ranges mapped already.
    const TranslatedCodeData* code_data = nullptr;
    const PcRaceMemory* code_data_memory = nullptr;
};

constinit thread_local ThreadState t_state{};

// The thread's guest stack, made on its first outermost call and freed with
// the thread.
std::uint8_t* thread_stack() {
    if (t_state.stack == nullptr) [[unlikely]] {
        thread_local std::unique_ptr<std::uint8_t[]> owner = std::make_unique<std::uint8_t[]>(kGuestStackSize);
        t_state.stack = owner.get();
    }
    return t_state.stack;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr;
}

bool count_enabled() {
    static const bool on = env_set("VLR_TR_COUNT");
    return on;
}

// Looked up at each fault rather than once: faults are rare, and a switch set
// while the process runs takes effect at the next one.
bool stack_trace_enabled() { return env_set("VLR_TR_STACK"); }

std::map<std::uint32_t, unsigned long long>*& counters() {
    static std::map<std::uint32_t, unsigned long long>* map = nullptr;
    return map;
}

// Out of line, so that the window's test above it needs no saved registers.
[[gnu::noinline]] std::uint8_t* memory_at(const PcRaceMemory* memory, std::uint32_t address, std::uint32_t size,
                                          bool write) {
    return memory->at(address, size, write);
}

std::uint8_t* memory_hook(void* user, std::uint32_t address, std::uint32_t size, bool write) {
    const PcRaceMemory* memory = static_cast<PcRaceMemory*>(user);
    const std::uint32_t offset = address - kGuestStackBase;
    const StackWindow& w = t_state.window;
    if (w.memory == memory && offset < kGuestStackSize && size <= kGuestStackSize - offset &&
        memory->count() == w.count) [[likely]]
        return w.host + offset;
    return memory_at(memory, address, size, write);
}

// Whether a 4-byte access at the stack's base is served: the newest mapping
// that overlaps it decides, as the map's own lookup rules.
bool stack_served(const PcRaceMemory& memory) {
    const std::vector<PcRaceMemory::Region>& regions = memory.regions();
    for (std::size_t i = regions.size(); i-- > 0;) {
        const PcRaceMemory::Region& r = regions[i];
        if (r.length == 0) continue;
        const std::uint64_t end = std::uint64_t{r.base} + r.length;
        if (r.base < kGuestStackBase + 4 && end > kGuestStackBase)
            return r.base <= kGuestStackBase && end >= kGuestStackBase + 4;
    }
    return false;
}

// A processor as the bridge starts it: zero but for the control words. The
// x87 and SSE state is one block filled at once (a fill per register went
// out to the library's memset sixteen times a call); the general registers
// and hooks are stored once each, with their zero or with the value the
// call gives them.
void fresh(Cpu& c) {
    static_assert(std::is_standard_layout_v<Cpu> && std::is_trivially_copyable_v<Cpu>);
    constexpr std::size_t from = offsetof(Cpu, fpu_stack), to = offsetof(Cpu, fs_base);
#if defined(__SSE2__)
    // Unrolled 16-byte stores: a string store's start-up cost alone was a
    // third of a whole call.
    static_assert((to - from) % 16 == 0);
    char* const block = reinterpret_cast<char*>(&c) + from;
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 32
    for (std::size_t i = 0; i < to - from; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), zero);
#else
    std::memset(reinterpret_cast<char*>(&c) + from, 0, to - from);
#endif
    c.fpu_control = 0x037F;
    c.fs_base = 0;
    c.mxcsr = 0x1F80;
    c.memory_base = nullptr;
    c.eax = c.ecx = c.edx = c.ebx = c.esp = c.ebp = c.esi = c.edi = 0;
    c.runner_frame = nullptr;
    c.call_external = nullptr;
    c.find_routine = nullptr;
    c.fault = nullptr;
    c.memory_user = nullptr;
    c.memory_access = nullptr;
    c.call_depth = 0;
}

// The stack window of a call once its mappings are made: only when one
// writable mapping serves the whole stack range.
StackWindow find_window(const PcRaceMemory& memory) {
    const PcRaceMemory::Region* r = memory.find(kGuestStackBase, kGuestStackSize);
    if (r == nullptr || !r->writable) return {};
    return {&memory, r->host + (kGuestStackBase - r->base), memory.count()};
}

TranslatedImageBytes& image_source() {
    static TranslatedImageBytes source = nullptr;
    return source;
}


void print_fault_stack(Cpu& cpu, PcRaceMemory& memory, std::uint32_t x86) {
    std::fprintf(stderr, "[tr] fault in %s, eip-ish stack:", hex(x86).c_str());
    for (std::uint64_t a = cpu.esp; a <= kGuestStackLastWord; a += 4) {
        const PcRaceMemory::Region* r = memory.find(static_cast<std::uint32_t>(a), 4);
        if (r == nullptr) continue;
        const std::uint32_t v = memory.u32(static_cast<std::uint32_t>(a));
        if (v >= 0x401000 && v <= 0x58FFFF) std::fprintf(stderr, " %06X", v);
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

void trcount_dump() {
    auto* map = counters();
    if (map == nullptr) return;
    std::fprintf(stderr, "[trcount]");
    for (const auto& [address, count] : *map) std::fprintf(stderr, " %x=%llu", address, count);
    std::fprintf(stderr, "\n");
}

namespace {

constexpr std::size_t kMaxTables = 16;

// A registered pops table's index: for each 4 KiB of the address span, the
// first line at or above it, so a lookup compares the few lines of one
// bucket (about three for a set's 1,290 lines).
struct PopsTable {
    const TranslatedPops* table = nullptr;
    std::size_t length = 0;
    std::uint32_t base = 0;
    std::vector<std::uint32_t> first;  // one per bucket, then the length

    const TranslatedPops* find(std::uint32_t x86) const {
        const std::uint32_t b = (x86 - base) >> 12;
        if (b + std::size_t{1} >= first.size()) return nullptr;  // also every x86 below base, wrapped
        for (std::uint32_t i = first[b], end = first[b + 1]; i < end; ++i) {
            if (table[i].x86 == x86) return &table[i];
            if (table[i].x86 > x86) break;
        }
        return nullptr;
    }
};

struct Registry {
    std::array<TableIndex, kMaxTables> tables;
    std::size_t count = 0;
    std::array<PopsTable, kMaxTables> pops;
    std::size_t pops_count = 0;
    std::array<AliasSet, 4> alias_sets;
    std::size_t alias_count = 0;
};
// Constant-initialised, so a lookup needs no guard and a set may register
// from any static initialiser.
constinit Registry g_registry{};
Registry& registry() { return g_registry; }

// The last table asked for on this thread is nearly always the next one
// asked for.
[[gnu::always_inline]] inline const TableIndex* index_of(const TranslatedFunction* table) {
    const TableIndex* last = t_state.last_index;
    if (last && last->table == table) [[likely]]
        return last;
    const Registry& r = registry();
    for (std::size_t i = 0; i < r.count; ++i)
        if (r.tables[i].table == table) return t_state.last_index = &r.tables[i];
    return nullptr;
}

vlrx86::Routine walk(const TranslatedFunction* table, std::uint32_t x86) {
    // Only the terminator marks a table's end, and a table built for one call
    // may share an address with an earlier one. Sorted order lets the walk
    // stop at the first larger address.
    for (; table->routine != nullptr; ++table) {
        if (table->x86 == x86) return table->routine;
        if (table->x86 > x86) break;
    }
    return nullptr;
}

[[gnu::always_inline]] inline vlrx86::Routine find_in(const TableIndex* index, const TranslatedFunction* table, std::uint32_t x86) {
    if (index) return index->find(x86);
    return table ? walk(table, x86) : nullptr;
}

}  // namespace

void translated_register_static_table(const TranslatedFunction* table, std::size_t length) {
    for (std::size_t i = 1; i < length; ++i)
        if (table[i].x86 < table[i - 1].x86)
            throw std::logic_error("translated call: table entry " + hex(table[i].x86) + " out of address order");
    TableIndex index;
    index.table = table;
    index.length = length;
    if (length != 0) {
        index.base = table[0].x86 & ~15u;
        index.slots.assign(((table[length - 1].x86 - index.base) >> 4) + 1, 0);
        for (std::size_t i = length; i-- > 0;)
            index.slots[(table[i].x86 - index.base) >> 4] = static_cast<std::uint32_t>(i + 1);
    }
    Registry& r = registry();
    for (std::size_t i = 0; i < r.count; ++i)
        if (r.tables[i].table == table) {
            index.aliases = r.tables[i].aliases;
            r.tables[i] = std::move(index);
            return;
        }
    if (r.count == kMaxTables) throw std::logic_error("translated call: too many registered tables");
    r.tables[r.count++] = std::move(index);
}

vlrx86::Routine translated_find(const TranslatedFunction* table, std::uint32_t x86) {
    if (table == nullptr) return nullptr;
    return find_in(index_of(table), table, x86);
}

std::string translated_fault_message(std::uint32_t x86, const std::string& text) {
    if (x86 < kCodeAreaFirst || x86 >= kCodeAreaEnd) {  // an alias's routine runs under its slot word's address
        const std::string name = translated_routine_name(x86);
        if (name != hex(x86)) return "translated code at vtable " + name + ": " + text;
    }
    return vlrx86::fault_message(x86, text);
}

void translated_fault(Cpu&, std::uint32_t x86, const char* text) {
    throw std::runtime_error(translated_fault_message(x86, text));
}

void translated_set_image_source(TranslatedImageBytes source) { image_source() = source; }

// Each run of contiguous ranges as one mapping (their image bytes are
// contiguous too).
void translated_map_code_data(PcRaceMemory& memory, const TranslatedCodeData* d, std::uint32_t x86) {
    while (d->length != 0) {
        std::uint32_t start = d->address;
        std::uint64_t end = std::uint64_t{d->address} + d->length;
        const std::uint8_t* host = d->host;
        const TranslatedCodeData* next = d + 1;
        while (next->length != 0 && next->address == end &&
               (host == nullptr ? next->host == nullptr : next->host == host + (end - start))) {
            end += next->length;
            ++next;
        }
        const std::uint32_t length = static_cast<std::uint32_t>(end - start);
        if (host == nullptr) {
            if (image_source() == nullptr)
                throw std::runtime_error("translated call " + hex(x86) + ": no executable image for code data at " +
                                         hex(start));
            host = image_source()(start, length);
            if (host == nullptr)
                throw std::runtime_error("translated call " + hex(x86) + ": the executable image lacks code data at " +
                                         hex(start));
        }
        memory.map_const(start, host, length);
        d = next;
    }
}

namespace {

const PopsTable* pops_of(const TranslatedPops* table) {
    thread_local const PopsTable* last = nullptr;
    if (last && last->table == table) [[likely]]
        return last;
    const Registry& r = registry();
    for (std::size_t i = 0; i < r.pops_count; ++i)
        if (r.pops[i].table == table) return last = &r.pops[i];
    return nullptr;
}

TableIndex* mutable_index_of(const TranslatedFunction* table) {
    Registry& r = registry();
    for (std::size_t i = 0; i < r.count; ++i)
        if (r.tables[i].table == table) return &r.tables[i];
    return nullptr;
}

}  // namespace

void translated_register_pops_table(const TranslatedPops* table, std::size_t length) {
    for (std::size_t i = 1; i < length; ++i)
        if (table[i].x86 <= table[i - 1].x86)
            throw std::logic_error("translated call: pops line " + hex(table[i].x86) + " out of address order");
    PopsTable index;
    index.table = table;
    index.length = length;
    if (length != 0) {
        index.base = table[0].x86 & ~0xFFFu;
        const std::uint32_t buckets = ((table[length - 1].x86 - index.base) >> 12) + 1;
        index.first.resize(buckets + 1);
        std::uint32_t i = 0;
        for (std::uint32_t b = 0; b < buckets; ++b) {
            const std::uint64_t start = std::uint64_t{index.base} + (std::uint64_t{b} << 12);
            while (i < length && table[i].x86 < start) ++i;
            index.first[b] = i;
        }
        index.first[buckets] = static_cast<std::uint32_t>(length);
    }
    Registry& r = registry();
    for (std::size_t i = 0; i < r.pops_count; ++i)
        if (r.pops[i].table == table) {
            r.pops[i] = std::move(index);
            return;
        }
    if (r.pops_count == kMaxTables) throw std::logic_error("translated call: too many registered pops tables");
    r.pops[r.pops_count++] = std::move(index);
}

const TranslatedPops* translated_pops_line(const TranslatedPops* table, std::uint32_t x86) {
    if (table == nullptr) return nullptr;
    if (const PopsTable* p = pops_of(table)) return p->find(x86);
    // A table built for one call, whose order nothing has checked: walked.
    for (; table->x86 != 0; ++table)
        if (table->x86 == x86) return table;
    return nullptr;
}

std::uint32_t translated_pops(const TranslatedPops* table, std::uint32_t x86) {
    const TranslatedPops* line = translated_pops_line(table, x86);
    return line ? line->bytes : 0;
}

void translated_register_aliases(const TranslatedFunction* table, std::span<const TranslatedAlias> aliases) {
    TableIndex* index = mutable_index_of(table);
    if (index == nullptr) throw std::logic_error("translated call: aliases of a table that is not registered");
    if (aliases.size() > AliasSet::kMax) throw std::logic_error("translated call: too many aliases");
    Registry& r = registry();
    if (index->aliases == nullptr) {
        if (r.alias_count == r.alias_sets.size()) throw std::logic_error("translated call: too many alias lists");
        index->aliases = &r.alias_sets[r.alias_count++];
    }
    index->aliases->lines = aliases;
    index->aliases->count = 0;
}

std::string translated_bind_aliases(const TranslatedFunction* table, bool (*read)(std::uint32_t, std::uint32_t&)) {
    TableIndex* index = mutable_index_of(table);
    if (index == nullptr || index->aliases == nullptr) return "";
    AliasSet& set = *index->aliases;
    set.count = 0;
    std::string refused;
    for (const TranslatedAlias& line : set.lines) {
        const std::string who = std::string(line.name) + " (vtable " + hex(line.vtable) + " slot " +
                                std::to_string(line.slot) + ")";
        std::uint32_t x86 = 0;
        bool have = false;
        try {
            have = read(line.vtable + 4 * line.slot, x86);
        } catch (...) {
            have = false;
        }
        if (!have) {
            refused += who + ": the image has no such slot\n";
        } else if (x86 < kCodeAreaFirst || x86 >= kCodeAreaEnd) {
            refused += who + ": " + hex(x86) + " lies outside the code area\n";
        } else if (index->find_constant(x86) != nullptr) {
            refused += who + ": " + hex(x86) + " is a routine of the constant table\n";
        } else if (set.find(x86) != nullptr) {
            refused += who + ": " + hex(x86) + " is entered for another alias already\n";
        } else {
            set.entered[set.count++] = {x86, &line};
        }
    }
    return refused;
}

void translated_unbind_aliases(const TranslatedFunction* table) {
    if (TableIndex* index = mutable_index_of(table); index && index->aliases) index->aliases->count = 0;
}

const TranslatedAlias* translated_alias_at(const TranslatedFunction* table, std::uint32_t x86) {
    const TableIndex* index = table ? index_of(table) : nullptr;
    if (index == nullptr || index->aliases == nullptr) return nullptr;
    for (std::size_t i = 0; i < index->aliases->count; ++i)
        if (index->aliases->entered[i].x86 == x86) return index->aliases->entered[i].line;
    return nullptr;
}

std::string translated_routine_name(std::uint32_t x86) {
    const Registry& r = registry();
    for (std::size_t i = 0; i < r.alias_count; ++i)
        for (const TranslatedAlias& line : r.alias_sets[i].lines)
            if (line.vtable + 4 * line.slot == x86)
                return hex(line.vtable) + " slot " + std::to_string(line.slot) + " (" + line.name + ")";
    return hex(x86);
}

bool pc_answer_ecx(const PcRaceCall& call, std::uint32_t ecx) {
    if (call.answer == nullptr) return false;
    call.answer->ecx = ecx;
    call.answer->gave |= PcCallAnswer::kEcx;
    return true;
}
bool pc_answer_edx(const PcRaceCall& call, std::uint32_t edx) {
    if (call.answer == nullptr) return false;
    call.answer->edx = edx;
    call.answer->gave |= PcCallAnswer::kEdx;
    return true;
}
bool pc_answer_st0(const PcRaceCall& call, double st0) {
    if (call.answer == nullptr) return false;
    call.answer->st0 = st0;
    call.answer->gave |= PcCallAnswer::kSt0;
    return true;
}

vlrx86::Routine lookup(std::uint32_t x86) {
    const ThreadState& ts = t_state;
    return ts.lookup_module ? find_in(ts.lookup_index, ts.lookup_module->functions, x86) : nullptr;
}

const TranslatedModule* translated_lookup_module() { return t_state.lookup_module; }

std::size_t translated_active_count() { return t_state.active; }

std::uint32_t translated_arg(Cpu& cpu, std::uint32_t i) {
    const std::uint64_t a = std::uint64_t{cpu.esp} + 4 + 4 * std::uint64_t{i};
    if (a > kGuestStackLastWord) return 0;
    return vlrx86::rd32(cpu, static_cast<std::uint32_t>(a));
}

void translated_return(Cpu& cpu, std::uint32_t value, std::uint32_t bytes) {
    cpu.eax = value;
    cpu.esp += 4 + bytes;
}

std::uint32_t translated_call_list(PcRaceMemory& memory, const PcCallService& service,
                                   const TranslatedModule& module, std::uint32_t x86,
                                   const TranslatedRegisters& registers, std::span<const std::uint32_t> args) {
    const TableIndex* index = module.functions ? index_of(module.functions) : nullptr;
    const vlrx86::Routine routine = find_in(index, module.functions, x86);
    if (routine == nullptr) throw std::logic_error("translated call: " + hex(x86) + " is not translated");

    if (count_enabled()) {
        auto*& map = counters();
        if (map == nullptr) {
            map = new std::map<std::uint32_t, unsigned long long>();
            std::atexit(trcount_dump);
        }
        ++(*map)[x86];
    }

    ThreadState& ts = t_state;
    const std::size_t n0 = memory.count();
    const TranslatedModule* saved_lookup = ts.lookup_module;
    const TableIndex* saved_index = ts.lookup_index;
    const StackWindow saved_window = ts.window;
    const TranslatedCodeData* const saved_code_data = ts.code_data;
    const PcRaceMemory* const saved_code_data_memory = ts.code_data_memory;
    Cpu* const saved_innermost = ts.innermost;
    std::array<std::uint8_t, driving::kMatrixStackRecordBytes> record{};
    const driving::Bytes record_bytes(record.data(), record.size());
    driving::PcMatrixStack* matrices = module.matrix_stack;

    Session session{&memory, &service, &module, matrices ? record.data() : nullptr, {}};
    union Record {
        Record() {}
        Cpu cpu;
    } storage;
    Cpu& cpu = storage.cpu;
    fresh(cpu);
    bool pushed = false;
    std::uint32_t low = 0;
    // Undone on return and on a fault alike.
    const auto restore = [&]() __attribute__((always_inline)) {
        if (matrices && pushed) driving::read_matrix_stack_record(*matrices, record_bytes);
        if (pushed) {
            ts.innermost = saved_innermost;
            --ts.active;
        }
        ts.lookup_module = saved_lookup;
        ts.lookup_index = saved_index;
        ts.window = saved_window;
        ts.code_data = saved_code_data;
        ts.code_data_memory = saved_code_data_memory;
        memory.truncate(n0);
    };
    try {
        const bool own_stack = !stack_served(memory);
        if (own_stack) memory.map(kGuestStackBase, thread_stack(), kGuestStackSize);
        if (module.code_data && (ts.code_data != module.code_data || ts.code_data_memory != &memory)) {
            translated_map_code_data(memory, module.code_data, x86);
            ts.code_data = module.code_data;
            ts.code_data_memory = &memory;
        }
        if (matrices) {
            memory.map(driving::kMatrixArenaGuest, matrices->arena, matrices->size);
            memory.map(driving::kMatrixStackRecordGuest, record.data(), record.size());
            driving::write_matrix_stack_record(*matrices, record_bytes);
        }

        // The stack window: the thread's own stack when this call mapped it
        // and nothing mapped after it overlaps it; else whatever one mapping
        // serves the whole range, if one does.
        StackWindow window;
        if (own_stack) {
            window = {&memory, ts.stack, memory.count()};
            for (std::size_t i = n0 + 1; i < memory.count(); ++i) {
                const PcRaceMemory::Region& r = memory.regions()[i];
                if (r.length != 0 && r.base < kGuestStackBase + kGuestStackSize &&
                    std::uint64_t{r.base} + r.length > kGuestStackBase)
                    window = {};
            }
        } else if (ts.window.memory == &memory && ts.window.count == memory.count()) {
            window = ts.window;
        } else {
            window = find_window(memory);
        }
        ts.window = window;

        cpu.memory_user = &memory;
        cpu.memory_access = memory_hook;
        cpu.runner_frame = &session;
        cpu.find_routine = lookup;
        cpu.fault = translated_fault;
        cpu.call_external = external_call;

        ts.lookup_module = &module;
        ts.lookup_index = index;

        std::uint32_t top = kGuestStackTop;
        if (ts.innermost != nullptr) {
            const std::uint32_t outer = ts.innermost->esp;
            top = outer >= kNestedMargin ? outer - kNestedMargin : 0;
            // A call back into the set from a native row it called continues
            // the caller's chain: the nesting bound counts the whole of it.
            cpu.call_depth = ts.innermost->call_depth;
        }
        if (top < kGuestStackFloor) throw std::runtime_error("translated call " + hex(x86) + ": guest stack exhausted");
        // The arguments, last first, then the return sentinel; straight into
        // the stack window when the whole frame lies in it.
        const std::uint64_t frame = 4 * (std::uint64_t{args.size()} + 1);
        if (window.memory != nullptr && frame <= top - kGuestStackBase) {
            cpu.esp = static_cast<std::uint32_t>(top - frame);
            std::uint8_t* p = window.host + (cpu.esp - kGuestStackBase);
            driving::Bytes::store32(p, kReturnSentinel);
            for (std::size_t i = 0; i < args.size(); ++i) driving::Bytes::store32(p + 4 + 4 * i, args[i]);
        } else {
            cpu.esp = top;
            for (auto it = args.rbegin(); it != args.rend(); ++it) vlrx86::push32(cpu, *it);
            vlrx86::push32(cpu, kReturnSentinel);
        }
        low = cpu.esp + 4;
        // A rig's pattern over the dead stack below the frame: what a body
        // reads there before writing it is that byte, not the last call's.
        if (const std::uint8_t fill = fresh_frame_fill(); fill != 0 && window.memory != nullptr &&
                                                             cpu.esp - kGuestStackBase <= kGuestStackSize)
            std::memset(window.host, fill, cpu.esp - kGuestStackBase);

        cpu.eax = registers.eax;
        cpu.ecx = registers.ecx;
        cpu.edx = registers.edx;
        cpu.ebx = registers.ebx;
        cpu.esi = registers.esi;
        cpu.edi = registers.edi;
        cpu.ebp = 0;
        cpu.fs_base = module.tib;

        ts.innermost = &cpu;
        ++ts.active;
        pushed = true;
        routine(cpu);
    } catch (...) {
        if (pushed && stack_trace_enabled() && ts.active == 1) print_fault_stack(cpu, memory, x86);
        restore();
        throw;
    }
    restore();

    const std::uint64_t with_args = std::uint64_t{low} + 4 * std::uint64_t{args.size()};
    if (cpu.esp != low && cpu.esp != with_args)
        throw std::runtime_error("translated call " + hex(x86) + ": stack not balanced");
    return cpu.eax;
}

std::uint32_t translated_call(PcRaceMemory& memory, const PcCallService& service, const TranslatedModule& module,
                              std::uint32_t x86, std::uint32_t ecx, std::initializer_list<std::uint32_t> args) {
    TranslatedRegisters r;
    r.ecx = ecx;
    return translated_call_list(memory, service, module, x86, r, {args.begin(), args.size()});
}

std::uint32_t translated_call_registers(PcRaceMemory& memory, const PcCallService& service,
                                        const TranslatedModule& module, std::uint32_t x86,
                                        const TranslatedRegisters& registers,
                                        std::initializer_list<std::uint32_t> args) {
    return translated_call_list(memory, service, module, x86, registers, {args.begin(), args.size()});
}

}  // namespace velora::platform
