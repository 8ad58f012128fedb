// Start: the pass behind the button, what the view window shows after it,
// and how its errors are reported.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "export/picture_settings.h"
#include "ui/view_menu.h"
#include "ui_test_support.h"

// Builds a fresh control panel for each test, presses its Start button and compares what the view
// window holds with a reference picture or an expected message. The reference comes from
// CorePicture, fed with the panel's own field texts, or from a picture taken earlier in the same
// test. Pictures are judged at two levels: Plot().Image is the result of the pass, OnScreen what
// the window paints from it. Where a TCapturedBoxes object is in scope, message boxes land in its
// list; theBoxesAsShown goes without one and meets the real modal box.
class StartTest : public QObject {
    Q_OBJECT

    static void Start(TControl_Panel& panel) { QTest::mouseClick(panel.Start_Button, Qt::LeftButton); }

    // Sets fields by name: "EditSegmX=0".
    static void Change(TControl_Panel& panel, const QStringList& changes)
    {
        // The split is at the first equals sign, so "EditRov=2*(x" gives the object name EditRov
        // and the text 2*(x.
        for (const QString& change : changes) {
            const qsizetype split = change.indexOf('=');
            auto* edit = panel.findChild<QLineEdit*>(change.left(split));
            // A failing QVERIFY returns from this helper only; the test is marked as failed, but
            // its caller carries on with the next statement.
            QVERIFY(edit);
            edit->setText(change.mid(split + 1));
        }
    }

private slots:
    void drawsWhatTheCoreDraws_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("defaults") << static_cast<int>(TField::EditRov) << "-4*exp(-x^2-y^2)";
        QTest::newRow("another formula") << static_cast<int>(TField::EditRov) << "sin(x)*cos(y)";
        QTest::newRow("10 segments") << static_cast<int>(TField::EditSegmX) << "10";
        // The default angle is 20, so 200 is exactly half a turn further: 20 + 180.
        QTest::newRow("from behind") << static_cast<int>(TField::EditAlfa) << "200";
    }
    void drawsWhatTheCoreDraws()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        // Declared before the panel, so it is destroyed after it and is in place for the panel's
        // whole life.
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.Field(static_cast<TField>(field))->setText(text);
        Start(panel);
        QVERIFY(boxes.Boxes.empty());
        // The core gets the texts the panel holds, so the one changed field and the untouched
        // defaults reach both sides alike.
        const TImage expected = CorePicture(panel.FieldTexts());
        // Pins the size of the reference first; a match with a picture that was never drawn would
        // prove nothing.
        QVERIFY(expected.Width == 500);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, expected));
        QCOMPARE(OnScreen(*panel.Draw3D()), AsRgb(panel.Draw3D()->Picture()));
    }

    void resizingNeitherScalesNorMoves()
    {
        TControl_Panel panel;
        Start(panel);
        TDraw3DWindow& view = *panel.Draw3D();
        const QImage picture = AsRgb(view.Picture());
        // Wider but lower than the 500 by 500 picture. The overlap is 500 by 300 and is compared
        // from the corner (0, 0) on both sides, so scaling or centring the picture would show up
        // as a difference.
        view.resize(600, 300);
        QCOMPARE(OnScreen(view).copy(0, 0, 500, 300), picture.copy(0, 0, 500, 300));
        // Larger both ways: the whole picture must still sit in the top left corner, and (600,
        // 600), which lies outside it, must be white.
        view.resize(700, 700);
        const QImage shown = OnScreen(view);
        QCOMPARE(shown.copy(0, 0, 500, 500), picture);
        QCOMPARE(shown.pixelColor(600, 600), QColor(Qt::white));
    }

    void errorsKeepTheEarlierPicture_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int error = static_cast<int>(TBoxKind::Error), fault = static_cast<int>(TBoxKind::Fault);
        QTest::newRow("unbalanced") << QStringList{"EditRov=2*(x"} << error << "Chybny vyraz";
        // Limits of -2 and 2 in 50 segments give steps of 0.08, so x arrives at 0 after 25 steps,
        // halfway along a row.
        QTest::newRow("fails in the first row") << QStringList{"EditRov=1/x"} << error << "Dělení nulou";
        // The X limits are 2 - (-2) = 4 apart, and 4 / 0 counts as a division by zero.
        QTest::newRow("no segments") << QStringList{"EditSegmX=0"} << fault << "Floating point division by zero.";
        // With EditBoundX2 equal to the default EditBoundX1 the width is 0 too, and 0 / 0 is an
        // invalid operation, which has its own message.
        QTest::newRow("no segments, no width") << QStringList{"EditSegmX=0", "EditBoundX2=-2"} << fault
                                               << "Invalid floating point operation.";
        // 1e40 is beyond the largest single-precision number, about 3.4e38, although a double
        // would hold it.
        QTest::newRow("too large to hold") << QStringList{"EditX1=1e40"} << fault << "Floating point overflow.";
    }
    void errorsKeepTheEarlierPicture()
    {
        QFETCH(QStringList, changes);
        QFETCH(int, kind);
        QFETCH(QString, message);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        // The first pass uses the defaults and supplies the picture that the failing pass must
        // leave alone.
        Start(panel);
        const TImage earlier = panel.Draw3D()->Plot().Image;
        const QImage shown = OnScreen(*panel.Draw3D());
        Change(panel, changes);
        Start(panel);
        // The first pass must not have added a box either, so entry 0 belongs to the failing one.
        // The size is checked before indexing because QCOMPARE leaves the test on a mismatch.
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(static_cast<int>(boxes.Boxes[0].Kind), kind);
        QCOMPARE(boxes.Boxes[0].Text, message);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, earlier));
        QCOMPARE(OnScreen(*panel.Draw3D()), shown);
        // The program goes on: with the defaults back, Start draws again.
        for (int f = 0; f < FieldCount; ++f)
            if (static_cast<TField>(f) != TField::EditY2)
                panel.Field(static_cast<TField>(f))->setText(QString::fromStdString(DefaultFieldTexts()[f]));
        // The loop does not restore EditY2, which is disabled in the panel, yet the picture has to
        // match the earlier one exactly. The box count must still be 1, so this pass may not
        // report anything.
        Start(panel);
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, earlier));
    }

    void malformedNumberTakesTheFocus_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << static_cast<int>(TField::EditBoundX2) << "1,5";
        // Starts with a valid number, so a parser that stopped at the first odd character would
        // accept it as 50.
        QTest::newRow("trailing letters") << static_cast<int>(TField::EditDisp) << "50abc";
        QTest::newRow("window edge") << static_cast<int>(TField::EditX1) << "-3.5x";
    }
    void malformedNumberTakesTheFocus()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.show();
        panel.activateWindow();
        // QApplication::focusWidget() reports a widget only while one of the program's windows is
        // active, so the focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QLineEdit* edit = panel.Field(static_cast<TField>(field));
        edit->setText(text);
        // Moves the focus away from the field first; otherwise the last checks could pass without
        // the error handling having moved it.
        panel.Start_Button->setFocus();
        Start(panel);
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(boxes.Boxes[0].Kind, TBoxKind::Error);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Chybné číslo: '%1'").arg(text));
        QCOMPARE(QApplication::focusWidget(), edit);
        // The whole text is selected, so the next typing replaces the bad number.
        QCOMPARE(edit->selectedText(), text);
    }

    void theBoxesAsShown_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("error box") << QStringList{"EditRov=2*(x"} << "Error" << "Chybny vyraz";
        QTest::newRow("general error report") << QStringList{"EditSegmY=0"} << "surface3d"
                                              << "Floating point division by zero.";
    }
    void theBoxesAsShown()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, title);
        QFETCH(QString, message);
        TControl_Panel panel;
        Change(panel, changes);
        bool seen = false;
        // Looks for the box until it is there, then closes it.
        std::function<void()> closeBox = [&] {
            // Null as long as no modal box is open; the function then queues itself again after 10
            // ms. It is a std::function because a lambda cannot refer to itself by an auto name.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return QTimer::singleShot(10, this, closeBox);
            seen = box->windowTitle() == title && box->text() == message && box->icon() == QMessageBox::Critical
                && box->buttons().size() == 1 && box->standardButtons() == QMessageBox::Ok;
            // Clicked whether or not the box matched. A wrong title or text thus ends in the
            // QVERIFY below instead of leaving Start blocked.
            box->button(QMessageBox::Ok)->click();
        };
        // Must be queued before Start: the modal box runs its own event loop inside the click, and
        // the click does not return until the box closes. The timer fires in that inner loop.
        QTimer::singleShot(0, this, closeBox);
        Start(panel);
        QVERIFY(seen);
    }

    void copyAndSave()
    {
        TControl_Panel panel;
        Start(panel);
        TDraw3DWindow& view = *panel.Draw3D();
        view.activateWindow();
        // The Ctrl+C shortcut is delivered to the active window, so the key press has to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        // QImage equality also takes the pixel format into account, hence AsRgb on both sides.
        QCOMPARE(AsRgb(QGuiApplication::clipboard()->image()), AsRgb(view.Picture()));

        QTemporaryDir dir;
        const QString path = dir.filePath("surface.png");
        // QCOMPARE instead of QVERIFY makes a failed save print the text that SavePicture
        // returned.
        QCOMPARE(view.SavePicture(path), QString());
        QCOMPARE(AsRgb(QImage(path)), AsRgb(view.Picture()));

        QStringList menu;
        for (const QAction* action : view.actions())
            menu << action->text() + " " + action->shortcut().toString();
        // The menu --help and the manual page describe.
        QStringList listed;
        for (const TMenuEntry& entry : ViewMenu())
            listed << QString::fromUtf8(entry.Text) + " " + QString::fromUtf8(entry.Shortcut);
        // Comparing whole lists checks the order and the number of entries along with their texts
        // and shortcuts.
        QCOMPARE(menu, listed);
        // Under this policy Qt builds the context menu from the widget's actions(), so the list
        // just compared is the menu the user gets.
        QCOMPARE(view.contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList smooth;
        // Relies on the fourth action carrying the submenu; an entry inserted ahead of it means
        // changing this index.
        for (const QAction* action : view.actions()[3]->menu()->actions()) smooth << action->text();
        QCOMPARE(smooth, QStringList({"Off", "2 × 2", "3 × 3", "4 × 4"}));

        // A name ending in .svg or .pdf draws the picture again as shapes.
        for (const char* name : {"surface.svg", "surface.pdf"}) {
            const QString vector = dir.filePath(name);
            QCOMPARE(view.SavePicture(vector), QString());
            QFile file(vector);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Five bytes suffice, as both signatures are five characters long.
            QVERIFY(file.read(5) == QByteArray(vector.endsWith(".svg") ? "<?xml" : "%PDF-"));
            // It keeps the settings, as a PNG does.
            const TResult<TSettingsRead> read = ReadSettingsOrPicture(QFile::encodeName(vector).toStdString());
            // Comes before read-> is used: on a failed read the test stops here and prints the
            // reason.
            QCOMPARE(QString::fromStdString(read.Reason()), QString());
            QCOMPARE(read->Doc.Fields, panel.Document().Fields);
        }

        // Smooth edges draw at once; the picture differs along its edges only.
        const QImage plain = view.Picture().copy();
        // No Start click follows, so the setter itself has to redraw. The picture kept for
        // comparison is a deep copy, which a redraw into the same pixels cannot alter.
        view.SetSmooth(3);
        QCOMPARE(panel.Document().Options.Smooth, 3);
        QVERIFY(view.Picture() != plain);
    }
};

QTEST_MAIN(StartTest)
#include "start_test.moc"
