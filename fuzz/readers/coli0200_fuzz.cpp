// The COLI0200 reader on arbitrary bytes; an accepted block is admitted to
// a course world and its table views are built.
#include <cstdint>
#include <string>

#include "install/course_collision.h"
#include "install/course_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::CourseCollisionPack pack;
    std::string error;
    if (!velora::platform::parse_pc_coli0200(data, size, pack, &error)) return 0;
    velora::platform::course_collision_tables(pack, 3);
    velora::platform::course_collision_grid(pack);
    velora::platform::CourseWorldRuntime world;
    if (world.admit_lane(1, data, size, {}, &error) && world.admit_lane(0, data, size, {}, &error) &&
        world.set_transform(0, velora::platform::course_world_identity_transform()) &&
        world.set_transform(1, velora::platform::course_world_identity_transform()))
        world.tables();
    return 0;
}
