// The network set's cases of the worker thread and the resolve task, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define TaskTest BulkTaskTest
#define NetlibTasks BulkNetlibTasks
#include "../network/netlib_tasks_test.cpp"
#undef NetworkTest
#undef TaskTest
#undef NetlibTasks
