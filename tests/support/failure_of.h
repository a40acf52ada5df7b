#pragma once

#include "base/failure.h"

#include <QString>

// The description of the Failure that `action` throws; empty when it throws
// none.
template <typename Action>
QString failureOf(Action &&action)
{
    try {
        action();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return {};
}
