// The LAN query object: its constructor and reset, the message poll over the
// library's dispatcher, the query machine with its requests, completions,
// message intake and ending, the query starts and answers, the leave after
// an answer and the LAN menu action, the copy of the race settings into the
// host settings, the criteria record and the session's destructor body.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_lobby/lan_race_criteria.h"
#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

namespace lanq {
// The one object and its class.
inline constexpr u32 kQuery = 0x988F40, kQueryVtable = 0x627E18, kSessionVtable = 0x627C08;
// Its fields.
inline constexpr u32 kCode = 4, kParam = 8, kEntries = 24, kEntryBytes = 48, kEntryCount = 20, kReplyHandle = 984,
                     kOwned = 988, kAnswerId = 992, kFoundSession = 1000, kList = 0x3F0, kListBytes = 48,
                     kListMost = 100, kListCount = 0x16B0, kByte16B4 = 0x16B4, kFetchDone = 0x16B5, kTarget = 0x16B8,
                     kWord16C0 = 0x16C0, kAnswer = 0x16C4, kWord16C8 = 0x16C8, kByte16CC = 0x16CC,
                     kQuiet = 0x16CD, kFetchQuiet = 0x16CE, kPollSeen = 0x16CF, kState = 0x16D0,
                     kHandleA = 0x16D4, kHandleB = 0x16D8, kWait = 0x16DC, kWord16E0 = 0x16E0,
                     kPollHandled = 0x16E4;
// An entry's fields.
inline constexpr u32 kEntryKind = 0, kEntryWords = 8, kEntryName = 16, kEntrySession = 33, kEntryEmpty = 41;
// The library context and its fields.
inline constexpr u32 kNetContext = 0x98A6FC, kClient = 140, kQueryClient = 160, kDispatcher = 164;
inline constexpr u32 kClientDispatcher = 12;
// Globals of the lobby.
inline constexpr u32 kCurrentSession = 0x7D68AC, kGameSession = 0x98A650, kPollEnabled = 0x7D68BC,
                     kLeaving = 0x7D68BF, kPollBlocked = 0x7D68D2, kListRefresh = 0x8360D4,
                     kHostCount = 0x659930, kStateRecord = 0x659930, kHostSelected = 0x659934,
                     kHostSessions = 0x7DBDC0, kHostEntry = 144, kHostMost = 25, kJoinTarget = 0x830C08,
                     kSearch = 0x988E8C, kKindRecord = 0x830D48;
// The handler numbers of message kinds 1 to 29 (byte kind - 1 of the table).
inline constexpr u32 kKindTable = 0x433FD8, kKindMost = 29, kHandlerMost = 6;
// The game's routines outside the set.
inline constexpr u32 kTextLookup = 0x465EB0, kFormat = 0x580265, kObjectRuntime = 0x4035F0, kOpenBox = 0x4459F0,
                     kStrncpy = 0x581780, kAlloc = 0x5231D0;
inline constexpr u32 kTextHandler1 = 653, kTextHandler2 = 654, kBoxBytes = 256;
// The list's reply elements.
inline constexpr u32 kElementName = 8, kElementStatus = 72;
// A message's fields.
inline constexpr u32 kMessageKind = 8, kSenderWords = 40, kSenderName = 48, kSenderSession = 120;
// A name copied into an entry: at most this many characters and a NUL.
inline constexpr u32 kSenderChars = 16, kListNameChars = 15;
inline constexpr u32 kNone = 0xFFFFFFFFu, kTimeout = 1200, kFailed = 33;
}  // namespace lanq

// ---- Small helpers -------------------------------------------------------------

// A text copied through its NUL, cut to `chars` characters: the field always
// ends in a NUL within chars + 1 bytes.
template <class S>
void lanq_copy_name(Ctx<S>& k, u32 dst, u32 src, u32 chars) {
    for (u32 i = 0; i < chars; ++i) {
        const u8 b = k.r8(src + i);
        k.w8(dst + i, b);
        if (b == 0) return;
    }
    k.w8(dst + chars, 0);
}

// The event record cleared, then `code` 1.
template <class S>
void lanq_busy(Ctx<S>& k, u32 q) {
    k.template method<0x48f8e0>(q + 4);
    k.w32(q + lanq::kCode, 1);
}

// The client's dispatcher asked for when the context has none yet, its lobby
// client prepared with hold 0.
template <class S>
u32 lanq_dispatcher(Ctx<S>& k, u32 ctx) {
    if (k.r32(ctx + lanq::kDispatcher) == 0) {
        const u32 client = k.r32(ctx + lanq::kClient);
        k.w32(ctx + lanq::kDispatcher, k.template method<0x5265c0>(client));
        k.template method<0x5269b0>(client, 0u);
    }
    return k.r32(ctx + lanq::kDispatcher);
}

// The message fetch started (flag nonzero) or the object only marked busy.
template <class S>
void lanq_fetch_start(Ctx<S>& k, u32 q, u8 flag) {
    using namespace lanq;
    if (k.r32(q + kHandleB) != 0) return;
    k.w8(q + kFetchQuiet, flag);
    k.w32(q + kWait, 0);
    k.w32(q + kWord16E0, 0);
    if (flag == 0) return lanq_busy(k, q);
    const u32 ctx = k.r32(kNetContext);
    const u32 dispatcher = lanq_dispatcher(k, ctx);
    k.w32(q + kHandleB, k.template method<0x5282b0>(dispatcher, 0u, 20u, 1u));
}

// A message's text shown in the network message box: the UI text `id` as
// the format, the sender's name its one argument, cut to the box's buffer.
template <class S>
void lanq_box_text(Ctx<S>& k, u32 id, u32 kind, u32 name) {
    using namespace lanq;
    Locals local(k.c, kBoxBytes + 4);
    const u32 buffer = local.base, argument = local.at(kBoxBytes);
    const u32 format = k.external(kTextLookup, id);
    k.w32(argument, name);
    k.external(kFormat, buffer, kBoxBytes - 1, format, argument);
    k.w8(buffer + kBoxBytes - 1, 0);
    k.template call<0x492690>(kind, buffer, kNone, 10u);
    k.c.ecx = k.external(kObjectRuntime);
    k.external_pops(kOpenBox, 0u);
}

// Handlers 0 to 4 on message m at entry i of object q (the poll's table and
// the intake's kinds 1 to 5 both end here).
template <class S>
void lanq_handle(Ctx<S>& k, u32 q, u32 i, u32 m, u32 kind, u32 handler) {
    using namespace lanq;
    const u32 e = q + kEntries + kEntryBytes * i;
    switch (handler) {
        case 0:
        case 4:
            k.w32(e + kEntryKind, kind);
            k.w32(e + kEntryWords, k.r32(m + kSenderWords));
            k.w32(e + kEntryWords + 4, k.r32(m + kSenderWords + 4));
            lanq_copy_name(k, e + kEntryName, m + kSenderName, kSenderChars);
            k.w8(e + kEntryEmpty, 0);
            if (handler == 4) {
                k.w32(e + kEntrySession, k.r32(m + kSenderSession));
                k.w32(e + kEntrySession + 4, k.r32(m + kSenderSession + 4));
            }
            return;
        case 1:
            k.w8(q + kPollHandled, 1);
            return lanq_box_text(k, kTextHandler1, 25u, m + kSenderName);
        case 2: return lanq_box_text(k, kTextHandler2, 26u, m + kSenderName);
        case 3: k.w8(q + kPollHandled, 1); return;
        default: return;
    }
}

// Message i looked at again through a second reference, which is given back
// at once (the dispatcher still holds the message): the message.
template <class S>
u32 lanq_second_look(Ctx<S>& k, u32 dispatcher, u32 i) {
    Locals word(k.c, 4);
    k.w32(word.base, 0);
    k.template method<0x529ad0>(dispatcher, word.base, i);
    const u32 m = k.r32(word.base);
    k.template method<0x55e5d0>(word.base);
    return m;
}

// ---- Constructor, reset and poll ----------------------------------------------

// 0x433B80: the query part back to idle: flags and counters cleared, the three
// handles released, the owned list destroyed; a tail into the event clear.
template <class S>
Tail F_433b80(Ctx<S>& k, u32 q) {
    using namespace lanq;
    const u32 a = k.r32(q + kHandleA);
    k.w32(q + kState, 0);
    for (u32 b : {kByte16CC, kQuiet, kFetchQuiet, kByte16B4, kPollHandled, kPollSeen}) k.w8(q + b, 0);
    for (u32 w : {kListCount, kWait, kWord16E0, kTarget, kTarget + 4, kAnswer, kWord16C0, kWord16C8}) k.w32(q + w, 0);
    if (a != 0) {
        k.template method<0x525f80>(a);
        k.w32(q + kHandleA, 0);
    }
    for (u32 field : {kReplyHandle, kHandleB}) {
        const u32 h = k.r32(q + field);
        if (h == 0) continue;
        k.template method<0x525f80>(h);
        k.w32(q + field, 0);
    }
    if (const u32 owned = k.r32(q + kOwned); owned != 0) {
        k.virtual_call(owned, 0, 1u);
        k.w32(q + kOwned, 0);
    }
    k.c.ecx = q;
    return k.template jump<0x48f900>();
}

// 0x433AD0: the object built once: a listener of its own class, twenty empty
// entries with their session ids, the handles none, then the reset.
template <class S>
u32 F_433ad0(Ctx<S>& k, u32 q) {
    using namespace lanq;
    k.template method<0x48f910>(q);
    k.w32(q, kQueryVtable);
    for (u32 i = 0; i < kEntryCount; ++i) k.template method<0x5240c0>(q + kEntries + kEntryBytes * i + kEntrySession);
    k.template method<0x5240c0>(q + kFoundSession);
    for (u32 i = 0; i < kEntryCount; ++i) {
        const u32 e = q + kEntries + kEntryBytes * i;
        k.w32(e + kEntryKind, 0);
        k.w32(e + kEntryWords, 0);
        k.w32(e + kEntryWords + 4, 0);
        k.w8(e + kEntryEmpty, 1);
    }
    for (u32 w : {kHandleA, kReplyHandle, kHandleB, kOwned}) k.w32(q + w, 0);
    k.w8(q + kFetchDone, 0);
    k.template method<0x433b80>(q);
    return q;
}

// 0x4346A0 (object in ESI): the end of a pass: as many messages removed as a
// pass walks, then the list restarted quietly when a message asked for it and
// another fetch started when the poll saw messages.
template <class S>
void F_4346a0(Ctx<S>& k, kit::Esi q) {
    using namespace lanq;
    const u32 ctx = k.r32(kNetContext);
    const u32 dispatcher = k.r32(ctx + kDispatcher);
    const u32 n = k.template method<0x563b20>(dispatcher);
    if (n != 0)
        for (u32 i = 0, most = n > kEntryCount ? kEntryCount : n; i < most; ++i)
            k.template method<0x52aa20>(dispatcher, 0u);
    if (k.r8(q + kPollHandled) != 0) {
        k.w32(q + kListCount, 0);
        k.w8(kListRefresh, 1);
        k.template method<0x434b10>(q.value, 1u);
    }
    if (k.r8(q + kPollSeen) != 0 && k.r32(q + kHandleB) == 0) lanq_fetch_start(k, q, 1);
}

// 0x433C40: the poll of the dispatcher's queue: at most 20 messages looked at,
// each by its kind's handler (dispatch mode) or only for kind 29 (check
// mode); AL 1 when the pass stopped at a message. Without a library context
// there is nothing to poll.
template <class S>
Al F_433c40(Ctx<S>& k, u32 q, u32 check_only) {
    using namespace lanq;
    const u32 cookie = k.guard_load();
    const auto answer = [&](u8 al) {
        k.guard_check(cookie);
        return Al{al};
    };
    const u32 c = k.r32(kNetContext);
    if (c == 0) return answer(0);
    if (k.r32(c + kDispatcher) == 0) {
        const u32 client = k.r32(c + kClient);
        if (client == 0 || k.r32(client + kClientDispatcher) == 0) return answer(0);
        k.w32(c + kDispatcher, k.template method<0x5265c0>(client));
        k.template method<0x5269b0>(client, 0u);
    }
    const u32 c2 = k.r32(kNetContext);
    const u32 client2 = k.r32(c2 + kClient);
    if (k.r32(c2 + kDispatcher) == 0 || client2 == 0 || k.r32(client2 + kClientDispatcher) == 0) return answer(0);
    u32 n = k.template method<0x563b20>(k.r32(c2 + kDispatcher));
    if (n > kEntryCount) n = kEntryCount;
    k.w8(q + kPollHandled, 0);
    const bool check = (check_only & 0xFF) != 0;
    for (u32 i = 0; i < n; ++i) {
        k.w8(q + kPollSeen, 1);
        Locals word(k.c, 4);
        const u32 r = word.base;
        k.w32(r, 0);
        const u32 dispatcher = k.r32(k.r32(kNetContext) + kDispatcher);
        k.template method<0x529ad0>(dispatcher, r, i);
        const u32 m = k.r32(r);
        const u32 kind = k.r8(m + kMessageKind);
        if (check) {
            if (kind == kKindMost) {
                release_word(k, r);
                return answer(1);
            }
        } else if (kind >= 1 && kind <= kKindMost) {
            const u32 handler = k.r8(kKindTable + kind - 1);
            if (handler > kHandlerMost) k.jump_table_fault();
            if (handler == 5) {
                k.template method<0x55e5d0>(r);
                return answer(1);
            }
            if (handler != 6) lanq_handle(k, q, i, lanq_second_look(k, dispatcher, i), kind, handler);
        }
        release_word(k, r);
    }
    k.template call<0x4346a0>(kit::Esi{q});
    return answer(0);
}

// ---- Requests, completions and the ending -------------------------------------

// 0x434780 (object in ESI): all work ended: the query idle, the three
// requests given back, the dispatcher forgotten; reported as failure `code`
// (33 without one) unless a quiet flag is set.
template <class S>
void F_434780(Ctx<S>& k, kit::Esi q, u32 code) {
    using namespace lanq;
    k.w32(q + kState, 0);
    for (u32 field : {kReplyHandle, kHandleA, kHandleB}) {
        const u32 h = k.r32(q + field);
        if (h == 0) continue;
        k.template method<0x525f80>(h);
        k.w32(q + field, 0);
    }
    const u32 ctx = k.r32(kNetContext);
    if (ctx != 0 && k.r32(ctx + kDispatcher) != 0) k.w32(ctx + kDispatcher, 0);
    k.template method<0x48f8e0>(q + 4);
    if (k.r8(q + kQuiet) != 0 || k.r8(q + kFetchQuiet) != 0) return;
    k.w32(q + kCode, 2);
    k.w32(q + kParam, code != kNone ? code : kFailed);
}

// The query and list completions: whether the request in the field at `h`
// has finished; its reply read into `target`, a failure ending the work.
template <class S>
Al lanq_completion(Ctx<S>& k, u32 q, u32 h, u32 target, bool query) {
    using namespace lanq;
    const u32 handle = k.r32(h);
    if (handle == 0 || k.template method<0x48c360>(handle) != 2) return {0};
    const u32 client = k.r32(k.r32(kNetContext) + kQueryClient);
    const bool ok = (k.template method<0x52b0a0>(client, handle, target) & 0xFF) != 0;
    if (ok) {
        k.template method<0x48f8e0>(q + 4);
    } else {
        if (query) {
            const u32 status = k.template method<0x48c360>(k.r32(k.r32(kNetContext) + kQueryClient));
            if (status == 904) k.template call_pops<0x434780>(kit::Esi{q}, 30u);
            if (status == 905) k.template call_pops<0x434780>(kit::Esi{q}, 31u);
        }
        if (k.r8(q + kQuiet) == 0) k.template call_pops<0x434780>(kit::Esi{q}, kNone);
    }
    if (const u32 left = k.r32(h); left != 0) {
        k.template method<0x525f80>(left);
        k.w32(h, 0);
    }
    return {1};
}

// 0x434940 (object in EAX, handle field in EDI): the running query's completion.
template <class S>
Al F_434940(Ctx<S>& k, kit::Eax q, kit::Edi h, u32 target) {
    return lanq_completion(k, q, h, target, true);
}

// 0x4348B0 (object in EAX, handle field in EDI): the list request's completion.
template <class S>
Al F_4348b0(Ctx<S>& k, kit::Eax q, kit::Edi h, u32 target) {
    return lanq_completion(k, q, h, target, false);
}

// 0x4349F0 (handle field in EDI): the message fetch's completion; AL 1 when
// the fetched messages are in the dispatcher's list. A fetch that finishes
// while the poll has seen messages is not read.
template <class S>
Al F_4349f0(Ctx<S>& k, u32 q, kit::Edi h) {
    using namespace lanq;
    const u32 handle = k.r32(h);
    if (handle == 0 || k.template method<0x48c360>(handle) != 2) return {0};
    u8 taken = 0;
    if (k.r8(q + kPollSeen) != 0) {
        k.w8(q + kPollSeen, 0);
        k.template method<0x48f8e0>(q + 4);
        Locals word(k.c, 4);
        k.w32(word.base, 0);
        k.template method<0x55e2e0>(handle, word.base);
        k.template method<0x55e5d0>(word.base);
    } else {
        const u32 dispatcher = k.r32(k.r32(kNetContext) + kDispatcher);
        if ((k.template method<0x52aa30>(dispatcher, handle) & 0xFF) != 0) {
            k.template method<0x48f8e0>(q + 4);
            taken = 1;
        } else if (k.r8(q + kFetchQuiet) == 0) {
            k.template call_pops<0x434780>(kit::Esi{q}, kNone);
        }
    }
    k.w32(q + kWord16E0, 0);
    k.w32(q + kWait, 0);
    if (const u32 left = k.r32(h); left != 0) k.template method<0x525f80>(left);
    k.w32(h, 0);
    return {taken};
}

// 0x434B10: the list request started unless one is outstanding; busy unless
// quiet. EAX the request's handle. Without the game session's connection
// object there is nothing to ask: no request is opened and the answer is 0.
template <class S>
u32 F_434b10(Ctx<S>& k, u32 q, u32 quiet) {
    using namespace lanq;
    if (const u32 handle = k.r32(q + kReplyHandle); handle != 0) return handle;
    k.w32(q + kListCount, 0);
    k.w8(q + kQuiet, quiet & 0xFF);
    if (const u32 owned = k.r32(q + kOwned); owned != 0) {
        k.template call<0x523200>(k.r32(owned + 4));
        k.w32(owned + 4, 0);
        k.w32(owned + 12, 0);
        k.w32(owned + 8, 0);
    }
    k.w32(q + kWait, 0);
    const u32 ctx = k.r32(kNetContext);
    if (ctx == 0) return 0;
    if (k.r32(ctx + kQueryClient) == 0) k.w32(ctx + kQueryClient, k.template method<0x526810>(k.r32(ctx + kClient)));
    k.w32(q + kReplyHandle, k.template method<0x52aef0>(k.r32(ctx + kQueryClient), 0u));
    if (k.r8(q + kQuiet) == 0) lanq_busy(k, q);
    return k.r32(q + kReplyHandle);
}

// 0x434D20 (flag in AL): the message fetch started.
template <class S>
void F_434d20(Ctx<S>& k, u32 q, kit::Eax flag) {
    lanq_fetch_start(k, q, static_cast<u8>(flag.value));
}

// ---- The query machine ---------------------------------------------------------

// 0x434DC0: AL 1 when all 20 entries are empty.
template <class S>
Al F_434dc0(Ctx<S>& k) {
    using namespace lanq;
    for (u32 i = 0; i < kEntryCount; ++i)
        if (k.r8(kQuery + kEntries + kEntryBytes * i + kEntryEmpty) == 0) return {0};
    return {1};
}

// 0x434E60 (index in ESI, array in EDI): element `index` of 80 bytes, the data
// address in ECX. An index past the count is logged as the game logs it and
// then refused.
template <class S>
u32 F_434e60(Ctx<S>& k, kit::Esi index, kit::Edi array) {
    element_assert(k, index.value < k.r32(array + 8), {0x627D88, 0x627E28, 104, 0x627E10, 0x627D5C});
    const u32 data = k.r32(array);
    k.c.ecx = data;
    return data + 80 * index.value;
}

// The building and following of one query kind (steps 6, 8 and 9).
template <class S, u32 Builder>
void lanq_follow(Ctx<S>& k, u32 q, u32 ctx, u32 kind) {
    using namespace lanq;
    if (k.r32(q + kState) != kind) return;
    if (k.r32(q + kHandleA) == 0)
        k.w32(q + kHandleA, k.template method<Builder>(k.r32(ctx + kQueryClient), 0u, k.r32(q + kTarget),
                                                        k.r32(q + kTarget + 4)));
    if ((k.template call_pops<0x434940>(kit::Eax{q}, kit::Edi{q + kHandleA}, 0u) & 0xFF) == 0) return;
    k.w32(q + kState, 0);
    if (kind != 2) return;
    k.w32(q + kListCount, 0);
    k.w8(kListRefresh, 1);
    k.template method<0x434b10>(q, 0u);
}

// The completed list copied into the object's list: at most 100 records,
// each name cut to 15 characters.
template <class S>
void lanq_copy_list(Ctx<S>& k, u32 q) {
    using namespace lanq;
    const u32 owned = k.r32(q + kOwned);
    const u32 count = owned != 0 ? k.r32(owned + 12) : 0;
    k.w32(q + kListCount, count > kListMost ? kListMost : count);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(q + kListCount)); ++i) {
        const u32 e = q + kList + kListBytes * i;
        const u32 first = k.template call<0x434e60>(kit::Esi{i}, kit::Edi{owned + 4});
        k.w32(e + 16, k.r32(first));
        k.w32(e + 20, k.r32(first + 4));
        const u32 second = k.template call<0x434e60>(kit::Esi{i}, kit::Edi{owned + 4});
        k.w32(e, k.r8(second + kElementStatus));
        const u32 third = k.template call<0x434e60>(kit::Esi{i}, kit::Edi{owned + 4});
        lanq_copy_name(k, e + 32, third + kElementName, kListNameChars);
    }
    if (owned != 0) {
        k.template call<0x523200>(k.r32(owned + 4));
        k.w32(owned + 4, 0);
        k.w32(owned + 12, 0);
        k.w32(owned + 8, 0);
    }
    if (k.r8(q + kFetchDone) == 0) k.template method<0x434d20>(q, kit::Eax{1});
}

// The kind-5 query's request: about the target, in the session this machine
// publishes or the selected host's.
template <class S>
void lanq_build_kind5(Ctx<S>& k, u32 q, u32 ctx) {
    using namespace lanq;
    Locals id(k.c, 8);
    k.template method<0x5240c0>(id.base);
    const u32 session = k.r32(kCurrentSession);
    if (session != 0 && k.r8(session + 7) != 0) {
        const u32 own = k.template method<0x535ef0>(ctx + 12);
        k.w32(id.base, k.r32(own));
        k.w32(id.base + 4, k.r32(own + 4));
    } else {
        const i32 selected = static_cast<i32>(k.r32(kHostSelected));
        // Outside the table: the value every LAN entry holds.
        const bool inside = selected >= 0 && selected < static_cast<i32>(kHostMost);
        const u32 at = kHostSessions + kHostEntry * static_cast<u32>(selected);
        k.w32(id.base, inside ? k.r32(at) : 0x01010101u);
        k.w32(id.base + 4, inside ? k.r32(at + 4) : 0x01010101u);
    }
    k.w32(q + kHandleA, k.template method<0x52af90>(k.r32(ctx + kQueryClient), 0u, k.r32(q + kTarget),
                                                     k.r32(q + kTarget + 4), k.r32(id.base), k.r32(id.base + 4)));
}

// The intake of fetched messages: at most 20 walked, kinds 1 to 5 running
// handlers 0 to 4, then the end of the pass.
template <class S>
void lanq_intake(Ctx<S>& k, u32 q, u32 ctx) {
    using namespace lanq;
    k.w8(q + kPollHandled, 0);
    k.w8(q + kFetchDone, 1);
    const u32 dispatcher = k.r32(ctx + kDispatcher);
    u32 n = k.template method<0x563b20>(dispatcher);
    if (n > kEntryCount) n = kEntryCount;
    for (u32 i = 0; i < n; ++i) {
        u32 kind = 0;
        {
            Locals word(k.c, 4);
            k.w32(word.base, 0);
            k.template method<0x529ad0>(dispatcher, word.base, i);
            const u32 m = k.r32(word.base);
            kind = k.r8(m + kMessageKind);
            drop_reference(k, m);
            k.w32(word.base, 0);
        }
        if (kind >= 1 && kind <= 5) lanq_handle(k, q, i, lanq_second_look(k, dispatcher, i), kind, kind - 1);
    }
    k.template call<0x4346a0>(kit::Esi{q});
}

template <class S>
void lanq_machine(Ctx<S>& k, u32 q) {
    using namespace lanq;
    if (k.r8(kPollEnabled) != 0 && k.r8(kPollBlocked) == 0 && k.r8(kLeaving) == 0 && k.r8(q + kFetchDone) != 0 &&
        k.r32(q + kHandleB) == 0 && (k.template call<0x434dc0>() & 0xFF) != 0)
        k.template method<0x433c40>(q, 0u);
    if (k.r32(q + kCode) != 1 && k.r32(q + kReplyHandle) == 0 && k.r32(q + kHandleB) == 0) return;
    if (k.r8(kLeaving) != 0) return;
    // Without a context, or a client, the connection is not ready: only the
    // time-out counts.
    const u32 ctx = k.r32(kNetContext);
    const u32 client = ctx != 0 ? k.r32(ctx + kClient) : 0;
    if (client != 0 && k.template method<0x526d10>(client) == 2) {
        if (k.r32(ctx + kQueryClient) == 0) k.w32(ctx + kQueryClient, k.template method<0x526810>(client));
        if (k.r32(q + kOwned) == 0) {
            const u32 block = k.external(kAlloc, 16u);
            if (block != 0) {
                k.template method<0x527f60>(block);
                k.w32(q + kOwned, block);
            }
        }
        lanq_follow<S, 0x52abb0>(k, q, ctx, 1);
        lanq_follow<S, 0x52ae20>(k, q, ctx, 2);
        if (k.r32(q + kReplyHandle) != 0 &&
            (k.template call_pops<0x4348b0>(kit::Eax{q}, kit::Edi{q + kReplyHandle}, k.r32(q + kOwned)) & 0xFF) != 0)
            lanq_copy_list(k, q);
        lanq_follow<S, 0x52ac80>(k, q, ctx, 4);
        lanq_follow<S, 0x52ad50>(k, q, ctx, 3);
        if (k.r32(q + kState) == 5 && k.r32(q + kHandleA) == 0) lanq_build_kind5(k, q, ctx);
        if (k.r32(q + kState) == 5 &&
            (k.template call_pops<0x434940>(kit::Eax{q}, kit::Edi{q + kHandleA}, 0u) & 0xFF) != 0)
            k.w32(q + kState, 0);
        if (k.r32(q + kHandleB) != 0 && (k.template method<0x4349f0>(q, kit::Edi{q + kHandleB}) & 0xFF) != 0) {
            k.w8(q + kPollHandled, 0);
            k.w8(q + kFetchDone, 1);
            lanq_intake(k, q, ctx);
        }
    }
    if (static_cast<i32>(k.r32(q + kWait)) > static_cast<i32>(kTimeout))
        k.template call_pops<0x434780>(kit::Esi{q}, kNone);
    k.w32(q + kWait, k.r32(q + kWait) + 1);
}

// 0x434000: the query machine, once a frame as the object's listener method.
template <class S>
void F_434000(Ctx<S>& k, u32 q) {
    const u32 cookie = k.guard_load();
    lanq_machine(k, q);
    k.guard_check(cookie);
}

// ---- Query starts and answers ---------------------------------------------------

// The start of a query of `kind` about the id lo, hi.
template <class S>
void lanq_start(Ctx<S>& k, u32 q, u32 kind, u32 lo, u32 hi) {
    using namespace lanq;
    k.w32(q + kTarget, lo);
    k.w32(q + kTarget + 4, hi);
    k.w32(q + kState, kind);
    k.w8(q + kQuiet, 0);
    k.w32(q + kWait, 0);
    lanq_busy(k, q);
}

// 0x434BC0, 0x434C10: a query of kind 1 or 2 about an id.
template <class S>
void F_434bc0(Ctx<S>& k, u32 q, u32 lo, u32 hi) {
    lanq_start(k, q, 1, lo, hi);
}
template <class S>
void F_434c10(Ctx<S>& k, u32 q, u32 lo, u32 hi) {
    lanq_start(k, q, 2, lo, hi);
}

// 0x434C60: the answer to the id the screens named: 0 kind 3, 1 kind 4, any
// other answer keeps the kind.
template <class S>
void F_434c60(Ctx<S>& k, u32 q, u32 a) {
    using namespace lanq;
    if (a == 1) k.w32(q + kState, 4);
    if (a == 0) k.w32(q + kState, 3);
    k.w32(q + kTarget, k.r32(q + kAnswerId));
    k.w32(q + kTarget + 4, k.r32(q + kAnswerId + 4));
    k.w8(q + kQuiet, 0);
    k.w32(q + kAnswer, a);
    k.w32(q + kWait, 0);
    lanq_busy(k, q);
}

// 0x434CD0: a kind-5 query about the record the word 0x830D48 names; with no
// record named nothing starts.
template <class S>
void F_434cd0(Ctx<S>& k, u32 q) {
    using namespace lanq;
    const u32 record = k.r32(kKindRecord);
    if (record == 0) return;
    k.w32(q + kState, 5);
    k.w8(q + kQuiet, 0);
    k.w32(q + kTarget, k.r32(record + 16));
    k.w32(q + kTarget + 4, k.r32(record + 20));
    k.w32(q + kWait, 0);
    lanq_busy(k, q);
}

// ---- Leave and the LAN menu action ---------------------------------------------

// A session's or a listener's operation, skipped when the object, its table
// or the slot's routine is absent: a game session not made yet has no table
// to call through (the native rows skip the same calls).
template <class S, class... W>
u32 lanq_present_call(Ctx<S>& k, u32 object, u32 slot, W... args) {
    if (object == 0) return 0;
    const u32 table = k.r32(object);
    if (table == 0) return 0;
    const u32 routine = k.r32(table + 4 * slot);
    if (routine == 0) return 0;
    k.c.ecx = object;
    return k.indirect(routine, true, args...);
}

// 0x434E00: a session under way is told (slot 1 with 0); otherwise the game
// session becomes current and the menu action runs with no host selected.
template <class S>
void F_434e00(Ctx<S>& k) {
    using namespace lanq;
    const u32 s = k.r32(kCurrentSession);
    if (s != 0 && k.r8(s + 5) != 0) {
        lanq_present_call(k, s, 1, 0u);
        return;
    }
    if ((k.template method<0x56ee70>(kStateRecord) & 1) != 0) {
        lanq_present_call(k, k.r32(kCurrentSession), 1, 0u);
        return;
    }
    if (k.r32(kCurrentSession) == 0) k.w32(kCurrentSession, kGameSession);
    k.w32(kHostSelected, kNone);
    k.template call<0x454180>(1u, 0u);
}

// 0x454180: the selected host handed to the current session (slot 4); for
// action 0 the join object is told (slot 3) and the host search reset. With
// no current session, or a session or join object without its operation,
// nothing is called through it.
template <class S>
Tail F_454180(Ctx<S>& k, u32 action, u32 second) {
    using namespace lanq;
    const u32 s = k.r32(kCurrentSession);
    const i32 count = static_cast<i32>(k.r32(kHostCount));
    const u32 selected = k.r32(kHostSelected);
    if (s == 0) return k.done(0);
    if (action == 1) {
        if (count <= 0 && selected != kNone) return k.done(0);
        return k.done(lanq_present_call(k, s, 4, selected, second));
    }
    if (action != 0 || count == 0) return k.done(0);
    lanq_present_call(k, s, 4, selected, second);
    lanq_present_call(k, k.r32(kJoinTarget), 3);
    k.c.ecx = kSearch;
    return k.template jump<0x430b00>();
}

// ---- Settings, criteria and the session's destructor body ----------------------

// 0x434EB0: the LAN race settings bytes, sign-extended, and the room text
// into a host settings record.
template <class S>
void F_434eb0(Ctx<S>& k, u32 record) {
    const auto widened = [&](u32 at) { return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(at)))); };
    for (u32 i = 0; i < 13; ++i) k.w32(record + 20 + 4 * i, widened(0x65A7A4 + i));
    k.w32(record, widened(0x65A7B1));
    k.w32(record + 4, widened(0x65A7B2));
    k.external(lanq::kStrncpy, record + 72, 0x65A7B8u, 16u);
}

// 0x434F70: the criteria record from the LAN option words, -1 meaning any;
// a word outside its choices leaves its field. EDX ends -1.
template <class S>
void F_434f70(Ctx<S>& k, u32 r) {
    lancrit::race_criteria(k, r);
    k.c.edx = lanq::kNone;
}

// 0x434F60: EAX 1 when the word +28 is negative, EDX the word.
template <class S>
u32 F_434f60(Ctx<S>& k, u32 r) {
    const u32 w = k.r32(r + 28);
    k.c.edx = w;
    return w >> 31;
}

// 0x435B60 (object in EAX): the session's class back; nothing released.
template <class S>
void F_435b60(Ctx<S>& k, kit::Eax object) {
    k.w32(object, lanq::kSessionVtable);
}

}  // namespace vlrx86::body
