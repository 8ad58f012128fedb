// surface3d: the control panel and the view window.
#include <QApplication>

#include "ui/control_panel.h"
#include "ui/error_report.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    TControl_Panel panel;
    panel.show();
    return QApplication::exec();
}
