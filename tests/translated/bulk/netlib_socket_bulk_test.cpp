// The network set's cases of the datagram socket, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define SocketTest BulkSocketTest
#define NetlibStartupVlan BulkNetlibStartupVlan
#include "../network/netlib_socket_test.cpp"
#undef NetworkTest
#undef SocketTest
#undef NetlibStartupVlan
