#include "bridge/translated_bridge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

#include "install/exe_image.h"

namespace velora::platform {

namespace {

using vlrx86::Cpu;
using vlrx86::hex;

struct ThreadState {
    const TranslatedModule* lookup_module = nullptr;
    std::vector<Cpu*> active;
    std::unique_ptr<std::uint8_t[]> stack;  // 64 KiB, zero when the thread starts
};

ThreadState& thread_state() {
    thread_local ThreadState state = [] {
        ThreadState s;
        s.active.reserve(16);
        s.stack = std::make_unique<std::uint8_t[]>(kGuestStackSize);
        return s;
    }();
    return state;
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

std::uint8_t* memory_hook(void* user, std::uint32_t address, std::uint32_t size, bool write) {
    return static_cast<PcRaceMemory*>(user)->at(address, size, write);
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
struct StaticTable {
    const TranslatedFunction* table = nullptr;
    std::size_t length = 0;
};
std::array<StaticTable, 8>& static_tables() {
    static std::array<StaticTable, 8> tables{};
    return tables;
}
}  // namespace

void translated_register_static_table(const TranslatedFunction* table, std::size_t length) {
    for (StaticTable& t : static_tables())
        if (t.table == nullptr || t.table == table) {
            t = {table, length};
            return;
        }
    throw std::logic_error("translated call: too many registered tables");
}

vlrx86::Routine translated_find(const TranslatedFunction* table, std::uint32_t x86) {
    if (table == nullptr) return nullptr;
    for (const StaticTable& t : static_tables()) {
        if (t.table == nullptr) break;
        if (t.table != table) continue;
        const TranslatedFunction* end = table + t.length;
        const TranslatedFunction* it = std::lower_bound(
            table, end, x86, [](const TranslatedFunction& e, std::uint32_t a) { return e.x86 < a; });
        return it != end && it->x86 == x86 ? it->routine : nullptr;
    }
    // A walk rather than a bisection: only the terminator marks a table's end,
    // and a table built for one call may share an address with an earlier one.
    // Sorted order lets the walk stop at the first larger address.
    for (; table->routine != nullptr; ++table) {
        if (table->x86 == x86) return table->routine;
        if (table->x86 > x86) break;
    }
    return nullptr;
}

std::uint32_t translated_pops(const TranslatedPops* table, std::uint32_t x86) {
    if (table == nullptr) return 0;
    for (; table->x86 != 0; ++table)
        if (table->x86 == x86) return table->bytes;
    return 0;
}

vlrx86::Routine lookup(std::uint32_t x86) {
    const TranslatedModule* m = thread_state().lookup_module;
    return m ? translated_find(m->functions, x86) : nullptr;
}

const TranslatedModule* translated_lookup_module() { return thread_state().lookup_module; }

std::size_t translated_active_count() { return thread_state().active.size(); }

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
    const vlrx86::Routine routine = translated_find(module.functions, x86);
    if (routine == nullptr) throw std::logic_error("translated call: " + hex(x86) + " is not translated");

    if (count_enabled()) {
        auto*& map = counters();
        if (map == nullptr) {
            map = new std::map<std::uint32_t, unsigned long long>();
            std::atexit(trcount_dump);
        }
        ++(*map)[x86];
    }

    ThreadState& ts = thread_state();
    const std::size_t n0 = memory.count();
    const TranslatedModule* saved_lookup = ts.lookup_module;
    std::array<std::uint8_t, driving::kMatrixStackRecordBytes> record{};
    const driving::Bytes record_bytes(record.data(), record.size());
    driving::PcMatrixStack* matrices = module.matrix_stack;

    Session session{&memory, &service, &module, matrices ? record.data() : nullptr};
    Cpu cpu;
    bool pushed = false;
    std::uint32_t low = 0;
    // Undone on return and on a fault alike.
    const auto restore = [&] {
        if (matrices && pushed) driving::read_matrix_stack_record(*matrices, record_bytes);
        if (pushed) ts.active.pop_back();
        ts.lookup_module = saved_lookup;
        memory.truncate(n0);
    };
    try {
        if (memory.find(kGuestStackBase, 4) == nullptr) memory.map(kGuestStackBase, ts.stack.get(), kGuestStackSize);
        if (module.code_data)
            for (const TranslatedCodeData* d = module.code_data; d->length != 0; ++d)
                memory.map_const(d->address, d->host ? d->host : exe_image_bytes(d->address, d->length), d->length);
        if (matrices) {
            memory.map(driving::kMatrixArenaGuest, matrices->arena, matrices->size);
            memory.map(driving::kMatrixStackRecordGuest, record.data(), record.size());
            driving::write_matrix_stack_record(*matrices, record_bytes);
        }

        cpu.memory_user = &memory;
        cpu.memory_access = memory_hook;
        cpu.runner_frame = &session;
        cpu.find_routine = lookup;
        cpu.call_external = external_call;

        ts.lookup_module = &module;

        std::uint32_t top = kGuestStackTop;
        if (!ts.active.empty()) {
            const std::uint32_t outer = ts.active.back()->esp;
            top = outer >= kNestedMargin ? outer - kNestedMargin : 0;
        }
        if (top < kGuestStackFloor) throw std::runtime_error("translated call " + hex(x86) + ": guest stack exhausted");
        cpu.esp = top;
        for (auto it = args.rbegin(); it != args.rend(); ++it) vlrx86::push32(cpu, *it);
        vlrx86::push32(cpu, kReturnSentinel);
        low = cpu.esp + 4;

        cpu.eax = registers.eax;
        cpu.ecx = registers.ecx;
        cpu.edx = registers.edx;
        cpu.ebx = registers.ebx;
        cpu.esi = registers.esi;
        cpu.edi = registers.edi;
        cpu.ebp = 0;
        cpu.fs_base = module.tib;

        ts.active.push_back(&cpu);
        pushed = true;
        routine(cpu);
    } catch (...) {
        if (pushed && stack_trace_enabled() && ts.active.size() == 1) print_fault_stack(cpu, memory, x86);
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
