/*
 * Turns a state number reported by the transfer component into the German status text for the row,
 * or into nullopt for a state without a text of its own.
 */
#include "transfer/status_texts.h"

#include "transfer/internet_transfer.h"

std::optional<QString> statusTextFor(int state)
{
    switch (state) {
    // A text like the others, not nullopt, so this state replaces the row's status.
    case icNone: return QStringLiteral("<keiner>");
    case icHostResolvingHost: return QStringLiteral("Name wird aufgelöst");
    case icConnecting: return QStringLiteral("Verbindung wird aufgebaut");
    case icConnected: return QStringLiteral("Verbindung ist aufgebaut");
    case icRequesting: return QStringLiteral("Sendeanforderung wird verschickt");
    case icRequestSent: return QStringLiteral("Sendeanforderung verschickt");
    case icDisconnecting: return QStringLiteral("Verbindung wird abgebaut");
    case icDisconnected: return StatusText::Disconnected;
    case icResponseCompleted: return StatusText::Receiving;
    default: return std::nullopt;  // 2, 7, 8, 11 (its own report) and unknown values
    }
}
