#include "ui/remembered_options.h"

#include <QSettings>

#include "document/options.h"
#include "ui/view_window.h"

namespace {

// Rows of the option table, so that each is kept as the text a settings file
// holds for it and read back through the same reader.
constexpr const char* Remembered[] = {"clip-border", "axes", "smooth", "palette", "unlit", "hide-color-scale", "holes"};

QSettings Store() { return QSettings(QStringLiteral("surface3d"), QStringLiteral("surface3d")); }
QString Key(const char* name) { return QStringLiteral("view/") + QString::fromLatin1(name); }

} // namespace

void RememberViewOptions(TDraw3DWindow& view)
{
    TDocument doc;
    doc.Options = view.Options();
    const QSettings last = Store();
    for (const char* name : Remembered) {
        const QVariant kept = last.value(Key(name));
        if (!kept.isValid()) continue;
        TDocument tried = doc;
        const TOption& row = *FindOption(name);
        // A value this version cannot read (edited by hand, or from another
        // version) leaves the option as it starts.
        if (row.Read(tried, row, kept.toString().toStdString()).empty()) doc = std::move(tried);
    }
    view.SetOptions(doc.Options);
    QObject::connect(&view, &TDraw3DWindow::optionsChanged, &view, [&view] {
        TDocument now;
        now.Options = view.Options();
        QSettings store = Store();
        for (const char* name : Remembered) {
            const TOption& row = *FindOption(name);
            store.setValue(Key(name), QString::fromStdString(row.Write(now, row)));
        }
    });
}
