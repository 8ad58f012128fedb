/*
 * Builds one row of widgets per parameter and keeps no numbers apart from them: the texts of the
 * fields are the state, and they are parsed again whenever a number is needed. A row's slider
 * holds whole positions from 0 up, which Fit derives from the from, to, step and value texts, and
 * Moved turns a position back into a value text. Fit must not set off Moved, so it silences the
 * slider while it adjusts it. Typed changes and added or removed rows leave as edited(), slider
 * moves as slid().
 */
#include "ui/parameters_window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A slider of more positions than this is stepped more coarsely than asked.
constexpr int MaxPositions = 100000;

// The whole trimmed text must be one finite number: "1.5x", "inf", an empty field and an
// overflowing "1e999" all give nullopt. std::from_chars ignores the locale, so the point is the
// decimal sign everywhere, and it takes no leading plus.
std::optional<double> NumberOf(const QLineEdit* field)
{
    const std::string text = field->text().trimmed().toStdString();
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Digits after the point of a number's text (0 for an exponent's).
int Decimals(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf('.');
    // "0.25" has its point at index 1 and 4 characters, so 4 - 1 - 1 = 2 digits; "1.5e-3" counts
    // as 0 because its digits after the point say nothing about its size.
    if (point < 0 || t.contains('e', Qt::CaseInsensitive)) return 0;
    return static_cast<int>(t.size() - point - 1);
}

// With decimals above 0 the text has that many digits, at most 17; with 0 it is the shortest text
// that reads back as the same double, so 0.02 stays "0.02" and is not rounded to "0".
QString Text(double value, int decimals)
{
    char text[64];
    if (decimals > 0) {
        std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 17), value);
        return QString::fromLatin1(text);
    }
    // std::to_chars writes no terminating zero, so the length comes from the end pointer it
    // returns.
    return QString::fromLatin1(text, static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

} // namespace

TParametersWindow::TParametersWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Parameters"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    int column = 0;
    for (const char* heading : {"name", "value", "", "from", "to", "step"})
        grid_->addWidget(new QLabel(tr(heading)), 0, column++);
    layout->addLayout(grid_);
    add_ = new QPushButton(tr("Add"));
    connect(add_, &QPushButton::clicked, this, [this] {
        // The first name of one letter no other row takes.
        for (char c : std::string("abcdefghijlmopquvw")) {
            const std::string name(1, c);
            if (std::none_of(rows_.begin(), rows_.end(),
                             [&](const TRow& r) { return SameParameterName(r.Name->text().toStdString(), name); })) {
                // The value 1 gives the new row the range -1 to 1 in steps of 0.02.
                AddRow({name, "1"});
                break;
            }
        }
        emit edited();
    });
    layout->addWidget(add_, 0, Qt::AlignLeft);
    layout->addStretch();
}

std::vector<TParameterText> TParametersWindow::Parameters() const
{
    std::vector<TParameterText> parameters;
    for (const TRow& r : rows_) parameters.push_back({r.Name->text().toStdString(), r.Value->text().toStdString()});
    return parameters;
}

// Replaces all rows without emitting edited(): RemoveRow and AddRow leave that to the button
// handlers that call them.
void TParametersWindow::SetParameters(const std::vector<TParameterText>& parameters)
{
    while (!rows_.empty()) RemoveRow(rows_.back().Remove);
    for (const TParameterText& p : parameters) AddRow(p);
}

void TParametersWindow::AddRow(const TParameterText& parameter)
{
    TRow row{new QLineEdit(QString::fromStdString(parameter.Name)), new QLineEdit(QString::fromStdString(parameter.Value)),
             new QSlider(Qt::Horizontal), new QLineEdit, new QLineEdit, new QLineEdit, new QPushButton(tr("Remove"))};
    // A range about zero that holds the value: -R .. R with R the first of
    // 1, 2, 5, 10, 20, ... that reaches it, in 100 steps, so that the ends,
    // the step and the values between are short decimals.
    const double value = std::abs(NumberOf(row.Value).value_or(0));
    // The factors 2, 2.5, 2 repeat, giving 1, 2, 5, 10, 20, 50. A value of 7 stops at 10: from
    // -10, to 10, step 10 / 50 = 0.2, so 100 steps. The bound of 900 rounds, three to a power of
    // ten, ends the search at 1e300, before a double overflows.
    double reach = 1;
    for (int k = 0; reach < value && k < 3 * 300; ++k) reach *= k % 3 == 1 ? 2.5 : 2;
    row.From->setText(Text(-reach, 0));
    row.To->setText(Text(reach, 0));
    row.Step->setText(Text(reach / 50, 0));
    row.Slider->setMinimumWidth(200);
    row.Slider->setSingleStep(1);
    row.Slider->setPageStep(10);
    const int line = nextLine_++;
    int column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{row.Name, row.Value, row.Slider, row.From, row.To, row.Step, row.Remove})
        grid_->addWidget(w, line, column++);
    for (QLineEdit* f : {row.From, row.To, row.Step}) f->setMaximumWidth(80);
    row.Name->setMaximumWidth(80);
    row.Value->setMaximumWidth(110);
    rows_.push_back(row);
    Fit(row);

    // The handlers capture the row by value. It is only a set of pointers, so the copy stays
    // usable when rows_ grows or another row is erased, where a reference into the vector would
    // not.
    for (QLineEdit* f : {row.Name, row.Value})
        connect(f, &QLineEdit::editingFinished, this, [this, f, row] {
            // editingFinished also comes when the focus leaves an untouched field. Only typing
            // sets the modified flag, and clearing it here keeps Enter followed by leaving the
            // field from drawing twice.
            if (!f->isModified()) return;
            f->setModified(false);
            if (f == row.Value) Fit(row);
            emit edited();
        });
    // A new range or step changes no parameter, so only the slider is fitted again and edited() is
    // not emitted.
    for (QLineEdit* f : {row.From, row.To, row.Step})
        connect(f, &QLineEdit::editingFinished, this, [this, row] { Fit(row); });
    connect(row.Slider, &QSlider::sliderPressed, this, &TParametersWindow::slideStarted);
    connect(row.Slider, &QSlider::sliderReleased, this, &TParametersWindow::slideEnded);
    connect(row.Slider, &QSlider::valueChanged, this, [this, row](int position) { Moved(row, position); });
    connect(row.Remove, &QPushButton::clicked, this, [this, remove = row.Remove] {
        RemoveRow(remove);
        emit edited();
    });
}

void TParametersWindow::RemoveRow(QPushButton* remove)
{
    // Rows are found by their Remove button, since an index would shift as earlier rows go.
    const auto r = std::find_if(rows_.begin(), rows_.end(), [&](const TRow& row) { return row.Remove == remove; });
    if (r == rows_.end()) return;
    // deleteLater and not delete: this runs inside the clicked signal of the very button being
    // removed.
    for (QWidget* w : std::initializer_list<QWidget*>{r->Name, r->Value, r->Slider, r->From, r->To, r->Step, r->Remove})
        w->deleteLater();
    rows_.erase(r);
}

void TParametersWindow::Fit(const TRow& row)
{
    const std::optional<double> from = NumberOf(row.From), to = NumberOf(row.To), step = NumberOf(row.Step);
    // setRange and setValue would otherwise emit valueChanged, and Moved would overwrite the typed
    // value with the nearest step: 0.333 in -1 to 1 by 0.02 lands on position 67 and would become
    // 0.34.
    const QSignalBlocker blocker(row.Slider);
    if (!from || !to || !step || !(*step > 0) || !(*from < *to)) {
        row.Slider->setEnabled(false);
        return;
    }
    row.Slider->setEnabled(true);
    // Rounded up so that a last, shorter step reaches the end: 0 to 1 by 0.3 is 3.33 steps, hence
    // positions 0 to 4.
    row.Slider->setRange(0, static_cast<int>(std::min<double>(MaxPositions, std::ceil((*to - *from) / *step))));
    // A value outside the range puts the handle at the nearer end while its text stays as typed;
    // an unreadable one does not set the handle.
    const std::optional<double> value = NumberOf(row.Value);
    if (value)
        row.Slider->setValue(static_cast<int>(
            std::clamp(std::lround((*value - *from) / *step), 0L, static_cast<long>(row.Slider->maximum()))));
}

void TParametersWindow::Moved(const TRow& row, int position)
{
    const std::optional<double> from = NumberOf(row.From), to = NumberOf(row.To), step = NumberOf(row.Step);
    if (!from || !to || !step) return;
    // The last position is the range's end, wherever the steps reach; a range
    // of more steps than the slider holds is stepped evenly more coarsely.
    const int last = row.Slider->maximum();
    // For example 0 to 1000 by 0.001 asks for 1000000 steps; the slider holds 100000, so position
    // 50000 gives 500.
    const bool coarser = std::ceil((*to - *from) / *step) > MaxPositions;
    const double value = position >= last ? *to
                         : coarser        ? *from + (*to - *from) * (position / static_cast<double>(last))
                                          : *from + position * *step;
    // As many digits as the most precise of the three fields hides binary rounding: position 67 of
    // -1 to 1 by 0.02 is written "0.34". setText does not emit editingFinished, so a slide does
    // not also raise edited().
    row.Value->setText(Text(value, std::max({Decimals(row.From->text()), Decimals(row.Step->text()),
                                             Decimals(row.To->text())})));
    emit slid();
}
