/*
 * Turns error texts and exceptions into modal boxes, all passed through one replaceable function
 * held by Show(). SetShowBox swaps that function; ShowErrorBox and ReportFault call whichever is
 * current, with the kind that decides the title.
 */
#include "ui/error_report.h"

#include <QMessageBox>

namespace {

TShowBox& Show()
{
    static TShowBox show = ShowModalBox;
    return show;
}

} // namespace

// An empty function brings ShowModalBox back, so Show() always holds something callable.
void SetShowBox(TShowBox show) { Show() = show ? std::move(show) : TShowBox(ShowModalBox); }

QString BoxTitle(TBoxKind kind) { return kind == TBoxKind::Error ? QStringLiteral("Error") : QString(AppTitle); }

void ShowModalBox(QWidget* parent, TBoxKind kind, const QString& text, const QString& hint)
{
    QMessageBox box(QMessageBox::Critical, BoxTitle(kind), text, QMessageBox::Ok, parent);
    if (!hint.isEmpty()) box.setInformativeText(hint);
    box.exec();
}

void ShowErrorBox(QWidget* parent, const QString& text, const QString& hint)
{
    Show()(parent, TBoxKind::Error, text, hint);
}

QString NoSettingsKept(const std::string& why)
{
    return QStringLiteral("The picture is saved, but does not keep its settings: %1").arg(QString::fromStdString(why));
}

void ReportFault(QWidget* parent, const std::exception& fault, const QString& hint)
{
    Show()(parent, TBoxKind::Fault, QString::fromUtf8(fault.what()) + '.', hint);
}

// Rethrowing is how the text is got out of an exception_ptr; fault must not be null.
QString FaultText(const std::exception_ptr& fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()) + '.';
    }
}
