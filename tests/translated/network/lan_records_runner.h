// The LAN session records' twin table through a translation fixture of
// either set: the guest blocks its cases name mapped, the gate, the
// information record reset and the first-word store stood in where they
// leave the set, and each case run on zeroed scratch.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_twin_run.h"
#include "lan_records_cases.h"
#include "support/translated_fixture.h"

namespace velora::test::lan_records_cases {

inline constexpr std::uint32_t kScratchAt = 0x0B000000;

// The blocks the cases name, and the callees each runner answers natively.
// A callee the set holds runs in the set; a stand-in only answers the calls
// that leave it.
inline void map_records(TranslatedFixture& f) {
    f.block(kScratchAt, test_support::kTwinScratchSize);
    f.block(0x988D00, 0x1F00);  // the lobby and game sessions
    f.block(0x830BE0, 0x40);    // the network event holder
    f.block(0x7D6880, 0x100);   // the session globals
    f.block(kPlayers, kPlayerBytes * 10);
    f.block(0x7DCBC0, 0x580);   // the players recently met and their count
    f.block(0x77FF80, 0xB0);    // the host's counters and the criteria record
    f.block(0x8360C0, 0x40);    // the option indices
    f.stand_in(0x454220, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put8(kGate, static_cast<std::uint8_t>(c.args[0]));
        return 0u;
    });
    f.stand_in(kStoreFirstWord, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, c.args[0]);
        return c.args[0];
    });
    f.stand_in(0x5207F0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const std::uint32_t e = c.ecx;
        x.put8(e, 0);
        for (std::uint32_t at : {24u, 28u, 32u, 36u, 44u, 52u, 104u, 116u, 120u, 124u}) x.put32(e + at, 0);
        x.put8(e + 40, 0);
        x.put8(e + 41, 0);
        x.put8(e + 42, 0);
        x.put8(e + 43, 0);
        x.put8(e + 128, 0);
        x.put32(e + 56, kAny);
        x.put32(e + 60, kAny);
        return 0u;
    });
}

// Every case through the fixture: its bytes, its answer and the bytes it
// removes.
inline void run_records_cases(TranslatedFixture& f, const std::vector<TwinCase>& cases) {
    for (const TwinCase& c : cases) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kScratchAt + i, 0);
        run_twin_in_fixture(c, kScratchAt, f);
    }
}

}  // namespace velora::test::lan_records_cases
