#include "window/message_box_sink.h"

#include <QDialogButtonBox>
#include <QMessageBox>

void MessageBoxSink::show(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tobrin"), text, QMessageBox::Ok, parent_);
    // The button box hands its focus on to the OK button, and so says that
    // it has the focus as well: a screen reader would find two objects
    // with it. The button takes the focus as the box opens all the same.
    if (auto *buttons = box.findChild<QDialogButtonBox *>())
        buttons->setFocusProxy(nullptr);
    box.exec();
}
