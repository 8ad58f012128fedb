// The view window's "Heights in Proportion": off at start; checked, it draws
// the needle of x^2+y^2 over +-10 as the command line draws it with
// --z-scale auto, and its note about heights out of proportion goes away.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "document/render.h"
#include "framing/proportion.h"
#include "ui_test_support.h"

class ProportionUiTest : public QObject {
    Q_OBJECT

private slots:
    void drawsTheNeedleInProportion()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        QCOMPARE(view->ProportionAction()->text(), QStringLiteral("Heights in Proportion"));
        QVERIFY(view->actions().contains(view->ProportionAction()));
        QVERIFY(view->ProportionAction()->isCheckable() && !view->ProportionAction()->isChecked());

        panel.EditRov->setText("x^2+y^2");
        for (QLineEdit* bound : {panel.EditBoundX1, panel.EditBoundY1}) bound->setText("-10");
        for (QLineEdit* bound : {panel.EditBoundX2, panel.EditBoundY2}) bound->setText("10");
        panel.EditD->setText("500");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(view->Warnings().contains(QString::fromUtf8(ProportionNote)));

        view->ProportionAction()->trigger();
        const TDocument doc = panel.Document();
        QVERIFY(doc.Options.ZScale.Auto);
        TDraw3D plot{};
        SetupImage(plot, doc.Width, doc.Height);
        QCOMPARE(RenderDocument(plot, doc, {}).End, TPassEnd::Drawn);
        QVERIFY(SamePixels(view->Plot().Image, plot.Image));
        QVERIFY(!view->Warnings().contains(QString::fromUtf8(ProportionNote)));
    }
};

QTEST_MAIN(ProportionUiTest)
#include "proportion_ui_test.moc"
