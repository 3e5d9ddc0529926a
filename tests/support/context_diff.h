// Every guest block of a native runtime context at the game's addresses,
// with their bytes before a call: the call's whole difference over them.
#pragma once

#include "bridge/pc_race_memory.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"

#include <memory>
#include <optional>

namespace velora::test_support {

class ContextDiff {
public:
    explicit ContextDiff(platform::NativeRuntimeContext& context) {
        platform::map_native_runtime_guest_blocks(context, *memory_);
        diff_.emplace(GuestDiff::writable(*memory_));
    }
    ::testing::AssertionResult wrote(const GuestWrites& expected) const { return diff_->wrote(expected); }

private:
    std::unique_ptr<platform::PcRaceMemory> memory_ = std::make_unique<platform::PcRaceMemory>();
    std::optional<GuestDiff> diff_;
};

}  // namespace velora::test_support
