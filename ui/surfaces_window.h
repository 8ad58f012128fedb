#pragma once
// The "Surfaces" window: a row per surface of the picture, each a formula
// field, a colour swatch that opens a colour chooser, a box for colour by
// height (when the picture has a palette), a visible check box and a remove
// button, and Add below them. The first row is the control panel's formula
// field (the same text, both ways) in the pass's own side colours, always
// drawn and by height; the rows after it are the further surfaces.
//
//   TSurfacesWindow window(panel.EditRov);
//   connect(&window, &TSurfacesWindow::edited, &panel, &TControl_Panel::Plocha);
//   doc.Surfaces = window.Further();
#include <vector>

#include <QWidget>

#include "scene/surfaces.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class TSurfacesWindow : public QWidget {
    Q_OBJECT

public:
    explicit TSurfacesWindow(QLineEdit* panelFormula, QWidget* parent = nullptr);

    std::vector<TSceneSurface> Further() const { return further_; }
    void SetFurther(const std::vector<TSceneSurface>& further);

    // The widgets of row `row` (0 the panel's formula), for the tests.
    QLineEdit* FormulaField(int row) const;
    QPushButton* Swatch(int row) const;
    QCheckBox* ByHeightBox(int row) const;
    QCheckBox* VisibleBox(int row) const;
    QPushButton* RemoveButton(int row) const;
    QPushButton* AddButton() const { return add_; }

    // Asks for a colour: replaceable, so that a test need not answer a dialog.
    // Returns false when the user cancels.
    std::function<bool(QWidget* parent, TColor& color)> ChooseColor;

signals:
    // A row changed what the picture shows: a formula edited, a colour
    // chosen or given to the palette, a surface shown, hidden, added or removed.
    void edited();

private:
    struct TRow {
        QLineEdit* Formula;
        QPushButton* Swatch;
        QCheckBox* ByHeight;
        QCheckBox* Visible;
        QPushButton* Remove;
    };
    TRow MakeRow(int row);
    void Rebuild();
    static void Paint(QPushButton* swatch, TColor color);

    QLineEdit* panelFormula_;
    std::vector<TSceneSurface> further_;
    QGridLayout* grid_;
    std::vector<TRow> rows_;
    QPushButton* add_;
};
