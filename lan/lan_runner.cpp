// The network routine runner: the guarded entry point of other modules, the
// runner that answers natively or runs the network set's translation, the
// bypass list and the fault count.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <vector>

#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "translated/network/network_set.h"

namespace velora::platform {
namespace lan {

namespace {

// Restores the runner depth however the run ends.
struct DepthScope {
    // An exception thrown by the translation unwinds through the destructor too, so state.depth is
    // back at its earlier value before invoke's handlers run.
    explicit DepthScope(State& s) : state(s) { ++state.depth; }
    ~DepthScope() { --state.depth; }
    // A copy would count down once more without having counted up, so the scope can't be copied.
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    State& state;
};

// Pads to at least six digits: 0x4EE gives "0004EE". A larger address prints in full, and eight
// digits still fit the buffer.
std::string hex6(u32 address) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", address);
    return text;
}

// The environment is read at the first call and the parsed list kept, so a later change of the
// variable has no effect in the same process.
const std::vector<u32>& bypass_list() {
    static const std::vector<u32> list = parse_bypass(std::getenv("VLR_NET_TR"));
    return list;
}

// The terminating zero gives -1 like any other non-digit, which is what stops parse_bypass's digit
// loop at the end of the text.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Numbers are hexadecimal with or without the 0x prefix, so "0x4EE5D0,4EE6C0" gives two entries.
// Null or empty text gives an empty list.
std::vector<u32> parse_bypass(const char* text) {
    std::vector<u32> list;
    if (text == nullptr || *text == 0) return list;
    // The word counts only as the whole text. Inside a longer list its "a" is read as the digit
    // 10.
    if (std::string(text) == "all") return {0xFFFFFFFF};
    const char* p = text;
    while (*p != 0) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == 0) break;
        // The prefix is skipped only when a digit follows it. The test of p[1] comes first, so
        // p[2] is at worst the terminating zero.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) p += 2;
        // A character that starts no number gives an entry 0 and is the
        // separator itself.
        u32 value = 0;
        while (hex_digit(*p) >= 0) {
            // More than eight digits wrap in 32 bits, which keeps the last eight.
            value = value * 16 + static_cast<u32>(hex_digit(*p));
            ++p;
        }
        list.push_back(value);
        // "1,,2" therefore gives 1, 0, 2, while the space in "1, 2" is skipped at the top of the
        // loop. The test keeps p from stepping past the terminator.
        if (*p != 0) ++p;  // exactly one separator
    }
    return list;
}

bool bypassed(u32 address) {
    const std::vector<u32>& list = bypass_list();
    for (const u32 entry : list)
        if (entry == 0xFFFFFFFF || entry == address) return true;
    return false;
}

// Unlike bypassed, this doesn't treat the `all` entry as a match, so run_words can tell a named
// address from a general request.
bool named_in_bypass(u32 address) {
    for (const u32 entry : bypass_list())
        if (entry == address) return true;
    return false;
}

// The variable's presence decides, not its value: setting it to 0 turns the output on as well.
bool debug_enabled() {
    static const bool on = std::getenv("VLR_NET_DEBUG") != nullptr;
    return on;
}

void count_fault(const std::string& text) {
    NativeNetworkStats& stats = native_network_stats();
    stats.last_fault = text;
    ++stats.faults;
}

// The module holds pointers into the context and the state, so it must not outlive either;
// run_words builds a new one for each translated run.
TranslatedModule network_module(NativeRuntimeContext& context, State& s) {
    TranslatedModule module;
    module.functions = network_functions;
    module.pops = network_pops_table();
    module.import_hook = &network_import_hook;
    module.import_user = &s;
    module.rand_seed = &context.frontend.random_seed;
    module.code_data = network_code_data;
    module.tib = kThreadBlock;
    return module;
}

u32 run(NativeRuntimeContext& context, u32 address, u32 ecx, std::initializer_list<u32> args) {
    return run_list(context, address, ecx, std::vector<u32>(args));
}

u32 run_list(NativeRuntimeContext& context, u32 address, u32 ecx, const std::vector<u32>& args) {
    return run_words(context, address, ecx, args.data(), static_cast<u32>(args.size()));
}

u32 run_words(NativeRuntimeContext& context, u32 address, u32 ecx, const u32* args, u32 count) {
    State& s = state(context);
    map_state(context, s);
    {
        // This scope closes before the translation opens its own below, so one run never counts
        // two levels.
        DepthScope scope(s);
        u32 result = 0;
        // `all` sends what the set holds to translation and leaves the rest
        // native; an address named in the list is always sent.
        const bool translated = named_in_bypass(address) || (bypassed(address) && network_translated(address));
        if (!translated && network_native_row(context, s, address, ecx, args, count, result)) return result;
    }
    // Native answers have already returned, so the recorder sees just the calls that go on to
    // translation.
    if (call_recorder != nullptr) [[unlikely]]
        record_call(s, address, ecx, args, count);
    const TranslatedModule module = network_module(context, s);
    const PcCallService service = [&context, &s](const PcRaceCall& call) { return network_external(context, s, call); };
    TranslatedRegisters registers;
    registers.ecx = ecx;
    DepthScope scope(s);
    return translated_call_list(s.memory, service, module, address, registers, std::span<const u32>(args, count));
}

}  // namespace lan

namespace {

// Returns 1 with the answer in out, or 0 with out at 0. Past the fault limit or before the start
// it returns 0 without adding a fault.
unsigned invoke(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self, const std::uint32_t* args,
                unsigned long count, std::uint32_t& out, bool past_the_stop) {
    out = 0;
    lan::State& s = lan::state(context);
    if (!past_the_stop && s.stats.faults >= lan::kFaultLimit) return 0;
    if (!s.started) return 0;
    // A null argument pointer drops the count, so the runner never indexes it.
    if (args == nullptr) count = 0;
    std::string fault;
    try {
        out = lan::run_words(context, routine, self, args, static_cast<std::uint32_t>(count));
        return 1;
    } catch (const PcRaceUnmapped& e) {
        char text[64];
        std::snprintf(text, sizeof text, "%06X: unmapped PC address %08X", routine, e.address);
        fault = text;
    } catch (const std::exception& e) {
        fault = lan::hex6(routine) + ": " + e.what();
    }
    out = 0;
    lan::count_fault(fault);
    if (lan::debug_enabled()) std::fprintf(stderr, "[net] %s\n", fault.c_str());
    return 0;
}

}  // namespace

unsigned native_network_invoke(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self,
                               const std::uint32_t* args, unsigned long count, std::uint32_t& out) {
    return invoke(context, routine, self, args, count, out, false);
}

unsigned native_network_race_end_invoke(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self,
                                        const std::uint32_t* args, unsigned long count, std::uint32_t& out) {
    return invoke(context, routine, self, args, count, out, true);
}

}  // namespace velora::platform
