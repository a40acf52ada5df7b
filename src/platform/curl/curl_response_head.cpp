#include "platform/curl/curl_response_head.h"

#include <algorithm>

namespace {
constexpr QByteArrayView kVersions[] = {"HTTP/1.0 ", "HTTP/1.1 ", "HTTP/2 "};
// The fields that decide how an answer is read, by libcurl from their first
// line and by this program from the whole field; a redirect's target too.
constexpr QByteArrayView kFramingFields[] = {"Content-Length", "Transfer-Encoding", "Content-Range"};
constexpr QByteArrayView kTargetField = "Location";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character of a field name (RFC 9110 "tchar").
bool isTokenCharacter(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// A character of a field value or a reason phrase: visible characters,
// blanks, tabs and bytes above 127. A CR, a NUL or any other control
// character is not: a lone CR ends the line for some readers, a NUL ends
// the text for others.
bool isTextCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

bool isText(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isTextCharacter);
}
}

QByteArrayView ResponseHead::withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

ResponseHead::Fault ResponseHead::begin(QByteArrayView statusLine, int status)
{
    fields_.clear();
    status_ = status;
    reason_.clear();
    // "HTTP/1.1 200 OK", "HTTP/1.1 200" or, as libcurl writes HTTP/2's,
    // "HTTP/2 200 ". libcurl itself also takes a lower-case or unknown
    // version, spaces before the code and more digits, sometimes as a 200.
    const QByteArrayView line = withoutLineEnd(statusLine);
    const auto version = std::find_if(std::begin(kVersions), std::end(kVersions),
                                      [line](QByteArrayView v) { return line.startsWith(v); });
    if (version == std::end(kVersions))
        return Fault::NotAStatusLine;
    const QByteArrayView rest = line.sliced(version->size());
    if (rest.size() < 3 || !isDigit(rest[0]) || !isDigit(rest[1]) || !isDigit(rest[2]) ||
        (rest.size() > 3 && rest[3] != ' '))
        return Fault::NotAStatusLine;
    const int code = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
    if (code < 100 || code > 599 || code != status)
        return Fault::NotAStatusLine;
    const QByteArrayView phrase = rest.sliced(std::min<qsizetype>(4, rest.size()));
    if (!isText(phrase))
        return Fault::NotAStatusLine;
    reason_ = phrase.trimmed().toByteArray();
    return Fault::None;
}

ResponseHead::Fault ResponseHead::addLine(QByteArrayView rawLine)
{
    const QByteArrayView line = withoutLineEnd(rawLine);
    if (line.startsWith(' ') || line.startsWith('\t'))
        return addFold(line);
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !std::all_of(line.begin(), line.begin() + colon, isTokenCharacter))
        return Fault::NotAField;
    const QByteArrayView value = line.sliced(colon + 1);
    if (!isText(value))
        return Fault::BadCharacter;
    fields_.emplace_back(line.first(colon).toByteArray(), value.trimmed().toByteArray());
    return Fault::None;
}

ResponseHead::Fault ResponseHead::addFold(QByteArrayView line)
{
    if (fields_.empty())
        return Fault::FoldedFirst;
    auto &[name, value] = fields_.back();
    const auto framing = std::find_if(std::begin(kFramingFields), std::end(kFramingFields), [&name](QByteArrayView f) {
        return name.compare(f, Qt::CaseInsensitive) == 0;
    });
    const bool redirect = status_ >= 300 && status_ < 400;
    if (framing != std::end(kFramingFields) || (redirect && name.compare(kTargetField, Qt::CaseInsensitive) == 0))
        return Fault::FoldedFraming;
    if (!isText(line))
        return Fault::BadCharacter;
    const QByteArrayView more = line.trimmed();
    if (!more.isEmpty())
        value += value.isEmpty() ? more.toByteArray() : ' ' + more.toByteArray();
    return Fault::None;
}

QByteArray ResponseHead::lastFieldName() const
{
    return fields_.empty() ? QByteArray() : fields_.back().first;
}

std::optional<QString> ResponseHead::field(const QString &name) const
{
    const QByteArray key = name.toLatin1();
    for (const auto &[fieldName, value] : fields_)
        if (fieldName.compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    return std::nullopt;
}

std::vector<QByteArray> ResponseHead::values(QByteArrayView name) const
{
    std::vector<QByteArray> found;
    for (const auto &[fieldName, value] : fields_)
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            found.push_back(value);
    return found;
}

void ResponseHead::replaceField(QByteArrayView name, const std::optional<QByteArray> &value)
{
    std::erase_if(fields_, [name](const auto &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (value)
        fields_.emplace_back(name.toByteArray(), *value);
}
