// The bulk set's copies of the LAN lobby screens run on a network module:
// its memory, its import hook and thread block, and its call service, so
// that what the bulk set does not hold answers as the module answers it
// (native rows, or the network set's translations a VLR_NET_TR names).
// Shared by the LAN tests and the host list fuzz target.
#pragma once

#include <algorithm>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_sprite_calls.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

struct LanBulkScreens {
    velora::platform::NativeRuntimeContext& context;
    std::string fault;  // the first fault a run raised, empty while none did
    // Whether each call starts on a cleared stack (the tests that compare
    // bytes with the native rows'); a benchmark keeps the stack as it is.
    bool clear_stack = true;
    // The network set's copies instead, the module's own tables: the run
    // the bulk set's is compared with.
    bool network_set = false;
    // When set, every call that leaves the set is logged here by address.
    std::vector<std::uint32_t>* left = nullptr;

    explicit LanBulkScreens(velora::platform::NativeRuntimeContext& c) : context(c) {}

    // The bulk set's routine at `address` with `ecx` and stack words: EAX,
    // 0 after a fault (kept in `fault`).
    std::uint32_t call(std::uint32_t address, std::uint32_t ecx, std::span<const std::uint32_t> args = {}) {
        namespace platform = velora::platform;
        platform::lan::State& s = platform::lan::state(context);
        platform::lan::map_state(context, s);
        // The guest stack among the module's own windows: a native row the
        // call service runs maps the module's windows again, which would
        // drop a stack the bridge mapped for the call alone.
        static std::vector<std::uint8_t> stack(platform::kGuestStackSize, 0);
        if (s.memory.find(platform::kGuestStackBase, 4) == nullptr) {
            s.memory.truncate(static_cast<std::size_t>(s.base_mappings));
            s.memory.map(platform::kGuestStackBase, stack.data(), stack.size());
            s.base_mappings = s.memory.count();
            platform::lan::map_state(context, s);
        }
        // Each call starts on a cleared stack, as the native rows' scratch
        // frames do: a local the game leaves partly unset (the hosts list's
        // text style) then holds the same residue in both.
        if (clear_stack) std::fill(stack.begin(), stack.end(), std::uint8_t{0});
        platform::TranslatedModule module = platform::lan::network_module(context, s);
        if (!network_set) {
            module.functions = platform::bulk_functions;
            module.pops = platform::bulk_pops_table();
            module.code_data = platform::bulk_code_data;
        }
        const platform::PcCallService service = [this, &s](const platform::PcRaceCall& c) {
            // The sprite routines the bulk set's own UI resource copies
            // reach, which the module answers only behind its native rows:
            // on the frontend's sprite table, as the runtime's routers do.
            if (left != nullptr) left->push_back(c.address);
            std::uint32_t eax = 0;
            if (c.address >= 0x428000 && c.address < 0x42A000 &&
                platform::frontend_sprite_call(context.frontend.sprites, c.address, c.args, c.count, 0, s.memory,
                                               eax) != platform::FrontendSpriteAnswer::unknown_routine)
                return eax;
            return platform::lan::network_external(context, s, c);
        };
        platform::TranslatedRegisters registers;
        registers.ecx = ecx;
        try {
            return platform::translated_call_list(s.memory, service, module, address, registers, args);
        } catch (const std::exception& e) {
            if (fault.empty()) fault = std::string(e.what());
            return 0;
        } catch (...) {
            if (fault.empty()) fault = "a fault that names nothing";
            return 0;
        }
    }
    // Slot `offset` of the screen's guest class table, as the frontend
    // calls it: the deleting destructor (offset 0) with the flags 1.
    std::uint32_t slot(std::uint32_t screen, std::uint32_t offset) {
        velora::platform::lan::State& s = velora::platform::lan::state(context);
        const std::uint32_t routine = s.memory.u32(s.memory.u32(screen) + offset);
        const std::uint32_t flags[1] = {1};
        return offset == 0 ? call(routine, screen, flags) : call(routine, screen);
    }
};

}  // namespace velora::test_support
