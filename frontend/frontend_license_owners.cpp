/*
 * Keeps one zero-filled byte buffer and one set of draw lists for each of the two licence screens,
 * and passes the licence profiles to and from a save folder. The kind number picks chooser or
 * editor throughout, and an unknown kind yields null, 0 or false. Constructing or invoking either
 * screen reports a service hole and answers false, so the code here writes only zeros to the
 * buffers. A folder has to be given through persistence before save_active has a place to write
 * to.
 */
#include "frontend/frontend_license_owners.h"

#include <algorithm>

#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kUiReset = 0x465250;
constexpr std::size_t kUiResourceSize = 160;
// The panels lie 0x225C bytes apart, and the four adjacent 160-byte resources fill the end of that
// stride (0x21BC + 0xA0 = 0x225C). Panel 2's third resource, for example, is at 0x57DC + 0x211C =
// 0x78F8.
constexpr std::size_t kPanels[3] = {0x3580, 0x57DC, 0x7A38};  // licence panels 1, 2 and 3
constexpr std::size_t kPanelResources[4] = {0x1FDC, 0x207C, 0x211C, 0x21BC};

}  // namespace VLR_UNITY_ID
}  // namespace

void FrontendLicenseWidgets::clear() {
    glyphs_.clear();
    images_.clear();
    icons_.clear();
}

bool FrontendLicenseWidgets::release_panels_4e0d80(driving::Bytes chooser, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    chooser.require(kLicenseChooserSize);
    for (std::size_t panel : kPanels) {
        for (std::size_t resource : kPanelResources) {
            std::uint32_t result = 0;
            // Resources reset before a refusal stay reset, and a later call starts again from
            // panel 1.
            if (!ui.call(kUiReset, chooser.sub(panel + resource, kUiResourceSize), nullptr, 0, result)) return false;
        }
    }
    return true;
}

FrontendLicenseOwners::FrontendLicenseOwners(NativeRuntimeContext& context, const FrontendFontPack& fonts,
                                             const FrontendTextTable& texts)
    : context_(context),
      fonts_(fonts),
      texts_(texts),
      chooser_(kLicenseChooserSize, 0),
      editor_(kLicenseEditorSize, 0) {
    // The UI resources point into the context's sprite table, so the context must outlive this
    // object.
    ui_.sprites = &context.frontend.sprites;
    frontend_profiles_start(context.frontend.profiles);
}

FrontendLicenseOwners::~FrontendLicenseOwners() = default;

void FrontendLicenseOwners::reset() {
    // Filling in place keeps each buffer's size and address, so pointers handed out by storage
    // stay valid.
    std::fill(chooser_.begin(), chooser_.end(), 0);
    std::fill(editor_.begin(), editor_.end(), 0);
    chooser_widgets_.clear();
    editor_widgets_.clear();
    ui_.error = 0;
}

bool FrontendLicenseOwners::persistence(std::string folder, bool load) {
    // The folder is stored before the test, so an empty one also replaces the folder kept earlier.
    folder_ = std::move(folder);
    if (folder_.empty()) return false;
    if (load) frontend_profiles_reload_416380(context_.frontend.profiles, folder_, ops_ ? *ops_ : profile_file_ops_posix());
    return true;
}

void FrontendLicenseOwners::platform(void* user, PlatformCall call) {
    platform_user_ = user;
    platform_call_ = call;
}

FrontendLicenseWidgets* FrontendLicenseOwners::widgets(unsigned kind) {
    if (kind == kLicenseChooserKind) return &chooser_widgets_;
    if (kind == kLicenseEditorKind) return &editor_widgets_;
    return nullptr;
}

const FrontendLicenseWidgets* FrontendLicenseOwners::widgets(unsigned kind) const {
    // The cast only reuses the lookup, which picks an address and writes nothing.
    return const_cast<FrontendLicenseOwners*>(this)->widgets(kind);
}

void FrontendLicenseOwners::begin_frame() {
    chooser_widgets_.clear();
    editor_widgets_.clear();
}

bool FrontendLicenseOwners::save_active() {
    ProfileFileOps& ops = ops_ ? *ops_ : profile_file_ops_posix();
    FrontendProfiles& profiles = context_.frontend.profiles;
    // Both results are taken before they are combined, so the common block is still written when
    // the licence save fails.
    bool licence = frontend_profiles_save_416420(profiles, folder_, ops);
    bool common = frontend_profiles_save_common_4164d0(profiles, folder_, ops);
    return licence && common;
}

std::uint8_t* FrontendLicenseOwners::storage(unsigned kind) {
    if (kind == kLicenseChooserKind) return chooser_.data();
    if (kind == kLicenseEditorKind) return editor_.data();
    return nullptr;
}

const std::uint8_t* FrontendLicenseOwners::storage(unsigned kind) const {
    return const_cast<FrontendLicenseOwners*>(this)->storage(kind);
}

std::uint32_t FrontendLicenseOwners::size(unsigned kind) const {
    if (kind == kLicenseChooserKind) return kLicenseChooserSize;
    if (kind == kLicenseEditorKind) return kLicenseEditorSize;
    return 0;
}

bool FrontendLicenseOwners::construct(unsigned kind) {
    if (kind == kLicenseChooserKind)
        driving::service_hole("FrontendLicenseOwners::construct", "license chooser 4E1890");
    else if (kind == kLicenseEditorKind)
        driving::service_hole("FrontendLicenseOwners::construct", "license editor 4DD5C0");
    return false;
}

bool FrontendLicenseOwners::invoke(unsigned kind, unsigned, unsigned& out) {
    out = 0;
    if (kind == kLicenseChooserKind)
        driving::service_hole("FrontendLicenseOwners::invoke", "license chooser 4E1890");
    else if (kind == kLicenseEditorKind)
        driving::service_hole("FrontendLicenseOwners::invoke", "license editor 4DD5C0");
    return false;
}

std::uint32_t FrontendLicenseOwners::missing(unsigned kind) const {
    if (kind == kLicenseChooserKind) return kLicenseChooserConstructor;
    if (kind == kLicenseEditorKind) return kLicenseEditorConstructor;
    return 0;
}

}  // namespace velora::platform
