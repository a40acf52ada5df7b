#pragma once

#include <csignal>
#include <pthread.h>

// Blocks `signal` on the calling thread alone. For the signals that a
// failing write raises on the thread that made it (SIGPIPE, SIGXFSZ): left
// at their default they would end the program, blocked they leave the write
// failing with an error that is reported like any other.
inline void blockSignalOnThisThread(int signal)
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}
