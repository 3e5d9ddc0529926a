// The racer set-up over any record: the first 4 bytes give the record's
// offset into the rest (low 10 bits), the use-player-values flag (bit 10),
// the player flag (bit 11) and the number of fixed racers (bits 12 to 15);
// the rest is mapped as the race data at 0x30000000 and again over the
// executable tables the set-up reads (colour sets and key pairs, model
// lists, special names). The racer count is held to 64 so that a colour set
// of only ones costs a bounded time per input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "race/race_core.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 4 || size > (1u << 20)) return 0;
    std::uint32_t head = 0;
    std::memcpy(&head, data, 4);
    std::vector<std::uint8_t> rest(data + 4, data + size);
    const std::uint32_t offset = head & 0x3FF;
    if (offset + 4 <= rest.size()) {
        std::uint32_t count = 0;
        std::memcpy(&count, rest.data() + offset, 4);
        if (count > 64) count &= 63;
        std::memcpy(rest.data() + offset, &count, 4);
    }
    PcAddressView view;
    const std::uint8_t* bytes = rest.empty() ? nullptr : rest.data();
    for (std::uint32_t base : {0x30000000u, 0x5B3A00u, 0x64DE00u, 0x6AF200u}) view.add(base, bytes, rest.size());
    RacerSetupServices services;
    services.records = &view;
    services.player_flag = (head >> 11) & 1;
    services.player_model = static_cast<std::uint8_t>(head >> 16);
    services.player_value = static_cast<std::uint16_t>(head >> 20);
    services.base_value = 0xFFFFFFFF;
    services.reference = [](std::int32_t divisor, std::uint32_t& value) {
        value = static_cast<std::uint32_t>(divisor) * 3u;
        return (divisor & 1) == 0;
    };
    for (std::uint32_t i = 0; i < ((head >> 12) & 15); ++i)
        services.fixed_racers.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), 40000});
    services.name_prefix = std::string(head >> 26, 'r');
    RacerSetupState state;
    const bool ok = racer_setup_47cf40(state, services, 0x30000000u + offset, (head >> 10) & 1);
    if (ok && state.racers.size() != std::size_t{state.count} * RacerSetupState::kRacerBytes) __builtin_trap();
    if (!ok && services.stop_address == 0) __builtin_trap();
    return 0;
}
