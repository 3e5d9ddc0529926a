// The network writers' stream class table (0x627C40, its write routine
// 0x491900 at +8) for runs without an installed image, which would hold
// it: lent as one of the module's set-up windows, which every rebuild of
// its map keeps.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "lan/lan_state.h"

namespace velora::test_support {

// `storage` holds the table and must outlive the module's map.
inline void lend_stream_class_table(platform::lan::State& s, std::vector<std::uint8_t>& storage) {
    if (s.memory.find(0x627C48, 4) != nullptr) return;
    storage.assign(16, 0);
    const std::uint32_t write = 0x491900;
    std::memcpy(storage.data() + 8, &write, 4);
    s.memory.truncate(static_cast<std::size_t>(s.base_mappings));
    s.memory.map_const(0x627C40, storage.data(), storage.size());
    s.base_mappings = s.memory.count();
}

}  // namespace velora::test_support
