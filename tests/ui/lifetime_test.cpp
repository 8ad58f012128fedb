// How the program ends: Exit, the view window's close box, and the panel's.
// Each case runs the application's event loop and sees whether it ends.
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ui_test_support.h"

namespace {

// A loop that nothing ends gives this instead of the program's exit code.
constexpr int StillRunning = 7;

} // namespace

class LifetimeTest : public QObject {
    Q_OBJECT

    // Does `action` inside the running event loop, then ends the loop itself
    // with StillRunning unless the action ended it first.
    static int RunLoop(const std::function<void()>& action)
    {
        QTimer::singleShot(0, qApp, [action] {
            action();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(StillRunning); });
        });
        return QCoreApplication::exec();
    }

private slots:
    void exitHidesTheViewAndEnds()
    {
        TControl_Panel panel;
        panel.show();
        const int code = RunLoop([&] { QTest::mouseClick(panel.Exit_Button, Qt::LeftButton); });
        QCOMPARE(code, 0);
        QVERIFY(!panel.Draw3D()->isVisible());
    }

    void closingTheViewEnds()
    {
        TControl_Panel panel;
        panel.show();
        const int code = RunLoop([&] { panel.Draw3D()->close(); });
        QCOMPARE(code, 0);
        QVERIFY(panel.isVisible());
    }

    void closingThePanelOnlyHidesIt()
    {
        TControl_Panel panel;
        panel.show();
        const int code = RunLoop([&] { panel.close(); });
        QCOMPARE(code, StillRunning);
        QVERIFY(!panel.isVisible());
        QVERIFY(panel.Draw3D()->isVisible());
    }

    void exitAfterTurning()
    {
        // A pass for the mouse still drawing is dropped, not waited for.
        TControl_Panel panel;
        panel.show();
        panel.EditSegmX->setText("2000");
        panel.EditSegmY->setText("2000");
        const int code = RunLoop([&] {
            QWheelEvent notch(QPointF(100, 100), panel.Draw3D()->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(panel.Draw3D(), &notch);
            QVERIFY(panel.Turning());
            QTest::mouseClick(panel.Exit_Button, Qt::LeftButton);
        });
        QCOMPARE(code, 0);
        QVERIFY(!panel.Turning());
    }
};

QTEST_MAIN(LifetimeTest)
#include "lifetime_test.moc"
