// The record request's work on the online record service: the start steps
// of its states, the completions that copy a page of records into the
// record manager, the per-tick update with its time-outs, the service
// context of the record service, and the routines that move work from the
// record manager into the record request.
//
// A page is trusted for no more than it can hold: at most 16 entries are
// copied, each name within its slot, and never a slot past those that fit
// before the record manager's counters. The list of ids holds at most 100.
#pragma once

#include <algorithm>

#include "bridge/translation_kit.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_lobby_requests.h"

namespace vlrx86::body {

namespace lanreq {
inline constexpr u32 kRequest = 0x98A708, kManager = 0x65F0C0, kServiceObject = 0x98A6FC, kAttachment = 0x98AAA0;
inline constexpr u32 kLobbyState = 0x7D68D8, kAttachmentId = 0x98AAB8, kStateWord = 0x7C23FC;
inline constexpr u32 kOwnLow = 0x98AB20, kOwnHigh = 0x98AB24, kIdentifiers = 0x989340, kIdentifierCount = 0x98A5F0;
inline constexpr u32 kClient = 140, kRecordContext = 152, kQueryVtable = 0x627D2C;
inline constexpr u32 kAlloc = 0x5231D0, kEntryBytes = 232, kPageRows = 16, kPageBytes = 16 + 16 * 232;
inline constexpr u32 kRecordCode = 46, kMostUpdates = 1200, kMostIds = 100;
// Record manager fields.
inline constexpr u32 kSlotCount = 81180, kPosition = 81188, kLastWord = 81216, kCompare = 81204,
                     kCompared = 81205, kDirection = 81206, kCounter = 81220, kQueued = 121632, kBlock = 121636;
// The slots that fit before the slot count.
inline constexpr u32 kSlotRoom = kSlotCount / 64;
// Record request fields.
inline constexpr u32 kState = 20, kSubmit = 24, kBoardOnly = 32, kRead = 36, kRange = 40, kQuery = 44, kOwned = 48,
                     kIdLow = 56, kIdHigh = 60, kIds = 64, kIdCount = 864, kBoard = 868, kStart = 872, kWanted = 876,
                     kUpdates = 908, kLobbyFlag = 916, kAttachFlag = 918;

// The service context of the record service, 0 while there is none.
template <class S>
u32 record_context(Ctx<S>& k) {
    const u32 service = k.r32(kServiceObject);
    return service != 0 ? k.r32(service + kRecordContext) : 0;
}
template <class S>
bool attached_board(Ctx<S>& k, u32 board) {
    return (k.template method<0x493db0>(kManager, board) & 0xFF) != 0;
}
// The event record cleared, then made a failure of the record service.
template <class S>
void failed(Ctx<S>& k, u32 request) {
    lanrec::event(k, request, 2, kRecordCode);
}
}  // namespace lanreq

// ---- Start steps ------------------------------------------------------------------------------

// 0x436270 (record request in EDI): the record to submit built as an entry
// the request owns, keyed by its value 1, and submitted. Without memory for
// the entry nothing is submitted: the handle stays 0 and the next update
// tries again until the time-out.
template <class S>
void F_436270(Ctx<S>& k, kit::Edi request) {
    using namespace lanreq;
    const u32 r = request.value;
    lanrec::destroy(k, r + kOwned);
    const u32 board = k.r32(r + kBoard);
    const bool attached = attached_board(k, board);
    const u32 memory = k.external(kAlloc, kEntryBytes);
    k.w32(r + kOwned, 0);
    if (memory == 0) return;
    const u32 value1 = k.r32(r + 904);
    const u32 entry = k.template call_pops<0x432410>(
        kit::Esi{memory}, kit::Eax{value1}, value1, k.r32(r + 888), k.r32(r + 892), k.r32(r + 880), k.r32(r + 884),
        k.r32(r + 896), attached ? k.r32(kAttachmentId) : 0u, attached ? k.r32(kAttachmentId + 4) : 0u,
        attached ? 1u : 0u);
    k.w32(r + kOwned, entry);
    k.template method<0x527b90>(entry, value1, 0u);
    k.w32(r + kSubmit, k.template method<0x52b220>(record_context(k), 0u, board, entry, 0u, 0u));
}

// 0x436460 (ESI): the request by board id alone.
template <class S>
void F_436460(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value;
    k.w32(r + kBoardOnly, k.template method<0x52b320>(record_context(k), 0u, k.r32(r + kBoard), 0u, 0u));
}

// 0x436880 (ESI): one id in state 2, the request's own list of ids otherwise.
template <class S>
void F_436880(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value, board = k.r32(r + kBoard);
    const u32 handle = k.r32(r + kState) == 2
                           ? k.template method<0x52b410>(record_context(k), board, k.r32(r + kIdLow), k.r32(r + kIdHigh))
                           : k.template method<0x52b500>(record_context(k), board, r + kIds, k.r32(r + kIdCount));
    k.w32(r + kRead, handle);
}

// 0x436510 (ESI): records around an id in state 1, from a start position
// (widened with its sign) otherwise.
template <class S>
void F_436510(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value, board = k.r32(r + kBoard), wanted = k.r32(r + kWanted);
    u32 handle;
    if (k.r32(r + kState) == 1) {
        handle = k.template method<0x52b630>(record_context(k), board, k.r32(r + kIdLow), k.r32(r + kIdHigh), 0u, 0u,
                                             wanted);
    } else {
        const u32 start = k.r32(r + kStart);
        const u32 high = static_cast<i32>(start) < 0 ? 0xFFFFFFFFu : 0u;
        handle = k.template method<0x52b630>(record_context(k), board, 0u, 0u, start, high, wanted);
    }
    k.w32(r + kRange, handle);
}

// 0x436C90 (ESI): the query of state 6, built on the stack for the call.
template <class S>
void F_436c90(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value;
    Locals local(k.c, 28);
    const u32 query = local.base;
    k.template method<0x527d40>(query, k.r32(r + kBoard), k.r32(r + kWanted));
    k.w32(query, kQueryVtable);
    k.w32(query + 12, k.r32(kStateWord));
    k.w32(query + 16, k.r32(r + kIdLow));
    k.w32(query + 20, k.r32(r + kIdHigh));
    k.w8(query + 24, k.r8(kManager + kDirection));
    k.w32(r + kQuery, k.template method<0x52b770>(record_context(k), 0u, 0u, query));
    k.template method<0x527dd0>(query);
}

// ---- Completions ------------------------------------------------------------------------------

namespace lanreq {
// A finished handle, or 0 while the field holds none or it still runs.
template <class S>
u32 finished(Ctx<S>& k, u32 field) {
    const u32 handle = k.r32(field);
    if (handle == 0 || k.template method<0x48c360>(handle) != 2) return 0;
    return handle;
}
// The request ended on a field: idle, the handle released and cleared.
template <class S>
void end(Ctx<S>& k, u32 r, u32 field, u32 handle) {
    k.w32(r + kState, 9);
    k.template method<0x525f80>(handle);
    k.w32(field, 0);
}
// The entries of a page copied into the slots from the slot count on: no
// more than the page holds, each name within its 16 bytes, no slot past
// those before the counters. The number copied.
template <class S>
u32 copy_page(Ctx<S>& k, u32 page, u32 board) {
    const i32 told = static_cast<i32>(k.r32(page + 8));
    const u32 base = k.r32(kManager + kSlotCount), position = k.r32(kManager + kPosition);
    u32 n = told <= 0 ? 0u : std::min(static_cast<u32>(told), kPageRows);
    n = base >= kSlotRoom ? 0u : std::min(n, kSlotRoom - base);
    const bool attached = attached_board(k, board);
    for (u32 i = 0; i < n; ++i) {
        const u32 e = page + 16 + kEntryBytes * i, slot = kManager + 64 * (base + i);
        k.w32(slot + 56, k.r32(e + 152));
        k.w32(slot + 60, k.r32(e + 156));
        k.w32(slot, k.r32(e + 104));
        k.w32(slot + 20, k.r32(e + 112));
        k.w32(slot + 24, k.r32(e + 124));
        k.w32(slot + 36, k.r32(e + 120));
        k.w32(slot + 32, k.r32(e + 116));
        k.w32(slot + 40, k.r32(e + 132));
        k.w32(slot + 28, k.r32(e + 128));
        k.w32(slot + 44, position + i);
        u32 c = 0;
        for (; c < 15; ++c) {
            const u32 ch = k.r8(e + 160 + c);
            k.w8(slot + 4 + c, ch);
            if (ch == 0) break;
        }
        if (c == 15) k.w8(slot + 4 + 15, 0);
        if (attached) {
            k.w32(slot + 48, k.r32(e + 136));
            k.w32(slot + 52, k.r32(e + 140));
        }
    }
    return n;
}
// The attachment of slot 0 fetched when it has one, its upload started
// otherwise.
template <class S>
void attachment_next(Ctx<S>& k, u32 r) {
    k.w8(r + kAttachFlag, 0);
    lanrec::event(k, r, 0, 0);
    if (k.r32(kManager + 48) != 0 || k.r32(kManager + 52) != 0)
        k.template call<0x437930>(kit::Eax{kAttachment});
    else
        k.template call<0x437880>(kit::Eax{kAttachment});
}
// The next queued operation started; none left clears the event record.
template <class S>
void queued_next(Ctx<S>& k, u32 r) {
    if ((k.template method<0x493e50>(kManager) & 0xFF) == 0) lanrec::event(k, r, 0, 0);
}
// The page compared with the result counter instead.
template <class S>
void compare(Ctx<S>& k, u32 r, bool empty_page, bool failed_page) {
    k.w8(kManager + kCompare, 0);
    lanrec::event(k, r, 0, 0);
    if (empty_page) k.w32(kManager + 20, 0);
    if (attached_board(k, k.r32(r + kBoard))) {
        const bool less = failed_page || static_cast<i32>(k.r32(kManager + 20)) < static_cast<i32>(k.r32(kManager + kCounter));
        k.w8(kManager + kCompared, less ? 1 : 0);
    } else {
        k.template method<0x493fc0>(kManager, 0u);
    }
}
enum class Page { read, range, query };
// The three completions with a page, on their handle field.
template <class S, Page P>
void page_completion(Ctx<S>& k, u32 r, u32 field) {
    const u32 handle = finished(k, field);
    if (handle == 0) return;
    const bool attached = attached_board(k, k.r32(r + kBoard));
    Locals local(k.c, kPageBytes);
    const u32 page = local.base;
    k.template call_pops<0x432840>(kit::Ebx{attached ? 1u : 0u}, page);
    const bool ok = (k.template method<0x52b850>(record_context(k), handle, page) & 0xFF) != 0;
    if (ok) {
        k.w32(kManager + kLastWord, k.r32(page + 4));
        const u32 n = copy_page(k, page, k.r32(r + kBoard));
        k.w32(kManager + kSlotCount, k.r32(kManager + kSlotCount) + n);
        k.w32(kManager + kPosition, k.r32(kManager + kPosition) + n);
        end(k, r, field, handle);
        if constexpr (P != Page::query) {
            if (k.r8(r + kAttachFlag) != 0)
                attachment_next(k, r);
            else if (P == Page::range || k.r8(kManager + kCompare) == 0)
                queued_next(k, r);
            else
                compare(k, r, n == 0, false);
        }
    } else {
        const u32 e = k.template method<0x48f4e0>(record_context(k));
        k.w32(kManager + kPosition, k.r32(kManager + kPosition) + 1);
        end(k, r, field, handle);
        if constexpr (P != Page::query) {
            const bool none = e == 404 || e == static_cast<u32>(-404) || (P == Page::read && e == 0);
            if (!none) {
                failed(k, r);
            } else if (k.r8(r + kAttachFlag) != 0) {
                k.w8(r + kAttachFlag, 0);
                lanrec::event(k, r, 0, 0);
                k.template call<0x437880>(kit::Eax{kAttachment});
            } else if (P == Page::range || k.r8(kManager + kCompare) == 0) {
                queued_next(k, r);
            } else {
                compare(k, r, false, true);
            }
        }
    }
    k.template call_pops<0x4328e0>(page);
}
}  // namespace lanreq

// 0x4363B0 (ESI): the submission's end; on the lobby flag a failure posts
// nothing and the lobby state word goes to 0.
template <class S>
void F_4363b0(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value, handle = finished(k, r + kSubmit);
    if (handle == 0) return;
    const bool ok = (k.template method<0x52b850>(record_context(k), handle, 0u) & 0xFF) != 0;
    if (k.r8(r + kLobbyFlag) != 0) {
        k.w32(kLobbyState, 0);
        lanrec::event(k, r, 0, 0);
    } else if (ok) {
        lanrec::event(k, r, 0, 0);
    } else {
        failed(k, r);
    }
    end(k, r, r + kSubmit, handle);
}

// 0x436490 (ESI): the end of the request by board id.
template <class S>
void F_436490(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value, handle = finished(k, r + kBoardOnly);
    if (handle == 0) return;
    if ((k.template method<0x52b850>(record_context(k), handle, 0u) & 0xFF) != 0)
        lanrec::event(k, r, 0, 0);
    else
        failed(k, r);
    end(k, r, r + kBoardOnly, handle);
}

// 0x4368D0: the page of states 2 and 4.
template <class S>
void F_4368d0(Ctx<S>& k, u32 request) {
    lanreq::page_completion<S, lanreq::Page::read>(k, request, request + lanreq::kRead);
}

// 0x436560: the page of states 1 and 3; the next queued operation starts
// whatever the compare flag holds.
template <class S>
void F_436560(Ctx<S>& k, u32 request) {
    lanreq::page_completion<S, lanreq::Page::range>(k, request, request + lanreq::kRange);
}

// 0x436D40: the page of the query; a failure only counts.
template <class S>
void F_436d40(Ctx<S>& k, u32 request) {
    lanreq::page_completion<S, lanreq::Page::query>(k, request, request + lanreq::kQuery);
}

// ---- Update cycle ----------------------------------------------------------------------------

// 0x436190 (ESI): the time-out of a submission.
template <class S>
void F_436190(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value;
    lanrec::release(k, r + kSubmit);
    k.w32(r + kState, 9);
    if (k.r8(r + kLobbyFlag) != 0) {
        k.w32(kLobbyState, 0);
        lanrec::event(k, r, 0, 0);
    } else {
        failed(k, r);
    }
}

// 0x4361E0 (ESI): the time-out of a read: its handles released, then the
// record manager reset, which resets the request too.
template <class S>
Tail F_4361e0(Ctx<S>& k, kit::Esi request) {
    using namespace lanreq;
    const u32 r = request.value;
    for (const u32 at : {kRead, kRange, kQuery}) lanrec::release(k, r + at);
    k.w32(r + kState, 9);
    k.c.ecx = kManager;
    return k.template jump<0x4940d0>();
}

// 0x526740: the record service's context, made once from the client's
// call channel while its connection is ready.
template <class S>
u32 F_526740(Ctx<S>& k, u32 client) {
    return service_context(k, client, 24, 0x5EB36C, 211,
                           [&](u32 block, u32 channel) { return k.template method<0x52b200>(block, channel); });
}

// 0x436090: the record request's tick. The steps of the current state run
// only while the library's connection is ready and the record service's
// context exists; the counter runs whatever happens, so a request that
// cannot proceed ends at the time-out.
template <class S>
void F_436090(Ctx<S>& k, u32 r) {
    using namespace lanreq;
    if (k.r32(r + kState) == 9) return;
    const auto state = [&] { return k.r32(r + kState); };
    const u32 service = k.r32(kServiceObject);
    const u32 client = service != 0 ? k.r32(service + kClient) : 0u;
    k.c.eax = service;
    const u32 ready = client != 0 ? k.template method<0x526d10>(client) : 0u;
    if (ready == 2) {
        if (k.r32(service + kRecordContext) == 0) {
            const u32 s = k.r32(kServiceObject);
            k.w32(s + kRecordContext, k.template method<0x526740>(k.r32(s + kClient)));
        }
        if (record_context(k) != 0) {
            if (state() == 7 && k.r32(r + kSubmit) == 0) k.template call<0x436270>(kit::Edi{r});
            k.template call<0x4363b0>(kit::Esi{r});
            if (state() == 8 && k.r32(r + kBoardOnly) == 0) k.template call<0x436460>(kit::Esi{r});
            k.template call<0x436490>(kit::Esi{r});
            if ((state() == 2 || state() == 4) && k.r32(r + kRead) == 0) k.template call<0x436880>(kit::Esi{r});
            k.template call_pops<0x4368d0>(r);
            if ((state() == 1 || state() == 3) && k.r32(r + kRange) == 0) k.template call<0x436510>(kit::Esi{r});
            k.template call_pops<0x436560>(r);
            if (state() == 6 && k.r32(r + kQuery) == 0) k.template call<0x436c90>(kit::Esi{r});
            k.template call_pops<0x436d40>(r);
        }
    }
    if (static_cast<i32>(k.r32(r + kUpdates)) > static_cast<i32>(kMostUpdates)) {
        if (state() == 7)
            k.template call<0x436190>(kit::Esi{r});
        else
            k.template call<0x4361e0>(kit::Esi{r});
    }
    k.w32(r + kUpdates, k.r32(r + kUpdates) + 1);
}

// ---- Record operations -------------------------------------------------------------------------

// 0x437110: the record request set up for a state with its parameters; in
// state 4 its list of ids is built from the own identifier and the
// identifier table, never more than the list holds and never from an index
// below the table's first.
template <class S>
void F_437110(Ctx<S>& k, u32 r, u32 state, u32 board, u32 low, u32 high, u32 start, u32 wanted) {
    using namespace lanreq;
    k.w32(r + kState, state);
    for (const u32 at : {kRange, kRead, kQuery}) lanrec::release(k, r + at);
    k.w32(r + kBoard, board);
    k.w32(r + kIdHigh, high);
    k.w32(r + kIdLow, low);
    k.w32(r + kStart, start);
    k.w32(r + kWanted, wanted);
    if (state == 4) {
        u32 j = 0;
        const i32 p = static_cast<i32>(start);
        if (p == 1) {
            k.w32(r + kIds, k.r32(kOwnLow));
            k.w32(r + kIds + 4, k.r32(kOwnHigh));
            k.w32(r + kWanted, wanted - 1);
            j = 1;
        }
        const i64 first = i64{p} - 1, last = first + static_cast<i32>(k.r32(r + kWanted));
        const i64 count = static_cast<i32>(k.r32(kIdentifierCount));
        for (i64 m = std::max<i64>(first, 0); m < last && m < count && j < kMostIds; ++m) {
            const u32 entry = kIdentifiers + 48 * static_cast<u32>(m);
            k.w32(r + kIds + 8 * j, k.r32(entry));
            k.w32(r + kIds + 8 * j + 4, k.r32(entry + 4));
            ++j;
        }
        k.w32(r + kIdCount, j);
    }
    k.w32(r + kUpdates, 0);
}

// 0x436FC0: a record taken to submit. A board with attachments first
// uploads the attachment (when slot 0 shows value 1 of 0) or reads the
// board's record of the local player.
template <class S>
void F_436fc0(Ctx<S>& k, u32 r, u32 board, u32 v4, u32 v5, u32 v2, u32 v3, u32 v6, u32 seventh, u32 v1, u32 flag) {
    using namespace lanreq;
    lanrec::release(k, r + kSubmit);
    k.w32(r + 880, v4);
    k.w32(r + 884, v5);
    k.w32(r + 888, v2);
    k.w32(r + 892, v3);
    k.w32(r + 896, v6);
    k.w32(r + 900, seventh);
    k.w32(r + 904, v1);
    k.w32(r + kBoard, board);
    k.w8(r + kLobbyFlag, flag & 0xFF);
    if (!attached_board(k, board)) {
        k.w32(r + kState, 7);
        k.w32(r + kUpdates, 0);
        if (k.r8(r + kLobbyFlag) == 0) lanrec::event(k, r, 1, 0);
        return;
    }
    if (k.r32(kManager + 20) == 0) {
        // The attachment object's phase 0 started in place.
        k.w32(kAttachment + lanrec::kPhase, 0);
        lanrec::release(k, kAttachment + lanrec::kHandle0);
        k.w32(kAttachment + lanrec::kUpdates, 0);
        lanrec::event(k, kAttachment, 1, 0);
        return;
    }
    k.template method<0x4940d0>(kManager);
    k.w8(r + kAttachFlag, 1);
    k.template method<0x437110>(r, 2u, k.r32(r + kBoard), k.r32(kOwnLow), k.r32(kOwnHigh), 0u, 1u);
}

// 0x493FC0: the record waiting to be submitted handed on when its value 1
// beats slot 0's.
template <class S>
void F_493fc0(Ctx<S>& k, u32 m, u32 flag) {
    using namespace lanreq;
    if (static_cast<i32>(k.r32(m + kCounter)) <= static_cast<i32>(k.r32(m + 20))) return;
    k.template method<0x436fc0>(kRequest, k.r32(m + kBlock), k.r32(m + kBlock + 4), k.r32(m + kBlock + 8),
                                k.r32(m + kBlock + 12), k.r32(m + kBlock + 16), k.r32(m + kBlock + 20),
                                k.r32(m + kBlock + 24), k.r32(m + kCounter), flag & 0xFF);
}

}  // namespace vlrx86::body
