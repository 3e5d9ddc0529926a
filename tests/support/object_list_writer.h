// Writes the installation's object list ("\Common\object_db_bin.sz" as
// inflated): 43 list offsets, each list a run of {name offset, handle}
// pairs ended by a pair whose handle is 0xFFFFFFFF, then the names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velora::test_support {

using ObjectList = std::vector<std::pair<std::string, std::uint32_t>>;

// The list bytes of up to 43 lists (missing lists are empty).
inline std::vector<std::uint8_t> object_list_bytes(const std::vector<ObjectList>& lists) {
    constexpr std::uint32_t kLists = 43;
    std::vector<std::uint8_t> out;
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::size_t pairs = 0;
    for (std::uint32_t i = 0; i < kLists; ++i) pairs += (i < lists.size() ? lists[i].size() : 0) + 1;
    out.assign(4 * kLists + 8 * pairs, 0);
    std::size_t pair = 4 * kLists;
    for (std::uint32_t i = 0; i < kLists; ++i) {
        put(4 * i, static_cast<std::uint32_t>(pair));
        if (i < lists.size()) {
            for (const auto& [name, handle] : lists[i]) {
                put(pair, static_cast<std::uint32_t>(out.size()));
                put(pair + 4, handle);
                out.insert(out.end(), name.begin(), name.end());
                out.push_back(0);
                pair += 8;
            }
        }
        put(pair, 0);
        put(pair + 4, 0xFFFFFFFF);
        pair += 8;
    }
    return out;
}

// The file as the installation holds it once inflated: a size word, then
// the list.
inline std::vector<std::uint8_t> object_list_file(const std::vector<ObjectList>& lists) {
    const std::vector<std::uint8_t> list = object_list_bytes(lists);
    std::vector<std::uint8_t> file(4);
    const auto n = static_cast<std::uint32_t>(list.size());
    for (int i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(n >> (8 * i));
    file.insert(file.end(), list.begin(), list.end());
    return file;
}

}  // namespace velora::test_support
