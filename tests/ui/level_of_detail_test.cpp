// How coarse the passes that follow the mouse are, and the full pass that
// follows when the mouse lets go.
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include "ui/level_of_detail.h"
#include "ui_test_support.h"

using namespace std::chrono_literals;

namespace {

constexpr QPoint From{250, 250};

TFieldTexts WithSegments(TFieldTexts texts, const char* x, const char* y)
{
    Text(texts, TField::EditSegmX) = x;
    Text(texts, TField::EditSegmY) = y;
    return texts;
}

// As if every cell took a second: each pass during a drag draws one segment
// each way, whatever the machine.
void Slow(TControl_Panel& panel) { panel.PassTimes.Hold(1.0); }

} // namespace

class LevelOfDetailTest : public QObject {
    Q_OBJECT

private slots:
    void coarseSegments_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("secondsPerCell");
        QTest::addColumn<int>("coarseX");
        QTest::addColumn<int>("coarseY");
        // 1/30 s at 0.1 µs a cell is 333 333 cells, 577 x 577.
        QTest::newRow("50, fast") << 50 << 50 << 1e-7 << 50 << 50;
        QTest::newRow("50, slow machine") << 50 << 50 << 1e-5 << 50 << 50;
        QTest::newRow("400 fits") << 400 << 400 << 1e-7 << 400 << 400;
        QTest::newRow("1000") << 1000 << 1000 << 1e-7 << 577 << 577;
        QTest::newRow("3000") << 3000 << 3000 << 1e-7 << 577 << 577;
        QTest::newRow("one factor for both") << 3000 << 1000 << 1e-7 << 1000 << 333;
        QTest::newRow("never below one") << 1 << 1000000 << 1e-7 << 1 << 577350;
        QTest::newRow("a second a cell") << 3000 << 3000 << 1.0 << 1 << 1;
        QTest::newRow("nothing measured") << 3000 << 3000 << 0.0 << 3000 << 3000;
        QTest::newRow("no segments") << 0 << 3000 << 1e-7 << 0 << 3000;
        QTest::newRow("negative") << -3000 << 3000 << 1e-7 << -3000 << 3000;
    }
    void coarseSegments()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, secondsPerCell);
        QFETCH(int, coarseX);
        QFETCH(int, coarseY);
        const TSegments coarse = CoarseSegments({x, y}, secondsPerCell);
        QCOMPARE(coarse.X, coarseX);
        QCOMPARE(coarse.Y, coarseY);
    }

    void coarseTexts_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("coarseX");
        QTest::addColumn<QString>("coarseY");
        QTest::newRow("scaled") << "3000" << "3000" << "577" << "577";
        QTest::newRow("read as the pass reads them") << " 3000.9 " << "3e3" << "577" << "577";
        QTest::newRow("fits") << "50" << "50" << "50" << "50";
        QTest::newRow("malformed: the pass reports it") << "3000x" << "3000" << "3000x" << "3000";
        QTest::newRow("too large: the pass faults") << "1e10" << "3000" << "1e10" << "3000";
    }
    void coarseTexts()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, coarseX);
        QFETCH(QString, coarseY);
        const TFieldTexts texts = WithSegments(DefaultFieldTexts(), qPrintable(x), qPrintable(y));
        const TFieldTexts coarse = CoarseTexts(texts, 1e-7);
        QCOMPARE(coarse, WithSegments(texts, qPrintable(coarseX), qPrintable(coarseY)));
    }

    void passTimesFollowTheLatestPasses()
    {
        TPassTimes times;
        QVERIFY(times.SecondsPerCell() > 0);
        times.Add(1000, 1e-3);
        QCOMPARE(times.SecondsPerCell(), 1e-6);
        times.Add(1000, 3e-3);
        QCOMPARE(times.SecondsPerCell(), 2e-6);
        times.Add(0, 1.0); // a pass that drew nothing tells nothing
        QCOMPARE(times.SecondsPerCell(), 2e-6);
        times.Hold(1e-3);
        QCOMPARE(times.SecondsPerCell(), 1e-3);
        times.Add(1000, 1.0); // held: the passes tell nothing
        QCOMPARE(times.SecondsPerCell(), 1e-3);
    }

    void fullGridAtFiftyDuringTheDrag()
    {
        // Even at 10 µs a cell, 50 x 50 fits a thirtieth of a second.
        TControl_Panel panel;
        panel.PassTimes.Hold(1e-5);
        QTest::mousePress(panel.Draw3D(), Qt::LeftButton, {}, From);
        QTest::mouseMove(panel.Draw3D(), From + QPoint(10, -4));
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("25"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QTest::mouseRelease(panel.Draw3D(), Qt::LeftButton, {}, From + QPoint(10, -4));
        QVERIFY(!panel.Turning()); // nothing is owed
    }

    void releaseDrawsWhatStartDraws()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.ProgressDelay = 0ms; // a dialog would show at once
        panel.EditSegmX->setText("120");
        panel.EditSegmY->setText("90");
        Slow(panel);
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, {}, From);
        QTest::mouseMove(view, From + QPoint(20, -10));
        QTRY_VERIFY(!panel.Turning());
        // While the button is down: one segment each way, the fields unchanged.
        QVERIFY(SamePixels(view->Plot().Image, CorePicture(WithSegments(panel.FieldTexts(), "1", "1"))));
        QCOMPARE(panel.EditSegmX->text(), QStringLiteral("120"));
        QCOMPARE(panel.EditSegmY->text(), QStringLiteral("90"));

        QTest::mouseRelease(view, Qt::LeftButton, {}, From + QPoint(20, -10));
        QVERIFY(panel.Turning());
        QTRY_VERIFY(!panel.Turning());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(panel.findChildren<QProgressDialog*>().isEmpty());
        const TImage released = view->Plot().Image;
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(SamePixels(view->Plot().Image, released));
        QVERIFY(SamePixels(released, CorePicture(panel.FieldTexts())));
        QVERIFY(boxes.Boxes.empty());
    }

    void wheelDrawsTheFullGridOnceAtRest()
    {
        TControl_Panel panel;
        panel.EditSegmX->setText("120");
        panel.EditSegmY->setText("90");
        Slow(panel);
        TDraw3DWindow* view = panel.Draw3D();
        const auto notch = [view] {
            QWheelEvent event(QPointF(From), view->mapToGlobal(QPointF(From)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &event);
        };
        // Until the wheel rests, the lighter grid, however long its pass takes.
        // (Notches that take the eye farther: nearer, it would stop short of
        // the lighter grid's box.)
        panel.WheelRest = std::chrono::hours(1);
        notch();
        QTRY_VERIFY(SamePixels(view->Plot().Image, CorePicture(WithSegments(panel.FieldTexts(), "1", "1"))));
        QVERIFY(panel.Turning()); // the wheel has not come to rest
        QCOMPARE(panel.EditD->text(), QStringLiteral("7.78"));
        // A notch that rests at once: the full grid.
        panel.WheelRest = 0ms;
        notch();
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditD->text(), QStringLiteral("8.64"));
        QVERIFY(SamePixels(view->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void newDragCancelsTheReleasePass()
    {
        TControl_Panel panel;
        panel.EditSegmX->setText("3000");
        panel.EditSegmY->setText("3000");
        Slow(panel);
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, {}, From);
        QTest::mouseMove(view, From + QPoint(20, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, From + QPoint(20, 0));
        QVERIFY(panel.Turning()); // the full grid, for seconds
        QTest::mousePress(view, Qt::LeftButton, {}, From);
        QVERIFY(!panel.Turning());
        QTest::mouseMove(view, From + QPoint(10, 0));
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("35"));
        QVERIFY(SamePixels(view->Plot().Image, CorePicture(WithSegments(panel.FieldTexts(), "1", "1"))));
        // Released, the full grid is owed again; Start would draw it instead.
        QTest::mouseRelease(view, Qt::LeftButton, {}, From + QPoint(10, 0));
        QVERIFY(panel.Turning());
        panel.EditSegmX->setText("50");
        panel.EditSegmY->setText("50");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(!panel.Turning());
    }

    void onlyTheFullPassReports_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("duringDrag"); // the title's note while the button is down
        QTest::addColumn<QString>("box");         // after the release
        // One segment puts a column at x = 2 … 6; fifty never reach 6.
        QTest::newRow("fails only on the coarse grid") << "1/(x-6)" << "Dělení nulou" << "";
        // Fifty segments pass within rounding of x = 0; one does not.
        QTest::newRow("fails only on the full grid") << "1/x" << "" << "Dělení nulou";
    }
    void onlyTheFullPassReports()
    {
        QFETCH(QString, formula);
        QFETCH(QString, duringDrag);
        QFETCH(QString, box);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        const QString caption = panel.Draw3D()->windowTitle();
        panel.EditRov->setText(formula);
        Slow(panel);
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, {}, From);
        QTest::mouseMove(view, From + QPoint(20, 0));
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(view->windowTitle(), duringDrag.isEmpty() ? caption : caption + QStringLiteral(" — ") + duringDrag);
        QTest::mouseRelease(view, Qt::LeftButton, {}, From + QPoint(20, 0));
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(view->windowTitle(), caption);
        if (box.isEmpty()) {
            QVERIFY(boxes.Boxes.empty());
            QVERIFY(SamePixels(view->Plot().Image, CorePicture(panel.FieldTexts())));
        } else {
            QCOMPARE(boxes.Boxes.size(), size_t(1));
            QCOMPARE(boxes.Boxes[0].Text, box);
        }
    }
};

QTEST_MAIN(LevelOfDetailTest)
#include "level_of_detail_test.moc"
