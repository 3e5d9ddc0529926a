// The player car's operation input and rank gateway.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "race/player_car_input.h"
#include "runtime/service_hole.h"

namespace velora::test_race {
namespace {

using namespace driving;

// Each row runs on a fresh car buffer: the pedals land at 52 and 56, the steering word at 514.
// Steering is moved up eight bits and cut to 16, so -3 becomes 0xFD00 and 127 becomes 0x7F00.
TEST(PlayerCarInput, OperationInputByModeAndTimers) {
    const struct {
        const char* what;
        std::uint32_t mode;
        std::int16_t counter;
        float forced;
        std::int32_t steering;
        std::uint32_t accelerator, brake;
        std::uint16_t steering_word;
    } cases[] = {
        {"race", 16, 0, 0.0f, -3, 200, 10, 0xFD00},
        {"start mode drives nothing", 13, 0, 0.0f, -3, 0, 0, 0},
        {"mode 15", 15, 0, 0.0f, 5, 0, 0, 0},
        {"mode 18", 18, 0, 0.0f, 5, 0, 0, 0},
        {"time up", 16, 121, 0.0f, 5, 0, 255, 0x5555},
        {"one frame before time up", 16, 120, 0.0f, 5, 200, 10, 0x0500},
        {"forced braking", 16, 0, 0.5f, 127, 200, 255, 0x7F00},
        {"mode above 31", 40, 0, 0.0f, 1, 200, 10, 0x0100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 3410 bytes is the smallest buffer that holds the counter's high byte at 3409. The buffer
        // one byte shorter, after the loop, must throw.
        std::vector<std::uint8_t> bytes(3410, 0);
        Bytes car(bytes.data(), bytes.size());
        // Nonzero seeds tell a written zero from an untouched field. Modes 13, 15 and 18 must
        // replace 0x5555 with 0, while the time-up row expects it to survive.
        car.put32(514, 0x5555);
        car.put32(52, 77);
        car.put32(56, 77);
        bytes[3408] = static_cast<std::uint8_t>(c.counter);
        bytes[3409] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.counter) >> 8);
        car.putf(760, c.forced);
        operation_input_49fad0(car, {c.mode, c.steering, 200, 10});
        EXPECT_EQ(car.u32(52), c.mode == 16 && c.counter >= 121 ? 0u : c.accelerator);
        EXPECT_EQ(car.u32(56), c.brake);
        EXPECT_EQ(car.u16(514), c.steering_word);
    }
    std::vector<std::uint8_t> short_car(3409, 0);
    EXPECT_THROW(operation_input_49fad0(Bytes(short_car.data(), short_car.size()), {16, 0, 0, 0}), std::out_of_range);
}

// Mixes its arguments into the answer, so one number checks them all: user 4 and position 3 give
// 0x107, and a wrong address gives 0.
std::uint32_t answer_seven(std::uint64_t user, std::uint32_t address, std::uint32_t position) {
    return address == 0x45A2B0 ? static_cast<std::uint32_t>(user) + position + 0x100 : 0;
}

TEST(PlayerCarInput, RankGatewayByModeAndKind) {
    std::uint8_t table[4] = {3, 1, 0, 2};
    PcRankProviderServices services;
    services.table = Bytes(table, sizeof table);
    services.user = 4;
    services.callback = &answer_seven;
    services.mode = 1;
    // Mode 1 reads the table, so position 3 gives 2 and position 4 is past its four bytes. Mode 16
    // asks the callback instead, for kinds 3 and 4 but not 2 or 5.
    EXPECT_EQ(rank_provider_gateway_45a2b0(3, services), 2);
    EXPECT_THROW(rank_provider_gateway_45a2b0(4, services), std::out_of_range);
    services.mode = 16;
    const struct {
        std::uint32_t kind;
        std::uint8_t want;
    } kinds[] = {{3, 7}, {4, 7}, {2, 0}, {5, 0}};
    for (const auto& k : kinds) {
        services.kind = k.kind;
        EXPECT_EQ(rank_provider_gateway_45a2b0(3, services), k.want) << k.kind;  // low byte of 0x107
    }
    // Counts live outside `services`, so they are cleared before an exact total is checked. Both
    // calls with a null callback are counted.
    service_hole_reset_for_tests();
    services.kind = 3;
    services.callback = nullptr;
    EXPECT_EQ(rank_provider_gateway_45a2b0(3, services), 0);
    EXPECT_EQ(rank_provider_gateway_45a2b0(3, services), 0);
    EXPECT_EQ(service_hole_count("rank_provider_gateway_45a2b0", "services.callback"), 2u);
}

}  // namespace
}  // namespace velora::test_race
