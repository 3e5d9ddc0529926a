// The socket back ends: the virtual LAN in a private directory, UDP sockets
// over the loopback address only, and the interface filter over made-up
// lists.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "copies_rig.h"
#include "lan/lan_sockets.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"

namespace {

using velora::platform::native_network_stats;

using velora::platform::PcNetworkInterface;
using velora::platform::PcNetworkPlatform;
namespace lan = velora::platform::lan;

// The result is in network byte order, as inet_pton stores it, so it compares directly with the
// addresses the platform takes and returns. A malformed text fails the test but does not stop it.
unsigned ip(const char* dotted) {
    in_addr a{};
    EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1) << dotted;
    return a.s_addr;
}

using lan_test::VlanDir;

// One datagram waiting at `fd` (the sockets are non-blocking), within a second.
int receive_within(const PcNetworkPlatform& p, int fd, std::vector<unsigned char>& buffer, unsigned& address,
                   unsigned short& port) {
    // The steady clock keeps the limit at one second even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        const int r = p.receive(fd, buffer.data(), static_cast<unsigned>(buffer.size()), address, port);
        // Zero means nothing to hand over yet, so only a length or -1 ends the wait early. A
        // dropped datagram gives 0 too, and the loop then goes on to the one behind it. The time
        // is checked after the receive, so there is at least one attempt.
        if (r != 0 || std::chrono::steady_clock::now() > end) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Makes a single attempt and takes the datagram off the queue, so a second call that gives 0 shows
// there was just one. It does not wait: the callers use it after sends between Unix-domain
// sockets, where the datagram is queued before the send returns.
int waiting(const PcNetworkPlatform& p, int fd) {
    std::vector<unsigned char> buffer(64);
    unsigned address = 0;
    unsigned short port = 0;
    return p.receive(fd, buffer.data(), 64, address, port);
}

TEST(VlanSetting, SplitsAtTheLastColon) {
    struct Case {
        const char* setting;
        const char* directory;
        const char* address;  // null: 0.0.0.0
    };
    // The second directory has a colon of its own, so splitting at the first one would give
    // "/tmp/a". An incomplete or empty address still yields the directory, with 0 for the address.
    const Case cases[] = {
        {"/tmp/lan:10.0.0.2", "/tmp/lan", "10.0.0.2"},
        {"/tmp/a:b/lan:10.0.0.2", "/tmp/a:b/lan", "10.0.0.2"},
        {"/tmp/lan:10.0.0", "/tmp/lan", nullptr},
        {"/tmp/lan:", "/tmp/lan", nullptr},
    };
    for (const Case& c : cases) {
        const lan::VlanSetting s = lan::vlan_setting(c.setting);
        EXPECT_EQ(s.directory, c.directory) << c.setting;
        EXPECT_EQ(s.address, c.address != nullptr ? ip(c.address) : 0u) << c.setting;
    }
}

// The sender's name, as recvfrom hands it: only `length` bytes count.
TEST(VlanSender, ParsesAddressAndPortWithinTheLength) {
    struct Case {
        const char* name;
        std::size_t length;  // 0: the whole text
        bool shaped;
        const char* address;  // null: 0
        unsigned port;        // host order; 7 = left as passed
    };
    // The text up to the colon takes 18 bytes, so a length of 19 leaves the port "4", and 23 takes
    // in the NUL and the "99" behind it. Ports above 65535 give 0 instead of wrapping: 4294967297
    // cut to 32 bits would be 1. Tab and carriage return are skipped as white space; \b and \x0e
    // lie just outside that range and are not. "host" shows that a name can be shaped, with a
    // port, and still have address 0.
    const Case cases[] = {
        {"/tmp/lan/10.0.0.3:41456", 0, true, "10.0.0.3", 41456},
        {"/tmp/lan/10.0.0.3:41456", 19, true, "10.0.0.3", 4},  // cut inside the port
        {"/tmp/lan/10.0.0.3:65535", 0, true, "10.0.0.3", 65535},
        {"/tmp/lan/10.0.0.3:65536", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:4294967297", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:99999999999999999999", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:-5", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:-0", 0, true, "10.0.0.3", 0},
        // Only the leading digits count, as atoi reads them.
        {"/tmp/lan/10.0.0.3:41a", 0, true, "10.0.0.3", 41},
        {"/tmp/lan/10.0.0.3:65535z", 0, true, "10.0.0.3", 65535},
        {"/tmp/lan/10.0.0.3:65536z", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:4 1", 0, true, "10.0.0.3", 4},
        {"/tmp/lan/10.0.0.3:a41", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3: \t41", 0, true, "10.0.0.3", 41},
        {"/tmp/lan/10.0.0.3:\r+41x", 0, true, "10.0.0.3", 41},
        {"/tmp/lan/10.0.0.3:+", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:++41", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:\b41", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:\x0e" "41", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/10.0.0.3:41\0" "99", 23, true, "10.0.0.3", 41},
        {"/tmp/lan/10.0.0.3:", 0, true, "10.0.0.3", 0},
        {"/tmp/lan/host:41455", 0, true, nullptr, 41455},
        {"/tmp/a:b/lan", 0, false, nullptr, 7},
        {"10.0.0.3:41456", 0, false, nullptr, 7},
        {"", 0, false, nullptr, 7},
    };
    for (const Case& c : cases) {
        // Both start with values no case expects from parsing, which shows what was written. A
        // name that is not shaped still has its address set to 0, while the port keeps the 7.
        unsigned address = 0xDEADBEEF;
        unsigned short port = htons(7);
        // strlen would stop at an embedded NUL, so the case with one must give its length itself.
        const std::size_t length = c.length != 0 ? c.length : std::strlen(c.name);
        EXPECT_EQ(lan::vlan_sender(c.name, length, address, port), c.shaped) << c.name;
        EXPECT_EQ(address, c.address != nullptr ? ip(c.address) : 0u) << c.name;
        EXPECT_EQ(ntohs(port), c.port) << c.name;
    }
}

// A broadcast reaches every other socket of its port in the directory.
TEST(Vlan, BroadcastAndUnicastReachTheirNames) {
    VlanDir dir;
    const std::string d = dir.path();
    const PcNetworkPlatform own = velora::platform::vlan_platform(d + ":10.0.0.2");
    const PcNetworkPlatform three = velora::platform::vlan_platform(d + ":10.0.0.3");
    const PcNetworkPlatform four = velora::platform::vlan_platform(d + ":10.0.0.4");
    const PcNetworkPlatform other_net = velora::platform::vlan_platform(d + ":10.0.1.255");
    // open takes the port in host order, as the file name checked below shows, while send takes it
    // in network order, hence the htons there.
    const int own_fd = own.open(41455, false);
    const int three_fd = three.open(41455, false);
    const int three_other_port = three.open(41456, false);
    const int four_fd = four.open(41455, false);
    const int far_fd = other_net.open(41455, false);
    for (int fd : {own_fd, three_fd, three_other_port, four_fd, far_fd}) ASSERT_GE(fd, 0);
    EXPECT_TRUE(std::filesystem::exists(d + "/10.0.0.2:41455"));

    struct Case {
        const char* to;
        // The sender has a column as well: its own broadcast must not come back to it.
        int own, three, three_other_port, four, far;  // datagrams each receives
    };
    const Case cases[] = {
        // Every socket of the port in the directory, whatever its network.
        {"255.255.255.255", 0, 1, 0, 1, 1},
        {"10.0.0.255", 0, 1, 0, 1, 1},
        {"10.0.1.255", 0, 0, 0, 0, 1},
        {"10.0.0.4", 0, 0, 0, 1, 0},
        {"10.0.0.9", 0, 0, 0, 0, 0},  // nobody of that name: still the full length
    };
    const unsigned char bytes[5] = {1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        EXPECT_EQ(own.send(own_fd, bytes, 5, ip(c.to), htons(41455)), 5) << c.to;
        EXPECT_EQ(waiting(own, own_fd) > 0, c.own == 1) << c.to;
        EXPECT_EQ(waiting(three, three_fd) > 0, c.three == 1) << c.to;
        EXPECT_EQ(waiting(three, three_other_port) > 0, c.three_other_port == 1) << c.to;
        EXPECT_EQ(waiting(four, four_fd) > 0, c.four == 1) << c.to;
        EXPECT_EQ(waiting(other_net, far_fd) > 0, c.far == 1) << c.to;
        // The checks above took one datagram from each receiver. Anything left now would be a
        // duplicate, and would also be counted in the next case. Receiving depends on the
        // descriptor alone, so own can read the others' sockets.
        for (int fd : {own_fd, three_fd, three_other_port, four_fd, far_fd}) EXPECT_EQ(waiting(own, fd), 0) << c.to;
    }
    // The interface list is the own /24.
    const std::vector<PcNetworkInterface> list = own.interfaces();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].address, ip("10.0.0.2"));
    EXPECT_EQ(list[0].broadcast, ip("10.0.0.255"));
    EXPECT_EQ(list[0].netmask, ip("255.255.255.0"));
    for (int fd : {own_fd, three_fd, three_other_port, four_fd, far_fd}) own.close(fd);
    // A failed open returns -1, and close must accept that value.
    own.close(-1);
    // Socket files outlive their sockets.
    EXPECT_TRUE(std::filesystem::exists(d + "/10.0.0.2:41455"));
}

// The sender is read from the name of the socket it came from.
TEST(Vlan, ReceiveNamesTheSender) {
    // The dropped counter is a module's: one for this case.
    velora::platform::NativeRuntimeContext context;
    // The state has to exist in this context before the counter is read. The checks compare with a
    // reading taken just before each datagram, so the starting value does not matter.
    lan::state(context);
    VlanDir dir;
    const PcNetworkPlatform own = velora::platform::vlan_platform(dir.path() + ":10.0.0.2");
    const PcNetworkPlatform three = velora::platform::vlan_platform(dir.path() + ":10.0.0.3");
    const int fd = own.open(41455, false);
    const int from = three.open(41456, false);
    ASSERT_GE(fd, 0);
    ASSERT_GE(from, 0);
    std::vector<unsigned char> buffer(16);
    unsigned address = 0;
    unsigned short port = htons(9);
    // An empty queue gives 0, not -1; receive_within relies on that to tell waiting from failure.
    EXPECT_EQ(own.receive(fd, buffer.data(), 16, address, port), 0);  // nothing waiting
    const unsigned char bytes[3] = {7, 8, 9};
    // The two ports differ, so that the port received can only be the sender's 41456 and not the
    // receiver's own 41455.
    three.send(from, bytes, 3, ip("10.0.0.2"), htons(41455));
    EXPECT_EQ(receive_within(own, fd, buffer, address, port), 3);
    EXPECT_EQ(address, ip("10.0.0.3"));
    EXPECT_EQ(port, htons(41456));
    EXPECT_EQ(buffer[2], 9);

    // Only a socket of the LAN's own folder is a sender; a datagram from
    // any other is dropped and the next one received. Each case sends its
    // stranger's datagram, then one from 10.0.0.3.
    VlanDir elsewhere;
    struct Case {
        const char* what;
        std::string name;  // empty: an unnamed socket
    };
    // The third name begins with the folder's path but goes on with "x", so comparing the prefix
    // without the slash after it would let it in. The last one is in the right folder, but "host"
    // gives no address.
    const Case cases[] = {
        {"unnamed", ""},
        {"another folder", elsewhere.path() + "/10.0.0.5:41455"},
        {"the folder's name as a prefix", dir.path() + "x/10.0.0.5:41455"},
        {"no address", dir.path() + "/host:41455"},
    };
    sockaddr_un to{};
    // The structure is zeroed, so the bytes after the copied name end it, although memcpy brings
    // no NUL.
    to.sun_family = AF_UNIX;
    const std::string name = dir.path() + "/10.0.0.2:41455";
    std::memcpy(to.sun_path, name.c_str(), name.size());
    for (const Case& c : cases) {
        // A plain socket is used because the platform would bind it to a name in its own
        // directory; here it must stay unnamed or take a foreign name.
        const int stranger = socket(AF_UNIX, SOCK_DGRAM, 0);
        if (!c.name.empty()) {
            // bind creates the socket file but not the folder it is in.
            std::filesystem::create_directories(std::filesystem::path(c.name).parent_path());
            const sockaddr_un self = [&] {
                sockaddr_un a{};
                a.sun_family = AF_UNIX;
                std::memcpy(a.sun_path, c.name.c_str(), c.name.size());
                return a;
            }();
            ASSERT_EQ(bind(stranger, reinterpret_cast<const sockaddr*>(&self), sizeof self), 0) << c.what;
        }
        const std::uint64_t dropped = native_network_stats().dropped;
        ASSERT_EQ(sendto(stranger, bytes, 2, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 2) << c.what;
        // The queued datagram outlives its sender, so the socket can be closed and its file
        // removed before the receive.
        close(stranger);
        if (!c.name.empty()) unlink(c.name.c_str());
        address = 0xDEADBEEF;
        port = htons(9);
        // One call drops the datagram and returns 0, with address and port left as passed.
        // vlan_sender sets the address to 0 for names it refuses, and that must not show through
        // here.
        EXPECT_EQ(own.receive(fd, buffer.data(), 16, address, port), 0) << c.what;
        EXPECT_EQ(address, 0xDEADBEEFu) << c.what;
        EXPECT_EQ(port, htons(9)) << c.what;
        EXPECT_EQ(native_network_stats().dropped, dropped + 1) << c.what;
        // A drop must not hold up the queue: the next proper datagram still arrives, with its
        // sender.
        three.send(from, bytes, 3, ip("10.0.0.2"), htons(41455));
        EXPECT_EQ(receive_within(own, fd, buffer, address, port), 3) << c.what;
        EXPECT_EQ(address, ip("10.0.0.3")) << c.what;
    }
    // This folder lies beside the LAN's directory, not inside it, so it is removed separately.
    std::filesystem::remove_all(dir.path() + "x");
    own.close(fd);
    // No descriptor is opened between the close and this call, so the number cannot have been
    // given to another socket.
    EXPECT_EQ(own.receive(fd, buffer.data(), 16, address, port), -1);  // a closed descriptor
    three.close(from);
}

// Opening a name again takes it over; a file that is not a socket is kept.
TEST(Vlan, OpenTakesOverSocketsButKeepsOtherFiles) {
    VlanDir dir;
    const PcNetworkPlatform own = velora::platform::vlan_platform(dir.path() + ":10.0.0.2");
    const PcNetworkPlatform three = velora::platform::vlan_platform(dir.path() + ":10.0.0.3");
    const int first = own.open(41455, false);
    // The first socket is still open and its file exists, which would make a plain bind fail; the
    // name has to be freed first.
    const int second = own.open(41455, false);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const int from = three.open(41455, false);
    const unsigned char bytes[1] = {1};
    three.send(from, bytes, 1, ip("10.0.0.2"), htons(41455));
    std::vector<unsigned char> buffer(8);
    unsigned address = 0;
    unsigned short port = 0;
    EXPECT_EQ(receive_within(own, second, buffer, address, port), 1);
    // The first descriptor stays valid, but the name now leads to the second socket, so nothing
    // reaches it.
    EXPECT_EQ(waiting(own, first), 0);

    const std::string file = dir.path() + "/10.0.0.2:41457";
    std::ofstream(file) << "keep";
    // Taking over a name removes what is there, so the kind of file must be checked first: a
    // regular file makes open fail instead of being lost.
    EXPECT_EQ(own.open(41457, false), -1);
    struct stat st {};
    // lstat looks at the name itself and does not follow a link.
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A missing directory: no socket at all.
    const PcNetworkPlatform lost = velora::platform::vlan_platform(dir.path() + "/none:10.0.0.5");
    // open does not create the directory.
    EXPECT_EQ(lost.open(41455, false), -1);
    for (int fd : {first, second, from}) own.close(fd);
}

// sun_path holds 103 characters and its NUL.
TEST(Vlan, NamesUpTo103Characters) {
    VlanDir dir;
    const std::string tail = "/10.0.0.2:41455";  // 15 characters
    for (const std::size_t total : {std::size_t{103}, std::size_t{104}}) {
        std::string d = dir.path() + "/";
        // Pads the directory so that the whole name has exactly the wanted length: 88 characters
        // plus the tail of 15 make 103, and 89 make 104. The subtraction is unsigned, so the
        // temporary path must be short enough to leave room for at least one 'd'.
        d += std::string(total - tail.size() - d.size(), 'd');
        std::filesystem::create_directory(d);
        const PcNetworkPlatform p = velora::platform::vlan_platform(d + ":10.0.0.2");
        ASSERT_EQ((d + tail).size(), total);
        const int fd = p.open(41455, false);
        // A name one character too long must be refused, not cut: the shortened name would be a
        // different file.
        EXPECT_EQ(fd >= 0, total == 103) << total;
        if (total == 103) {
            // A datagram reaches a peer whose name is as long.
            const PcNetworkPlatform peer = velora::platform::vlan_platform(d + ":10.0.0.3");
            const int peer_fd = peer.open(41455, false);
            ASSERT_GE(peer_fd, 0);
            const unsigned char bytes[3] = {7, 8, 9};
            EXPECT_EQ(p.send(fd, bytes, 3, ip("10.0.0.3"), htons(41455)), 3);
            EXPECT_GT(waiting(peer, peer_fd), 0) << "the 103-character name was sent to";
            peer.close(peer_fd);
        }
        // For the 104-character name this closes -1.
        p.close(fd);
    }
}

// VLR_NET_VLAN selects the virtual LAN only when it holds a colon.
TEST(BsdPlatform, SelectsTheBackEnd) {
    VlanDir dir;
    struct Case {
        std::string value;  // empty: unset
        int family;
    };
    const Case cases[] = {{"", AF_INET}, {"nocolon", AF_INET}, {dir.path() + ":10.0.0.7", AF_UNIX}};
    for (const Case& c : cases) {
        if (c.value.empty())
            unsetenv("VLR_NET_VLAN");
        else
            setenv("VLR_NET_VLAN", c.value.c_str(), 1);
        // The variable is read during this call, so each case must set it beforehand.
        const PcNetworkPlatform p = velora::platform::pc_network_bsd_platform();
        ASSERT_TRUE(p.open && p.close && p.send && p.receive && p.interfaces);
        const int fd = p.open(0, false);
        ASSERT_GE(fd, 0) << c.value;
        // sockaddr_storage has room for either family, as the case decides which one comes back.
        sockaddr_storage a{};
        socklen_t size = sizeof a;
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);
        EXPECT_EQ(a.ss_family, c.family) << c.value;
        // Both back ends must be non-blocking, otherwise a receive with nothing waiting would hang
        // instead of returning 0.
        EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        p.close(fd);
    }
    // The environment belongs to the whole process, so a value left here would reach the tests
    // that run after this one.
    unsetenv("VLR_NET_VLAN");
}

// Two UDP sockets on any port, datagrams to 127.0.0.1 only.
TEST(Udp, LoopbackDatagrams) {
    // A value inherited from the shell could otherwise select the virtual LAN here.
    unsetenv("VLR_NET_VLAN");
    const PcNetworkPlatform p = velora::platform::pc_network_bsd_platform();
    // The second argument asks for SO_BROADCAST, read back below. Port 0 lets the system pick a
    // free port, so the test cannot collide with a port in use.
    const int a = p.open(0, true);
    const int b = p.open(0, false);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Returns the port in network order, the form send takes and receive gives.
    auto port_of = [](int fd) {
        sockaddr_in s{};
        socklen_t size = sizeof s;
        getsockname(fd, reinterpret_cast<sockaddr*>(&s), &size);
        return s.sin_port;
    };
    int broadcast = 0;
    socklen_t size = sizeof broadcast;
    getsockopt(a, SOL_SOCKET, SO_BROADCAST, &broadcast, &size);
    // Systems may report a set option as some nonzero value other than 1.
    EXPECT_NE(broadcast, 0);
    std::vector<unsigned char> buffer(32);
    unsigned address = 0;
    unsigned short port = 0;
    EXPECT_EQ(p.receive(b, buffer.data(), 32, address, port), 0);
    const unsigned char bytes[4] = {0xA, 0xB, 0xC, 0xD};
    EXPECT_EQ(p.send(a, bytes, 4, ip("127.0.0.1"), port_of(b)), 4);
    EXPECT_EQ(receive_within(p, b, buffer, address, port), 4);
    EXPECT_EQ(address, ip("127.0.0.1"));
    EXPECT_EQ(port, port_of(a));
    EXPECT_EQ(buffer[3], 0xD);
    p.close(a);
    p.close(b);
    // b is closed as well, so port_of finds no name and gives 0; the -1 comes from the closed
    // descriptor a, whatever the port.
    EXPECT_EQ(p.send(a, bytes, 4, ip("127.0.0.1"), port_of(b)), -1);
    EXPECT_EQ(p.receive(b, buffer.data(), 32, address, port), -1);
}

// A datagram longer than the buffer is dropped whole, not handed on cut
// short; the next one that fits is received. Both back ends.
TEST(BsdPlatform, DatagramsLongerThanTheBufferAreDropped) {
    // The dropped counter is a module's: one for this case.
    velora::platform::NativeRuntimeContext context;
    lan::state(context);
    VlanDir dir;
    // One back end and where its receiver is reached: the address in network order, the port in
    // host order.
    struct Side {
        const char* what;
        PcNetworkPlatform p;
        unsigned to;
        unsigned short port;  // 0: any free one
    };
    // Must come before the list below, which builds the UDP platform on the spot.
    unsetenv("VLR_NET_VLAN");
    Side sides[] = {
        {"udp", velora::platform::pc_network_bsd_platform(), ip("127.0.0.1"), 0},
        {"vlan", velora::platform::vlan_platform(dir.path() + ":10.0.0.2"), ip("10.0.0.2"), 41462},
    };
    for (Side& side : sides) {
        // On the virtual LAN both sockets have the same address, so with the same port the second
        // open would take over the first one's name. The sender therefore gets 41461, one below
        // the receiver.
        const int a = side.p.open(side.port == 0 ? 0 : side.port - 1, false);
        const int b = side.p.open(side.port, false);
        ASSERT_GE(a, 0) << side.what;
        ASSERT_GE(b, 0) << side.what;
        unsigned short to_port = htons(side.port);
        // With port 0 the real number is known only after the bind. getsockname gives it in
        // network order already, so it is not converted.
        if (side.port == 0) {
            sockaddr_in bound{};
            socklen_t size = sizeof bound;
            getsockname(b, reinterpret_cast<sockaddr*>(&bound), &size);
            to_port = bound.sin_port;
        }
        // The buffer holds 16 bytes: 17 is the shortest length that must be dropped and 16 the
        // longest that must pass. The different fill bytes tell the two apart.
        std::vector<unsigned char> big(17, 0xAB), fits(16, 0xCD);
        const std::uint64_t dropped = native_network_stats().dropped;
        EXPECT_EQ(side.p.send(a, big.data(), 17, side.to, to_port), 17) << side.what;
        EXPECT_EQ(side.p.send(a, fits.data(), 16, side.to, to_port), 16) << side.what;
        std::vector<unsigned char> buffer(16);
        unsigned address = 0;
        unsigned short port = 0;
        EXPECT_EQ(receive_within(side.p, b, buffer, address, port), 16) << side.what;
        // The length alone proves nothing, since the long datagram cut to the buffer would also be
        // 16; the 0xCD shows that it was the second one.
        EXPECT_EQ(buffer[0], 0xCD) << side.what;
        EXPECT_EQ(native_network_stats().dropped, dropped + 1) << side.what;
        EXPECT_EQ(side.p.receive(b, buffer.data(), 16, address, port), 0) << side.what;
        side.p.close(a);
        side.p.close(b);
    }
}

// The filter over made-up getifaddrs lists.
TEST(Interfaces, FilterKeepsUpIpv4NonLoopback) {
    struct Entry {
        const char* address;  // null: no address
        const char* netmask;  // null: none
        unsigned flags;
        int family;
    };
    struct Case {
        std::vector<Entry> entries;
        std::vector<PcNetworkInterface> expected;
    };
    const unsigned up = IFF_UP;
    const Case cases[] = {
        {{{"127.0.0.1", "255.0.0.0", up | IFF_LOOPBACK, AF_INET}}, {}},
        {{{"127.0.0.1", "255.0.0.0", up | IFF_LOOPBACK, AF_INET},
          {"192.168.1.5", "255.255.0.0", up, AF_INET},
          {"10.0.0.4", nullptr, up | IFF_BROADCAST | IFF_RUNNING, AF_INET},
          {"10.0.0.8", "255.0.0.0", IFF_BROADCAST, AF_INET},  // down
          {nullptr, nullptr, up, AF_INET},
          {"10.0.0.9", "255.0.0.0", up, AF_INET6}},
         {{ip("192.168.1.5"), ip("192.168.255.255"), ip("255.255.0.0")},
          {ip("10.0.0.4"), ip("10.0.0.255"), ip("255.255.255.0")}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Entry i has its address in slot 2i and its netmask in slot 2i + 1. The list points into
        // these vectors, so they get their full size first and must not grow afterwards.
        std::vector<sockaddr_in> addresses(c.entries.size() * 2);
        // The elements start zeroed, so an address or netmask not filled in below stays a null
        // pointer.
        std::vector<ifaddrs> list(c.entries.size());
        std::vector<std::string> names(c.entries.size(), "if");
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const Entry& e = c.entries[i];
            ifaddrs& x = list[i];
            // Links the elements as getifaddrs does, with null after the last.
            x.ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
            x.ifa_name = names[i].data();
            x.ifa_flags = e.flags;
            if (e.address != nullptr) {
                addresses[2 * i].sin_family = static_cast<sa_family_t>(e.family);
                addresses[2 * i].sin_addr.s_addr = ip(e.address);
                x.ifa_addr = reinterpret_cast<sockaddr*>(&addresses[2 * i]);
            }
            if (e.netmask != nullptr) {
                addresses[2 * i + 1].sin_family = AF_INET;
                addresses[2 * i + 1].sin_addr.s_addr = ip(e.netmask);
                x.ifa_netmask = reinterpret_cast<sockaddr*>(&addresses[2 * i + 1]);
            }
        }
        // getifaddrs stands for an empty list with a null pointer, while data() of an empty vector
        // need not be null.
        const std::vector<PcNetworkInterface> got = lan::interface_filter(list.empty() ? nullptr : list.data());
        // The loop below indexes both lists by the same i, so a difference in size has to stop the
        // test here.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].address, c.expected[i].address) << i;
            EXPECT_EQ(got[i].broadcast, c.expected[i].broadcast) << i;
            EXPECT_EQ(got[i].netmask, c.expected[i].netmask) << i;
        }
    }
}

}  // namespace
