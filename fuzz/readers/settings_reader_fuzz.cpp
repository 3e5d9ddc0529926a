// The settings reader over arbitrary file bytes, through the C runtime's
// file and text entries answered over the input: the whole read (0x40E4D0),
// then the window refill (0x4304D0) alone until the file's end. Both must
// end within a bound on their work, and write nothing outside the window,
// the reader's own words and the seven keys' words: the reader's globals and
// the keys' destinations are mapped inside patterned blocks that are
// compared afterwards, and everything else a write could reach is unmapped
// or read-only. The pattern after the window holds spaces, tabs and line
// feeds among its bytes, so a token that ran out of the window would end on
// one of them and write its NUL where the comparison sees it.
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "support/settings_file_entries.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kState = 0x95A54C, kStateEnd = 0x95B264;  // position, offset, window, file word ... length
constexpr u32 kWindow = 0x95A558, kWindowEnd = kWindow + 2048;
constexpr u32 kGame = 0x740C88, kGameEnd = 0x740CA4;  // four of the keys' words
constexpr u32 kKeys = 0x6255D8, kName = 0x0C000000;
constexpr std::uint8_t kFill = 0xA5;

// The pattern of the reader's block: the fill, and after the window a
// delimiter every few bytes.
std::vector<std::uint8_t> state_pattern() {
    std::vector<std::uint8_t> p(kStateEnd - kState, kFill);
    const std::uint8_t delimiters[3] = {' ', '\t', '\n'};
    for (u32 a = kWindowEnd, n = 0; a < kStateEnd; a += 5, ++n) p[a - kState] = delimiters[n % 3];
    return p;
}

const std::vector<std::uint8_t>& shared_pattern() {
    static const std::vector<std::uint8_t> pattern = state_pattern();
    return pattern;
}

bool allowed(u32 a) {
    if (a >= kWindow && a < kWindowEnd) return true;
    for (const u32 w : {0x95A54Cu, 0x95A550u, 0x95AD58u, 0x95B260u, 0x95AF00u, 0x95AF04u, 0x95AF08u, 0x740C88u,
                        0x740C8Cu, 0x740C90u, 0x740CA0u})
        if (a >= w && a < w + 4) return true;
    return false;
}

// The runs of a block's bytes the reader must leave, {offset, length},
// made once: the comparison after every read is one memcmp a run.
std::vector<std::pair<u32, u32>> kept_runs(u32 base, u32 size) {
    std::vector<std::pair<u32, u32>> runs;
    for (u32 i = 0; i < size; ++i) {
        if (allowed(base + i)) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == i)
            ++runs.back().second;
        else
            runs.push_back({i, 1});
    }
    return runs;
}

struct Run {
    PcRaceMemory memory;
    const std::vector<std::uint8_t>& pattern = shared_pattern();
    std::vector<std::uint8_t> state = pattern;
    std::vector<std::uint8_t> game = std::vector<std::uint8_t>(kGameEnd - kGame, kFill);
    std::vector<std::uint8_t> keys = std::vector<std::uint8_t>(0x60, 0);
    std::vector<std::uint8_t> mode = {'r', 0}, name = {'s', 0}, guard = {0, 0, 0, 0};
    velora::test_support::SettingsFileEntries entries;
    u32 calls = 0, bound = 0;
    TranslatedModule module;
    PcCallService service;

    explicit Run(const std::uint8_t* data, std::size_t size) {
        entries.file.assign(data, data + size);
        // Calls the reader may make: a few per token and per window, tokens
        // and windows at most one per byte read, plus the keys' own calls.
        bound = 64 + 16 * static_cast<u32>(size);
        const char* texts[7] = {"Ten0123456", "Twelve012345", "Thirteen01234", "Six012", "Fifteen01234567",
                                "Eight012", "Eleven01234"};
        const u32 at[7] = {0x625628, 0x625618, 0x625608, 0x625600, 0x6255F0, 0x6255E4, 0x6255D8};
        for (int i = 0; i < 7; ++i) std::memcpy(&keys[at[i] - kKeys], texts[i], std::strlen(texts[i]));
        memory.map(kState, state.data(), state.size());
        memory.map(kGame, game.data(), game.size());
        memory.map_const(kKeys, keys.data(), keys.size());
        memory.map_const(0x627110, mode.data(), mode.size());
        memory.map_const(kName, name.data(), name.size());
        memory.map_const(0x735A00, guard.data(), guard.size());
        memory.put32(0x95AD58, 0);
        memory.put32(0x95A54C, 0);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            if (++calls > bound) throw std::runtime_error("unbounded read");
            u32 eax = 0;
            if (!entries.answer(memory, c, eax)) throw std::runtime_error("unexpected callee");
            return eax;
        };
    }
    u32 call(u32 address, std::vector<u32> args) {
        TranslatedRegisters registers;
        return translated_call_list(memory, service, module, address, registers, args);
    }
    void check_writes() const {
        static const auto state_runs = kept_runs(kState, kStateEnd - kState);
        static const auto game_runs = kept_runs(kGame, kGameEnd - kGame);
        static const std::vector<std::uint8_t> fill(kGameEnd - kGame, kFill);
        for (const auto& [at, n] : state_runs)
            if (std::memcmp(state.data() + at, pattern.data() + at, n) != 0) __builtin_trap();
        for (const auto& [at, n] : game_runs)
            if (std::memcmp(game.data() + at, fill.data() + at, n) != 0) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x10000) return 0;
    {
        Run r(data, size);
        try {
            r.call(0x40E4D0, {kName});
        } catch (const std::exception& e) {
            if (std::strcmp(e.what(), "unbounded read") == 0) __builtin_trap();
        }
        r.check_writes();
    }
    {
        // The refill alone: every window it keeps moves the offset on.
        Run r(data, size);
        r.memory.put32(0x95AD58, velora::test_support::SettingsFileEntries::kHandle);
        r.memory.put32(0x95A550, 0);
        for (u32 windows = 0;; ++windows) {
            if (windows > size + 1) __builtin_trap();
            const u32 before = r.memory.u32(0x95A550);
            if (r.call(0x4304D0, {}) == 0) break;
            const u32 kept = r.memory.u32(0x95B260);
            if (kept == 0 || kept > 2048 || r.memory.u32(0x95A550) != before + kept) __builtin_trap();
        }
        r.check_writes();
    }
    return 0;
}
