#pragma once
// The view window's "Height Range…": whether the surfaces are cut to a range
// of heights, and its two ends, read as --z-range reads them.
//
//   THeightRangeDialog dialog(current, parent);  // current: std::optional<THeightRange>
//   if (dialog.exec() == QDialog::Accepted) range = dialog.Range();
#include <optional>

#include <QDialog>

#include "plot/palette.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class THeightRangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit THeightRangeDialog(std::optional<THeightRange> current, QWidget* parent = nullptr);

    // What was accepted: a range, or none when the box is unchecked.
    std::optional<THeightRange> Range() const { return range_; }

    QGroupBox* CutBox() const { return cut_; }
    QLineEdit* FromField() const { return from_; }
    QLineEdit* ToField() const { return to_; }
    // Why the texts were refused; empty while they have not been.
    QString Problem() const;

    void accept() override;

private:
    QGroupBox* cut_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* problem_;
    std::optional<THeightRange> range_;
};
