// The licence profiles' save-file reader on arbitrary bytes: the first byte
// picks the record (a licence or the common block) and whether the bytes are
// the file or its backup; the rest is the file, read through the reload with
// in-memory file operations.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_profiles.h"
#include "fuzz/readers/memory_profile_files.h"

namespace {

using namespace velora::platform;

using MemoryFiles = velora::fuzzing::MemoryFiles;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool common = (data[0] & 1) != 0;
    const bool backup = (data[0] & 2) != 0;
    const std::size_t record = common ? kLicenseCommonSize : kLicenseRecordSize;
    const std::uint8_t* payload = nullptr;
    if (frontend_profiles_parse_file(data + 1, size - 1, record, payload) &&
        (payload != data + 5 || size - 1 != record + 4))
        __builtin_trap();

    MemoryFiles files;
    const std::string name = common ? "common.dat" : frontend_license_file_name(data[0] >> 2 & 3);
    files.files["/s/" + name + (backup ? ".bak" : "")].assign(data + 1, data + size);
    auto profiles = std::make_unique<FrontendProfiles>();
    frontend_profiles_start(*profiles);
    frontend_profiles_reload_416380(*profiles, "/s", files);
    frontend_profiles_next_key(*profiles);
    return 0;
}
