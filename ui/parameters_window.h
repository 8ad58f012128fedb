#pragma once
// The "Parameters" window: a row per parameter of the formulas, each its
// name, its value, a slider over a range (from, to, step) and Remove, and Add
// below them. Typing a name or a value (Enter, or leaving the field), adding
// or removing draws as Start does; moving a slider writes its value into the
// value field and asks for a redraw as turning does (the arrows step once,
// Page Up and Page Down ten times).
//
//   TParametersWindow window;
//   connect(&window, &TParametersWindow::edited, &panel, &TControl_Panel::Plocha);
//   doc.Options.Parameters = window.Parameters();
#include <vector>

#include <QWidget>

#include "plot/parameters.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QSlider;

class TParametersWindow : public QWidget {
    Q_OBJECT

public:
    explicit TParametersWindow(QWidget* parent = nullptr);

    // The rows' names and values, as typed.
    std::vector<TParameterText> Parameters() const;
    // Rows for parameters, each slider over a range around its value.
    void SetParameters(const std::vector<TParameterText>& parameters);

    // The widgets of row `row`, for the tests.
    QLineEdit* NameField(int row) const { return rows_.at(static_cast<size_t>(row)).Name; }
    QLineEdit* ValueField(int row) const { return rows_.at(static_cast<size_t>(row)).Value; }
    QLineEdit* FromField(int row) const { return rows_.at(static_cast<size_t>(row)).From; }
    QLineEdit* ToField(int row) const { return rows_.at(static_cast<size_t>(row)).To; }
    QLineEdit* StepField(int row) const { return rows_.at(static_cast<size_t>(row)).Step; }
    QSlider* Slider(int row) const { return rows_.at(static_cast<size_t>(row)).Slider; }
    QPushButton* AddButton() const { return add_; }

signals:
    // A name or a value typed, a row added or removed: draw as Start does.
    void edited();
    // The mouse took a slider, moved one (or a key did), let go of it.
    void slideStarted();
    void slid();
    void slideEnded();

private:
    struct TRow {
        QLineEdit* Name;
        QLineEdit* Value;
        QSlider* Slider;
        QLineEdit* From;
        QLineEdit* To;
        QLineEdit* Step;
        QPushButton* Remove;
    };
    void AddRow(const TParameterText& parameter);
    void RemoveRow(QPushButton* remove);
    // The slider's positions over the row's range, its handle at the value.
    void Fit(const TRow& row);
    void Moved(const TRow& row, int position);

    QGridLayout* grid_;
    std::vector<TRow> rows_;
    QPushButton* add_;
    int nextLine_ = 1; // grid lines are never reused: a removed row's stay empty
};
