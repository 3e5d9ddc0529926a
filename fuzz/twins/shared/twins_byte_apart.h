// The first byte at which two runs' copies of one record part, printed
// under the record's name in a differential target's report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace velora::fuzz {

inline void first_byte_apart(const char* record, const std::vector<std::uint8_t>& n,
                             const std::vector<std::uint8_t>& t) {
    for (std::size_t i = 0; i < n.size() && i < t.size(); ++i)
        if (n[i] != t[i]) {
            std::fprintf(stderr, "  %s +%zu: native %02x translation %02x\n", record, i, n[i], t[i]);
            return;
        }
}

}  // namespace velora::fuzz
