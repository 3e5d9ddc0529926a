#include "runtime/service_hole.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace velora::driving {
namespace {

// Holes may be reported from any thread (the audio thread reaches sound
// routines), so the log has its own lock.
struct ServiceHoleLog {
    std::mutex mutex;
    std::map<std::pair<char const*, char const*>, std::uint64_t> counts;
};

ServiceHoleLog& hole_log() {
    static ServiceHoleLog log;
    return log;
}

}  // namespace

void service_hole(char const* routine, char const* member) {
    ServiceHoleLog& log = hole_log();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::uint64_t& count = log.counts[{routine, member}];
    if (count++ == 0)
        std::fprintf(stderr,
                     "[service] hole: %s has no %s (the original runs code here: provide the service or route it "
                     "to the translation)\n",
                     routine, member);
}

std::uint64_t service_hole_count(char const* routine, char const* member) {
    ServiceHoleLog& log = hole_log();
    std::lock_guard<std::mutex> lock(log.mutex);
    // By content: the same literal may live at different addresses in
    // different translation units.
    std::uint64_t total = 0;
    for (auto const& [key, count] : log.counts)
        if (std::strcmp(key.first, routine) == 0 && std::strcmp(key.second, member) == 0) total += count;
    return total;
}

void service_hole_reset_for_tests() {
    ServiceHoleLog& log = hole_log();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.counts.clear();
}

}  // namespace velora::driving
