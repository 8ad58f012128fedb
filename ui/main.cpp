// surface3d: the control panel and the view window.
#include <csignal>
#include <cstdio>
#include <cstring>

#include <QApplication>

#include "ui/control_panel.h"
#include "ui/error_report.h"

int main(int argc, char* argv[])
{
    // Answered before Qt looks for a display, so that it works without one.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("surface3d %s\n", SURFACE3D_VERSION);
            return 0;
        }
    // Past a file-size limit a save then fails with EFBIG and says so,
    // instead of the program being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    QApplication::setApplicationVersion(SURFACE3D_VERSION);
    TControl_Panel panel;
    panel.show();
    // surface3d FILE: a settings file or a picture it drew, opened as Open does.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) panel.SettingsActions()->OpenFile(arguments.last());
    return QApplication::exec();
}
