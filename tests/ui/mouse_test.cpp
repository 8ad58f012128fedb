// Turning the surface with the mouse: a drag changes the view angles, the
// wheel the centre distance, and each runs the pass Start would run.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ui_test_support.h"

class MouseTest : public QObject {
    Q_OBJECT

    static constexpr QPoint From{250, 250};

    // Drags from the middle of the view window to `to` (relative to where it
    // began) in `steps` moves, waiting after each move for the picture when
    // `settle` is set.
    static void Drag(TControl_Panel& panel, QPoint to, int steps, bool release = true, bool settle = false)
    {
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, {}, From);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(view, From + to * i / steps);
            if (settle) QTRY_VERIFY(!panel.Turning());
        }
        if (release) QTest::mouseRelease(view, Qt::LeftButton, {}, From + to);
    }

    static void Wheel(TControl_Panel& panel, int notches)
    {
        TDraw3DWindow* view = panel.Draw3D();
        QWheelEvent event(QPointF(From), view->mapToGlobal(QPointF(From)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

private slots:
    void dragTurnsTheView_data()
    {
        QTest::addColumn<QString>("alfa");
        QTest::addColumn<QString>("beta");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("alfaAfter");
        QTest::addColumn<QString>("betaAfter");
        QTest::newRow("40 right, 20 up") << "20" << "30" << QPoint(40, -20) << 8 << "40" << "40";
        QTest::newRow("in one move") << "20" << "30" << QPoint(40, -20) << 1 << "40" << "40";
        QTest::newRow("past 360") << "350" << "30" << QPoint(30, 0) << 3 << "5" << "30";
        QTest::newRow("back to 0 gives 360") << "10" << "30" << QPoint(-20, 0) << 4 << "360" << "30";
        QTest::newRow("up to 89") << "20" << "80" << QPoint(0, -40) << 4 << "20" << "89";
        QTest::newRow("down to 1") << "20" << "10" << QPoint(0, 40) << 4 << "20" << "1";
        QTest::newRow("half degrees") << "20" << "30" << QPoint(3, 1) << 1 << "21.5" << "29.5";
    }
    void dragTurnsTheView()
    {
        QFETCH(QString, alfa);
        QFETCH(QString, beta);
        QFETCH(QPoint, offset);
        QFETCH(int, steps);
        QFETCH(QString, alfaAfter);
        QFETCH(QString, betaAfter);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditAlfa->setText(alfa);
        panel.EditBeta->setText(beta);
        Drag(panel, offset, steps);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), alfaAfter);
        QCOMPARE(panel.EditBeta->text(), betaAfter);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QCOMPARE(OnScreen(*panel.Draw3D()), AsRgb(panel.Draw3D()->Picture()));
    }

    void shiftDragTurnsTheLight_data()
    {
        QTest::addColumn<QString>("alfa");
        QTest::addColumn<QString>("beta");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QString>("alfaAfter");
        QTest::addColumn<QString>("betaAfter");
        QTest::newRow("40 right, 20 up") << "60" << "30" << QPoint(40, -20) << "80" << "40";
        QTest::newRow("from below") << "60" << "30" << QPoint(0, 100) << "60" << "-20";
        QTest::newRow("down to -89") << "60" << "-80" << QPoint(0, 40) << "60" << "-89";
        QTest::newRow("up to 89") << "60" << "80" << QPoint(0, -40) << "60" << "89";
        QTest::newRow("past 360") << "350" << "30" << QPoint(30, 0) << "5" << "30";
    }
    void shiftDragTurnsTheLight()
    {
        QFETCH(QString, alfa);
        QFETCH(QString, beta);
        QFETCH(QPoint, offset);
        QFETCH(QString, alfaAfter);
        QFETCH(QString, betaAfter);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditAlfaLight->setText(alfa);
        panel.EditBetaLight->setText(beta);
        TFieldTexts expected = panel.FieldTexts();
        Text(expected, TField::EditAlfaLight) = alfaAfter.toStdString();
        Text(expected, TField::EditBetaLight) = betaAfter.toStdString();
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, From);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(view, From + offset * i / 4);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, From + offset);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.FieldTexts(), expected); // the light's fields and nothing else
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(view->Plot().Image, CorePicture(expected)));
    }

    void clickWithoutMovingChangesNothing()
    {
        TControl_Panel panel;
        panel.EditAlfa->setText("20.123");
        const TImage before = panel.Draw3D()->Plot().Image;
        QTest::mouseClick(panel.Draw3D(), Qt::LeftButton, {}, From);
        QVERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("20.123"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, before));
    }

    void malformedAngleDoesNotTurn()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditAlfa->setText("abc");
        Drag(panel, QPoint(40, -20), 4);
        QVERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("abc"));
        QCOMPARE(panel.EditBeta->text(), QStringLiteral("30"));
        QVERIFY(boxes.Boxes.empty());
    }

    void failuresWaitForTheRelease_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("error text") << static_cast<int>(TField::EditRov) << "1/x"
                                    << static_cast<int>(TBoxKind::Error) << "Dělení nulou";
        QTest::newRow("fault") << static_cast<int>(TField::EditSegmX) << "0" << static_cast<int>(TBoxKind::Fault)
                               << "Floating point division by zero.";
    }
    void failuresWaitForTheRelease()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, message);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const TImage good = panel.Draw3D()->Plot().Image;
        const QString caption = panel.Draw3D()->windowTitle();
        panel.Field(static_cast<TField>(field))->setText(text);

        Drag(panel, QPoint(40, -20), 4, false, true);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(panel.Draw3D()->windowTitle().startsWith(caption));
        QVERIFY(panel.Draw3D()->windowTitle().endsWith(message));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, good));

        QTest::mouseRelease(panel.Draw3D(), Qt::LeftButton, {}, From + QPoint(40, -20));
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(static_cast<int>(boxes.Boxes[0].Kind), kind);
        QCOMPARE(boxes.Boxes[0].Text, message);
        QCOMPARE(panel.Draw3D()->windowTitle(), caption);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, good));
    }

    void recoveringDuringTheDragOpensNoBox()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditSegmX->setText("0");
        Drag(panel, QPoint(10, 0), 2, false, true);
        QVERIFY(panel.Draw3D()->windowTitle().endsWith("Floating point division by zero."));
        panel.EditSegmX->setText("50");
        QTest::mouseMove(panel.Draw3D(), From + QPoint(20, 0));
        QTRY_VERIFY(!panel.Turning());
        QTest::mouseRelease(panel.Draw3D(), Qt::LeftButton, {}, From + QPoint(20, 0));
        QVERIFY(boxes.Boxes.empty());
        QCOMPARE(panel.Draw3D()->windowTitle(), QStringLiteral("z=f(x,y) - Light and Shine"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void wheelMovesTheEye_data()
    {
        QTest::addColumn<int>("notches");
        QTest::addColumn<QString>("distance");
        QTest::newRow("one notch nearer") << 1 << "6.3";
        QTest::newRow("one notch farther") << -1 << "7.78";
        QTest::newRow("two notches nearer") << 2 << "5.67";
    }
    void wheelMovesTheEye()
    {
        QFETCH(int, notches);
        QFETCH(QString, distance);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        Wheel(panel, notches);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditD->text(), distance);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void wheelNotchesCoalesce()
    {
        // Notches that come while a pass draws only move the target; the
        // picture at the end is the one for the last distance.
        TControl_Panel panel;
        for (int i = 0; i < 5; ++i)
            Wheel(panel, 1);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditD->text(), QStringLiteral("4.13"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void doubleClickStarts()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditAlfa->setText("45");
        const TImage white = panel.Draw3D()->Plot().Image;
        QTest::mouseDClick(panel.Draw3D(), Qt::LeftButton, {}, From);
        QTest::mouseRelease(panel.Draw3D(), Qt::LeftButton, {}, From);
        QVERIFY(!SamePixels(panel.Draw3D()->Plot().Image, white));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("45"));
        QVERIFY(boxes.Boxes.empty());
    }

    void startDropsATurnStillDrawing()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditSegmX->setText("2000");
        panel.EditSegmY->setText("2000");
        Drag(panel, QPoint(40, -20), 1);
        QVERIFY(panel.Turning());
        panel.EditSegmX->setText("50");
        panel.EditSegmY->setText("50");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(!panel.Turning());
        QTest::qWait(0);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QVERIFY(boxes.Boxes.empty());
    }
};

QTEST_MAIN(MouseTest)
#include "mouse_test.moc"
