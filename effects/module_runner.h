// The run of one native rewrite inside a module entry: the body runs with
// the given matrix stack, its first exception is caught and handed back as
// a fault (the guest address of an unmapped access, else 0, and the text),
// and the stack's offset and depth are put back whether it returned or
// threw. The race effects run every entry through it; the robots' runner
// follows the same pattern and may share it.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velora::platform {

struct ModuleRunFault {
    bool raised = false;
    std::uint32_t address = 0;  // of a PcRaceUnmapped, else 0
    std::string text;
};

template <typename F>
ModuleRunFault module_run(driving::PcMatrixStack& stack, F&& body) {
    const std::int64_t offset = stack.offset;
    const std::int32_t depth = stack.depth;
    ModuleRunFault fault;
    try {
        std::forward<F>(body)();
    } catch (const PcRaceUnmapped& e) {
        fault = {true, e.address, e.what()};
    } catch (const std::exception& e) {
        fault = {true, 0, e.what()};
    }
    stack.offset = offset;
    stack.depth = depth;
    return fault;
}

}  // namespace velora::platform
