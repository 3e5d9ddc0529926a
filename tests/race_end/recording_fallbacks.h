// The race end's call service with its fallbacks recorded: what the twin
// tables and the differential targets share, without the test framework.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "race_end/race_end_fallbacks.h"
#include "runtime/native_runtime_context.h"

namespace velora::test_support {

// Replaces the call service's fallbacks for its lifetime: every call that
// reaches them is recorded; the manager answers the addresses in `manager`,
// the guest C runtime those in `crt`, the bulk set those in `bulk` (through
// `bulk_body` when set).
struct RecordingFallbacks {
    struct Seen {
        std::string by;
        std::uint32_t address;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    // The translation set each bulk run was handed, in the order of the
    // bulk entries of `seen`.
    std::vector<const platform::TranslatedModule*> bulk_next;
    std::map<std::uint32_t, std::uint32_t> manager, crt, bulk;
    std::function<std::uint32_t(platform::PcRaceMemory&, const platform::PcRaceCall&)> bulk_body;
    platform::RaceEndFallbacks saved = platform::race_end_fallbacks();

    static RecordingFallbacks*& current() {
        static RecordingFallbacks* r = nullptr;
        return r;
    }

    RecordingFallbacks() {
        current() = this;
        platform::RaceEndFallbacks& f = platform::race_end_fallbacks();
        f.manager = [](platform::NativeRuntimeContext&, const platform::PcRaceCall& c, std::uint32_t& out) {
            return current()->answer("manager", current()->manager, c.address, out);
        };
        f.crt = [](platform::NativeRuntimeContext&, platform::PcRaceMemory&, const platform::PcRaceCall& c,
                   std::uint32_t& out) { return current()->answer("crt", current()->crt, c.address, out); };
        f.bulk_has = [](std::uint32_t x86) { return current()->bulk.count(x86) != 0; };
        f.bulk_run = [](platform::PcRaceMemory& memory, const platform::PcCallService&, const platform::PcRaceCall& c,
                        driving::PcMatrixStack*, std::uint32_t*, const platform::TranslatedModule* next) {
            RecordingFallbacks& r = *current();
            r.seen.push_back({"bulk", c.address});
            r.bulk_next.push_back(next);
            return r.bulk_body ? r.bulk_body(memory, c) : r.bulk.at(c.address);
        };
    }
    ~RecordingFallbacks() {
        platform::race_end_fallbacks() = saved;
        current() = nullptr;
    }
    RecordingFallbacks(const RecordingFallbacks&) = delete;
    RecordingFallbacks& operator=(const RecordingFallbacks&) = delete;

    bool answer(const char* by, const std::map<std::uint32_t, std::uint32_t>& table, std::uint32_t address,
                std::uint32_t& out) {
        seen.push_back({by, address});
        const auto it = table.find(address);
        if (it == table.end()) return false;
        out = it->second;
        return true;
    }
};

}  // namespace velora::test_support
