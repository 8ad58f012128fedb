// The picture follows the view window: once a resize has settled, the
// picture is drawn again at the client area's size, with the top edge in its
// proportions, exactly as the core draws it into an image of that size.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ui_test_support.h"

// Resizes the panel's view window and checks the top-edge field and the picture once the size has
// settled. The expected picture comes from PictureAt, which runs Plocha on the panel's field texts
// with no window involved. A resize before the first Start, or one that ends at the size it began
// with, must leave the picture alone.
class ResizeTest : public QObject {
    Q_OBJECT

    static TImage PictureAt(const TFieldTexts& texts, QSize size)
    {
        TDraw3D plot{};
        SetupImage(plot, size.width(), size.height());
        // A pass that did not draw to its end gives an empty image, not a partial one to compare
        // with.
        if (Plocha(plot, texts, {}).End != TPassEnd::Drawn) return {};
        return plot.Image;
    }

private slots:
    void drawnAgainAtTheNewSize_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QString>("y2");
        // The rows fit a bottom edge of -4 and a width of 6.5: -4 + 6.5 * 700 / 800 = 1.6875,
        // written as 1.69.
        QTest::newRow("800 x 700") << QSize(800, 700) << "1.69";
        QTest::newRow("600 x 300") << QSize(600, 300) << "-0.75";
        QTest::newRow("300 x 600") << QSize(300, 600) << "9.00";
    }
    void drawnAgainAtTheNewSize()
    {
        QFETCH(QSize, client);
        QFETCH(QString, y2);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.show();
        panel.Start_Button->click();
        TDraw3DWindow* view = panel.Draw3D();
        view->resize(client);
        // The redraw comes after resize() has returned, so wait for the new width and then for
        // Turning to end before reading the rest.
        QTRY_COMPARE(view->Plot().Image.Width, client.width());
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditY2->text(), y2);
        QCOMPARE(view->Plot().Image.Height, client.height());
        QVERIFY(SamePixels(view->Plot().Image, PictureAt(panel.FieldTexts(), client)));
        QCOMPARE(OnScreen(*view), AsRgb(view->Picture()));
        QVERIFY(boxes.Boxes.empty());
    }

    void beforeTheFirstStartOnlyTheTopEdgeMoves()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.show();
        TDraw3DWindow* view = panel.Draw3D();
        const TImage blank = view->Plot().Image;
        view->resize(600, 300);
        // No picture is drawn yet, so the field's new text is the sign that the resize has
        // settled.
        QTRY_COMPARE(panel.EditY2->text(), QString("-0.75"));
        QVERIFY(!panel.Turning());
        QVERIFY(SamePixels(view->Plot().Image, blank)); // the window stays white
        panel.Start_Button->click();
        QVERIFY(SamePixels(view->Plot().Image, PictureAt(panel.FieldTexts(), {600, 300})));
        QVERIFY(boxes.Boxes.empty());
    }

    void theStartUpSizeChangesNothing()
    {
        TControl_Panel panel;
        panel.show();
        panel.Start_Button->click();
        TDraw3DWindow* view = panel.Draw3D();
        const TImage first = view->Plot().Image;
        // The spy is set up before the resizes so that it counts every signal they cause.
        QSignalSpy settled(view, &TDraw3DWindow::resizeSettled);
        view->resize(640, 480);
        view->resize(500, 500); // back before the size settles
        QVERIFY(settled.wait());
        // Both resizes end in one signal, and the size is again the one the picture was drawn at.
        QCOMPARE(settled.count(), 1);
        QVERIFY(!panel.Turning());
        QCOMPARE(panel.EditY2->text(), QString("2.50"));
        QVERIFY(SamePixels(view->Plot().Image, first));
    }
};

QTEST_MAIN(ResizeTest)
#include "resize_test.moc"
