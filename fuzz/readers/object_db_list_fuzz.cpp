// The object list file's size word check on arbitrary bytes: the list is
// exactly the bytes after a size word that names them, or empty.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/object_db_step.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    velora::driving::Bytes list;
    const bool ok = velora::platform::object_db_list_448b90(file, list);
    if (!ok) {
        if (list.data != nullptr || list.size != 0) std::abort();
        return 0;
    }
    if (size < 4 || list.data != file.data() + 4 || list.size != size - 4) std::abort();
    const std::uint32_t word = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    if (word != list.size) std::abort();
    return 0;
}
