#pragma once

#include <QLineEdit>

// The in-place editor of the URL cell, a line edit with a class of its own
// so that assistive technology sees it through the interface below.
//
// Qt's own interface for line edits answers a question for the word or
// the sentence at the end of the text (where the caret stands after
// typing, the offset a screen reader asks for when the user moves by word
// to the end) by looping for ever: the program would hang. Here that one
// question is answered with the text's last word or sentence, and every
// other one by Qt's interface as it is.
class UrlLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UrlLineEdit(QWidget *parent);
};
