// The "VLRCOL1" / "VLRCOL2" reader on arbitrary bytes.
#include <cstdint>
#include <string>

#include "install/course_collision.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::CourseCollisionPack pack;
    std::string error;
    // A pack can be accepted with an empty source; tables are built only when there are bytes
    // behind it to read.
    if (velora::platform::parse_course_collision_pack(data, size, pack, &error) && !pack.source.empty())
        velora::platform::course_collision_tables(pack, 0);
    return 0;
}
