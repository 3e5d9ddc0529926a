/*
 * Runs the object database load as a small state machine kept in the frontend's welcome words. The
 * first call only marks the step running and returns 1; later calls in that state fetch the file,
 * check its size word, hand the list to the module's build entry and return 0. A failure stores a
 * message and the failed state, after which calls do nothing.
 */
#include "runtime/object_db_step.h"

#include <exception>
#include <string>

#include "install/retail_asset_store.h"
#include "runtime/course_loading.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

constexpr std::uint32_t kNotStarted = 0;
constexpr std::uint32_t kRunning = 1;
constexpr std::uint32_t kFailed = 2;

// Returns 0 so that the step can record the failure and leave in one statement.
std::uint32_t fail(NativeRuntimeContext& context, std::string text) {
    NativeFrontendWelcomeWords& w = context.frontend.welcome;
    context.object_db_message = std::move(text);
    w.object_db_first = 0;
    w.object_db_state = kFailed;
    return 0;
}

}  // namespace

bool object_db_list_448b90(const std::vector<std::uint8_t>& file, driving::Bytes& list) {
    list = {};
    if (file.size() < 4) return false;
    const std::uint64_t size_word = driving::Bytes(const_cast<std::uint8_t*>(file.data()), 4).u32(0);
    // A 10-byte file must hold 6 here; the length check above keeps the subtraction from wrapping.
    if (size_word != file.size() - 4) return false;
    list = driving::Bytes(const_cast<std::uint8_t*>(file.data()) + 4, file.size() - 4);
    return true;
}

std::uint32_t native_object_db_step_448b90(NativeRuntimeContext& context) {
    NativeFrontendWelcomeWords& w = context.frontend.welcome;
    switch (w.object_db_state) {
    case kNotStarted:
        w.object_db_first = 1;
        w.object_db_state = kRunning;
        return 1;
    case kRunning:
        break;
    default:
        return 0;
    }
    // The game leaves the step running, so every further call reads and
    // builds the table again.
    RetailAssetStore* store = context.frontend.retail_store;
    std::string error;
    const std::vector<std::uint8_t>* file =
        store != nullptr ? retail_asset_guest_path(*store, "\\Common\\object_db_bin.sz", true, &error) : nullptr;
    if (file == nullptr)
        return fail(context, "\\Common\\object_db_bin.sz unreadable: " + (store != nullptr ? error : "no retail store"));
    driving::Bytes list;
    if (!object_db_list_448b90(*file, list)) return fail(context, "object_db_bin.sz size word");
    NativeModuleEntries& modules = native_module_entries();
    if (native_module_entry(modules.object_db_build_448b90, "object_db_build_448b90")) {
        try {
            modules.object_db_build_448b90(context, list);
        } catch (const std::exception& e) {
            return fail(context, e.what());
        }
        // Reached only when the build entry returned normally, since the catch above leaves
        // through fail.
        context.object_db.builds += 1;
    }
    return 0;
}

}  // namespace velora::platform
