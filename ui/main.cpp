// surface3d: the control panel and the view window.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <QApplication>

#include "base/printable.h"
#include "document/options.h"
#include "ui/control_panel.h"
#include "ui/error_report.h"
#include "ui/remembered_options.h"
#include "ui/view_menu.h"

namespace {

// What --help prints, and so the manual page surface3d(1): the windows, the
// panel's fields in the words of the option table, and the view window's menu.
void PrintHelp()
{
    std::printf("Usage: surface3d [OPTIONS] [FILE]\n\n"
                "Draws z = f(x, y) as a lit, flat-shaded surface in central perspective. Type the formula\n"
                "and the view, light and domain settings into the control panel and press Start (or Enter\n"
                "in any field); the view window shows the surface. surface3d-render draws the same picture\n"
                "from the command line.\n\n"
                "FILE, a settings file or a PNG, SVG or PDF picture that surface3d drew, is opened at the\n"
                "start as Open does.\n\n"
                "Options:\n"
                "  -h, --help     this text\n"
                "      --version  the program's version\n"
                "Qt's own options, such as -platform or -display, are taken as well.\n\n"
                "The control panel's fields:\n");
    for (const TOption& o : Options())
        if (o.Field) std::printf("  %s\n      %s (--%s of surface3d-render)\n", o.Label, o.Help, o.Name);
    std::printf("\nThe view window's context menu (the right button), its shortcuts working in either window:\n");
    for (const TMenuEntry& e : ViewMenu())
        std::printf(*e.Shortcut ? "  %s (%s)\n      %s\n" : "  %s%s\n      %s\n", e.Text, e.Shortcut, e.Help);
}

// Qt's own options (QGuiApplication's and xcb's), with one dash or two; those
// in the second list take the next argument as their value.
constexpr std::string_view QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
constexpr std::string_view QtValued[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                         "session", "style", "stylesheet", "display", "geometry", "title",
                                         "name", "visual", "ncols", "cmap", "fn", "font", "bg", "background",
                                         "fg", "foreground", "btn", "button", "im", "inputstyle"};

// The first argument that is neither Qt's option, its value, nor a FILE; null when none is.
const char* UnknownOption(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") return nullptr; // what follows are files
        if (arg.size() < 2 || arg[0] != '-') continue;
        std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
        if (const size_t eq = name.find('='); eq != std::string_view::npos) name = name.substr(0, eq);
        bool known = false;
        for (std::string_view flag : QtFlags) known |= name == flag;
        for (std::string_view valued : QtValued)
            if (name == valued) {
                known = true;
                if (arg.find('=') == std::string_view::npos) ++i;
            }
        if (!known) return argv[i];
    }
    return nullptr;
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
    if (const char* unknown = UnknownOption(argc, argv)) {
        std::fprintf(stderr, "surface3d: unknown option '%s'\nUsage: surface3d [OPTIONS] [FILE]\n"
                             "surface3d: try 'surface3d --help'\n", Printable(unknown).c_str());
        return 64;
    }
    // Past a file-size limit a save then fails with EFBIG and says so,
    // instead of the program being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    QApplication::setApplicationVersion(SURFACE3D_VERSION);
    TControl_Panel panel;
    RememberViewOptions(*panel.Draw3D());
    panel.show();
    // surface3d FILE: a settings file or a picture it drew, opened as Open does.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) panel.SettingsActions()->OpenFile(arguments.last());
    return QApplication::exec();
}
