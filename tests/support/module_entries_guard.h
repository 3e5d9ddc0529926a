// Lets a test replace entries of the process's module-entry table and puts
// the whole table back when the test ends.
#pragma once

#include "runtime/module_entries.h"

namespace velora::test_support {

class ModuleEntriesGuard {
public:
    ModuleEntriesGuard() : saved_(platform::native_module_entries()) {}
    ~ModuleEntriesGuard() { platform::native_module_entries() = saved_; }
    ModuleEntriesGuard(const ModuleEntriesGuard&) = delete;
    ModuleEntriesGuard& operator=(const ModuleEntriesGuard&) = delete;

    platform::NativeModuleEntries& entries() { return platform::native_module_entries(); }

private:
    platform::NativeModuleEntries saved_;
};

}  // namespace velora::test_support
