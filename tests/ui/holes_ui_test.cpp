// The view window's "Leave holes where undefined" and "Height Range…": off
// at start, each redraws as the command line draws, a settings file keeps
// both, and the tooltip finds no surface in a hole. (The dialog's reading of
// its numbers is tested in range_dialog_test.cpp.)
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "document/render.h"
#include "document/settings_file.h"
#include "ui_test_support.h"

class HolesUiTest : public QObject {
    Q_OBJECT

private slots:
    void offAtStart()
    {
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        QCOMPARE(view->HolesAction()->text(), QStringLiteral("Leave holes where undefined"));
        QCOMPARE(view->HeightRangeAction()->text(), QStringLiteral("Height Range…"));
        QVERIFY(view->actions().contains(view->HolesAction()));
        QVERIFY(view->actions().contains(view->HeightRangeAction()));
        QVERIFY(view->HolesAction()->isCheckable() && !view->HolesAction()->isChecked());
        QVERIFY(!view->HeightRangeAction()->isChecked());
        const TDocument doc = panel.Document();
        QVERIFY(!doc.Options.Holes && !doc.Options.ZRange);
    }

    void holesDrawTheHalfSphereAndTheTooltipFindsNothingInAHole()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditRov->setText("sqrt(4-x^2-y^2)");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QCOMPARE(boxes.Boxes.size(), size_t{1}); // without holes it stops at its first corner outside the disc
        panel.Draw3D()->HolesAction()->trigger();
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        TDocument doc = panel.Document();
        QVERIFY(doc.Options.Holes);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, DocumentPicture(doc)));
        // Along the middle row: the surface where the readout finds one, the
        // background and no tooltip where the disc has a hole.
        const TImage& image = panel.Draw3D()->Plot().Image;
        int surface = 0, holes = 0;
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* px = image.ScanLine(image.Height / 3) + 3 * x; // blue, green, red
            const bool background = px[0] == BackgroundColor.B && px[1] == BackgroundColor.G && px[2] == BackgroundColor.R;
            const QString text = panel.Draw3D()->ReadoutAt(QPoint(x, image.Height / 3));
            QCOMPARE(text.isEmpty(), background);
            (background ? holes : surface)++;
        }
        QVERIFY(surface > 50 && holes > 50);
    }

    void aRangeDrawsAsTheCommandLineAndASettingsFileKeepsBoth()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.EditRov->setText("1/x");
        panel.EditSegmX->setText("41");
        TDrawOptions options = panel.Draw3D()->Options();
        options.ZRange = THeightRange{-3, 3};
        panel.Draw3D()->SetOptions(options);
        QVERIFY(panel.Draw3D()->HeightRangeAction()->isChecked());
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(boxes.Boxes.empty());
        const TDocument doc = panel.Document();
        QCOMPARE(*doc.Options.ZRange, (THeightRange{-3, 3}));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, DocumentPicture(doc)));

        TDocument kept = doc;
        kept.Options.Holes = true;
        kept.Options.ZRange = THeightRange{-0.25, 2};
        const TResult<TSettingsRead> read = ReadSettingsText(*SettingsText(kept), "kept.json");
        QCOMPARE(read.Reason(), std::string());
        panel.Open(*read);
        QVERIFY(panel.Draw3D()->HolesAction()->isChecked());
        QVERIFY(panel.Draw3D()->HeightRangeAction()->isChecked());
        const TDocument opened = panel.Document();
        QVERIFY(opened.Options.Holes);
        QCOMPARE(*opened.Options.ZRange, (THeightRange{-0.25, 2}));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, DocumentPicture(opened)));

        TDocument none = doc;
        none.Options.ZRange.reset();
        panel.Open(*ReadSettingsText(*SettingsText(none), "none.json"));
        QVERIFY(!panel.Draw3D()->HeightRangeAction()->isChecked());
        QVERIFY(!panel.Document().Options.ZRange && !panel.Document().Options.Holes);
    }
};

QTEST_MAIN(HolesUiTest)
#include "holes_ui_test.moc"
