#include "ui/colour_menu.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "document/options.h"

TColourMenu::TColourMenu(QWidget* parent) : QMenu(tr("Colour"), parent)
{
    auto* group = new QActionGroup(this);
    auto choose = [this, group](const QString& text, const TPalette* palette) {
        QAction* choice = addAction(text);
        choice->setCheckable(true);
        choice->setChecked(palette == nullptr);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, palette] {
            if (palette == palette_) return;
            palette_ = palette;
            emit changed();
        });
        palettes_.append(choice);
    };
    choose(tr("Side Colours"), nullptr);
    addSection(tr("By Height"));
    for (const TPalette& palette : Palettes) choose(QString::fromUtf8(palette.Name), &palette);
    addSeparator();
    unlit_ = addAction(tr("Unlit"));
    unlit_->setCheckable(true);
    connect(unlit_, &QAction::toggled, this, &TColourMenu::changed);
    scale_ = addAction(tr("Colour Scale"));
    scale_->setCheckable(true);
    scale_->setChecked(true);
    connect(scale_, &QAction::toggled, this, &TColourMenu::changed);
    connect(addAction(tr("Colour Range…")), &QAction::triggered, this, &TColourMenu::AskRange);
}

void TColourMenu::Fill(TDrawOptions& options) const
{
    options.Palette = palette_;
    options.ColorRange = range_;
    options.Unlit = unlit_->isChecked();
    options.HideColorScale = !scale_->isChecked();
}

void TColourMenu::Show(const TDrawOptions& options)
{
    palette_ = options.Palette;
    range_ = options.ColorRange;
    const QSignalBlocker quietUnlit(unlit_), quietScale(scale_);
    unlit_->setChecked(options.Unlit);
    scale_->setChecked(!options.HideColorScale);
    for (qsizetype i = 0; i < palettes_.size(); ++i)
        if ((i == 0 ? nullptr : &Palettes[static_cast<size_t>(i - 1)]) == palette_) palettes_[i]->setChecked(true);
}

// The heights drawn, or two numbers read as --color-range reads them.
void TColourMenu::AskRange()
{
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(tr("Colour Range"));
    auto* drawn = new QCheckBox(tr("The heights drawn"), &dialog);
    auto* from = new QLineEdit(&dialog);
    auto* to = new QLineEdit(&dialog);
    auto* problem = new QLabel(&dialog);
    drawn->setChecked(!range_);
    if (range_) {
        TDocument doc;
        doc.Options.ColorRange = range_;
        const QString text = QString::fromStdString(FindOption("color-range")->Write(doc, *FindOption("color-range")));
        from->setText(text.section(',', 0, 0));
        to->setText(text.section(',', 1, 1));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* form = new QFormLayout(&dialog);
    form->addRow(drawn);
    form->addRow(tr("From (low end):"), from);
    form->addRow(tr("To (high end):"), to);
    form->addRow(problem);
    form->addRow(buttons);
    auto follow = [=] {
        from->setEnabled(!drawn->isChecked());
        to->setEnabled(!drawn->isChecked());
    };
    follow();
    connect(drawn, &QCheckBox::toggled, &dialog, follow);
    std::optional<THeightRange> chosen;
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        chosen.reset();
        if (!drawn->isChecked()) {
            TDocument doc;
            const TOption& option = *FindOption("color-range");
            const std::string err =
                option.Read(doc, option, (from->text().trimmed() + ',' + to->text().trimmed()).toStdString());
            if (!err.empty()) {
                problem->setText(tr("Two numbers, the first below the second."));
                return;
            }
            chosen = doc.Options.ColorRange;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return;
    const bool same = chosen.has_value() == range_.has_value()
                      && (!chosen || (chosen->Lo == range_->Lo && chosen->Hi == range_->Hi));
    range_ = chosen;
    if (!same && palette_) emit changed();
}
