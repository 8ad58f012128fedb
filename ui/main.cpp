// surface3d: the control panel and the view window.
#include <csignal>
#include <cstdio>
#include <cstring>

#include <QApplication>

#include "document/options.h"
#include "ui/control_panel.h"
#include "ui/error_report.h"

namespace {

// What --help prints, and so the manual page surface3d(1): the windows, and
// the panel's fields in the words of the option table.
void PrintHelp()
{
    std::printf("Usage: surface3d [OPTIONS]\n\n"
                "Draws z = f(x, y) as a lit, flat-shaded surface in central perspective. Type the formula\n"
                "and the view, light and domain settings into the control panel and press Start (or Enter\n"
                "in any field); the view window shows the surface. surface3d-render draws the same picture\n"
                "from the command line.\n\n"
                "Options:\n"
                "  -h, --help     this text\n"
                "      --version  the program's version\n"
                "Qt's own options, such as -platform or -display, are taken as well.\n\n"
                "The control panel's fields:\n");
    for (const TOption& o : Options())
        if (o.Field) std::printf("  %s\n      %s (--%s of surface3d-render)\n", o.Label, o.Help, o.Name);
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before Qt looks for a display, so that they work without one.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("surface3d %s\n", SURFACE3D_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp();
            return 0;
        }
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
