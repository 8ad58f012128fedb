/*
 * Edits the list of further surfaces through a grid of widgets, with the control panel's formula
 * mirrored in the first row. Each handler writes its change into further_ and then emits edited,
 * so a listener that calls Further reads the new state. Adding, removing or setting surfaces
 * throws the rows away and builds them again from further_, because a row's handlers hold the
 * index of their surface. The panel's formula itself is never stored here: it lives in the panel's
 * field.
 */
#include "ui/surfaces_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A new row's formula: the level plane through the origin, drawn at once.
constexpr const char* NewFormula = "0";

} // namespace

TSurfacesWindow::TSurfacesWindow(QLineEdit* panelFormula, QWidget* parent)
    : QWidget(parent, Qt::Window), panelFormula_(panelFormula)
{
    setWindowTitle(tr("Surfaces"));
    // The default chooser. A cancelled dialog returns an invalid colour, and then the caller's
    // colour is left as it was.
    ChooseColor = [](QWidget* owner, TColor& color) {
        const QColor chosen = QColorDialog::getColor(QColor(color.R, color.G, color.B), owner, tr("Surface Colour"));
        if (!chosen.isValid()) return false;
        color = {static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                 static_cast<uint8_t>(chosen.blue())};
        return true;
    };
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    grid_->addWidget(new QLabel(tr("f(x,y)=")), 0, 1);
    grid_->addWidget(new QLabel(tr("Colour")), 0, 2);
    grid_->addWidget(new QLabel(tr("By Height")), 0, 3);
    grid_->addWidget(new QLabel(tr("Visible")), 0, 4);
    grid_->setColumnStretch(1, 1);
    layout->addLayout(grid_);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(tr("Add"));
    buttons->addWidget(add_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!RoomForAnother(further_.size())) return;
        // The size is read before the new surface is in the list, so the first one added gets
        // SurfaceColor(1), the second SurfaceColor(2).
        further_.push_back({NewFormula, SurfaceColor(static_cast<int>(further_.size()) + 1), true});
        Rebuild();
        emit edited();
    });
    Rebuild();
    resize(420, sizeHint().height());
}

// Replaces the list without emitting edited, as the change comes from the caller and not from the
// user. Surfaces beyond MaxFurther are dropped from the end.
void TSurfacesWindow::SetFurther(const std::vector<TSceneSurface>& further)
{
    further_ = further;
    if (further_.size() > MaxFurther) further_.resize(MaxFurther);
    Rebuild();
}

void TSurfacesWindow::Paint(QPushButton* swatch, TColor color)
{
    swatch->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3)").arg(color.R).arg(color.G).arg(color.B));
}

// Builds the widgets of one row and connects them. Row 0 is the panel's formula and row n is
// further_[n - 1]; in the grid each stands one line lower, below the headings. The values are set
// before the signals are connected, so filling a row does not count as an edit.
TSurfacesWindow::TRow TSurfacesWindow::MakeRow(int row)
{
    TRow r{new QLineEdit, new QPushButton, new QCheckBox, new QCheckBox, new QPushButton(tr("Remove"))};
    r.Swatch->setFixedWidth(48);
    r.Swatch->setToolTip(tr("Choose the colour of the surface's upper side"));
    r.ByHeight->setToolTip(tr("Colour the surface by height when a palette is chosen (the view window's Colour menu)"));
    grid_->addWidget(new QLabel(QString::number(row + 1)), row + 1, 0);
    grid_->addWidget(r.Formula, row + 1, 1);
    grid_->addWidget(r.Swatch, row + 1, 2);
    grid_->addWidget(r.ByHeight, row + 1, 3);
    grid_->addWidget(r.Visible, row + 1, 4);
    grid_->addWidget(r.Remove, row + 1, 5);
    if (row == 0) {
        // The panel's formula field, mirrored both ways; always drawn.
        r.Formula->setText(panelFormula_->text());
        // While the user types here, the panel's field sends the same text back. Setting it again
        // would clear the modified flag that editingFinished needs below, and move the cursor to
        // the end. The field is the connection's context, so the connection ends when the row is
        // deleted.
        connect(panelFormula_, &QLineEdit::textChanged, r.Formula, [field = r.Formula](const QString& text) {
            if (field->text() != text) field->setText(text);
        });
        connect(r.Formula, &QLineEdit::textEdited, panelFormula_, &QLineEdit::setText);
        connect(r.Formula, &QLineEdit::editingFinished, this, [this, field = r.Formula] {
            // editingFinished also comes when the field merely loses the focus; the modified flag
            // tells whether the user typed anything.
            if (field->isModified()) {
                field->setModified(false);
                emit edited();
            }
        });
        Paint(r.Swatch, FrontColor);
        r.Swatch->setEnabled(false);
        r.ByHeight->setChecked(true);
        r.ByHeight->setEnabled(false);
        r.Visible->setChecked(true);
        r.Visible->setEnabled(false);
        r.Remove->setEnabled(false);
        return r;
    }
    const size_t k = static_cast<size_t>(row - 1);
    const TSceneSurface& s = further_[k];
    r.Formula->setText(QString::fromStdString(s.Formula));
    Paint(r.Swatch, s.Color);
    r.ByHeight->setChecked(s.ByHeight);
    r.Visible->setChecked(s.Visible);
    connect(r.Formula, &QLineEdit::editingFinished, this, [this, k, field = r.Formula] {
        if (!field->isModified()) return;
        field->setModified(false);
        further_[k].Formula = field->text().toStdString();
        emit edited();
    });
    connect(r.Swatch, &QPushButton::clicked, this, [this, k, swatch = r.Swatch] {
        TColor color = further_[k].Color;
        // The chooser works on a copy, so neither a cancelled dialog nor the same colour chosen
        // again counts as an edit.
        if (!ChooseColor(this, color) || color == further_[k].Color) return;
        further_[k].Color = color;
        Paint(swatch, color);
        emit edited();
    });
    connect(r.ByHeight, &QCheckBox::toggled, this, [this, k](bool on) {
        further_[k].ByHeight = on;
        emit edited();
    });
    connect(r.Visible, &QCheckBox::toggled, this, [this, k](bool on) {
        further_[k].Visible = on;
        emit edited();
    });
    connect(r.Remove, &QPushButton::clicked, this, [this, k] {
        further_.erase(further_.begin() + static_cast<std::ptrdiff_t>(k));
        // The window's own widgets go once this handler has returned.
        QMetaObject::invokeMethod(this, [this] { Rebuild(); }, Qt::QueuedConnection);
        emit edited();
    });
    return r;
}

void TSurfacesWindow::Rebuild()
{
    for (const TRow& r : rows_) {
        for (QWidget* w : {static_cast<QWidget*>(r.Formula), static_cast<QWidget*>(r.Swatch),
                           static_cast<QWidget*>(r.ByHeight), static_cast<QWidget*>(r.Visible),
                           static_cast<QWidget*>(r.Remove)}) {
            // Disconnected at once, since the widget lives on until the event loop deletes it, and
            // a late signal, such as editingFinished on losing the focus, would use an index that
            // may no longer fit.
            w->disconnect();
            w->deleteLater();
        }
    }
    // The row numbers' labels, column 0 below the heading.
    for (int i = grid_->count() - 1; i >= 0; --i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid_->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (row > 0 && column == 0) {
            // The loop runs from the end, so taking an item does not shift those still to be
            // visited. takeAt hands over the layout item but not the label in it, so both are
            // deleted.
            QLayoutItem* item = grid_->takeAt(i);
            item->widget()->deleteLater();
            delete item;
        }
    }
    rows_.clear();
    for (int row = 0; row < static_cast<int>(further_.size()) + 1; ++row) rows_.push_back(MakeRow(row));
    // The same test as in the Add handler, so the button is grey once the list is full.
    add_->setEnabled(RoomForAnother(further_.size()));
}

// These throw std::out_of_range for a row that does not exist, a negative one included, as the
// cast makes it huge. The pointers are good only until the next Rebuild.
QLineEdit* TSurfacesWindow::FormulaField(int row) const { return rows_.at(static_cast<size_t>(row)).Formula; }
QPushButton* TSurfacesWindow::Swatch(int row) const { return rows_.at(static_cast<size_t>(row)).Swatch; }
QCheckBox* TSurfacesWindow::ByHeightBox(int row) const { return rows_.at(static_cast<size_t>(row)).ByHeight; }
QCheckBox* TSurfacesWindow::VisibleBox(int row) const { return rows_.at(static_cast<size_t>(row)).Visible; }
QPushButton* TSurfacesWindow::RemoveButton(int row) const { return rows_.at(static_cast<size_t>(row)).Remove; }
