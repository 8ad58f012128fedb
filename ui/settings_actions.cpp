/*
 * Connects the file actions, the recent list and file drops to two callbacks: current_ supplies
 * the document to save or to build on, and openDoc_ receives what was read. The Open dialog, a
 * drop and a recent item all lead to OpenFile, which reads the file completely before it hands
 * anything over. The recent list lives in QSettings and not in a member; Remember rewrites it
 * there and the menu is rebuilt from it.
 */
#include "ui/settings_actions.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QWidget>

#include "document/options.h"
#include "export/picture_settings.h"
#include "ui/error_report.h"

namespace {

// QSettings cannot be copied; returning the temporary directly constructs it in the caller's
// place.
QSettings Store() { return QSettings(QStringLiteral("surface3d"), QStringLiteral("surface3d")); }
const QString RecentKey = QStringLiteral("recentFiles");

// Encodes the path in the form the system uses for file names, as the readers and writers take a
// std::string.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The one local file a drop carries, if it carries exactly one.
QString DroppedFile(const QMimeData* mime)
{
    // Several files at once, or a link that is not a local file, give an empty string, which the
    // event filter takes as nothing to open.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls()[0].isLocalFile()) return {};
    return mime->urls()[0].toLocalFile();
}

} // namespace

TSettingsActions::TSettingsActions(std::function<TDocument()> current, std::function<void(const TSettingsRead&)> open,
                                   QWidget* parent)
    : QObject(parent), current_(std::move(current)), openDoc_(std::move(open)), parent_(parent)
{
    open_ = new QAction(tr("Open…"), this);
    open_->setShortcut(QKeySequence::Open);
    connect(open_, &QAction::triggered, this, &TSettingsActions::AskAndOpen);
    save_ = new QAction(tr("Save Settings As…"), this);
    save_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(save_, &QAction::triggered, this, &TSettingsActions::AskAndSave);
    openData_ = new QAction(tr("Open Data…"), this);
    connect(openData_, &QAction::triggered, this, &TSettingsActions::AskAndOpenData);
    // A QMenu accepts only a widget as parent and this object is none, so the menu has no owner
    // and the destructor deletes it.
    recent_ = new QMenu(tr("Open Recent"));
    connect(recent_, &QMenu::aboutToShow, this, &TSettingsActions::FillRecentMenu);
    // Filled now as well as on aboutToShow, because this also sets whether the menu is enabled: a
    // disabled menu cannot be opened to refresh itself.
    FillRecentMenu();
}

TSettingsActions::~TSettingsActions() { delete recent_; }

void TSettingsActions::AddTo(QWidget* window)
{
    // Each window gets the same action objects, so a change to one, such as the recent menu being
    // disabled, shows in all of them.
    window->addAction(open_);
    window->addAction(recent_->menuAction());
    window->addAction(openData_);
    window->addAction(save_);
    window->setAcceptDrops(true);
    // The filter sees the drag and drop events before the window does, so the window needs no
    // handlers of its own for them.
    window->installEventFilter(this);
}

bool TSettingsActions::eventFilter(QObject* watched, QEvent* event)
{
    // Both kinds of event are consumed even when refused, so the window's own handling does not
    // see them. Accepting on entry is what allows the drop to follow; the file is checked again
    // when it arrives.
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!DroppedFile(enter->mimeData()).isEmpty()) enter->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DroppedFile(drop->mimeData());
        if (path.isEmpty()) return true;
        drop->acceptProposedAction();
        Guarded(parent_, [&] { OpenFile(path); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TSettingsActions::OpenFile(const QString& path)
{
    TResult<TSettingsRead> read = ReadSettingsOrPicture(Native(path));
    // Nothing has changed up to here: a file that cannot be read reaches neither the recent list
    // nor openDoc_.
    if (!read) {
        ShowErrorBox(parent_, QString::fromStdString(read.Reason()));
        return false;
    }
    Remember(path);
    openDoc_(*read);
    // Keys this version does not know were skipped; the picture is drawn
    // from the rest, and the box says what was left out.
    if (!read->Warnings.empty()) {
        // A box shows the first few; a file of ours has none at all.
        constexpr int Shown = 8;
        // With 11 warnings the box gets 8 texts and then "… and 3 more"; with exactly 8 the loop
        // ends before the extra line is added.
        QStringList lines;
        for (const std::string& w : read->Warnings) {
            if (lines.size() == Shown) {
                lines << tr("… and %1 more").arg(read->Warnings.size() - Shown);
                break;
            }
            lines << QString::fromStdString(w);
        }
        ShowErrorBox(parent_, lines.join(QLatin1Char('\n')));
    }
    // Warnings do not count as failure, since the document has been handed over.
    return true;
}

void TSettingsActions::OpenDataFile(const QString& path)
{
    TSettingsRead read;
    // Starts from the current document so that the other settings are kept and the data option is
    // applied on top. The path is not put in the recent list, whose items are opened through
    // OpenFile as settings or pictures.
    read.Doc = current_();
    // As --data does: the file's own bounds and segments.
    const TOption& data = *FindOption("data");
    data.Read(read.Doc, data, Native(path));
    openDoc_(read);
}

QString TSettingsActions::SaveSettings(const QString& path)
{
    // An empty reason is taken as success; only then does the file join the recent list.
    const QString err = QString::fromStdString(WriteSettingsFile(current_(), Native(path)).Reason());
    if (!err.isEmpty())
        ShowErrorBox(parent_, err);
    else
        Remember(path);
    return err;
}

void TSettingsActions::AskAndOpen()
{
    const QString path = QFileDialog::getOpenFileName(parent_, tr("Open"), QString(),
                                                      tr("Settings or pictures (*.json *.png *.svg *.pdf);;All files (*)"));
    if (!path.isEmpty()) Guarded(parent_, [&] { OpenFile(path); });
}

void TSettingsActions::AskAndOpenData()
{
    const QString path = QFileDialog::getOpenFileName(
        parent_, tr("Open Data"), QString(),
        tr("Heights (*.txt *.csv *.dat *.tif *.tiff *.asc);;All files (*)"));
    if (!path.isEmpty()) Guarded(parent_, [&] { OpenDataFile(path); });
}

void TSettingsActions::AskAndSave()
{
    QString path = QFileDialog::getSaveFileName(parent_, tr("Save Settings As"), QStringLiteral("surface.json"),
                                                tr("Settings (*.json)"));
    // The file dialog returns an empty path when it is cancelled.
    if (path.isEmpty()) return;
    // "hill" becomes "hill.json", while "hill.txt" keeps the ending that was typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
    SaveSettings(path);
}

QStringList TSettingsActions::RecentFiles() { return Store().value(RecentKey).toStringList(); }

void TSettingsActions::Remember(const QString& path)
{
    // Absolute paths let an entry be opened from another working directory, and let the same file
    // match its earlier entry however it was named.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice. A
    // ninth file pushes the oldest out, as RecentCount is 8.
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > RecentCount) files.removeLast();
    Store().setValue(RecentKey, files);
    FillRecentMenu();
}

// Reads the stored list anew each time, so files remembered by another running instance can appear
// too.
void TSettingsActions::FillRecentMenu()
{
    recent_->clear();
    const QStringList files = RecentFiles();
    for (const QString& file : files) {
        QAction* item = recent_->addAction(QFileInfo(file).fileName());
        item->setToolTip(file);
        // The path is captured by value, because the list it comes from is gone by the time the
        // item is chosen.
        connect(item, &QAction::triggered, this, [this, file] { Guarded(parent_, [&] { OpenFile(file); }); });
    }
    recent_->setEnabled(!files.isEmpty());
}
