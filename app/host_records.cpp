#include "app/host_records.h"

#include <cstdlib>
#include <cstring>

namespace velora::runtime {

namespace {

// Constant-initialised and trivially destroyed: valid until the very end of
// the process, whichever thread terminates it.
constinit CrashBreadcrumbs g_breadcrumbs;
constinit char g_crash_path[4096] = "./crash.txt";
constinit std::atomic<const char*> g_crash_path_published{g_crash_path};
constinit std::atomic<bool> g_home_fixed{false};

}  // namespace

ProductNames& product() {
    static ProductNames names;
    return names;
}

std::string& home() {
    static std::string folder = ".";
    return folder;
}

void fix_home(const std::string& folder) {
    home() = folder;
    if (g_home_fixed.exchange(true)) return;
    static constexpr char kName[] = "/crash.txt";
    if (folder.size() + sizeof kName > sizeof g_crash_path) {
        g_crash_path_published.store(nullptr, std::memory_order_release);
        return;
    }
    // Build the new path aside and publish it whole; the handler reads
    // either the old or the new text, never a half-written one.
    static constinit char fixed[sizeof g_crash_path] = {};
    std::memcpy(fixed, folder.data(), folder.size());
    std::memcpy(fixed + folder.size(), kName, sizeof kName);
    g_crash_path_published.store(fixed, std::memory_order_release);
}

const char* crash_file_path() { return g_crash_path_published.load(std::memory_order_acquire); }

void reset_host_records_for_tests() {
    home() = ".";
    std::memcpy(g_crash_path, "./crash.txt", sizeof "./crash.txt");
    g_crash_path_published.store(g_crash_path, std::memory_order_release);
    g_home_fixed.store(false);
    g_breadcrumbs.stage.store(nullptr);
    g_breadcrumbs.value.store(0);
    g_breadcrumbs.mode.store(0);
    cube_disabled() = false;
}

// Set by the options file and the autoplay script; VLR_NOCUBE is read by
// each scene attach instead.
bool& cube_disabled() {
    static bool disabled = false;
    return disabled;
}

CrashBreadcrumbs& crash_breadcrumbs() { return g_breadcrumbs; }

}  // namespace velora::runtime
