// Sprite banks: the file names of the 75 banks and the loaders of their two
// formats, the XST texture pack (a header with texture, image and group
// tables, then DDS images) and the ANI animation (scenes, components,
// layers, keyframe tracks, footage and frames), which is relocated into
// its bank's 4 MiB guest window.
//
// Both files come from the player's installation: every size and fit test
// is done in 64 bits, so no wrapped value passes a check.
#include <cstring>

#include "d3d9/pc_d3d9_device.h"
#include "install/pack_bytes.h"
#include "install/xst_pack.h"
#include "race/sprite_2d_runtime.h"

namespace velora::platform {

namespace {

using pack_bytes::le32;

// The game's table at guest 0x639CB8: the texture pack of banks 0 to 74.
constexpr const char* XstPath639cb8[75] = {
    "sprite/spr_font_xst.sz",  // 0
    nullptr,  // 1
    nullptr,  // 2
    "sprite/spr_etc_xst.sz",  // 3
    nullptr,  // 4
    nullptr,  // 5
    nullptr,  // 6
    nullptr,  // 7
    nullptr,  // 8
    nullptr,  // 9
    nullptr,  // 10
    nullptr,  // 11
    nullptr,  // 12
    nullptr,  // 13
    nullptr,  // 14
    nullptr,  // 15
    nullptr,  // 16
    nullptr,  // 17
    "sprite/spr_select_xst.sz",  // 18
    "sprite/spr_warning_xst.sz",  // 19
    "sprite/spr_name_entry_xst.sz",  // 20
    "sprite/spr_ranking_xst.sz",  // 21
    nullptr,  // 22
    "sprite/spr_kova_fe_xst.sz",  // 23
    nullptr,  // 24
    nullptr,  // 25
    nullptr,  // 26
    nullptr,  // 27
    nullptr,  // 28
    nullptr,  // 29
    nullptr,  // 30
    nullptr,  // 31
    "sprite/spr_sprani_logo_xst.sz",  // 32
    "sprite/spr_sprani_logo_e_xst.sz",  // 33
    "sprite/spr_sprani_title_cvt_xst.sz",  // 34
    "sprite/spr_sprani_meter_246gts_xst.sz",  // 35
    "sprite/spr_sprani_meter_288gts_xst.sz",  // 36
    "sprite/spr_sprani_meter_360_xst.sz",  // 37
    "sprite/spr_sprani_meter_365gts_xst.sz",  // 38
    "sprite/spr_sprani_meter_f40_xst.sz",  // 39
    "sprite/spr_sprani_meter_f50_xst.sz",  // 40
    "sprite/spr_sprani_meter_fx_xst.sz",  // 41
    "sprite/spr_sprani_meter_testa_xst.sz",  // 42
    "sprite/spr_sprani_game_cvt_Exst.sz",  // 43
    "sprite/spr_sprani_etc_cvt_Exst.sz",  // 44
    "sprite/spr_sprani_fight_Exst.sz",  // 45
    "sprite/spr_sprani_selector_cvt_Exst.sz",  // 46
    "sprite/spr_sprani_loading_cvt_Exst.sz",  // 47
    "sprite/spr_sprani_meter_512bb_xst.sz",  // 48
    "sprite/spr_sprani_meter_250gto_xst.sz",  // 49
    "sprite/spr_sprani_adv_cvt_xst.sz",  // 50
    "sprite/spr_sprani_common_cvt_xst.sz",  // 51
    "sprite/spr_sprani_route_cvt_Exst.sz",  // 52
    "sprite/spr_sprani_ending_cvt_xst.sz",  // 53
    "sprite/spr_sprani_name_cmn_cvt_xst.sz",  // 54
    "sprite/spr_sprani_name5a_cvt_xst.sz",  // 55
    "sprite/spr_sprani_name5b_cvt_xst.sz",  // 56
    "sprite/spr_sprani_name5c_cvt_xst.sz",  // 57
    "sprite/spr_sprani_name5d_cvt_xst.sz",  // 58
    "sprite/spr_sprani_name5e_cvt_xst.sz",  // 59
    "sprite/spr_sprani_efct_flor_xst.sz",  // 60
    "sprite/spr_sprani_ranking_cvt_Exst.sz",  // 61
    "sprite/spr_sprani_FLAG_RANK_Exst.sz",  // 62
    "sprite/spr_sprani_CLAR_RANK_Exst.sz",  // 63
    "sprite/spr_sprani_JENN_RANK_Exst.sz",  // 64
    "sprite/spr_sprani_HOLL_RANK_Exst.sz",  // 65
    "sprite/spr_sprani_congrats_cvt_Exst.sz",  // 66
    "sprite/spr_sprani_staffroll_cvt_xst.sz",  // 67
    "sprite/spr_sprani_kova_fe_cvt_Exst.sz",  // 68
    "sprite/spr_sprani_demosplash_cvt_xst.sz",  // 69
    "sprite/spr_sprani_fruity_cvt_Exst.sz",  // 70
    "sprite/spr_sprani_splash_cvt_xst.sz",  // 71
    "SPRITE/spr_sprani_kova_loading_Exst.sz",  // 72
    "SPRITE/spr_sprani_kova_vsload_Exst.sz",  // 73
    "SPRITE/spr_sprani_taextra_cvt_xst.sz",  // 74
};
// The game's table at guest 0x755860: the animation of banks 32 to 74.
constexpr const char* AniPath755860[43] = {
    "SPRANI/ani_SPRANIOLL_LOGO.sz",  // 32
    "SPRANI/ani_SPRANI_LOGO_E.sz",  // 33
    "SPRANI/ani_SPRANI_TITLE_CVT.sz",  // 34
    "SPRANI/ani_SPRANI_METER_246GTS.sz",  // 35
    "SPRANI/ani_SPRANI_METER_288GTS.sz",  // 36
    "SPRANI/ani_SPRANI_METER_360.sz",  // 37
    "SPRANI/ani_SPRANI_METER_365GTS.sz",  // 38
    "SPRANI/ani_SPRANI_METER_F40.sz",  // 39
    "SPRANI/ani_SPRANI_METER_F50.sz",  // 40
    "SPRANI/ani_SPRANI_METER_FX.sz",  // 41
    "SPRANI/ani_SPRANI_METER_TESTA.sz",  // 42
    "SPRANI/ani_SPRANI_GAME_CVT.sz",  // 43
    "SPRANI/ani_SPRANI_ETC_CVT.sz",  // 44
    "SPRANI/ani_SPRANI_FIGHT.sz",  // 45
    "SPRANI/ani_SPRANI_SELECTOR_CVT.sz",  // 46
    "SPRANI/ani_SPRANI_LOADING_CVT.sz",  // 47
    "SPRANI/ani_SPRANI_METER_512BB.sz",  // 48
    "SPRANI/ani_SPRANI_METER_250GTO.sz",  // 49
    "SPRANI/ani_SPRANI_ADV_CVT.sz",  // 50
    "SPRANI/ani_SPRANI_COMMON_CVT.sz",  // 51
    "SPRANI/ani_SPRANI_ROUTE_CVT.sz",  // 52
    "SPRANI/ani_SPRANI_ENDING_CVT.sz",  // 53
    "SPRANI/ani_SPRANI_NAME_CMN_CVT.sz",  // 54
    "SPRANI/ani_SPRANI_NAME5A_CVT.sz",  // 55
    "SPRANI/ani_SPRANI_NAME5B_CVT.sz",  // 56
    "SPRANI/ani_SPRANI_NAME5C_CVT.sz",  // 57
    "SPRANI/ani_SPRANI_NAME5D_CVT.sz",  // 58
    "SPRANI/ani_SPRANI_NAME5E_CVT.sz",  // 59
    "SPRANI/ani_SPRANI_EFCT_FLOR.sz",  // 60
    "SPRANI/ani_SPRANI_RANKING_CVT.sz",  // 61
    "SPRANI/ani_SPRANI_FLAG_RANK.sz",  // 62
    "SPRANI/ani_SPRANI_CLAR_RANK.sz",  // 63
    "SPRANI/ani_SPRANI_JENN_RANK.sz",  // 64
    "SPRANI/ani_SPRANI_HOLL_RANK.sz",  // 65
    "SPRANI/ani_SPRANI_CONGRATS_CVT.sz",  // 66
    "SPRANI/ani_SPRANI_STAFFROLL_CVT.sz",  // 67
    "SPRANI/ani_SPRANI_KOVA_FE_CVT.sz",  // 68
    nullptr,  // 69
    "SPRANI/ani_SPRANI_FRUITY_CVT.sz",  // 70
    "SPRANI/ani_SPRANI_SPLASH_CVT.sz",  // 71
    "SPRANI/ani_SPRANI_KOVA_LOADING.sz",  // 72
    "SPRANI/ani_SPRANI_KOVA_VSLOAD.sz",  // 73
    "SPRANI/ani_SPRANI_TAEXTRA_CVT.sz",  // 74
};

}  // namespace

std::optional<std::string> native_sprite2d_xst_path(std::uint32_t bank) {
    if (bank >= kSpriteBankCount || !XstPath639cb8[bank]) return std::nullopt;
    return std::string(XstPath639cb8[bank]);
}

std::optional<std::string> native_sprite2d_ani_path(std::uint32_t bank) {
    if (bank < 32 || bank >= kSpriteBankCount || !AniPath755860[bank - 32]) return std::nullopt;
    return std::string(AniPath755860[bank - 32]);
}

bool pc_sprite_bank_load_xst(PcSpriteBank& bank, PcD3D9Device& device, std::span<const std::uint8_t> file,
                             std::string& error) {
    XstSections pack;
    if (const char* refused = xst_sections(file, pack)) {
        error = refused;
        return false;
    }
    // The header stays even when a later check fails: the image queue
    // reads its tables whatever became of the textures.
    bank.header.assign(pack.header.begin(), pack.header.end());
    std::uint64_t first = 0;
    std::uint32_t n = 0;
    if (const char* refused = xst_texture_table(pack, first, n)) {
        error = refused;
        return false;
    }
    bank.textures.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::span<const std::uint8_t> dds;
        if (!xst_texture_image(pack, first, i, dds, error)) return false;
        if (dds.empty()) {
            bank.textures.push_back(0);
            continue;
        }
        PcTextureFileRequest request;
        request.data = dds.data();
        request.size = static_cast<std::uint32_t>(dds.size());
        request.cube = 0;
        request.width = -1;
        request.height = -1;
        request.levels = 1;
        request.usage = 0;
        request.format = 0;
        request.pool = 1;
        request.filter = 1;
        request.mip_filter = 1;
        request.colour_key = 0;
        bank.textures.push_back(device.create_texture_from_file(request));
    }
    bank.state = 2;
    return true;
}

namespace {

// The relocation walk over one animation payload. Each pointer word is
// relocated once only: a word the walk reaches a second time (a record
// shared by two scenes, or overlapping another) refuses the load, since
// adding the window base twice would corrupt it. Frame words may be shared:
// OR-ing the bank in again changes nothing.
class AniWalk {
public:
    AniWalk(std::vector<std::uint8_t>& payload, std::uint32_t bank)
        : p_(payload), base_(kSpriteWindowBase + bank * kSpriteWindowSize), bank_(bank),
          touched_(payload.size(), 0), budget_(64 * static_cast<std::uint64_t>(payload.size()) / 20) {}

    // The failure text, or null on success.
    const char* run() {
        const std::uint64_t size = p_.size();
        if (size < 4) return "ani scene table";
        for (std::uint64_t at = 0; at + 4 <= size; at += 4) {
            const std::uint64_t s = le32(&p_[at]);
            if (s == 0) return nullptr;
            if (const char* fail = scene(at, s)) return fail;
        }
        return "ani scene table";
    }

private:
    bool fits(std::uint64_t offset, std::uint64_t length) const { return offset + length <= p_.size(); }

    // Counts one visited record of any kind; false once the walk has run
    // too long, which ends it as a frame fault.
    bool visit() {
        if (budget_ == 0) return false;
        --budget_;
        return true;
    }

    // Relocates the pointer word at `at` when it is not zero; false when it
    // was relocated before (or overlaps a word that was).
    bool relocate(std::uint64_t at) {
        const std::uint32_t value = le32(&p_[at]);
        if (value == 0) return true;
        for (std::uint64_t k = 0; k < 4; ++k) {
            if (touched_[at + k]) return false;
        }
        for (std::uint64_t k = 0; k < 4; ++k) touched_[at + k] = 1;
        pack_bytes::put32(p_, at, value + base_);
        return true;
    }

    const char* scene(std::uint64_t table_word, std::uint64_t s) {
        if (!relocate(table_word)) return "ani scene";
        if (!visit()) return "ani frame";
        if (!fits(s, 16)) return "ani scene";
        const std::int32_t components = static_cast<std::int32_t>(le32(&p_[s]));
        const std::uint64_t first_component = le32(&p_[s + 4]);
        const std::int32_t footages = static_cast<std::int32_t>(le32(&p_[s + 8]));
        const std::uint64_t first_footage = le32(&p_[s + 12]);
        if (!relocate(s + 4) || !relocate(s + 12)) return "ani scene";
        for (std::int64_t i = 0; i < components; ++i) {
            const std::uint64_t c = first_component + 36 * static_cast<std::uint64_t>(i);
            if (!visit()) return "ani frame";
            if (!fits(c, 36)) return "ani component";
            const std::int32_t layers = static_cast<std::int32_t>(le32(&p_[c + 28]));
            const std::uint64_t first_layer = le32(&p_[c + 32]);
            if (!relocate(c + 32)) return "ani component";
            for (std::int64_t j = 0; j < layers; ++j) {
                const std::uint64_t l = first_layer + 76 * static_cast<std::uint64_t>(j);
                if (!visit()) return "ani frame";
                if (!fits(l, 76)) return "ani layer";
                if (!relocate(l + 8) || !relocate(l + 12)) return "ani layer";
                const std::uint8_t mask = p_[l + 73];
                for (std::uint64_t k = 0; k < 6; ++k) {
                    if ((mask >> k & 1) && !relocate(l + 48 + 4 * k)) return "ani layer";
                }
            }
        }
        for (std::int64_t i = 0; i < footages; ++i) {
            const std::uint64_t f = first_footage + 24 * static_cast<std::uint64_t>(i);
            if (!visit()) return "ani frame";
            if (!fits(f, 24)) return "ani footage";
            if (!relocate(f + 16)) return "ani footage";
        }
        for (std::int64_t i = 0; i < footages; ++i) {
            const std::uint64_t f = first_footage + 24 * static_cast<std::uint64_t>(i);
            const std::int32_t frames = static_cast<std::int32_t>(le32(&p_[f + 12]));
            // The footage's own frame pointer, as the file gave it.
            const std::uint64_t first_frame = le32(&p_[f + 16]) == 0 ? 0 : le32(&p_[f + 16]) - base_;
            for (std::int64_t k = 0; k < frames; ++k) {
                const std::uint64_t fr = first_frame + 20 * static_cast<std::uint64_t>(k);
                if (!visit() || !fits(fr, 4)) return "ani frame";
                pack_bytes::put32(p_, fr, le32(&p_[fr]) | bank_ << 16);
            }
        }
        return nullptr;
    }

    std::vector<std::uint8_t>& p_;
    std::uint32_t base_;
    std::uint32_t bank_;
    std::vector<std::uint8_t> touched_;
    std::uint64_t budget_;
};

}  // namespace

bool pc_sprite_bank_load_animation(PcSpriteBank& bank, std::uint32_t bank_number,
                                   std::span<const std::uint8_t> file, std::string& error) {
    const std::uint64_t size = file.size();
    if (size < 8 || static_cast<std::uint64_t>(le32(file.data())) + 4 != size) {
        error = "ani wrapper";
        return false;
    }
    if (size - 4 > kSpriteWindowSize) {
        error = "ani larger than its window";
        return false;
    }
    bank.animation.assign(file.begin() + 4, file.end());
    AniWalk walk(bank.animation, bank_number);
    if (const char* fail = walk.run()) {
        error = fail;
        bank.animation.clear();
        return false;
    }
    return true;
}

}  // namespace velora::platform
