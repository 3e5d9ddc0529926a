// The creation queue's routines as the race start reaches them through the
// module entries: on the context's own queue, with the context handed to
// the event-open callback.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;

// The opens seen, by context; one test at a time runs in a process.
struct OpenLog {
    NativeRuntimeContext* context = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> opened;
};
OpenLog open_log;

bool log_open(NativeRuntimeContext* context, std::uint32_t event_id, std::uint32_t argument) {
    open_log.context = context;
    open_log.opened.emplace_back(event_id, argument);
    return true;
}

TEST(VehicleEntries, ResetOfAQueueHoldingAFailureKeepsItAndNamesItsRoutine) {
    auto context = std::make_unique<NativeRuntimeContext>();
    VehicleCreationQueue& queue = native_vehicle_creation_queue(*context);
    queue.request_count = 3;
    queue.fault = 0x49FA80;
    std::uint32_t failing = 0;
    EXPECT_FALSE(native_module_entries().vehicle_creation_reset_49fa60(*context, failing));
    EXPECT_EQ(failing, 0x49FA80u);
    EXPECT_EQ(queue.request_count, 3);
    EXPECT_EQ(queue.fault, 0x49FA80u);

    // Without a failure the queue empties and the word is left alone.
    queue.fault = 0;
    failing = 0x1234;
    EXPECT_TRUE(native_module_entries().vehicle_creation_reset_49fa60(*context, failing));
    EXPECT_EQ(queue.request_count, 0);
    EXPECT_EQ(failing, 0x1234u);
}

TEST(VehicleEntries, OfflineCarIsQueuedOnTheContextsQueue) {
    auto context = std::make_unique<NativeRuntimeContext>();
    open_log = {};
    ASSERT_TRUE(native_module_entries().vehicle_creation_offline_440380(*context, 5, 3, 2, &log_open));
    EXPECT_EQ(open_log.context, context.get());
    EXPECT_EQ(open_log.opened, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{8, 38}}));
    const VehicleCreationQueue& queue = native_vehicle_creation_queue(*context);
    ASSERT_EQ(queue.request_count, 1);
    EXPECT_EQ(queue.requests[0][8], 5);   // the car
    EXPECT_EQ(queue.requests[0][12], 2);  // the local slot
    EXPECT_EQ(queue.requests[0][13], 3);  // the option byte as colour
}

TEST(VehicleEntries, LanCarsAreQueuedFromThePlayerBlock) {
    auto context = std::make_unique<NativeRuntimeContext>();
    open_log = {};
    std::vector<std::uint8_t> players(8192);
    players[13] = 20;        // player 0's model
    players[108 + 13] = 21;  // player 1's
    ASSERT_TRUE(native_module_entries().vehicle_creation_network_440380(*context, 2, 1, 4, players.data(),
                                                                        players.size(), &log_open));
    EXPECT_EQ(open_log.context, context.get());
    // The local player first; the other car of a variant-4 race opens kind 103.
    EXPECT_EQ(open_log.opened, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{8, 38}, {9, 103}}));
    const VehicleCreationQueue& queue = native_vehicle_creation_queue(*context);
    ASSERT_EQ(queue.request_count, 2);
    EXPECT_EQ(queue.requests[0][8], 21);
    EXPECT_EQ(queue.requests[0][12], 1);
    EXPECT_EQ(queue.requests[1][8], 20);
    EXPECT_EQ(queue.requests[1][12], 0);

    // A block too short for the second player is the queue's failure.
    auto other = std::make_unique<NativeRuntimeContext>();
    EXPECT_FALSE(native_module_entries().vehicle_creation_network_440380(*other, 2, 0, 4, players.data(), 108,
                                                                         &log_open));
    EXPECT_EQ(native_vehicle_creation_queue(*other).fault, 0x4579E0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
