/*
 * Builds a dialog with one text field for each named drawing option and leaves writing and
 * checking the texts to the options themselves. names_ and fields_ run in parallel, one index
 * giving an option and its field, so both must keep the same order. accept() reads the fields into
 * a scratch document and takes its options over only when every text was read.
 */
#include "ui/options_dialog.h"

#include <cstring>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "document/options.h"

std::vector<const char*> LinesOptions() { return {"contours", "contours-floor", "contour-color", "mesh", "line-width"}; }

std::vector<const char*> TitlesOptions() { return {"title", "x-label", "y-label", "z-label", "color-scale-label"}; }

TOptionsDialog::TOptionsDialog(const QString& title, std::vector<const char*> names, const TDrawOptions& current,
                               QWidget* parent)
    : QDialog(parent), names_(std::move(names)), options_(current)
{
    setWindowTitle(title);
    TDocument doc;
    doc.Options = current;
    auto* form = new QFormLayout;
    for (const char* name : names_) {
        // Each name has to be one that FindOption knows, as its result is dereferenced at once.
        const TOption& option = *FindOption(name);
        auto* field = new QLineEdit(QString::fromStdString(option.Write(doc, option)), this);
        field->setToolTip(QString::fromUtf8(option.Help));
        form->addRow(QStringLiteral("--%1 %2").arg(QString::fromUtf8(name), QString::fromUtf8(option.Value)), field);
        fields_.push_back(field);
    }
    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->setWordWrap(true);
    problem_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TOptionsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// Compares characters, not pointers, so a caller can pass its own string; null means the dialog
// has no field for that option.
QLineEdit* TOptionsDialog::Field(const char* name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (std::strcmp(names_[i], name) == 0) return fields_[i];
    return nullptr;
}

QString TOptionsDialog::Problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

void TOptionsDialog::accept()
{
    TDocument doc;
    // Starting from options_ carries over the options that have no field here.
    doc.Options = options_;
    for (size_t i = 0; i < names_.size(); ++i) {
        const TOption& option = *FindOption(names_[i]);
        if (const std::string err = option.Read(doc, option, fields_[i]->text().trimmed().toStdString());
            !err.empty()) {
            problem_->setText(QString::fromStdString(err));
            problem_->show();
            fields_[i]->setFocus();
            // The first refused text ends the reading. Fields before it have changed only doc, so
            // options_ is intact and the next OK reads them all afresh.
            return;
        }
    }
    options_ = doc.Options;
    QDialog::accept();
}
