/*
 * Edits an optional height range as two texts under a checkable box, going through the z-range
 * option in both directions so that format and checks stay with the option. The constructor splits
 * the option's text at the comma, and accept() joins the fields again for the option to read.
 * range_ changes only once that reading succeeds, so a refusal or Cancel leaves the starting
 * value.
 */
#include "ui/height_range_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "document/options.h"

THeightRangeDialog::THeightRangeDialog(std::optional<THeightRange> current, QWidget* parent)
    : QDialog(parent), range_(current)
{
    setWindowTitle(tr("Height Range"));
    cut_ = new QGroupBox(tr("Draw only the heights between"), this);
    cut_->setCheckable(true);
    cut_->setChecked(current.has_value());
    from_ = new QLineEdit(cut_);
    to_ = new QLineEdit(cut_);
    // The texts the settings file keeps, so that the numbers read back the same.
    TDocument doc;
    // Without a current range the fields still show -5 and 5, ready for the box to be checked,
    // while range_ stays empty.
    doc.Options.ZRange = current ? current : THeightRange{-5, 5};
    const TOption& option = *FindOption("z-range");
    const QString text = QString::fromStdString(option.Write(doc, option));
    from_->setText(text.section(',', 0, 0));
    to_->setText(text.section(',', 1, 1));
    auto* form = new QFormLayout(cut_);
    form->addRow(tr("From z ="), from_);
    form->addRow(tr("To z ="), to_);
    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &THeightRangeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &THeightRangeDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cut_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// isHidden() asks about the label's own state, so the answer holds even while the dialog is not on
// the screen.
QString THeightRangeDialog::Problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

void THeightRangeDialog::accept()
{
    // With the box unchecked nothing is read into this fresh document, and its empty ZRange is
    // what gets accepted.
    TDocument doc;
    if (cut_->isChecked()) {
        const TOption& option = *FindOption("z-range");
        const std::string text = from_->text().trimmed().toStdString() + "," + to_->text().trimmed().toStdString();
        if (const std::string err = option.Read(doc, option, text); !err.empty()) {
            // The command line's text, told in the dialog's words.
            problem_->setText(tr("From and To are two numbers, From below To, as in -5 and 5."));
            problem_->show();
            return;
        }
    }
    range_ = doc.Options.ZRange;
    QDialog::accept();
}
