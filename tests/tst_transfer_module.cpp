// The libcurl component as the program gets it: a module loaded after
// start-up and made into the component when the first download starts. A
// module that is missing or broken fails that download in its row, in
// German, and leaves the slot free.
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "support/recording_messages.h"
#include "support/work_dir.h"
#include "window/loaded_transfer.h"
#include "window/varkel.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

class TransferModuleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foundBesideTheProgramAndWorking_data()
    {
        QTest::addColumn<bool>("preloaded");
        QTest::newRow("loaded by the first request") << false;
        QTest::newRow("preloaded in the background") << true;
    }
    void foundBesideTheProgramAndWorking()
    {
        QFETCH(bool, preloaded);
        const QStringList candidates = LoadedTransfer::moduleCandidates();
        QVERIFY2(std::any_of(candidates.begin(), candidates.end(), [](const QString &path) { return QFileInfo::exists(path); }),
                 qPrintable(candidates.join(QLatin1Char(' '))));
        LoadedTransfer transfer("Tobrin-Test");
        if (preloaded)
            transfer.preload();
        QVERIFY(!transfer.loaded());  // no component is made before a request
        QSignalSpy states(&transfer, &InternetTransfer::StateChanged);
        // A port nobody listens on: the component's own report, not a load failure.
        transfer.Execute(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("GET"));
        QVERIFY(transfer.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).toInt() == icError, 10000);
        QVERIFY(!transfer.ResponseInfo().isEmpty());
        QVERIFY(!transfer.ResponseInfo().contains(QStringLiteral("Übertragungskomponente")));
    }

    void unusableModuleFailsTheDownloadInItsRow_data()
    {
        QTest::addColumn<QByteArray>("contents");  // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << QByteArray("no ELF here\n");
    }
    void unusableModuleFailsTheDownloadInItsRow()
    {
        QFETCH(QByteArray, contents);
        WorkDir work;
        const QString module = QDir(work.path()).filePath(QLatin1String(LoadedTransfer::kModuleName));
        if (!contents.isEmpty()) {
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        auto recorder = std::make_unique<RecordingMessages>();
        RecordingMessages &messages = *recorder;
        Varkel window(std::make_unique<LoadedTransfer>("Tobrin-Test", QStringList{module}), std::move(recorder));
        ListView &list = *window.List();
        window.listHandlers().AddDownload(QStringLiteral("http://127.0.0.1:1/file.bin"));
        list.rows().setData(list.rows().index(0, ColURL), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(!window.Inet1().Tag().isEmpty());  // reported later, never from inside the tick
        QTRY_VERIFY(window.Inet1().Tag().isEmpty());
        const RowId row = list.Item(1);
        QVERIFY2(list.SubItem(row, ColStatus).startsWith(QStringLiteral("Die Übertragungskomponente ließ sich nicht laden: ")),
                 qPrintable(list.SubItem(row, ColStatus)));
        QVERIFY(!list.Checked(row));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!work.exists(QStringLiteral("file.bin")));

        // The next download fails the same way; the slot is free for it.
        list.rows().setData(list.rows().index(0, ColURL), Qt::Checked, Qt::CheckStateRole);
        QTRY_VERIFY(window.Inet1().Tag().isEmpty());
        QVERIFY(list.SubItem(row, ColStatus).startsWith(QStringLiteral("Die Übertragungskomponente")));
    }
};

QTEST_MAIN(TransferModuleTest)
#include "tst_transfer_module.moc"
