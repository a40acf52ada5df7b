#pragma once

#include "base/failure.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <optional>

// What was dropped onto the list, taken from the drag's data when the drop
// happened, so that the drop handler can run after the drag has finished.
//
// Its text form is the drag's plain text, whole. Browsers and file managers
// often offer an empty text, or none, beside the links they drag: then the
// links are the text, one a line, from text/x-moz-url (without the titles)
// or text/uri-list (its URIs, without comments or other lines). A text that
// is just those links, one a line, is taken as the links. An empty text
// without links is the empty text; a drag with neither text nor links has
// no text. A paste is a drop of the clipboard's data.
class DropData {
public:
    static constexpr int vbCFText = 1;

    DropData() = default;
    explicit DropData(const QMimeData &mime);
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

    // The links that make up the text form, when the drag brought links
    // rather than a text of its own; empty otherwise.
    const QStringList &Links() const { return links_; }

private:
    std::optional<QString> text_;
    QStringList links_;
};
