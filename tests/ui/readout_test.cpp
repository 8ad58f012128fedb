// The tooltip that reads the surface under the mouse: x and y of the first
// corner of the cell drawn last at the pixel, and f there.
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include "geometry/parallel.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "ui_test_support.h"

namespace {

// Where the view's last pass put a point of space.
QPoint PixelOf(const TDraw3D& plot, TVector3 point)
{
    TVector3 onPlane{};
    TPlanePoint uv{};
    ProjectToPlane(plot, point, onPlane);
    PlaneToUV(plot, onPlane, uv);
    return {MapX(plot, uv.U), MapY(plot, uv.V)};
}

} // namespace

class ReadoutTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheCellUnderTheMouse_data()
    {
        // A plane over -2 … 2 in unit steps: the walk lands on whole numbers
        // exactly, and no cell hides another.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parallel");
        QTest::newRow("cell at (1, -1)") << 1.0 << -1.0 << "x = 1, y = -1, z = -0.5" << false;
        QTest::newRow("cell at (-2, 0)") << -2.0 << 0.0 << "x = -2, y = 0, z = -1" << false;
        QTest::newRow("cell at (0, 1)") << 0.0 << 1.0 << "x = 0, y = 1, z = 1" << false;
        QTest::newRow("cell at (1, -1), parallel") << 1.0 << -1.0 << "x = 1, y = -1, z = -0.5" << true;
        QTest::newRow("cell at (-2, 0), parallel") << -2.0 << 0.0 << "x = -2, y = 0, z = -1" << true;
    }
    void readsTheCellUnderTheMouse()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, text);
        QFETCH(bool, parallel);
        TControl_Panel panel;
        panel.Draw3D()->SetParallel(parallel);
        panel.EditRov->setText("(x+2*y)/2");
        panel.EditSegmX->setText("4");
        panel.EditSegmY->setText("4");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        TDraw3DWindow* view = panel.Draw3D();
        QCOMPARE(IsParallel(view->Plot()), parallel);
        // The middle of the cell whose first corner is (x, y).
        const QPoint pixel = PixelOf(view->Plot(), {x + 0.5, y + 0.5, (x + 0.5 + 2 * (y + 0.5)) / 2});
        QCOMPARE(view->ReadoutAt(pixel), text);

        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QTest::mouseMove(view, pixel);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
        // Over the background the tip goes.
        QTest::mouseMove(view, QPoint(2, 2));
        QCOMPARE(view->ReadoutAt(QPoint(2, 2)), QString());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void nothingBeforeAPictureOrOutsideIt()
    {
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        QCOMPARE(view->ReadoutAt(QPoint(250, 250)), QString());
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(!view->ReadoutAt(QPoint(250, 250)).isEmpty());
        QCOMPARE(view->ReadoutAt(QPoint(-1, 250)), QString());
        QCOMPARE(view->ReadoutAt(QPoint(250, 500)), QString());
    }

    void failedStartKeepsTheReadout()
    {
        // A failed Start keeps the earlier picture, and the readout stays with it.
        TCapturedBoxes boxes;
        TControl_Panel panel;
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const QString before = panel.Draw3D()->ReadoutAt(QPoint(250, 250));
        panel.EditRov->setText("2*(x");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(panel.Draw3D()->ReadoutAt(QPoint(250, 250)), before);
    }
};

QTEST_MAIN(ReadoutTest)
#include "readout_test.moc"
