#pragma once

#include "base/failure.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// What was dropped onto the list, taken from the drag's data when the drop
// happened, so that the drop handler can run after the drag has finished.
class DropData {
public:
    static constexpr int vbCFText = 1;

    DropData() = default;
    explicit DropData(const QMimeData &mime)
    {
        if (mime.hasText()) {
            text_ = mime.text();
        } else if (mime.hasUrls()) {
            // A link dragged without a text form: its addresses are its text.
            QStringList lines;
            for (const QUrl &url : mime.urls())
                lines << url.toString();
            text_ = lines.join(QLatin1Char('\n'));
        }
    }
    static DropData fromText(const QString &text)
    {
        DropData data;
        data.text_ = text;
        return data;
    }

    // The data in the given clipboard format; only plain text is offered.
    QString GetData(int format) const
    {
        if (format != vbCFText)
            throw Failure(QStringLiteral("Das Datenformat %1 wird nicht unterstützt").arg(format));
        if (!text_)
            throw Failure(QStringLiteral("Die abgelegten Daten enthalten keinen Text"));
        return *text_;
    }

private:
    std::optional<QString> text_;
};
