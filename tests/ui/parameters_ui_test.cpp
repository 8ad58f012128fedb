// The "Parameters" window: opened from the view window's context menu, a
// typed value draws as Start does, and a slider redraws as turning does,
// ending on the picture Start draws for the value shown.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "document/render.h"
#include "ui_test_support.h"

// Drives the "Parameters" window through its buttons, fields and slider and compares the panel's
// picture with one drawn apart from the panel. For typed values the expected picture comes from a
// formula with the number written in place of the parameter, so it does not rest on the handling
// of parameters. For the slider it is StartPicture, which takes the parameters from the document.
// Slider moves draw in passes that outlast the call, so these tests wait on Turning(), while a
// typed value has been drawn when the key event returns.
class ParametersUiTest : public QObject {
    Q_OBJECT

    // What Start draws for the panel's document.
    static TImage StartPicture(const TControl_Panel& panel) { return DocumentPicture(panel.Document()); }

private slots:
    void theContextMenuOpensIt()
    {
        TControl_Panel panel;
        QAction* action = panel.Draw3D()->ParametersAction();
        QVERIFY(panel.Draw3D()->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Parameters…"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(!panel.Parameters()->isVisible());
        action->trigger();
        QVERIFY(panel.Parameters()->isVisible());
        QCOMPARE(panel.Parameters()->windowTitle(), QStringLiteral("Parameters"));
    }

    void aTypedValueDrawsAsStart()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TParametersWindow& window = *panel.Parameters();
        panel.EditRov->setText("a*x*y/2");
        QTest::mouseClick(window.AddButton(), Qt::LeftButton);
        // Add finds the name a in the formula, leaves out the coordinates x and y, and gives it
        // the value 1. The picture is drawn at once, without Start: with a = 1 it is that of
        // x*y/2.
        QCOMPARE(window.Parameters(), (std::vector<TParameterText>{{"a", "1"}}));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(Texts(panel, "x*y/2"))));

        QLineEdit* value = window.ValueField(0);
        // Selecting the text first makes the typed characters replace the old value instead of
        // joining it.
        value->selectAll();
        QTest::keyClicks(value, "-0.5");
        QTest::keyClick(value, Qt::Key_Return);
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(Texts(panel, "(-0.5)*x*y/2"))));

        value->selectAll();
        QTest::keyClicks(value, "1,5"); // no number: the error names the parameter
        QTest::keyClick(value, Qt::Key_Return);
        // Exactly one box by now also shows that the two good values before it opened none.
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("parameter 'a': the value '1,5' is no number within the double range"));
    }

    void theSliderRedrawsAsTurningDoes()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        SteadyPassTimes(panel);
        TParametersWindow& window = *panel.Parameters();
        panel.EditRov->setText("a*sin(x)*cos(y)");
        panel.EditSegmX->setText("800"); // lighter while the slider moves
        panel.EditSegmY->setText("800");
        window.SetParameters({{"a", "1"}});
        // For the value 1 the window offers -1 ... 1 in steps of 0.02. That makes (1 - -1) / 0.02
        // = 100 slider positions above 0, and the value 1 stands at the last of them.
        QCOMPARE(window.FromField(0)->text(), QStringLiteral("-1"));
        QCOMPARE(window.ToField(0)->text(), QStringLiteral("1"));
        QCOMPARE(window.StepField(0)->text(), QStringLiteral("0.02"));
        QSlider* slider = window.Slider(0);
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(slider->value(), 100);

        // Stands for a mouse button held on the handle: the slider counts as down until
        // setSliderDown(false).
        slider->setSliderDown(true);
        emit slider->sliderPressed();
        // Position 60 is -1 + 60 * 0.02 = 0.20.
        slider->setValue(60);
        QCOMPARE(window.ValueField(0)->text(), QStringLiteral("0.20"));
        QVERIFY(panel.Turning());
        QTRY_VERIFY(!panel.Turning()); // held: the lighter grid's picture stays
        // The picture differs from the one Start would draw because the held slider uses fewer
        // cells than 800 by 800. Letting go below brings the full grid.
        QVERIFY(!SamePixels(panel.Draw3D()->Plot().Image, StartPicture(panel)));
        slider->setSliderDown(false);
        emit slider->sliderReleased();
        QTRY_VERIFY(!panel.Turning());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, StartPicture(panel)));

        // The keys: an arrow steps once, Page Up ten times; at rest, the full grid.
        slider->setFocus();
        // A step adds 0.02, so 0.20 becomes 0.22. Page Up then adds 10 * 0.02 for 0.42, and End
        // goes to position 100, which is 1.00.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(window.ValueField(0)->text(), QStringLiteral("0.22"));
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(window.ValueField(0)->text(), QStringLiteral("0.42"));
        QTRY_VERIFY(!panel.Turning());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, StartPicture(panel)));
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(window.ValueField(0)->text(), QStringLiteral("1.00"));
        QTRY_VERIFY(!panel.Turning());
        QVERIFY(boxes.Boxes.empty());
    }

    void openedSettingsFillTheWindow()
    {
        TControl_Panel panel;
        TSettingsRead read;
        read.Doc.Fields = panel.FieldTexts();
        Text(read.Doc.Fields, TField::EditRov) = "amp*x";
        // The value is kept as text, so 0.25 has to come back in the same form from both the
        // window and the document.
        read.Doc.Options.Parameters = {{"amp", "0.25"}};
        panel.Open(read);
        QCOMPARE(panel.Parameters()->Parameters(), read.Doc.Options.Parameters);
        QCOMPARE(panel.Document().Options.Parameters, read.Doc.Options.Parameters);
    }

private:
    // Works on a copy of the panel's texts, so the formula in the panel keeps its parameter. It is
    // no slot, so Qt Test does not run it.
    static TFieldTexts Texts(const TControl_Panel& panel, const char* formula)
    {
        TFieldTexts texts = panel.FieldTexts();
        Text(texts, TField::EditRov) = formula;
        return texts;
    }
};

QTEST_MAIN(ParametersUiTest)
#include "parameters_ui_test.moc"
