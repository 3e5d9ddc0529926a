// What the runtime's course loading and the frontend's screen entries read
// of the race modules, registered with the runtime when the program starts:
// the traffic runtime's course level and the race end's showroom prices and
// word. Each creates its runtime on first use.
#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race/race_traffic.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

std::uint32_t* traffic_course_level(NativeRuntimeContext& context) { return &native_race_traffic(context).course_level; }

// The price words of the miles block as they stand now.
const std::array<std::uint32_t, 207>* race_end_prices(NativeRuntimeContext& context) {
    NativeRaceEnd& end = native_race_end(context);
    const std::uint8_t* words = end.guest(0x84B920, 4 * 207);
    for (std::size_t i = 0; i < end.prices.size(); ++i) end.prices[i] = driving::Bytes::load32(words + 4 * i);
    return &end.prices;
}

std::uint32_t* race_end_showroom_word(NativeRuntimeContext& context) { return &native_race_end(context).showroom; }

const bool hooks_registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.race_traffic_course_level = &traffic_course_level;
    e.race_end_prices = &race_end_prices;
    e.race_end_showroom_word = &race_end_showroom_word;
    return true;
}();

}  // namespace
}  // namespace velora::platform
