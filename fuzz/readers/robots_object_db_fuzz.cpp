// The object list file as the object list step reads it: the size word
// check, a build of the table, then finds of every name the build took and
// of a few names it did not. A build stops on the first refusal; what it
// added before stays and is searched.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "robots/object_db.h"
#include "runtime/object_db_step.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    const std::vector<std::uint8_t> file(data, data + size);
    velora::driving::Bytes list;
    if (!object_db_list_448b90(file, list)) return 0;
    auto db = std::make_unique<PcObjectDb>();
    std::vector<std::string> names = {"", "hand_l", "HAND_L", "~~~~~~"};
    try {
        object_db_build_448b90(*db, list);
        if (db->built != 1 || db->word_b != 2) std::abort();
    } catch (const std::exception&) {
        if (db->built != 0) std::abort();
    }
    if (db->count > PcObjectDb::kCapacity) std::abort();
    // Every name the list offers, read the way the build reads them.
    for (std::uint32_t i = 0; i < 43 && 4 * i + 4 <= list.size; ++i) {
        std::uint64_t pair = list.u32(4 * i);
        for (int n = 0; n < 64 && pair + 8 <= list.size; ++n, pair += 8) {
            const std::uint32_t at = list.u32(pair);
            std::string name;
            for (std::uint64_t p = at; p < list.size && list.data[p] != 0 && name.size() < 300; ++p)
                name.push_back(static_cast<char>(list.data[p]));
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        try {
            const std::uint32_t handle = object_db_find_448b10(*db, name);
            if (handle != 0xFFFFFFFF) {
                bool held = false;
                const std::int32_t hash = static_cast<std::int32_t>(object_db_hash_448a70(name));
                // The slot just past the last entry counts too: the game's
                // find reads it when the name's hash is above every entry.
                const std::uint32_t end = std::min<std::uint32_t>(db->count + 1, PcObjectDb::kCapacity);
                for (std::uint32_t k = 0; k < end; ++k)
                    held = held || (db->entries[k].hash == hash && db->entries[k].handle == handle);
                if (!held) std::abort();
            }
        } catch (const std::exception&) {
        }
        if (db->sorted != 1 && db->count != 0) {
            // A find that refused the name's bytes sorts nothing.
            continue;
        }
        for (std::uint32_t k = 1; k < db->count; ++k)
            if (db->entries[k - 1].hash > db->entries[k].hash) std::abort();
    }
    return 0;
}
