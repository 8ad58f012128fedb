#pragma once
// The two boxes through which the windows report trouble, and the one place
// where an exception leaving a handler is turned into a box.
#include <exception>
#include <functional>
#include <string>

#include <QString>

class QWidget;

// The program's title, shown on the general error report.
inline constexpr const char* AppTitle = "surface3d";

enum class TBoxKind {
    Error, // an error text of a pass: titled "Error"
    Fault, // the general error report: titled with the program's title
};

// Shows a modal box with the error icon and one OK button and returns when it
// is closed: the text as its message, the hint (if any) below it. Replaceable,
// so that a caller that must not block (a test) can collect the boxes instead.
using TShowBox = std::function<void(QWidget* parent, TBoxKind kind, const QString& text, const QString& hint)>;
void SetShowBox(TShowBox show);
void ShowModalBox(QWidget* parent, TBoxKind kind, const QString& text, const QString& hint); // what SetShowBox replaces
QString BoxTitle(TBoxKind kind);

void ShowErrorBox(QWidget* parent, const QString& text, const QString& hint = {});
// What a saved picture says when it cannot keep its settings (why: SettingsText's
// reason), in the command line's words.
QString NoSettingsKept(const std::string& why);
// The runtime's text followed by a full stop: "Floating point overflow."
void ReportFault(QWidget* parent, const std::exception& fault, const QString& hint = {});
QString FaultText(const std::exception_ptr& fault);

// Runs a handler; an exception it raises goes to the general error report
// and the program goes on. Qt's event dispatch must never see an exception.
template <class Handler>
void Guarded(QWidget* parent, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& fault) {
        ReportFault(parent, fault);
    }
}
