// The sprite 2D runtime's bank loading on first use: a bank's animation and
// texture pack are read from the installation the first time anything asks
// for the bank, and the outcome is kept as the bank's status text.
#include "d3d9/pc_d3d9_device.h"
#include "install/retail_asset_store.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

// This cap goes to the inflating read that banks from 32 up use for their texture pack; banks
// below 32 take the other read path and do not pass it.
constexpr std::uint64_t kXstReadLimit = 0x8000000;  // 128 MiB

std::string loaded_text(const PcSpriteBank& bank) {
    return "xst loaded (" + std::to_string(bank.textures.size()) + " textures)";
}

// An entry in bank_status marks the bank as tried, whether loading worked or not, so a failed bank
// is not read again on the next request. An index outside the bank range returns without leaving
// an entry.
void ensure_bank(NativeRuntimeContext& context, NativeSprite2d& sprites, PcD3D9Device& device, std::uint32_t b) {
    if (b >= kSpriteBankCount || sprites.bank_status.count(b) != 0) return;
    // The subscript creates the entry before any work starts, so each early return below still
    // counts as the one attempt.
    std::string& status = sprites.bank_status[b];
    RetailAssetStore* store = context.frontend.retail_store;
    if (!store) {
        status = "no retail store";
        return;
    }
    PcSpriteBank& bank = sprites.sprite_state.banks[b];
    const std::optional<std::string> xst = native_sprite2d_xst_path(b);
    std::string error;
    // These banks carry a texture pack and no animation. On failure the state goes to 0, and
    // playback skips footage from a bank whose state is not 2.
    if (b < 32) {
        if (!xst) {
            status = "no XST path";
            return;
        }
        const std::vector<std::uint8_t>* bytes = retail_asset_guest_path(*store, *xst, true, error);
        if (bytes && pc_sprite_bank_load_xst(bank, device, *bytes, error)) {
            status = loaded_text(bank);
        } else {
            status = "xst failed: " + error;
            bank.state = 0;
        }
        return;
    }
    const std::optional<std::string> ani = native_sprite2d_ani_path(b);
    if (!ani) {
        status = "no SPRANI path";
        return;
    }
    const std::vector<std::uint8_t>* bytes = retail_asset_guest_path(*store, *ani, true, error);
    if (bytes && pc_sprite_bank_load_animation(bank, b, *bytes, error)) {
        status = "ani loaded";
    } else {
        // A failed animation does not stop the texture pack from being tried, so the status can
        // join both outcomes, as in "ani loaded, xst loaded (12 textures)".
        status = "ani failed: " + error;
    }
    // Both halves share one error string; without the clear, a texture failure could repeat the
    // animation's message.
    error.clear();
    std::vector<std::uint8_t> pack;
    if (xst && retail_asset_read_relative_inflated(*store, *xst, pack, kXstReadLimit, error) &&
        pc_sprite_bank_load_xst(bank, device, pack, error)) {
        status += ", " + loaded_text(bank);
    } else {
        status += ", xst failed: " + error;
        bank.state = 0;
    }
}

}  // namespace

void native_sprite2d_ensure_bank(NativeRuntimeContext& context, PcD3D9Device& device, std::uint32_t bank) {
    ensure_bank(context, native_sprite2d(context), device, bank);
}

}  // namespace velora::platform
