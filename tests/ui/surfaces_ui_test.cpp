// The "Surfaces" window: opened from the view window's context menu, its
// first row is the panel's formula field both ways, and adding, colouring,
// hiding, editing and removing rows redraws what the scene draws.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "scene/scene.h"
#include "ui_test_support.h"

// Drives the Surfaces window through its widgets and checks that the view window's picture
// follows. The reference is ScenePicture, which draws the panel's current fields and further rows
// directly with DrawScene; CorePicture stands for the panel's surface alone. Row 0 is the panel's
// formula, so row n of the window corresponds to Further()[n - 1]. Many steps are checked without
// a Start click, which shows that the change itself causes the redraw.
class SurfacesUiTest : public QObject {
    Q_OBJECT

    static TImage ScenePicture(const TControl_Panel& panel, const TDrawOptions& options = {})
    {
        // Fields and rows are read from the panel at the moment of the call, so it must be called
        // after the change under test.
        TDraw3D plot{};
        // The same size as the view window's picture; otherwise the pixels could not be compared.
        SetupImage(plot, 500, 500);
        // QVERIFY cannot be used in a function that returns a value, so a pass that does not
        // finish yields an empty image for the caller's comparison.
        if (DrawScene(plot, panel.FieldTexts(), panel.Surfaces()->Further(), options, {}).End != TPassEnd::Drawn)
            return {};
        return plot.Image;
    }

private slots:
    void theContextMenuOpensIt()
    {
        TControl_Panel panel;
        QAction* action = panel.Draw3D()->SurfacesAction();
        QVERIFY(panel.Draw3D()->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Surfaces…"));
        QVERIFY(!action->shortcut().isEmpty());
        // The window object exists before it is first opened, which is why the other tests can use
        // its rows without showing it.
        QVERIFY(!panel.Surfaces()->isVisible());
        action->trigger();
        QVERIFY(panel.Surfaces()->isVisible());
        QCOMPARE(panel.Surfaces()->windowTitle(), QStringLiteral("Surfaces"));
    }

    void theFirstRowIsThePanelsFormula()
    {
        TControl_Panel panel;
        TSurfacesWindow& window = *panel.Surfaces();
        QCOMPARE(window.FormulaField(0)->text(), panel.EditRov->text());
        panel.EditRov->setText("x*y");
        QCOMPARE(window.FormulaField(0)->text(), QStringLiteral("x*y"));
        window.FormulaField(0)->clear();
        // Typed keys emit textEdited, which setText does not, so this direction is tried the way a
        // user would cause it.
        QTest::keyClicks(window.FormulaField(0), "x-y");
        QCOMPARE(panel.EditRov->text(), QStringLiteral("x-y"));
        QVERIFY(!window.RemoveButton(0)->isEnabled());
        QVERIFY(!window.VisibleBox(0)->isEnabled());
        // The panel's own surface is fixed to the palette: the box is ticked and cannot be
        // changed.
        QVERIFY(window.ByHeightBox(0)->isChecked() && !window.ByHeightBox(0)->isEnabled());
    }

    // With a palette, a further surface keeps its own colour until its By
    // Height box gives it to the palette.
    void aRowTakesThePaletteWhenAsked()
    {
        TControl_Panel panel;
        TSurfacesWindow& window = *panel.Surfaces();
        TDrawOptions viridis;
        viridis.Palette = FindPalette("viridis");
        viridis.HideColorScale = true;
        panel.Draw3D()->SetOptions(viridis);
        window.SetFurther({{"x/2", SurfaceColor(1), true}});
        // The rows were set from code, so this test asks for the picture with an explicit Start.
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const TImage own = panel.Draw3D()->Plot().Image;
        QVERIFY(SamePixels(own, ScenePicture(panel, viridis)));
        QVERIFY(!window.ByHeightBox(1)->isChecked());
        // Ticking the box has to redraw by itself; no Start follows.
        window.ByHeightBox(1)->setChecked(true);
        QVERIFY(window.Further()[0].ByHeight);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, ScenePicture(panel, viridis)));
        // Without this check the test would also pass if the panel and the reference both ignored
        // the flag.
        QVERIFY(!SamePixels(panel.Draw3D()->Plot().Image, own));
    }

    void rowsRedrawAsTheSceneDraws()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TSurfacesWindow& window = *panel.Surfaces();
        panel.EditRov->setText("x/2");
        // From here on the rows alone cause the redraws; Start is never clicked in this test.
        QTest::mouseClick(window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.Further().size(), size_t{1});
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, ScenePicture(panel)));

        QLineEdit* second = window.FormulaField(1);
        second->selectAll();
        QTest::keyClicks(second, "-x/2");
        // Return ends the edit; after it both the stored formula and the picture must have
        // followed.
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(window.Further()[0].Formula, std::string("-x/2"));
        const TImage crossing = panel.Draw3D()->Plot().Image;
        QVERIFY(SamePixels(crossing, ScenePicture(panel)));
        // x/2 and -x/2 meet where x = 0, so neither surface hides the other completely and the
        // picture must differ from the panel's surface alone.
        QVERIFY(!SamePixels(crossing, CorePicture(panel.FieldTexts())));

        // Replaces the colour choice with a fixed answer, so no dialog opens and waits for a user.
        window.ChooseColor = [](QWidget*, TColor& color) {
            color = {40, 200, 90};
            return true;
        };
        QTest::mouseClick(window.Swatch(1), Qt::LeftButton);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(window.Further()[0].Color, (TColor{40, 200, 90}));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, ScenePicture(panel)));
        QVERIFY(!SamePixels(panel.Draw3D()->Plot().Image, crossing));

        window.VisibleBox(1)->setChecked(false); // hidden: the panel's surface alone
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        // Shown again so that two surfaces are present when the readout is asked for.
        window.VisibleBox(1)->setChecked(true);

        // The readout names the surface under the mouse.
        QVERIFY(panel.Draw3D()->ReadoutAt({250, 250}).startsWith(QStringLiteral("surface ")));

        QTest::mouseClick(window.RemoveButton(1), Qt::LeftButton);
        QVERIFY(window.Further().empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        // QTRY_COMPARE goes on processing events until the count fits or time runs out, which
        // leaves room for widgets whose deletion is deferred.
        QTRY_COMPARE(window.findChildren<QPushButton*>().size(), qsizetype{3}); // Add, and the first row's two
        QVERIFY(boxes.Boxes.empty());
    }

    void atMostEightRowsAndAFailingRowNamesItself()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TSurfacesWindow& window = *panel.Surfaces();
        window.SetFurther({{"ln(x)", SurfaceColor(1), true}});
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        // The first further row is reported as surface 2, because the panel's formula counts as
        // surface 1. With X starting at -2, ln(x) gets a negative argument.
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Surface 2 (ln(x)): Nepřípustný argument logaritmu"));
        // One row exists already, so ten more clicks go past the limit. Once the button is
        // disabled, the remaining clicks have no effect.
        for (int i = 0; i < 10; ++i) QTest::mouseClick(window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.Further().size(), MaxFurther);
        QVERIFY(!window.AddButton()->isEnabled());
    }
};

QTEST_MAIN(SurfacesUiTest)
#include "surfaces_ui_test.moc"
