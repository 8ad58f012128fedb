// The view window's "Cut at the Border": off at start, checked it draws a
// zoomed picture as the command line draws it, cut at the picture's edge,
// and a settings file keeps it.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "document/settings_file.h"
#include "ui_test_support.h"

// Toggles the border cut on a bowl whose ranges are narrowed, and compares the window's picture
// with the one DocumentPicture draws from the panel's document. The same document then goes
// through SettingsText and ReadSettingsText and back into the panel, which must restore both the
// menu item and the option.
class ClipBorderUiTest : public QObject {
    Q_OBJECT

private slots:
    void cutsTheZoomedBowlAsTheCommandLineDoes()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        QCOMPARE(view->ClipBorderAction()->text(), QStringLiteral("Cut at the Border"));
        QVERIFY(view->actions().contains(view->ClipBorderAction()));
        QVERIFY(view->ClipBorderAction()->isCheckable() && !view->ClipBorderAction()->isChecked());
        QVERIFY(!panel.Document().Options.ClipBorder);

        panel.EditRov->setText("x^2+y^2");
        panel.EditX1->setText("-1");
        panel.EditX2->setText("1");
        panel.EditY1->setText("-2");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const TImage ragged = view->Plot().Image;
        view->ClipBorderAction()->trigger();
        QVERIFY(boxes.Boxes.empty());
        const TDocument doc = panel.Document();
        QVERIFY(doc.Options.ClipBorder);
        QVERIFY(SamePixels(view->Plot().Image, DocumentPicture(doc)));
        // Shows that the option matters for this formula; if both sides ignored it, the comparison
        // above would still hold.
        QVERIFY(!SamePixels(view->Plot().Image, ragged));

        TDocument kept = doc;
        const TResult<TSettingsRead> read = ReadSettingsText(*SettingsText(kept), "kept.json");
        QCOMPARE(read.Reason(), std::string());
        kept.Options.ClipBorder = false;
        // The file with the option off is opened first, so that opening the other one really has
        // to switch the item on again.
        panel.Open(*ReadSettingsText(*SettingsText(kept), "off.json"));
        QVERIFY(!view->ClipBorderAction()->isChecked());
        panel.Open(*read);
        QVERIFY(view->ClipBorderAction()->isChecked());
        QVERIFY(panel.Document().Options.ClipBorder);
    }
};

QTEST_MAIN(ClipBorderUiTest)
#include "clip_border_ui_test.moc"
