// Start with what a user might type into any field: every press ends in a
// picture or in one box with one of the program's texts, and the program goes
// on drawing afterwards.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "document/hints.h"
#include "formula/formula.h"
#include "base/float_fault.h"
#include "ui_test_support.h"

// Types texts into the panel's fields, presses Start and checks the outcome against the boxes that
// TCapturedBoxes collects. A press without a box must leave the picture that CorePicture draws
// from the same texts; a press with one must show a message from ErrorTexts, FaultTexts or
// MalformedNumberText. Further tests pin the exact hints of four errors and the warnings shown
// over a picture that does get drawn. The box list grows over a test, so it is cleared before a
// press that is to be counted alone.
class BadInputTest : public QObject {
    Q_OBJECT

    static QStringList ErrorTexts()
    {
        // The fixed messages an error box may show. A message missing from this list makes the
        // test reject the box as unknown; the one that quotes the typed number is compared
        // separately.
        QStringList texts;
        for (const char* t : {ErrBadExpression, ErrBadNumber, ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase,
                              ErrLogArgument, ErrTangent, ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument,
                              ErrFactorialArgument, ErrPowerTooLong, ErrBadWalk})
            texts << QString::fromUtf8(t);
        return texts;
    }
    static QStringList FaultTexts()
    {
        // The box ends the fault's text with a full stop that what() lacks, as in "Floating point
        // overflow."
        QStringList texts;
        for (FaultKind k : {FaultKind::DivisionByZero, FaultKind::Overflow, FaultKind::InvalidOperation})
            texts << QString::fromUtf8(FloatFault(k).what()) + ".";
        return texts;
    }

private slots:
    // The box keeps the program's text as its message; the hint goes below it.
    void errorBoxesCarryTheirHint_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("hint");
        // Positions count from 1: `sin(x)` takes six characters, so the space is the seventh.
        QTest::newRow("space") << int(TField::EditRov) << "sin(x) * cos(y)" << "Chybny vyraz"
                               << "the space at position 7 is not allowed; write `sin(x)*cos(y)`";
        QTest::newRow("field") << int(TField::EditD) << "abc" << "Chybné číslo: 'abc'"
                               << "it stands in the field 'Perspective: Center Dist.' (--dist); write a decimal "
                                  "number, as in -3.5 or 1.5";
        // Where the formula fails, what holes (and at a pole the height range) would draw.
        const QString holes = "\n--holes (the view window's context menu: Leave holes where undefined) draws the "
                              "surface wherever the formula has a value, each cell cut along the edge where the "
                              "values end";
        // With 50 segments from -2 to 2 the columns lie 0.08 apart. At x = 0.64 the value exp(640)
        // still fits a double; at the next column exp(720) does not, as the limit is near
        // exp(709.8). The odd last digits of x are rounding.
        QTest::newRow("fault") << int(TField::EditRov) << "exp(1000*x)" << "Floating point overflow."
                               << "it arose at x = 0.7200000000000006, y = -2" + holes;
        // The middle column misses 0 by rounding, yet such a tiny divisor still counts as zero.
        // Only this row expects the advice on poles; the overflow above gets the holes text alone.
        QTest::newRow("point") << int(TField::EditRov) << "1/x" << "Dělení nulou"
                               << "it arose at x = 6.938893903907228e-16, y = -2" + holes
                                      + "; at a pole such as this one, add --z-range FROM,TO (the view window's "
                                        "context menu: Height Range): the surface on either side ends within the "
                                        "range, with no wall across the pole";
    }
    void errorBoxesCarryTheirHint()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.Field(static_cast<TField>(field))->setText(text);
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        // The count comes first: QCOMPARE leaves the test on a mismatch, before Boxes[0] could be
        // read from an empty list.
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        QTEST(boxes.Boxes[0].Text, "message");
        QTEST(boxes.Boxes[0].Hint, "hint");
    }

    void hostileTextInEveryField_data()
    {
        // Bytes rather than a QString, because one row is not valid UTF-8; the test decodes them
        // with fromUtf8, which replaces what it cannot read.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blanks") << QByteArray("   ");
        QTest::newRow("letters") << QByteArray("abc");
        // A double ends near 1.8e308, so 1e999 is too large for it but would fit the 80-bit
        // extended format, which ends near 1.2e4932.
        QTest::newRow("beyond the double range") << QByteArray("1e999");
        QTest::newRow("beyond the double range, negative") << QByteArray("-1e999");
        QTest::newRow("beyond even the extended range") << QByteArray("31e30800");
        QTest::newRow("nan") << QByteArray("nan");
        QTest::newRow("inf") << QByteArray("inf");
        QTest::newRow("10,000 digits") << QByteArray(10000, '9');
        QTest::newRow("10,000 digits after the point") << "0." + QByteArray(9997, '0') + "1";
        // The field keeps what fits into it.
        QTest::newRow("100,000 characters") << "10" + QByteArray("+x").repeated(49999);
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\xc3(\x80");
        QTest::newRow("unbalanced") << QByteArray("((x)");
        QTest::newRow("300 tokens") << "x" + QByteArray("+x").repeated(150);
        // This is 2^31, one more than the largest int32, 2147483647.
        QTest::newRow("segments outside int32") << QByteArray("2147483648");
        QTest::newRow("segments, far outside int32") << QByteArray("1e12");
        QTest::newRow("minus one") << QByteArray("-1");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("right angle") << QByteArray("90");
    }
    void hostileTextInEveryField()
    {
        QFETCH(QByteArray, text);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        const QStringList errors = ErrorTexts(), faults = FaultTexts();
        for (int f = 0; f < FieldCount; ++f) {
            const TField field = static_cast<TField>(f);
            QLineEdit* edit = panel.Field(field);
            const QString before = edit->text();
            edit->setText(QString::fromUtf8(text));
            // Read back from the panel, since the field may have cut or changed the text; an error
            // message quotes what the field holds, not what the row supplied.
            const std::string typed = Text(panel.FieldTexts(), field);
            boxes.Boxes.clear();
            QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
            const QString where = QString::fromUtf8(FieldName(field));
            if (boxes.Boxes.empty()) {
                // No box means that the pass succeeded, so a separate pass over the same texts
                // must yield a full-width picture as well, before the pixels are compared.
                const TImage expected = CorePicture(panel.FieldTexts());
                QVERIFY2(expected.Width == 500, qPrintable(where + ": no box, yet the pass does not draw"));
                QVERIFY2(SamePixels(panel.Draw3D()->Plot().Image, expected), qPrintable(where));
            } else {
                QVERIFY2(boxes.Boxes.size() == 1, qPrintable(where));
                const TBox& box = boxes.Boxes[0];
                // The kind decides which texts count: an Error box needs a fixed message or the
                // one quoting the typed number, and a box of another kind needs a fault text.
                const bool known = box.Kind == TBoxKind::Error
                    ? errors.contains(box.Text) || box.Text == QString::fromStdString(MalformedNumberText(typed))
                    : faults.contains(box.Text);
                // Cut to 200 characters, because the message may quote a text of many thousands.
                QVERIFY2(known, qPrintable(where + ": " + box.Text.left(200)));
            }
            // Put back before the next round, so that just one field at a time holds the odd text
            // and a failure points to it.
            edit->setText(before);
        }
        // The program goes on: with the defaults back, Start draws.
        boxes.Boxes.clear();
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
    }

    // Fields that draw unlike they seem to ask: the picture as ever, no box,
    // and over it the warnings the command line prints; they go with the cause.
    void oddFieldsShowTheirWarnings()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.Field(TField::EditBoundX1)->setText("2");
        panel.Field(TField::EditBoundX2)->setText("-2");
        panel.Field(TField::EditBetaLight)->setText("95");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QStringList expected;
        for (const std::string& warning : SettingsWarnings(panel.FieldTexts())) expected << QString::fromStdString(warning);
        // The expected list comes from the program's own SettingsWarnings; without this count, two
        // empty lists would match and the test would pass with no warning at all.
        QCOMPARE(expected.size(), 2);
        QCOMPARE(panel.Draw3D()->Warnings(), expected);
        panel.Field(TField::EditBoundX1)->setText("-2");
        panel.Field(TField::EditBoundX2)->setText("2");
        panel.Field(TField::EditBetaLight)->setText("30");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(panel.Draw3D()->Warnings().isEmpty());
    }
};

QTEST_MAIN(BadInputTest)
#include "bad_input_ui_test.moc"
