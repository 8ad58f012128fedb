// The dialog of option texts behind Lines… and Titles…: its fields hold the texts the
// settings file keeps, it reads them as the command line does and stays open
// on a refused one, and the view window's entry keeps what it accepts.
#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "ui/options_dialog.h"
#include "ui/view_window.h"

// Checks the dialog first by itself, by filling fields and calling accept(), and then through the
// view window's menu entries. An entry runs the dialog modally and returns after it closes, so
// those tests queue a zero timer beforehand that fills in and accepts the dialog from inside its
// own event loop. The accepted texts are read back as values from Options().
class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void readsItsTextsAsTheCommandLine()
    {
        TDrawOptions current;
        current.Contours.Levels = {-1, 0.5};
        TOptionsDialog dialog(QStringLiteral("Lines"), LinesOptions(), current);
        QCOMPARE(dialog.Field("contours")->text(), QStringLiteral("-1,0.5"));
        QCOMPARE(dialog.Field("mesh")->text(), QStringLiteral("0"));
        QCOMPARE(dialog.Field("contour-color")->text(), QString());
        // Field gives null for a name that is not among the options the dialog was built with.
        QVERIFY(!dialog.Field("axes"));

        const struct {
            const char* name;
            const char* text;
        } refused[] = {{"contours", "0"}, {"mesh", "x"}, {"line-width", "99"}, {"contour-color", "#12"}};
        // A fresh dialog for each text keeps a problem reported for one from passing as the
        // problem of the next.
        for (const auto& r : refused) {
            TOptionsDialog again(QStringLiteral("Lines"), LinesOptions(), current);
            again.Field(r.name)->setText(QString::fromUtf8(r.text));
            again.accept();
            QVERIFY2(!again.Problem().isEmpty(), r.name);
            // Rejected is also the result of a dialog that was never closed, so it shows that
            // accept() did not go through.
            QCOMPARE(again.result(), int(QDialog::Rejected)); // still open
        }

        // A single whole number is a count of levels and replaces the list -1,0.5 that the dialog
        // began with, so Levels has to end up empty. The spaces around the 8 are accepted.
        dialog.Field("contours")->setText(QStringLiteral(" 8 "));
        dialog.Field("mesh")->setText(QStringLiteral("4"));
        dialog.Field("contour-color")->setText(QStringLiteral("#ff0000"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Options().Contours.Count, 8);
        QVERIFY(dialog.Options().Contours.Levels.empty());
        QCOMPARE(dialog.Options().Mesh, 4);
        // The inner parentheses keep the preprocessor from taking the commas in the braces as
        // separators of macro arguments.
        QVERIFY(dialog.Options().ContourColor == (TColor{255, 0, 0}));
    }

    void theViewWindowKeepsWhatItAccepts()
    {
        TDraw3DWindow view;
        QSignalSpy changed(&view, &TDraw3DWindow::optionsChanged);
        // Queued before the trigger, which blocks until the dialog closes. A failed QVERIFY in
        // here leaves the lambda, not the test slot.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<TOptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->Field("mesh")->setText(QStringLiteral("5"));
            dialog->accept();
        });
        view.LinesAction()->trigger();
        QCOMPARE(view.Options().Mesh, 5);
        QVERIFY(view.LinesAction()->isChecked());
        // One accepted dialog gives one signal.
        QCOMPARE(changed.count(), 1);
    }

    // Titles… asks for the five titles; a title keeps what was typed inside it.
    void theTitlesEntryKeepsTheTitles()
    {
        TDraw3DWindow view;
        QVERIFY(!view.TitlesAction()->isChecked());
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<TOptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->Field("title") && dialog->Field("color-scale-label"));
            // The doubled spaces and the letter ö have to survive the way through std::string,
            // which Qt converts from and to UTF-8.
            dialog->Field("title")->setText(QStringLiteral("Höhe  über  NN"));
            dialog->Field("z-label")->setText(QStringLiteral("z / m"));
            dialog->accept();
        });
        view.TitlesAction()->trigger();
        QCOMPARE(QString::fromStdString(view.Options().Titles.Picture), QStringLiteral("Höhe  über  NN"));
        QCOMPARE(QString::fromStdString(view.Options().Titles.Z), QStringLiteral("z / m"));
        // The entry was unchecked with no titles set, so its check mark follows whether there are
        // any.
        QVERIFY(view.TitlesAction()->isChecked());
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
