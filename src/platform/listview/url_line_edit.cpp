/*
 * Puts an accessible interface in front of the one Qt makes for a UrlLineEdit, so as to change its
 * answer about the end of the text. The first editor constructed installs a factory. When Qt looks
 * for an editor's interface, that factory has Qt build its usual one under a guard flag and then
 * wraps it. The wrapper passes calls on to Qt's interface, and textAtOffset alone may alter the
 * question on the way. The wrapper deletes Qt's interface in its destructor, so the two end
 * together.
 */
#include "platform/listview/url_line_edit.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace {
// Set while Qt makes its own interface for an editor, which this one
// hands everything on to.
bool makingQtsOwn = false;

// Calls about the object go through qt(), which may find nothing, and then answer with an empty or
// default value. Text and editing calls use the two pointers fetched once in the constructor.
class AccessibleUrlEdit : public QAccessibleInterface,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    // `qt` is Qt's own interface of the editor, registered for it.
    explicit AccessibleUrlEdit(QAccessibleInterface *qt)
        : qtId_(QAccessible::uniqueId(qt)), qtText_(qt->textInterface()), qtEditable_(qt->editableTextInterface())
    {
    }
    // Qt's cache holds the interface under this id, so it is removed there and not with a plain
    // delete. UrlEditDelegate drops an editor's interface at its first focus; with Qt's gone as
    // well, the next query builds a new pair.
    ~AccessibleUrlEdit() override { QAccessible::deleteAccessibleInterface(qtId_); }

    // QAccessibleInterface
    bool isValid() const override { return qt() && qt()->isValid(); }
    QObject *object() const override { return qt() ? qt()->object() : nullptr; }
    QWindow *window() const override { return qt() ? qt()->window() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return qt() ? qt()->relations(match) : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>{};
    }
    QAccessibleInterface *focusChild() const override { return qt() ? qt()->focusChild() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override { return qt() ? qt()->childAt(x, y) : nullptr; }
    QAccessibleInterface *parent() const override { return qt() ? qt()->parent() : nullptr; }
    QAccessibleInterface *child(int index) const override { return qt() ? qt()->child(index) : nullptr; }
    int childCount() const override { return qt() ? qt()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return qt() ? qt()->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text t) const override { return qt() ? qt()->text(t) : QString(); }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (qt())
            qt()->setText(t, text);
    }
    QRect rect() const override { return qt() ? qt()->rect() : QRect(); }
    QAccessible::Role role() const override { return qt() ? qt()->role() : QAccessible::EditableText; }
    QAccessible::State state() const override { return qt() ? qt()->state() : QAccessible::State(); }
    QColor foregroundColor() const override { return qt() ? qt()->foregroundColor() : QColor(); }
    QColor backgroundColor() const override { return qt() ? qt()->backgroundColor() : QColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // These two types must be answered with this object: passed on, they would hand the caller
        // Qt's own text interface and bypass textAtOffset. The static_cast selects the right base
        // before the pointer becomes a void pointer.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return qt() ? qt()->interface_cast(type) : nullptr;
    }

    // QAccessibleTextInterface
    void selection(int index, int *start, int *end) const override { qtText_->selection(index, start, end); }
    int selectionCount() const override { return qtText_->selectionCount(); }
    void addSelection(int start, int end) override { qtText_->addSelection(start, end); }
    void removeSelection(int index) override { qtText_->removeSelection(index); }
    void setSelection(int index, int start, int end) override { qtText_->setSelection(index, start, end); }
    int cursorPosition() const override { return qtText_->cursorPosition(); }
    void setCursorPosition(int position) override { qtText_->setCursorPosition(position); }
    QString text(int start, int end) const override { return qtText_->text(start, end); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return qtText_->textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return qtText_->textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        // -1 stands for the end, -2 for the caret.
        const int count = characterCount();
        // Used for the comparison only: a question that is not changed goes to Qt with the
        // caller's own offset, -1 and -2 included.
        const int at = offset == -1 ? count : offset == -2 ? cursorPosition() : offset;
        const bool endless = type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary;
        // With "ab cd" and the caret at its end, offsets 5, -1 and -2 all give 5, the count, so a
        // word is asked for at 4, inside "cd". Empty text is left out because count - 1 would be
        // -1, which means the end again.
        if (endless && count > 0 && at == count)
            return qtText_->textAtOffset(count - 1, type, start, end);
        return qtText_->textAtOffset(offset, type, start, end);
    }
    int characterCount() const override { return qtText_->characterCount(); }
    QRect characterRect(int offset) const override { return qtText_->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return qtText_->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { qtText_->scrollToSubstring(start, end); }
    QString attributes(int offset, int *start, int *end) const override
    {
        return qtText_->attributes(offset, start, end);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { qtEditable_->deleteText(start, end); }
    void insertText(int offset, const QString &text) override { qtEditable_->insertText(offset, text); }
    void replaceText(int start, int end, const QString &text) override { qtEditable_->replaceText(start, end, text); }

private:
    // Looked up at each call because Qt's interface can go first, with its editor; the id then
    // yields null where a stored pointer would dangle.
    QAccessibleInterface *qt() const { return QAccessible::accessibleInterface(qtId_); }

    QAccessible::Id qtId_;
    // Parts of Qt's interface, which lives as long as this one.
    QAccessibleTextInterface *qtText_;
    QAccessibleEditableTextInterface *qtEditable_;
};

QAccessibleInterface *urlEditFactory(const QString &className, QObject *object)
{
    // Qt tries the object's class name first and then those of its base classes. Declining during
    // the nested query lets that search reach QLineEdit; without the flag the query would enter
    // this function again without end.
    if (makingQtsOwn || className != QLatin1String("UrlLineEdit"))
        return nullptr;
    // Qt's interface, made as for any line edit; the one returned here then
    // stands for the editor, and Qt's goes with it.
    makingQtsOwn = true;
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(object);
    makingQtsOwn = false;
    // The wrapper uses both pointers unchecked, so it is made only when both exist.
    if (!qt || !qt->textInterface() || !qt->editableTextInterface())
        return nullptr;
    return new AccessibleUrlEdit(qt);
}
}

UrlLineEdit::UrlLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // A local static is initialised once, so later editors skip the installation.
    static const bool installed = [] {
        QAccessible::installFactory(urlEditFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
