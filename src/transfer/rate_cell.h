#pragma once

#include "list/download_list.h"
#include "transfer/rate_meter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

// Writes the `CPS` cell of the row being downloaded: empty until its body
// begins, then the current rate, renewed every kInterval (never per chunk),
// and after "Fertig" the average rate of the whole body; empty again when
// the transfer fails or is cancelled. The cell holds bytes per second as a
// plain decimal number, as `Progress` holds bytes; the list shows it in
// words.
class RateCell : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{500};

    explicit RateCell(DownloadList &list, QObject *parent = nullptr);

    void transferStarted(RowId row);
    void bodyStarted(RowId row);
    void bodyProgressed(RowId row, qint64 received);
    void transferEnded(RowId row, bool done);

private:
    RateMeter::Duration sinceBody() const;
    void renew();
    void write(RowId row, const QString &text);

    DownloadList &list_;
    std::optional<RowId> row_;  // the row whose body is arriving
    RateMeter meter_;
    qint64 received_ = 0;
    RateMeter::Duration lastCount_{0};  // when received_ was told
    QElapsedTimer sinceBody_;
    QTimer timer_;
};
