// The view window's choices are kept from one run to the next: a second
// panel, as the next start of the program, draws with the Axes, Cut at the
// Border, Smooth Edges, palette and holes the first was left with, while its
// fields start as written; what cannot be read back leaves an option as it
// starts.
#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "plot/palette.h"
#include "ui/colour_menu.h"
#include "ui/remembered_options.h"
#include "ui_test_support.h"

class RememberedOptionsUiTest : public QObject {
    Q_OBJECT

    // This run's own settings, apart from the user's.
    QTemporaryDir settingsHome_;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(settingsHome_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome_.path());
    }
    void init() { QSettings(QStringLiteral("surface3d"), QStringLiteral("surface3d")).clear(); }

    void theNextRunStartsWithTheViewsChoices()
    {
        TCapturedBoxes boxes;
        {
            TControl_Panel first;
            RememberViewOptions(*first.Draw3D());
            QCOMPARE(first.Draw3D()->Options(), TDrawOptions{}); // nothing kept yet
            first.EditRov->setText("x*y");
            first.Draw3D()->AxesAction()->trigger();
            first.Draw3D()->ClipBorderAction()->trigger();
            first.Draw3D()->SetSmooth(3);
            first.Draw3D()->HolesAction()->trigger();
            for (QAction* choice : first.Draw3D()->Colours()->actions())
                if (choice->text() == "viridis") choice->trigger();
        }
        TControl_Panel next;
        RememberViewOptions(*next.Draw3D());
        const TDrawOptions& kept = next.Draw3D()->Options();
        QVERIFY(kept.Axes && kept.ClipBorder && kept.Holes);
        QCOMPARE(kept.Smooth, 3);
        QCOMPARE(kept.Palette, FindPalette("viridis"));
        QVERIFY(next.Draw3D()->AxesAction()->isChecked());
        QCOMPARE(next.EditRov->text(), TControl_Panel().EditRov->text()); // the fields as written
        QVERIFY(boxes.Boxes.empty());
    }

    void aValueThatCannotBeReadLeavesTheStart()
    {
        QSettings store(QStringLiteral("surface3d"), QStringLiteral("surface3d"));
        store.setValue("view/smooth", "9");
        store.setValue("view/axes", "maybe");
        store.setValue("view/holes", "true");
        store.sync();
        TControl_Panel panel;
        RememberViewOptions(*panel.Draw3D());
        TDrawOptions expected;
        expected.Holes = true;
        QCOMPARE(panel.Draw3D()->Options(), expected);
    }
};

QTEST_MAIN(RememberedOptionsUiTest)
#include "remembered_options_ui_test.moc"
