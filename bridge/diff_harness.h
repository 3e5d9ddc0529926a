// Runs two implementations of the same game logic (say a translated
// routine and its native rewrite) from the same guest state through one
// context, records what each does (calls through the service, guest writes,
// the matrix stack, the draw list, the error), and prints every difference on
// standard error under a run name. A diagnostic facility; main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// Host state outside guest memory that a run may change. Saved, restored and
// compared as bytes, so only trivially copyable objects are accepted (checked
// when the state is made); anything else would be copied over a live object.
class RaceDiffServiceState {
public:
    template <class T>
    static RaceDiffServiceState of(T& object) {
        static_assert(std::is_trivially_copyable_v<T>,
                      "a service state is saved and restored as bytes: it must be trivially copyable");
        return RaceDiffServiceState(&object, sizeof(T));
    }
    std::vector<std::uint8_t> save() const {
        const auto* p = static_cast<const std::uint8_t*>(object_);
        return std::vector<std::uint8_t>(p, p + size_);
    }
    void restore(const std::vector<std::uint8_t>& bytes) const { std::memcpy(object_, bytes.data(), size_); }

private:
    RaceDiffServiceState(void* o, std::size_t n) : object_(o), size_(n) {}
    void* object_;
    std::size_t size_;
};

struct RaceDiffCapture {
    std::uint32_t callee = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t argument = 0;  // index of the argument holding the base address
};

struct RaceDiffOptions {
    std::vector<std::uint32_t> skippable;
    std::vector<RaceDiffServiceState> service_states;
    std::function<void()> restore;
    std::uint8_t leave_result = 0;
    std::uint8_t per_call_effects = 0;
    std::uint8_t candidate_first = 0;
    PcCallService base_service;
    std::uint8_t independent = 0;
    std::vector<RaceDiffCapture> captures;
};

struct DiffSaved {
    std::uint32_t start = 0;
    std::uint8_t* host = nullptr;
    std::uint64_t length = 0;
    std::vector<std::uint8_t> saved;
    PcRaceMemory::Region mapping;
    std::uint8_t active = 1;
};

struct DiffRun {
    struct Delta {
        std::uint64_t segment = 0;  // ~0 for the matrix arena
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Call {
        std::uint32_t callee = 0, ecx = 0, count = 0;
        std::uint32_t args[12] = {};
        std::uint32_t result = 0;
        std::vector<Delta> deltas;
        std::uint64_t matrix_offset = 0;
        std::uint32_t matrix_depth = 0;
        std::string error;
        std::vector<std::uint8_t> captured_before, captured_after;
    };
    std::vector<Call> calls;
    std::string error;
    std::vector<std::string> messages;
    // For a replayed run: the index of the reference call that answered each call.
    std::vector<std::size_t> replayed;
};

using RaceDiffImplementation = std::function<void(PcRaceContext&)>;

// Returns the number of differences found (0 when the runs agree).
std::size_t race_diff_run(PcRaceContext& context, const char* name, const RaceDiffImplementation& reference,
                          const RaceDiffImplementation& candidate, const RaceDiffOptions& options);

// Forgets the run counts of every name, as in a fresh process; for tests
// that run one after another in one process.
void race_diff_reset_for_tests();

// One delta for every maximal run of differing bytes, holding the after bytes.
void diff_deltas(std::vector<DiffRun::Delta>& deltas, std::uint64_t segment, const std::uint8_t* before,
                 const std::uint8_t* after, std::uint64_t length);

// The writable guest bytes of a map, each byte under the newest mapping that
// covers it.
std::vector<DiffSaved> diff_segments(const PcRaceMemory& memory);

// Size and truncation of a draw list; defined beside the draw record's type.
// Without them every draw list counts as empty.
std::size_t pc_vehicle_draw_count(const std::vector<PcVehicleDrawCall>& draws) __attribute__((weak));
void pc_vehicle_draw_truncate(std::vector<PcVehicleDrawCall>& draws, std::size_t count) __attribute__((weak));

}  // namespace velora::platform
