#pragma once

#include <QAccessibleInterface>

// An object of the program's own for assistive technology, without
// children or a widget of its own, whose text nobody sets: what Qt asks of
// every interface, answered once for all of them.
class AccessibleLeaf : public QAccessibleInterface {
public:
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
};
