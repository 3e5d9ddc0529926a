// A family's recorded cases: the calls kept while the program's own flows
// ran (fuzz/recorded/<family>/*.twin, kept by scripts/twins-record.sh), each
// a twin case like a table's: its runs of bytes placed at their addresses,
// its object and words, then both bodies called and compared. The words are
// cut to the routine's shape (a translated call site hands on twelve), the
// answer compared under what the routine's callers read and the bulk set's
// body run where only that set holds the translation, as for the routine's
// other cases. A run's bytes that the rig maps no writable window for are
// left out (the windows of another module the flow had mapped).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "fuzz/twins/shared/twins_cases.h"
#include "support/twin_recorded.h"

#ifndef VLR_FUZZ_RECORDED_DIR
#define VLR_FUZZ_RECORDED_DIR "fuzz/recorded"
#endif

namespace velora::fuzz {

// A ruling whose predicate holds on a recorded call's own state, named
// (the flows' states should need none).
inline void print_ruling_held(std::uint32_t x86, const char* reason, const char* where) {
    std::fprintf(stderr, "twins: a ruling holds on a recorded state: %06X \"%s\", %s\n", x86, reason, where);
}
// The recorded call a target replays as recorded, or null.
inline const char*& recorded_replaying() {
    static const char* name = nullptr;
    return name;
}
// With VLR_TWIN_RULINGS_HELD set, a ruling that held while a recorded call
// was replayed as recorded.
inline void recorded_ruling_held(std::uint32_t x86, const char* reason) {
    static const bool report = std::getenv("VLR_TWIN_RULINGS_HELD") != nullptr;
    if (report && recorded_replaying() != nullptr) print_ruling_held(x86, reason, recorded_replaying());
}

// The family's files, in name order (the order of its seeds).
inline std::vector<std::string> recorded_files(const char* family) {
    std::vector<std::string> out;
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::path(VLR_FUZZ_RECORDED_DIR) / family;
    for (const auto& e : std::filesystem::directory_iterator(dir, error))
        if (e.is_regular_file() && e.path().extension() == ".twin") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The parts of `b` that lie in writable windows of `m`.
inline void mapped_parts(const platform::PcRaceMemory& m, const TwinBytes& b, std::vector<TwinBytes>& out) {
    const std::size_t n = b.bytes.size();
    if (n == 0) return;
    if (const auto* r = m.find(b.at, n); r != nullptr && r->writable) {
        out.push_back(b);
        return;
    }
    std::size_t i = 0;
    while (i < n) {
        const auto* r = m.find(b.at + static_cast<std::uint32_t>(i), 1);
        if (r == nullptr || !r->writable) {
            ++i;
            continue;
        }
        const std::uint64_t window_end = std::uint64_t{r->base} + r->length;
        const std::size_t end = static_cast<std::size_t>(
            std::min<std::uint64_t>(n, window_end - b.at));
        out.push_back(TwinBytes::raw(b.at + static_cast<std::uint32_t>(i),
                                     std::vector<std::uint8_t>(b.bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                                               b.bytes.begin() + static_cast<std::ptrdiff_t>(end))));
        i = end;
    }
}

// A recorded case's mask and bulk body as the routine's other cases have
// them: its shape's, else its first twin table case's.
inline void shaped_as_tables(TwinCase& c) {
    bool shaped = false;
    for (const TwinShape& shape : kTwinShapes)
        if (shape.routine == c.routine) {
            if (c.args.size() > shape.words) c.args.resize(shape.words);
            c.mask = shape.mask;
            c.bulk = shape.bulk;
            shaped = true;
        }
    if (shaped) return;
    for (const TwinCase& t : all_twin_cases())
        if (t.routine == c.routine) {
            c.mask = t.mask;
            c.bulk = t.bulk;
            return;
        }
}

// A recorded call with the name its cases and reports give it.
struct NamedRecordedCall {
    std::string name;
    test_support::RecordedTwinCall call;
};

// The family's recorded calls, in name order; a file that is no whole call
// stops the target, as a seed it cannot read would.
inline std::vector<NamedRecordedCall> recorded_calls(const char* family) {
    std::vector<NamedRecordedCall> out;
    for (const std::string& path : recorded_files(family)) {
        std::optional<test_support::RecordedTwinCall> call = test_support::read_recorded_twin(path);
        if (!call) {
            std::fprintf(stderr, "twins: %s is no recorded call\n", path.c_str());
            __builtin_trap();
        }
        out.push_back({"recorded in " + call->where + " (" + std::filesystem::path(path).filename().string() + ")",
                       std::move(*call)});
    }
    return out;
}

// The byte the flow had at `at`: the last of the call's runs that covers it,
// else `otherwise` (a byte the flow had not changed since the module
// started, which a rig lays as it lays its own state).
inline std::uint8_t recorded_byte(const test_support::RecordedTwinCall& c, std::uint32_t at, std::uint8_t otherwise = 0) {
    for (auto b = c.placed.rbegin(); b != c.placed.rend(); ++b)
        if (at >= b->at && at - b->at < b->bytes.size()) return b->bytes[at - b->at];
    return otherwise;
}
inline std::uint32_t recorded_word(const test_support::RecordedTwinCall& c, std::uint32_t at) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < 4; ++i) v |= std::uint32_t{recorded_byte(c, at + i)} << (8 * i);
    return v;
}
// Whether any run of the call covers `at`.
inline bool recorded_covers(const test_support::RecordedTwinCall& c, std::uint32_t at) {
    for (const TwinBytes& b : c.placed)
        if (at >= b.at && at - b.at < b.bytes.size()) return true;
    return false;
}

// The family's recorded calls as cases, over the rig's memory `m` as it
// maps its windows for a call, each shaped by `shape` (a target whose
// cases are its own gives them its cases' masks).
inline std::vector<TwinCase> recorded_cases(const char* family, const platform::PcRaceMemory& m,
                                            void (*shape)(TwinCase&) = &shaped_as_tables) {
    // The cases' names live as long as the target.
    static std::deque<std::string>* names = new std::deque<std::string>();
    std::vector<TwinCase> out;
    for (NamedRecordedCall& r : recorded_calls(family)) {
        names->push_back(std::move(r.name));
        const test_support::RecordedTwinCall& call = r.call;
        TwinCase c{names->back().c_str(), call.routine, call.self, call.args, {}, {}, 0, 0xFFFFFFFF, 0, {}};
        for (const TwinBytes& b : call.placed) mapped_parts(m, b, c.placed);
        shape(c);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace velora::fuzz
