// The frontend's staged loader step (0x445500) over one laid loading state
// run twice: the native frontend's loader over its host records (the
// loader record, the shared loader, the stage-12 record, the sprite table,
// the UI bank requests) and the game's routine (bulk set) over the guest
// owner and the game's loader globals laid from the same bytes. The
// routines the translation calls out are answered by the native rows over a
// second native frontend laid alike (its loader, sprite table and services
// state), with the guest owner copied in and back out where a row works on
// the owner, through the same recording services; so what differs is the
// step itself.
//
// Compared: refusal; the calls made through the frontend's services in
// order (the embedded slots, the factory, the screens' init and control
// slots, releases); the owner record; what the native rows kept of the UI
// bank requests, the resource requests and every call they served; the
// loader record and the shared loader's step; the loader sprite, its wait
// byte and the sprite table; the two flag bytes stage 2 writes; the words
// the transition's initialisation leaves. The title's ready word is the
// native host's own, set in the call that builds the title's screens: the
// call in which the game's routine passes stage 12.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_stack.h"
#include "install/loader_asset_pack.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_loader.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_overlays.h"
#include "support/twin_rulings_frontend.h"
#include "twins_frontend_owner.h"

namespace twins_frontend_loader {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using twins_frontend_owner::byte;
using twins_frontend_owner::Calls;
using twins_frontend_owner::differs;
using twins_frontend_owner::OverlayRig;
using twins_frontend_owner::restore_service_calls;
using twins_frontend_owner::same_calls;
using velora::test::TranslatedFixture;
namespace vp = velora::platform;
namespace vd = velora::driving;
namespace ol = vd::owner_layout;

struct LoaderRig : OverlayRig {
    // The listed objects' vtable: the screens' slots with a control slot.
    static constexpr u32 kListVtable = 0x0EE33000, kControl = 0x0EE32400;
    // The game's loader globals.
    static constexpr u32 kSprite = 0x631B38, kSpriteWait = 0x6319A1, kRestore = 0x7B17EC, kProfile = 0x7B17F8,
                         kOptions = 0x7C27D4, kLoaderRecord = 0x83039C, kLoaderFlag = 0x842198,
                         kRuntimeFlag = 0x95AF3C, kNetworkSetting = 0x659930;
    static constexpr u32 kLoaderSpriteScene = 0x470000;
    u32 control = 0;                        // the listed object's control answer
    vp::LoaderAssetPack pack;               // the loader's assets, read by both frontends
    vd::PcFloatTransitionGlobals transition{};  // what the translation's 0x440EF0 leaves

    vp::NativeEventFunction36State& t() { return translated->frontend; }

    // The frontend's calls out: the listed object's control slot answers the
    // laid word, every other slot as the owner rigs answer it.
    static unsigned handle_virtual(void* state, unsigned h, unsigned slot) {
        if (slot != vp::screen_slot::kControl) return OverlayRig::handle_virtual(state, h, slot);
        side(state).add(0x10000 + slot, h, 0);
        return static_cast<LoaderRig*>(current())->control;
    }
    // The loader's calls of the game routines, recorded with their
    // argument words (two a line) and answered by the native rows. The
    // resource check 0x448980 is left out: the native stage 4 reads the
    // busy flag it answers without the call, so only the stage it leaves
    // compares it.
    static void record(Calls& c, u32 routine, const unsigned* args, unsigned long count) {
        if (routine == 0x448980) return;
        c.add(routine, count > 0 ? args[0] : 0, count > 1 ? args[1] : 0);
        for (unsigned long i = 2; i < count; i += 2) c.add(routine, args[i], i + 1 < count ? args[i + 1] : 0);
    }
    static unsigned loader_call(vp::NativeEventFunction36State& s, unsigned routine, const unsigned* args,
                                unsigned long count) {
        record(side(&s), routine, args, count);
        return vp::native_shared_loader_call(s, routine, args, count);
    }
    static unsigned stage12_call(void* s, unsigned routine, const unsigned* args, unsigned long count) {
        record(side(s), routine, args, count);
        return vp::native_stage12_global_call(s, routine, args, count);
    }
    static u32 shared_call(void* s, u32 routine, const u32* args, u32 count) {
        return vp::frontend_service_calls().loader_call(*static_cast<vp::NativeEventFunction36State*>(s), routine,
                                                        args, count);
    }
    static void loader_request(void* s, u32 routine, u32 id, u32 kind) {
        vp::native_loader_request(s, routine, id, kind);
    }

    LoaderRig() {
        calls.handle_virtual = handle_virtual;
        calls.loader_call = loader_call;
        calls.stage12_call = stage12_call;
        for (vp::NativeRuntimeContext* c : {native.get(), translated.get()}) {
            c->frontend.context = c;
            c->frontend.loader_pack = &pack;
            c->frontend.sprites.bind_timing(71, {vp::FrontendSpriteTiming{}});
        }
        f.block(kSpriteWait & ~0xFFFu, 0x1000);
        f.block(kOptions & ~0xFFFu, 0x1000);
        f.block(kLoaderRecord & ~0xFFFu, 0x1000);
        f.block(kLoaderFlag & ~0xFFFu, 0x1000);
        f.block(kRuntimeFlag & ~0xFFFu, 0x1000);
        f.block(kNetworkSetting & ~0xFFFu, 0x1000);
        f.image32(kListVtable, {kDestroy, kInit, kControl, 0, kSuspend});
        f.stand_in(kControl, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            translated_calls.add(0x10000 + vp::screen_slot::kControl, c.ecx, 0);
            return control;
        });
        // The shared loader's routines, each with its argument words.
        for (const auto& [routine, count] : std::initializer_list<std::pair<u32, u32>>{
                 {0x42DEB0, 2}, {0x42DF90, 0}, {0x429920, 2}, {0x4299A0, 0}, {0x4239C0, 2}, {0x423CB0, 4},
                 {0x423BD0, 1}, {0x427700, 1}, {0x496170, 0}, {0x4E85E0, 0}, {0x496180, 0}, {0x4E8620, 0},
                 {0x448980, 0}})
            f.stand_in(routine, 0, [this, routine = routine, count = count](TranslatedFixture&,
                                                                           const vp::PcRaceCall& c) {
                return vp::frontend_service_calls().loader_call(t(), routine, c.args, count);
            });
        f.stand_in(0x49E580, 0, [this](TranslatedFixture&, const vp::PcRaceCall&) {
            const vd::PcRuntimeSharedLoaderServices49e580 services{&t(), shared_call};
            return vd::runtime_shared_loader_49e580(t().event.shared_loader, services) ? 1u : 0u;
        });
        f.stand_in(0x48BF20, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            const vd::PcRuntimeLoaderServices48bf20 services{&t(), loader_request};
            vd::runtime_loader_begin_48bf20(fx.memory.bytes(c.ecx, 52), services);
            return 0u;
        });
        f.stand_in(0x428320, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            u32 eax = 0;
            vp::frontend_sprite_call(t().sprites, 0x428320, c.args, 3, 0, fx.memory, eax);
            return eax;
        });
        for (const auto& [routine, count] : std::initializer_list<std::pair<u32, u32>>{
                 {0x428880, 1}, {0x4285A0, 1}, {0x4999F0, 0}, {0x48C370, 0}, {0x401000, 3}, {0x416420, 0}})
            f.stand_in(routine, 0, [this, routine = routine, count = count](TranslatedFixture&,
                                                                           const vp::PcRaceCall& c) {
                return vp::frontend_service_calls().stage12_call(&t(), routine, c.args, count);
            });
        f.stand_in(0x4EDCE0, 4, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            const u32 args[2] = {c.ecx, c.args[0]};
            return vp::frontend_service_calls().stage12_call(&t(), 0x4EDCE0, args, 2);
        });
        // The owner's this-calls: the embedded slots (ecx at their block),
        // the saved screens, the teardown.
        for (const auto& [routine, pops] : std::initializer_list<std::pair<u32, u32>>{
                 {0x447000, 8}, {0x4470F0, 0}, {0x444E10, 0}, {0x443C30, 0}})
            f.stand_in(routine, pops, [this, routine = routine, pops = pops](TranslatedFixture& fx,
                                                                             const vp::PcRaceCall& c) {
                const unsigned long offset = c.ecx - kOwner;
                const u32 args[2] = {c.args[0], c.args[1]};
                return over_guest(fx, [&] {
                    return u32{vp::native_stage12_this_call(&t(), routine, vp::frontend_owner_bytes(t()), offset,
                                                            args, pops / 4)};
                });
            });
        f.stand_in(0x440EF0, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            vd::object_transition_init_440ef0(fx.memory.bytes(c.ecx, 644), transition);
            return 0u;
        });
        f.stand_in(0x441410, 4, [](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            vd::compact_u32_list_441410(fx.memory.bytes(c.ecx, 132), static_cast<int>(c.args[0]));
            return 0u;
        });
    }
};

// The calls each frontend's rows served, by routine: the first routine
// whose count differs, with the translation's count.
inline void same_counts(u32 x86, const char* what, const std::map<u32, u32>& n, const std::map<u32, u32>& t,
                        std::initializer_list<u32> uncounted = {}) {
    for (const auto* side : {&n, &t})
        for (const auto& [routine, count] : *side) {
            if (std::find(uncounted.begin(), uncounted.end(), routine) != uncounted.end()) continue;
            const auto a = n.find(routine), b = t.find(routine);
            const u32 cn = a == n.end() ? 0 : a->second, ct = b == t.end() ? 0 : b->second;
            if (cn != ct) differs(x86, what, routine, ct);
        }
}

// What the native rows keep of the UI bank requests, the resource requests
// and the calls they served, compared between the two frontends.
inline void same_loader(u32 x86, const vp::NativeFrontendLoaderState& n, const vp::NativeFrontendLoaderState& t) {
    const u32 words[][2] = {{n.requests, t.requests},       {n.loaded, t.loaded},
                            {n.busy, t.busy},               {n.last_id, t.last_id},
                            {n.last_kind, t.last_kind},     {n.part_type, t.part_type},
                            {n.part_kind, t.part_kind},     {n.parts_loaded, t.parts_loaded},
                            {n.parts_pending, t.parts_pending}, {n.morph_asked, t.morph_asked},
                            {n.morph_waiting, t.morph_waiting}, {n.morph_loaded, t.morph_loaded},
                            {n.morph_unloads, t.morph_unloads}, {n.morph_table_loaded, t.morph_table_loaded},
                            {n.sprite_size, t.sprite_size}, {n.bulk.groups[0], t.bulk.groups[0]},
                            {n.bulk.items[59], t.bulk.items[59]}, {n.loaded_bytes, t.loaded_bytes},
                            {n.part_bytes, t.part_bytes},   {n.morph_size, t.morph_size}};
    for (std::size_t i = 0; i < std::size(words); ++i)
        if (words[i][0] != words[i][1]) differs(x86, "loader word", static_cast<u32>(i), words[i][1]);
    for (std::size_t i = 0; i < n.resources.size(); ++i)
        if (n.resources[i].busy != t.resources[i].busy || n.resources[i].state != t.resources[i].state ||
            n.resources[i].value != t.resources[i].value)
            differs(x86, "resource entry", static_cast<u32>(i), t.resources[i].state);
    same_counts(x86, "loader call", n.calls, t.calls);
    if (n.sprite_block != t.sprite_block) differs(x86, "sprite records", n.sprite_size, t.sprite_size);
}

// The sprite table, slot by slot.
inline void same_sprites(u32 x86, const vp::FrontendSprites& n, const vp::FrontendSprites& t) {
    for (u32 h = 0; h < 1344; ++h) {
        const vp::FrontendSprite* a = n.get(h);
        const vp::FrontendSprite* b = t.get(h);
        if ((a == nullptr) != (b == nullptr)) differs(x86, "sprite slot", h, b != nullptr);
        if (a != nullptr && (a->in_use != b->in_use || a->token != b->token || a->status != b->status ||
                             a->control != b->control))
            differs(x86, "sprite slot", h, b->in_use);
    }
}

// 0x445500. Byte 1: the stage (0 to 15, or one out of range); byte 2: bit 0
// an object listed (two when bit 1), bit 1 else a count of -1, bit 3 the
// loader sprite's wait byte, bit 4 the saved screens restored, bit 5 the
// first screen's init answer, bit 6 the profile save option, bit 7 an
// active profile; byte 3 the listed object's control answer (0 to 2); byte
// 4: the UI bank requests (bits 0-1 parts loaded, 2 pending, 3 to 5 the
// morph request asked, waiting, loaded) and bit 6 the resource busy flag;
// byte 5: bits 0-2 the shared loader's step, bits 3-4 the races pack's
// stage; byte 6 the screen the factory makes; bytes 7 and 8 the listed
// objects (one of the screens each); byte 9: bit 0 the loader sprite made
// before (else a handle laid from byte 10), bits 1-3 its status; bytes 11
// to 14 the screens' classes;
// byte 15 the stack depth (0 to 3) and bytes 16 to 18 its screens; byte 19
// the runtime flag, byte 20 the loader flag; bytes 21 to 72 the loader
// record; byte 73 the loader's assets (bits 0 to 2 the three shared parts,
// bit 3 the morph table, bit 4 the sprite records, bits 5 and 6 the two
// shared models); byte 74 bit 0: the bulk loader's groups and items all
// loaded by the frames before, as a stage it waits in finds them, bit 1
// the sound on with no bank in its slots yet (the first request of a bank
// then has the loader wait a frame).
inline void loader_step(LoaderRig& rig, const u8* data, std::size_t size) {
    constexpr u32 x86 = 0x445500;
    using LR = LoaderRig;
    const u32 pick_stage = byte(data, size, 1) % 17;
    const u32 stage = pick_stage == 16 ? 0x80000003u : pick_stage;
    const u8 bits = byte(data, size, 2);
    const std::int32_t listed = (bits & 1) != 0 ? ((bits & 2) != 0 ? 2 : 1) : ((bits & 2) != 0 ? -1 : 0);
    const u8 wait = (bits >> 3) & 1, restore = (bits >> 4) & 1, option = (bits & 0x40) != 0 ? 0x02 : 0xFD;
    const u32 profile = (bits & 0x80) != 0 ? byte(data, size, 5) % 8 : 0xFFFFFFFFu;
    const u8 requests = byte(data, size, 4), shared = byte(data, size, 5), sprite = byte(data, size, 9);
    rig.lay_screens(data, size, 11);
    TranslatedFixture& f = rig.f;
    // The listed objects: screens the loading request made (never none),
    // answering their control through their own vtable.
    const u32 listed_objects[2] = {OverlayRig::handle(byte(data, size, 7) % OverlayRig::kScreenCount),
                                   OverlayRig::handle(byte(data, size, 8) % OverlayRig::kScreenCount)};
    for (const u32 h : listed_objects) f.put32(h, LR::kListVtable);
    vp::NativeEventFunction36State& ns = rig.native->frontend;
    vp::NativeEventFunction36State& ts = rig.t();
    const vd::Bytes host = vp::frontend_owner_bytes(ns);
    std::memset(host.data, 0, host.size);
    host.put32(0, stage);
    host.puti(ol::kListCount, listed);
    host.put32(ol::kList, listed_objects[0]);
    host.put32(ol::kList + 4, listed_objects[1]);
    const std::int32_t depth = byte(data, size, 15) % 4;
    for (std::int32_t i = 1; i <= depth; ++i)
        host.put32(ol::kStack + 4 * static_cast<std::size_t>(i), OverlayRig::pick(byte(data, size, 15 + i)));
    host.puti(ol::kStackDepth, depth);
    std::memcpy(f.memory.bytes(LR::kOwner, LR::kArena).data, host.data, LR::kArena);

    // The loader's assets, each of its own size and bytes.
    const u8 assets = byte(data, size, 73);
    rig.pack.records.clear();
    const u32 ids[7][3] = {{44, 8, 24}, {51, 8, 40}, {72, 8, 8}, {68, 9, 64}, {0x10000, 0, vp::kSpriteBlockBytes},
                           {186, 2, 12}, {187, 2, 20}};
    for (u32 i = 0; i < 7; ++i)
        if ((assets >> i) & 1) {
            vp::LoaderAssetRecord r{ids[i][0], ids[i][1], std::vector<u8>(ids[i][2])};
            for (std::size_t at = 0; at < r.bytes.size(); ++at) r.bytes[at] = static_cast<u8>(at * 7 + i);
            rig.pack.records.push_back(std::move(r));
        }
    // One loading state on both frontends; the game's globals from it.
    u32 handle = 0;
    for (vp::NativeRuntimeContext* c : {rig.native.get(), rig.translated.get()}) {
        vp::NativeEventFunction36State& s = c->frontend;
        s.loader = vp::NativeFrontendLoaderState{};
        if ((byte(data, size, 74) & 1) != 0) {
            s.loader.bulk.groups.fill(3);
            s.loader.bulk.items.fill(3);
            s.loader.bulk.further.fill(3);
        }
        s.loader.parts_loaded = requests & 3;
        s.loader.parts_pending = (requests >> 2) & 1;
        s.loader.morph_asked = (requests >> 3) & 1;
        s.loader.morph_waiting = (requests >> 4) & 1;
        s.loader.morph_loaded = (requests >> 5) & 1;
        s.loader.busy = (requests >> 6) & 1;
        c->sound.ready = (byte(data, size, 74) & 2) != 0 ? 1 : 0;
        c->sound.unload_all_4276b0();
        s.service.calls.clear();
        s.service.title_music_starts = 0;
        s.service.race_end_twos = 0;
        s.event.shared_loader.step = shared & 7;
        s.sprites.reset();
        handle = (sprite & 1) != 0 ? s.sprites.create(LR::kLoaderSpriteScene, 0, 1, -1, -1, false, 0)
                                   : 0x10u * byte(data, size, 10);
        if (vp::FrontendSprite* slot = s.sprites.get(handle)) slot->status = (sprite >> 1) % 5;
        c->races.stage = (shared >> 3) & 3;
        c->session.ready = 0;
        c->words.loading_sprite = 0xFFFFFFFF;
    }
    vp::NativeFrontendEventWords& e = ns.event;
    e.stage12 = {};
    e.stage12.release_handle = handle;
    e.stage12.skip_build = restore;
    e.stage12.start_flags = option;
    e.stage12.first = 0.5f;
    e.stage12.second = 2.0f;
    e.stage12.flag = 1;
    e.current_class = profile;
    ns.arena_reset_byte = wait;
    e.runtime_flag = byte(data, size, 19);
    e.loader_flag = byte(data, size, 20);
    for (std::size_t i = 0; i < e.loader_record.size(); ++i) e.loader_record[i] = byte(data, size, 21 + i);
    rig.transition = {0, 0.5f, 2.0f, 1};
    f.memory.put32(LR::kSprite, handle);
    f.memory.put8(LR::kSpriteWait, wait);
    f.memory.put8(LR::kRestore, restore);
    f.memory.put32(LR::kProfile, profile);
    f.memory.put8(LR::kOptions, option);
    f.memory.put8(LR::kRuntimeFlag, e.runtime_flag);
    f.memory.put8(LR::kLoaderFlag, e.loader_flag);
    std::memcpy(f.memory.bytes(LR::kLoaderRecord, 52).data, e.loader_record.data(), 52);

    rig.control = byte(data, size, 3) % 3;
    for (Calls* c : {&rig.native_calls, &rig.translated_calls}) {
        c->lines.clear();
        c->made = OverlayRig::pick(byte(data, size, 6));
        c->makes.clear();
        c->next = 0;
        c->accepts = (bits >> 5) & 1;
    }
    f.calls.clear();
    const vp::FrontendServiceCalls kept = vp::frontend_service_calls();
    OverlayRig::current() = &rig;
    vp::frontend_set_service_calls(&rig.calls);
    bool t_refused = false, n_refused = false;
    try {
        f.run(x86, LR::kOwner, {});
    } catch (const std::exception&) {
        t_refused = true;
    }
    try {
        vp::native_event36_owner_call(&ns, x86, host, 0);
    } catch (const std::exception&) {
        n_refused = true;
    }
    restore_service_calls(kept);
    if (n_refused != t_refused) differs(x86, "refusal", n_refused, t_refused);
    if (n_refused) return;
    const vd::Bytes guest = f.memory.bytes(LR::kOwner, LR::kArena);
    namespace rulings = velora::test_support::frontend_rulings;
    if (rulings::loader_stage_two_into_a_listed_stage_three(stage, listed)) {
        // Each twin's own outcome: the native waits in stage 3 with the
        // vehicle loader not begun, the game's routine begins it and goes
        // on to stage 4.
        if (host.u32(0) != 3) differs(x86, "ruled: native stage", host.u32(0), 3);
        if (guest.u32(0) != 4) differs(x86, "ruled: translation stage", guest.u32(0), 4);
        if (ns.loader.requests != 0) differs(x86, "ruled: native requests", ns.loader.requests, 0);
        if (ts.loader.requests != 2) differs(x86, "ruled: translation requests", ts.loader.requests, 2);
        if (f.memory.u8(LR::kLoaderRecord) != 1)
            differs(x86, "ruled: vehicle loader", f.memory.u8(LR::kLoaderRecord), 1);
        if (f.memory.u32(LR::kSprite) != e.stage12.release_handle)
            differs(x86, "ruled: loader sprite", e.stage12.release_handle, f.memory.u32(LR::kSprite));
        return;
    }
    same_calls(x86, rig.native_calls, rig.translated_calls);
    for (std::size_t at = 0; at < LR::kArena; ++at)
        if (host.data[at] != guest.data[at]) differs(x86, "owner byte", static_cast<u32>(at), guest.data[at]);
    same_loader(x86, ns.loader, ts.loader);
    // The factory and the release are the owner rigs' own stand-ins on the
    // game's side, which the stage-12 router's counts do not see; the calls
    // out above compare them.
    same_counts(x86, "served call", ns.service.calls, ts.service.calls, {0x441200, 0x443EB0});
    if (ns.service.title_music_starts != ts.service.title_music_starts)
        differs(x86, "title music", ns.service.title_music_starts, ts.service.title_music_starts);
    if (ns.service.race_end_twos != ts.service.race_end_twos)
        differs(x86, "network race setting", ns.service.race_end_twos, ts.service.race_end_twos);
    const vd::Bytes record = f.memory.bytes(LR::kLoaderRecord, 52);
    for (std::size_t at = 0; at < 52; ++at)
        if (e.loader_record[at] != record.data[at])
            differs(x86, "loader record", static_cast<u32>(at), record.data[at]);
    if (e.shared_loader.step != ts.event.shared_loader.step)
        differs(x86, "shared loader step", e.shared_loader.step, ts.event.shared_loader.step);
    if (e.stage12.release_handle != f.memory.u32(LR::kSprite))
        differs(x86, "loader sprite", e.stage12.release_handle, f.memory.u32(LR::kSprite));
    if (ns.arena_reset_byte != f.memory.u8(LR::kSpriteWait))
        differs(x86, "sprite wait byte", ns.arena_reset_byte, f.memory.u8(LR::kSpriteWait));
    same_sprites(x86, ns.sprites, ts.sprites);
    if (e.runtime_flag != f.memory.u8(LR::kRuntimeFlag))
        differs(x86, "runtime flag", e.runtime_flag, f.memory.u8(LR::kRuntimeFlag));
    if (e.loader_flag != f.memory.u8(LR::kLoaderFlag))
        differs(x86, "loader flag", e.loader_flag, f.memory.u8(LR::kLoaderFlag));
    if (std::bit_cast<u32>(e.stage12.first) != std::bit_cast<u32>(rig.transition.a) ||
        std::bit_cast<u32>(e.stage12.second) != std::bit_cast<u32>(rig.transition.b) ||
        e.stage12.flag != rig.transition.active)
        differs(x86, "transition words", std::bit_cast<u32>(e.stage12.first), std::bit_cast<u32>(rig.transition.a));
    const vp::NativeRuntimeContext& nc = *rig.native;
    const vp::NativeRuntimeContext& tc = *rig.translated;
    if (nc.races.stage != tc.races.stage) differs(x86, "races stage", nc.races.stage, tc.races.stage);
    if (nc.sound.phase() != tc.sound.phase() || nc.sound.slot_bank(0) != tc.sound.slot_bank(0))
        differs(x86, "sound bank request", nc.sound.phase(), tc.sound.phase());
    if (nc.words.loading_sprite != tc.words.loading_sprite)
        differs(x86, "loading sprite", nc.words.loading_sprite, tc.words.loading_sprite);
    const bool built = stage >= 6 && stage <= 12 && guest.u32(0) == 14;
    if (nc.session.ready != (built ? 1u : 0u)) differs(x86, "title ready", nc.session.ready, built);
}

}  // namespace twins_frontend_loader
