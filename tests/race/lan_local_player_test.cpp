// The local machine's number of a LAN race: its byte of the context's
// network block, signed, plus one, in the whole word.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "race/lan_local_player.h"
#include "runtime/native_runtime_context.h"

namespace {

using velora::platform::NativeRuntimeContext;

TEST(LanLocalPlayer, TheLocalByteSignedPlusOne) {
    struct Case {
        std::uint8_t byte;
        std::uint32_t number;
    } const cases[] = {{0, 1}, {1, 2}, {3, 4}, {0x7F, 0x80}, {0x80, 0xFFFFFF81}, {0xFE, 0xFFFFFFFF}, {0xFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        auto context = std::make_unique<NativeRuntimeContext>();
        auto& block = context->race.car_world.car_block_7de418;
        // Its neighbours (the local index before it, the entries after) are
        // not read.
        block[0x7DF10A - 0x7DE418] = 0x55;
        block[0x7DF10B - 0x7DE418] = c.byte;
        block[0x7DF10C - 0x7DE418] = 0x66;
        EXPECT_EQ(velora::platform::lan_local_player_455c10(*context), c.number);
    }
}

}  // namespace
