// A LAN room's player records from the input through both bodies of the
// ready marks (the set's translation and the module's row): the session
// open or not, the player count, and per player its presence, state, shown
// flag, mark kind, mark value (any bits: NaN, infinities, values past the
// integers) and sprite index. The work is bounded by the count; a body may
// refuse a sprite index outside the table with an error, never with
// undefined behaviour; where both run over a count and indices the records
// hold, they answer alike and queue the same icons.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/lan_ready_marks_rig.h"

namespace {

using velora::test_support::LanReadyMarksRig;
using u32 = std::uint32_t;

u32 word_at(const std::uint8_t* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    return v;
}

bool same(const LanReadyMarksRig::Outcome& a, const LanReadyMarksRig::Outcome& b) {
    if (a.eax != b.eax || a.icons.size() != b.icons.size()) return false;
    for (std::size_t i = 0; i < a.icons.size(); ++i) {
        const auto& x = a.icons[i];
        const auto& y = b.icons[i];
        if (x.scene != y.scene || x.tag != y.tag || std::memcmp(&x.x, &y.x, 4) != 0 ||
            std::memcmp(&x.y, &y.y, 4) != 0 || x.layer != y.layer || x.frame != y.frame)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LanReadyMarksRig* rig = new LanReadyMarksRig();
    if (size < 10) return 0;
    const bool open = (data[0] & 1) != 0;
    const std::int32_t count = static_cast<std::int32_t>(data[1] % 16) - 4;  // -4 to 11
    const u32 x = word_at(data, size, 2), y = word_at(data, size, 6);
    std::vector<LanReadyMarksRig::Player> players;
    bool in_table = true;
    for (std::size_t at = 10; at + 10 <= size && players.size() < LanReadyMarksRig::kMostPlayers; at += 10) {
        LanReadyMarksRig::Player p;
        p.present = (data[at] & 1) != 0;
        p.shown = static_cast<std::uint8_t>((data[at] >> 1) & 1 ? data[at + 1] | 1 : 0);
        p.kind = static_cast<std::uint8_t>((data[at] >> 2) & 1);
        p.state = (data[at] >> 3) & 1 ? 3 : data[at + 1];
        std::memcpy(&p.mark, data + at + 2, 4);
        p.sprite = word_at(data, size, at + 6);
        if ((data[at] & 0x80) == 0) p.sprite %= LanReadyMarksRig::kSprites;
        in_table = in_table && p.sprite < LanReadyMarksRig::kSprites;
        players.push_back(p);
    }
    rig->place(open, count, players);
    const u32 depth = data[0] >> 4;
    const LanReadyMarksRig::Outcome native = rig->native(x, y, depth);
    const LanReadyMarksRig::Outcome translated = rig->translated(x, y, depth);
    const bool comparable = in_table && count <= static_cast<std::int32_t>(LanReadyMarksRig::kMostPlayers);
    if (comparable && (!native.ran || !translated.ran || !same(native, translated))) {
        std::fprintf(stderr, "ready marks differ: native %s (%s), translated %s (%s)\n", native.ran ? "ran" : "refused",
                     native.error.c_str(), translated.ran ? "ran" : "refused", translated.error.c_str());
        __builtin_trap();
    }
    return 0;
}
