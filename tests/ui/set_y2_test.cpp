// SetY2: leaving a window-edge field writes the top edge in the proportion
// of the view window's client area into EditY2.
#include <QLineEdit>
#include <QtTest>

#include "ui_test_support.h"

// Checks when EditY2 is rewritten and with what. Activate has to run before Leave, because the
// focus moves only in an active window; Leave then gives a field the focus and takes it away,
// which triggers the rule. The expected texts fit bottom + (right - left) * height / width with a
// bottom edge of -4 and a right edge of 3, written with two decimals.
class SetY2Test : public QObject {
    Q_OBJECT

    // Moves the focus from `field` to EditRov, as a click or Tab would.
    static void Leave(TControl_Panel& panel, QLineEdit* field)
    {
        field->setFocus(Qt::OtherFocusReason);
        // Without this check a field that never got the focus could not lose it, and a row that
        // expects no change would pass for nothing.
        QCOMPARE(QApplication::focusWidget(), field);
        panel.EditRov->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), panel.EditRov);
    }

    static void Activate(TControl_Panel& panel)
    {
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
    }

private slots:
    void proportions_data()
    {
        QTest::addColumn<QString>("x1");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QString>("y2");
        QTest::newRow("defaults") << "-3.5" << QSize(500, 500) << "2.50";
        QTest::newRow("EditX1 -3") << "-3" << QSize(500, 500) << "2.00";
        // -4 + (3 + 3.5) * 300 / 600 = -0.75.
        QTest::newRow("client 600 x 300") << "-3.5" << QSize(600, 300) << "-0.75";
        // -4 + (3 + 1.125) is exactly 0.125, a true tie in binary, so this row and the next fix
        // the rounding of halves for both signs.
        QTest::newRow("0.125 away from zero") << "-1.125" << QSize(500, 500) << "0.13";
        QTest::newRow("-0.125 away from zero") << "-0.875" << QSize(500, 500) << "-0.13";
        // The comma makes the left edge unreadable: the 2.25 set by the test stays and no box
        // appears.
        QTest::newRow("malformed leaves EditY2") << "1,5" << QSize(500, 500) << "2.25";
    }
    void proportions()
    {
        QFETCH(QString, x1);
        QFETCH(QSize, client);
        QFETCH(QString, y2);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        Activate(panel);
        panel.Draw3D()->resize(client);
        QCOMPARE(panel.Draw3D()->size(), client);
        // No row computes 2.25, so this text shows whether the rule wrote the field.
        panel.EditY2->setText("2.25");
        panel.EditX1->setText(x1);
        Leave(panel, panel.EditX1);
        QCOMPARE(panel.EditY2->text(), y2);
        QVERIFY(boxes.Boxes.empty());
    }

    void whichFieldsRunIt_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("runs");
        QTest::newRow("EditX1") << static_cast<int>(TField::EditX1) << true;
        QTest::newRow("EditX2") << static_cast<int>(TField::EditX2) << true;
        QTest::newRow("EditY1") << static_cast<int>(TField::EditY1) << true;
        // Of the two X bounds only the first runs the rule.
        QTest::newRow("EditBoundX1") << static_cast<int>(TField::EditBoundX1) << true;
        QTest::newRow("EditBoundX2") << static_cast<int>(TField::EditBoundX2) << false;
        QTest::newRow("EditAlfa") << static_cast<int>(TField::EditAlfa) << false;
    }
    void whichFieldsRunIt()
    {
        QFETCH(int, field);
        QFETCH(bool, runs);
        TControl_Panel panel;
        Activate(panel);
        panel.EditY2->setText("2.25");
        // Left without an edit: the rule runs on every loss of the focus.
        Leave(panel, panel.Field(static_cast<TField>(field)));
        // 2.50 is the result for the start-up fields and a square client area; 2.25 means that
        // nothing was written.
        QCOMPARE(panel.EditY2->text(), runs ? QStringLiteral("2.50") : QStringLiteral("2.25"));
    }

    void zeroClientWidthIsAFault()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.Draw3D()->resize(0, 300);
        // The width is read back because a platform may not grant zero, and then there is no
        // division by zero to test.
        if (panel.Draw3D()->width() != 0) QSKIP("this platform keeps windows at least one pixel wide");
        panel.EditY2->setText("2.25");
        panel.SetY2();
        // The fault comes before anything is written, so the field keeps its text.
        QCOMPARE(panel.EditY2->text(), QStringLiteral("2.25"));
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(boxes.Boxes[0].Kind, TBoxKind::Fault);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Floating point division by zero."));
    }
};

QTEST_MAIN(SetY2Test)
#include "set_y2_test.moc"
