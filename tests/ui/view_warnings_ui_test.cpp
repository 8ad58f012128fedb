// The view window's notes over a picture that hides what it draws: the eye
// inside the box around the surface names F, and F takes the note away.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "framing/view_warnings.h"
#include "ui_test_support.h"

class ViewWarningsUiTest : public QObject {
    Q_OBJECT

private slots:
    void theEyeInsideTheBoxNamesFit()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        TDraw3DWindow* view = panel.Draw3D();
        panel.EditRov->setText("x^2+y^2");
        for (QLineEdit* bound : {panel.EditBoundX1, panel.EditBoundY1}) bound->setText("-10");
        for (QLineEdit* bound : {panel.EditBoundX2, panel.EditBoundY2}) bound->setText("10");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(boxes.Boxes.empty());
        const QString note = QString::fromUtf8(EyeInsideBox.Note);
        QVERIFY(view->Warnings().contains(note));
        view->FitAction()->trigger();
        QVERIFY(panel.EditD->text().toDouble() > 100);
        QVERIFY(!view->Warnings().contains(note));
    }
};

QTEST_MAIN(ViewWarningsUiTest)
#include "view_warnings_ui_test.moc"
