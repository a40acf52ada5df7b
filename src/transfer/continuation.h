#pragma once

#include "transfer/internet_transfer.h"

#include <QString>

// What a later request for the rest of a body asks with, taken from the
// answer that began it, or why no such request can be made: only a file
// that its answer named (a strong ETag or Last-Modified) and measured (a
// length) can be continued with a check that it is still the same file,
// and only where the server did not say that it gives out no parts.
struct Continuation {
    RangeRequest request;  // without `from` and `overlap`, which the file gives
    QString refusal;  // empty where it can be continued

    // Of the complete answer that `inet` has, whose body is `size` bytes
    // long (0 when unknown).
    static Continuation of(InternetTransfer &inet, qint64 size);
};
