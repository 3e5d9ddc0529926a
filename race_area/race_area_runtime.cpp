// The race area runtime: its creation with the manager hook, the entries
// that run one game call through its call service, and the two blocks the
// executable image seeds.
#include <array>
#include <cstdio>
#include <memory>

#include "install/exe_image.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"

namespace velora::platform {

// The executable's initial bytes of the area data image and the sky state;
// every new runtime starts from them.
std::array<std::uint8_t, PcRaceAreaState::kImageBytes> RaceAreaDataImage{};
std::array<std::uint8_t, PcRaceSkyState::kBytes> RaceSkyStateImage{};

namespace {
const ExeCopy copy_area_data(RaceAreaDataImage.data(), PcRaceAreaState::kImageBase, PcRaceAreaState::kImageBytes);
const ExeCopy copy_sky_state(RaceSkyStateImage.data(), PcRaceSkyState::kBytesAddress, PcRaceSkyState::kBytes);
}  // namespace

PcRaceMissingService::PcRaceMissingService(std::uint32_t x86, const std::string& reason)
    : std::runtime_error("PC " + race_area::hex(x86) + ": " + reason), address(x86) {}

PcRaceAreaState::PcRaceAreaState()
    : globals(kGlobalsBytes), image(RaceAreaDataImage.begin(), RaceAreaDataImage.end()) {}

PcRaceSkyState::PcRaceSkyState() : bytes(RaceSkyStateImage.begin(), RaceSkyStateImage.end()) {}

NativeRaceAreaRuntime::NativeRaceAreaRuntime() : event_mirror(kEventMirrorBytes), event_flag_mirror(410) {}

std::array<driving::Bytes, 3> NativeRaceAreaRuntime::road_arena() {
    return {driving::Bytes(road_blocks[0].data(), road_blocks[0].size()),
            driving::Bytes(road_blocks[1].data(), road_blocks[1].size()),
            driving::Bytes(road_blocks[2].data(), road_blocks[2].size())};
}

NativeRaceAreaRuntime& native_race_area(NativeRuntimeContext& context) {
    if (context.race_area) return *context.race_area;
    context.race_area = std::make_shared<NativeRaceAreaRuntime>();
    NativeRuntimeContext* owner = &context;
    // Every argument word goes to the manager whatever the call's count; the
    // caller already runs on a map built this frame.
    context.race_area->manager_hook = [owner](const PcRaceCall& call, std::uint32_t& eax) {
        return native_race_manager_call(*owner, call.address, call.args, 12, eax, true) != 0;
    };
    return *context.race_area;
}

std::uint32_t native_race_area_call(NativeRuntimeContext& context, PcSceneRenderer* renderer, const PcRaceCall& call) {
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    race_area::rebuild(context, runtime, renderer);
    std::array<std::uint8_t, 64> matrix{};
    driving::PcMatrixStack stack{matrix.data(), matrix.size(), 0, 0, 1};
    race_area::Service service;
    PcRaceContext race{runtime.memory, stack, [&service](const PcRaceCall& c) { return service(c); }};
    service.context = &context;
    service.runtime = &runtime;
    service.renderer = renderer;
    service.race = &race;
    return service(call);
}

std::uint32_t native_race_area_teardown(NativeRuntimeContext& context, std::uint32_t callee, std::uint32_t argument) {
    PcRaceCall call;
    call.address = callee;
    call.count = 1;
    call.args[0] = argument;
    return native_race_area_call(context, nullptr, call);
}

namespace race_area {

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

u32 next_window_base(NativeRaceAreaRuntime& runtime) {
    const u32 k = runtime.window_counter % NativeRaceAreaRuntime::kWindows;
    ++runtime.window_counter;
    return NativeRaceAreaRuntime::kWindowBase + k * NativeRaceAreaRuntime::kWindowStride;
}

// The map may still point into the bytes a window held: they move to the
// retired list (the buffer itself does not move) and live until the next
// rebuild.
void store_window(NativeRaceAreaRuntime& runtime, u32 base, std::vector<std::uint8_t>&& image) {
    auto it = runtime.windows.find(base);
    if (it == runtime.windows.end()) {
        runtime.windows.emplace(base, std::move(image));
        return;
    }
    runtime.retired_buffers.push_back(std::move(it->second));
    it->second = std::move(image);
}

void erase_window(NativeRaceAreaRuntime& runtime, u32 base) {
    auto it = runtime.windows.find(base);
    if (it == runtime.windows.end()) return;
    runtime.retired_buffers.push_back(std::move(it->second));
    runtime.windows.erase(it);
}

}  // namespace race_area

}  // namespace velora::platform
