// The host's race settings as a guest takes them (host message 4, read by
// 0x515410) decide the table every car of the LAN race is built from: the
// settings' car mode byte lands where the cars' parameter selection reads
// it, for the player's car and the peers' alike.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/guest_ranges.h"
#include "transport_rig.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace {

using lan_test::context;
using u32 = std::uint32_t;

TEST(LanCarMode, TheHostsCarModeByteIsWhatEveryCarIsBuiltWith) {
    lan_test::TransportRig r;
    velora::platform::NativeRuntimeContext& c = context();
    const u32 variant = c.frontend.event.race_variant;
    c.frontend.event.race_variant = 4;
    for (const std::uint8_t mode : {1, 0, 1}) {
        SCOPED_TRACE(int{mode});
        // The 40 bytes of the settings record, its car mode at +8.
        std::vector<std::uint8_t> setup(40, 0);
        setup[8] = mode;
        const u32 reader = r.s.heap->alloc(24), buffer = r.s.heap->alloc(48);
        std::memset(r.m.at(reader, 24, true), 0, 24);
        std::memcpy(r.m.at(buffer, setup.size(), true), setup.data(), setup.size());
        r.m.put32(reader, buffer);
        r.m.put32(reader + 4, 40);
        r.m.put32(reader + 8, 48);
        // The settings a pattern first, so that each byte taken shows.
        for (u32 i = 0; i < 40; ++i) r.m.put8(0x65A7A4 + i, static_cast<std::uint8_t>(0xB1 + i));
        const auto diff = velora::test_support::GuestDiff::writable_but(r.m, velora::platform::lan::kScratchBase,
                                                                        velora::platform::lan::kScratchTop - velora::platform::lan::kScratchBase);
        EXPECT_EQ(r.n.setup_in_515410(reader), 1u);
        // The 40 bytes into the settings, the reader past them; nothing else.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().bytes(0x65A7A4, setup).u32(reader + 12, 40)));
        EXPECT_EQ(r.m.u8(0x65A7AC), mode);
        const velora::platform::VehicleParameterSelection s = velora::platform::native_vehicle_parameter_selection(c);
        EXPECT_EQ(s.variant_choice, mode);
    }
    // Outside a LAN race the byte is not read.
    c.frontend.event.race_variant = 2;
    EXPECT_EQ(velora::platform::native_vehicle_parameter_selection(c).variant_choice, 0);
    c.frontend.event.race_variant = variant;
}

}  // namespace
