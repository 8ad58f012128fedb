// The control panel at the screen's font DPI (run at 96, 120, 144 and 192
// through QT_FONT_DPI): every control at its designed place times the DPI's
// factor, so that they meet only where the design has them meet, and every
// label's text within its label.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ui/layout_scale.h"
#include "ui_test_support.h"

class PanelLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void scaleFactors()
    {
        const struct {
            int Dpi, Designed, Scaled;
        } cases[] = {{96, 268, 268}, {96, 21, 21}, {72, 268, 268}, {120, 268, 335}, {120, 21, 26},
                     {144, 268, 402}, {144, 21, 32}, {192, 21, 42}, {144, -3, -5}};
        for (const auto& c : cases) QCOMPARE(TLayoutScale(c.Dpi)(c.Designed), c.Scaled);
    }

    void controlsKeepTheirRoom()
    {
        TControl_Panel panel;
        const TLayoutScale scale(panel.logicalDpiY());
        QCOMPARE(panel.Start_Button->geometry(), QRect(scale(268), scale(162), scale(40), scale(20)));
        QCOMPARE(panel.EditRov->geometry(), QRect(scale(59), scale(7), scale(241), scale(21)));
        QCOMPARE(panel.EditRov->font().pixelSize(), scale(10));
        const QList<QWidget*> controls = panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls) {
            if (const auto* label = qobject_cast<QLabel*>(control))
                QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->objectName()));
        }
    }
};

QTEST_MAIN(PanelLayoutTest)
#include "panel_layout_test.moc"
