// The reports on libcurl's codes: every code says in German what happened,
// and none is a bare number.
#include "platform/curl/transfer_errors.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// The facts of a request to files.example over https that failed after
// 1,000 of 5,000 bytes.
RequestFacts someFacts()
{
    RequestFacts facts;
    facts.host = QStringLiteral("files.example");
    facts.port = 443;
    facts.scheme = "https";
    facts.received = 1000;
    facts.expected = 5000;
    facts.timeout = std::chrono::seconds(60);
    return facts;
}
}

class TransferErrorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever code libcurl ends a request with, the report is words: a
    // cause, and a sentence that begins with a capital letter, a quote or
    // the server's name, with no bare "Fehler <number>" in it; a code, where
    // one is named, stands in brackets at the end.
    void everyCodeIsToldInWords_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 1; code < CURL_LAST; ++code)
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void everyCodeIsToldInWords()
    {
        QFETCH(int, code);
        const QString report = TransferErrors::curlFailure(CURLcode(code), someFacts());
        static const QRegularExpression bareNumber(QStringLiteral("(^|[^-\\w])Fehler \\d"));
        QVERIFY2(!report.contains(bareNumber), qPrintable(report));
        const QString sentence = report.section(QStringLiteral(": "), -1);
        QVERIFY2(sentence.front().isUpper() || sentence.front() == QChar(0x201e) ||
                     sentence.startsWith(someFacts().host),
                 qPrintable(report));
        QVERIFY2(sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3, qPrintable(report));
        static const QRegularExpression numberAtTheEnd(QStringLiteral("\\d$"));
        QVERIFY2(!sentence.contains(numberAtTheEnd), qPrintable(report));
        // No code is left to read as a number of its own: a code that is
        // named stands in brackets with what it is.
        static const QRegularExpression namedCode(QStringLiteral("\\(libcurl-Code \\d+\\)$"));
        if (report.contains(QStringLiteral("libcurl-Code")))
            QVERIFY2(report.contains(namedCode), qPrintable(report));
    }

    void codesSayWhatHappened_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("report");
        QTest::newRow("unknown host") << int(CURLE_COULDNT_RESOLVE_HOST)
                                      << QStringLiteral("Rechnername nicht gefunden: „files.example“ ist unbekannt");
        QTest::newRow("no common cipher") << int(CURLE_SSL_CIPHER)
                                          << QStringLiteral("Sichere Verbindung fehlgeschlagen: Mit files.example, "
                                                            "Port 443 gibt es kein gemeinsames Verschlüsselungsverfahren");
        QTest::newRow("access denied") << int(CURLE_REMOTE_ACCESS_DENIED)
                                       << QStringLiteral("Zugriff verweigert: files.example verweigert den Zugriff auf "
                                                         "die Datei");
        QTest::newRow("given up") << int(CURLE_ABORTED_BY_CALLBACK)
                                  << QStringLiteral("Die Übertragung wurde abgebrochen");
        // The program's own faults say so, never blame the server.
        QTest::newRow("bad argument") << int(CURLE_BAD_FUNCTION_ARGUMENT)
                                      << QStringLiteral("Fehler im Programm: Das Programm hat die Netzwerkbibliothek "
                                                        "falsch aufgerufen (libcurl-Code 43)");
        QTest::newRow("unknown option") << int(CURLE_UNKNOWN_OPTION)
                                        << QStringLiteral("Fehler im Programm: Das Programm hat die Netzwerkbibliothek "
                                                          "falsch aufgerufen (libcurl-Code 48)");
        // A code that no HTTP download should end with.
        QTest::newRow("a TFTP code") << int(CURLE_TFTP_NOTFOUND)
                                     << QStringLiteral("Übertragungsfehler: Der Netzwerkteil des Programms ist "
                                                       "gescheitert (libcurl-Code 68)");
    }
    void codesSayWhatHappened()
    {
        QFETCH(int, code);
        QFETCH(QString, report);
        QCOMPARE(TransferErrors::curlFailure(CURLcode(code), someFacts()), report);
    }

    // An option that libcurl refuses is the program's failure, named.
    void aRefusedOptionIsTheProgramsFault()
    {
        QCOMPARE(TransferErrors::optionRefused(CURLOPT_BUFFERSIZE, CURLE_BAD_FUNCTION_ARGUMENT),
                 QStringLiteral("Fehler im Programm: Das Programm konnte die Anfrage nicht einrichten (libcurl lehnt "
                                "die Einstellung CURLOPT_BUFFERSIZE ab, libcurl-Code 43)"));
        QCOMPARE(TransferErrors::optionRefused(CURLOPT_URL, CURLE_OUT_OF_MEMORY),
                 QStringLiteral("Nicht genügend Arbeitsspeicher"));
    }
};

QTEST_GUILESS_MAIN(TransferErrorsTest)
#include "tst_transfer_errors.moc"
