#pragma once

#include "transfer/internet_transfer.h"

#include <QByteArray>
#include <QStringList>
#include <chrono>
#include <memory>
#include <thread>

// The transfer component `Inet1` as the program uses it: the libcurl
// component is a module of its own, made when the first request starts
// (see tobrin_create_transfer) and not loaded before the window is up. A
// module that cannot be loaded fails that request like any other failed
// one: a queued icError whose ResponseInfo says why, in German. Loading it
// takes some ten milliseconds, which the window would not answer in:
// preload() has the dynamic loader do that work on a thread of its own
// kPreloadDelay after the window is made, download or not, while the user
// has yet to start one.
class LoadedTransfer : public InternetTransfer {
    Q_OBJECT
public:
    // The module's file name, and where it lies relative to the program.
    static constexpr const char *kModuleName = "tobrin-transfer.so";
    static QStringList moduleCandidates();
    // How long after the window is made the module is preloaded: after
    // start-up, before any user has added and ticked a row.
    static constexpr std::chrono::milliseconds kPreloadDelay{250};

    explicit LoadedTransfer(QByteArray userAgent, QStringList candidates = moduleCandidates(),
                            QObject *parent = nullptr);
    ~LoadedTransfer() override;

    void Execute(const QString &url, const QString &operation) override;
    void ExecuteRange(const QString &url, const RangeRequest &range) override;
    std::optional<QString> RangeRefused() const override;
    QString ResponseScheme() const override;
    void Cancel() override;
    std::optional<QString> GetHeader(const QString &name) override;
    BodyBytes GetChunk(int maxBytes) override;
    QString ResponseInfo() const override;

    bool loaded() const { return component_ != nullptr; }

public Q_SLOTS:
    // Loads the module's file in the background; the component itself is
    // still made on the first request, on this thread.
    void preload();

private:
    bool load();
    // Fails the request just made for want of the module.
    void refuse();

    const QByteArray userAgent_;
    const QStringList candidates_;
    std::unique_ptr<InternetTransfer> component_;
    QString loadFailure_;
    quint64 requests_ = 0;  // so that a late failure report of a refused request is dropped
    std::thread preloader_;
};
