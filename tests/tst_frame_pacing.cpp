// The window's paints paced to frames: a change after a quiet spell is
// painted at once, changes within a frame of a paint are painted together
// at the frame's end, and whatever answers input, or a resize, is painted
// at once. A long frame keeps "at once" and "at the frame's end" apart on
// a busy machine.
#include "window/frame_pacer.h"

#include <QWindow>
#include <QtTest>

namespace {
constexpr std::chrono::milliseconds kFrame{600};

// A window whose one child counts its paints.
struct Painted : QWidget {
    struct Child : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    };
    Painted()
    {
        child = new Child(this);
        child->setGeometry(10, 10, 100, 100);
        resize(200, 200);
        pacer = new FramePacer(*this, kFrame);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qFatal("the window was not shown");
    }
    // Runs the event loop's pending work a few times without waiting,
    // far less than a frame.
    static void turn()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Lets a frame pass without a paint, and makes one change that paints.
    void paintAfterQuiet()
    {
        QTest::qWait(int(kFrame.count()) + 100);
        child->update();
        turn();
    }
    Child *child;
    FramePacer *pacer;
};
}

class FramePacingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aChangeAfterAQuietSpellIsPaintedAtOnce()
    {
        Painted w;
        const int before = w.child->paints;
        w.paintAfterQuiet();
        QCOMPARE(w.child->paints, before + 1);
    }

    void changesWithinAFrameArePaintedOnceAtItsEnd()
    {
        Painted w;
        w.paintAfterQuiet();
        const int before = w.child->paints;
        for (int i = 0; i < 10; ++i) {
            w.child->update(QRect(i * 10, 0, 10, 10));
            Painted::turn();
        }
        QCOMPARE(w.child->paints, before);  // held
        QTRY_COMPARE_WITH_TIMEOUT(w.child->paints, before + 1, int(kFrame.count()) * 3);
        QTest::qWait(int(kFrame.count()) + 100);
        QCOMPARE(w.child->paints, before + 1);  // once, and nothing more to do
    }

    // What the user does wants its answer at once, even within a frame of
    // the last paint; so does a window that changes its size.
    void inputAndResizesArePaintedAtOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a key") << "key";
        QTest::newRow("a click") << "click";
        QTest::newRow("a resize") << "resize";
    }
    void inputAndResizesArePaintedAtOnce()
    {
        QFETCH(QString, what);
        Painted w;
        w.paintAfterQuiet();
        const int before = w.child->paints;
        w.child->update();
        Painted::turn();
        QCOMPARE(w.child->paints, before);  // held
        if (what == "key")
            QTest::keyClick(w.windowHandle(), Qt::Key_Space);
        else if (what == "click")
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(150, 150));
        else
            w.resize(220, 220);
        Painted::turn();
        QCOMPARE(w.child->paints, before + 1);
    }
};

QTEST_MAIN(FramePacingTest)
#include "tst_frame_pacing.moc"
