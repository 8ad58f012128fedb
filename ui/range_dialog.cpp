/*
 * Asks for an optional range of heights, with a TRangeQuestion supplying the texts, the option's
 * name and the member of TDrawOptions that holds the range. Numbers pass through a scratch
 * TDocument in both directions: the constructor sets the member and lets the option's row write it
 * as text, and accept() lets the same row read the text and takes the member back. The result
 * changes only when accept() succeeds.
 */
#include "ui/range_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "document/options.h"

TRangeQuestion HeightRangeQuestion()
{
    return {TRangeDialog::tr("Height Range"), TRangeDialog::tr("Draw only the heights between"), "z-range",
            &TDrawOptions::ZRange, THeightRange{-5, 5}};
}

// Suggests no range, so both fields start empty when none is set.
TRangeQuestion ColourRangeQuestion()
{
    return {TRangeDialog::tr("Colour Range"),
            TRangeDialog::tr("Spread the palette between these heights, not over the heights drawn"), "color-range",
            &TDrawOptions::ColorRange, std::nullopt};
}

TRangeDialog::TRangeDialog(const TRangeQuestion& question, std::optional<THeightRange> current, QWidget* parent)
    : QDialog(parent), question_(question), range_(current)
{
    setWindowTitle(question.Title);
    given_ = new QGroupBox(question.Given, this);
    // Unchecking a checkable group box also disables the two fields inside it.
    given_->setCheckable(true);
    given_->setChecked(current.has_value());
    from_ = new QLineEdit(given_);
    to_ = new QLineEdit(given_);
    // The texts the settings file keeps, so that the numbers read back the same.
    if (const std::optional<THeightRange> shown = current ? current : question.Suggested) {
        TDocument doc;
        doc.Options.*question.Range = shown;
        // The result of FindOption is dereferenced unchecked, so the question's option name must
        // be a row of the option table.
        const TOption& option = *FindOption(question.Option);
        const QString text = QString::fromStdString(option.Write(doc, option));
        // The row writes both ends in one text, split here at the comma: "-5,5" fills From with
        // "-5" and To with "5".
        from_->setText(text.section(',', 0, 0));
        to_->setText(text.section(',', 1, 1));
    }
    auto* form = new QFormLayout(given_);
    form->addRow(tr("From z ="), from_);
    form->addRow(tr("To z ="), to_);
    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TRangeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TRangeDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(given_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// isHidden() tells whether the label itself was hidden, so the answer does not depend on the
// dialog being on screen, as isVisible() would.
QString TRangeDialog::Problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

void TRangeDialog::accept()
{
    // A refused text returns before range_ is touched and before QDialog::accept(), so the dialog
    // stays open with the texts as typed. With the box unchecked the fields are not read at all,
    // and range_ takes what a fresh document holds.
    TDocument doc;
    if (given_->isChecked()) {
        const TOption& option = *FindOption(question_.Option);
        const std::string text = from_->text().trimmed().toStdString() + "," + to_->text().trimmed().toStdString();
        if (const std::string err = option.Read(doc, option, text); !err.empty()) {
            // The command line's text, told in the dialog's words.
            problem_->setText(tr("From and To are two numbers, From below To, as in -5 and 5."));
            problem_->show();
            return;
        }
    }
    range_ = doc.Options.*question_.Range;
    QDialog::accept();
}
