#include "platform/curl/curl_response_head.h"

namespace {
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}
}

void ResponseHead::begin(QByteArrayView statusLine, int status)
{
    fields_.clear();
    status_ = status;
    reason_.clear();
    // "HTTP/1.1 200 OK" or "HTTP/2 200": version, code, optional phrase. The
    // phrase is what follows the code's digits, however they are spaced.
    QByteArrayView rest = withoutLineEnd(statusLine);
    const qsizetype versionEnd = rest.indexOf(' ');
    if (versionEnd < 0)
        return;
    rest = rest.sliced(versionEnd).trimmed();
    qsizetype digits = 0;
    while (digits < rest.size() && rest.at(digits) >= '0' && rest.at(digits) <= '9')
        ++digits;
    reason_ = rest.sliced(digits).trimmed().toByteArray();
}

void ResponseHead::addLine(QByteArrayView rawLine)
{
    const QByteArrayView line = withoutLineEnd(rawLine);
    if (line.isEmpty())
        return;
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
        // An old-style folded line continues the previous field's value.
        QByteArray &value = fields_.back().second;
        value = (value + ' ' + line.trimmed().toByteArray()).trimmed();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;  // not a field; nothing to look up later
    fields_.emplace_back(line.first(colon).trimmed().toByteArray(),
                         line.sliced(colon + 1).trimmed().toByteArray());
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
