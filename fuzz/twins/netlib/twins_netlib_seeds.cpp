// The seeds of the netlib differential target (twins_netlib_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The table's seeds (twins/shared/twins_seed_writer.h), then the library
// target's cases of several calls, every call in order.
void library_table_seeds(const std::string& folder) {
    write_lan_table_seeds(folder, "netlib");
    // The library target's cases of several calls, every call in order.
    const std::vector<velora::test_support::TwinSteps> library = velora::fuzz::netlib_family_steps();
    for (std::size_t i = 0; i < library.size(); ++i)
        write(folder, "twins_netlib_fuzz", "steps_" + std::to_string(i),
              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))}, false);
}

}  // namespace

void twins_netlib_seeds(const std::string& folder) {
    library_table_seeds(folder);
}

}  // namespace velora::fuzz::seeds
