// The network set's cases of the probe packets and the server requests, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define RequestFixture BulkRequestFixture
#define AddressRequestTest BulkAddressRequestTest
#define ProbeTest BulkProbeTest
#define RequestTest BulkRequestTest
#define NetlibSyntheticImage BulkNetlibSyntheticImage
#include "../network/netlib_requests_test.cpp"
#undef NetworkTest
#undef RequestFixture
#undef AddressRequestTest
#undef ProbeTest
#undef RequestTest
#undef NetlibSyntheticImage
