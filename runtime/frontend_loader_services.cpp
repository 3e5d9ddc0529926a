/*
 * Answers, by routine number, what the frontend loaders ask of the game: it looks assets up by id
 * and kind, and counts what it finds so that later polls can tell pending from done.
 * native_frontend_loader_call stores the context in the frontend state and hands four routines to
 * native_shared_loader_call, which in turn runs the bulk loader with native_frontend_bulk_call as
 * its callback. An asset is either found within the call or stays pending until it is asked for
 * again. The shared words live in state.loader, and the bulk counters only grow until
 * reset_bulk_loader starts them over.
 */
#include "runtime/frontend_loader_services.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "bridge/bytes.h"
#include "install/native_runtime_platform.h"
#include "install/race_asset_packs.h"
#include "install/retail_asset_store.h"
#include "runtime/course_loading.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u32 kMorphId = 68;
constexpr u32 kMorphKind = 9;
constexpr u32 kPartKind = 8;
// The position in this array is also the index into part_loaded, and both tests for a finished set
// compare parts_loaded with a plain 3, so a new type has to be added in all of these places.
constexpr std::array<u32, 3> kPartTypes{44, 51, 72};
constexpr u32 kSpriteAsset = 0x10000;
// A token, not an address: 0x4239C0 hands it out, and 0x423CB0 and 0x423BD0 accept only this value
// back.
constexpr u32 kSpriteHandle = 0x71000001;
// Only compared with the caller's argument. The records themselves are copied to
// loader.sprite_block, not to this address.
constexpr u32 kSpriteTarget = 0x844A08;
// 176 bytes times 128 records is 22,528, or 0x5800, which is kSpriteBlockBytes; the three
// constants must change together.
constexpr u32 kSpriteRecordBytes = 176;
constexpr u32 kSpriteRecords = 128;
constexpr u32 kCourseTableHandle = 0x72000000;
constexpr u32 kRacesBase = 0x30000000;
// The category names the bulk loader asks the course tables by.
constexpr std::array<u32, 4> kCourseTableNames{0x5B457C, 0x5B4590, 0x5B4554, 0x5B4568};

// The count is compared first, so a short or null argument list is refused before a word of it is
// read.
bool args_are(const unsigned* args, unsigned long count, std::initializer_list<u32> expected) {
    if (count != expected.size()) return false;
    unsigned long i = 0;
    for (u32 word : expected) {
        if (args[i++] != word) return false;
    }
    return true;
}

// The map creates a missing entry as 0, so the first call of a routine counts as 1.
void count_call(NativeFrontendLoaderState& loader, u32 routine) { ++loader.calls[routine]; }

u32 size_word(const LoaderAssetRecord& asset) { return static_cast<u32>(asset.bytes.size()); }

// The request-course tables and the bulk loader's words start over; the
// licence progress tables are rebuilt from the tables it loads next.
void reset_bulk_loader(NativeEventFunction36State& state) {
    // Only the bulk load starts over here. The shared parts, the morph request and the resource
    // counters keep their values.
    NativeFrontendLoaderState& loader = state.loader;
    // The zeroing has to come before the initialize routine, or it would wipe out what that
    // routine sets.
    loader.bulk = driving::PcFrontendBulkLoaderState4e8620{};
    driving::frontend_bulk_loader_initialize_4e85e0(loader.bulk);
    for (FrontendCourseTable& table : state.course_tables) table = FrontendCourseTable{};
    // Cleared along with the tables, because native_frontend_bulk_call would otherwise hand out a
    // handle for a table that is now empty.
    loader.course_table_built = {};
    loader.course_tables_byte = 0;
    loader.blob = driving::PcRelocCategoryBlobR077{};
    loader.blob_number = 0;
    loader.blobs_loaded = 0;
    loader.blob_bytes = 0;
    loader.bulk_missing = 0;
    loader.more_to_load = 1;
}

// 0x42DEB0 with (type, kind): one of the three shared parts.
void request_part(NativeEventFunction36State& state, u32 type, u32 kind) {
    // Type and kind are noted even when they match no part. A match adds to the totals only on its
    // first successful load, so asking for type 51 twice still gives parts_loaded 1, and a part
    // whose asset was missing can be asked for again.
    NativeFrontendLoaderState& loader = state.loader;
    count_call(loader, 0x42DEB0);
    loader.part_type = type;
    loader.part_kind = kind;
    for (std::size_t part = 0; part < kPartTypes.size(); ++part) {
        if (kPartTypes[part] != type || kind != kPartKind || loader.part_loaded[part] != 0) continue;
        if (const LoaderAssetRecord* asset = runtime_asset(state, type, kPartKind)) {
            loader.part_loaded[part] = 1;
            loader.parts_loaded += 1;
            loader.part_bytes += size_word(*asset);
        }
    }
    // Stays 1 until three different parts are in, which is what loading_done_42df90 waits for.
    loader.parts_pending = loader.parts_loaded != 3 ? 1 : 0;
}

// A first request whose asset is found is complete within this call, so the next 0x42DF90 poll
// answers 1. When the asset is missing, morph_waiting stays 1 and the poll answers 0.
void request_morph(NativeEventFunction36State& state) {
    NativeFrontendLoaderState& loader = state.loader;
    count_call(loader, 0x42DEB0);
    loader.morph_asked = 1;
    loader.morph_waiting = 1;
    const LoaderAssetRecord* asset = runtime_asset(state, kMorphId, kMorphKind);
    if (asset != nullptr && loader.morph_loaded == 0) {
        loader.morph_size = size_word(*asset);
        loader.morph_waiting = 0;
        loader.morph_loaded = 1;
    }
}

u32 loading_done_42df90(const NativeFrontendLoaderState& loader) {
    // Once the morph has been asked for, it alone decides the answer and the parts are no longer
    // looked at.
    if (loader.morph_asked != 0) return loader.morph_waiting == 0 && loader.morph_loaded != 0 ? 1 : 0;
    return loader.parts_pending == 0 && loader.parts_loaded == 3 ? 1 : 0;
}

// 0x496180: the races pack relocated to guest 0x30000000 for the game's
// race queries, with a view over it and the executable image.
u32 relocate_races_496180(NativeEventFunction36State& state) {
    count_call(state.loader, 0x496180);
    if (state.context == nullptr) return 0;
    NativeRacesRelocation& races = state.context->races;
    // Both flags are cleared before the stage test, so a repeated call clears them even though the
    // pack is not relocated again.
    races.race_chosen = 0;
    races.race_requested = 0;
    // Stage 3 means the work is done. Routine 0x496170 sets the stage back to 1, which makes the
    // next call relocate the pack anew.
    if (races.stage >= 3) return 1;
    if (state.race_pack == nullptr) return 0;
    const std::vector<std::uint8_t>& bytes = state.race_pack->bytes;
    // Parsed only as a check on the bytes; the result is dropped, and the relocation below works
    // from the raw pack.
    RaceAssetPack parsed;
    if (!parse_race_asset_pack(bytes.data(), bytes.size(), parsed, nullptr)) return 0;
    // Built in a local vector, so a failed relocation leaves the previous bytes and view as they
    // were.
    std::vector<std::uint8_t> relocated;
    if (!pc_relocate_blob(bytes, kRacesBase, relocated)) return 0;
    races.relocated = std::move(relocated);
    // The view is given the vector's data pointer, so it is built only after the move has put the
    // bytes in their final place.
    races.view = PcAddressView{};
    races.view.add(kRacesBase, races.relocated.data(), races.relocated.size());
    races.view.add_exe();
    races.view_ready = 1;
    races.base[0] = kRacesBase;
    races.base[1] = kRacesBase;
    // Set last: each failing exit above leaves the stage below 3, and a later call tries again.
    races.stage = 3;
    return 1;
}

// 0x4F12A0 from the bulk loader: opens category blob n from its guest slot.
u32 open_category_blob_4f12a0(NativeEventFunction36State& state, u32 slot) {
    NativeFrontendLoaderState& loader = state.loader;
    // The slot must lie in the 64 slots of 16 bytes and at the start of one. For example, 0x84B3D0
    // gives n = 1, while 0x84B3C8 is refused. The lower bound is tested first because the
    // subtraction is unsigned.
    if (slot < kCategoryBlobSlots || slot >= kCategoryBlobSlots + 16 * kCategoryBlobCount ||
        (slot - kCategoryBlobSlots) % 16 != 0) {
        return 0;
    }
    count_call(loader, 0x4F12A0);
    const u32 n = (slot - kCategoryBlobSlots) / 16;
    loader.blob_number = n;
    loader.more_to_load = 1;
    const LoaderAssetRecord* asset = runtime_asset(state, kCategoryBlobId + n, 0);
    if (asset == nullptr) {
        // Holds the number of the routine that found nothing; a later successful open sets it back
        // to 0.
        loader.bulk_missing = 0x4F12A0;
        return 0;
    }
    if (!driving::course_reloc_blob_open_r077(asset->bytes.data(), asset->bytes.size(), loader.blob)) return 0;
    // Blobs 0 to 3 are also request-course tables. Such a blob counts as loaded only when its
    // table parses too, and the built mark lets 0x4F1A90 give out its handle.
    if (n < 4) {
        if (!parse_frontend_course_table(n, asset->bytes.data(), asset->bytes.size(), state.course_tables[n], nullptr))
            return 0;
        loader.course_table_built[n] = 1;
    }
    loader.bulk_missing = 0;
    loader.blobs_loaded += 1;
    loader.blob_bytes += asset->bytes.size();
    // Drops to 0 at the 64th successful open. The count does not remember which slots were opened,
    // so it relies on each slot being opened once per reset.
    loader.more_to_load = loader.blobs_loaded != kCategoryBlobCount ? 1 : 0;
    return 1;
}

}  // namespace

void morph_table_fill_40ed70(const std::uint8_t* data, std::uint64_t size, MorphTable& table) {
    // Cleared up front and written again only at the end, so a throw in between leaves an empty
    // table and not a half-filled one.
    table.fill(0);
    // Offsets, counts and entry indexes in 64 bits, so that no word of the
    // file can wrap a check into passing.
    const auto word = [&](u64 offset) -> u32 {
        // The first test guards the second: with offset no greater than size, the subtraction
        // cannot wrap.
        if (offset > size || size - offset < 4) throw std::out_of_range("40ED70: morph_var.dat truncated");
        return driving::Bytes::load32(data + offset);
    };
    MorphTable filled{};
    const u64 groups = word(0);
    u64 at = 4;
    // A huge group count cannot keep this running, since each round moves at least 12 bytes on and
    // word() throws past the end of the file.
    for (u64 g = 0; g < groups; ++g) {
        const u64 first = word(at);
        const u64 entries = word(at + 4);
        const u64 words = word(at + 8);
        // The data begins right after the three header words. For the first group, at is 4, so its
        // data starts at word (4 + 12) / 4 = 4.
        const u64 data_word = (at + 12) / 4;
        // A first entry of 1000 with 24 entries just fits the 1,024; with 25 it throws. A group
        // without entries writes nothing, so its first index does not matter.
        if (entries != 0 && first + entries > kMorphEntryCount)
            throw std::out_of_range("40ED70: morph entry outside 89BDB8");
        for (u64 i = 0; i < entries; ++i) {
            std::uint8_t* entry = filled.data() + (first + i) * kMorphEntryBytes;
            // Spreads the group's words evenly over its entries: 12 words for 3 entries give first
            // values 0, 4 and 8. The division rounds down, and it cannot divide by zero because
            // the loop does not run for 0 entries.
            driving::Bytes::store32(entry, static_cast<u32>(i * (words / entries)));
            driving::Bytes::store32(entry + 4, static_cast<u32>(words));
            driving::Bytes::store32(entry + 8, static_cast<u32>(data_word));
        }
        // Steps over the header and the data: with 12 words, a group at byte 4 is followed by one
        // at byte 64.
        at += 12 + 4 * words;
    }
    table = filled;
}

void morph_table_load_40ed70(NativeEventFunction36State& state) {
    NativeFrontendLoaderState& loader = state.loader;
    count_call(loader, 0x40ED70);
    loader.morph_table.fill(0);
    loader.morph_values.clear();
    // Set before the file is read, so it says that the load was tried, not that the table has
    // entries.
    loader.morph_table_loaded = 1;
    std::vector<std::uint8_t> file;
    if (state.retail_store == nullptr ||
        !retail_asset_read_relative(*state.retail_store, "Media/morph_var.dat", file, kMorphFileLimit, nullptr)) {
        driving::service_hole("40ED70", "\\media\\morph_var.dat");
        return;
    }
    // The whole file is kept, header words included, because the table counts its data words from
    // the file start. One to three bytes left over at the end are dropped.
    loader.morph_values.resize(file.size() / 4);
    for (std::size_t i = 0; i < loader.morph_values.size(); ++i) {
        const u32 bits = driving::Bytes::load32(file.data() + 4 * i);
        // Copies the bit pattern; a plain assignment would convert the integer to a float value
        // instead.
        std::memcpy(&loader.morph_values[i], &bits, 4);
    }
    morph_table_fill_40ed70(file.data(), file.size(), loader.morph_table);
}

const void* native_loader_request(void* state_ptr, unsigned routine, unsigned id, unsigned kind) {
    if (routine != 0x448AD0 || state_ptr == nullptr) return state_ptr;
    auto& state = *static_cast<NativeEventFunction36State*>(state_ptr);
    NativeFrontendLoaderState& loader = state.loader;
    // Only the two shared models are served; any other id changes nothing,
    // so it cannot leave the loader waiting for a load that never comes.
    if (id != 186 && id != 187) return nullptr;
    loader.requests += 1;
    loader.last_id = id;
    loader.last_kind = kind;
    // The request routine may refuse, and then no asset is looked up. The ids 186 and 187 map to
    // entries 0 and 1.
    if (!driving::runtime_resource_request_448ad0(loader.resources[id - 186], id, kind, loader.busy)) return nullptr;
    const LoaderAssetRecord* asset = runtime_asset(state, id, kind);
    if (asset != nullptr) {
        loader.resources[id - 186].state = 7;
        loader.loaded += 1;
        loader.loaded_bytes += size_word(*asset);
    }
    // Replaces the busy value the request routine gave. With 2 requests and 1 asset found it stays
    // 1, and routine 0x448980 keeps answering 0.
    loader.busy = loader.loaded != loader.requests ? 1 : 0;
    return asset;
}

unsigned native_shared_loader_call(NativeEventFunction36State& state, unsigned routine, const unsigned* args,
                                   unsigned long count) {
    // A routine that is not known, or whose arguments are not the expected ones, gets 0.
    // native_frontend_loader_call passes a null args with count 0, so the four cases it uses must
    // not read args.
    NativeFrontendLoaderState& loader = state.loader;
    NativeRuntimeContext* context = state.context;
    NativeModuleEntries& modules = native_module_entries();
    switch (routine) {
    case 0x427700:
        if (count != 1 || context == nullptr) return 0;
        return context->sound.request_427700(args[0]) ? 1 : 0;
    case 0x42DEB0:
        // Tested before the general pair, which would otherwise take the morph request for a part.
        if (args_are(args, count, {kMorphId, kMorphKind})) {
            request_morph(state);
        } else if (count == 2) {
            request_part(state, args[0], args[1]);
        }
        return 0;
    case 0x42DF90:
        return loading_done_42df90(loader);
    case 0x429920:
        if (args_are(args, count, {kMorphId, kMorphKind})) {
            loader.morph_unloads += 1;
        } else if (count == 2) {
            count_call(loader, 0x429920);
        }
        return 0;
    case 0x4299A0:
        return 1;
    case 0x448B90:
        return context != nullptr ? native_object_db_step_448b90(*context) : 0;
    case 0x448AB0:
        count_call(loader, 0x448AB0);
        if (context != nullptr && native_module_entry(modules.object_db_reset_448ab0, "object_db_reset_448ab0"))
            modules.object_db_reset_448ab0(*context);
        return 0;
    case 0x40ED70:
        // Answers 1 even when the file is missing, so the caller goes on with an empty table.
        morph_table_load_40ed70(state);
        return 1;
    case 0x4239C0:
        if (count != 2 || runtime_asset(state, kSpriteAsset, 0) == nullptr) return 0;
        count_call(loader, 0x4239C0);
        return kSpriteHandle;
    case 0x423CB0: {
        if (!args_are(args, count, {kSpriteTarget, kSpriteRecordBytes, kSpriteRecords, kSpriteHandle})) return 0;
        const LoaderAssetRecord* asset = runtime_asset(state, kSpriteAsset, 0);
        // The copy below always takes kSpriteBlockBytes from the asset, so the size must match
        // exactly.
        if (asset == nullptr || asset->bytes.size() != kSpriteBlockBytes) return 0;
        count_call(loader, 0x423CB0);
        loader.sprite_size = kSpriteBlockBytes;
        std::memcpy(loader.sprite_block.data(), asset->bytes.data(), kSpriteBlockBytes);
        return kSpriteRecords;
    }
    case 0x423BD0:
        if (args_are(args, count, {kSpriteHandle})) count_call(loader, 0x423BD0);
        return 0;
    case 0x4F2470:
        if (context != nullptr &&
            native_module_entry(modules.rob_motion_tables_init_4f2470, "rob_motion_tables_init_4f2470"))
            modules.rob_motion_tables_init_4f2470(*context);
        return 0;
    case 0x4E8620:
        count_call(loader, 0x4E8620);
        // The bulk loader calls back into native_frontend_bulk_call during this call, and both
        // work on the same loader words.
        return driving::frontend_bulk_loader_4e8620(loader.bulk, {&state, native_frontend_bulk_call}) ? 1 : 0;
    case 0x4E85E0:
        count_call(loader, 0x4E85E0);
        reset_bulk_loader(state);
        return 0;
    case 0x448980:
        return loader.busy == 0 ? 1 : 0;
    case 0x496170:
        count_call(loader, 0x496170);
        if (context != nullptr) context->races.stage = 1;
        return 0;
    case 0x496180:
        return relocate_races_496180(state);
    default:
        return 0;
    }
}

std::uint32_t native_frontend_bulk_call(void* state_ptr, std::uint32_t routine, const std::uint32_t* args,
                                        std::uint32_t count) {
    if (state_ptr == nullptr) return 0;
    auto& state = *static_cast<NativeEventFunction36State*>(state_ptr);
    NativeFrontendLoaderState& loader = state.loader;
    if (routine == 0x5802DD && count == 3) {
        count_call(loader, 0x5802DD);
        return 0;
    }
    if (routine == 0x4F1A90 && count == 2) {
        count_call(loader, 0x4F1A90);
        // A handle needs the slot and the name to belong to the same table, and that table to be
        // built. Slot 0x84B3E0 with name 0x5B4554 is table 2 and gives 0x72000002.
        for (u32 n = 0; n < 4; ++n) {
            if (args[1] == kCategoryBlobSlots + 16 * n && args[0] == kCourseTableNames[n] &&
                loader.course_table_built[n] != 0) {
                return kCourseTableHandle + n;
            }
        }
        loader.bulk_missing = 0x4F1A90;
        return 0;
    }
    if (routine == 0x4F12A0 && count == 4) return open_category_blob_4f12a0(state, args[1]);
    return 0;
}

unsigned native_frontend_loader_call(NativeRuntimeContext& context, unsigned routine, unsigned& out) {
    NativeEventFunction36State& state = context.frontend;
    switch (routine) {
    case 0x496170:
    case 0x496180:
    case 0x4E85E0:
    case 0x4E8620:
        // The context must be in place before the call, because the two races routines find their
        // data through it.
        state.context = &context;
        out = native_shared_loader_call(state, routine, nullptr, 0);
        return 1;
    case 0x4E86E0:
        // Does the same reset as 0x4E85E0, but without counting the call.
        reset_bulk_loader(state);
        out = 0;
        return 1;
    default:
        return 0;
    }
}

NativeCategoryBlobService native_category_blob_service(NativeEventFunction36State& state) {
    // Shared by all copies of the returned function, so an open through one copy also replaces the
    // bytes under a blob opened through another.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>();
    return [&state, buffer](unsigned n, driving::PcRelocCategoryBlobR077& blob) {
        // The number arrives unsigned, so -4 comes as 0xFFFFFFFC. The range -4 to 59 maps to
        // assets 0x20000 to 0x2003F.
        const auto index = static_cast<std::int32_t>(n);
        if (index < -4 || index > 59) return false;
        const LoaderAssetRecord* asset = runtime_asset(state, static_cast<u32>(0x20004 + index), 0);
        if (asset == nullptr) return false;
        *buffer = asset->bytes;
        return driving::course_reloc_blob_open_r077(buffer->data(), buffer->size(), blob);
    };
}

}  // namespace velora::platform
