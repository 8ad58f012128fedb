/*
 * Builds the menu and keeps its choices: palette and range in members, the two switches in their
 * actions. A user's choice emits `changed`, and the listener calls Fill to collect the state; Show
 * goes the other way and stays silent.
 */
#include "ui/colour_menu.h"

#include <QActionGroup>

#include "ui/range_dialog.h"

TColourMenu::TColourMenu(QWidget* parent) : QMenu(tr("Colour"), parent)
{
    auto* group = new QActionGroup(this);
    auto choose = [this, group](const QString& text, const TPalette* palette) {
        QAction* choice = addAction(text);
        choice->setCheckable(true);
        choice->setChecked(palette == nullptr);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, palette] {
            // Picking the entry already checked still triggers it, but nothing is drawn again.
            if (palette == palette_) return;
            palette_ = palette;
            emit changed();
        });
        palettes_.append(choice);
    };
    choose(tr("Side Colours"), nullptr);
    addSection(tr("By Height"));
    // By reference, because the table entry's address is what gets stored and later compared in
    // Show.
    for (const TPalette& palette : Palettes) choose(QString::fromUtf8(palette.Name), &palette);
    addSeparator();
    unlit_ = addAction(tr("Unlit"));
    unlit_->setCheckable(true);
    connect(unlit_, &QAction::toggled, this, &TColourMenu::changed);
    scale_ = addAction(tr("Colour Scale"));
    scale_->setCheckable(true);
    // Checked before connecting, so construction emits nothing.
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
    // These two report on toggled, which setChecked also fires; the palette entries listen to
    // triggered, which it does not.
    const QSignalBlocker quietUnlit(unlit_), quietScale(scale_);
    unlit_->setChecked(options.Unlit);
    scale_->setChecked(!options.HideColorScale);
    // Entry 0 stands for no palette, so entry 2 matches Palettes[1].
    for (qsizetype i = 0; i < palettes_.size(); ++i)
        if ((i == 0 ? nullptr : &Palettes[static_cast<size_t>(i - 1)]) == palette_) palettes_[i]->setChecked(true);
}

// The heights drawn, or two numbers read as --color-range reads them.
void TColourMenu::AskRange()
{
    TRangeDialog dialog(ColourRangeQuestion(), range_, parentWidget());
    if (dialog.exec() != QDialog::Accepted) return;
    const bool same = dialog.Range() == range_;
    range_ = dialog.Range();
    // Without a palette the new range is only kept, for the next Fill to hand over.
    if (!same && palette_) emit changed();
}
