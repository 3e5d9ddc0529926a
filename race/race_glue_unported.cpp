// Race services of the runtime and the frontend that are not built yet: the
// robots' motion tables. Each
// answers as an unported routine does: one service-hole line and a neutral
// answer; the runtime reaches them through its module entries.
#include "race/race_glue.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"

namespace velora::platform {

// x86 0x4F2470.
void native_rob_motion_tables_init(NativeRuntimeContext&) {
    driving::service_hole("native_rob_motion_tables_init", "native rewrite");
}

namespace {

const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.rob_motion_tables_init_4f2470 = &native_rob_motion_tables_init;
    return true;
}();

}  // namespace
}  // namespace velora::platform
