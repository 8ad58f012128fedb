#pragma once
// The "Animate" window: what moves (a row per setting or parameter: its
// name, from, to), the frames and the frames a second, and Play, Stop and
// Save As…. Its texts are read as the command line reads --animate, --frames
// and --fps, so both front ends take the same choices and say the same of a
// wrong one.
//
//   TAnimateWindow window;
//   connect(&window, &TAnimateWindow::playRequested, &panel, [&] { Play(window.Animation(panel.Document())); });
#include <vector>

#include <QWidget>

#include "animation/animation.h"
#include "base/result.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class TAnimateWindow : public QWidget {
    Q_OBJECT

public:
    explicit TAnimateWindow(QWidget* parent = nullptr);

    // What the rows, the frames and the frames a second say for doc, whose
    // parameters a row may move; or what is wrong with them.
    TResult<TAnimation> Animation(const TDocument& doc) const;
    // The choices of what moves: the view's and the light's settings, then
    // doc's parameters. The first row's default orbit starts at doc's angle.
    void Offer(const TDocument& doc);
    // Play is offered while nothing plays, Stop while something does.
    void SetPlaying(bool playing);

    // The widgets, for the tests.
    QComboBox* What(int row) const { return rows_.at(static_cast<size_t>(row)).What; }
    QLineEdit* From(int row) const { return rows_.at(static_cast<size_t>(row)).From; }
    QLineEdit* To(int row) const { return rows_.at(static_cast<size_t>(row)).To; }
    QLineEdit* Frames() const { return frames_; }
    QLineEdit* Fps() const { return fps_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* PlayButton() const { return play_; }
    QPushButton* StopButton() const { return stop_; }
    QPushButton* SaveButton() const { return save_; }

signals:
    void playRequested();
    void stopRequested();
    // Save As… chose a file: an animated WebP or GIF, or PNG frames (a name
    // with one %d, which the window adds before .png when it is missing).
    void saveRequested(const QString& path);

private:
    struct TRow {
        QComboBox* What;
        QLineEdit* From;
        QLineEdit* To;
        QPushButton* Remove;
    };
    void AddRow(const QString& what, const QString& from, const QString& to);
    void AskFile();
    // The first row turns the view once round from the texts' angle.
    void StartOrbit(const TFieldTexts& texts);

    QGridLayout* grid_;
    std::vector<TRow> rows_;
    QStringList choices_;
    bool offered_ = false; // the default orbit has taken the first document's angle
    int nextLine_ = 1;     // grid lines are never reused: a removed row's stay empty
    QLineEdit* frames_;
    QLineEdit* fps_;
    QPushButton* add_;
    QPushButton* play_;
    QPushButton* stop_;
    QPushButton* save_;
};
