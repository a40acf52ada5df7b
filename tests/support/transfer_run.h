#pragma once

#include "base/failure.h"
#include "platform/curl/curl_transfer.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QtTest>
#include <optional>

// What one request came to, read the way the download logic reads it: the
// body inside the state-12 handler, and a failing GetChunk answered by Cancel.
struct TransferRun {
    QList<int> states;
    QByteArray body;
    bool complete = false;
    std::optional<QString> chunkFailure;
    QString report;  // ResponseInfo on state 11
    std::optional<QString> contentLength;
    QMap<QString, std::optional<QString>> headers;  // those asked for, as the response had them

    int endReports() const { return int(states.count(icDisconnected) + states.count(icError)); }
};

struct TransferRunOptions {
    QString operation = QStringLiteral("GET");
    qsizetype cancelAfter = -1;  // with this many bytes read, cancel as unticking does
    int settleMs = 0;            // time after the end for stray notifications to show up
    QStringList headers;         // response headers to keep
};

inline TransferRun runTransfer(CurlTransfer &inet, const QString &url, const TransferRunOptions &options = {})
{
    constexpr int kWaitMs = 15000;  // bounds the wait for an outcome
    TransferRun run;
    bool done = false;
    const QMetaObject::Connection connection = QObject::connect(&inet, &InternetTransfer::StateChanged, [&](int state) {
        run.states << state;
        if (state == icError)
            run.report = inet.ResponseInfo();
        if (state == icError || state == icDisconnected)
            done = true;
        if (state != icResponseCompleted)
            return;
        run.contentLength = inet.GetHeader(QStringLiteral("Content-Length"));
        for (const QString &name : options.headers)
            run.headers.insert(name, inet.GetHeader(name));
        try {
            for (;;) {
                const BodyBytes chunk = inet.GetChunk(1024);
                if (chunk.isEmpty())
                    break;
                run.body += chunk.view();
                if (options.cancelAfter >= 0 && run.body.size() >= options.cancelAfter) {
                    inet.Cancel();
                    return;
                }
                QCoreApplication::processEvents();
            }
            run.complete = done = true;  // a whole body has no end report
        } catch (const Failure &failure) {
            run.chunkFailure = failure.description();
            inet.Cancel();
        }
    });
    inet.Execute(url, options.operation);
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        qWarning("the request did not end in time");
    if (options.settleMs > 0)
        QTest::qWait(options.settleMs);
    QObject::disconnect(connection);
    return run;
}
