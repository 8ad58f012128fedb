// A long pass shows a modal progress dialog; cancelling it ends the pass
// quietly and the window keeps its earlier picture.
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ui_test_support.h"

using namespace std::chrono_literals;

// Starts passes with the progress delay at zero and acts on the dialog while they run. A click on
// Start does not return until the pass has ended, so whatever has to happen during the pass is
// queued on a zero timer first and runs from the events handled meanwhile. The lambdas put what
// they saw into locals of the test, which checks them after the click has returned.
class ProgressTest : public QObject {
    Q_OBJECT

private slots:
    void cancelKeepsTheEarlierPicture_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelKeepsTheEarlierPicture()
    {
        QFETCH(bool, escape);
        TCapturedBoxes boxes;
        TControl_Panel panel;
        // Draws at the usual grid first, so that there is an earlier picture for the cancelled
        // pass to leave in place.
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        const TImage earlier = panel.Draw3D()->Plot().Image;
        const QImage shown = OnScreen(*panel.Draw3D());

        // The dialog shows at once, and the grid is far too big to be done
        // before the dialog's first event.
        panel.ProgressDelay = 0ms;
        panel.EditSegmX->setText("4000");
        panel.EditSegmY->setText("4000");
        bool modal = false;
        // Capturing by reference works because the lambda runs during the click below, while the
        // locals are alive. If no dialog is up it returns and modal stays false, which the check
        // after the click reports.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            modal = dialog->windowModality() == Qt::ApplicationModal && dialog->isVisible();
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QPushButton*>()->click();
        });
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(modal);
        QVERIFY(boxes.Boxes.empty());
        // Both the stored picture and the window's pixels are compared, so rows already drawn by
        // the cancelled pass may show in neither.
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, earlier));
        QCOMPARE(OnScreen(*panel.Draw3D()), shown);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void dialogCountsRows()
    {
        TControl_Panel panel;
        panel.ProgressDelay = 0ms;
        panel.EditSegmX->setText("4000");
        panel.EditSegmY->setText("4000");
        QString label;
        int maximum = 0;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Waits for the first count of rows, then cancels.
            QTRY_VERIFY(dialog->maximum() > 0);
            label = dialog->labelText();
            maximum = dialog->maximum();
            dialog->cancel();
        });
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        // A label left empty because no dialog came up fails to match here.
        const QRegularExpressionMatch rows = QRegularExpression("^Drawing row (\\d+) of (\\d+)$").match(label);
        QVERIFY2(rows.hasMatch(), qPrintable(label));
        QCOMPARE(rows.captured(2).toInt(), maximum);
        // 4000 segments are bounded by 4001 lines, so either number is accepted as the count of
        // rows.
        QVERIFY(maximum >= 4000 && maximum <= 4001);
        // The pass was cancelled on the way, so the row shown has to come before the last.
        QVERIFY(rows.captured(1).toInt() < maximum);
    }

    void finishedPassShowsItsPicture()
    {
        // Through the dialog as well, a pass that ends draws what the core draws.
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.ProgressDelay = 0ms;
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QVERIFY(boxes.Boxes.empty());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, CorePicture(panel.FieldTexts())));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void errorAfterTheDialog()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        panel.ProgressDelay = 0ms;
        // The x range reaches below zero, where the logarithm has no value, so the pass fails by
        // itself with no cancel. Unlike a cancelled pass it has to open a box, and just one.
        panel.EditRov->setText("ln(x)");
        QTest::mouseClick(panel.Start_Button, Qt::LeftButton);
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Nepřípustný argument logaritmu"));
    }
};

QTEST_MAIN(ProgressTest)
#include "progress_test.moc"
