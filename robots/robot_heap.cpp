// The robot heap (runtime/race_records.h): guest malloc and free of robot
// code, bone sets and swing chains.
#include <algorithm>
#include <stdexcept>

#include "runtime/race_records.h"

namespace velora::platform {

std::uint32_t RobotHeap::malloc(std::uint32_t n) {
    if (n > 0x1000000) return 0;
    const std::uint32_t size = n <= 1 ? 16 : (n + 15) & ~15u;
    // A dead block that fits comes back first: its address was handed out
    // before and is still mapped, so no caller's view of the heap changes.
    for (Block& b : blocks) {
        if (b.live || b.bytes.size() < size) continue;
        std::fill(b.bytes.begin(), b.bytes.end(), std::uint8_t{0xCD});
        b.live = true;
        allocations += 1;
        return b.address;
    }
    if (std::uint64_t{next} + size > kLimit) return 0;
    blocks.push_back(Block{next, std::vector<std::uint8_t>(size, 0xCD), true});
    next += size;
    allocations += 1;
    return blocks.back().address;
}

void RobotHeap::free(std::uint32_t address) {
    for (Block& b : blocks) {
        if (b.live && b.address == address) {
            b.live = false;
            frees += 1;
            return;
        }
    }
    if (address == 0) return;
    throw std::runtime_error("race robots: 580BC2 frees an address the robot heap did not return");
}

void RobotHeap::map(PcRaceMemory& memory) {
    for (Block& b : blocks) memory.map(b.address, b.bytes.data(), b.bytes.size());
}

}  // namespace velora::platform
