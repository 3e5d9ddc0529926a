// The object database step (x86 0x448B90, declared in course_loading.h)
// and the check of the object list file it reads.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/bytes.h"

namespace velora::platform {

// The object list of the file "\Common\object_db_bin.sz" as inflated: a u32
// size word that must equal the file's length minus 4, then the list. True
// with `list` over the bytes after the size word; false (`list` empty) for a
// file under 4 bytes or a size word that disagrees.
bool object_db_list_448b90(const std::vector<std::uint8_t>& file, driving::Bytes& list);

}  // namespace velora::platform
