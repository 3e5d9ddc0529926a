// Race variant 9's race file over any bytes: opened and relocated to
// 0x31000000, each record selected, the model list of its races built and
// the racer set-up run over each record. A refusal is a standard exception;
// anything else that escapes, or a model flag written past its table, is a
// fault.
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "race/race_attack_models.h"
#include "race/race_core.h"
#include "race_core/race_variants.h"
#include "runtime/exe_view.h"
#include "runtime/native_runtime_context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size > (1u << 20)) return 0;
    static auto context = std::make_unique<NativeRuntimeContext>();
    Variant9& v = variant9(*context);
    v = Variant9{};
    const std::vector<std::uint8_t> file(data, data + size);
    try {
        variant9_load_races(v, file);
    } catch (const std::exception&) {
        return 0;
    }
    const std::uint32_t records = v.count < 64 ? v.count : 64;
    for (std::uint32_t i = 0; i <= records; ++i) {
        try {
            select_record(*context, i);
        } catch (const std::exception&) {
        }
    }
    std::array<std::uint8_t, 48> flags{};
    const std::uint32_t saved = v.count;
    v.count = records;
    try {
        native_race_attack_models_4b0390(*context, flags.data(), 40);
    } catch (const std::exception&) {
    }
    v.count = saved;
    for (std::size_t k = 40; k < flags.size(); ++k)
        if (flags[k] != 0) __builtin_trap();

    PcAddressView view;
    view.add(Variant9::kImageBase, v.image.data(), v.image.size());
    RacerSetupState state;
    for (std::uint32_t i = 0; i < records && i < 8; ++i) {
        RacerSetupServices services;
        services.records = &view;
        services.player_flag = 1;
        const std::uint64_t record = std::uint64_t{v.records} + 76ull * i;
        // Counts above 64 cost time, not coverage: the set-up bounds them.
        std::uint32_t count = 0;
        if (view.u32(static_cast<std::uint32_t>(record), count) && count > 64) continue;
        const bool ok = racer_setup_47cf40(state, services, static_cast<std::uint32_t>(record), true);
        if (!ok && services.stop_address == 0) __builtin_trap();
    }
    return 0;
}
