// The view window's "Axes" item: off at start, and when checked the window
// draws the axes over every picture, the same pixels as the command line.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "framing/view_warnings.h"
#include "overlay/axes.h"
#include "raster/png_file.h"
#include "ui_test_support.h"

// Drives a control panel through its fields, buttons and mouse events and compares the view
// window's picture, pixel by pixel, with a reference drawn apart from that window. WithAxes and
// CorePicture draw the reference with and without axes from the panel's current field texts, so
// both sides work from the same settings; one test also runs the command line program and reads
// back its PNG. Each test makes its own panel, so no toggle carries over.
class AxesUiTest : public QObject {
    Q_OBJECT

    static TImage WithAxes(const TFieldTexts& texts)
    {
        // The size has to equal that of the window's picture. A pass that does not end as Drawn
        // gives an empty image instead of a partial one.
        TDraw3D plot{};
        SetupImage(plot, 500, 500);
        if (PlochaWithAxes(plot, texts, {}, true).End != TPassEnd::Drawn) return {};
        return plot.Image;
    }

private slots:
    void offAtStart()
    {
        TControl_Panel panel;
        QAction* axes = panel.Draw3D()->AxesAction();
        QVERIFY(panel.Draw3D()->actions().contains(axes));
        QCOMPARE(axes->text(), QStringLiteral("Axes"));
        QVERIFY(axes->isCheckable());
        QVERIFY(!axes->isChecked());
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void checkingRedrawsWithAxesAsTheCommandLineDoes()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditAlfa->setText("135");
        panel.EditRov->setText("sin(x)*cos(y)");
        // Start is not pressed here: the toggle itself must draw the two texts set just above.
        panel.Draw3D()->AxesAction()->trigger();
        QVERIFY(boxes.Boxes.empty());
        const TImage shown = panel.Draw3D()->Plot().Image;
        QVERIFY(SamePixels(shown, WithAxes(panel.FieldTexts())));
        // The axes are in the picture; over it, only the note that they reach beyond it.
        QCOMPARE(panel.Draw3D()->Warnings(), QStringList{QString::fromUtf8(AxesBeyondPicture.Note)});

        QTemporaryDir dir;
        const QString png = dir.filePath("axes.png");
        QProcess render;
        // EditY2 is passed on from the panel; settings not named here come from the program's own
        // defaults, which must agree with the panel's for the pixels to match.
        render.start(SURFACE3D_RENDER, {"--axes", "--alfa", "135", "-f", "sin(x)*cos(y)", "--y2",
                                        panel.EditY2->text(), "-o", png});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        TImage drawn;
        QCOMPARE(ReadPng(png.toStdString(), drawn), std::string());
        QVERIFY(SamePixels(shown, drawn));

        panel.Draw3D()->AxesAction()->trigger(); // off again
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void turningKeepsTheAxes()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.Draw3D()->AxesAction()->setChecked(true);
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, {}, {250, 250});
        QTest::mouseMove(view, {290, 230});
        QTest::mouseRelease(view, Qt::LeftButton, {}, {290, 230});
        // The pass for the drag may still be running, so the test waits before it compares. The
        // angle moves half a degree per pixel: 40 pixels to the right take it from 20 to 40.
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("40"));
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(view->Plot().Image, WithAxes(panel.FieldTexts())));
    }

    void aFailedPassDrawsNoAxes()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.Draw3D()->AxesAction()->setChecked(true);
        const TImage before = panel.Draw3D()->Plot().Image;
        panel.EditRov->setText("1/x"); // fails in the first row
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        QCOMPARE(boxes.Boxes[0].Text, QString::fromUtf8("Dělení nulou"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, before)); // the earlier picture stays
    }
};

QTEST_MAIN(AxesUiTest)
#include "axes_ui_test.moc"
