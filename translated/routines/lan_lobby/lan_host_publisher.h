// The host's announcement of its LAN game to the library's session
// service: the publisher listener (its constructor, the host open, its
// per-frame state machine and its close), the settings refresh with the
// published slots, and the create and update steps that fill the
// announcement record and submit it.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_records.h"

namespace vlrx86::body {

namespace lanpub {
inline constexpr u32 kPublisher = 0x988ED4, kPublisherVtable = 0x627C6C;
inline constexpr u32 kCreateRequest = 20, kUpdateRequest = 24, kUpdateTimer = 28, kCreateTimer = 32, kAdvertised = 36;
inline constexpr u32 kGameSession = 0x98A650, kStarted = 5, kHosting = 7, kCreateMark = 0x98A700;
inline constexpr u32 kCurrentSession = 0x7D68AC, kHostPlayer = 92, kPlayerClass = 592;
inline constexpr u32 kNetContext = 0x98A6FC, kSender = 4, kService = 8, kInfo = 12, kClient = 140;
// The host's settings record.
inline constexpr u32 kSettings = 0x77FF90, kMaxPlayers = 0, kPrivateSlots = 4, kJoinedPublic = 8, kJoinedPrivate = 12,
                     kStateFlag = 16, kRaceSettings = 20, kRoomText = 72;
// What was last published, and its sixteen setting slots.
inline constexpr u32 kPublished = 0x95AD7C, kOpenPrivate = 0, kOpenPublic = 4, kPublishedPublic = 8,
                     kPublishedPrivate = 268;
inline constexpr u32 kSlots = 0x95AD88, kSlotBytes = 16, kSlotCount = 16, kSettingKinds = 0x780070;
inline constexpr u32 kHostName = 0x830C20, kHostNameSet = 0x830C40, kHostNameShown = 0x830C38;
inline constexpr u32 kStateRecord = 0x659930;
// The first update check waits for this many frames; a create request is
// abandoned after this many.
inline constexpr i32 kUpdateWait = 60, kCreateWait = 1200;
inline constexpr u32 kReplyBytes = 28;
inline constexpr u32 kCreating = 1, kFailed = 2, kNotStarted = 6, kFailedStarted = 7;
inline constexpr u32 kRefusedParam = 11, kRefusedStartedParam = 10;

// A request handle given back and its word cleared.
template <class S>
void give_back(Ctx<S>& k, u32 word) {
    const u32 handle = k.r32(word);
    if (handle == 0) return;
    k.template method<0x525f80>(handle);
    k.w32(word, 0);
}

// The event record cleared, then a code (and its detail) stored.
template <class S>
void report(Ctx<S>& k, u32 listener, u32 code, u32 param = 0) {
    k.template method<0x48f8e0>(listener + 4);
    if (code != 0) k.w32(listener + 4, code);
    if (param != 0) k.w32(listener + 8, param);
}

// The announcement's counts, flag word, names and settings from the host's
// settings and what was published.
template <class S>
void fill_announcement(Ctx<S>& k, u32 info) {
    k.template method<0x5274e0>(info, k.r32(kPublished + kOpenPublic));
    k.template method<0x527500>(info, k.r32(kPublished + kOpenPrivate));
    k.template method<0x527520>(info, k.r32(kPublished + kPublishedPublic));
    k.template method<0x527530>(info, k.r32(kPublished + kPublishedPrivate));
    k.w32(info + 36, k.r8(kSettings + kStateFlag));
    k.template call<0x431d40>(kit::Eax{kHostName}, kit::Edx{info});
    k.template call<0x431e10>(kit::Eax{kSettings + kRoomText}, kit::Edx{info});
    for (u32 i = 0; i < 13; ++i) k.w32(info + 76 + 4 * i, k.r32(kSettings + kRaceSettings + 4 * i));
}
}  // namespace lanpub

// ---- The publisher ------------------------------------------------------------

// 0x431350 (object in ESI): idle, no requests, not advertised.
template <class S>
u32 F_431350(Ctx<S>& k, kit::Esi self) {
    using namespace lanpub;
    k.template method<0x48f910>(self.value);
    for (const u32 at : {kCreateRequest, kUpdateRequest, kCreateTimer, kUpdateTimer}) k.w32(self + at, 0);
    k.w8(self + kAdvertised, 0);
    k.w32(self, kPublisherVtable);
    return self;
}

// 0x431B10: the game session made current, the host's settings taken with
// at least two players and a public place left, and the publisher armed.
template <class S>
void F_431b10(Ctx<S>& k, u32 flag) {
    using namespace lanpub;
    k.w32(kCurrentSession, kGameSession);
    k.w32(kSettings + kJoinedPublic, 0);
    k.w32(kSettings + kJoinedPrivate, 0);
    k.w8(kSettings + kStateFlag, 0);
    if ((flag & 0xFF) == 0) {
        k.w32(kSettings + kMaxPlayers, 6);
        k.w32(kSettings + kPrivateSlots, 0);
    }
    k.template method<0x434eb0>(kSettings);
    if (static_cast<i32>(k.r32(kSettings + kMaxPlayers)) <= 2) k.w32(kSettings + kMaxPlayers, 2);
    const i32 most = static_cast<i32>(k.r32(kSettings + kMaxPlayers)) - 1;
    if (static_cast<i32>(k.r32(kSettings + kPrivateSlots)) >= most) k.w32(kSettings + kPrivateSlots, static_cast<u32>(most));
    k.template method<0x48f8e0>(kPublisher + 4);
    k.w32(kPublisher + kCreateTimer, 0);
    k.w32(kPublisher + 4, kCreating);
}

// 0x4313C0: one frame of the publisher. While advertising a started
// session it sends an update once 60 frames have passed and something
// changed (checking again every frame until something has); while creating
// it submits the announcement, takes the library's answer (the session
// started on acceptance) and gives up after 1,200 frames; an update's reply
// is read and given back.
template <class S>
void F_4313c0(Ctx<S>& k, u32 self) {
    using namespace lanpub;
    const u32 cookie = k.guard_load();
    auto started = [&] { return k.r8(kGameSession + kStarted) != 0; };
    auto hosting = [&] { return k.r8(kGameSession + kHosting) != 0; };
    auto advertised = [&] { return k.r8(self + kAdvertised) != 0; };
    auto context = [&] { return k.r32(kNetContext); };
    auto pump = [&] { return k.template method<0x526d10>(k.r32(context() + kClient)); };
    bool checked = false;
    if (advertised() && hosting() && started()) {
        checked = true;
        const i32 t = static_cast<i32>(k.r32(self + kUpdateTimer));
        k.w32(self + kUpdateTimer, static_cast<u32>(t + 1));
        if (t >= kUpdateWait && k.r32(self + kUpdateRequest) == 0) {
            bool differ = k.template call<0x431010>(kit::Ebx{0}) != 0;
            if (!differ) {
                const i32 max = static_cast<i32>(k.r32(kSettings + kMaxPlayers)),
                          priv = static_cast<i32>(k.r32(kSettings + kPrivateSlots)),
                          pub = static_cast<i32>(k.r32(kSettings + kJoinedPublic)),
                          joined = static_cast<i32>(k.r32(kSettings + kJoinedPrivate));
                differ = static_cast<i32>(k.r32(kPublished + kPublishedPublic)) != pub ||
                         static_cast<i32>(k.r32(kPublished + kOpenPublic)) != max - priv - pub ||
                         static_cast<i32>(k.r32(kPublished + kPublishedPrivate)) != joined ||
                         static_cast<i32>(k.r32(kPublished + kOpenPrivate)) != priv - joined;
            }
            if (differ) {
                k.w32(self + kUpdateTimer, 0);
                k.template call<0x4316b0>(kit::Esi{self});
            }
        }
    }
    if (!checked && k.r32(self + kCreateRequest) == 0 && k.r32(self + kUpdateRequest) == 0 &&
        k.r32(self + 4) != kCreating) {
        k.w32(self + kUpdateTimer, 0);
        k.w32(self + kCreateTimer, 0);
        k.guard_check(cookie);
        return;
    }
    if (k.r32(self + 4) == kCreating) {
        if (pump() == 2) {
            const u32 request = k.r32(self + kCreateRequest);
            if (request == 0) {
                k.template method<0x431850>(self);
            } else if (k.template method<0x48c360>(request) == 2 && !started()) {
                Locals reply(k.c, kReplyBytes);
                k.template method<0x527370>(reply.base);
                const u32 ctx = context();
                const bool ok = (k.template method<0x526340>(k.r32(ctx + kSender), request, reply.base) & 0xFF) != 0;
                if (ok) {
                    k.template method<0x527490>(ctx + kInfo, reply.base + 4);
                    k.template method<0x5274b0>(ctx + kInfo, reply.base + 12);
                    k.w8(self + kAdvertised, 1);
                    k.template method<0x454c60>(kGameSession, 1u);
                    report(k, self, 0);
                } else if (!started()) {
                    report(k, self, kFailed, kRefusedParam);
                } else {
                    report(k, self, kFailedStarted, kRefusedStartedParam);
                }
                give_back(k, self + kCreateRequest);
                k.w32(self + kCreateTimer, 0);
                k.template method<0x5272c0>(reply.base);
            }
        }
        const i32 waited = static_cast<i32>(k.r32(self + kCreateTimer)) + 1;
        k.w32(self + kCreateTimer, static_cast<u32>(waited));
        if (waited > kCreateWait) {
            report(k, self, kFailed, kRefusedParam);
            give_back(k, self + kCreateRequest);
            k.w32(self + kCreateTimer, 0);
        }
    }
    if (advertised() && hosting() && started() && pump() == 2) {
        const u32 request = k.r32(self + kUpdateRequest);
        if (request != 0 && k.template method<0x48c360>(request) == 2) {
            k.template method<0x526340>(k.r32(context() + kSender), request, 0u);
            give_back(k, self + kUpdateRequest);
        }
    }
    k.guard_check(cookie);
}

// 0x431380: the publisher closed: not advertised, both requests given
// back, the timers and the event record cleared.
template <class S>
kit::Tail F_431380(Ctx<S>& k, u32 self) {
    using namespace lanpub;
    if (k.r8(self + kAdvertised) != 0) k.w8(self + kAdvertised, 0);
    give_back(k, self + kCreateRequest);
    give_back(k, self + kUpdateRequest);
    k.w32(self + kCreateTimer, 0);
    k.w32(self + kUpdateTimer, 0);
    k.c.ecx = self;
    return k.template jump<0x48f900>();
}

// ---- The settings refresh and the announcement steps ---------------------------

// 0x431010 (force in BL): the race settings copied in again and every
// published slot given its kind and value, marked changed when forced or
// when the value differs; the two name slots likewise. Nonzero when any
// slot changed.
template <class S>
u32 F_431010(Ctx<S>& k, kit::Ebx force_register) {
    using namespace lanpub;
    const u32 force = force_register.value & 0xFF;
    k.template method<0x434eb0>(kSettings);
    k.w8(kSettings + kStateFlag, (k.template method<0x56ee70>(kStateRecord) & 5) != 0 ? 1 : 0);
    auto setting = [&](u32 i) { return k.r32(kSettings + kRaceSettings + 4 * i); };
    auto publish = [&](u32 slot, u32 value) {
        const u32 at = kSlots + kSlotBytes * slot;
        k.w32(at, k.r32(kSettingKinds + 4 * slot));
        k.w8(at + 4, force != 0 || value != k.r32(at + 8) ? 1 : 0);
        k.w32(at + 8, value);
    };
    publish(0, k.r8(kSettings + kStateFlag));
    publish(3, setting(0));
    publish(4, setting(1));
    // Slots 5 and 6 take the third and fourth settings crossed.
    publish(5, setting(3));
    publish(6, setting(2));
    for (u32 slot = 7; slot <= 14; ++slot) publish(slot, setting(slot - 3));
    u32 host_class = 1;
    const u32 session = k.r32(kCurrentSession);
    if (session != 0 && k.r32(session + kHostPlayer) != 0) host_class = k.r32(k.r32(session + kHostPlayer) + kPlayerClass);
    k.w32(kSettings + kRaceSettings + 4 * 12, host_class);
    publish(15, host_class);
    u32 any = 0;
    for (const u32 slot : {0u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
        if (k.r8(kSlots + kSlotBytes * slot + 4) == 1) any = 1;
    if (k.r8(kHostNameSet) != 0 && k.r8(kHostNameShown) != 0) any |= k.template call<0x430f00>(kHostName, 0u, force);
    any |= k.template call<0x430f00>(kSettings + kRoomText, 1u, force);
    return any;
}

// 0x431850: the announcement created: the host the one joined player,
// every slot cleared and refreshed by force, the record filled with this
// machine's connection, and the create request submitted (`code` 1), or
// nothing submitted for want of a sender or a handle (`code` 6).
template <class S>
void F_431850(Ctx<S>& k, u32 self) {
    using namespace lanpub;
    const u32 cookie = k.guard_load();
    {
        k.w8(kCreateMark, 0);
        k.w32(kSettings + kJoinedPublic, 1);
        k.w32(kSettings + kJoinedPrivate, 0);
        k.fill(kSlots, 0, kSlotBytes * kSlotCount);
        k.template call<0x431010>(kit::Ebx{1});
        const i32 max = static_cast<i32>(k.r32(kSettings + kMaxPlayers)),
                  priv = static_cast<i32>(k.r32(kSettings + kPrivateSlots)),
                  pub = static_cast<i32>(k.r32(kSettings + kJoinedPublic)),
                  joined = static_cast<i32>(k.r32(kSettings + kJoinedPrivate));
        k.w32(kPublished + kPublishedPublic, static_cast<u32>(pub));
        k.w32(kPublished + kPublishedPrivate, static_cast<u32>(joined));
        k.w32(kPublished + kOpenPrivate, static_cast<u32>(priv - joined));
        k.w32(kPublished + kOpenPublic, static_cast<u32>(max - pub - priv));
        const u32 ctx = k.r32(kNetContext), info = ctx + kInfo;
        Locals reference(k.c, 4);
        k.template method<0x5300e0>(k.r32(ctx + kService), reference.base);
        const u32 connection = k.r32(reference.base);
        if (connection != 0) k.w32(connection + kRefs, k.r32(connection + kRefs) + 1);
        k.template method<0x527810>(info, connection);
        fill_announcement(k, info);
        const u32 sender = k.template method<0x526670>(k.r32(ctx + kClient));
        k.w32(ctx + kSender, sender);
        const u32 request = sender != 0 ? k.template method<0x5262e0>(sender, 0u, info) : 0;
        k.w32(self + kCreateRequest, request);
        report(k, self, request != 0 ? kCreating : kNotStarted);
        release_reference(k, k.r32(reference.base));
    }
    k.guard_check(cookie);
}

// 0x4316B0 (publisher in ESI): the counts published again and the record
// refilled; an update submitted unless one is still out.
template <class S>
void F_4316b0(Ctx<S>& k, kit::Esi self) {
    using namespace lanpub;
    const i32 max = static_cast<i32>(k.r32(kSettings + kMaxPlayers)),
              priv = static_cast<i32>(k.r32(kSettings + kPrivateSlots)),
              pub = static_cast<i32>(k.r32(kSettings + kJoinedPublic)),
              joined = static_cast<i32>(k.r32(kSettings + kJoinedPrivate));
    k.w32(kPublished + kPublishedPublic, static_cast<u32>(pub));
    k.w32(kPublished + kOpenPublic, static_cast<u32>(max - priv - pub));
    k.w32(kPublished + kOpenPrivate, static_cast<u32>(priv - joined));
    k.w32(kPublished + kPublishedPrivate, static_cast<u32>(joined));
    const u32 ctx = k.r32(kNetContext), info = ctx + kInfo;
    fill_announcement(k, info);
    if (k.r32(self + kUpdateRequest) == 0)
        k.w32(self + kUpdateRequest, k.template method<0x526300>(k.r32(ctx + kSender), 0u, info));
}

}  // namespace vlrx86::body
