/*
 * Turns an errno value into a German sentence by searching a fixed table, with a numbered text for
 * values that the table lacks.
 */
#include "base/os_errors.h"

#include <cerrno>
#include <iterator>

namespace {
// The text is a plain UTF-8 literal rather than a QString so that the whole table can be a
// compile-time constant; a QString is made only for the entry that is found.
struct OsError {
    int error;
    const char *text;
};

// Files and folders first, then memory and limits, then the network.
constexpr OsError kOsErrors[] = {
    {ENOENT, "Die Datei oder der Ordner ist nicht vorhanden"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
    {EISDIR, "Der Name bezeichnet einen Ordner"},
    {EEXIST, "Die Datei ist schon vorhanden"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ELOOP, "Zu viele verkettete Verknüpfungen"},
    {EACCES, "Zugriff verweigert"},
    {EPERM, "Zugriff verweigert"},
    {EROFS, "Der Datenträger ist schreibgeschützt"},
    {ETXTBSY, "Die Datei wird gerade ausgeführt"},
    {EBUSY, "Die Datei oder das Gerät ist belegt"},
    {ENOSPC, "Kein Speicherplatz mehr auf dem Datenträger"},
    {EDQUOT, "Das Speicherkontingent ist erschöpft"},
    {EFBIG, "Die Datei ist zu groß"},
    {EOVERFLOW, "Die Datei ist zu groß"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Das Gerät ist nicht vorhanden"},
    {ENODEV, "Das Gerät ist nicht vorhanden"},
    {ESTALE, "Die Netzwerkfreigabe ist nicht mehr gültig"},
    {EBADF, "Die Datei ist nicht geöffnet"},
    {EINVAL, "Ungültiger Aufruf"},
    {EINTR, "Der Vorgang wurde unterbrochen"},
    {EAGAIN, "Die Ressource ist vorübergehend nicht verfügbar"},
    {ENOMEM, "Nicht genügend Arbeitsspeicher"},
    {ENOBUFS, "Nicht genügend Pufferspeicher"},
    {EMFILE, "Das Programm hat zu viele Dateien geöffnet"},
    {ENFILE, "Im System sind zu viele Dateien geöffnet"},
    {ECONNREFUSED, "Verbindung abgelehnt"},
    {ECONNRESET, "Die Gegenseite hat die Verbindung zurückgesetzt"},
    {ECONNABORTED, "Die Verbindung wurde abgebrochen"},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen"},
    {ENOTCONN, "Keine Verbindung"},
    {ETIMEDOUT, "Zeitüberschreitung"},
    {EHOSTUNREACH, "Der Rechner ist nicht erreichbar"},
    {EHOSTDOWN, "Der Rechner ist nicht in Betrieb"},
    {ENETUNREACH, "Das Netzwerk ist nicht erreichbar"},
    {ENETDOWN, "Das Netzwerk ist nicht verfügbar"},
    {ENETRESET, "Das Netzwerk hat die Verbindung zurückgesetzt"},
    {EADDRNOTAVAIL, "Die eigene Netzwerkadresse ist nicht verfügbar"},
    {EADDRINUSE, "Die Netzwerkadresse ist schon belegt"},
    {EAFNOSUPPORT, "Diese Art von Netzwerkadresse wird nicht unterstützt"},
    {EPROTO, "Fehler im Netzwerkprotokoll"},
};
}

// Several numbers share one text, such as EACCES and EPERM or EFBIG and EOVERFLOW, so the result
// cannot be turned back into the number. Code that must tell errors apart has to keep the number
// itself.
QString describeOsError(int error)
{
    // The first match wins. A second entry with the same number would never be reached, as would
    // happen on Linux with EWOULDBLOCK, which equals EAGAIN there.
    for (const OsError &entry : kOsErrors)
        if (entry.error == error)
            return QString::fromUtf8(entry.text);
    // Zero and negative values end here too: 0 gives "Systemfehler Nr. 0". The caller therefore
    // gets a non-empty text for any number.
    return QStringLiteral("Systemfehler Nr. %1").arg(error);
}
