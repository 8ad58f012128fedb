#pragma once
// Open, Open Data, Save Settings As and the Recent list, for both windows: the actions
// (with their shortcuts) go into each window given to AddTo, which also
// opens a file dropped on it. Opening a settings file, or a PNG the program
// drew, hands what was read to `open`; an unreadable file or a picture
// without settings goes to the error box and changes nothing.
//
//   TSettingsActions actions([&] { return panel.Document(); },
//                            [&](const TSettingsRead& read) { panel.Open(read); }, &panel);
//   actions.AddTo(view);   // the context menu, the shortcuts, drops
//   actions.OpenFile("hill.png");
#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "document/settings_file.h"

class QAction;
class QMenu;
class QWidget;

class TSettingsActions : public QObject {
    Q_OBJECT

public:
    TSettingsActions(std::function<TDocument()> current, std::function<void(const TSettingsRead&)> open,
                     QWidget* parent);
    ~TSettingsActions() override;

    void AddTo(QWidget* window);
    // True when the file was opened; otherwise the error box has said why.
    bool OpenFile(const QString& path);
    // The current document with its surface's heights from a data file, on
    // the file's grid, handed to `open` (which reads the file, or says in the
    // error box why it cannot and changes nothing).
    void OpenDataFile(const QString& path);
    // Writes the current settings; returns "" or the text the error box showed.
    QString SaveSettings(const QString& path);

    QAction* OpenAction() const { return open_; }
    QAction* OpenDataAction() const { return openData_; }
    QAction* SaveAction() const { return save_; }
    QMenu* RecentMenu() const { return recent_; }
    // The files last opened or saved, the newest first (at most RecentCount).
    static QStringList RecentFiles();
    // Puts path first in that list: a file opened, or one saved that opens again.
    void Remember(const QString& path);
    static constexpr int RecentCount = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AskAndOpen();
    void AskAndOpenData();
    void AskAndSave();
    void FillRecentMenu();

    std::function<TDocument()> current_;
    std::function<void(const TSettingsRead&)> openDoc_;
    QWidget* parent_;
    QAction* open_;
    QAction* openData_;
    QAction* save_;
    QMenu* recent_;
};
