/*
 * Builds a form whose rows each name one thing to move, with the texts of its start and end, and
 * turns those texts into a TAnimation only when Animation() is called. Until then nothing typed is
 * checked. Offer() refreshes the names to choose from and keeps the name in each row. Play and
 * Stop clicks leave as signals, as does a save once its file name is settled; the window itself
 * neither plays nor writes anything.
 */
#include "ui/animate_window.h"

#include <algorithm>
#include <initializer_list>

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "animation/animation_file.h"
#include "base/number_text.h"

TAnimateWindow::TAnimateWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Animate"));
    // Filled before the first AddRow below, which copies these choices into its box.
    for (const std::string& name : AnimatedFields()) choices_ << QString::fromStdString(name);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    int column = 0;
    for (const char* heading : {"moves", "from", "to"}) grid_->addWidget(new QLabel(tr(heading)), 0, column++);
    layout->addLayout(grid_);
    add_ = new QPushButton(tr("Add"));
    // When the rows already name every choice, the loop runs out and the click adds nothing.
    connect(add_, &QPushButton::clicked, this, [this] {
        // The first choice no row moves yet.
        for (const QString& what : choices_)
            if (std::none_of(rows_.begin(), rows_.end(), [&](const TRow& r) { return r.What->currentText() == what; }))
                return AddRow(what, "0", "1");
    });
    layout->addWidget(add_, 0, Qt::AlignLeft);

    auto* form = new QFormLayout;
    frames_ = new QLineEdit("60");
    frames_->setToolTip(tr("the frames of the animation, 1 to %1; the first draws FROM, the last TO").arg(MaxFrames));
    fps_ = new QLineEdit("25");
    fps_->setToolTip(tr("frames a second, above 0 and at most %1").arg(MaxFps));
    form->addRow(tr("Frames"), frames_);
    form->addRow(tr("Frames a second"), fps_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    play_ = new QPushButton(tr("Play"));
    stop_ = new QPushButton(tr("Stop"));
    save_ = new QPushButton(tr("Save As…"));
    stop_->setEnabled(false);
    for (QPushButton* b : {play_, stop_, save_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(play_, &QPushButton::clicked, this, &TAnimateWindow::playRequested);
    connect(stop_, &QPushButton::clicked, this, &TAnimateWindow::stopRequested);
    connect(save_, &QPushButton::clicked, this, &TAnimateWindow::AskFile);
    // StartOrbit writes into rows_[0], so the row has to exist first.
    AddRow("alfa", {}, {});
    StartOrbit(DefaultFieldTexts());
}

// The widgets start without a parent; adding them to grid_, which sits in this window's layout,
// hands them to the window. rows_ only points at them.
void TAnimateWindow::AddRow(const QString& what, const QString& from, const QString& to)
{
    TRow row{new QComboBox, new QLineEdit(from), new QLineEdit(to), new QPushButton(tr("Remove"))};
    row.What->setEditable(true); // a parameter typed before it is declared is named in the error
    row.What->addItems(choices_);
    row.What->setCurrentText(what);
    const int line = nextLine_++;
    grid_->addWidget(row.What, line, 0);
    grid_->addWidget(row.From, line, 1);
    grid_->addWidget(row.To, line, 2);
    grid_->addWidget(row.Remove, line, 3);
    // The row is found by its button, since erasing a row shifts the index of those after it.
    // deleteLater is needed because the button is still sending its clicked signal here.
    connect(row.Remove, &QPushButton::clicked, this, [this, remove = row.Remove] {
        const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const TRow& r) { return r.Remove == remove; });
        if (it == rows_.end()) return;
        for (QWidget* w : std::initializer_list<QWidget*>{it->What, it->From, it->To, it->Remove}) w->deleteLater();
        rows_.erase(it);
    });
    rows_.push_back(row);
}

void TAnimateWindow::Offer(const TDocument& doc)
{
    QStringList choices;
    for (const std::string& name : AnimatedFields()) choices << QString::fromStdString(name);
    for (const TParameterText& p : doc.Options.Parameters) choices << QString::fromStdString(p.Name);
    choices_ = choices;
    for (const TRow& row : rows_) {
        // clear() also empties the text of an editable box, so the name is kept and put back, even
        // when doc no longer declares it.
        const QString what = row.What->currentText();
        row.What->clear();
        row.What->addItems(choices_);
        row.What->setCurrentText(what);
    }
    // Only the first call may set the orbit, and only if the single row still says alfa; later
    // calls leave From and To as they are.
    if (offered_) return;
    offered_ = true;
    if (rows_.size() == 1 && rows_[0].What->currentText() == "alfa") StartOrbit(doc.Fields);
}

void TAnimateWindow::StartOrbit(const TFieldTexts& texts)
{
    // A whole turn from where the view is (an angle of 0 itself divides by zero).
    double alfa = 0;
    // An angle that can't be read leaves the row's texts untouched; an angle of 30 gives 30 to
    // 390.
    if (!ReadDouble(Text(texts, TField::EditAlfa), alfa)) return;
    rows_[0].From->setText(QString::fromStdString(DoubleText(alfa)));
    rows_[0].To->setText(QString::fromStdString(DoubleText(alfa + 360)));
}

void TAnimateWindow::SetPlaying(bool playing)
{
    play_->setEnabled(!playing);
    stop_->setEnabled(playing);
}

TResult<TAnimation> TAnimateWindow::Animation(const TDocument& doc) const
{
    TAnimation animation;
    if (rows_.empty()) return Failure("nothing moves: add a row");
    for (const TRow& row : rows_) {
        // A row of alfa, 0 and 360 becomes "alfa=0..360". The first row that fails ends the
        // reading, and its error is returned.
        const std::string text = (row.What->currentText().trimmed() + "=" + row.From->text().trimmed() + ".." +
                                  row.To->text().trimmed())
                                     .toStdString();
        if (std::string err = ReadAnimated(text, doc, animation.Animated); !err.empty()) return Failure(err);
    }
    if (std::string err = ReadFrames(frames_->text().trimmed().toStdString(), animation.Frames); !err.empty())
        return Failure(err);
    if (std::string err = ReadFps(fps_->text().trimmed().toStdString(), animation.Fps); !err.empty())
        return Failure(err);
    return animation;
}

void TAnimateWindow::AskFile()
{
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Save Animation As"), {},
        tr("Animated WebP (*.webp);;Animated GIF (*.gif);;PNG frames, a file each (*.png)"), &filter);
    if (path.isEmpty()) return;
    // A name whose format is recognised is sent on unchanged; the others are completed here.
    if (!AnimationFormatOf(QFile::encodeName(path).toStdString())) {
        // A sequence's frames are numbered where its name ends.
        static const QRegularExpression png(QStringLiteral("\\.png$"), QRegularExpression::CaseInsensitiveOption);
        // A .png ending counts before the chosen filter: "turn.png" becomes "turn%03d.png". A bare
        // "turn" follows the filter, giving "turn.gif" under GIF, and WebP is the fallback.
        if (path.contains(png)) path.replace(png, QStringLiteral("%03d.png"));
        else if (filter.contains("gif")) path += ".gif";
        else if (filter.contains("png")) path += "%03d.png";
        else path += ".webp";
    }
    emit saveRequested(path);
}
