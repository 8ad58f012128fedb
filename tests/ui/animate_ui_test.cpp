// The "Animate" window: opened from the view window's context menu, it plays
// the animation in the view window, each frame the picture the animation's
// file holds for it, goes round while its frames are held, returns to
// Start's picture when stopped, saves the very file the command line writes,
// and refuses what the command line refuses, in its words.
#include <filesystem>
#include <utility>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "animation/animation_file.h"
#include "document/render.h"
#include "plot/palette.h"
#include "slurp.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

// Works the animation window through its widgets and compares what the view shows with pictures
// drawn apart from the user interface. The panel owns the way through: its fields make the
// document, the window turns its own fields into an animation of that document, and the player
// shows the frames in the view. Drawn and AnimationFrame give the expected pictures,
// WriteAnimation the expected file. Faults are read from captured message boxes, so a test that
// expects one or none sets up the capture before it acts.
class AnimateUiTest : public QObject {
    Q_OBJECT

    static TImage Drawn(const TDocument& doc)
    {
        TDraw3D plot{};
        SetupImage(plot, doc.Width, doc.Height);
        // A pass that does not end as drawn yields an empty image, not a half-finished one.
        if (RenderDocument(plot, doc, {}).End != TPassEnd::Drawn) return {};
        return plot.Image;
    }

    static void Small(TControl_Panel& panel)
    {
        // Twelve segments each way keep a frame cheap, as the playing tests draw one after
        // another.
        SetText(panel, TField::EditSegmX, "12");
        SetText(panel, TField::EditSegmY, "12");
    }

private slots:
    void theContextMenuOpensIt()
    {
        TControl_Panel panel;
        QAction* action = panel.Draw3D()->AnimateAction();
        QVERIFY(panel.Draw3D()->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Animate…"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        // Set before the window opens, because the offered range starts at the view's present
        // angle: from 30, a whole turn ends at 30 + 360 = 390.
        SetText(panel, TField::EditAlfa, "30");
        action->trigger();
        TAnimateWindow& window = *panel.Animate();
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Animate"));
        // A whole turn from where the view is.
        QCOMPARE(window.What(0)->currentText(), QStringLiteral("alfa"));
        QCOMPARE(window.From(0)->text(), QStringLiteral("30"));
        QCOMPARE(window.To(0)->text(), QStringLiteral("390"));
    }

    void framesShowAsTheFileDrawsThemAndGoRound()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        Small(panel);
        panel.EditRov->setText("a*sin(x)*cos(y)");
        // The parameter needs to exist before Offer is called with the document, or the list would
        // have no "a" to choose.
        panel.Parameters()->SetParameters({{"a", "1"}});
        TDrawOptions options = panel.Draw3D()->Options();
        options.Palette = FindPalette("viridis"); // its range is fixed over all frames
        panel.Draw3D()->SetOptions(options);
        TAnimateWindow& window = *panel.Animate();
        window.Offer(panel.Document());
        QCOMPARE(window.What(0)->findText("a"), 5); // after the view's and the light's settings
        window.What(0)->setCurrentText("a");
        window.From(0)->setText("-1");
        window.To(0)->setText("2");
        window.Frames()->setText("4");
        // The highest rate accepted, 10 ms a frame, so the wait for a second round stays short.
        window.Fps()->setText("100");
        // The document and animation are taken before playing, so the expected frames do not
        // depend on what the player does to the view.
        const TDocument doc = panel.Document();
        const TAnimation animation = *window.Animation(doc);

        std::vector<std::pair<int32_t, TImage>> shown;
        // The image is copied as each frame is announced, since the next frame is drawn in the
        // same view.
        connect(panel.Player(), &TAnimationPlayer::frameShown, this,
                [&](int32_t f) { shown.emplace_back(f, panel.Draw3D()->Plot().Image); });
        QTest::mouseClick(window.PlayButton(), Qt::LeftButton);
        QVERIFY(panel.Player()->Playing());
        QVERIFY(!window.PlayButton()->isEnabled());
        // Waits with the event loop running, which the player needs to advance. Five pictures are
        // one round of four and the start of the next.
        QTRY_VERIFY(shown.size() > 4); // held: it goes round
        for (int32_t f = 0; f < 5; ++f) {
            // The fifth picture, f = 4, must be frame 0 again, as 4 % 4 = 0.
            QCOMPARE(shown[static_cast<size_t>(f)].first, f % 4);
            QVERIFY(SamePixels(shown[static_cast<size_t>(f)].second, Drawn(AnimationFrame(doc, animation, f % 4))));
        }

        QTest::mouseClick(window.StopButton(), Qt::LeftButton);
        QVERIFY(!panel.Player()->Playing());
        QVERIFY(window.PlayButton()->isEnabled());
        // Stopping must bring back the picture for the panel's own value, a = 1, whichever frame
        // was showing.
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, Drawn(panel.Document())));
        QVERIFY(boxes.Boxes.empty());
    }

    void startStopsIt()
    {
        TControl_Panel panel;
        Small(panel);
        TAnimateWindow& window = *panel.Animate();
        window.Frames()->setText("1000");
        QTest::mouseClick(window.PlayButton(), Qt::LeftButton);
        QVERIFY(panel.Player()->Playing());
        // No waiting follows, so this call itself has to stop the player and draw the document's
        // picture before it returns.
        panel.Plocha();
        QVERIFY(!panel.Player()->Playing());
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, Drawn(panel.Document())));
    }

    void aFrameThatFailsEndsItWithTheFault()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        Small(panel);
        TAnimateWindow& window = *panel.Animate();
        window.From(0)->setText("0"); // the eye on the axis
        window.Frames()->setText("3");
        QTest::mouseClick(window.PlayButton(), Qt::LeftButton);
        // Waits because the fault may come from a frame drawn after the click has returned.
        QTRY_VERIFY(!panel.Player()->Playing());
        // One box only: the fault ends the playing, so the later frames and rounds add none.
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("frame 0 of 3: Floating point division by zero."));
        QVERIFY(window.PlayButton()->isEnabled());
    }

    void savesWhatTheCommandLineWrites()
    {
        TCapturedBoxes boxes;
        TControl_Panel panel;
        Small(panel);
        TAnimateWindow& window = *panel.Animate();
        window.Frames()->setText("3");
        const fs::path dir = fs::temp_directory_path() / ("surface3d-animate-" + std::to_string(QCoreApplication::applicationPid()));
        fs::create_directories(dir);
        // Emitting the signal takes the place of choosing a file name. The file is compared
        // straight afterwards, so the save must be complete when this returns.
        emit window.saveRequested(QString::fromStdString((dir / "a.webp").string()));
        // The message may be evaluated even when the check holds, so the condition inside it keeps
        // Boxes[0] from being read on an empty list.
        QVERIFY2(boxes.Boxes.empty(), qPrintable(boxes.Boxes.empty() ? QString() : boxes.Boxes[0].Text));
        const TDocument doc = panel.Document();
        // Uses the same document and the window's own animation, so the two files can differ only
        // through the way they were written. An empty Err means success.
        QCOMPARE(WriteAnimation(doc, *window.Animation(doc), (dir / "b.webp").string(), {}).Err, std::string());
        QVERIFY(Slurp(dir / "a.webp") == Slurp(dir / "b.webp"));
        fs::remove_all(dir);
    }

    void refusesWhatTheCommandLineRefuses()
    {
        // Each row spoils one input and leaves the others valid, so the one message expected can
        // only come from that input. To is not set and keeps the value the window offers.
        const struct {
            const char *What, *From, *Frames, *Fps, *Path;
            QString Error;
        } cases[] = {
            {"gamma", "0", "10", "25", "", "--animate: 'gamma' is none of alfa, beta, light-alfa, light-beta, dist or a --param's name"},
            {"alfa", "0,5", "10", "25", "", "--animate alfa=FROM..TO takes two numbers, as 0..360"},
            {"alfa", "0", "0", "25", "", "--frames takes a whole number of frames, 1 to 10000"},
            {"alfa", "0", "10001", "25", "", "--frames takes a whole number of frames, 1 to 10000"},
            {"alfa", "0", "10", "0", "", "--fps takes the frames a second, above 0 and at most 100"},
            {"alfa", "0", "2", "25", "/tmp/x.txt",
             "cannot animate into '/tmp/x.txt': an animation's file name ends in .webp, .gif, or a PNG name with one "
             "%d such as frame%03d.png"},
        };
        for (const auto& c : cases) {
            TCapturedBoxes boxes;
            // A new panel and capture for each row, so that the count of one box belongs to that
            // row alone.
            TControl_Panel panel;
            Small(panel);
            TAnimateWindow& window = *panel.Animate();
            // A name outside the list, such as gamma, gets through only if the box takes typed
            // text; otherwise Qt would leave the selection as it was.
            window.What(0)->setCurrentText(c.What);
            window.From(0)->setText(c.From);
            window.Frames()->setText(c.Frames);
            window.Fps()->setText(c.Fps);
            // A row with a path tests saving, as playing needs no file name; the others are
            // refused on Play.
            if (*c.Path)
                emit window.saveRequested(c.Path);
            else
                QTest::mouseClick(window.PlayButton(), Qt::LeftButton);
            // Checked without waiting: the refusal must come before the click or the signal
            // returns.
            QVERIFY(!panel.Player()->Playing());
            QCOMPARE(boxes.Boxes.size(), size_t{1});
            QCOMPARE(boxes.Boxes[0].Text, c.Error);
            QVERIFY(!fs::exists("/tmp/x.txt"));
        }
    }
};

// Supplies main with an application object. The class is defined in this source file, so its
// generated moc code has to be included after it.
QTEST_MAIN(AnimateUiTest)
#include "animate_ui_test.moc"
