#include "platform/curl/curl_handles.h"

namespace {
// Global set-up is not thread-safe in every libcurl build, so it happens once,
// on the thread that creates the first component, and is undone at exit.
struct CurlLibrary {
    CurlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlLibrary() { curl_global_cleanup(); }
};
}

void ensureCurlInitialised()
{
    static const CurlLibrary library;
}
