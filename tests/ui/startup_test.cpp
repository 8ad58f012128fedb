// Start-up: the two windows, where they stand, their captions, and every
// control of the panel with its place, size, text and tab order.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ui_test_support.h"

// Compares freshly built windows with literal design values: captions, positions, sizes, texts and
// fonts. The table-driven tests find a control by its object name and check it against its row,
// and everyControlIsInTheTable counts the controls by type so that one without a row is noticed.
// Tests that depend on the window system show the panel and wait for it first; the others read the
// widgets without showing them. tabOrder sends real Tab keys and records where the focus goes.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void viewWindowAsDesigned()
    {
        // Built without a panel, so this is the window's own caption, trailing space included. The
        // one owned by a panel carries a different caption, checked in windowsAfterStartUp.
        TDraw3DWindow view;
        QCOMPARE(view.windowTitle(), QStringLiteral("3-D View Window "));
        QCOMPARE(view.size(), QSize(500, 500));
    }

    void windowsAfterStartUp()
    {
        TControl_Panel panel;
        panel.show();
        // The frame belongs to the window system and is known only once the window is up, so
        // frameGeometry() must not be read earlier.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Linear Perspective - Control Panel"));
        QCOMPARE(panel.frameGeometry().topLeft(), QPoint(6, 43));
        // Frame included. The panel starts at x = 6 and is 424 wide, so it ends at 6 + 424 = 430,
        // which is where the view window begins.
        QCOMPARE(panel.frameGeometry().size(), QSize(424, 271));

        TDraw3DWindow* view = panel.Draw3D();
        // The test shows the panel alone; the view window has to appear along with it.
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("z=f(x,y) - Light and Shine"));
        QCOMPARE(view->pos(), QPoint(430, 40));
        QCOMPARE(view->size(), QSize(500, 500));
        // No pass has run yet, so the image must get its full size at construction and not from
        // the first Start.
        QCOMPARE(view->Plot().Image.Width, 500);
        QCOMPARE(view->Plot().Image.Height, 500);
        QCOMPARE(view->Picture().size(), QSize(500, 500));
    }

    void newPictureIsWhiteOnWhite()
    {
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        // Larger than the 500 by 500 picture, so that both the picture and the area around it come
        // into view.
        view->resize(600, 600);
        const QImage shown = OnScreen(*view);
        QCOMPARE(shown.size(), QSize(600, 600));
        // The first two points are opposite corners of the picture, the next two lie to its right
        // and below it, and the last is the window's final pixel.
        for (const QPoint p : {QPoint(0, 0), QPoint(499, 499), QPoint(550, 10), QPoint(10, 550), QPoint(599, 599)})
            QCOMPARE(shown.pixelColor(p), QColor(Qt::white));
    }

    void fields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // The name also serves as the row's tag, so a failure report names the control. Qt Test
        // stores the char pointers as QString, which matches the column types.
        const auto row = [](TField f, const char* name, int left, int top, int width, int height, const char* text) {
            QTest::newRow(name) << static_cast<int>(f) << name << QRect(left, top, width, height) << text;
        };
        row(TField::EditX1, "EditX1", 177, 59, 40, 21, "-3.5");
        row(TField::EditX2, "EditX2", 223, 59, 39, 21, "3");
        row(TField::EditY1, "EditY1", 177, 85, 40, 21, "-4");
        // The picture is square and X spans 3 - (-3.5) = 6.5, so Y starting at -4 has to end at -4
        // + 6.5 = 2.50.
        row(TField::EditY2, "EditY2", 223, 85, 39, 21, "2.50"); // in proportion from the start
        row(TField::EditBoundX1, "EditBoundX1", 177, 162, 40, 21, "-2");
        row(TField::EditBoundX2, "EditBoundX2", 223, 162, 39, 21, "2");
        row(TField::EditBoundY1, "EditBoundY1", 177, 188, 40, 21, "-2");
        row(TField::EditBoundY2, "EditBoundY2", 223, 188, 39, 21, "2");
        row(TField::EditRov, "EditRov", 59, 7, 241, 21, "-4*exp(-x^2-y^2)");
        row(TField::EditAlfa, "EditAlfa", 98, 59, 39, 21, "20");
        row(TField::EditBeta, "EditBeta", 98, 85, 39, 21, "30");
        row(TField::EditD, "EditD", 98, 111, 39, 21, "7");
        row(TField::EditSegmX, "EditSegmX", 268, 59, 40, 21, "50");
        row(TField::EditSegmY, "EditSegmY", 268, 85, 40, 21, "50");
        row(TField::EditLight, "EditLight", 358, 57, 40, 21, "50");
        row(TField::EditGloss, "EditGloss", 358, 83, 40, 21, "50");
        row(TField::EditDisp, "EditDisp", 358, 109, 40, 21, "50");
        row(TField::EditAlfaLight, "EditAlfaLight", 106, 162, 41, 21, "60");
        row(TField::EditBetaLight, "EditBetaLight", 106, 188, 41, 21, "30");
    }
    void fields()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        TControl_Panel panel;
        QLineEdit* edit = panel.Field(static_cast<TField>(field));
        // The enum and the object name must lead to the same widget, since a field can be looked
        // up either way.
        QCOMPARE(edit, panel.findChild<QLineEdit*>(name));
        QCOMPARE(edit->geometry(), geometry);
        QCOMPARE(edit->text(), text);
        // The expectation is computed from the name: EditY2 must be disabled and the other fields
        // enabled.
        QCOMPARE(edit->isEnabled(), name != QStringLiteral("EditY2"));
        // Pixel size, as the geometry is in pixels too; a font set in points would report -1 here.
        QCOMPARE(edit->font().pixelSize(), 10);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Start_Button") << "Start_Button" << QRect(268, 162, 40, 20) << "Start";
        QTest::newRow("Exit_Button") << "Exit_Button" << QRect(268, 188, 40, 20) << "Exit";
    }
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        TControl_Panel panel;
        auto* button = panel.findChild<QPushButton*>(name);
        // Stops the test when the name is unknown, before the pointer is used.
        QVERIFY(button);
        QCOMPARE(button->geometry(), geometry);
        QCOMPARE(button->text(), caption);
    }

    void staticTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontHeight");
        // The last argument is an upper limit for the font's pixel size, not the exact value;
        // staticTexts decides what is acceptable below it.
        const auto row = [](const char* name, int left, int top, int width, int height, const char* text, int font) {
            QTest::newRow(name) << name << QRect(left, top, width, height) << text << font;
        };
        row("StaticText10", 26, 33, 76, 20, "Perspective", 15);
        row("StaticText14", 151, 33, 39, 20, "Scale", 15);
        row("StaticText15", 151, 59, 20, 20, "x =", 15);
        row("StaticText16", 151, 85, 21, 20, "y =", 15);
        row("StaticText1", 164, 143, 91, 20, "Function Limits", 15);
        row("StaticText2", 151, 162, 20, 20, "x =", 15);
        row("StaticText3", 151, 188, 21, 20, "y =", 15);
        row("StaticText4", 13, 7, 38, 20, "f(x,y)=", 15);
        row("StaticText5", 7, 59, 93, 20, "Horizont. angle", 15);
        row("StaticText6", 7, 85, 86, 20, "Vertical angle", 15);
        row("StaticText7", 7, 111, 72, 20, "Center Dist.", 15);
        row("StaticText8", 210, 33, 106, 20, "No. of Segments.", 15);
        row("StaticText23", 317, 57, 32, 20, "Light", 15);
        row("StaticText24", 318, 83, 38, 20, "Shine", 15);
        row("StaticText25", 322, 109, 32, 20, "Disp", 15);
        // Carries the same text as StaticText23, as several other labels share theirs, so labels
        // are told apart by object name.
        row("StaticText12", 8, 136, 32, 20, "Light", 13);
        row("StaticText13", 7, 163, 93, 20, "Horizont. angle", 15);
        row("StaticText17", 7, 189, 86, 20, "Vertical angle", 15);
    }
    void staticTexts()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, fontHeight);
        TControl_Panel panel;
        auto* label = panel.findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), text);
        // Labels must not take the focus, or they would turn up as stops in the tab order.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // The designed height, smaller only where a wider stand-in font would
        // overflow the designed width.
        const QFont& font = label->font();
        QVERIFY(font.pixelSize() <= fontHeight);
        // The text fits its width, or the font is already at 8 pixels, the smallest size accepted,
        // where an overflow is tolerated.
        QVERIFY(QFontMetrics(font).horizontalAdvance(text) <= geometry.width() || font.pixelSize() == 8);
        // A reduced font must be the largest that fits. With a designed height of 15 and a font of
        // 12, the text at 13 has to be wider than the label; if it fitted, the font would have
        // been shrunk too far.
        if (font.pixelSize() < fontHeight) {
            QFont designed = font;
            designed.setPixelSize(font.pixelSize() + 1);
            QVERIFY(QFontMetrics(designed).horizontalAdvance(text) > geometry.width());
        }
    }

    void everyControlIsInTheTable()
    {
        TControl_Panel panel;
        // The three numbers equal the row counts of fields_data, buttons_data and
        // staticTexts_data. A new control needs a row there as well as a higher number here.
        QCOMPARE(panel.findChildren<QLineEdit*>().size(), 19);
        QCOMPARE(panel.findChildren<QPushButton*>().size(), 2);
        QCOMPARE(panel.findChildren<QLabel*>().size(), 18);
    }

    void tabOrder()
    {
        TControl_Panel panel;
        panel.show();
        panel.activateWindow();
        // Tab moves the focus, and focusWidget() reports it, only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        // Gives the walk a fixed start, whatever widget got the focus when the window opened.
        panel.Start_Button->setFocus(Qt::OtherFocusReason);
        // Twenty different stops, with Start_Button repeated at the end to show that the chain
        // closes. EditY2 is absent because Qt skips disabled widgets.
        const QStringList expected = {
            "Start_Button", "EditX1",   "EditX2",    "EditY1",    "Exit_Button", "EditBoundX1",   "EditBoundX2",
            "EditBoundY1",  "EditBoundY2", "EditRov", "EditAlfa",  "EditBeta",   "EditD",         "EditSegmX",
            "EditSegmY",    "EditLight", "EditGloss", "EditDisp", "EditAlfaLight", "EditBetaLight", "Start_Button",
        };
        QStringList visited = {QApplication::focusWidget()->objectName()};
        // Starts at 1 because the first stop is already recorded, which makes 20 key presses for
        // 21 entries. Each press goes to the widget that has the focus at that moment, as it would
        // from a keyboard.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // Compared as a whole after the walk, so a wrong stop is reported by its position in the
        // list.
        QCOMPARE(visited, expected);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
