#pragma once
// A small dialog of option texts: a field per option of the option table
// (document/options.h), filled with the text the settings file would keep and
// read back by the same row, so that it takes exactly what the command line
// takes. Lines… (level and mesh lines) and Titles… ask through it:
//
//   TOptionsDialog dialog(tr("Lines"), LinesOptions(), options, parent);
//   if (dialog.exec() == QDialog::Accepted) options = dialog.Options();
#include <vector>

#include <QDialog>
#include <QString>

#include "document/document.h"

class QLabel;
class QLineEdit;

// The options of Lines…: --contours, --contours-floor, --contour-color, --mesh, --line-width.
std::vector<const char*> LinesOptions();
// The options of Titles…: --title, --x-label, --y-label, --z-label, --color-scale-label.
std::vector<const char*> TitlesOptions();

class TOptionsDialog : public QDialog {
    Q_OBJECT

public:
    TOptionsDialog(const QString& title, std::vector<const char*> names, const TDrawOptions& current,
                   QWidget* parent = nullptr);

    // What was accepted: the options given, each field read into them.
    const TDrawOptions& Options() const { return options_; }

    // The field of option `name`; null for one the dialog does not ask.
    QLineEdit* Field(const char* name) const;
    // What the row refused, in its own words; empty while nothing was refused.
    QString Problem() const;

    void accept() override;

private:
    std::vector<const char*> names_;
    std::vector<QLineEdit*> fields_;
    QLabel* problem_;
    TDrawOptions options_;
};
