// The road offset's computation is not rewritten yet: it reports its hole and
// leaves the car work as it was.
#include "runtime/service_hole.h"
#include "vehicle/road_offset.h"

namespace velora::driving {

void get_road_ofs_4a4010(Bytes, PcGetRoadOfsInputs&, Bytes, const PcRoadSampleTables&) {
    service_hole("get_road_ofs_4a4010", "native rewrite");
}

}  // namespace velora::driving
