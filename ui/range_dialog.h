#pragma once
// The view window's "from, to" dialogs: whether a range of heights is given,
// and its two ends, read and written as the command line's option for it
// reads and writes them, so that the dialog takes what the command line takes.
// Height Range… and Colour Range… are two questions to the one dialog:
//
//   TRangeDialog dialog(HeightRangeQuestion(), current, parent);  // current: std::optional<THeightRange>
//   if (dialog.exec() == QDialog::Accepted) range = dialog.Range();
#include <optional>

#include <QDialog>
#include <QString>

#include "document/document.h"

class QGroupBox;
class QLabel;
class QLineEdit;

// What one use of the dialog asks.
struct TRangeQuestion {
    QString Title;
    QString Given; // the box's title: checked, the two ends are given
    const char* Option; // the command line's option that reads and writes "FROM,TO"
    std::optional<THeightRange> TDrawOptions::*Range; // where that option keeps its range
    std::optional<THeightRange> Suggested; // the fields' texts while no range is given
};

// The surfaces cut to a range of heights (--z-range).
TRangeQuestion HeightRangeQuestion();
// The palette's ends at two heights instead of those drawn (--color-range).
TRangeQuestion ColourRangeQuestion();

class TRangeDialog : public QDialog {
    Q_OBJECT

public:
    TRangeDialog(const TRangeQuestion& question, std::optional<THeightRange> current, QWidget* parent = nullptr);

    // What was accepted: a range, or none when the box is unchecked.
    std::optional<THeightRange> Range() const { return range_; }

    QGroupBox* GivenBox() const { return given_; }
    QLineEdit* FromField() const { return from_; }
    QLineEdit* ToField() const { return to_; }
    // Why the texts were refused; empty while they have not been.
    QString Problem() const;

    void accept() override;

private:
    TRangeQuestion question_;
    QGroupBox* given_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* problem_;
    std::optional<THeightRange> range_;
};
