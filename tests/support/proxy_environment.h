#pragma once

#include "support/environment_variable.h"

#include <QtGlobal>

// The tests' servers listen on 127.0.0.1 and are reached directly, whatever
// proxy the machine that runs the tests has set: every proxy variable that
// libcurl reads is cleared, and loopback is exempt from any proxy that a
// test sets on purpose. Call it before the first request.
inline void reachLoopbackDirectly()
{
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    qputenv("no_proxy", "127.0.0.1,localhost");
    qputenv("NO_PROXY", "127.0.0.1,localhost");
}

// One proxy variable ("https_proxy", ...) set for the object's lifetime;
// nothing is set for an empty name.
using ProxyVariable = EnvironmentVariable;
