// The lobby's objects of the online services that hold requests: the record
// request's construction, reset and destructors, the record manager's reset
// and board test, the attachment object (its phases, completion poll,
// failure and steps), the client close object with the library client's
// close, the category name hash and the widget record.
//
// A request object never reads through a reference it does not have: a
// missing ghost record, blob, allocation, list element or result object
// fails its phase instead, and a fetched attachment larger than the
// download buffer is refused whole.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

namespace lanrec {
inline constexpr u32 kHolderVtable = 0x627C30, kRequestVtable = 0x627EE0, kRecordRequest = 0x98A708;
inline constexpr u32 kAttachmentVtable = 0x627EFC, kIdResultVtable = 0x627EF4, kCloseVtable = 0x627FCC;
inline constexpr u32 kServiceObject = 0x98A6FC, kClient = 140, kService10 = 156;
inline constexpr u32 kRecordManager = 0x65F0C0, kSlotZeroId = 0x65F0F0;
inline constexpr u32 kGhostLength = 256, kAllocator = 0x753D2C, kUploadName = 0x627FA8, kOperation4Text = 0x627F8C;
inline constexpr u32 kDownload = 0x672E08, kDownloadBytes = 40108;
inline constexpr u32 kClosed = 0x7D68BE, kClosing = 0x7D68BF, kListenerOwner = 0x7D68B0;
inline constexpr u32 kAttachmentCode = 48, kCloseCode = 37, kMostUpdates = 1200;
// Attachment object fields.
inline constexpr u32 kId = 24, kHandle0 = 32, kHandle1 = 36, kHandle2 = 40, kIdResult = 44, kBlobList = 48,
                     kPhase = 52, kUpdates = 56;
// Blob buffer fields.
inline constexpr u32 kBlobLength = 168, kBlobData = 176;

// A request handle released and its field cleared, when it holds one.
template <class S>
void release(Ctx<S>& k, u32 field) {
    const u32 handle = k.r32(field);
    if (handle == 0) return;
    k.template method<0x525f80>(handle);
    k.w32(field, 0);
}
// An owned object deleted through its slot 0, and its field cleared.
template <class S>
void destroy(Ctx<S>& k, u32 field) {
    const u32 object = k.r32(field);
    if (object == 0) return;
    k.virtual_call(object, 0, 1u);
    k.w32(field, 0);
}
// The event record at self + 4 made {0, 0, -1}, then given a status.
template <class S>
void event(Ctx<S>& k, u32 self, u32 status, u32 code) {
    k.template method<0x48f8e0>(self + 4);
    if (status != 0) k.w32(self + 4, status);
    if (code != 0) k.w32(self + 8, code);
}
template <class S>
u32 service_object(Ctx<S>& k) {
    return k.r32(kServiceObject);
}
// The service context of service 10, 0 while there is none.
template <class S>
u32 service10(Ctx<S>& k) {
    const u32 service = service_object(k);
    return service != 0 ? k.r32(service + kService10) : 0;
}
}  // namespace lanrec

// ---- The record request ---------------------------------------------------------------------

// 0x435FF0: every outstanding request ended, the owned record entry
// deleted, the object idle (state 9) with a cleared event record.
template <class S>
u32 F_435ff0(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    k.w8(self + 917, 0);
    k.w8(self + 916, 0);
    k.w8(self + 918, 0);
    k.w32(self + 908, 0);
    k.w32(self + 912, 0);
    for (const u32 at : {36u, 40u, 44u, 24u, 28u, 32u}) release(k, self + at);
    destroy(k, self + 48);
    k.w32(self + 20, 9);
    k.template method<0x48f900>(self);
    return self;
}

// 0x435F70: the record request built idle.
template <class S>
u32 F_435f70(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    k.template method<0x48f910>(self);
    k.w32(self, kRequestVtable);
    for (u32 at = 24; at <= 48; at += 4) k.w32(self + at, 0);
    k.template method<0x435ff0>(self);
    return self;
}

// 0x437E50: the event holder's base destructor.
template <class S>
void F_437e50(Ctx<S>& k, kit::Eax self) {
    k.w32(self, lanrec::kHolderVtable);
}

// 0x435FD0: the deleting destructor; neither handles nor the owned entry
// are released.
template <class S>
u32 F_435fd0(Ctx<S>& k, u32 self, u32 flags) {
    k.template call<0x437e50>(kit::Eax{self});
    if ((flags & 1) != 0) k.external(0x5801A7, self);
    return self;
}

// 0x4370E0: the record request told to submit (state 7); its event record
// set running unless the lobby flag holds it.
template <class S>
void F_4370e0(Ctx<S>& k, kit::Eax request) {
    const u32 flag = k.r8(request + 916);
    k.w32(request + 20, 7);
    k.w32(request + 908, 0);
    if (flag == 0) lanrec::event(k, request, 1, 0);
}

// ---- The record manager ------------------------------------------------------------------------

// 0x4940D0: the record manager emptied and the record request reset: the
// slot count kept as the previous one, the queued operations done, slots 0
// to 14 without value 1 and attachment id.
template <class S>
void F_4940d0(Ctx<S>& k, u32 self) {
    k.template method<0x435ff0>(lanrec::kRecordRequest);
    k.w32(self + 81184, k.r32(self + 81180));
    k.w32(self + 81180, 0);
    k.w32(self + 81188, 0);
    k.w32(self + 121632, 0);
    k.w8(self + 81204, 0);
    for (u32 i = 0; i < 15; ++i) {
        const u32 operation = self + 121332 + 20 * i, slot = self + 64 * i;
        k.w32(operation, 0);
        k.w32(operation + 4, 0);
        k.w8(operation + 8, 1);
        k.w32(slot + 20, 0xFFFFFFFF);
        k.w32(slot + 48, 0);
        k.w32(slot + 52, 0);
    }
}

// 0x493DB0: the boards whose records carry an attachment id, 33 to 116;
// AL over the argument's upper bits.
template <class S>
u32 F_493db0(Ctx<S>&, u32, u32 board) {
    const i32 b = static_cast<i32>(board);
    return (board & 0xFFFFFF00u) | (b > 32 && b < 117 ? 1u : 0u);
}

// ---- The attachment object -----------------------------------------------------------------------

// 0x437580: the phases' requests ended and the object failed (code 48).
template <class S>
void F_437580(Ctx<S>& k, kit::Esi self) {
    using namespace lanrec;
    for (const u32 at : {kHandle1, kHandle0, kHandle2}) release(k, self + at);
    event(k, self, 2, kAttachmentCode);
}

// 0x437380: the requests ended, the result objects deleted, the counter
// cleared, the event record reset; phase and id kept.
template <class S>
kit::Tail F_437380(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    for (const u32 at : {kHandle0, kHandle1, kHandle2}) release(k, self + at);
    destroy(k, self + kIdResult);
    destroy(k, self + kBlobList);
    k.w32(self + kUpdates, 0);
    k.c.ecx = self;
    return k.template jump<0x48f900>();
}

// 0x437320: the attachment object built and reset.
template <class S>
u32 F_437320(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    k.template method<0x48f910>(self);
    k.w32(self, kAttachmentVtable);
    for (const u32 at : {kHandle0, kHandle1, kHandle2, kIdResult, kBlobList}) k.w32(self + at, 0);
    k.template method<0x437380>(self);
    return self;
}

// 0x437880: phase 0 started afresh.
template <class S>
void F_437880(Ctx<S>& k, kit::Eax self) {
    using namespace lanrec;
    k.w32(self + kPhase, 0);
    release(k, self + kHandle0);
    k.w32(self + kUpdates, 0);
    event(k, self, 1, 0);
}

// 0x437930: phase 2 started afresh for the attachment id of the record
// manager's first slot.
template <class S>
void F_437930(Ctx<S>& k, kit::Eax self) {
    using namespace lanrec;
    k.w32(self + kPhase, 2);
    release(k, self + kHandle2);
    k.w32(self + kId, k.r32(kSlotZeroId));
    k.w32(self + kId + 4, k.r32(kSlotZeroId + 4));
    k.w32(self + kUpdates, 0);
    event(k, self, 1, 0);
}

// 0x4377F0: one phase's request polled: AL 1 when its reply came with
// status 0 (the object idle again); a failed reply fails the object, or in
// phase 2 restarts phase 0. The handle is released once the reply is in.
template <class S>
Al F_4377f0(Ctx<S>& k, kit::Eax self, kit::Edi field, u32 target) {
    using namespace lanrec;
    const u32 handle = k.r32(field);
    if (handle == 0) return {0};
    if (k.template method<0x48c360>(handle) != 2) return {0};
    const u8 ok = static_cast<u8>(k.template method<0x52c030>(service10(k), handle, target) & 0xFF);
    if (ok != 0) {
        event(k, self, 0, 0);
    } else if (k.r32(self + kPhase) == 2) {
        k.template call<0x437880>(kit::Eax{self});
    } else {
        k.template call<0x437580>(kit::Esi{self});
    }
    release(k, field);
    return {ok};
}

// 0x4375D0: phase 0's upload: the current ghost record as one blob under
// the upload name. Without a ghost record, a blob or its storage the phase
// fails before anything is read.
template <class S>
void F_4375d0(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    const u32 ghost = k.external(0x465F30);
    u32 blob = k.external(0x5231D0, 184u);
    if (blob != 0) k.template method<0x52c1b0>(blob, 0u);
    const u32 context = service10(k);
    auto fail = [&] {
        k.template call<0x437580>(kit::Esi{self});
        if (blob != 0) k.virtual_call(blob, 0, 1u);
    };
    if (ghost == 0 || blob == 0 || context == 0) return fail();
    const u32 n = k.r32(ghost + kGhostLength);
    const u32 data = k.indirect(k.r32(kAllocator), false, n);
    if (data == 0) return fail();
    k.template method<0x52c290>(blob, data, n);
    k.copy(k.r32(blob + kBlobData), ghost, n);
    const u32 handle = k.template method<0x52bd00>(context, 0u, kUploadName, blob, 0u, 0u);
    k.w32(self + kHandle0, handle);
    if (handle == 0) k.template call<0x437580>(kit::Esi{self});
    k.virtual_call(blob, 0, 1u);
}

// 0x4376A0: phase 1's fetch of the attachment with the object's id.
template <class S>
void F_4376a0(Ctx<S>& k, kit::Esi self) {
    using namespace lanrec;
    const u32 context = service10(k);
    const u32 handle =
        context != 0 ? k.template method<0x52bf60>(context, 0u, k.r32(self + kId), k.r32(self + kId + 4)) : 0;
    k.w32(self + kHandle1, handle);
}

// 0x4379B0: element i of a library array; an index past the count is
// logged and refused.
template <class S>
u32 F_4379b0(Ctx<S>& k, kit::Edi array, kit::Esi index) {
    element_assert(k, index < k.r32(array + 8), {0x627D88, 0x627F08, 104, 0x627E10, 0x627D5C});
    return k.r32(array) + 4 * index;
}

// 0x4376C0: phase 1 finished: the first fetched blob copied to the download
// buffer, the list emptied. An empty list, a missing first blob or one
// larger than the buffer fails the phase with nothing copied.
template <class S>
void F_4376c0(Ctx<S>& k, kit::Ebx self) {
    using namespace lanrec;
    const u32 list = k.r32(self + kBlobList);
    const u8 ok = static_cast<u8>(k.template call_pops<0x4377f0>(kit::Eax{self}, kit::Edi{self + kHandle1}, list));
    if (ok == 0) return;
    if (list == 0 || k.r32(list + 12) == 0) {
        k.template call<0x437580>(kit::Esi{self});
        return;
    }
    const u32 blob = k.r32(k.template call<0x4379b0>(kit::Edi{list + 4}, kit::Esi{0}));
    auto empty = [&] {
        k.c.ecx = list + 4;
        k.template call_pops<0x437a00>(k.r32(list + 4), k.r32(list + 12));
        k.template call<0x523200>(k.r32(list + 4));
        k.w32(list + 4, 0);
        k.w32(list + 12, 0);
        k.w32(list + 8, 0);
    };
    if (blob == 0 || k.r32(blob + kBlobLength) > kDownloadBytes) {
        empty();
        k.template call<0x437580>(kit::Esi{self});
        return;
    }
    k.w32(blob + 4, k.r32(blob + 4) + 1);
    const u32 n = k.r32(blob + kBlobLength);
    const u32 block = k.external(0x580C33, n);
    k.copy(block, k.r32(blob + kBlobData), n);
    k.copy(kDownload, block, n);
    k.external(0x5801A7, block);
    empty();
    const u32 count = k.r32(blob + 4);
    k.w32(blob + 4, count - 1);
    if (count == 1) k.virtual_call(blob, 0, 1u);
}

// 0x4377C0: phase 2's operation 4 on the object's id; a request not sent
// fails the object.
template <class S>
u32 F_4377c0(Ctx<S>& k, kit::Eax self) {
    using namespace lanrec;
    const u32 context = service10(k);
    const u32 handle =
        context != 0 ? k.template method<0x52be90>(context, 0u, k.r32(self + kId), k.r32(self + kId + 4)) : 0;
    k.w32(self + kHandle2, handle);
    if (handle == 0) k.template call<0x437580>(kit::Esi{self});
    return handle;
}

// 0x4373E0: one update while running: the library pumped, the current
// phase's request started or polled once it is ready and service 10 has a
// context, and the object failed after 1,200 updates (signed).
template <class S>
void F_4373e0(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    if (k.r32(self + 4) != 1) return;
    const u32 service = service_object(k);
    const u32 client = service != 0 ? k.r32(service + kClient) : 0;
    const u32 state = client != 0 ? k.template method<0x526d10>(client, kit::Eax{service}) : 0;
    if (state == 2) {
        if (k.r32(service + kService10) == 0) k.w32(service + kService10, k.template method<0x5268e0>(client));
        if (k.r32(service + kService10) != 0) {
            if (k.r32(self + kPhase) == 0) {
                if (k.r32(self + kIdResult) == 0) {
                    const u32 block = k.external(0x5231D0, 16u);
                    if (block != 0) {
                        k.template method<0x5272b0>(block);
                        k.w32(block, kIdResultVtable);
                    }
                    k.w32(self + kIdResult, block);
                }
                if (k.r32(self + kHandle0) == 0) k.template call_pops<0x4375d0>(self);
                const u32 result = k.r32(self + kIdResult);
                if ((k.template call_pops<0x4377f0>(kit::Eax{self}, kit::Edi{self + kHandle0}, result) & 0xFF) != 0) {
                    if (result == 0) {
                        k.template call<0x437580>(kit::Esi{self});
                    } else {
                        k.w32(self + kId, k.r32(result + 8));
                        k.w32(self + kId + 4, k.r32(result + 12));
                        k.template call<0x4370e0>(kit::Eax{kRecordRequest});
                    }
                }
            }
            if (k.r32(self + kPhase) == 1) {
                if (k.r32(self + kBlobList) == 0) {
                    const u32 block = k.external(0x5231D0, 16u);
                    if (block != 0) k.template call<0x437260>(kit::Esi{block});
                    k.w32(self + kBlobList, block);
                }
                if (k.r32(self + kHandle1) == 0) k.template call<0x4376a0>(kit::Esi{self});
                k.template call<0x4376c0>(kit::Ebx{self});
            }
            if (k.r32(self + kPhase) == 2) {
                if (k.r32(self + kHandle2) == 0) k.template call<0x4377c0>(kit::Eax{self});
                if ((k.template call_pops<0x4377f0>(kit::Eax{self}, kit::Edi{self + kHandle2}, 0u) & 0xFF) != 0) {
                    k.template call<0x431bf0>(kOperation4Text);
                    k.template call<0x437880>(kit::Eax{self});
                }
            }
        }
    }
    if (static_cast<i32>(k.r32(self + kUpdates)) > static_cast<i32>(kMostUpdates))
        k.template call<0x437580>(kit::Esi{self});
    k.w32(self + kUpdates, k.r32(self + kUpdates) + 1);
}

// ---- The client close object -------------------------------------------------------------------

// 0x437E60: the client close object built.
template <class S>
u32 F_437e60(Ctx<S>& k, kit::Esi self) {
    k.template method<0x48f910>(static_cast<u32>(self));
    k.w32(self, lanrec::kCloseVtable);
    return self;
}

// 0x437E70: the event record reset and +24 cleared.
template <class S>
u32 F_437e70(Ctx<S>& k, u32 self) {
    const u32 eax = k.template method<0x48f900>(self);
    k.w32(self + 24, 0);
    return eax;
}

namespace lanrec {
// The start's failure: no network service object ready to close.
template <class S>
void close_refused(Ctx<S>& k, u32 self) {
    k.w8(self + 20, 0);
    k.w8(kClosed, 0);
    k.w8(kClosing, 0);
    event(k, self, 2, kCloseCode);
}
}  // namespace lanrec

// 0x437EF0: the close started when the network service object is ready,
// else refused (code 37).
template <class S>
void F_437ef0(Ctx<S>& k, kit::Eax self) {
    using namespace lanrec;
    k.w8(self + 20, 0);
    k.w8(self + 21, 0);
    const u32 service = service_object(k);
    if (service != 0 && k.r32(service + 8) != 0) {
        k.w32(self + 24, 0);
        event(k, self, 1, 0);
    } else {
        close_refused(k, self);
    }
}

// 0x437F50: the listeners of the object at 0x7D68B0 reset, then the start.
template <class S>
void F_437f50(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    const u32 owner = k.r32(kListenerOwner);
    k.w8(kClosing, 1);
    if (owner != 0) k.template method<0x453c40>(owner);
    k.template call<0x437ef0>(kit::Eax{self});
}

// 0x437E90: the close run once while running: the library client closed
// and forgotten, the session told. Without the service object or its
// client the close fails as a start does.
template <class S>
kit::Tail F_437e90(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    const u32 status = k.r32(self + 4);
    if (status != 1) return k.done(status);
    const u32 done = k.r8(self + 20);
    if (done != 0) return k.done(done);
    const u32 service = service_object(k);
    const u32 client = service != 0 ? k.r32(service + kClient) : 0;
    if (client == 0) {
        close_refused(k, self);
        return k.done(k.r32(self + 4));
    }
    k.template method<0x526c20>(client, kit::Eax{service});
    k.w32(service + kClient, 0);
    k.w32(self + 24, 0);
    k.w8(self + 20, 1);
    k.w8(kClosed, 1);
    k.c.ecx = self + 4;
    return k.template jump<0x48f8e0>();
}

// 0x526C20: the library client closed: its connection taken down and
// released, its call channel deleted, its service contexts freed.
template <class S>
void F_526c20(Ctx<S>& k, u32 self) {
    const u32 connection = k.r32(self + 44);
    if (connection != 0) {
        k.virtual_call(connection, 6);
        k.template method<0x55abe0>(connection, self);
        const u32 count = k.r32(connection + 4);
        k.w32(connection + 4, count - 1);
        if (count == 1 && k.r32(self + 44) != 0) k.virtual_call(connection, 0, 1u);
        k.w32(self + 44, 0);
    }
    lanrec::destroy(k, self + 4);
    for (const u32 at : {8u, 20u, 24u, 32u, 28u, 36u}) {
        const u32 block = k.r32(self + at);
        if (block == 0) continue;
        k.template call<0x523200>(block);
        k.w32(self + at, 0);
    }
    k.w32(self + 40, 0);
}

// ---- The category name hash and the widget record -------------------------------------------------

// 0x4F1260: the category name's hash: h * 131 plus each byte upper-cased as
// the C runtime does it, the bytes taken signed.
template <class S>
u32 F_4f1260(Ctx<S>& k, kit::Eax name) {
    u32 h = 0;
    for (u32 at = name;; ++at) {
        const u32 c = k.r8(at);
        if (c == 0) break;
        const u32 upper = k.external(0x5822D2, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(c))));
        h = h * 131 + static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(upper & 0xFF)));
    }
    return h;
}

namespace lanrec {
template <class S>
void widget_cleared(Ctx<S>& k, u32 self) {
    for (u32 at = 0; at < 24; at += 4) k.w32(self + at, 0);
    k.w32(self + 40, 0);
    k.w32(self + 44, 0xFF8F268F);
    k.w32(self + 52, 0);
    k.w8(self + 36, 0);
    k.w32(self + 56, 0);
}
}  // namespace lanrec

// 0x51BF10: the widget record's destructor: cleared as built; answers 0.
template <class S>
u32 F_51bf10(Ctx<S>& k, u32 self) {
    lanrec::widget_cleared(k, self);
    return 0;
}

// 0x51C000: the widget record cleared.
template <class S>
u32 F_51c000(Ctx<S>& k, u32 self) {
    lanrec::widget_cleared(k, self);
    return self;
}

}  // namespace vlrx86::body
