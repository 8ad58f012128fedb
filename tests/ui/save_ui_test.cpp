// Save Picture As when the file cannot be written: the writer's own text in
// the error box, the earlier file as it was, nothing left beside it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/view_window.h"
#include "ui_test_support.h"

// Calls SavePicture on a view window without a panel and checks the returned text, the captured
// boxes and what is left in the folder. SetupImage gives the window a 40 x 30 picture, so no
// surface has to be drawn. A failure returns the same text as its one error box shows; success
// returns an empty text and shows none.
class SaveTest : public QObject {
    Q_OBJECT

private slots:
    void failuresGoToTheErrorBox_data()
    {
        QTest::addColumn<QString>("target"); // under a fresh folder
        QTest::addColumn<QString>("shown");  // the target as the box shows it
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing folder") << "missing/surface.png" << "missing/surface.png" << "No such file or directory";
        QTest::newRow("a folder") << "folder" << "folder" << "Is a directory";
        // The box shows the line break and the escape byte as visible \n and \x1b, while the path
        // passed to SavePicture holds the raw characters.
        QTest::newRow("control characters in the name")
            << "missing/new\nline\x1b[31m.png" << "missing/new\\nline\\x1b[31m.png" << "No such file or directory";
        // The folder exists in this row, so the refusal comes from the name's ending and not from
        // the path.
        QTest::newRow("control characters in a name no picture takes")
            << "new\nline\x1b[31m.txt" << "new\\nline\\x1b[31m.txt"
            << "a picture's file name ends in .png, .svg, .pdf, .stl, .obj or .glb";
    }
    void failuresGoToTheErrorBox()
    {
        QFETCH(QString, target);
        QFETCH(QString, shown);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // This is the target of the "a folder" row, and in every row the only entry expected
        // afterwards.
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        TDraw3DWindow view;
        SetupImage(view.Plot(), 40, 30);
        TCapturedBoxes boxes;
        const QString path = dir.filePath(target);
        const QString text = "cannot write " + dir.filePath(shown) + ": " + cause;
        QCOMPARE(view.SavePicture(path), text);
        QCOMPARE(boxes.Boxes.size(), size_t(1));
        QCOMPARE(boxes.Boxes[0].Kind, TBoxKind::Error);
        QCOMPARE(boxes.Boxes[0].Text, text);
        // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
        // would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"folder"}));
    }

    void replacesTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("surface.png");
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // These bytes are no PNG, so the picture read back below can only come from the new file.
        earlier.write("an earlier file, longer than nothing");
        earlier.close();
        TDraw3DWindow view;
        SetupImage(view.Plot(), 40, 30);
        TCapturedBoxes boxes;
        QCOMPARE(view.SavePicture(path), QString());
        QVERIFY(boxes.Boxes.empty());
        QCOMPARE(AsRgb(QImage(path)), AsRgb(view.Picture()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"surface.png"}));
    }
};

QTEST_MAIN(SaveTest)
#include "save_ui_test.moc"
