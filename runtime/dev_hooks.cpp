#include "runtime/dev_hooks.h"

namespace velora::platform {

DevHooks& dev_hooks() {
    static DevHooks hooks;
    return hooks;
}

}  // namespace velora::platform
