// What the runtime's course loading and the frontend's screen entries read
// of the race modules: the traffic runtime's course level and the race
// end's showroom prices. Each creates its runtime on first use.
#include "frontend/frontend_screen_entries.h"
#include "race/race_end.h"
#include "race/race_traffic.h"
#include "runtime/course_loading.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

std::uint32_t& native_race_traffic_course_level(NativeRuntimeContext& context) {
    return native_race_traffic(context).course_level;
}

const std::array<std::uint32_t, 207>* native_race_end_prices(NativeRuntimeContext& context) {
    return &native_race_end(context).prices;
}

}  // namespace velora::platform
