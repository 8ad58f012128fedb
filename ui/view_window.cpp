/*
 * Shows the last drawn picture and turns menu choices, mouse and wheel into signals that others
 * act on. Most option handlers copy options_, alter one setting and call Change, which stores the
 * copy, brings the menu's checks in line and emits optionsChanged if something differs. ShowDrawn
 * replaces picture, readout and document together, so that painting, tooltips and saving all speak
 * of the same pass. A left or middle press opens a drag or a pan, moves report the distance from
 * its start, and the release closes it; the two never run at once.
 */
#include "ui/view_window.h"

#include "ui/colour_menu.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QClipboard>
#include <QColorDialog>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QCursor>
#include <QDir>
#include <QStandardPaths>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QStringList>

#include <utility>

#include "base/printable.h"
#include "document/options.h"
#include "document/settings_file.h"
#include "document/transparent_picture.h"
#include "export/picture_file.h"
#include "framing/outside.h"
#include "raster/draw.h"
#include "raster/png_file.h"
#include "ui/error_report.h"
#include "ui/options_dialog.h"
#include "ui/range_dialog.h"

namespace {

// Qt reports wheel turns in eighths of a degree, and a common wheel turns 15 degrees per notch: 15
// × 8 = 120.
constexpr int EighthsPerNotch = 120;
// A window being dragged larger reports sizes many times a second; the
// picture is drawn again once it has kept one this long.
constexpr int ResizeRestMs = 250;

} // namespace

TDraw3DWindow::TDraw3DWindow(QWidget* parent) : QWidget(parent)
{
    // The window as designed; start-up sizes, places and retitles it.
    SetCaption(QStringLiteral("3-D View Window "));
    move(311, 91);
    resize(500, 500);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* save = new QAction(tr("Save Picture As…"), this);
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &TDraw3DWindow::SavePictureAs);
    auto* copy = new QAction(tr("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &TDraw3DWindow::CopyPicture);
    axes_ = new QAction(tr("Axes"), this);
    axes_->setCheckable(true);
    // toggled also fires when code sets the check, so ShowOptions must block this action's signals
    // while it does so. The same holds for the other actions connected to toggled.
    connect(axes_, &QAction::toggled, this, [this](bool on) {
        TDrawOptions options = options_;
        options.Axes = on;
        Change(options);
    });
    // Smooth edges, a choice of how many samples a pixel averages.
    auto* smooth = new QAction(tr("Smooth Edges"), this);
    auto* smoothMenu = new QMenu(this);
    auto* smoothGroup = new QActionGroup(this);
    for (int k = 1; k <= 4; ++k) {
        QAction* choice = smoothMenu->addAction(k == 1 ? tr("Off") : tr("%1 × %1").arg(k));
        choice->setCheckable(true);
        choice->setChecked(k == 1);
        smoothGroup->addAction(choice);
        // triggered comes from the user's click and not from setChecked, so ShowOptions can check
        // a choice without starting a change.
        connect(choice, &QAction::triggered, this, [this, k] { SetSmooth(k); });
        smoothChoices_.append(choice);
    }
    smooth->setMenu(smoothMenu);
    colours_ = new TColourMenu(this);
    // The colour menu writes its choices into a copy of the current options, so that settings it
    // does not handle are kept.
    connect(colours_, &TColourMenu::changed, this, [this] {
        TDrawOptions options = options_;
        colours_->Fill(options);
        Change(options);
    });
    holes_ = new QAction(tr("Leave holes where undefined"), this);
    holes_->setCheckable(true);
    connect(holes_, &QAction::toggled, this, [this](bool on) {
        TDrawOptions options = options_;
        options.Holes = on;
        Change(options);
    });
    clipBorder_ = new QAction(tr("Cut at the Border"), this);
    clipBorder_->setCheckable(true);
    connect(clipBorder_, &QAction::toggled, this, [this](bool on) {
        TDrawOptions options = options_;
        options.ClipBorder = on;
        Change(options);
    });
    proportion_ = new QAction(tr("Heights in Proportion"), this);
    proportion_->setCheckable(true);
    connect(proportion_, &QAction::toggled, this, [this](bool on) {
        TDrawOptions options = options_;
        // Replaces the whole of ZScale, not just its Auto part: the first value goes back to 1
        // whether the item is switched on or off.
        options.ZScale = {1, on};
        Change(options);
    });
    // The eye at its distance, or at infinity along its direction.
    auto* projection = new QAction(tr("Projection"), this);
    auto* projectionMenu = new QMenu(this);
    auto* projectionGroup = new QActionGroup(this);
    // false comes first, so Perspective heads the menu and is the one checked at the start.
    for (const bool parallel : {false, true}) {
        QAction* choice = projectionMenu->addAction(parallel ? tr("Parallel") : tr("Perspective"));
        choice->setCheckable(true);
        choice->setChecked(!parallel);
        projectionGroup->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, parallel] { SetParallel(parallel); });
        (parallel ? parallel_ : perspective_) = choice;
    }
    projection->setMenu(projectionMenu);
    heightRange_ = new QAction(tr("Height Range…"), this);
    heightRange_->setCheckable(true);
    // The click has already flipped the check when this runs. AskHeightRange ends in Change even
    // after a cancelled dialog, and that puts the check right again.
    connect(heightRange_, &QAction::triggered, this, &TDraw3DWindow::AskHeightRange);
    lines_ = OptionsAction(tr("Lines…"), tr("Lines"), LinesOptions());
    titles_ = OptionsAction(tr("Titles…"), tr("Titles"), TitlesOptions());
    auto* background = new QAction(tr("Background Colour…"), this);
    connect(background, &QAction::triggered, this, [this] {
        const TColor c = options_.Background;
        const QColor chosen = QColorDialog::getColor(QColor(c.R, c.G, c.B), this, tr("Background Colour"));
        if (!chosen.isValid()) return;
        TDrawOptions options = options_;
        options.Background = {static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                              static_cast<uint8_t>(chosen.blue())};
        Change(options);
    });
    // The window shows the background; a picture file leaves it out.
    transparent_ = new QAction(tr("Transparent Background"), this);
    transparent_->setCheckable(true);
    connect(transparent_, &QAction::toggled, this, [this](bool on) {
        TDrawOptions options = options_;
        options.Transparent = on;
        Change(options);
    });
    // What a 3D file of the picture closes its surface down to (export/solid.h).
    solidBase_ = new QAction(tr("3D Solid Base…"), this);
    solidBase_->setCheckable(true);
    connect(solidBase_, &QAction::triggered, this, &TDraw3DWindow::AskSolidBase);
    surfaces_ = new QAction(tr("Surfaces…"), this);
    surfaces_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    connect(surfaces_, &QAction::triggered, this, &TDraw3DWindow::surfacesRequested);
    parameters_ = new QAction(tr("Parameters…"), this);
    parameters_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(parameters_, &QAction::triggered, this, &TDraw3DWindow::parametersRequested);
    animate_ = new QAction(tr("Animate…"), this);
    animate_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(animate_, &QAction::triggered, this, &TDraw3DWindow::animateRequested);
    fit_ = new QAction(tr("Fit to window"), this);
    fit_->setShortcut(Qt::Key_F);
    connect(fit_, &QAction::triggered, this, &TDraw3DWindow::fitRequested);
    // The order of these calls is the order of the context menu. Adding an action to the window is
    // also what makes its shortcut work here; being its child is not enough.
    addAction(save);
    addAction(copy);
    addAction(axes_);
    addAction(smooth);
    addAction(colours_->menuAction());
    addAction(holes_);
    addAction(clipBorder_);
    addAction(proportion_);
    addAction(projection);
    addAction(heightRange_);
    addAction(lines_);
    addAction(titles_);
    addAction(background);
    addAction(transparent_);
    addAction(solidBase_);
    addAction(fit_);
    addAction(surfaces_);
    addAction(parameters_);
    addAction(animate_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setMouseTracking(true); // the readout follows the mouse with no button pressed
    resizeRest_.setSingleShot(true);
    resizeRest_.setInterval(ResizeRestMs);
    connect(&resizeRest_, &QTimer::timeout, this, &TDraw3DWindow::resizeSettled);
}

void TDraw3DWindow::SetParallel(bool parallel)
{
    TDrawOptions options = options_;
    options.Parallel = parallel;
    Change(options);
}

// Makes a menu item that opens a dialog for the named options. The handler runs long after this
// call has returned, so it keeps its own copies of the title and the names.
QAction* TDraw3DWindow::OptionsAction(const QString& text, const QString& title, std::vector<const char*> names)
{
    auto* action = new QAction(text, this);
    action->setCheckable(true); // checked while any of its options is set, whatever the click did
    connect(action, &QAction::triggered, this, [this, title, names] {
        TOptionsDialog dialog(title, names, options_, this);
        // A cancelled dialog passes the current options through Change as well: nothing differs,
        // so no signal goes out, but the check that the click flipped is set back.
        Change(dialog.exec() == QDialog::Accepted ? dialog.Options() : options_);
    });
    return action;
}

// Wraps the pixels of plot_ without copying them, blue byte first. The result is good only until
// plot_ gets another image; whoever keeps it longer must copy it, as CopyPicture does. Before
// anything is drawn it is a null image.
QImage TDraw3DWindow::Picture() const
{
    const TImage& image = plot_.Image;
    if (image.Width <= 0 || image.Height <= 0) return {};
    return QImage(image.Bits.data(), image.Width, image.Height, image.BytesPerLine, QImage::Format_BGR888);
}

// Gives a copy of the plot whose image has the window's present size. Working on a copy leaves the
// shown picture alone until ShowDrawn brings the next one.
TDraw3D TDraw3DWindow::PassPlot() const
{
    TDraw3D plot = plot_;
    if (plot.Image.Width != width() || plot.Image.Height != height()) SetupImage(plot, width(), height());
    return plot;
}

// Takes over a finished pass. The readout must come from the same pass as the picture, as it looks
// up pixels by their position in it. Without a document, a saved picture carries no settings.
void TDraw3DWindow::ShowDrawn(TDraw3D&& drawn, TSurfaceReadout readout, std::optional<TDocument> doc)
{
    plot_ = std::move(drawn);
    readout_ = std::move(readout);
    drawn_ = std::move(doc);
    update();
    // A picture that arrives under a resting mouse gets its own readout.
    if (!dragFrom_ && QToolTip::isVisible() && underMouse()) ShowReadout(mapFromGlobal(QCursor::pos()));
}

// Empty where the readout has no point. Not const, because the readout prepares its grid and
// formulas when first asked.
QString TDraw3DWindow::ReadoutAt(QPoint pixel)
{
    const std::optional<TSurfacePoint> point = readout_.At(pixel.x(), pixel.y());
    return point ? ReadoutText(*point) : QString();
}

void TDraw3DWindow::ShowReadout(QPoint pixel)
{
    const QString text = ReadoutAt(pixel);
    if (text.isEmpty()) return QToolTip::hideText();
    // A one-pixel area makes every move place the tip anew beside the
    // cursor; the tip itself is reused, so it does not flicker.
    QToolTip::showText(mapToGlobal(pixel), text, this, QRect(pixel, QSize(1, 1)));
}

// Sets the options without emitting optionsChanged; user choices go through Change instead.
void TDraw3DWindow::SetOptions(const TDrawOptions& options)
{
    options_ = options;
    ShowOptions();
}

void TDraw3DWindow::ShowOptions()
{
    // Without the blockers each setChecked could run its toggled handler in the middle of the
    // update. The one for proportion_ would do harm: unchecking it here would set ZScale to {1,
    // false} and lose another factor just stored, and optionsChanged would go out for a change the
    // user did not make.
    const QSignalBlocker quietAxes(axes_), quietHoles(holes_), quietClip(clipBorder_),
        quietTransparent(transparent_), quietProportion(proportion_);
    transparent_->setChecked(options_.Transparent);
    proportion_->setChecked(options_.ZScale.Auto);
    axes_->setChecked(options_.Axes);
    holes_->setChecked(options_.Holes);
    clipBorder_->setChecked(options_.ClipBorder);
    (options_.Parallel ? parallel_ : perspective_)->setChecked(true);
    // Smooth counts from 1 and the list from 0: a value of 3 checks entry 2. A value outside the
    // menu leaves the old choice checked.
    if (options_.Smooth >= 1 && options_.Smooth <= smoothChoices_.size())
        smoothChoices_[options_.Smooth - 1]->setChecked(true);
    heightRange_->setChecked(options_.ZRange.has_value()); // the item's check follows the range, not the click
    lines_->setChecked(options_.Contours.On() || options_.Mesh > 0);
    titles_->setChecked(options_.Titles != TTitles{});
    colours_->Show(options_);
}

void TDraw3DWindow::Change(const TDrawOptions& options)
{
    // Compared before SetOptions overwrites options_. SetOptions runs even when nothing differs,
    // since a click may have left an item's check out of step with the options.
    const bool changed = options != options_;
    SetOptions(options);
    if (changed) emit optionsChanged();
}

// Setting the check does not open the dialog, as the item is connected to triggered and not to
// toggled.
void TDraw3DWindow::SetSolid(std::optional<double> base)
{
    solid_ = base;
    solidBase_->setChecked(solid_.has_value());
}

void TDraw3DWindow::AskSolidBase()
{
    // The row of the "solid" option both writes the present base as text and reads the answer, so
    // the dialog takes the same input as the option does. The document is only there to carry the
    // value between the two.
    const TOption& row = *FindOption("solid");
    TDocument doc;
    doc.Solid = solid_;
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, tr("3D Solid Base"),
        tr("Close the surface of an STL, OBJ or glTF file into a solid down to the height (empty for none):"),
        QLineEdit::Normal, QString::fromStdString(row.Write(doc, row)), &ok);
    if (ok) {
        // A text that cannot be read shows the reason and leaves the old base in place.
        if (const std::string err = row.Read(doc, row, text.trimmed().toStdString()); !err.empty())
            ShowErrorBox(this, QString::fromStdString(err));
        else
            solid_ = doc.Solid;
    }
    SetSolid(solid_); // the item's check follows the base, not the click
}

void TDraw3DWindow::AskHeightRange()
{
    TRangeDialog dialog(HeightRangeQuestion(), options_.ZRange, this);
    TDrawOptions options = options_;
    if (dialog.exec() == QDialog::Accepted) options.ZRange = dialog.Range();
    Change(options);
}

// Stores whether the note about parts outside the picture is shown, and repaints only when that
// changes.
void TDraw3DWindow::SetOutside(bool outside)
{
    if (outside == outside_) return;
    outside_ = outside;
    update();
}

void TDraw3DWindow::SetWarnings(const QStringList& warnings)
{
    if (warnings == warnings_) return;
    warnings_ = warnings;
    update();
}

void TDraw3DWindow::SetSmooth(int k)
{
    if (k < 1 || k > smoothChoices_.size()) return;
    TDrawOptions options = options_;
    options.Smooth = k;
    Change(options);
}

// Goes through SetNote so that the title is put together in one place: a caption "View" with the
// note "drawing" gives "View — drawing", and with an empty note just "View".
void TDraw3DWindow::SetCaption(const QString& caption)
{
    caption_ = caption;
    SetNote(note_);
}

void TDraw3DWindow::SetNote(const QString& note)
{
    note_ = note;
    setWindowTitle(note_.isEmpty() ? caption_ : caption_ + QStringLiteral(" — ") + note_);
}

void TDraw3DWindow::SavePictureAs()
{
    // The Pictures folder first, then wherever the last picture went.
    QString folder = saveFolder_;
    // Falls back step by step: the folder of the last save, then Pictures, then the home folder if
    // the one found no longer exists.
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    // Each filter with the extension a name without one gets.
    const std::pair<QString, QString> filters[] = {
        {tr("PNG image (*.png)"), QStringLiteral(".png")},
        {tr("SVG drawing (*.svg)"), QStringLiteral(".svg")},
        {tr("PDF document (*.pdf)"), QStringLiteral(".pdf")},
        {tr("STL mesh for 3D printing (*.stl)"), QStringLiteral(".stl")},
        {tr("OBJ mesh with colours (*.obj)"), QStringLiteral(".obj")},
        {tr("glTF binary mesh with colours (*.glb)"), QStringLiteral(".glb")},
    };
    QStringList names;
    for (const auto& f : filters) names << f.first;
    QString filter = filters[0].first;
    // The filter is passed in as the first choice and comes back as the one the user picked, which
    // the lines below need.
    QString path = QFileDialog::getSaveFileName(this, tr("Save Picture As"), QDir(folder).filePath("surface.png"),
                                                names.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) return;
    // Only a name without an ending gets one: "hill" with the SVG filter becomes "hill.svg".
    // "hill.png" stays as it is under that filter and is saved as PNG, since SavePicture goes by
    // the name.
    if (QFileInfo(path).suffix().isEmpty())
        for (const auto& f : filters)
            if (filter == f.first) path += f.second;
    // Remembered before the file is written, so the next dialog opens here even if writing fails.
    saveFolder_ = QFileInfo(path).absolutePath();
    SavePicture(path);
}

// Saves by the ending of the name and returns the error shown to the user. An empty result is not
// always a finished file: formats other than PNG are handed on by vectorSaveRequested, and their
// outcome is not known here.
QString TDraw3DWindow::SavePicture(const QString& path)
{
    const std::optional<TPictureFormat> format = PictureFormatOf(QFile::encodeName(path).toStdString());
    if (!format) {
        const QString shown = QString::fromStdString(Printable(QFile::encodeName(path).toStdString()));
        const QString err = tr("cannot write %1: a picture's file name ends in %2").arg(shown, PictureExtensions);
        ShowErrorBox(this, err);
        return err;
    }
    if (*format != TPictureFormat::Png) {
        emit vectorSaveRequested(path);
        return {};
    }
    // The same writer, the same settings text and the same message as the command line's.
    std::vector<TPngText> texts;
    std::string why;
    // If the settings cannot be turned into text, the picture is still written without them. The
    // user is then told why, and pictureSaved is not emitted, though the returned error is empty.
    if (drawn_) {
        if (TResult<std::string> json = SettingsText(*drawn_))
            texts.push_back({SettingsPngKeyword, std::move(*json)});
        else
            why = json.Reason();
    }
    // Without its background: drawn again over black and white for the alpha.
    TDraw3D plot = plot_;
    std::vector<uint8_t> alpha;
    // Renders into the local copy, so the window keeps showing its background. Otherwise alpha
    // stays empty.
    if (drawn_ && drawn_->Options.Transparent) RenderTransparent(plot, *drawn_, {}, alpha);
    const QString err =
        QString::fromStdString(WritePng(plot.Image, QFile::encodeName(path).toStdString(), texts, alpha).Reason());
    if (!err.isEmpty())
        ShowErrorBox(this, err);
    else if (!why.empty())
        ShowErrorBox(this, NoSettingsKept(why));
    else if (drawn_)
        emit pictureSaved(path);
    return err;
}

void TDraw3DWindow::CopyPicture() const
{
    // The clipboard keeps its own pixels: the next pass replaces these.
    QGuiApplication::clipboard()->setImage(Picture().copy());
}

void TDraw3DWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn unscaled from the top left corner, so a mouse position in the window is also the pixel
    // ReadoutAt looks up. While a resize waits for its new picture, the old one stays at its own
    // size.
    painter.drawImage(0, 0, Picture());
    QStringList notes = warnings_;
    // Put before the warnings in the local list; warnings_ itself is not changed.
    if (outside_) notes.prepend(QString::fromUtf8(OutsideNote));
    if (notes.isEmpty()) return;
    // Over the picture, on screen only: Save and Copy keep what was drawn.
    const QString note = notes.join('\n');
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, width(), height()), Qt::TextWordWrap, note);
    // At least two lines high, otherwise the wrapped text plus half a line above and below. With a
    // line height of 16, one line of text gives a band of 32 and three lines give 48 + 16 = 64.
    const QRect band(0, 0, width(), std::max(fontMetrics().height() * 2, bounds.height() + fontMetrics().height()));
    painter.fillRect(band, QColor(255, 255, 255, 210));
    painter.setPen(QColor(64, 64, 64));
    painter.drawText(band, Qt::AlignCenter | Qt::TextWordWrap, note);
}

void TDraw3DWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

void TDraw3DWindow::mousePressEvent(QMouseEvent* event)
{
    // A second button pressed during a drag or pan does not start the other one: each start checks
    // that the other's starting point is empty.
    if (event->button() == Qt::MiddleButton && !dragFrom_) {
        panFrom_ = event->position().toPoint();
        QToolTip::hideText();
        emit panStarted();
        return;
    }
    if (event->button() != Qt::LeftButton || panFrom_) return QWidget::mousePressEvent(event);
    dragFrom_ = event->position().toPoint();
    QToolTip::hideText();
    // Shift is read here, at the press; pressing or releasing it later does not alter what this
    // drag turns.
    emit dragStarted(event->modifiers().testFlag(Qt::ShiftModifier));
}

void TDraw3DWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (panFrom_) {
        // The whole way from the press, not the step since the last move: pressed at (100, 80) and
        // now at (130, 70) gives (30, -10). A receiver must add it to the state at the start, and
        // lost moves then do no harm. The same goes for dragged.
        emit panned(event->position().toPoint() - *panFrom_);
        return;
    }
    if (!dragFrom_) {
        // Moves with another button held show no readout.
        if (event->buttons() == Qt::NoButton) ShowReadout(event->position().toPoint());
        return QWidget::mouseMoveEvent(event);
    }
    emit dragged(event->position().toPoint() - *dragFrom_);
}

void TDraw3DWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the button that began the movement ends it; releasing a different one goes to the base
    // class.
    if (event->button() == Qt::MiddleButton && panFrom_) {
        panFrom_.reset();
        emit panEnded();
        return;
    }
    if (event->button() != Qt::LeftButton || !dragFrom_) return QWidget::mouseReleaseEvent(event);
    dragFrom_.reset();
    emit dragEnded();
}

void TDraw3DWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so no drag begins with it, and the release that
    // follows finds dragFrom_ empty.
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void TDraw3DWindow::wheelEvent(QWheelEvent* event)
{
    // The wheel alone zooms about the cursor; with Ctrl it moves the eye.
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // A part of a notch gathered for zooming must not count towards moving the eye, nor the other
    // way round.
    if (ctrl != wheelCtrl_) wheelEighths_ = 0;
    wheelCtrl_ = ctrl;
    wheelEighths_ += event->angleDelta().y();
    // Fine wheels and touchpads send less than a notch at a time, so the rest is kept: 300 gives 2
    // notches and leaves 60. Division rounds towards zero, so -100 gives none and stays -100 for
    // the next event.
    const int notches = wheelEighths_ / EighthsPerNotch;
    wheelEighths_ -= notches * EighthsPerNotch;
    if (notches != 0) {
        if (ctrl)
            emit wheelTurned(notches);
        else
            emit zoomed(notches, event->position());
    }
    event->accept();
}

void TDraw3DWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Starting a running timer begins its wait anew, so resizeSettled comes once after the last of
    // a series of sizes.
    resizeRest_.start();
}

void TDraw3DWindow::leaveEvent(QEvent* event)
{
    // With the mouse gone, no further move would come to hide the tip.
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}
