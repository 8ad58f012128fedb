// Turning the surface with the mouse: a drag changes the view angles, Ctrl +
// wheel the centre distance, the wheel alone zooms about the cursor, the
// middle button pans, F fits; each runs the pass Start would run.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ui_test_support.h"

// Sends mouse, wheel and key events to the panel's view window and checks that the field texts and
// the picture change together. An event may edit the fields and start a drawing pass that is still
// running when the event returns, so tests of turning wait on Turning() before they read the
// result. The picture is then compared with CorePicture for the field texts, which ties what is
// drawn to what the fields say. A slot ending in _data fills the table for the slot of the same
// name, which Qt Test runs once per row; the helpers above the slots are not run as tests.
class MouseTest : public QObject {
    Q_OBJECT

    static constexpr QPoint From{250, 250};

    // Drags from the middle of the view window to `to` (relative to where it
    // began) in `steps` moves, waiting after each move for the picture when
    // `settle` is set.
    static void Drag(TControl_Panel& panel, QPoint to, int steps, bool release = true, bool settle = false)
    {
        // The moves are laid out from the one point From, so the whole offset is the same however
        // it is split: (40, -20) in 8 steps goes 5 right and 2 or 3 up at a time, and the last
        // move lands exactly on From + to.
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::LeftButton, {}, From);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(view, From + to * i / steps);
            // Lets the pass for this move end before the next move comes. A timeout here marks the
            // test failed but returns from Drag alone, so the caller still goes on.
            if (settle) QTRY_VERIFY(!panel.Turning());
        }
        // With release false the button stays down, and the test has to send the release itself.
        if (release) QTest::mouseRelease(view, Qt::LeftButton, {}, From + to);
    }

    static void Wheel(TControl_Panel& panel, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier,
                      QPoint at = From)
    {
        TDraw3DWindow* view = panel.Draw3D();
        // Qt counts a wheel in eighths of a degree and a usual notch is 15 degrees, hence 120: 2
        // notches give 240, -1 gives -120. The pixel delta stays null, as from a plain wheel.
        QWheelEvent event(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns and does not take ownership, so the event may live
        // on the stack.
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
        // A pixel turns by half a degree: 40 right adds 20 to alfa, and 20 up adds 10 to beta, as
        // y grows downwards on the screen. The next row expects the same from a single move.
        QTest::newRow("40 right, 20 up") << "20" << "30" << QPoint(40, -20) << 8 << "40" << "40";
        QTest::newRow("in one move") << "20" << "30" << QPoint(40, -20) << 1 << "40" << "40";
        // alfa wraps: 350 + 15 = 365 becomes 5. In the next row 10 - 10 = 0 is written as 360.
        QTest::newRow("past 360") << "350" << "30" << QPoint(30, 0) << 3 << "5" << "30";
        QTest::newRow("back to 0 gives 360") << "10" << "30" << QPoint(-20, 0) << 4 << "360" << "30";
        // beta is held at its limits instead of wrapped: 80 + 20 stops at 89 and, in the next row,
        // 10 - 20 stops at 1.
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
        SteadyPassTimes(panel);
        panel.EditAlfa->setText(alfa);
        panel.EditBeta->setText(beta);
        Drag(panel, offset, steps);
        // The release can leave a pass running, so the picture is compared after that pass has
        // ended.
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), alfaAfter);
        QCOMPARE(panel.EditBeta->text(), betaAfter);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        // The window has to show the picture as it is, with no note painted over it.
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
        // The light may go below the horizon, where the view may not: 30 - 50 = -20. Its limits
        // are -89 and 89, so the next two rows stop there instead of at -100 and 100.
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
        SteadyPassTimes(panel);
        panel.EditAlfaLight->setText(alfa);
        panel.EditBetaLight->setText(beta);
        // Copied after the start angles are set and before the drag, so the later comparison also
        // catches a change to a field that the drag has to leave alone.
        TFieldTexts expected = panel.FieldTexts();
        Text(expected, TField::EditAlfaLight) = alfaAfter.toStdString();
        Text(expected, TField::EditBetaLight) = betaAfter.toStdString();
        TDraw3DWindow* view = panel.Draw3D();
        // QTest::mouseMove takes no modifiers, so Shift is given with the press and the release.
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, From);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(view, From + offset * i / 4);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, From + offset);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.FieldTexts(), expected); // the light's fields and nothing else
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(view->Plot().Image, CorePicture(expected)));
    }

    // The angle is edited without Start, so a pass run by the click would change the picture, and
    // a click that wrote the angle back in another form would show in the text 20.123.
    void clickWithoutMovingChangesNothing()
    {
        TControl_Panel panel;
        SteadyPassTimes(panel);
        panel.EditAlfa->setText("20.123");
        const TImage before = panel.Draw3D()->Plot().Image;
        QTest::mouseClick(panel.Draw3D(), Qt::LeftButton, {}, From);
        QVERIFY(!panel.Turning());
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("20.123"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, before));
    }

    // Without a number for alfa the drag has no angle to start from, so beta keeps its 30 although
    // its own text is good, and the mistake opens no box.
    void malformedAngleDoesNotTurn()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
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
        // The enum values travel as int, which Qt's meta-type system already knows, so they need
        // no registration; the test casts them back.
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
        SteadyPassTimes(panel);
        // Start first gives a good picture and a plain caption to compare with. The bad text goes
        // in afterwards, so the failures come from the drag.
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const TImage good = panel.Draw3D()->Plot().Image;
        const QString caption = panel.Draw3D()->windowTitle();
        panel.Field(static_cast<TField>(field))->setText(text);

        // The button stays down and the test waits after each move, so failures have been met by
        // now. They show at the end of the caption, and the last good picture stays.
        Drag(panel, QPoint(40, -20), 4, false, true);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(panel.Draw3D()->windowTitle().startsWith(caption));
        QVERIFY(panel.Draw3D()->windowTitle().endsWith(message));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, good));

        // The release turns the failures of the whole drag into one box and takes the message off
        // the caption again.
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
        SteadyPassTimes(panel);
        panel.EditSegmX->setText("0");
        Drag(panel, QPoint(10, 0), 2, false, true);
        QVERIFY(panel.Draw3D()->windowTitle().endsWith("Floating point division by zero."));
        // The grid becomes valid while the button is still down. The next move then draws without
        // a failure, which leaves the release nothing to report.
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
        // A notch nearer multiplies the distance by 0.9 and a notch farther divides by it: 7
        // becomes 6.3 or 7 / 0.9 = 7.78, and two notches nearer give 7 * 0.81 = 5.67.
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
        SteadyPassTimes(panel);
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
        SteadyPassTimes(panel);
        // No wait stands between the notches, so they can meet a running pass. The result 7 *
        // 0.9^5 = 4.13 shows that none of them was lost.
        for (int i = 0; i < 5; ++i)
            Wheel(panel, 1);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditD->text(), QStringLiteral("4.13"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void ctrlWheelStopsShortOfTheBox()
    {
        // The bowl over -2 ... 2 reaches 8 high; the eye at 20 comes no
        // nearer than the box allows, however far the wheel turns.
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        panel.EditRov->setText("x^2+y^2");
        panel.EditD->setText("20");
        panel.Start_Button->click();
        // With no limit, 30 notches would bring the eye to 20 * 0.9^30 = 0.85, deep inside the
        // box.
        for (int i = 0; i < 30; ++i) Wheel(panel, 1);
        QTRY_VERIFY(!panel.Turning());
        // With the view angles at 20 and 30 degrees, the corner (2, 2, 8) lies 2 * 0.814 + 2 *
        // 0.296 + 8 * 0.5 = 6.22 out, and the diagonal is the root of 16 + 16 + 64. The bounds
        // below allow a small margin beyond the corner.
        const double d = panel.EditD->text().toDouble();
        // The box's nearest corner lies 6.22 out along the view, its diagonal is 9.8.
        QVERIFY2(d > 6.22 && d < 6.8, qPrintable(panel.EditD->text()));
        // A further notch at the limit has to leave the text as it is, which is why the two
        // numbers read from it can be compared exactly.
        Wheel(panel, 1);
        QTRY_VERIFY(!panel.Turning());
        QCOMPARE(panel.EditD->text().toDouble(), d); // it stays there
        Wheel(panel, -1);
        QTRY_VERIFY(!panel.Turning());
        QVERIFY(panel.EditD->text().toDouble() > d); // and goes back out
        QVERIFY(boxes.Boxes.empty());
    }

    void wheelZoomsAboutTheCursor_data()
    {
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("x1");
        QTest::addColumn<QString>("x2");
        QTest::addColumn<QString>("y1");
        QTest::addColumn<QString>("y2");
        // The ranges start as -3.5 ... 3 and -4 ... 2.5, both 6.5 wide. A notch in multiplies the
        // width by 0.8 to 5.2, and a notch out divides it to 8.125. About the middle both ends
        // move alike: x1 = -0.25 - 2.6 = -2.85.
        QTest::newRow("in at the middle") << 1 << QPoint(250, 250) << "-2.85" << "2.35" << "-3.35" << "1.85";
        QTest::newRow("out at the middle") << -1 << QPoint(250, 250) << "-4.3125" << "3.8125" << "-4.8125"
                                           << "3.31";
        // The point under the cursor stays put, so x1 keeps -3.5 and y2 keeps 2.5. The other ends
        // come in to -3.5 + 5.2 = 1.7 and 2.5 - 5.2 = -2.7.
        QTest::newRow("in at the top left") << 1 << QPoint(0, 0) << "-3.5" << "1.7" << "-2.7" << "2.50";
    }
    void wheelZoomsAboutTheCursor()
    {
        QFETCH(int, notches);
        QFETCH(QPoint, at);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        Wheel(panel, notches, Qt::NoModifier, at);
        QTRY_VERIFY(!panel.Turning());
        QTEST(panel.EditX1->text(), "x1");
        QTEST(panel.EditX2->text(), "x2");
        QTEST(panel.EditY1->text(), "y1");
        QTEST(panel.EditY2->text(), "y2");
        // Without Ctrl the wheel has to leave the centre distance alone.
        QCOMPARE(panel.EditD->text(), QStringLiteral("7"));
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void middleDragPans()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        TDraw3DWindow* view = panel.Draw3D();
        QTest::mousePress(view, Qt::MiddleButton, {}, From);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(view, From + QPoint(50, -100) * i / 4);
        QTest::mouseRelease(view, Qt::MiddleButton, {}, From + QPoint(50, -100));
        QTRY_VERIFY(!panel.Turning());
        // The 6.5 wide ranges span 500 pixels, 0.013 a pixel. Going 50 right takes 0.65 off both x
        // bounds and going 100 up takes 1.3 off both y bounds, so the surface follows the hand and
        // the scale stays.
        QCOMPARE(panel.EditX1->text(), QStringLiteral("-4.15"));
        QCOMPARE(panel.EditX2->text(), QStringLiteral("2.35"));
        QCOMPARE(panel.EditY1->text(), QStringLiteral("-5.3"));
        QCOMPARE(panel.EditY2->text(), QStringLiteral("1.20"));
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("20")); // no turn
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(view->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void fKeyFitsAndDraws()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        panel.show();
        panel.EditRov->setText("x^2+y^2");
        for (QLineEdit* bound : {panel.EditBoundX1, panel.EditBoundY1}) bound->setText("-10");
        // Over -10 ... 10 the bowl rises to 200, which leaves the eye at distance 7 inside it.
        for (QLineEdit* bound : {panel.EditBoundX2, panel.EditBoundY2}) bound->setText("10");
        panel.Start_Button->click();
        QVERIFY(!panel.Draw3D()->Outside()); // its tip fills the picture
        // Qt matches shortcuts against the active window, so the view has to be shown and active
        // before the key is sent.
        panel.Draw3D()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.Draw3D()));
        QTest::keyClick(panel.Draw3D(), Qt::Key_F);
        // Read without waiting: the fit and its drawing are done by the time keyClick returns.
        QVERIFY(panel.EditD->text().toDouble() > 100); // the eye was inside the bowl
        QVERIFY(!panel.Draw3D()->Outside());
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    void aSurfaceOutOfSightGetsANoteTillFitted()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        panel.show();
        // The heights lie around 100, far above the picture's ranges, which end at 3 and 2.5.
        panel.EditRov->setText("100+x");
        panel.Start_Button->click();
        QVERIFY(panel.Draw3D()->Outside());
        // The note is over the picture, not in it.
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QVERIFY(OnScreen(*panel.Draw3D()) != AsRgb(panel.Draw3D()->Picture()));
        // Fit has drawn when trigger returns. Screen and picture matching again shows that the
        // note is gone.
        panel.Draw3D()->FitAction()->trigger();
        QVERIFY(!panel.Draw3D()->Outside());
        QCOMPARE(OnScreen(*panel.Draw3D()), AsRgb(panel.Draw3D()->Picture()));
        QVERIFY(boxes.Boxes.empty());
    }

    void doubleClickStarts()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        panel.EditAlfa->setText("45");
        const TImage white = panel.Draw3D()->Plot().Image;
        // The picture is ready without a wait, as after a click on Start. The release that follows
        // must not turn the view, so alfa stays 45.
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
        SteadyPassTimes(panel);
        // Four million cells keep the pass busy, so it is still drawing after Drag has already
        // released the button.
        panel.EditSegmX->setText("2000");
        panel.EditSegmY->setText("2000");
        Drag(panel, QPoint(40, -20), 1);
        QVERIFY(panel.Turning());
        panel.EditSegmX->setText("50");
        panel.EditSegmY->setText("50");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(!panel.Turning());
        // Runs the pending events, so that a late result of the dropped pass would arrive here and
        // show in the comparison below.
        QTest::qWait(0);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QVERIFY(boxes.Boxes.empty());
    }
};

// Makes a main that creates the QApplication and runs the slots. The .moc file has to be included
// after the class, because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(MouseTest)
#include "mouse_test.moc"
