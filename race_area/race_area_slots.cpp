// The game's asynchronous file loader, answered synchronously: a submitted
// file is read from the installation at once into a synthetic guest window
// and its slot is finished before the submit returns.
#include "install/retail_asset_store.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_local.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner_tables.h"
#include "vehicle/road_tables.h"

namespace velora::platform::race_area {

namespace {

using race_area_local::ends_with_sz;

using Runtime = NativeRaceAreaRuntime;

// The slot of a token, or null for any address that is no slot token.
Runtime::Slot* slot_of(Runtime& runtime, u32 token) {
    // This test comes first because the subtraction below is unsigned and would wrap to a huge
    // offset for a smaller token.
    if (token < Runtime::kSlotBase) return nullptr;
    const u32 offset = token - Runtime::kSlotBase;
    // A token is the exact start of a slot. With stride S, base + S names slot 1, while base + S +
    // 4 is refused, as is an index of kSlots or more.
    if (offset % Runtime::kSlotStride != 0 || offset / Runtime::kSlotStride >= Runtime::kSlots) return nullptr;
    return &runtime.slots[offset / Runtime::kSlotStride];
}

// A trailer word: through the map, or, for a window stored since the last
// rebuild (not mapped yet), from the window's own bytes.
u32 trailer_word(Runtime& runtime, u32 address) {
    if (runtime.memory.find(address, 4) != nullptr) return runtime.memory.u32(address);
    for (const auto& [base, bytes] : runtime.windows) {
        const std::uint64_t offset = std::uint64_t{address} - base;
        // For an address 4 below the base the 64-bit offset wraps, and adding 4 brings it to 0,
        // which would pass the size test. The address >= base test in front rules that out.
        if (address >= base && offset + 4 <= bytes.size()) return driving::Bytes::load32(bytes.data() + offset);
    }
    return runtime.memory.u32(address);  // the unmapped error
}

}  // namespace

// Returns the token of the slot that holds the file. A name address that already has an active
// slot gets that slot's token back, and nothing is read again. The match is by address, not by
// text.
u32 Service::submit_44fd80(u32 name_address, u32 flags) {
    const std::string name = exe_string(name_address);
    Runtime::Slot* free_slot = nullptr;
    for (Runtime::Slot& s : runtime->slots) {
        if (s.async.active != 0 && s.name_address == name_address)
            return Runtime::kSlotBase + Runtime::kSlotStride * static_cast<u32>(&s - runtime->slots.data());
        // The loop goes on after the first free slot, because an active slot for the same name may
        // lie further along.
        if (s.async.active == 0 && free_slot == nullptr) free_slot = &s;
    }
    // missing_value does not return, so free_slot is non-null from here on.
    if (free_slot == nullptr)
        missing_value(0x44FD20, "no free async slot (44F920 returns 0: the PC then returns a null slot)");
    RetailAssetStore* store = scene_retail_store(*context);
    if (store == nullptr) missing_value(0x44FD80, "no retail store for " + name);
    const bool compressed = ends_with_sz(name);
    std::string error;
    const std::vector<std::uint8_t>* file = retail_asset_guest_path(*store, name, compressed, error);
    if (file == nullptr) missing_value(0x44F990, "file " + name + " unreadable: " + error);
    const u32 base = next_window_base(*runtime);
    std::vector<std::uint8_t> image;
    if (!race_area_loader_image(*file, compressed, base, flags, image, error)) missing_value(0x44F990, name + ": " + error);
    if (image.size() > std::uint64_t{Runtime::kWindowStride})
        missing_value(0x44F990, name + ": larger than the synthetic window");
    // The data pointer is the last 8 bytes of the image, the trailer: an image of 0x108 bytes
    // gives base + 0x100. It is worked out before the move below gives the image away.
    const u32 data = base + static_cast<u32>(image.size() - 8);
    store_window(*runtime, base, std::move(image));
    // The slot is filled last, so a throw above leaves it free.
    free_slot->async = PcRaceAsyncSlot{1, 4, data, base, 0};
    free_slot->name_address = name_address;
    free_slot->flags = flags;
    free_slot->name = name;
    return Runtime::kSlotBase + Runtime::kSlotStride * static_cast<u32>(free_slot - runtime->slots.data());
}

u32 Service::poll_44f880(u32 token) {
    const Runtime::Slot* s = slot_of(*runtime, token);
    if (s != nullptr && s->async.active != 0)
        return driving::pc_async_slot_finished_44f880(true, s->async.active, static_cast<int>(s->async.state)) ? 1 : 0;
    return driving::pc_async_slot_finished_44f880(false, 0, 0) ? 1 : 0;
}

u32 Service::take_44fc60(u32 token, u32 out_base, u32 out_fifth, u32 out_data) {
    Runtime::Slot* s = slot_of(*runtime, token);
    // An unknown or inactive token returns before any out address is written.
    if (s == nullptr || s->async.active == 0) return 0;
    u32 base = 0, fifth = 0, data = 0;
    const u32 d = race_async_take_44fc60(s->async, out_base != 0 ? &base : nullptr, out_fifth != 0 ? &fifth : nullptr,
                                         out_data != 0 ? &data : nullptr);
    // A caller that does not take the data frees it at once.
    if (d != 0) erase_window(*runtime, trailer_word(*runtime, d));
    if (out_base != 0) runtime->memory.put32(out_base, base);
    if (out_fifth != 0) runtime->memory.put32(out_fifth, fifth);
    if (out_data != 0) runtime->memory.put32(out_data, data);
    *s = Runtime::Slot{};
    return 0;
}

// `pointer` is the address of a guest pointer, not the block itself. The zero written there at the
// end makes a second release return early.
u32 Service::release_440cd0(u32 pointer) {
    const u32 p = runtime->memory.u32(pointer);
    if (p == 0) return 0;
    // Both trailer words are read before the erase, since they lie in the window that goes away.
    const u32 base = trailer_word(*runtime, p);
    const u32 flags = trailer_word(*runtime, p + 4);
    // The comparison holds for flags 2 and 3; 4 shifts to 2 and pushes state 0. The pop after the
    // erase must match this push.
    driving::push_alloc_state_a_440d10(runtime->allocator_states, (flags >> 1) == 1 ? 1 : 0);
    erase_window(*runtime, base);
    driving::pop_alloc_state_a_440d30(runtime->allocator_states);
    runtime->memory.put32(pointer, 0);
    return 0;
}

}  // namespace velora::platform::race_area
