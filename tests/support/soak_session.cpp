/*
 * Drives the program's window with seeded random user actions and transfer events, and checks
 * after each step that list, marker, messages and files agree. run() repeats step() and
 * checkInvariants(), and now and then quiesce() ends the transfer and proves that a new one can
 * start. Meanwhile the probe around the transfer component calls executed(), reporting(),
 * handedOut() and chunkFailed(), which keep a record of every request. The checks compare the
 * window and the working folder with that record. The first broken rule is stored with the latest
 * actions, and it ends the run.
 */
#include "support/soak_session.h"

#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "support/recording_messages.h"
#include "transfer/status_texts.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <array>

namespace {
// Only this many of the latest trace entries are kept for a report.
constexpr int kTraceLength = 60;
constexpr int kQuiesceEvery = 200;
// From this many rows on, userAction() turns its adding rolls into removals, so that the list does
// not grow without bound.
constexpr int kRowLimit = 40;

// The states after which the download logic writes the row's status.
bool writesStatus(int state)
{
    // The three named states lie inside the range that the default accepts, so they have to be
    // singled out; a number outside the range writes nothing.
    switch (state) {
    case icHostResolved:
    case icReceivingResponse:
    case icResponseReceived:
        return false;
    default:
        return state >= icNone && state <= icResponseCompleted;
    }
}

// An overflow of the program's 16-bit positions, which long random URLs and
// long lists are meant to reach.
bool isOverflow(const QString &description)
{
    return description.startsWith(QStringLiteral("Überlauf: "));
}

const std::array<Qt::KeyboardModifiers, 4> kModifiers{Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                                       Qt::ShiftModifier | Qt::ControlModifier};

// A text of 100 characters becomes its first 40 and "…(100)". Line breaks are escaped so that each
// trace entry stays on one line.
QString shortened(const QString &text)
{
    QString shown = text.size() > 60 ? text.left(40) + QStringLiteral("…(%1)").arg(text.size()) : text;
    return shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// Where two byte arrays first differ, for a report that says what is wrong.
qsizetype firstDifference(const QByteArray &a, const QByteArray &b)
{
    // When one array is a prefix of the other, the result is the shorter length: the position of
    // the first byte that only the longer one has.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}
}

// The working folder lies one level below the outer one, so that a file written beside it can be
// noticed. The current folder is remembered here, before the body changes it.
SoakDirs::SoakDirs() : work_(QDir(outer_.path()).filePath(QStringLiteral("work"))), previous_(QDir::currentPath())
{
    QDir(outer_.path()).mkpath(QStringLiteral("work/") + QLatin1String(SoakSession::kFolderName));
    QDir::setCurrent(work_);
}

SoakDirs::~SoakDirs()
{
    // The body runs before the members are destroyed, so the process has left the folder by the
    // time outer_ goes.
    QDir::setCurrent(previous_);
}

namespace {
// The session whose trace collects Qt's warnings, and the handler before it.
SoakSession *tracingSession = nullptr;
// Both pointers are global because Qt's message handler is a plain function; therefore only one
// session may exist at a time.
QtMessageHandler previousHandler = nullptr;
}

void SoakSession::traceMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Only warnings enter the trace, and they break no rule by themselves. Every message still
    // goes on to the earlier handler.
    if (tracingSession && type == QtWarningMsg)
        tracingSession->note(QStringLiteral("  ! Qt warns: ") + text);
    if (previousHandler)
        previousHandler(type, context, text);
}

SoakSession::SoakSession(SoakBackend &backend, quint32 seed) : backend_(backend), seed_(seed), random_(seed)
{
    tracingSession = this;
    previousHandler = qInstallMessageHandler(&SoakSession::traceMessage);
    auto probe = std::make_unique<SoakProbe>(backend_.makeComponent(), *this);
    auto recorder = std::make_unique<RecordingMessages>();
    // The window takes ownership of both objects below, so these plain pointers are taken first
    // and are valid only as long as the window keeps the objects.
    probe_ = probe.get();
    messages_ = recorder.get();
    window_ = std::make_unique<Varkel>(std::move(probe), std::move(recorder));
    window_->show();
    window_->activateWindow();
    // A violation recorded here makes run() skip all its steps and return it at once.
    if (!QTest::qWaitForWindowActive(window_.get()))
        fail(QStringLiteral("the window was never shown"));
}

SoakSession::~SoakSession()
{
    // The earlier handler is back before the members are destroyed, so warnings from the closing
    // window no longer reach this session's trace.
    qInstallMessageHandler(previousHandler);
    tracingSession = nullptr;
}

QString SoakSession::run(int steps)
{
    // The index is raised once more after the last step, also after a failing one, which is why
    // summary() subtracts 1.
    for (stepIndex_ = 1; stepIndex_ <= steps && violation_.isEmpty(); ++stepIndex_) {
        step();
        if (violation_.isEmpty())
            if (const QString broken = checkInvariants(true); !broken.isEmpty())
                fail(broken);
        // With 500 steps this happens after steps 200 and 400, and the call after the loop adds a
        // last one.
        if (violation_.isEmpty() && stepIndex_ % kQuiesceEvery == 0)
            quiesce();
    }
    if (violation_.isEmpty())
        quiesce();
    return violation_;
}

QString SoakSession::summary() const
{
    int whole = 0, ended = 0;
    for (const Request &r : requests_) {
        whole += r.whole;
        ended += r.endSeen;
    }
    int fertig = 0;
    ListView *list = window_->List();
    // Positions in the list count from 1, here and in all loops over rows.
    for (int position = 1; position <= list->Count(); ++position)
        fertig += list->SubItem(list->Item(position), ColStatus) == StatusText::Done;
    return QStringLiteral("seed %1: %2 steps, %3 requests (%4 whole bodies, %5 end reports), %6 cancels, "
                          "%7 nested actions, %8 files, up to %9 rows, %10 rows \"Fertig\" at the end, %11 messages")
        .arg(seed_)
        .arg(stepIndex_ - 1)
        .arg(requests_.size())
        .arg(whole)
        .arg(ended)
        .arg(probe_->cancels())
        .arg(nestedActions_)
        .arg(writer_.size())
        .arg(maxRows_)
        .arg(fertig)
        .arg(messages_->shown.size());
}

void SoakSession::step()
{
    // Of 100 rolls, 30 are transfer events, 8 run the event loop, 8 queue a user action and the
    // remaining 54 act at once.
    const int roll = random_(100);
    if (roll < 30) {
        note(QStringLiteral("transfer event"));
        backend_.transferEvent(random_);
    } else if (roll < 38) {
        note(QStringLiteral("run events"));
        QCoreApplication::processEvents();
    } else if (roll < 46) {
        postUserAction();
    } else {
        userAction(false);
    }
    // Queued reports are delivered now and then, so that they also come in bursts.
    if (random_.oneIn(2))
        QCoreApplication::processEvents();
    maxRows_ = std::max(maxRows_, window_->List()->Count());
}

// An action that runs from the event loop: maybe inside the receive loop's
// yield, or while GetChunk waits for the body.
void SoakSession::postUserAction()
{
    note(QStringLiteral("queue an action"));
    // The window is the context object, so Qt drops the call if the window is destroyed before it
    // is delivered.
    QMetaObject::invokeMethod(
        window_.get(),
        [this] {
            // An action queued before a failure may arrive after it; acting on would only blur the
            // state that was reported.
            if (!violation_.isEmpty())
                return;
            ++nestedActions_;
            userAction(true);
            // The files are left out here, because this may run in the middle of the receive loop;
            // the check after the step includes them.
            if (violation_.isEmpty())
                if (const QString broken = checkInvariants(false); !broken.isEmpty())
                    fail(broken);
        },
        Qt::QueuedConnection);
}

// Performs one random action. A branch that needs rows is passed over when the list is empty, and
// the roll goes to the next branch that takes it: a roll of 25 edits a row, but sends the Enter
// key when there is none.
void SoakSession::userAction(bool nested)
{
    ListView *list = window_->List();
    ListHandlers &handlers = window_->listHandlers();
    const QString prefix = nested ? QStringLiteral("(queued) ") : QString();
    const int count = list->Count();
    int roll = random_(100);
    // The value 60 falls into the branch that selects and removes rows, which takes 59 to 67. The
    // rolls below 25 include every branch that adds a row.
    if (count >= kRowLimit && roll < 25)
        roll = 60;  // enough rows: remove some rather than add more

    if (roll < 14) {
        const QString url = backend_.randomUrl(random_);
        note(prefix + QStringLiteral("AddDownload \"%1\"").arg(shortened(url)));
        try {
            handlers.AddDownload(url);
        } catch (const Failure &failure) {
            // Random URLs may be too long for the program's positions, so an overflow is an
            // accepted outcome; any other failure is a violation.
            if (!isOverflow(failure.description()))
                fail(QStringLiteral("AddDownload failed: %1").arg(failure.description()));
        }
    } else if (roll < 17) {
        // A mouse click, so that the button takes the focus from an open editor.
        note(prefix + QStringLiteral("click Neu"));
        QTest::mouseClick(window_->Add(), Qt::LeftButton);
    } else if (roll < 22) {
        const QString url = backend_.randomUrl(random_);
        const bool withText = !random_.oneIn(5);
        note(prefix + (withText ? QStringLiteral("drop \"%1\"").arg(shortened(url)) : QStringLiteral("drop without text")));
        // The drop without text should make the program show a message, which checkInvariants()
        // has on its list of expected ones.
        Q_EMIT list->OLEDragDrop(withText ? DropData::fromText(url) : DropData());
    } else if (roll < 28 && count > 0) {
        // The end of an in-place edit as the list reports it: the handler
        // first, then the text is stored.
        const RowId row = list->Item(randomPosition());
        // Kept by id and not by position, as the handler called below may move the row.
        const QString url = backend_.randomUrl(random_);
        note(prefix + QStringLiteral("edit row %1 to \"%2\"").arg(list->Index(row)).arg(shortened(url)));
        list->SetSelectedItem(row);
        bool cancel = false;
        Q_EMIT list->AfterLabelEdit(cancel, url);
        // The handler can refuse the edit through cancel, and the row may be gone by the time it
        // returns.
        if (!cancel && list->Exists(row))
            list->SetText(row, url);
    } else if (roll < 31) {
        const Qt::KeyboardModifiers modifiers = random_.pick(kModifiers);
        note(prefix + QStringLiteral("Enter key"));
        sendKey(Qt::Key_Return, modifiers);
    } else if (roll < 35) {
        // The open in-place editor has the focus while the list edits.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // The focus may be in a line edit that is hidden or belongs to another part of the window;
        // only a visible one inside the list counts.
        if (!editor || !editor->isVisible() || !list->isAncestorOf(editor)) {
            note(prefix + QStringLiteral("no editor open"));
            return;
        }
        const QString url = backend_.randomUrl(random_);
        const bool commit = !random_.oneIn(4);
        note(prefix + (commit ? QStringLiteral("type \"%1\" and Return").arg(shortened(url)) : QStringLiteral("Escape in the editor")));
        editor->setText(url);
        QTest::keyClick(editor, commit ? Qt::Key_Return : Qt::Key_Escape);
        // The editor ends from the event loop, before the user's next key.
        QCoreApplication::processEvents();
    } else if (roll < 53 && count > 0) {
        // A click on a check box turns it over, whatever it showed.
        const int position = randomPosition();
        // The wanted state is settled before the click, so that the trace says which way the box
        // was meant to turn.
        const bool checked = !list->Checked(list->Item(position));
        note(prefix + QStringLiteral("%1 row %2").arg(checked ? QStringLiteral("tick") : QStringLiteral("untick")).arg(position));
        click(position, checked);
    } else if (roll < 59) {
        const std::optional<RowId> row = activeRow();
        // A row stays active until the marker is cleared, so it can be active and already
        // unticked; a click would then tick it again.
        if (!row || !list->Checked(*row)) {
            note(prefix + QStringLiteral("no ticked active row to untick"));
            return;
        }
        note(prefix + QStringLiteral("untick the active row %1").arg(list->Index(*row)));
        click(list->Index(*row), false);
    } else if (roll < 68) {
        // Select some rows, the active one now and then, and remove them.
        QStringList picked;
        for (int position = 1; position <= count; ++position) {
            // A full list has more of its rows picked than a short one. SetSelected is also called
            // with false, which clears what earlier actions had selected.
            const bool select = count >= kRowLimit ? !random_.oneIn(3) : random_.oneIn(4);
            list->SetSelected(list->Item(position), select);
            if (select)
                picked << QString::number(position);
        }
        const bool key = random_.oneIn(2);
        note(prefix + QStringLiteral("select %1 and %2").arg(picked.join(QLatin1Char(',')), key ? QStringLiteral("Delete key") : QStringLiteral("click Löschen")));
        if (key)
            sendKey(Qt::Key_Delete, random_.pick(kModifiers));
        else
            QTest::mouseClick(window_->Del(), Qt::LeftButton);
    } else if (roll < 73) {
        const int section = random_(kColumnCount);
        note(prefix + QStringLiteral("click header %1").arg(section + 1));
        // The signal is emitted directly with the section's index, which counts from 0, while the
        // trace counts from 1.
        Q_EMIT list->header()->sectionClicked(section);
    } else if (roll < 78 && count > 0) {
        const int position = randomPosition();
        note(prefix + QStringLiteral("make row %1 current").arg(position));
        list->SetSelectedItem(list->Item(position));
    } else if (roll < 81 && count > 0) {
        // A mouse click on a row: it may land on the check box, and it ends
        // an open edit.
        const int position = randomPosition();
        // The model counts rows from 0 and the list's positions from 1, hence the subtraction.
        const QRect rect = list->visualRect(list->rows().index(position - 1, ColURL));
        // The point is at half the row's height and anywhere across the cell. The lower bound of 1
        // keeps the random range valid when the rectangle has no width.
        const QPoint point = rect.topLeft() + QPoint(random_(std::max(1, rect.width())), rect.height() / 2);
        note(prefix + QStringLiteral("mouse click on row %1 at x=%2").arg(position).arg(point.x() - rect.left()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    } else {
        note(prefix + QStringLiteral("transfer event"));
        backend_.transferEvent(random_);
    }
}

// Ends whatever runs and checks that the slot comes free and that a new
// tick then starts a new transfer.
void SoakSession::quiesce()
{
    ++quiesces_;
    note(QStringLiteral("quiesce: end the transfer and wait"));
    ListView *list = window_->List();
    // On each call the condition unticks the active row if it is still ticked, then tells whether
    // the slot is free. Asking again matters, since queued actions can start another transfer
    // while this waits.
    const bool freed = backend_.settle([&] {
        if (const std::optional<RowId> row = activeRow(); row && list->Checked(*row))
            click(list->Index(*row), false);
        return idle();
    });
    // An action or report during the wait may have failed already; that first violation is the one
    // to keep.
    if (!violation_.isEmpty())
        return;
    if (!freed) {
        fail(QStringLiteral("the transfer slot never came free: marker \"%1\"").arg(probe_->Tag()));
        return;
    }
    if (const QString broken = checkInvariants(true); !broken.isEmpty()) {
        fail(broken);
        return;
    }
    if (list->Count() == 0)
        return;
    // The row is held by its id, as its position may change when the transfer starts.
    const RowId row = list->Item(randomPosition());
    // Exactly one more request must have been recorded when the click returns, so the start is
    // expected within the click and not from a later event.
    const size_t before = requests_.size();
    note(QStringLiteral("quiesce: tick row %1").arg(list->Index(row)));
    click(list->Index(row), true);  // every row is unticked now
    // The marker follows the row: the start empties its rate cell, which
    // moves it in a list sorted by rate.
    if (requests_.size() != before + 1 || probe_->Tag() != QString::number(list->Index(row)))
        fail(QStringLiteral("a tick on the idle list started no transfer for row %1 (marker \"%2\")")
                 .arg(list->Index(row))
                 .arg(probe_->Tag()));
}

void SoakSession::note(const QString &action)
{
    // The step number comes from stepIndex_, so a queued action is listed under the step in which
    // it runs, not the one that queued it.
    trace_.push_back(QStringLiteral("step %1: %2").arg(stepIndex_).arg(action));
    if (trace_.size() > kTraceLength)
        trace_.pop_front();
}

void SoakSession::fail(const QString &what)
{
    // Later failures are often consequences of the first, so only the first is kept, with the
    // trace as it stood then.
    if (!violation_.isEmpty())
        return;
    QStringList lines;
    // One arg() call fills both places of %1, so the seed appears twice.
    lines << QStringLiteral("seed %1 (TOBRIN_SOAK_SEED=%1), step %2: %3").arg(seed_).arg(stepIndex_).arg(what);
    lines << QStringLiteral("last actions:");
    for (const QString &action : trace_)
        lines << QStringLiteral("  ") + action;
    violation_ = lines.join(QLatin1Char('\n'));
}

bool SoakSession::idle() const
{
    // The marker in the component's Tag is what tells a free slot from a taken one; an empty
    // marker means free.
    return probe_->Tag().isEmpty();
}

std::optional<RowId> SoakSession::activeRow() const
{
    // Also empty when the row was removed while its transfer still runs, so a caller cannot take
    // "no active row" for an idle slot.
    if (idle() || !current_)
        return std::nullopt;
    const std::optional<RowId> row = requests_[*current_].row;
    if (row && window_->List()->Exists(*row))
        return row;
    return std::nullopt;
}

// Where a key that the user types into the list goes: the open in-place
// editor while there is one, otherwise the list, which first takes the focus
// as a click into it would.
QWidget *SoakSession::keyTarget()
{
    ListView *list = window_->List();
    QWidget *focus = QApplication::focusWidget();
    // Focus on the list itself or on a visible widget inside it counts; anything else, such as a
    // button, loses it to the list.
    if (focus && focus->isVisible() && (focus == list || list->isAncestorOf(focus)))
        return focus;
    list->setFocus(Qt::MouseFocusReason);
    return list;
}

void SoakSession::sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = keyTarget();
    // The target is fixed before the key goes out, because the key may close the editor and move
    // the focus.
    QTest::keyClick(target, key, modifiers);
    // An editor ends from the event loop, before the user's next key.
    if (target != window_->List())
        QCoreApplication::processEvents();
}

int SoakSession::randomPosition()
{
    // Positions run from 1 to the count, so callers make sure first that the list has a row.
    return 1 + random_(window_->List()->Count());
}

// Ticks or unticks as a click on the check box does.
void SoakSession::click(int position, bool checked)
{
    ListView &list = *window_->List();
    clickCheckBox(list, list.Item(position), checked);
}

// Returns the first broken rule as text, or an empty string when all of them hold. It runs after
// steps and inside queued actions, so its rules must hold in the middle of a transfer too.
QString SoakSession::checkInvariants(bool withFiles)
{
    ListView *list = window_->List();
    const QString marker = probe_->Tag();
    const Transfers &transfers = window_->transfers();

    // The marker is empty or names the row being transferred ("0" once that
    // row has been removed).
    if (!marker.isEmpty()) {
        if (!current_)
            return QStringLiteral("the marker is \"%1\" but no request was made").arg(marker);
        const Request &r = requests_[*current_];
        // If row 3 is being transferred and row 1 is removed, the marker has to read "2"; if row 3
        // itself is removed, it has to read "0".
        const bool rowThere = r.row && list->Exists(*r.row);
        const QString expected = rowThere ? QString::number(list->Index(*r.row)) : QStringLiteral("0");
        if (marker != expected)
            return QStringLiteral("the marker is \"%1\" but the row being transferred (%2) is at %3")
                .arg(marker, r.url.left(60), expected);
    }
    if (marker.isEmpty() && transfers.outputFileOpen())
        return QStringLiteral("an output file is open while the slot is free");

    const std::optional<RowId> active = activeRow();
    for (int position = 1; position <= list->Count(); ++position) {
        const RowId row = list->Item(position);
        // With no active row the optional is empty and differs from every id, so any ticked row
        // breaks the rule.
        if (list->Checked(row) && row != active)
            return QStringLiteral("row %1 (%2) is ticked but %3").arg(position).arg(shortened(list->Text(row)),
                   marker.isEmpty() ? QStringLiteral("no transfer runs") : QStringLiteral("the transfer is row %1's").arg(marker));
        // A failure says what happened: never a library's bare code, and
        // never a request that the program itself could not set up.
        static const QRegularExpression bareCode(QStringLiteral("(^|[^-\\w])Fehler \\d|^Fehler im Programm"));
        // "HTTP-Fehler 404" passes because of the hyphen before the word, while "Fehler 7" at the
        // start or after a space is a bare code.
        if (const QString status = list->SubItem(row, ColStatus); status.contains(bareCode))
            return QStringLiteral("row %1 (%2) reads \"%3\"").arg(position).arg(shortened(list->Text(row)), status);
        // handedOut() allows the text once the body was whole, and reporting() withdraws it at the
        // next state that writes a status. A row without an entry counts as not allowed.
        if (list->SubItem(row, ColStatus) == StatusText::Done && !fertigLegit_.value(row, false)) {
            const auto latest = latestRequest_.constFind(row);
            const QString how = latest == latestRequest_.cend()
                ? QStringLiteral("no request was ever made for it")
                : QStringLiteral("its last request got %1 bytes and %2").arg(requests_[*latest].handedOut)
                      .arg(requests_[*latest].whole ? QStringLiteral("a later report") : QStringLiteral("no end of body"));
            return QStringLiteral("row %1 (%2, id %4) says \"Fertig\" but %3").arg(position).arg(shortened(list->Text(row)), how).arg(row);
        }
    }

    // Starts where the previous check stopped, so each message that was accepted is judged once.
    for (qsizetype i = messagesSeen_; i < messages_->shown.size(); ++i) {
        const QString &text = messages_->shown[i];
        const QString dropError = QStringLiteral("Drop error: ");
        const bool expected = isOverflow(text)
            || (text.startsWith(dropError) && isOverflow(text.mid(dropError.size())))
            || text == dropError + QStringLiteral("Die abgelegten Daten enthalten keinen Text");
        if (!expected)
            return QStringLiteral("the program showed the message \"%1\"").arg(text);
    }
    messagesSeen_ = messages_->shown.size();

    return withFiles ? checkFiles() : QString();
}

QString SoakSession::checkFiles() const
{
    const QStringList beside = QDir(dirs_.outer()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A URL whose file name led out of the working folder would leave its file here.
    if (beside != QStringList{QStringLiteral("work")})
        return QStringLiteral("files appeared outside the working folder: %1").arg(beside.join(QStringLiteral(", ")));

    ListView *list = window_->List();
    const QDir work(dirs_.work());
    const QStringList entries = work.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        // The folder made at the start is expected, but a plain file of the same name is not and
        // goes through the checks below.
        if (name == QLatin1String(kFolderName) && QFileInfo(work.filePath(name)).isDir())
            continue;
        QFile file(work.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("the file \"%1\" cannot be read").arg(shortened(name));
        const QByteArray content = file.readAll();
        // The hidden file in which a running transfer replaces an earlier one.
        if (name.startsWith(QLatin1Char('.')) && name.contains(QStringLiteral(".unvollständig"))) {
            // The pointer is null when the slot is free; a temporary file that still exists then
            // was left behind.
            const Request *running = !idle() && current_ ? &requests_[*current_] : nullptr;
            if (!running || !running->replaces)
                return QStringLiteral("the temporary file \"%1\" is left while no transfer replaces a file")
                    .arg(shortened(name));
            // A transfer under way has written only part of the body, so the test is for a prefix
            // and not for equality.
            if (!running->server || !running->server->startsWith(content))
                return QStringLiteral("the temporary file \"%1\" is no prefix of what %2 sends")
                    .arg(shortened(name), shortened(running->url));
            continue;
        }
        const auto writer = writer_.constFind(name);
        if (writer == writer_.cend())
            return QStringLiteral("the file \"%1\" was written by no request").arg(shortened(name));
        // Until a replacement is whole, the file holds what an earlier
        // request wrote; that is the request to compare it with.
        size_t w = *writer;
        // If request 7 replaces a file of request 4 and the content is not what 7 sends, 4 is
        // compared next. The chain ends, because a request can only replace the file of an earlier
        // one.
        while (requests_[w].replaces && requests_[w].server && !requests_[w].server->startsWith(content))
            w = *requests_[w].replaces;
        const Request &r = requests_[w];
        if (!r.server)
            return QStringLiteral("the file \"%1\" holds %2 bytes from %3, which has no body").arg(shortened(name)).arg(content.size()).arg(shortened(r.url));
        if (!r.server->startsWith(content))
            return QStringLiteral("the file \"%1\" (%2 bytes) is no prefix of what %3 sends (%4 bytes): they differ at byte %5")
                .arg(shortened(name)).arg(content.size()).arg(shortened(r.url)).arg(r.server->size())
                .arg(firstDifference(content, *r.server));
        // A row that says "Fertig" for this very request: the file is whole.
        const bool finished = idle() || current_ != w;
        // The row's latest request must be this one, since a row started again may show the result
        // of a different file. The request that still holds the slot is left out.
        if (finished && r.row && list->Exists(*r.row) && latestRequest_.value(*r.row) == w
            && list->SubItem(*r.row, ColStatus) == StatusText::Done && content.size() != r.server->size())
            return QStringLiteral("row %1 says \"Fertig\" but its file \"%2\" holds %3 of %4 bytes")
                .arg(list->Index(*r.row)).arg(shortened(name)).arg(content.size()).arg(r.server->size());
    }
    // And every such row has its file.
    for (int position = 1; position <= list->Count(); ++position) {
        const RowId row = list->Item(position);
        const auto latest = latestRequest_.constFind(row);
        if (list->SubItem(row, ColStatus) != StatusText::Done || latest == latestRequest_.cend())
            continue;
        const Request &r = requests_[*latest];
        // The file is expected only if no later request took over its name. The default,
        // requests_.size(), is no index in use, so an unknown name never matches.
        if (r.whole && writer_.value(r.file, requests_.size()) == *latest && !entries.contains(r.file))
            return QStringLiteral("row %1 says \"Fertig\" but its file \"%2\" is missing").arg(position).arg(shortened(r.file));
    }
    return {};
}

void SoakSession::executed(const QString &url, const QString &marker)
{
    ListView *list = window_->List();
    if (current_) {
        const Request &previous = requests_[*current_];
        // An end report or a whole body is enough: after its last chunk, a request may be followed
        // by the next without a separate end.
        if (!previous.endSeen && !previous.whole)
            fail(QStringLiteral("a second transfer (%1) started while %2 still ran").arg(shortened(url), shortened(previous.url)));
    }
    Request r;
    r.url = url;
    // Fetched at the start, so that the files can be compared with it for the rest of the run; it
    // is empty for a URL without a body.
    r.server = backend_.serverBytes(url);
    bool ok = false;
    // toInt() leaves ok false for an empty marker, and "0", the marker of a removed row, fails the
    // range test.
    const int position = marker.toInt(&ok);
    if (!ok || position < 1 || position > list->Count()) {
        fail(QStringLiteral("Execute for %1 with the marker \"%2\", which names no row").arg(shortened(url), marker));
    } else {
        r.row = list->Item(position);
        if (list->Text(*r.row) != url)
            fail(QStringLiteral("Execute for %1, but row %2 holds %3").arg(shortened(url)).arg(position).arg(shortened(list->Text(*r.row))));
        // The request is appended only at the end of this function, so the present size is the
        // index it will get.
        latestRequest_[*r.row] = requests_.size();
    }
    current_ = requests_.size();
    note(QStringLiteral("  → Execute #%1 \"%2\" with the marker \"%3\" (row id %4)").arg(*current_).arg(shortened(url), marker).arg(r.row ? qint64(*r.row) : -1));
    requests_.push_back(std::move(r));
}

void SoakSession::reporting(int state)
{
    if (!current_)
        return;
    Request &r = requests_[*current_];
    note(QStringLiteral("  → report %1 of #%2, marker \"%3\"").arg(state).arg(*current_).arg(probe_->Tag()));
    // Noted before the return below, so that an end also counts when the row is gone or the marker
    // empty.
    if (state == icDisconnected || state == icError)
        r.endSeen = true;
    if (idle() || !r.row || !window_->List()->Exists(*r.row))
        return;
    // The coming status replaces the old one, so "Fertig" needs a new whole body before it may
    // appear again.
    if (writesStatus(state))
        fertigLegit_[*r.row] = false;
    // The name is read before the download logic sees the report, and becomes the file's name only
    // if a chunk is then asked for.
    if (state == icResponseCompleted)
        r.pendingFile = window_->List()->SubItem(*r.row, ColName);
}

// The first GetChunk comes right after the output file was opened.
void SoakSession::recordFirstChunk(Request &request)
{
    // Every call is counted, but only the first ties the request to its file. Without a name, as
    // when the row was already removed, there is no file to record.
    if (++request.chunkCalls != 1 || request.pendingFile.isEmpty())
        return;
    request.file = request.pendingFile;
    // The earlier writer has to be looked up before the entry is overwritten; checkFiles() follows
    // this link back.
    if (const auto earlier = writer_.constFind(request.file); earlier != writer_.cend())
        request.replaces = *earlier;
    writer_[request.file] = *current_;
}

void SoakSession::handedOut(const BodyBytes &bytes)
{
    if (!current_)
        return;
    Request &r = requests_[*current_];
    recordFirstChunk(r);
    // Only the first and the empty chunks are noted, as a long body would otherwise push the
    // user's actions out of the short trace.
    if (bytes.isEmpty() || r.chunkCalls == 1)
        note(QStringLiteral("  → chunk %1 of #%2: %3 bytes").arg(r.chunkCalls).arg(*current_).arg(bytes.size()));
    r.handedOut += bytes.size();
    // Now and then the user acts right after a chunk arrived: in the yield.
    if (random_.oneIn(6))
        postUserAction();
    // An empty chunk marks the end of the body, so from here on the row may say "Fertig". Further
    // empty chunks change nothing.
    if (bytes.isEmpty() && !r.whole) {
        r.whole = true;
        if (r.row)
            fertigLegit_[*r.row] = true;
    }
}

void SoakSession::chunkFailed()
{
    if (!current_)
        return;
    // A first chunk that fails still comes after the file was opened, so the file needs its writer
    // even though no byte arrived.
    recordFirstChunk(requests_[*current_]);
    note(QStringLiteral("  → chunk %1 of #%2 failed").arg(requests_[*current_].chunkCalls).arg(*current_));
}
