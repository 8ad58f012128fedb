// The one "from, to" dialog of Height Range… and Colour Range…: it reads its
// two numbers as the command line's option for the same range reads them,
// and the Colour menu keeps what it accepts.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "ui/colour_menu.h"
#include "ui/range_dialog.h"

namespace {

// Tests TRangeDialog on its own and behind the colour menu. QuestionOf turns a data row's name
// into the dialog's question, so one test body serves both ranges. The menu test answers the modal
// dialog from a zero timer and reads the kept range back through Fill.
TRangeQuestion QuestionOf(const QString& name)
{
    // Every name but "height" asks the colour question, so a new kind of range needs its own
    // branch here.
    return name == QStringLiteral("height") ? HeightRangeQuestion() : ColourRangeQuestion();
}

} // namespace

class RangeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void readsItsNumbersAsTheCommandLine_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("suggestedFrom"); // the texts while no range is given
        QTest::addColumn<QString>("suggestedTo");
        QTest::newRow("Height Range") << "height" << "-5" << "5";
        QTest::newRow("Colour Range") << "colour" << "" << "";
    }
    void readsItsNumbersAsTheCommandLine()
    {
        QFETCH(QString, question);
        QFETCH(QString, suggestedFrom);
        QFETCH(QString, suggestedTo);
        TRangeDialog off(QuestionOf(question), std::nullopt);
        QVERIFY(!off.GivenBox()->isChecked());
        QCOMPARE(off.FromField()->text(), suggestedFrom);
        QCOMPARE(off.ToField()->text(), suggestedTo);
        // With the box off, accept succeeds without a range, even in the colour row, whose two
        // fields are empty.
        off.accept();
        QCOMPARE(off.result(), int(QDialog::Accepted));
        QVERIFY(!off.Range());

        TRangeDialog dialog(QuestionOf(question), THeightRange{-5, 0.25});
        QVERIFY(dialog.GivenBox()->isChecked());
        QCOMPARE(dialog.FromField()->text(), QStringLiteral("-5"));
        QCOMPARE(dialog.ToField()->text(), QStringLiteral("0.25"));
        // Bounds in the wrong order, a decimal comma, an empty field and an end that is not
        // finite.
        const struct {
            const char* from;
            const char* to;
        } refused[] = {{"3", "1"}, {"1,5", "2"}, {"", "2"}, {"-1", "inf"}};
        // The refused pairs come before the accepted one: a QDialog's result starts as Rejected,
        // and after a successful accept it could no longer show that a later pair was refused.
        for (const auto& r : refused) {
            dialog.FromField()->setText(r.from);
            dialog.ToField()->setText(r.to);
            dialog.accept();
            QVERIFY(!dialog.Problem().isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        }
        // A leading blank and an exponent are both read: 1e3 comes back as 1000.
        dialog.FromField()->setText(" -0.5");
        dialog.ToField()->setText("1e3");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(*dialog.Range(), (THeightRange{-0.5, 1000}));

        dialog.GivenBox()->setChecked(false);
        dialog.FromField()->setText("nonsense");
        dialog.accept();
        // The result is still Accepted from the pair above, so it is the empty Range that shows
        // the box wins over the text.
        QVERIFY(!dialog.Range());
    }

    void theColourMenuKeepsTheAcceptedRange()
    {
        QWidget window;
        auto* menu = new TColourMenu(&window);
        QAction *ask = nullptr, *palette = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Colour Range…")) ask = action;
            if (action->text() == QString::fromUtf8(Palettes[0].Name)) palette = action;
        }
        QVERIFY(ask && palette);
        QSignalSpy changed(menu, &TColourMenu::changed);
        // Call this before trigger(), which returns only once the modal dialog is closed; the
        // timer fires inside the dialog's own event loop.
        const auto answer = [this](const char* from, const char* to) {
            QTimer::singleShot(0, this, [from, to] {
                auto* dialog = qobject_cast<TRangeDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Colour Range"));
                dialog->GivenBox()->setChecked(true);
                dialog->FromField()->setText(QString::fromUtf8(from));
                dialog->ToField()->setText(QString::fromUtf8(to));
                dialog->accept();
            });
        };
        answer("-1", "2");
        ask->trigger();
        TDrawOptions options;
        menu->Fill(options);
        QCOMPARE(options.ColorRange, (THeightRange{-1, 2}));
        QCOMPARE(changed.count(), 0); // the side colours do not show it

        // Once a palette is chosen a new range emits changed: the count is 1 for the palette and 2
        // for the range -1 to 3.
        palette->trigger();
        QCOMPARE(changed.count(), 1);
        answer("-1", "3");
        ask->trigger();
        QCOMPARE(changed.count(), 2);
        answer("-1", "3"); // the same range again draws nothing new
        ask->trigger();
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(RangeDialogTest)
#include "range_dialog_test.moc"
