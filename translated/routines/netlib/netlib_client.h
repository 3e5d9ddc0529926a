// The network library's client object: its constructor, the start-up on a
// configuration, the service update through host lookups and server
// contact, the two pumps and the shutdown. One body per game routine,
// instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_values.h"

namespace vlrx86::body {

namespace nlc {
// The client's fields.
inline constexpr u32 kVtable = 0x5EC878;
inline constexpr u32 kConfig = 4, kLookup = 4, kPort = 6, kSocket = 8, kNames = 12, kNameCount = 20,
                     kServerPort = 24, kAddresses = 28, kAddressCount = 36, kTimeout = 40, kEndpoint = 44,
                     kCrypto = 48, kMap = 52, kManager = 76, kHandlers = 80, kTasks = 92, kStatus = 160,
                     kAddressRequest = 164, kProbeRequest = 168, kLookupTask = 172, kResolved = 176,
                     kResolvedCapacity = 180, kResolvedCount = 184, kServer = 188, kName = 192;
// Status words.
inline constexpr u32 kStopped = 0, kLooking = 1, kRunning = 2, kRefused = 0xFFFFFFFE, kUnreached = 0xFFFFFFFD,
                     kNoPort = 0xFFFFFFFC;
// Sizes of the objects the client makes.
inline constexpr u32 kSocketBytes = 8, kCryptoBytes = 44, kLookupBytes = 56, kEndpointBytes = 40,
                     kManagerBytes = 480, kAddressRequestBytes = 48, kProbeRequestBytes = 72;
// Exception handlers of the routines' frames.
inline constexpr u32 kConstructorHandler = 0x592D6C, kStartHandler = 0x592E79, kPumpHandler = 0x592EB0,
                     kUpdateHandler = 0x592D36;
inline constexpr u32 kNoState = 0xFFFFFFFF;
// The grace period of the shutdown, in seconds.
inline constexpr u32 kGrace = 0x62806C;
inline constexpr u32 kLogFile = 0x5EC440, kLogText = 0x5EC850;
inline constexpr float kLoad = 0.75f;
}  // namespace nlc

// The game's exception record for the routine's run: linked at fs:[0] with
// the state word -1, unlinked when the scope ends.
template <class S>
struct SehFrame {
    Ctx<S>& k;
    Locals frame;
    SehFrame(Ctx<S>& ctx, u32 handler) : k(ctx), frame(ctx.c, 12) {
        k.seh_link(frame.base, handler);
        k.w32(frame.base + 8, nlc::kNoState);
    }
    ~SehFrame() { k.seh_unlink(frame.base); }
    SehFrame(const SehFrame&) = delete;
    SehFrame& operator=(const SehFrame&) = delete;
};

// A new object of the library allocator, constructed only when the block
// came back: 0 otherwise.
template <class S, class Make>
u32 make_object(Ctx<S>& k, u32 bytes, Make make) {
    const u32 block = k.external(kAllocEntry, bytes);
    return block != 0 ? make(block) : 0;
}

// An object destroyed and freed through its vtable slot 0, its word cleared.
template <class S>
void delete_held(Ctx<S>& k, u32 holder) {
    const u32 object = k.r32(holder);
    if (object != 0) k.virtual_call(object, 0, 1u);
    k.w32(holder, 0);
}

// The host's own address records: each configured address with the bound
// port, appended to `list` (an empty array), through a record at `scratch`.
template <class S>
void own_records(Ctx<S>& k, u32 self, u32 list, u32 scratch, bool inline_append) {
    using namespace nlc;
    for (u32 i = 0; i < k.r32(self + kAddressCount); ++i) {
        const u32 address = k.template method<0x494370>(self + kAddresses, i);
        k.template method<0x524ec0>(scratch, address, u32{k.r16(self + kPort)});
        if (inline_append) {
            if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x524770>(list, 1u);
            k.template method<0x524ea0>(k.r32(list) + 8 * k.r32(list + 8), scratch);
            k.w32(list + 8, k.r32(list + 8) + 1);
        } else {
            k.template method<0x5247e0>(list, scratch);
        }
        k.template method<0x524cf0>(scratch);
    }
}

// The connection manager over the socket, the endpoint (one reference given
// to it), the client's map, the crypto context and a server list.
template <class S>
u32 make_manager(Ctx<S>& k, u32 self, u32 servers) {
    using namespace nlc;
    return make_object(k, kManagerBytes, [&](u32 block) {
        const u32 endpoint = k.r32(self + kEndpoint);
        if (endpoint != 0) k.w32(endpoint + kRefs, k.r32(endpoint + kRefs) + 1);
        return k.template method<0x55dcb0>(block, k.r32(self + kSocket), endpoint, self + kMap, k.r32(self + kCrypto),
                                           servers);
    });
}

// The character address of host name i.
template <class S>
u32 host_name(Ctx<S>& k, u32 self, u32 i) {
    const u32 cell = k.template method<0x52fc70>(self + nlc::kNames, i);
    return k.template method<0x48c360>(cell);
}

// A new lookup task started on host name i.
template <class S>
void start_lookup(Ctx<S>& k, u32 self, u32 i) {
    using namespace nlc;
    const u32 task = make_object(k, kLookupBytes, [&](u32 block) { return k.template method<0x534290>(block); });
    k.w32(self + kLookupTask, task);
    const u32 name = host_name(k, self, i);
    if (task != 0) k.template method<0x534360>(task, name, k.r32(self + kTimeout));
}

// Every host name logged at a line of the update, then status -3.
template <class S>
void unreached(Ctx<S>& k, u32 self, u32 line, u32 format) {
    using namespace nlc;
    for (u32 i = 0; i < k.r32(self + kNameCount); ++i)
        lib_log(k, kLogFile, 0x5EC828, line, 0x5EA6B8, kLogText, format, host_name(k, self, i));
    k.w32(self + kStatus, kUnreached);
}

// The two requests to the server whose record is at `server`, each stored
// (0 when refused) and sent; old ones destroyed first.
template <class S>
void server_contact(Ctx<S>& k, u32 self, u32 server) {
    using namespace nlc;
    if (k.r32(self + kAddressRequest) != 0) delete_held(k, self + kAddressRequest);
    const u32 address = make_object(k, kAddressRequestBytes, [&](u32 block) {
        return k.template method<0x5357f0>(block, k.r32(self + kSocket), server);
    });
    k.w32(self + kAddressRequest, address);
    if (address != 0) k.template method<0x5356c0>(address);
    if (k.r32(self + kProbeRequest) != 0) delete_held(k, self + kProbeRequest);
    const u32 probe =
        make_object(k, kProbeRequestBytes, [&](u32 block) { return k.template method<0x5355d0>(block, server); });
    k.w32(self + kProbeRequest, probe);
    if (probe != 0) k.template method<0x534b50>(probe);
}

// 0x531060: an empty client: the configuration's defaults, its map, handler
// list and task manager; status 0.
template <class S>
u32 F_531060(Ctx<S>& k, u32 self) {
    using namespace nlc;
    SehFrame<S> seh(k, kConstructorHandler);
    k.w32(self, kVtable);
    k.template method<0x4944a0>(self + kConfig);
    k.w32(self + kEndpoint, 0);
    k.w32(self + kCrypto, 0);
    k.template method<0x52fd20>(self + kMap, 4u, kLoad);
    k.w32(self + kManager, 0);
    k.template method<0x534080>(self + kHandlers);
    k.template method<0x533510>(self + kTasks, self + kHandlers);
    for (u32 o = kStatus; o <= kName; o += 4) k.w32(self + o, 0);
    return self;
}

// 0x531300: the start-up on a configuration: a port bound, the socket and
// crypto context made, then the first host lookup (status 1) or the endpoint
// and connection manager at once (status 2). AL 0 when refused.
template <class S>
Al F_531300(Ctx<S>& k, u32 self, u32 config) {
    using namespace nlc;
    SehFrame<S> seh(k, kStartHandler);
    if (k.r32(self + kStatus) != kStopped) {
        lib_log(k, kLogFile, 0x5EC8A0, 39, 0x5EA6B8, kLogText, 0x5EC8E4);
        k.w32(self + kStatus, kRefused);
        return {0};
    }
    k.template method<0x5308a0>(self + kConfig, config);
    const u32 asked = k.r16(self + kPort);
    const u32 port = k.template method<0x52fb40>(self, asked) & 0xFFFF;
    lib_log(k, kLogFile, 0x5EC8A0, 47, 0x5EA764, kLogText, 0x5EC87C, asked, port);
    if (port == 0) {
        k.w32(self + kStatus, kNoPort);
        return {0};
    }
    if (k.r32(self + kSocket) == 0) {
        const u32 socket =
            make_object(k, kSocketBytes, [&](u32 block) { return k.template method<0x5653f0>(block); });
        k.w32(self + kSocket, socket);
        if (socket != 0) k.virtual_call(socket, 1, 1u);
    }
    k.w16(self + kPort, port);
    if (const u32 socket = k.r32(self + kSocket); socket != 0) k.virtual_call(socket, 3, port);
    if (k.r32(self + kCrypto) == 0) {
        const u32 crypto =
            make_object(k, kCryptoBytes, [&](u32 block) { return k.template method<0x5656b0>(block); });
        k.w32(self + kCrypto, crypto);
        if (crypto != 0) k.template method<0x565940>(crypto);
    }
    if (k.r8(self + kLookup) != 0) {
        k.w32(self + kStatus, kLooking);
        k.w32(self + kServer, 0);
        k.w32(self + kName, 0);
        start_lookup(k, self, k.r32(self + kName));
        return {1};
    }
    k.w32(self + kStatus, kRunning);
    lib_assert(k, k.r32(self + kAddressCount) != 0, {kLogFile, 0x5EC8A0, 80, 0x627E10, 0x5EC7E0});
    Locals frame(k.c, 12 + 8 + 8 + 12);
    const u32 own = frame.at(0), scratch = frame.at(12), public_record = frame.at(20), servers = frame.at(28);
    for (u32 o : {0u, 4u, 8u}) k.w32(own + o, 0), k.w32(servers + o, 0);
    own_records(k, self, own, scratch, true);
    k.template method<0x524e80>(public_record);
    const u32 endpoint = make_object(
        k, kEndpointBytes, [&](u32 block) { return k.template method<0x5248e0>(block, own, public_record, 1u); });
    handle_store(k, self + kEndpoint, endpoint);
    k.w32(self + kManager, make_manager(k, self, servers));
    k.template method<0x433a00>(servers);
    k.template method<0x524cf0>(public_record);
    k.template method<0x433a00>(own);
    return {1};
}

// 0x531720: the client pump: every message the connection manager has
// received, collected into a local table and handed to the handler list. A
// client without a manager (its block was refused) collects nothing.
template <class S>
void F_531720(Ctx<S>& k, u32 self) {
    using namespace nlc;
    SehFrame<S> seh(k, kPumpHandler);
    lib_assert(k, k.r32(self + kStatus) == kRunning, {kLogFile, 0x5EC918, 342, 0x627E10, 0x5EC950});
    // The set is 40 bytes: its insertions keep their walk's pointers in its
    // last 16.
    Locals frame(k.c, 4 + 40 + 20);
    const u32 message = frame.at(0), table = frame.at(4), walk = frame.at(44);
    k.w32(message, 0);
    k.w32(table, table + 4);
    k.w32(table + 4, 0);
    k.w32(table + 8, table + 4);
    k.w32(table + 12, table + 4);
    k.w32(table + 16, 1);
    k.w32(table + 20, 0);
    if (const u32 manager = k.r32(self + kManager); manager != 0) {
        while ((k.template method<0x55d1f0>(manager, message) & 0xFF) != 0)
            if ((k.template method<0x530190>(table, message) & 0xFF) == 0) break;
    }
    k.template method<0x531220>(table, walk);
    while (k.r32(walk + 4) != 0) {
        const u32 cell = k.template method<0x530600>(walk);
        const u32 m = k.r32(cell);
        if (m != 0) k.w32(m + kRefs, k.r32(m + kRefs) + 1);
        k.template method<0x533f60>(self + kHandlers, m);
    }
    k.template call<0x523200>(k.r32(walk + 8));
    for (u32 o : {8u, 12u, 16u}) k.w32(walk + o, 0);
    k.template method<0x5307e0>(table);
    if (const u32 m = k.r32(message); m != 0) {
        const u32 refs = k.r32(m + kRefs) - 1;
        k.w32(m + kRefs, refs);
        if (refs == 0) k.virtual_call(m, 0, 1u);
    }
}

// 0x52FAE0: the service pump: the task manager, then the connection manager
// when there is one.
template <class S>
void F_52fae0(Ctx<S>& k, u32 self) {
    using namespace nlc;
    lib_assert(k, k.r32(self + kStatus) == kRunning, {kLogFile, 0x5EC44C, 333, 0x627E10, 0x5EC478});
    k.template method<0x532ee0>(self + kTasks);
    if (const u32 manager = k.r32(self + kManager); manager != 0) k.template method<0x55dd90>(manager);
}

// 0x5318A0: the shutdown: the connections' grace period with both pumps, the
// manager, socket and requests released, the lists emptied, status 0. The
// endpoint, the crypto context and a lookup task stay.
template <class S>
void F_5318a0(Ctx<S>& k, u32 self) {
    using namespace nlc;
    if (const u32 manager = k.r32(self + kManager); manager != 0) {
        k.template method<0x55cb40>(manager);
        Locals timer(k.c, 16);
        k.template method<0x565b80>(timer.base);
        k.template method<0x565af0>(timer.base);
        for (;;) {
            const double grace = k.rf(kGrace);
            k.c.ecx = timer.base;
            if (!(grace > k.template call_st0<0x565b50>())) break;
            k.template method<0x531720>(self);
            k.template method<0x52fae0>(self);
            k.template call<0x534af0>(20u);
        }
        k.template method<0x55d9e0>(manager);
        k.template method<0x55e100>(manager);
        k.template call<0x523200>(manager);
        k.w32(self + kManager, 0);
    }
    if (const u32 socket = k.r32(self + kSocket); socket != 0) {
        k.virtual_call(socket, 6);
        k.virtual_call(socket, 0, 1u);
        k.w32(self + kSocket, 0);
    }
    if (k.r32(self + kAddressRequest) != 0) delete_held(k, self + kAddressRequest);
    if (k.r32(self + kProbeRequest) != 0) delete_held(k, self + kProbeRequest);
    k.w32(self + kStatus, kStopped);
    k.w32(self + kServer, 0);
    k.w32(self + kName, 0);
    k.template method<0x4943d0>(self + kAddresses);
    k.template method<0x45aaa0>(self + kNames);
    k.template method<0x433a00>(self + kResolved);
}

// 0x5308F0: one step of the service update: the host lookups one name after
// another, the resolved servers then tried in turn, until the client runs
// (status 2) or no server is left (status -3).
template <class S>
void F_5308f0(Ctx<S>& k, u32 self) {
    using namespace nlc;
    if (k.r8(self + kLookup) == 0 || k.r32(self + kStatus) != kLooking) return;
    Locals align(k.c, k.c.esp & 4);
    SehFrame<S> seh(k, kUpdateHandler);
    Locals frame(k.c, 4 + 4 + 8 + 8 + 12 + 8 + 8 + 12);
    const u32 word = frame.at(0), address = frame.at(4), record = frame.at(8), server = frame.at(16),
              own = frame.at(24), scratch = frame.at(36), public_record = frame.at(44), servers = frame.at(52);
    const u32 names = k.r32(self + kNameCount);
    const u32 task = k.r32(self + kLookupTask);
    u32 i = k.r32(self + kName);
    const bool all_named = i == names;
    if (task != 0 && i != names) {
        const u32 s = k.template method<0x5341d0>(task);
        if (s == 0) {
            for (u32 j = 0; j < k.template method<0x534230>(task); ++j) {
                k.template method<0x534240>(task, word, j);
                k.template method<0x524e00>(address, k.r32(word));
                k.template method<0x524ec0>(record, address, u32{k.r16(self + kServerPort)});
                const u32 list = self + kResolved;
                if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x524770>(list, 1u);
                k.template method<0x524ea0>(k.r32(list) + 8 * k.r32(list + 8), record);
                k.w32(list + 8, k.r32(list + 8) + 1);
                k.template method<0x524cf0>(record);
                k.template method<0x524cf0>(address);
            }
            k.w32(self + kName, ++i);
        } else if (s == 2) {
            k.w32(self + kName, ++i);
        }
        if (i < names) {
            if (s != 1) {
                delete_held(k, self + kLookupTask);
                start_lookup(k, self, i);
            }
            return;
        }
        if (i > names) return;
        // The last lookup has ended: the first server is contacted.
        if (k.r32(self + kLookupTask) != 0) delete_held(k, self + kLookupTask);
        k.w32(self + kLookupTask, 0);
        if (k.r32(self + kResolvedCount) == 0) {
            unreached(k, self, 170, 0x5EC85C);
            return;
        }
        k.template method<0x524ea0>(server, k.template method<0x4339a0>(self + kResolved, k.r32(self + kServer)));
        server_contact(k, self, server);
        k.template method<0x524cf0>(server);
        return;
    }
    const u32 request = k.r32(self + kAddressRequest), probe = k.r32(self + kProbeRequest);
    const bool request_busy = request != 0 && (k.template method<0x535770>(request) & 0xFF) != 0;
    if (request_busy) k.template method<0x5358f0>(request);
    const bool probe_busy = probe != 0 && (k.template method<0x534c40>(probe) & 0xFF) != 0;
    if (probe_busy) k.template method<0x535430>(probe);
    if (!all_named || request_busy || probe_busy) return;
    // A request slot holding 0 counts as idle and failed.
    const bool replied = request != 0 && (k.template method<0x535790>(request) & 0xFF) != 0;
    const bool probed = replied && probe != 0 && (k.template method<0x534c50>(probe) & 0xFF) != 0;
    if (probed) {
        lib_assert(k, k.r32(self + kAddressCount) != 0, {kLogFile, 0x5EC828, 198, 0x627E10, 0x5EC7E0});
        for (u32 o : {0u, 4u, 8u}) k.w32(own + o, 0), k.w32(servers + o, 0);
        own_records(k, self, own, scratch, false);
        k.template method<0x524ea0>(public_record, k.template method<0x5357a0>(request));
        const u32 endpoint = make_object(k, kEndpointBytes, [&](u32 block) {
            const u32 tag = k.r32(k.template method<0x534c60>(probe));
            return k.template method<0x5248e0>(block, own, public_record, tag);
        });
        k.template method<0x526a50>(self + kEndpoint, endpoint);
        delete_held(k, self + kAddressRequest);
        delete_held(k, self + kProbeRequest);
        k.template method<0x433940>(servers, self + kResolved);
        if (const u32 answered = k.r32(self + kServer); answered != 0) {
            // The server that answered stands first.
            k.template method<0x524ea0>(k.template method<0x4339a0>(servers, 0u),
                                        k.template method<0x4339a0>(self + kResolved, answered));
            k.template method<0x524ea0>(k.template method<0x4339a0>(servers, answered),
                                        k.template method<0x4339a0>(self + kResolved, 0u));
        }
        k.w32(self + kManager, make_manager(k, self, servers));
        k.w32(self + kStatus, kRunning);
        k.template method<0x433a00>(servers);
        k.template method<0x524cf0>(public_record);
        k.template method<0x433a00>(own);
        return;
    }
    const u32 next = k.r32(self + kServer) + 1;
    if (next >= k.r32(self + kResolvedCount)) {
        unreached(k, self, 269, 0x5EC780);
        return;
    }
    lib_log(k, kLogFile, 0x5EC828, 246, 0x5EA764, kLogText, 0x5EC7AC);
    k.w32(self + kServer, next);
    k.template method<0x524ea0>(server, k.template method<0x4339a0>(self + kResolved, next));
    server_contact(k, self, server);
    k.template method<0x524cf0>(server);
}

}  // namespace vlrx86::body
