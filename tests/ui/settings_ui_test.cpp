// Open, Save Settings As, the Recent list and drops: the fields, the options
// and the picture go through a file and come back the same, a picture of the
// command line opens as the same picture, and a file that cannot be opened
// leaves everything as it was.
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "document/settings_file.h"
#include "raster/png_file.h"
#include "ui/settings_actions.h"
#include "ui_test_support.h"

// Runs the settings actions on real panels and on files in temporary folders. A round trip writes
// a file from one panel, opens it in a second and compares texts, options and pixels; a refused
// file must show one box and leave fields, picture and Recent list alone. The Recent list lives in
// QSettings, which all panels share, so initTestCase redirects the store once and init empties it
// before each test.
class SettingsUiTest : public QObject {
    Q_OBJECT

    static void Start(TControl_Panel& panel) { QTest::mouseClick(panel.Start_Button, Qt::LeftButton); }

    // Sets texts that differ from the start-up ones, so a field lost on the way through a file is
    // noticed. The blank in " 30" must survive as typed, and 1.75 is not the proportional top edge
    // (2.50 for the square start-up window), so opening must not compute it anew. Checking Axes
    // comes last because it draws with the texts set above it.
    static void Unusual(TControl_Panel& panel)
    {
        SetText(panel, TField::EditRov, "sin(x)*cos(y)");
        SetText(panel, TField::EditAlfa, "135");
        SetText(panel, TField::EditSegmX, "30");
        SetText(panel, TField::EditDisp, " 30");
        SetText(panel, TField::EditY2, "1.75");
        panel.Draw3D()->AxesAction()->setChecked(true); // draws
    }

    // Returns a copy, so an image taken before an action can still be compared after the view has
    // drawn again.
    static TImage Shown(const TControl_Panel& panel) { return panel.Draw3D()->Plot().Image; }

    // The Recent list of this run alone: the user's settings file is shared
    // with every other run of the program or of this test on the machine.
    QTemporaryDir settingsHome_;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(settingsHome_.isValid());
        // setPath affects only QSettings objects made after it, so it has to run before the first
        // one is created in init.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome_.path());
    }
    // Qt Test calls this before every test and every data row, so each starts with an empty Recent
    // list.
    void init() { QSettings(QStringLiteral("surface3d"), QStringLiteral("surface3d")).clear(); }

    void settingsGoThroughAFileAndBack()
    {
        TCapturedBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath("s.json");
        TControl_Panel first;
        Unusual(first);
        QCOMPARE(first.SettingsActions()->SaveSettings(path), QString());

        TControl_Panel second;
        // The test never presses Start in the second panel: opening the file has to draw the
        // picture by itself.
        QVERIFY(second.SettingsActions()->OpenFile(path));
        QVERIFY(boxes.Boxes.empty());
        QCOMPARE(second.FieldTexts(), first.FieldTexts());
        QVERIFY(second.Draw3D()->Options().Axes);
        QVERIFY(SamePixels(Shown(second), Shown(first)));
        // The path was saved and then opened, yet it stands in the list once.
        QCOMPARE(TSettingsActions::RecentFiles(), QStringList({path}));
    }

    // Saved and opened again, the picture comes back the same, with the
    // settings that drew it, even after the fields changed.
    void aSavedPictureOpensAsItWasDrawn()
    {
        TCapturedBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        TControl_Panel first;
        Unusual(first);
        // Taken after the draw and before the next edit: the file must carry the angle 135 that
        // was drawn, not the 10 that stands in the field while it is saved.
        const TFieldTexts drawn = first.FieldTexts();
        SetText(first, TField::EditAlfa, "10"); // not drawn
        QCOMPARE(first.Draw3D()->SavePicture(path), QString());
        // Saving a picture enters it in the Recent list as well, under its absolute path.
        QCOMPARE(TSettingsActions::RecentFiles(), QStringList({QFileInfo(path).absoluteFilePath()}));

        TControl_Panel second;
        QVERIFY(second.SettingsActions()->OpenFile(path));
        QCOMPARE(second.FieldTexts(), drawn);
        QVERIFY(SamePixels(Shown(second), Shown(first)));
        TImage file;
        // The file has to be readable both by the program's own reader, which returns an empty
        // text on success, and by Qt.
        QCOMPARE(ReadPng(path.toStdString(), file), std::string());
        QCOMPARE(AsRgb(QImage(path)), AsRgb(second.Draw3D()->Picture()));
    }

    // A picture of the command line (PNG, SVG or PDF), dropped on either
    // window, opens as the same picture at its size; the proportional top
    // edge it drew with stays.
    void aDroppedPictureOfTheCommandLine_data()
    {
        QTest::addColumn<bool>("onPanel");
        QTest::addColumn<QString>("name");
        QTest::newRow("on the view window") << false << "cli.png";
        QTest::newRow("on the panel") << true << "cli.png";
        QTest::newRow("an SVG") << false << "cli.svg";
        QTest::newRow("a PDF") << true << "cli.pdf";
    }
    void aDroppedPictureOfTheCommandLine()
    {
        QFETCH(bool, onPanel);
        QFETCH(QString, name);
        TCapturedBoxes boxes;
        QTemporaryDir dir;
        const QString png = dir.filePath("cli.png"), path = dir.filePath(name);
        // The PNG is written in every row because it is the reference for the pixels, also when an
        // SVG or a PDF is dropped. In the PNG rows both paths are the same, and the file is simply
        // written twice.
        for (const QString& out : {png, path})
            QCOMPARE(QProcess::execute(SURFACE3D_RENDER, {"-f", "2*exp(-x^2-y^2)", "--alfa", "225", "--x1", "-3",
                                                          "--size", "320x240", "--axes", "-o", out}),
                     0);
        TControl_Panel panel;
        QWidget* target = onPanel ? static_cast<QWidget*>(&panel) : panel.Draw3D();
        QVERIFY(target->acceptDrops());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // A real drag enters before it drops, so the enter event is sent first and must be
        // accepted. Both events point to mime, which therefore has to outlive them.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(boxes.Boxes.empty());
        QCOMPARE(panel.EditRov->text(), QStringLiteral("2*exp(-x^2-y^2)"));
        // The top edge for 320 x 240 is -4 + (3 + 3) * 240 / 320 = 0.50; the square start-up
        // window would give 2.00.
        QCOMPARE(panel.EditY2->text(), QStringLiteral("0.50"));
        // The view window takes the size of the picture, not the other way round.
        QCOMPARE(panel.Draw3D()->width(), 320);
        TImage cli;
        QCOMPARE(ReadPng(png.toStdString(), cli), std::string());
        QCOMPARE(AsRgb(panel.Draw3D()->Picture()), AsRgb(QImage(png)));
    }

    void whatCannotBeOpenedChangesNothing_data()
    {
        // Raw bytes with an explicit length where a row holds NUL bytes, since a plain literal
        // would end at the first one. The PNG row has 8 + 4 + 4 + 9 + 5 + 2 = 32 bytes, far fewer
        // than the length its chunk claims.
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("cause");
        QTest::newRow("no file") << QByteArray() << "No such file or directory";
        QTest::newRow("not JSON") << QByteArray("settings") << "not a settings file: line 1, column 1: syntax error "
                                                                 "while parsing value - invalid literal";
        // Only the number before the point decides here: 3 is above the 1 that this program reads.
        QTest::newRow("a future version") << QByteArray(R"({"format": "surface3d settings", "version": "3.1"})")
                                          << "written by a newer surface3d (settings version 3.1; this one reads 1.x)";
        QTest::newRow("an SVG of another program") << QByteArray("<svg><g/></svg>")
                                                   << "the picture holds no settings (it was not drawn by surface3d)";
        QTest::newRow("a broken PDF") << QByteArray("%PDF-1.4\nbroken") << "not a PDF file that can be read";
        // Hostile files stop at their limit, as on the command line.
        QTest::newRow("a PNG chunk of 2 GiB")
            << QByteArray("\x89PNG\r\n\x1a\n\x7f\xff\xff\xffiTXtsurface3d\0\0\0\0\0{}", 32)
            << "the text surface3d is longer than 1 MiB";
        // 300 keys and the two known ones make 302, above the limit of 256.
        QByteArray keys = R"({"format": "surface3d settings", "version": "1.0")";
        for (int i = 0; i < 300; ++i) keys += ", \"k" + QByteArray::number(i) + "\": 0";
        QTest::newRow("300 keys") << keys + "}" << "not a settings file: more than 256 keys";
        // In the raw literal \r\n stays a JSON escape, so the line breaks arise only when the text
        // is parsed. The message names the key and does not repeat the value.
        QTest::newRow("a version with line breaks")
            << QByteArray(R"({"format": "surface3d settings", "version": "2.\r\n0"})")
            << "\"version\" is not a text such as \"1.0\"";
        // The length 4 takes in the NUL and the brace after it; without it the array would hold
        // just the valid {}.
        QTest::newRow("a NUL after the JSON") << QByteArray("{}\0{", 4)
                                             << "not a settings file: a NUL byte follows the JSON value";
    }
    void whatCannotBeOpenedChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // The name has no ending, so the kind of file can be told only from its bytes.
        const QString path = dir.filePath("f");
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TControl_Panel panel;
        Start(panel);
        // An edit made after the draw: the undrawn text and the older picture must both survive
        // the failed open.
        SetText(panel, TField::EditAlfa, "99");
        const TImage before = Shown(panel);
        // Captured from here on, so that the count below covers only the boxes of OpenFile.
        TCapturedBoxes boxes;
        QVERIFY(!panel.SettingsActions()->OpenFile(path));
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(boxes.Boxes[0].Text, "cannot open " + path + ": " + cause);
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("99"));
        QVERIFY(SamePixels(Shown(panel), before));
        // A file that failed to open is not entered in the Recent list.
        QVERIFY(TSettingsActions::RecentFiles().isEmpty());
    }

    // Unknown keys are listed in one box, the first few of them.
    void manyUnknownKeysShowAShortBox()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keys.json");
        QByteArray keys = R"({"format": "surface3d settings", "version": "1.0")";
        // 202 keys in all stay below the limit of 256, so the file opens and the unknown keys only
        // cause a notice.
        for (int i = 0; i < 200; ++i) keys += ", \"k" + QByteArray::number(i) + "\": 0";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(keys + "}");
        file.close();
        TControl_Panel panel;
        TCapturedBoxes boxes;
        QVERIFY(panel.SettingsActions()->OpenFile(path));
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        const QStringList lines = boxes.Boxes[0].Text.split(QLatin1Char('\n'));
        // Eight keys and the closing line make nine, and 200 - 8 leaves the 192 named there.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.first(), path + ": unknown key \"k0\" skipped");
        QCOMPARE(lines.last(), QStringLiteral("… and 192 more"));
    }

    // Open Data… draws the file's heights on its grid and the tooltip reads
    // them; a file that cannot be read says why and changes nothing.
    void openDataDrawsTheFileAndTheTooltipReadsIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("heights.txt"), bad = dir.filePath("bad.txt");
        for (const auto& [name, bytes] : {std::pair{path, "  -1.5 -0.5 0.5 1.5\n-1 -1 -2 -3 -4\n1 -2 -1.5 -1 -0.5\n"},
                                          {bad, "1 2\n3 x\n"}}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TControl_Panel panel;
        QVERIFY(panel.Draw3D()->actions().contains(panel.SettingsActions()->OpenDataAction()));
        QCOMPARE(panel.SettingsActions()->OpenDataAction()->text(), QStringLiteral("Open Data…"));
        TCapturedBoxes boxes;
        panel.SettingsActions()->OpenDataFile(path);
        QCOMPARE(boxes.Boxes.size(), size_t{0});
        const char* fields[][2] = {{"-1.5", "1.5"}, {"-1", "1"}, {"3", "1"}};
        const TField names[][2] = {{TField::EditBoundX1, TField::EditBoundX2},
                                   {TField::EditBoundY1, TField::EditBoundY2},
                                   {TField::EditSegmX, TField::EditSegmY}};
        // Four x values make 3 segments and two y values make 1; the bounds are the first and last
        // value of each axis.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) QCOMPARE(panel.Field(names[i][j])->text(), QString(fields[i][j]));
        // The document refers to the data by the path of its file.
        QCOMPARE(panel.Document().Data, path.toStdString());
        // Every value the tooltip reads is a node's (heights the default view shows).
        const TImage& image = panel.Draw3D()->Plot().Image;
        // These are the six different heights in the file. A value mixed from two nodes, such as
        // -2.5, would not be among them.
        const QStringList nodes = {"-1", "-2", "-3", "-4", "-1.5", "-0.5"};
        int read = 0;
        // Every seventh pixel in both directions is enough to meet the cells many times without
        // reading the whole picture.
        for (int y = 0; y < image.Height; y += 7)
            for (int x = 0; x < image.Width; x += 7) {
                const QString text = panel.Draw3D()->ReadoutAt(QPoint(x, y));
                // The background reads as an empty text and is passed over.
                if (text.isEmpty()) continue;
                QVERIFY2(nodes.contains(text.section(QStringLiteral("z = "), 1)), qPrintable(text));
                ++read;
            }
        // Without this count the loop would also pass if the tooltip read nothing anywhere.
        QVERIFY(read > 100);

        // image refers to the live plot and would follow a new drawing, so the comparison needs a
        // copy.
        const TImage before = image;
        panel.SettingsActions()->OpenDataFile(bad);
        QCOMPARE(boxes.Boxes.size(), size_t{1});
        QCOMPARE(boxes.Boxes[0].Text, bad + ", line 2, column 3: 'x' is no number");
        QCOMPARE(panel.Field(TField::EditBoundX1)->text(), QStringLiteral("-1.5"));
        QVERIFY(SamePixels(panel.Draw3D()->Plot().Image, before));
    }

    void aPlainPictureIsNotSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("plain.png");
        // Qt writes this PNG, so it is a valid picture that carries no settings of the program.
        QImage(8, 8, QImage::Format_RGB888).save(path);
        TControl_Panel panel;
        TCapturedBoxes boxes;
        QVERIFY(!panel.SettingsActions()->OpenFile(path));
        QCOMPARE(boxes.Boxes.at(0).Text,
                 "cannot open " + path + ": the picture holds no settings (it was not drawn by surface3d)");
    }

    void theRecentListKeepsTheLastEight()
    {
        TCapturedBoxes boxes;
        QTemporaryDir dir;
        TControl_Panel panel;
        QStringList saved;
        for (int i = 0; i < 10; ++i) {
            // The newest path goes to the front, in the order of the Recent list: saved[0] is
            // s9.json and saved[3] is s6.json.
            saved.prepend(dir.filePath(QString("s%1.json").arg(i)));
            QCOMPARE(panel.SettingsActions()->SaveSettings(saved.first()), QString());
        }
        QVERIFY(panel.SettingsActions()->OpenFile(saved[3]));
        QStringList expected = saved.mid(0, 8);
        // Of the ten saved files s9 to s2 remain. Opening s6 moves it to the front without a
        // second entry, which gives s6, s9, s8, s7, s5 and so on.
        expected.move(3, 0);
        QCOMPARE(TSettingsActions::RecentFiles(), expected);
        QMenu* menu = panel.SettingsActions()->RecentMenu();
        QCOMPARE(menu->actions().size(), 8);
        // The menu shows the file name without its folder.
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("s6.json"));
        // Changed away from the saved value first, so that the 20 below can come only from the
        // opened file.
        SetText(panel, TField::EditAlfa, "1");
        menu->actions()[1]->trigger(); // s9.json, the defaults
        QCOMPARE(panel.EditAlfa->text(), QStringLiteral("20"));
    }

    void shortcutsInBothWindows()
    {
        TControl_Panel panel;
        // An action's shortcut works in the windows it has been added to, so the panel and the
        // view window each need both actions.
        for (QWidget* window : {static_cast<QWidget*>(&panel), static_cast<QWidget*>(panel.Draw3D())}) {
            QVERIFY(window->actions().contains(panel.SettingsActions()->OpenAction()));
            QVERIFY(window->actions().contains(panel.SettingsActions()->SaveAction()));
        }
        QCOMPARE(panel.SettingsActions()->OpenAction()->shortcut(), QKeySequence(QKeySequence::Open));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The .moc include has to follow the
// class, because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(SettingsUiTest)
#include "settings_ui_test.moc"
