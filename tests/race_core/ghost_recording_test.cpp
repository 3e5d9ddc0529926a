// The ghost-record and recorded-car entries of the player car's frame: the
// empty answer while nothing records, a reported fault once something does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "race/race_ghosts.h"
#include "runtime/native_runtime_context.h"

namespace velora::test_race_core {
namespace {

using namespace platform;

TEST(GhostRecordingEntries, NothingToWriteUntilARecordingOrSlotIsBound) {
    struct Case {
        const char* name;
        bool (*entry)(NativeRuntimeContext&, driving::PcMatrixStack&);
        std::uint32_t bound;  // the word that binds something to write to
        std::uint8_t* (*block)(NativeGhostRuntime&);
        std::uint32_t base;
        const char* text;
    };
    const Case cases[] = {
        {"4671D0", native_ghost_record_4671d0, 0x7F9228, [](NativeGhostRuntime& r) { return r.ghost.data(); },
         NativeGhostRuntime::kGhostBase, "ghost: 4671D0 not ported"},
        {"47F780", native_records_player_47f780, 0x810124, [](NativeGhostRuntime& r) { return r.records.data(); },
         NativeGhostRuntime::kRecordsBase, "ghost: 47F780 not ported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<NativeRuntimeContext>();
        driving::PcMatrixStack stack{};
        EXPECT_TRUE(c.entry(*context, stack));
        ASSERT_NE(native_race_ghosts_existing(*context), nullptr);  // created by the entry
        NativeGhostRuntime& runtime = *native_race_ghosts_existing(*context);
        EXPECT_EQ(runtime.fault, "");
        driving::Bytes::store32(c.block(runtime) + (c.bound - c.base), 0x7F9300);
        EXPECT_FALSE(c.entry(*context, stack));
        EXPECT_EQ(runtime.fault, c.text);
        EXPECT_EQ(runtime.fault_address, std::stoul(c.name, nullptr, 16));
    }
}

}  // namespace
}  // namespace velora::test_race_core
