#include "platform/curl/final_response.h"

#include "base/foreign_text.h"
#include "platform/curl/transfer_errors.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {
constexpr QByteArrayView kLengthField = "Content-Length";
constexpr int kNoContent = 204;
constexpr int kPartialContent = 206;
constexpr int kRangeNotSatisfiable = 416;

// Every length the head announces: a field may hold a list ("5, 5"), as
// proxies make of repeated fields.
std::vector<QByteArray> announcedLengths(const ResponseHead &head)
{
    std::vector<QByteArray> lengths;
    for (const QByteArray &value : head.values(kLengthField))
        for (const QByteArray &item : value.split(','))
            lengths.push_back(item.trimmed());
    return lengths;
}

// A length as HTTP writes it: decimal digits only.
std::optional<qint64> plainLength(const QByteArray &text)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString listed(const std::vector<QByteArray> &values)
{
    QStringList texts;
    for (const QByteArray &value : values)
        texts << QString::fromLatin1(value);
    return texts.join(QStringLiteral(", "));
}

std::optional<QString> checkLength(ResponseHead &head, curl_off_t curlLength)
{
    const std::vector<QByteArray> announced = announcedLengths(head);
    const bool chunked = !head.values("Transfer-Encoding").empty();
    if (curlLength < 0 && chunked) {
        // libcurl reads to the end of the chunked coding, which overrides any
        // length.
        head.replaceField(kLengthField, std::nullopt);
        return std::nullopt;
    }
    // libcurl reads "+5000" as 5000 and gives up on "5e3"; a length as HTTP
    // writes it is digits only, and one that is not is named as it came.
    const auto malformed = std::find_if(announced.begin(), announced.end(),
                                        [](const QByteArray &value) { return !plainLength(value); });
    if (malformed != announced.end())
        return TransferErrors::invalidLength(QString::fromLatin1(*malformed));
    if (curlLength < 0) {
        // To the end of the connection; a length that libcurl did not take
        // cannot be checked.
        if (!announced.empty())
            return TransferErrors::invalidLength(listed(announced));
        head.replaceField(kLengthField, std::nullopt);
        return std::nullopt;
    }
    // libcurl takes the first number of a list and the last of repeated
    // fields; only when every announced value agrees is that the length.
    for (const QByteArray &value : announced)
        if (plainLength(value) != qint64(curlLength))
            return TransferErrors::conflictingLengths(listed(announced));
    head.replaceField(kLengthField, QByteArray::number(qint64(curlLength)));
    return std::nullopt;
}

// Where no range is asked for, an answer with one must be the whole file:
// "bytes 0-(n-1)/n", n being the length when there is one.
std::optional<QString> checkWhole(const ResponseHead &head, curl_off_t curlLength)
{
    const std::vector<QByteArray> ranges = head.values("Content-Range");
    const QString shown = listed(ranges);
    if (head.status() == kPartialContent)
        return TransferErrors::partialAnswer(head.status(), shown);
    if (ranges.empty())
        return std::nullopt;
    static const QRegularExpression whole(QStringLiteral("^bytes +0-([0-9]+)/([0-9]+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = whole.match(QString::fromLatin1(ranges.front()));
    bool lastOk = false;
    bool sizeOk = false;
    const qint64 last = match.hasMatch() ? match.captured(1).toLongLong(&lastOk) : -1;
    const qint64 size = match.hasMatch() ? match.captured(2).toLongLong(&sizeOk) : -1;
    const bool isWhole = ranges.size() == 1 && lastOk && sizeOk && last + 1 == size &&
                         (curlLength < 0 || size == qint64(curlLength));
    return isWhole ? std::nullopt : std::optional(TransferErrors::partialAnswer(head.status(), shown));
}
}

std::optional<QString> checkFinalResponse(ResponseHead &head, curl_off_t curlLength)
{
    if (head.status() == kNoContent) {
        // Ends at its head whatever its fields say, for libcurl as HTTP has
        // it: a length that a server announced anyway counts for nothing.
        head.replaceField(kLengthField, std::nullopt);
        return std::nullopt;
    }
    if (std::optional<QString> partial = checkWhole(head, curlLength))
        return partial;
    return checkLength(head, curlLength);
}

RangeVerdict judgeRangeAnswer(ResponseHead &head, curl_off_t curlLength, const RangeRequest &range,
                              const QByteArray &scheme)
{
    using Kind = RangeVerdict::Kind;
    const int status = head.status();
    if (status == kRangeNotSatisfiable)
        return {Kind::AskAgain, QStringLiteral("Der Server kann den verlangten Teil der Datei nicht liefern (416)")};
    if (status < 200 || status >= 300)
        return {Kind::Other, {}};
    if (status != kPartialContent)
        return {Kind::Whole, QStringLiteral("Der Server kann nicht fortsetzen oder die Datei hat sich geändert, er "
                                            "schickt sie ganz")};
    // Exactly the part asked for, to the end of a file as long as before.
    const qint64 start = range.from - range.overlap.size();
    const std::vector<QByteArray> ranges = head.values("Content-Range");
    static const QRegularExpression part(QStringLiteral("^bytes +([0-9]+)-([0-9]+)/([0-9]+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match =
        ranges.size() == 1 ? part.match(QString::fromLatin1(ranges.front())) : QRegularExpressionMatch();
    const auto number = [&match](int n) { return plainLength(match.captured(n).toLatin1()).value_or(-1); };
    const qint64 first = match.hasMatch() ? number(1) : -1;
    const qint64 last = match.hasMatch() ? number(2) : -1;
    const qint64 total = match.hasMatch() ? number(3) : -1;
    if (first < 0 || last < 0 || total < 0 || first != start || last + 1 != total)
        return {Kind::AskAgain, QStringLiteral("Der Server schickt nicht den verlangten Teil der Datei "
                                               "(Content-Range: %1)")
                                    .arg(foreignText(listed(ranges)))};
    if (total != range.total)
        return {Kind::AskAgain, QStringLiteral("Die Datei auf dem Server ist jetzt %1 Byte lang statt %2")
                                    .arg(total)
                                    .arg(range.total)};
    const std::vector<QByteArray> announced = announcedLengths(head);
    // A rest ended by closing or by its last chunk could arrive short and
    // still look whole.
    if (announced.empty() || curlLength < 0)
        return {Kind::AskAgain, QStringLiteral("Der Server nennt für den Rest keine Länge, so ließe sich nicht prüfen, "
                                               "ob er vollständig ankommt")};
    const bool lengthFits = curlLength == curl_off_t(total - start) &&
                            std::all_of(announced.begin(), announced.end(), [curlLength](const QByteArray &value) {
                                return plainLength(value) == qint64(curlLength);
                            });
    if (!lengthFits)
        return {Kind::AskAgain, QStringLiteral("Der Server nennt für den Rest eine Länge, die nicht zu ihm passt "
                                               "(Content-Length: %1)")
                                    .arg(foreignText(listed(announced)))};
    // The same file: the validator asked with comes back unchanged.
    const bool byEtag = !range.etag.isEmpty();
    const QByteArray field = byEtag ? "ETag" : "Last-Modified";
    const QByteArray asked = byEtag ? range.etag : range.lastModified;
    const std::optional<QString> answered = head.field(QString::fromLatin1(field));
    if (!answered)
        return {Kind::AskAgain, QStringLiteral("Der Server hat den Rest nicht gekennzeichnet (kein %1), so ließe sich "
                                               "nicht prüfen, ob er zur Datei gehört")
                                    .arg(QString::fromLatin1(field))};
    if (answered->toLatin1() != asked)
        return {Kind::AskAgain, QStringLiteral("Die Datei auf dem Server hat sich geändert (%1 „%2“ statt „%3“)")
                                    .arg(QString::fromLatin1(field), foreignText(*answered),
                                         foreignText(QString::fromLatin1(asked)))};
    if (QString::fromLatin1(scheme) != range.scheme)
        return {Kind::AskAgain, QStringLiteral("Der Rest käme über %1, die Datei kam über %2")
                                    .arg(QString::fromLatin1(scheme), range.scheme)};
    head.replaceField(kLengthField, QByteArray::number(qint64(curlLength)));
    return {Kind::Rest, {}};
}
