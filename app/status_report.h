// The final status report: written into the result log (and standard
// output, the frame profile excepted) by main after the run, a verdict
// followed by the diagnostic lines of every component of the run.
#pragma once

#include "app/renderer_stats.h"

#include <cstdint>
#include <string>

namespace velora::platform {
struct NativeRuntimeContext;
struct RetailAssetStore;
}  // namespace velora::platform

namespace velora::runtime {

struct GameData;
struct GameHost;
struct RuntimeBinding;

struct StatusReportInputs {
    const GameHost& host;
    const platform::NativeRuntimeContext& context;
    const GameData& game_data;
    platform::RetailAssetStore& store;
    const RuntimeBinding& binding;
    const mac_runtime::MacRendererStats& renderer;
    const std::string& device_error;
    const std::string& scene_summary;
    long runtime_result;
};

// Opens the result log, writes the report, closes the log and flushes
// standard output. Returns the verdict written.
const char* write_final_status_report(const StatusReportInputs& in);

}  // namespace velora::runtime
