/*
 * Shows a message and returns only once its box is closed.
 */
#include "window/message_box_sink.h"

#include <QMessageBox>

void MessageBoxSink::show(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tobrin"), text, QMessageBox::Ok, parent_);
    box.exec();
}
