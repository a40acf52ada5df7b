#pragma once

#include "platform/listview/row_model.h"
#include "support/soak_probe.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class RecordingMessages;
class Varkel;

// Random numbers for one soak run, all from its seed.
class SoakRandom {
public:
    explicit SoakRandom(quint32 seed) : generator_(seed) {}
    // A number in [0, bound); 0 when bound is not positive.
    int operator()(int bound) { return bound > 0 ? int(generator_.bounded(quint32(bound))) : 0; }
    bool oneIn(int n) { return (*this)(n) == 0; }
    template <typename List>
    const auto &pick(const List &list) { return list[size_t((*this)(int(std::size(list))))]; }

private:
    QRandomGenerator generator_;
};

// The transfer component a soak run drives, and what its server sends.
class SoakBackend {
public:
    virtual ~SoakBackend() = default;
    virtual std::unique_ptr<InternetTransfer> makeComponent() = 0;
    virtual QString randomUrl(SoakRandom &random) = 0;
    // The bytes of the whole body for url; nullopt where no body can come.
    virtual std::optional<QByteArray> serverBytes(const QString &url) const = 0;
    // Lets the running request move on: a scripted report, or network time.
    virtual void transferEvent(SoakRandom &random) = 0;
    // Waits until cond holds, running events; false when it never did.
    virtual bool settle(const std::function<bool()> &cond) = 0;
};

// A working folder inside a scratch folder of its own, current while the
// object lives, so that anything written beside it shows up in outer().
class SoakDirs {
public:
    SoakDirs();
    ~SoakDirs();
    SoakDirs(const SoakDirs &) = delete;
    SoakDirs &operator=(const SoakDirs &) = delete;

    QString outer() const { return outer_.path(); }
    QString work() const { return work_; }

private:
    QTemporaryDir outer_;
    QString work_;
    QString previous_;
};

// A randomized run of user actions and transfer events against the main
// window, with the download logic's invariants checked after every step.
class SoakSession : public SoakObserver {
public:
    SoakSession(SoakBackend &backend, quint32 seed);
    ~SoakSession() override;

    // Runs `steps` random steps. Returns the first broken invariant with the
    // seed, the step and the actions that led there; empty when all held.
    QString run(int steps);
    QString summary() const;

    // SoakObserver
    void executed(const QString &url, const QString &marker) override;
    void reporting(int state) override;
    void handedOut(const BodyBytes &bytes) override;
    void chunkFailed() override;

    // The working folder holds this folder from the start, for names that
    // name a folder.
    static constexpr const char *kFolderName = "sub";

private:
    static void traceMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    struct Request {
        QString url;
        std::optional<RowId> row;
        std::optional<QByteArray> server;
        QString pendingFile;   // the Name cell when the response was complete
        QString file;          // the file it was written to, once opened
        // The request whose file of that name this one replaces: until its
        // body is whole, the file keeps what that one wrote.
        std::optional<size_t> replaces;
        qsizetype handedOut = 0;
        int chunkCalls = 0;
        bool whole = false;    // the component handed out the empty chunk
        bool endSeen = false;  // an end report was delivered
    };

    void step();
    void userAction(bool nested);
    void postUserAction();
    void quiesce();
    void note(const QString &action);
    void fail(const QString &what);
    QString checkInvariants(bool withFiles);
    QString checkFiles() const;
    bool idle() const;
    std::optional<RowId> activeRow() const;
    int randomPosition();
    QWidget *keyTarget();
    void sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void click(int position, bool checked);
    void recordFirstChunk(Request &request);

    SoakBackend &backend_;
    const quint32 seed_;
    SoakRandom random_;
    SoakDirs dirs_;
    std::unique_ptr<Varkel> window_;
    SoakProbe *probe_ = nullptr;
    RecordingMessages *messages_ = nullptr;

    std::vector<Request> requests_;
    std::optional<size_t> current_;
    QHash<RowId, size_t> latestRequest_;
    QHash<RowId, bool> fertigLegit_;   // the row's "Fertig" came from a whole body
    QHash<QString, size_t> writer_;    // file name → the request that last opened it
    qsizetype messagesSeen_ = 0;

    int stepIndex_ = 0;
    std::deque<QString> trace_;
    QString violation_;
    int nestedActions_ = 0;
    int maxRows_ = 0;
    int quiesces_ = 0;
};
