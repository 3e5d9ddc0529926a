// The differential rig over the calls kept from the program's own flows
// (support/twin_recorded.h): the rulings whose predicate holds on such a
// state, so that a ruling that holds where the flows go is seen and shown
// true there or mended.
#pragma once

#include <exception>
#include <vector>

#include "support/lan_twin_rulings.h"
#include "support/twin_diff_rig.h"

namespace velora::test_support {

class TwinRecordedRig : public TwinDiffRig {
public:
    // The rulings of the case's routine whose predicate holds on the state
    // as laid (none when the state does not place whole).
    std::vector<const LanTwinRuling*> rulings_held(const TwinCase& c, const Laid& l) {
        namespace lan = platform::lan;
        std::vector<const LanTwinRuling*> held;
        lan::map_state(*context_, lan::state(*context_));
        bool placed = true;
        try {
            place_bytes(l.placed, l.scratch);
        } catch (const std::exception&) {
            placed = false;
        }
        if (placed) {
            const TwinRulingInput in{c.routine, l.self, l.args.data(), static_cast<u32>(l.args.size()), &memory()};
            for (const LanTwinRuling& r : kLanTwinRulings)
                if (r.routine == c.routine && r.applies(in)) held.push_back(&r);
        }
        Outcome spent;
        restore_module(spent);
        return held;
    }
};

}  // namespace velora::test_support
