// A state device that writes one line for each state it is given (render,
// stage, sampler and texture states) and keeps the states; the recording
// devices of the renderer and 2D tests build their own calls on it.
#pragma once

#include "d3d9/pc_d3d9_state.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velora::test_support {

class StateLogDevice : public platform::PcD3D9StateDevice {
public:
    std::vector<std::string> log;
    bool logging = true;

    template <typename... A>
    void note(const char* format, A... a) {
        if (!logging) return;
        char line[160];
        std::snprintf(line, sizeof line, format, a...);
        log.emplace_back(line);
    }

    void set_render_state(std::uint32_t s, std::uint32_t v) override {
        note("rs %u %x", s, v);
        PcD3D9StateDevice::set_render_state(s, v);
    }
    void set_texture_stage_state(std::uint32_t st, std::uint32_t t, std::uint32_t v) override {
        note("tss %u %u %x", st, t, v);
        PcD3D9StateDevice::set_texture_stage_state(st, t, v);
    }
    void set_sampler_state(std::uint32_t st, std::uint32_t t, std::uint32_t v) override {
        note("samp %u %u %x", st, t, v);
        PcD3D9StateDevice::set_sampler_state(st, t, v);
    }
    void set_texture(std::uint32_t st, std::uint32_t t) override {
        note("tex %u %x", st, t);
        PcD3D9StateDevice::set_texture(st, t);
    }
};

}  // namespace velora::test_support
