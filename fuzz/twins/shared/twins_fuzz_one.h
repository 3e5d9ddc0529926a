// One input of a differential target: its first two bytes pick one of the
// family's cases (little-endian, modulo their count), the rest perturbs the
// case's state in ops of four bytes (TwinDiffRig::lay). With the second
// byte's top bit set they pick one of the family's cases of several calls
// instead (the other fifteen bits modulo their count), the rest laying the
// state and the calls (TwinDiffRig::lay_steps). A difference the rulings
// do not name is printed with the state and traps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/twins/shared/twins_cases.h"
#include "fuzz/twins/shared/twins_recorded.h"
#include "support/twin_diff_rig.h"
#include "support/twin_recorded_rig.h"

namespace velora::fuzz {

// One input over a family's cases: a difference is printed and traps.
inline int twin_fuzz_one(test_support::TwinDiffRig& rig, const std::vector<TwinCase>& cases, const std::uint8_t* data,
                         std::size_t size) {
    if (size < 2 || cases.empty()) return 0;
    const TwinCase& c = cases[(std::size_t{data[0]} | (std::size_t{data[1]} << 8)) % cases.size()];
    const test_support::TwinDiffRig::Laid laid = rig.lay(c, data + 2, size - 2);
    const std::string differences = rig.compare(c, laid);
    if (differences.empty()) return 0;
    std::fprintf(stderr, "twins: %06X (case \"%s\", scratch block at %08X) differ:\n%s", c.routine, c.name, rig.base(),
                 differences.c_str());
    std::fprintf(stderr, "twins: object %08X, arguments", laid.self);
    for (const std::uint32_t a : laid.args) std::fprintf(stderr, " %08X", a);
    std::fprintf(stderr, "\n");
    // The placed entries by their non-zero words.
    for (const TwinBytes& b : laid.placed) {
        const std::vector<std::uint8_t> v = b.in(rig.base());
        std::string words;
        for (std::size_t i = 0; i < v.size(); i += 4) {
            std::uint32_t w = 0;
            for (std::size_t k = 0; k < 4 && i + k < v.size(); ++k) w |= std::uint32_t{v[i + k]} << (8 * k);
            char text[32];
            std::snprintf(text, sizeof text, " +%zX=%08X", i, w);
            if (w != 0) words += text;
        }
        if (!words.empty())
            std::fprintf(stderr, "twins: placed at %08X:%s\n", test_support::twin_resolve(b.at, rig.base()), words.c_str());
    }
    for (const auto& [offset, v] : laid.scratch) std::fprintf(stderr, "twins: scratch +%X = %02X\n", offset, v);
    __builtin_trap();
}

// One input over a family's cases of several calls: a difference is
// printed with the calls made and traps.
inline int twin_steps_fuzz_one(test_support::TwinDiffRig& rig, const std::vector<TwinSteps>& cases,
                               const std::uint8_t* data, std::size_t size) {
    if (size < 2 || cases.empty()) return 0;
    const TwinSteps& c = cases[((std::size_t{data[0]} | (std::size_t{data[1]} << 8)) & 0x7FFF) % cases.size()];
    const test_support::TwinDiffRig::StepsLaid laid = rig.lay_steps(c, data + 2, size - 2);
    const std::string differences = rig.compare_steps(c, laid);
    if (differences.empty()) return 0;
    std::fprintf(stderr, "twins: the case of several calls \"%s\" (scratch block at %08X) differs at %s", c.name,
                 rig.base(), differences.c_str());
    std::fprintf(stderr, "twins: the calls made:");
    for (const auto& [k, call] : laid.calls) {
        std::fprintf(stderr, " %06X(step %zu, object %08X", c.steps[k].call.routine, k, call.self);
        for (const std::uint32_t a : call.args) std::fprintf(stderr, ", %08X", a);
        std::fprintf(stderr, ")");
    }
    std::fprintf(stderr, "\n");
    for (const auto& [offset, v] : laid.state.scratch) std::fprintf(stderr, "twins: scratch +%X = %02X\n", offset, v);
    __builtin_trap();
}

// A LAN family's whole target: the rig and the cases of the pairs it
// reaches, made once, the family's recorded cases first
// (fuzz/twins/shared/twins_recorded.h); and its cases of several calls, when it has
// some, and the cases it appends after all the others (each of a listed
// routine, its answer masked by the routine's shape as the table's are).
// With VLR_TWIN_RULINGS_HELD set, a recorded case laid as recorded
// (its seed, no ops) prints each ruling whose predicate holds on it. A
// family whose rows need more of the context than the rig's own names its
// rig.
template <class Rig = test_support::TwinRecordedRig, std::size_t N>
int twin_family_fuzz(const char* family, const std::uint32_t (&reached)[N], const std::uint8_t* data, std::size_t size,
                     std::vector<TwinSteps> (*steps)() = nullptr, std::vector<TwinCase> (*appended)() = nullptr) {
    static Rig* rig = new Rig();
    static std::size_t recorded = 0;
    static const std::vector<TwinCase>* cases = [&] {
        namespace lan = platform::lan;
        lan::map_state(rig->context(), lan::state(rig->context()));
        auto* all = new std::vector<TwinCase>(recorded_cases(family, rig->memory()));
        recorded = all->size();
        for (TwinCase& c : family_cases(reached)) all->push_back(std::move(c));
        if (appended != nullptr)
            for (TwinCase& c : appended()) {
                bool listed = false;
                for (const std::uint32_t a : reached) listed = listed || a == c.routine;
                if (!listed) {
                    std::fprintf(stderr, "twins: an appended case of %06X, which the family does not list\n", c.routine);
                    __builtin_trap();
                }
                for (const TwinShape& shape : kTwinShapes)
                    if (shape.routine == c.routine) c.mask &= shape.mask;
                all->push_back(std::move(c));
            }
        return all;
    }();
    static const std::vector<TwinSteps>* sequences =
        new std::vector<TwinSteps>(steps != nullptr ? family_steps(reached, steps()) : std::vector<TwinSteps>{});
    static const bool report = std::getenv("VLR_TWIN_RULINGS_HELD") != nullptr;
    if (size >= 2 && (data[1] & 0x80) != 0 && !sequences->empty()) return twin_steps_fuzz_one(*rig, *sequences, data, size);
    if (report && size == 2) {
        const std::size_t k = (std::size_t{data[0]} | (std::size_t{data[1]} << 8)) % cases->size();
        if (k < recorded) {
            const TwinCase& c = (*cases)[k];
            const test_support::TwinDiffRig::Laid laid = rig->lay(c, data + 2, 0);
            for (const test_support::LanTwinRuling* r : rig->rulings_held(c, laid))
                velora::fuzz::print_ruling_held(c.routine, r->reason, c.name);
        }
    }
    return twin_fuzz_one(*rig, *cases, data, size);
}

}  // namespace velora::fuzz
