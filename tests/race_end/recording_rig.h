// A race context over a map of its own and a call service that records
// every call and answers from a table (0 for what it does not list), for
// the call logs of the race-end rewrites.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::test_support {

struct RecordingRig {
    struct Call {
        std::uint32_t address;
        std::vector<std::uint32_t> args;
        std::uint32_t ecx = 0;
        bool operator==(const Call&) const = default;
    };
    platform::PcRaceMemory memory;
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::vector<Call> calls;
    std::map<std::uint32_t, std::function<std::uint32_t(const platform::PcRaceCall&)>> answers;
    platform::PcRaceContext race{memory, stack, [this](const platform::PcRaceCall& c) { return answer(c); }};

    std::uint32_t answer(const platform::PcRaceCall& c) {
        calls.push_back({c.address, std::vector<std::uint32_t>(c.args, c.args + c.count), c.ecx});
        const auto it = answers.find(c.address);
        return it == answers.end() ? 0 : it->second(c);
    }
    void answer_with(std::uint32_t address, std::uint32_t eax) {
        answers[address] = [eax](const platform::PcRaceCall&) { return eax; };
    }
    // The addresses called, in order.
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const Call& c : calls) out.push_back(c.address);
        return out;
    }
    // The calls of one address, in order.
    std::vector<Call> of(std::uint32_t address) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.address == address) out.push_back(c);
        return out;
    }
    // A zeroed writable block at `address`.
    std::vector<std::uint8_t>& block(std::uint32_t address, std::size_t length) {
        blocks_.emplace_back(length, 0);
        memory.map(address, blocks_.back().data(), length);
        return blocks_.back();
    }

private:
    std::list<std::vector<std::uint8_t>> blocks_;  // references stay valid
};

}  // namespace velora::test_support
