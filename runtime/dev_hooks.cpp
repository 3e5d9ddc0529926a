/*
 * One switch block lives for the whole process, built on first use; the log checks it before
 * formatting anything to standard error.
 */
#include "runtime/dev_hooks.h"

#include <cstdarg>
#include <cstdio>

namespace velora::platform {

DevHooks& dev_hooks() {
    static DevHooks hooks;
    return hooks;
}

void dev_log(const char* format, ...) {
    if (dev_hooks().log != 1) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace velora::platform
