// What the network library's start-up reaches first: its timer over the
// performance counter, the hash map constructor family, the pointer list,
// the key table, the socket object with its Winsock wrappers and port
// search, and the thread wrappers. One body per game routine, instantiated
// by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_maps.h"

namespace vlrx86::body {

// Import words of the game's table that these routines call through.
inline constexpr u32 kCounterImport = 0x5960FC, kSleepImport = 0x596100, kFrequencyImport = 0x596104,
                     kResumeImport = 0x596124, kThreadImport = 0x596128;
inline constexpr u32 kSwapImport = 0x59620C, kSocketImport = 0x596208, kBindImport = 0x596210,
                     kIoctlImport = 0x596214, kCloseImport = 0x596218, kSetOptionImport = 0x596244;
inline constexpr u32 kSocketVtable = 0x60A2F8;
inline constexpr u32 kNoSocket = 0xFFFFFFFF;

// ---- Library timer ------------------------------------------------------------

// 0x534A90: the performance counter, through its import.
template <class S>
u64 F_534a90(Ctx<S>& k) {
    Locals count(k.c, 8);
    k.indirect(k.r32(kCounterImport), true, count.base);
    return u64{k.r32(count.base)} | u64{k.r32(count.base + 4)} << 32;
}

// 0x534AB0: seconds between two counts, divided in single precision; an
// older second count gives a negative time.
template <class S>
float F_534ab0(Ctx<S>& k, u64 first, u64 second) {
    Locals frequency(k.c, 8);
    k.indirect(k.r32(kFrequencyImport), true, frequency.base);
    const i64 ticks = static_cast<i64>(u64{k.r32(frequency.base)} | u64{k.r32(frequency.base + 4)} << 32);
    k.fld(static_cast<double>(static_cast<i64>(second - first)));
    k.fdiv(static_cast<double>(ticks));
    return static_cast<float>(k.fpop());
}

// 0x534AF0: the one-word system call the shutdown's drain waits with; EAX
// and EDX come back as it leaves them.
template <class S>
u32 F_534af0(Ctx<S>& k, u32 value) {
    return k.indirect(k.r32(kSleepImport), true, value);
}

template <class S>
void timer_clear(Ctx<S>& k, u32 self) {
    for (u32 i = 0; i < 16; i += 4) k.w32(self + i, 0);
}

// 0x565B80: a timer not started.
template <class S>
u32 F_565b80(Ctx<S>& k, u32 self) {
    timer_clear(k, self);
    return self;
}

// 0x565B20: back to not started.
template <class S>
u32 F_565b20(Ctx<S>& k, u32 self) {
    timer_clear(k, self);
    return 0;
}

// 0x565AF0: the start count is now.
template <class S>
u32 F_565af0(Ctx<S>& k, u32 self) {
    const u32 low = k.template call<0x534a90>();
    k.w32(self, low);
    k.w32(self + 4, k.c.edx);
    return low;
}

// 0x565B50: seconds since the start; a timer not started (a start count of
// 0) answers the image's constant without reading the counter.
template <class S>
float F_565b50(Ctx<S>& k, u32 self) {
    const u32 low = k.r32(self), high = k.r32(self + 4);
    if (low == 0 && high == 0) return k.rf(kLoadFloor);
    const u32 now = k.template call<0x534a90>();
    const u64 now64 = u64{now} | u64{k.c.edx} << 32;
    return static_cast<float>(k.template call_st0<0x534ab0>(u64{low} | u64{high} << 32, now64));
}

// 0x565B30: seconds from the start count to the second count.
template <class S>
float F_565b30(Ctx<S>& k, u32 self) {
    const u64 first = u64{k.r32(self)} | u64{k.r32(self + 4)} << 32;
    const u64 second = u64{k.r32(self + 8)} | u64{k.r32(self + 12)} << 32;
    return static_cast<float>(k.template call_st0<0x534ab0>(first, second));
}

// ---- Pointer list --------------------------------------------------------------

// 0x534080: an empty list.
template <class S>
u32 F_534080(Ctx<S>& k, u32 self) {
    for (u32 i = 0; i < 12; i += 4) k.w32(self + i, 0);
    return self;
}

// 0x534090: appends a word, doubling the storage when full.
template <class S>
u32 F_534090(Ctx<S>& k, u32 self, u32 value) {
    const u32 count = k.r32(self + 8);
    if (count == k.r32(self + 4)) k.template method<0x567c10>(self, 1u);
    k.w32(k.r32(self) + 4 * count, value);
    k.w32(self + 8, count + 1);
    return value;
}

// 0x533F00: element address; an index past the count is reported and
// refused.
template <class S>
u32 F_533f00(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA364, 0x5ECE18, 80, 0x627E10, 0x5EA3E8});
    return k.r32(self) + 4 * index;
}

// 0x5340C0: removes every element equal to the value, closing each gap;
// below a quarter full the storage halves.
inline constexpr u32 kMemmove = 0x580340;
inline constexpr u32 kReallocEntry = 0x523210;
template <class S>
u32 F_5340c0(Ctx<S>& k, u32 self, u32 value) {
    u32 count = k.r32(self + 8);
    if (count == 0) return 0;
    for (u32 i = 0; i < count;) {
        const u32 data = k.r32(self);
        if (k.r32(data + 4 * i) != value) {
            ++i;
            continue;
        }
        k.external(kMemmove, data + 4 * i, data + 4 * (i + 1), 4 * (count - i - 1));
        --count;
        k.w32(self + 8, count);
        const u32 capacity = k.r32(self + 4);
        if (count * 4 < capacity) {
            const u32 kept = capacity - capacity / 2;
            k.w32(self + 4, kept);
            const u32 moved = k.external(kReallocEntry, data, kept * 4);
            if (moved == 0 && kept != 0) allocation_failed(k);
            k.w32(self, moved);
        }
    }
    return count;
}

// ---- Key table ----------------------------------------------------------------

// 0x567AE0: the entry of a 4-byte key: hashed bytewise by 31, compared as a
// word.
template <class S>
u32 F_567ae0(Ctx<S>& k, u32 self, u32 key) {
    if (k.r32(self + kMapCount) == 0) return 0;
    u32 h = 0;
    for (u32 i = 0; i < 4; ++i) h = h * 31 + k.r8(key + i);
    const u32 word = k.r32(key);
    const u32 bucket = h & (k.r32(self + kMapBuckets) - 1);
    u32 steps = 0;
    for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * bucket); node != 0; node = k.r32(node + 8)) {
        kit::walk_step(k, steps, kit::kMostLinks);
        if (k.r32(node + 4) == word) return node;
    }
    return 0;
}

// 0x52EF80 (and 0x52EFE0): the registered object's slot 1, or a report and 0.
template <class S>
u32 F_52ef80(Ctx<S>& k, u32 self, u32) {
    const u32 entry = k.template method<0x567ae0>(self + 4, k.entry_esp + 4);
    if (entry != 0) return k.virtual_call(k.r32(entry), 1);
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, 0x5EC294u, 0x5EC378u, 54u, 0x5EA6B8u);
    k.template call<0x523fb0>(record.base, 0x5EC338u, 0x5EC3DCu);
    return 0;
}

// ---- Socket object ------------------------------------------------------------

// 0x534580: an IPv4 datagram socket, broadcast on when asked. A socket whose
// broadcast option is refused is closed, not left open with no holder.
template <class S>
u32 F_534580(Ctx<S>& k, u8 broadcast) {
    const u32 handle = k.indirect(k.r32(kSocketImport), true, 2u, 2u, 17u);
    if (broadcast == 0) return handle;
    const u32 flag = k.entry_esp + 4;
    k.w8(flag, 1);
    if (k.indirect(k.r32(kSetOptionImport), true, handle, 0xFFFFu, 0x20u, flag, 1u) == 0) return handle;
    if (handle != kNoSocket) k.indirect(k.r32(kCloseImport), true, handle);
    return kNoSocket;
}

// 0x5345C0: binds the handle to the record's address and the port; a failed
// bind closes the socket.
template <class S>
u32 F_5345c0(Ctx<S>& k, u32 handle_at, u32 address, u32 port) {
    const u32 cookie = k.guard_load();
    Locals socket_address(k.c, 16);
    u32 result = 0xFFFFFFF6;
    const u32 handle = k.r32(handle_at);
    if (handle != kNoSocket) {
        const u32 sa = socket_address.base;
        k.fill(sa, 0, 16);
        k.w16(sa, 2);
        k.w32(sa + 4, k.r32(address));
        k.w16(sa + 2, k.indirect(k.r32(kSwapImport), true, port & 0xFFFF));
        result = 1;
        if (k.indirect(k.r32(kBindImport), true, handle, sa, 16u) == kNoSocket) {
            k.indirect(k.r32(kCloseImport), true, handle);
            k.w32(handle_at, kNoSocket);
            result = kNoSocket;
        }
    }
    k.guard_check(cookie);
    return result;
}

// 0x5667B0: closes an open handle and marks it closed.
template <class S>
Al F_5667b0(Ctx<S>& k, u32 handle_at) {
    const u32 handle = k.r32(handle_at);
    if (handle == kNoSocket) return {1};
    const u32 r = k.indirect(k.r32(kCloseImport), true, handle);
    k.w32(handle_at, kNoSocket);
    return {static_cast<u8>(r == 0)};
}

// 0x5667E0: blocking mode through FIONBIO; a closed handle makes no call.
template <class S>
Al F_5667e0(Ctx<S>& k, u32 handle_at, u8 blocking) {
    const u32 handle = k.r32(handle_at);
    if (handle == kNoSocket) return {0};
    Locals mode(k.c, 4);
    k.w32(mode.base, blocking == 0 ? 1 : 0);
    return {static_cast<u8>(k.indirect(k.r32(kIoctlImport), true, handle, 0x8004667Eu, mode.base) == 0)};
}

// 0x5653F0: a closed socket object.
template <class S>
u32 F_5653f0(Ctx<S>& k, u32 self) {
    k.w32(self, kSocketVtable);
    k.w32(self + 4, kNoSocket);
    return self;
}

// 0x565400: a new socket, made non-blocking through slot 7. Opening an open
// object reports it and replaces the handle, as the game does.
template <class S>
Al F_565400(Ctx<S>& k, u32 self, u8 broadcast) {
    lib_assert(k, k.r32(self + 4) == kNoSocket, {0x60A318, 0x60A330, 30, 0x627E10, 0x60A360});
    const u32 handle = k.template call<0x534580>(u32{broadcast});
    k.w32(self + 4, handle);
    if (handle == kNoSocket) return {0};
    return {static_cast<u8>((k.virtual_call(self, 7, 0u) & 0xFF) != 0)};
}

// 0x565590: close.
template <class S>
Al F_565590(Ctx<S>& k, u32 self) {
    return {static_cast<u8>(k.template call<0x5667b0>(self + 4))};
}

// 0x5655A0: set blocking (0: non-blocking).
template <class S>
Al F_5655a0(Ctx<S>& k, u32 self, u8 blocking) {
    return {static_cast<u8>(k.template call<0x5667e0>(self + 4, u32{blocking}))};
}

// 0x5655C0: destroy: the class's vtable again, then close.
template <class S>
void F_5655c0(Ctx<S>& k, u32 self) {
    k.w32(self, kSocketVtable);
    k.template call<0x5667b0>(self + 4);
}

// 0x5655E0: binds to the any address and the port: 1, -1 when the bind
// failed, -10 with no socket open.
inline constexpr u32 kAddressFromParts = 0x524EC0, kSelf = 0x570AC0;
template <class S>
u32 F_5655e0(Ctx<S>& k, u32 self, u32 port) {
    Locals frame(k.c, 12 + 4 + 8);
    const u32 record = frame.base, any = frame.base + 12, address = frame.base + 16;
    k.seh_link(record, 0x594070);
    k.template call<0x524da0>(any);
    k.c.ecx = address;
    k.external_pops(kAddressFromParts, any, port);
    k.template method<0x524cf0>(any);
    const u32 bound_port = k.template method<0x524f30>(address) & 0xFFFF;
    k.c.ecx = address;
    const u32 inner = k.external(kSelf);
    k.c.ecx = inner;
    const u32 ip = k.external(kSelf);
    const u32 result = k.template call<0x5345c0>(self + 4, ip, bound_port);
    k.template method<0x524cf0>(address);
    k.seh_unlink(record);
    return result;
}

// 0x52FB40: the first port from `first` on that binds, of 101; the search's
// own socket is closed again, so the caller binds the port with its own.
// AX 0 when none binds.
template <class S>
u32 F_52fb40(Ctx<S>& k, u32 first) {
    Locals frame(k.c, 12 + 8);
    const u32 record = frame.base, socket = frame.base + 12;
    k.seh_link(record, 0x592C58);
    k.template method<0x5653f0>(socket);
    u32 tries = 100, port = first;
    k.template method<0x565400>(socket, 1u);
    k.template method<0x5655a0>(socket, 0u);
    bool bound = k.template method<0x5655e0>(socket, port) == 1;
    while (!bound && tries != 0) {
        --tries;
        k.template method<0x565590>(socket);
        k.template method<0x565400>(socket, 1u);
        k.template method<0x5655a0>(socket, 0u);
        ++port;
        bound = k.template method<0x5655e0>(socket, port) == 1;
    }
    k.template method<0x565590>(socket);
    k.template method<0x5655c0>(socket);
    k.seh_unlink(record);
    return bound ? (port & 0xFFFF) : 0;
}

// ---- The socket object's slots the image places --------------------------------

inline constexpr u32 kSendToImport = 0x5961FC, kRecvFromImport = 0x596200, kNetToHostImport = 0x596204,
                     kLastErrorImport = 0x596240;
inline constexpr u32 kWouldBlock = 10035;

// Slot 0: destroy, then on bit 0 the object's 8 bytes go back to the heap.
template <class S>
u32 socket_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x5655c0>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// Slot 4: a datagram to the record's address and port; the count sent or
// -1, and -10 with no socket open.
template <class S>
u32 socket_send(Ctx<S>& k, u32 self, u32 to, u32 buffer, u32 length) {
    const u32 handle = k.r32(self + 4);
    if (handle == kNoSocket) return 0xFFFFFFF6;
    Locals socket_address(k.c, 16);
    const u32 sa = socket_address.base;
    k.fill(sa, 0, 16);
    k.w16(sa, 2);
    k.w16(sa + 2, k.indirect(k.r32(kSwapImport), true, k.r16(to + 4)));
    k.w32(sa + 4, k.r32(to));
    const u32 sent = k.indirect(k.r32(kSendToImport), true, handle, buffer, length, 0u, sa, 16u);
    return sent == kNoSocket ? kNoSocket : sent;
}

// Slot 5: a waiting datagram with its sender's address and port stored in
// the record; -2 when nothing waits, -1 on another error, -10 with no
// socket open.
template <class S>
u32 socket_receive(Ctx<S>& k, u32 self, u32 from, u32 buffer, u32 capacity) {
    const u32 handle = k.r32(self + 4);
    if (handle == kNoSocket) return 0xFFFFFFF6;
    Locals locals(k.c, 20);
    const u32 sa = locals.base, length = locals.base + 16;
    k.fill(sa, 0, 16);
    k.w32(length, 16);
    const u32 got = k.indirect(k.r32(kRecvFromImport), true, handle, buffer, capacity, 0u, sa, length);
    if (got == kNoSocket) return k.indirect(k.r32(kLastErrorImport), true) == kWouldBlock ? 0xFFFFFFFE : kNoSocket;
    k.w32(from, k.r32(sa + 4));
    k.w16(from + 4, k.indirect(k.r32(kNetToHostImport), true, k.r16(sa + 2)));
    return got;
}

// ---- Thread wrappers ----------------------------------------------------------

// 0x566730: a thread created suspended; AL 1 with a handle.
template <class S>
Al F_566730(Ctx<S>& k, u32 start, u32 parameter, u32 handle_at, u32, u32 stack_size) {
    const u32 handle = k.indirect(k.r32(kThreadImport), true, 0u, stack_size, start, parameter, 4u, 0u);
    k.w32(handle_at, handle);
    return {static_cast<u8>(handle != 0)};
}

// 0x566760: resume; AL 1 unless the call answers -1.
template <class S>
Al F_566760(Ctx<S>& k, u32 handle) {
    return {static_cast<u8>(k.indirect(k.r32(kResumeImport), true, handle) != 0xFFFFFFFF)};
}

// 0x565BF0: a worker thread's start: the task's slot 1 with the posted
// buffer, then the worker no longer busy.
template <class S>
u32 F_565bf0(Ctx<S>& k, u32 block) {
    const u32 result = k.virtual_call(k.r32(block + 4), 1, k.r32(block));
    k.w8(k.r32(block + 8) + 20, 0);
    return result;
}

// 0x565BC0: clears the byte +4 of the object; registers unchanged.
template <class S>
void F_565bc0(Ctx<S>& k, u32 self) {
    k.w8(self + 4, 0);
}

}  // namespace vlrx86::body
