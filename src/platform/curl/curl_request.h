#pragma once

#include "platform/curl/curl_job.h"
#include "platform/curl/curl_response_head.h"

// How a transfer thread reports to the component. Called on that thread.
class RequestObserver {
public:
    virtual ~RequestObserver() = default;
    virtual void stateReached(int state) = 0;
    // The final response's head is in; its body follows through the buffer.
    virtual void responseCompleted(const ResponseHead &head) = 0;
    // The request is over: its failure, if any, is recorded and the body
    // buffer is finished.
    virtual void requestEnded() = 0;
};

// Carries out the job's GET request on the calling thread, a transfer thread
// of its own, and returns when it is over or given up.
void runCurlRequest(CurlJob &job, RequestObserver &observer);
