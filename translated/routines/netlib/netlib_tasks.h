// The network library's one-shot tasks with a time-out: the task, its
// worker that owns the thread, and the lookup task's slots the image
// places (its work and its deleting destructor). One body per game routine,
// instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_startup.h"

namespace vlrx86::body {

inline constexpr u32 kTaskBaseVtable = 0x60A5FC, kTaskVtable = 0x5ECE90;
inline constexpr u32 kThreadStart = 0x565BF0;
inline constexpr u32 kInvalidRecord = 0x534A20;
// Task fields.
inline constexpr u32 kTaskTimer = 8, kTaskState = 24, kTaskWorker = 28, kTaskTimeOut = 32, kTaskResults = 36,
                     kTaskResultCount = 52;
// Worker fields.
inline constexpr u32 kWorkerOwner = 0, kWorkerBuffer = 4, kWorkerOwnerAgain = 8, kWorkerSelf = 12,
                     kWorkerHandle = 16, kWorkerBusy = 20;

// 0x565B90: the base part.
template <class S>
u32 F_565b90(Ctx<S>& k, u32 self) {
    k.w32(self, kTaskBaseVtable);
    k.w8(self + 4, 0);
    return self;
}

// 0x565C10: a worker whose thread is made suspended, entered at the
// thread start with the worker's parameter block.
template <class S>
u32 F_565c10(Ctx<S>& k, u32 self, u32 owner, u32 unused, u32 stack_size) {
    k.w32(self + kWorkerBuffer, 0);
    k.w32(self + kWorkerOwnerAgain, 0);
    k.w32(self + kWorkerOwner, owner);
    k.w32(self + kWorkerOwnerAgain, owner);
    k.w8(self + kWorkerBusy, 0);
    k.w32(self + kWorkerSelf, self);
    k.template call<0x566730>(kThreadStart, self + kWorkerBuffer, self + kWorkerHandle, unused, stack_size, 0u);
    return self;
}

// 0x534290: an idle task with four invalid results and its worker.
template <class S>
u32 F_534290(Ctx<S>& k, u32 self) {
    Locals frame(k.c, 12);
    k.seh_link(frame.base, 0x593243);
    k.template method<0x565b90>(self);
    k.w32(self, kTaskVtable);
    k.template method<0x565b80>(self + kTaskTimer);
    k.w32(self + kTaskTimeOut, 0);
    for (u32 i = 0; i < 4; ++i) {
        k.c.ecx = self + kTaskResults + 4 * i;
        k.external(kInvalidRecord);
    }
    k.w32(self + kTaskResultCount, 0);
    k.template method<0x565b20>(self + kTaskTimer);
    const u32 block = k.external(kAllocEntry, 24u);
    if (block != 0) k.w32(self + kTaskWorker, k.template method<0x565c10>(block, self, 0u, 0u));
    k.seh_unlink(frame.base);
    return self;
}

// 0x565C50: hands a copy of the data to the worker's thread and resumes it;
// refused without an owner or while the last work runs. The copy posted
// before is the worker's alone once its work has returned, so it goes back
// to the heap here rather than being dropped.
template <class S>
Al F_565c50(Ctx<S>& k, u32 self, u32 data, u32 length) {
    if (k.r32(self + kWorkerOwner) == 0 || k.r8(self + kWorkerBusy) != 0) return {0};
    const u32 old = k.r32(self + kWorkerBuffer);
    if (old != 0) k.template call<0x523200>(old);
    if (data == 0) {
        k.w32(self + kWorkerBuffer, 0);
    } else {
        const u32 block = k.external(kAllocEntry, length);
        if (block == 0 && length != 0) allocation_failed(k);
        k.w32(self + kWorkerBuffer, block);
        for (u32 i = 0; i < length; ++i) k.w8(block + i, k.r8(data + i));
    }
    k.w8(self + kWorkerBusy, 1);
    k.template method<0x565bc0>(k.r32(self + kWorkerOwner));
    return {static_cast<u8>(k.template call<0x566760>(k.r32(self + kWorkerHandle), self + kWorkerBuffer, 12u))};
}

// 0x534360: posts the name with its zero under the time-out; a running task
// only takes the new time-out. A task whose worker block was refused has no
// worker to post to, so the start is refused like a refused post.
template <class S>
Al F_534360(Ctx<S>& k, u32 self, u32 name, float time_out) {
    k.wf(self + kTaskTimeOut, time_out);
    if (k.r32(self + kTaskState) == 1) return {0};
    k.w32(self + kTaskState, 1);
    k.template method<0x565af0>(self + kTaskTimer);
    u32 length = 0;
    while (k.r8(name + length) != 0) ++length;
    const u32 worker = k.r32(self + kTaskWorker);
    const u8 posted = worker != 0 ? static_cast<u8>(k.template method<0x565c50>(worker, name, length + 1)) : u8{0};
    if (posted == 0) k.w32(self + kTaskState, 2);
    return {posted};
}

// 0x5341D0: a running task past its time-out (strictly, and not unordered)
// is reported once and fails.
template <class S>
u32 F_5341d0(Ctx<S>& k, u32 self) {
    if (k.r32(self + kTaskState) != 1) return k.r32(self + kTaskState);
    k.c.ecx = self + kTaskTimer;
    const double elapsed = k.template call_st0<0x565b50>();
    if (elapsed > static_cast<double>(k.rf(self + kTaskTimeOut))) {
        Locals record(k.c, 16);
        k.template method<0x523e40>(record.base, 0x5ECE9Cu, 0x5ECEB8u, 57u, 0x5EA6B8u);
        k.template call<0x523fb0>(record.base, 0x5EBB20u, 0x5ECF04u);
        k.w32(self + kTaskState, 2);
    }
    return k.r32(self + kTaskState);
}

// 0x534230: the result count.
template <class S>
u32 F_534230(Ctx<S>& k, u32 self) {
    return k.r32(self + kTaskResultCount);
}

// 0x534240: result `index` into the output record.
template <class S>
u32 F_534240(Ctx<S>& k, u32 self, u32 out, u32 index) {
    k.w32(out, k.r32(self + kTaskResults + 4 * index));
    return out;
}

// ---- The lookup task's slots -------------------------------------------------

// The longest name a lookup reads, its zero apart.
inline constexpr u32 kLookupNameLimit = 255;

// A dotted IPv4 literal (four decimal parts of 0 to 255, one to three digits
// each, nothing else) as the address word in network order.
inline bool dotted_literal(const u8* text, u32 length, u32& word) {
    u32 part = 0, digits = 0, parts = 0;
    word = 0;
    for (u32 i = 0; i <= length; ++i) {
        const u8 c = i < length ? text[i] : '.';
        if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
            part = part * 10 + (c - '0');
            continue;
        }
        if (c != '.' || digits == 0 || part > 255 || parts == 4) return false;
        word |= part << (8 * parts++);
        part = 0;
        digits = 0;
    }
    return parts == 4;
}

// Slot 1 (the lookup work): no resolver is asked. A name that is an IPv4
// literal gives its one address and state 0; any other name, or one with no
// zero within the limit, no result and state 2.
template <class S>
u32 lookup_work(Ctx<S>& k, u32 self, u32 name) {
    u8 text[kLookupNameLimit];
    u32 length = 0;
    bool ended = false;
    if (name != 0) {
        for (; length <= kLookupNameLimit; ++length) {
            const u8 c = k.r8(name + length);
            if (c == 0) {
                ended = true;
                break;
            }
            if (length == kLookupNameLimit) break;
            text[length] = c;
        }
    }
    u32 word = 0;
    if (ended && dotted_literal(text, length, word)) {
        k.w32(self + kTaskResults, word);
        k.w32(self + kTaskResultCount, 1);
        k.w32(self + kTaskState, 0);
        return 1;
    }
    k.w32(self + kTaskResultCount, 0);
    k.w32(self + kTaskState, 2);
    return 0;
}

// Slot 0: the posted copy and the worker go back to the heap, then on bit 0
// the task.
template <class S>
u32 task_deleting(Ctx<S>& k, u32 self, u32 flags) {
    const u32 worker = k.r32(self + kTaskWorker);
    if (worker != 0) {
        k.template call<0x523200>(k.r32(worker + kWorkerBuffer));
        k.template call<0x523200>(worker);
        k.w32(self + kTaskWorker, 0);
    }
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

}  // namespace vlrx86::body
