// The licence owners: the storage of the two licence screens (the chooser,
// kind 21, and the editor, kind 24), their widgets' per-frame lists, and the
// licence profiles' persistence in the save folder.
//
// The chooser and editor screens themselves are not built: constructing or
// running either is refused, and `missing` names the screen's constructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

struct FrontendFontPack;
class FrontendTextTable;
struct NativeRuntimeContext;

inline constexpr std::uint32_t kLicenseChooserKind = 21;
inline constexpr std::uint32_t kLicenseEditorKind = 24;
inline constexpr std::uint32_t kLicenseChooserSize = 51048;
inline constexpr std::uint32_t kLicenseEditorSize = 4516;
inline constexpr std::uint32_t kLicenseChooserConstructor = 0x4E1890;
inline constexpr std::uint32_t kLicenseEditorConstructor = 0x4DD5C0;

// The widgets of one licence screen: what it draws in a frame, as the
// presenter takes it (glyphs, list images, window icons).
class FrontendLicenseWidgets {
public:
    explicit FrontendLicenseWidgets(std::uint32_t kind) : kind_(kind) {}

    std::uint32_t kind() const { return kind_; }
    const std::vector<FrontendGlyph>& glyphs() const { return glyphs_; }
    const std::vector<FrontendListImage>& images() const { return images_; }
    const std::vector<FrontendWindowIcon>& icons() const { return icons_; }
    std::vector<FrontendGlyph>& glyphs() { return glyphs_; }
    std::vector<FrontendListImage>& images() { return images_; }
    std::vector<FrontendWindowIcon>& icons() { return icons_; }
    // Empties the three lists (the start of a frame).
    void clear();

    // x86 0x4E0D80 on a chooser view (51,048 bytes): resets (x86 0x465250)
    // the four UI resources (+0x1FDC, +0x207C, +0x211C, +0x21BC) of licence
    // panels 1, 2 and 3 (+0x3580, +0x57DC, +0x7A38), in this order. True when
    // all were reset; at the first refusal false, with the resources'
    // `error` set. A shorter view raises its range error first.
    static bool release_panels_4e0d80(driving::Bytes chooser, FrontendUiResources& ui);

private:
    std::uint32_t kind_;
    std::vector<FrontendGlyph> glyphs_;
    std::vector<FrontendListImage> images_;
    std::vector<FrontendWindowIcon> icons_;
};

class FrontendLicenseOwners {
public:
    // The menu platform call (the game's sound request 0x4249F0 and kin):
    // user, routine, argument words, their count, result.
    using PlatformCall = bool (*)(void*, unsigned, unsigned const*, unsigned long, unsigned&);

    // The profiles are the context's (its frontend state's `profiles`).
    FrontendLicenseOwners(NativeRuntimeContext& context, const FrontendFontPack& fonts, const FrontendTextTable& texts);
    ~FrontendLicenseOwners();
    FrontendLicenseOwners(const FrontendLicenseOwners&) = delete;
    FrontendLicenseOwners& operator=(const FrontendLicenseOwners&) = delete;

    // Both storages to zero, the widgets' lists empty, nothing constructed,
    // no missing routine. The profiles and the save folder stay.
    void reset();
    // Keeps `folder` as the save folder of later saves; with `load` the
    // licence profiles are reloaded from it (x86 0x416380). False when the
    // folder is empty.
    bool persistence(std::string folder, bool load);
    const std::string& folder() const { return folder_; }
    // The callback through which the screens request menu sounds.
    void platform(void* user, PlatformCall call);

    // The widgets of kind 21 or 24; null for another kind.
    FrontendLicenseWidgets* widgets(unsigned kind);
    const FrontendLicenseWidgets* widgets(unsigned kind) const;
    // The start of a frame: the widgets' lists are emptied.
    void begin_frame();
    // x86 0x416420 and 0x4164D0: the active licence, then the common block,
    // written to the save folder. False without a folder, without an active
    // licence or when a write failed.
    bool save_active();

    // The screen storage of kind 21 (51,048 bytes) or 24 (4,516 bytes); null
    // and 0 for another kind.
    std::uint8_t* storage(unsigned kind);
    const std::uint8_t* storage(unsigned kind) const;
    std::uint32_t size(unsigned kind) const;

    // The screens have no native construction: refused (false) for every
    // kind, leaving the kind's constructor as its missing routine.
    bool construct(unsigned kind);
    // A screen slot (0 destroy, 4 init, 8 control, 12 display, 16 suspend):
    // refused (false) for every kind, as nothing can be constructed.
    bool invoke(unsigned kind, unsigned slot, unsigned& out);
    // The routine the kind's last refusal stands for: its constructor
    // (0x4E1890 for 21, 0x4DD5C0 for 24); 0 for another kind.
    std::uint32_t missing(unsigned kind) const;

    // The frontend's UI resources over the context's sprite table.
    FrontendUiResources& ui() { return ui_; }
    // Replaces the file operations (tests); null restores the host's.
    void file_ops(ProfileFileOps* ops) { ops_ = ops; }

private:
    NativeRuntimeContext& context_;
    const FrontendFontPack& fonts_;
    const FrontendTextTable& texts_;
    std::vector<std::uint8_t> chooser_;
    std::vector<std::uint8_t> editor_;
    FrontendLicenseWidgets chooser_widgets_{kLicenseChooserKind};
    FrontendLicenseWidgets editor_widgets_{kLicenseEditorKind};
    FrontendUiResources ui_;
    std::string folder_;
    void* platform_user_ = nullptr;
    PlatformCall platform_call_ = nullptr;
    ProfileFileOps* ops_ = nullptr;
};

}  // namespace velora::platform
