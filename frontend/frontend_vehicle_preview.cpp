/*
 * Keeps a 3D car preview in step with a menu index, working on raw bytes shared with the loader
 * and the drawn car. Init, and select when the index changes, store the choice, mark nothing as
 * shown and write three wanted models for the loader; a later tick creates the car once its model
 * is ready. The construct has to come first, since the tick reads the index and colour it leaves.
 * The fault word keeps the first failing address, and init, select, tick, close and suspend refuse
 * to run while it is set.
 */
#include "frontend/frontend_vehicle_preview.h"

#include <cstring>

#include "frontend/frontend_record_words.h"
#include "runtime/frontend_loader.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace vp = vehicle_preview;
namespace vc = vehicle_preview_car;
namespace vl = vehicle_loader;
namespace rt = vehicle_preview_routine;
using record_words::holds;

bool fail(FrontendVehiclePreviewServices& s, u32 address) {
    // The first address stays, so a later failure cannot cover the one that started the trouble.
    if (s.fault == 0) s.fault = address;
    return false;
}

// A game routine reached through the services; an unserved one fails as
// refused, with its own address.
bool reach(FrontendVehiclePreviewServices& s, u32 routine, const u32* words, std::size_t count) {
    if (s.call == nullptr) {
        driving::service_hole("frontend_vehicle_preview", "services.call");
        return fail(s, routine);
    }
    if (!s.call(s.user, routine, words, count)) return fail(s, routine);
    return true;
}

// Asks the loader for the models of the menu index and its two neighbours
// in the menu's order, wrapping at both ends.
void want_around(Bytes loader, u32 index) {
    // The count is added before 1 is taken away because the index is unsigned: for index 0, (0 +
    // 30 - 1) % 30 gives 29, while 0 - 1 would wrap and leave 15. Index 0 thus asks for models 20,
    // 1 and 4, the entries at 29, 0 and 1.
    const u32 around[3] = {(index + kVehicleMenuEntries - 1) % kVehicleMenuEntries, index,
                           (index + 1) % kVehicleMenuEntries};
    for (std::size_t i = 0; i < 3; ++i) loader.put32(vl::kWanted + 4 * i, VehicleMenuModels[around[i]]);
}

// Clears just the shown word. The car's record keeps its old values, and the next tick that finds
// the model ready creates the car again.
void hide(Bytes preview) { preview.put32(vp::kShown, 0); }

// The loader's resource requests, from the loader routine's body.
void loader_request(void* user, u32 routine, u32 resource, u32 kind) {
    auto& s = *static_cast<FrontendVehicleLoaderServices*>(user);
    if (s.request == nullptr) driving::service_hole("frontend_vehicle_loader_init_48bf20", "services.request");
    // The callback has no return value, so a refusal travels back to the loader's init through the
    // missing word.
    if ((s.request == nullptr || !s.request(s.user, resource, kind)) && s.missing == 0) s.missing = routine;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_vehicle_preview_construct_48bf00(Bytes preview) {
    using namespace VLR_UNITY_ID;
    // Without services there is no fault word to set here; the dispatcher turns this false into
    // the construct's address.
    if (!holds(preview, vp::kSize)) return false;
    std::memset(preview.data, 0, vp::kSize);
    preview.put32(vp::kIndex, 1);
    preview.put32(vp::kColour, 1);
    return true;
}

bool frontend_vehicle_preview_init_48c170(Bytes preview, u32 index, u32 flag, FrontendVehiclePreviewServices& s) {
    using namespace VLR_UNITY_ID;
    if (s.fault != 0) return false;
    if (index >= kVehicleMenuEntries || !holds(preview, vp::kSize) || !holds(s.loader, vl::kSize))
        return fail(s, rt::kInit);
    // The colour is not an argument, so the one from the construct or the last select stays. These
    // words are kept even if the creation reset below is refused.
    preview.put32(vp::kIndex, index);
    preview.put32(vp::kFlag, flag);
    // The creation reset drops the car shown so far, whatever its index;
    // the tick creates the new one once its model is in.
    hide(preview);
    if (!reach(s, rt::kCreationReset, nullptr, 0)) return false;
    want_around(s.loader, index);
    return true;
}

bool frontend_vehicle_preview_select_48c290(Bytes preview, u32 index, u32 colour, u32 flag,
                                            FrontendVehiclePreviewServices& s) {
    using namespace VLR_UNITY_ID;
    if (s.fault != 0) return false;
    // All views are checked before the first write, so a refused select leaves the preview, the
    // loader and the car record as they were.
    if (index >= kVehicleMenuEntries || !holds(preview, vp::kSize) || !holds(s.loader, vl::kSize) ||
        !holds(s.car, vc::kSize))
        return fail(s, rt::kSelect);
    preview.put32(vp::kColour, colour);
    preview.put32(vp::kFlag, flag);
    if (preview.u32(vp::kIndex) == index) {
        // A car on screen is recoloured in place, without a new creation. With none shown the
        // stored words are enough, since the tick reads them when it creates the car.
        if (preview.u32(vp::kShown) != 0) {
            s.car.put32(vc::kColour, colour);
            s.car.put32(vc::kFlag, flag);
        }
        return true;
    }
    preview.put32(vp::kIndex, index);
    hide(preview);
    want_around(s.loader, index);
    return true;
}

bool frontend_vehicle_preview_tick_48c3f0(Bytes preview, FrontendVehiclePreviewServices& s) {
    using namespace VLR_UNITY_ID;
    if (s.fault != 0) return false;
    if (!holds(preview, vp::kSize) || !holds(s.car, vc::kSize)) return fail(s, rt::kTick);
    const u32 index = preview.u32(vp::kIndex);
    // The index comes back from raw bytes, so it is checked again before it picks from the
    // 30-entry table.
    if (index >= kVehicleMenuEntries) return fail(s, rt::kTick);
    if (preview.u32(vp::kShown) != 0) return true;
    const u32 model = VehicleMenuModels[index];
    bool ready = false;
    if (s.model_ready == nullptr) {
        driving::service_hole("frontend_vehicle_preview_tick_48c3f0", "services.model_ready");
        return fail(s, rt::kTick);
    }
    if (!s.model_ready(s.user, model, ready)) return fail(s, rt::kTick);
    // A model still loading is no failure: the tick answers true and a later tick asks again.
    if (!ready) return true;
    const u32 colour = preview.u32(vp::kColour);
    const u32 flag = preview.u32(vp::kFlag);
    // The creation takes the flag inverted, the record takes it as stored. Index 3 with colour 4
    // and flag 0 sends {7, 4, 1} and records {7, 4, 0}.
    const u32 words[3] = {model, colour, flag == 0 ? 1u : 0u};
    if (!reach(s, rt::kCreate, words, 3)) return false;
    s.car.put32(vc::kModel, model);
    s.car.put32(vc::kColour, colour);
    s.car.put32(vc::kFlag, flag);
    // Set last, so a refused creation leaves the preview hidden.
    preview.put32(vp::kShown, 1);
    return true;
}

bool frontend_vehicle_preview_close_48c260(Bytes preview, FrontendVehiclePreviewServices& s) {
    using namespace VLR_UNITY_ID;
    if (s.fault != 0) return false;
    if (!holds(preview, vp::kSize)) return fail(s, rt::kClose);
    hide(preview);
    return true;
}

bool frontend_vehicle_preview_suspend_48c450(Bytes preview, FrontendVehiclePreviewServices& s) {
    using namespace VLR_UNITY_ID;
    if (s.fault != 0) return false;
    if (!holds(preview, vp::kSize) || !holds(s.loader, vl::kSize)) return fail(s, rt::kSuspend);
    hide(preview);
    // After this, an init or a select of a different index is needed to ask for models again; a
    // select of the stored index returns before it reaches the loader's words.
    for (std::size_t i = 0; i < 3; ++i) s.loader.put32(vl::kWanted + 4 * i, vl::kNoModel);
    return true;
}

bool frontend_vehicle_preview_call(u32 routine, Bytes preview, const u32* words, std::size_t count,
                                   FrontendVehiclePreviewServices& s, u32& result) {
    using namespace VLR_UNITY_ID;
    result = 0;
    const std::size_t needed = routine == rt::kInit ? 2 : routine == rt::kSelect ? 3 : 0;
    // Guards the reads of words[0] to words[2] below; surplus words are ignored.
    if (count < needed || (needed != 0 && words == nullptr)) return fail(s, routine);
    bool done = false;
    switch (routine) {
    case rt::kConstruct: done = frontend_vehicle_preview_construct_48bf00(preview) || fail(s, rt::kConstruct); break;
    case rt::kInit: done = frontend_vehicle_preview_init_48c170(preview, words[0], words[1], s); break;
    case rt::kSelect: done = frontend_vehicle_preview_select_48c290(preview, words[0], words[1], words[2], s); break;
    case rt::kTick: done = frontend_vehicle_preview_tick_48c3f0(preview, s); break;
    case rt::kClose: done = frontend_vehicle_preview_close_48c260(preview, s); break;
    case rt::kSuspend: done = frontend_vehicle_preview_suspend_48c450(preview, s); break;
    default: return fail(s, routine);
    }
    result = done ? 1 : 0;
    return done;
}

bool frontend_vehicle_loader_init_48bf20(Bytes loader, FrontendVehicleLoaderServices& s) {
    using namespace VLR_UNITY_ID;
    if (!holds(loader, vl::kSize)) {
        if (s.missing == 0) s.missing = rt::kLoaderInit;
        return false;
    }
    // The word is emptied so that a failure of this run can be told from an older one, which is
    // put back afterwards. If it held 0x48BFE0 and a request is refused now, the answer is false
    // and the word still reads 0x48BFE0.
    const u32 before = s.missing;
    s.missing = 0;
    driving::runtime_loader_begin_48bf20(loader.sub(0, vl::kSize), {&s, loader_request});
    const bool served = s.missing == 0;
    if (served || before != 0) s.missing = before;
    return served;
}

bool frontend_vehicle_loader_tick_48bfe0(Bytes, FrontendVehicleLoaderServices& s) {
    using namespace VLR_UNITY_ID;
    driving::service_hole("frontend_vehicle_loader_tick_48bfe0", "native rewrite");
    if (s.missing == 0) s.missing = rt::kLoaderTick;
    return false;
}

}  // namespace velora::platform
