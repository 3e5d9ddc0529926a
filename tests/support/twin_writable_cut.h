// The byte ranges a twin ruling names, cut to the bytes a twin can write.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::test_support {

// A ruling names its bytes through the words the call finds (a player's
// record, a slot, a row), which may lead into read-only or unmapped memory,
// where neither twin writes (the game's write is refused there): only the
// writable runs reach `out`.
template <class Out>
struct TwinWritableCut {
    const platform::PcRaceMemory* memory;
    Out& out;
    void operator()(std::uint32_t at, std::uint32_t n) {
        if (n == 0) return;
        if (memory == nullptr) {
            out(at, n);
            return;
        }
        // One writable mapping serves most ranges whole.
        if (const platform::PcRaceMemory::Region* r = memory->find(at, n); r != nullptr && r->writable) {
            out(at, n);
            return;
        }
        std::uint32_t run = 0;
        for (std::uint32_t i = 0; i <= n; ++i) {
            const platform::PcRaceMemory::Region* r = i < n ? memory->find(at + i, 1) : nullptr;
            if (r != nullptr && r->writable) {
                ++run;
                continue;
            }
            if (run != 0) out(at + i - run, run);
            run = 0;
        }
    }
    // The form the rulings' `bytes_of` lists call back through.
    static void emit(void* user, std::uint32_t at, std::uint32_t n) { (*static_cast<TwinWritableCut*>(user))(at, n); }
};

}  // namespace velora::test_support
