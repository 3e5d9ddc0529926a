// The request-course table reader on arbitrary bytes; the first byte picks
// the table. Accepted tables feed the licence progress tables.
#include <array>
#include <cstdint>
#include <string>

#include "install/race_asset_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 1) return 0;
    std::array<FrontendCourseTable, 4> tables;
    std::string error;
    const std::uint32_t index = data[0] % 5;
    if (!parse_frontend_course_table(index, data + 1, size - 1, tables[index % 4], &error)) return 0;
    tables[0] = tables[1] = tables[2] = tables[index % 4];
    RaceAssetPack races;
    RaceAssignmentPack assignment;
    LicenseProgressTables out;
    frontend_license_progress_tables(&races, &assignment, tables, 32, out);
    return 0;
}
