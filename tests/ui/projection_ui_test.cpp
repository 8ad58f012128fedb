// The view window's "Projection": Perspective at start; Parallel draws the
// picture the command line draws with --projection parallel, Fit frames it,
// and a settings file keeps it.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "document/settings_file.h"
#include "ui_test_support.h"

// Follows one panel through the switch to the parallel projection, a fit, and a round trip through
// the settings text. After each drawing the picture is compared with DocumentPicture for the
// panel's document, so the option kept in the document and the picture shown have to agree. The
// steps build on each other: each needs the parallel projection that the earlier ones left on.
class ProjectionUiTest : public QObject {
    Q_OBJECT

private slots:
    void drawsTheParallelPictureAsTheCommandLineDoes()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        QAction* parallel = view->ParallelAction();
        QStringList choices;
        // The action's parent is the menu, which is how the test reaches the other choice and the
        // order of the two.
        for (const QAction* action : qobject_cast<QMenu*>(parallel->parent())->actions()) choices << action->text();
        QCOMPARE(choices, QStringList({"Perspective", "Parallel"}));
        QVERIFY(parallel->isCheckable() && !parallel->isChecked());
        QVERIFY(!panel.Document().Options.Parallel);

        panel.EditRov->setText("x^2-y^2");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const TImage perspective = view->Plot().Image;
        // Triggering the choice draws at once, with no click on Start. The two comparisons below
        // show that the picture is the parallel one and that it differs from the perspective one.
        parallel->trigger();
        QVERIFY(boxes.Boxes.empty());
        const TDocument doc = panel.Document();
        QVERIFY(doc.Options.Parallel);
        QVERIFY(SamePixels(view->Plot().Image, DocumentPicture(doc)));
        QVERIFY(!SamePixels(view->Plot().Image, perspective));

        // Fit frames the parallel picture, and the window keeps showing it.
        panel.show();
        // The key is sent to an active window, since Qt matches shortcuts against that window.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        const QString x1 = panel.EditX1->text();
        QTest::keyClick(view, Qt::Key_F);
        QVERIFY(boxes.Boxes.empty());
        // A changed range shows that the fit did move the frame, so the comparison below is made
        // on a new picture.
        QVERIFY(panel.EditX1->text() != x1);
        QVERIFY(panel.Document().Options.Parallel);
        QVERIFY(SamePixels(view->Plot().Image, DocumentPicture(panel.Document())));

        TDocument kept = panel.Document();
        // Read back before the option is turned off in kept, so read still holds the parallel
        // projection.
        const TResult<TSettingsRead> read = ReadSettingsText(*SettingsText(kept), "kept.json");
        QCOMPARE(read.Reason(), std::string());
        kept.Options.Parallel = false;
        // Opens the perspective document first. The parallel choice is still checked at this
        // point, so opening read straight away would not show that a file can set it.
        panel.Open(*ReadSettingsText(*SettingsText(kept), "off.json"));
        QVERIFY(!parallel->isChecked());
        panel.Open(*read);
        QVERIFY(parallel->isChecked());
        QVERIFY(panel.Document().Options.Parallel);
    }
};

QTEST_MAIN(ProjectionUiTest)
#include "projection_ui_test.moc"
