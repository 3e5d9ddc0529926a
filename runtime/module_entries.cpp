/*
 * Builds the entry table on first call, so registrations during static initialisation find it
 * constructed, and reports missing entries.
 */
#include "runtime/module_entries.h"

#include "runtime/service_hole.h"

namespace velora::platform {

NativeModuleEntries& native_module_entries() {
    static NativeModuleEntries entries;
    return entries;
}

void native_module_hole(const char* name) { driving::service_hole(name, "module entry"); }

}  // namespace velora::platform
