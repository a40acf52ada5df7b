#pragma once

#include "transfer/internet_transfer.h"

#include <QByteArray>
#include <QString>
#include <memory>

// What the probe sees of the traffic between the download logic and the
// transfer component.
class SoakObserver {
public:
    virtual ~SoakObserver() = default;
    // Execute was called; the marker is as the download logic left it.
    virtual void executed(const QString &url, const QString &marker) = 0;
    // A state report is about to reach the download logic.
    virtual void reporting(int state) = 0;
    // GetChunk handed out these bytes (empty: the body is whole), or failed.
    virtual void handedOut(const BodyBytes &bytes) = 0;
    virtual void chunkFailed() = 0;
};

// A transfer component that passes everything on to another one and tells
// an observer about it, so that a test can follow every request through the
// download logic whatever component does the work.
class SoakProbe : public InternetTransfer {
    Q_OBJECT
public:
    SoakProbe(std::unique_ptr<InternetTransfer> inner, SoakObserver &observer);
    ~SoakProbe() override;

    void Execute(const QString &url, const QString &operation) override;
    void Cancel() override;
    std::optional<QString> GetHeader(const QString &name) override;
    BodyBytes GetChunk(int maxBytes) override;
    QString ResponseInfo() const override;

    InternetTransfer &inner() const { return *inner_; }
    int cancels() const { return cancels_; }

private:
    std::unique_ptr<InternetTransfer> inner_;
    SoakObserver &observer_;
    int cancels_ = 0;
};
