// The LAN screens' and widgets' native rows against their translations: each
// input picks one case below (its first two bytes, little-endian, modulo the
// count) and perturbs the state the case lays (the records its object and
// arguments point at, the globals it reads, its argument words, the
// widgets' line table, this frame's pad, the classes of the screens on the
// frontend owner's stack); the native row and the network set's translation
// run over two copies of that state, and any difference in the answer the
// caller reads, the guest bytes written, a refusal against an answer, the
// calls out both make, or what each hands the frontend to draw traps,
// unless a ruling (support/lan_screens_twin_rulings.h) names it. The
// objects the cases work on (text widgets, a label, a bar, choice lists,
// menus, panels) are built once by the native rows, as the screens build
// them, and placed again for every input.
//
// An input whose second byte has its top bit set picks one of the calls
// the project's own flows made (fuzz/recorded/lan_screens, the other
// fifteen bits modulo their count) instead: laid over the module as the
// flow found it (the fixture's bytes undone, the flow's changed bytes
// placed, no host object of the fixture's), then perturbed and compared
// as a case is, but for the class word of an object whose class table
// names the routine (the flow called its slot through it). What a recorded call cannot carry, the rig's own serves
// both bodies alike: the frontend's host objects (the choice lists' and
// menus' objects, made anew from their records; the owner's screen stack;
// the text style the caller selected, which the draws that need one take
// from the widget's record as the display selects it), the heap's block
// lists, the text table, the module's text ring and this frame's pad.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/frontend_choice_list.h"
#include "fuzz/twins/shared/twins_recorded.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_window.h"
#include "support/lan_screens_twin_cases.h"
#include "support/lan_screens_twin_rig.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

using velora::test_support::LanScreensTwinRig;
using velora::test_support::TwinCase;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x440DF0, 0x4474E0, 0x48E250, 0x48E260, 0x48E280, 0x48E2A0, 0x48E500, 0x48E510, 0x48E630, 0x49A650,
    0x4EDDA0, 0x4F1CE0, 0x51F560, 0x51F570, 0x51F6A0, 0x570AC0, 0x440D50, 0x440D70, 0x40EF10,
    0x40F050, 0x445E60, 0x447520, 0x42C370, 0x48E4D0, 0x48F2D0, 0x48E6D0, 0x48F040, 0x48F0B0, 0x4EDC80,
    0x4EDD50, 0x51F580, 0x51F5B0, 0x4E82A0, 0x4F50D0, 0x4EE380, 0x48DAD0, 0x48DA20, 0x48DA80, 0x4ED100,
    0x4ED020, 0x4ED080, 0x4ED950, 0x48C490, 0x48C520, 0x48CED0, 0x48DDA0, 0x48E490, 0x4EDAB0,
    0x441C90, 0x491FE0, 0x4926F0, 0x492750, 0x4927B0, 0x492A00, 0x492A40, 0x492A80, 0x492B50, 0x492B70,
    0x492B90, 0x441690, 0x4416F0, 0x441750, 0x441D50, 0x441DB0, 0x4C6300, 0x4C6FD0, 0x4C8030, 0x4DC080,
    0x4DCC00, 0x4DC0E0, 0x4DC140, 0x4DC1A0, 0x4DCBC0, 0x4DCBE0, 0x4DCC60, 0x4DCCC0, 0x4DCD60, 0x4DD190,
    0x4DD1B0, 0x4DD1C0, 0x48CE20, 0x492FB0,
    // The network-race flag (the bulk set's body), and the screens themselves.
    0x49B450, 0x4C6390, 0x4C63F0, 0x4C6440, 0x4C6540, 0x4C6610, 0x4C6640, 0x4C6660, 0x4C6670, 0x4C6700,
    0x4C67C0, 0x4C6860, 0x4C69C0, 0x4C6A90, 0x4C6B40, 0x4C6C90, 0x4C6CB0, 0x4465E0, 0x4C70F0, 0x4C7360,
    0x4C73A0, 0x4C73E0, 0x4C7410, 0x4C74C0, 0x4C7570, 0x4C7630, 0x4C7670, 0x4C76A0, 0x4C7770, 0x4C7AB0,
    0x4C7B20, 0x4C7E30, 0x4C7F30, 0x4C7F90, 0x4C7FB0, 0x4C8140, 0x4C8360, 0x4C85F0, 0x4C8630, 0x4C8660,
    0x4C8710, 0x4C87F0, 0x4C8880, 0x4C8B90, 0x4C8C80, 0x4C8CE0, 0x4C8D00, 0x51BF50, 0x51BFD0, 0x447730,
    0x46BD20, 0x4C8FC0, 0x4EDE00, 0x4EDE10, 0x4EDE20, 0x4EDF00, 0x4EDFC0, 0x4EE090, 0x4EE2E0, 0x4EE390,
    0x4EE5D0, 0x4EE6C0, 0x4EE720, 0x4EE7D0, 0x4EE850, 0x4EE930, 0x4EEA50,
};

std::vector<TwinCase>& cases() {
    static std::vector<TwinCase> all;
    return all;
}

void lay(LanScreensTwinRig& rig) { cases() = velora::test_support::lan_screens_twin_cases(rig); }

// A recorded call's mask, bulk body and words as its routine's first
// case has them (a translated call site hands on twelve words; a routine
// that removes its own takes its case's count).
void shaped_as_cases(TwinCase& c) {
    for (const TwinCase& t : cases())
        if (t.routine == c.routine) {
            c.mask = t.mask;
            c.bulk = t.bulk;
            if (c.args.size() > t.args.size()) c.args.resize(t.args.size());
            break;
        }
    // A room's open is a screen's init slot, whose answer the owner reads
    // in AL (frontend_owner_call.cpp); the table's cases of the room's
    // slots compare the whole word.
    if (c.routine == 0x4C76A0 || c.routine == 0x4C8710) c.mask = 0xFF;
}

// The flows' calls, each laid over the fixture's bytes undone.
const std::vector<TwinCase>& recorded(LanScreensTwinRig& rig) {
    static const std::vector<TwinCase>* all = [&rig] {
        auto* out = new std::vector<TwinCase>(velora::fuzz::recorded_cases("lan_screens", rig.memory(), &shaped_as_cases));
        for (TwinCase& c : *out) c.placed.insert(c.placed.begin(), rig.before_fixture().begin(), rig.before_fixture().end());
        return out;
    }();
    return *all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    static LanScreensTwinRig* rig = new LanScreensTwinRig(&lay);
    static const bool checked = [] {
        // Every case's routine is a pair this target names, and every pair
        // it names has a case.
        for (const TwinCase& c : cases()) {
            bool named = false;
            for (const std::uint32_t a : kTwinPairsReached) named = named || a == c.routine;
            if (!named) std::fprintf(stderr, "twins: case \"%s\" of %06X is of no pair named here\n", c.name, c.routine);
            if (!named) __builtin_trap();
        }
        for (const std::uint32_t a : kTwinPairsReached) {
            bool laid = false;
            for (const TwinCase& c : cases()) laid = laid || a == c.routine;
            if (!laid) std::fprintf(stderr, "twins: %06X is named here with no case\n", a);
            if (!laid) __builtin_trap();
        }
        return true;
    }();
    (void)checked;
    if (size < 2 || cases().empty()) return 0;
    const std::vector<TwinCase>& flows = recorded(*rig);
    const bool from_flow = (data[1] & 0x80) != 0 && !flows.empty();
    const std::size_t pick = std::size_t{data[0]} | (static_cast<std::size_t>(data[1] & (from_flow ? 0x7F : 0xFF)) << 8);
    const TwinCase& c = from_flow ? flows[pick % flows.size()] : cases()[pick % cases().size()];
    const LanScreensTwinRig::Laid laid = rig->lay(c, data + 2, size - 2, from_flow);
    // A recorded call laid as recorded (its seed) names each ruling whose
    // predicate holds on it.
    static const bool report = std::getenv("VLR_TWIN_RULINGS_HELD") != nullptr;
    if (report && from_flow && size == 2)
        for (const velora::test_support::ScreensTwinRuling* r : rig->rulings_held(c, laid, true))
            velora::fuzz::print_ruling_held(c.routine, r->reason, c.name);
    const std::string differences = rig->compare(c, laid, from_flow);
    if (differences.empty()) return 0;
    std::fprintf(stderr, "twins: %06X (case \"%s\", scratch block at %08X) differ:\n%s", c.routine, c.name, rig->base(),
                 differences.c_str());
    std::fprintf(stderr, "twins: object %08X, arguments", laid.self);
    for (const std::uint32_t a : laid.args) std::fprintf(stderr, " %08X", a);
    std::fprintf(stderr, "\n");
    for (const velora::test_support::TwinBytes& b : laid.placed) {
        std::fprintf(stderr, "twins: placed %zu bytes at %08X:", b.bytes.size(),
                     velora::test_support::twin_resolve(b.at, rig->base()));
        const std::vector<std::uint8_t> bytes = b.in(rig->base());
        for (std::size_t i = 0; i < bytes.size() && i < 96; ++i) std::fprintf(stderr, " %02X", bytes[i]);
        std::fprintf(stderr, "\n");
    }
    for (const auto& [offset, v] : laid.scratch) std::fprintf(stderr, "twins: scratch +%X = %02X\n", offset, v);
    for (const auto& l : laid.lines) std::fprintf(stderr, "twins: line %u byte %u = %02X\n", l[0], l[1], l[2]);
    __builtin_trap();
}
