#include "ui/view_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QCursor>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include "document/settings_file.h"
#include "raster/png_file.h"
#include "ui/error_report.h"

namespace {

constexpr int EighthsPerNotch = 120;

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
    connect(axes_, &QAction::toggled, this, &TDraw3DWindow::axesToggled);
    addAction(save);
    addAction(copy);
    addAction(axes_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setMouseTracking(true); // the readout follows the mouse with no button pressed
}

QImage TDraw3DWindow::Picture() const
{
    const TImage& image = plot_.Image;
    if (image.Width <= 0 || image.Height <= 0) return {};
    return QImage(image.Bits.data(), image.Width, image.Height, image.BytesPerLine, QImage::Format_BGR888);
}

void TDraw3DWindow::ShowDrawn(TDraw3D&& drawn, TSurfaceReadout readout, std::optional<TDocument> doc)
{
    plot_ = std::move(drawn);
    readout_ = std::move(readout);
    drawn_ = std::move(doc);
    update();
    // A picture that arrives under a resting mouse gets its own readout.
    if (!dragFrom_ && QToolTip::isVisible() && underMouse()) ShowReadout(mapFromGlobal(QCursor::pos()));
}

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
    QString path = QFileDialog::getSaveFileName(this, tr("Save Picture As"), QStringLiteral("surface.png"),
                                                tr("PNG image (*.png)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    SavePicture(path);
}

QString TDraw3DWindow::SavePicture(const QString& path)
{
    // The same writer, the same settings text and the same message as the command line's.
    std::vector<TPngText> texts;
    std::string why;
    if (drawn_)
        if (std::string json = SettingsText(*drawn_, why); why.empty())
            texts.push_back({SettingsPngKeyword, std::move(json)});
    const QString err = QString::fromStdString(WritePng(plot_.Image, QFile::encodeName(path).toStdString(), texts));
    if (!err.isEmpty()) ShowErrorBox(this, err);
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
    painter.drawImage(0, 0, Picture());
}

void TDraw3DWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

void TDraw3DWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragFrom_ = event->position().toPoint();
    QToolTip::hideText();
    emit dragStarted(event->modifiers().testFlag(Qt::ShiftModifier));
}

void TDraw3DWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_) {
        if (event->buttons() == Qt::NoButton) ShowReadout(event->position().toPoint());
        return QWidget::mouseMoveEvent(event);
    }
    emit dragged(event->position().toPoint() - *dragFrom_);
}

void TDraw3DWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragFrom_) return QWidget::mouseReleaseEvent(event);
    dragFrom_.reset();
    emit dragEnded();
}

void TDraw3DWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void TDraw3DWindow::wheelEvent(QWheelEvent* event)
{
    wheelEighths_ += event->angleDelta().y();
    const int notches = wheelEighths_ / EighthsPerNotch;
    wheelEighths_ -= notches * EighthsPerNotch;
    if (notches != 0) emit wheelTurned(notches);
    event->accept();
}

void TDraw3DWindow::leaveEvent(QEvent* event)
{
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}
