// The runtime's object table entries: the build and reset of the object
// list step, on the context's table.
#include "race/race_glue.h"
#include "robots/object_db.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

// The runtime's entries: the context's table.
void object_db_build_448b90(NativeRuntimeContext& context, driving::Bytes list) {
    // A build that throws keeps what it added; the count says so too.
    struct Count {
        NativeRuntimeContext& c;
        ~Count() { c.object_db.entries = c.object_table.count; }
    } count{context};
    object_db_build_448b90(context.object_table, list);
}

void object_db_reset_448ab0(NativeRuntimeContext& context) { object_db_reset_448ab0(context.object_table); }

namespace {

const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.object_db_build_448b90 = &object_db_build_448b90;
    e.object_db_reset_448ab0 = &object_db_reset_448ab0;
    return true;
}();

}  // namespace
}  // namespace velora::platform
