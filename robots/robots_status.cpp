// The robots' counters and fault texts as the host's status report prints
// them.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include "race/race_robots.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

// One call adds at most 255 characters and cuts the rest. Texts of free length are therefore
// appended directly by the callers.
void appendf(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// Prints in ascending address order, the address in hex and the count in decimal: address 0x4B5F60
// seen three times gives " 4b5f60 x3".
void pairs(std::string& out, const std::map<std::uint32_t, std::uint32_t>& counts) {
    for (const auto& [address, count] : counts) appendf(out, " %x x%u", address, count);
}

}  // namespace

// The three fault values are the latches of the first three slots in hex, with 0 for a slot that
// has not faulted.
std::string native_race_robots_status(const NativeRuntimeContext& c) {
    const NativeRaceRobots& r = c.race.robots;
    std::string out;
    appendf(out, "robots: inits=%u controls=%u displays=%u destroys=%u completed=%u skipped=%u faults=%x/%x/%x missing:",
            r.inits, r.controls, r.displays, r.destroys, r.completed, r.skipped, r.latches[0], r.latches[1],
            r.latches[2]);
    pairs(out, r.missing);
    out += " unmapped:";
    pairs(out, r.unmapped);
    if (!r.fault_text.empty()) {
        out += ' ';
        out += r.fault_text;
    }
    for (std::size_t i = 0; i < r.fault_texts.size(); ++i) {
        if (r.fault_texts[i].empty()) continue;
        // Slots are numbered from one here, so the text at index 0 appears under ROB01.
        appendf(out, " [ROB%02u: ", static_cast<unsigned>(i + 1));
        out += r.fault_texts[i];
        out += ']';
    }
    return out;
}

// The counts under "unplayed" come from the declined map. The fault value is hex, and ffffffff
// means an error without an address.
std::string native_autoscene_status(const NativeRuntimeContext& c) {
    const NativeRaceRobots& r = c.race.robots;
    std::string out;
    appendf(out, "autoscene: calls=%u draws=%u skipped=%u fault=%x ", r.autoscene_calls, r.autoscene_draws,
            r.autoscene_skipped, r.autoscene_latch);
    out += r.autoscene_text;
    out += " unplayed:";
    pairs(out, r.declined);
    return out;
}

}  // namespace velora::platform
