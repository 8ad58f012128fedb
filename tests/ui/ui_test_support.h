#pragma once
// What the window tests share: boxes collected instead of shown, and the
// picture the core draws for a set of field texts.
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QString>

#include "document/render.h"
#include "plot/render_pass.h"
#include "raster/draw.h"
#include "ui/control_panel.h"
#include "ui/error_report.h"

struct TBox {
    TBoxKind Kind;
    QString Text;
    QString Hint;
};

// Collects every box for as long as it lives.
class TCapturedBoxes {
public:
    TCapturedBoxes()
    {
        SetShowBox([this](QWidget*, TBoxKind kind, const QString& text, const QString& hint) {
            Boxes.push_back({kind, text, hint});
        });
    }
    ~TCapturedBoxes() { SetShowBox({}); }
    TCapturedBoxes(const TCapturedBoxes&) = delete;
    TCapturedBoxes& operator=(const TCapturedBoxes&) = delete;

    std::vector<TBox> Boxes;
};

// The picture a pass draws with these texts into a new 500 x 500 image.
inline TImage CorePicture(const TFieldTexts& texts)
{
    TDraw3D plot{};
    SetupImage(plot, 500, 500);
    const TPassOutcome outcome = Plocha(plot, texts, {});
    if (outcome.End != TPassEnd::Drawn) return {};
    return plot.Image;
}

// What the command line draws for a document: the picture the window shows for it.
inline TImage DocumentPicture(const TDocument& doc)
{
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    if (RenderDocument(plot, doc, {}).End != TPassEnd::Drawn) return {};
    return plot.Image;
}

// The passes that follow the mouse as on a machine that draws a cell in 0.1 µs
// however busy it is: a grid of up to 577 x 577 cells is drawn whole while
// the mouse turns the view, and larger ones at that size.
inline void SteadyPassTimes(TControl_Panel& panel) { panel.PassTimes.Hold(1e-7); }

inline bool SamePixels(const TImage& a, const TImage& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.BytesPerLine == b.BytesPerLine && a.Bits == b.Bits;
}

// What the view window shows on screen, in a format that compares pixel by pixel.
inline QImage OnScreen(QWidget& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB888); }

inline QImage AsRgb(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB888); }

inline void SetText(TControl_Panel& panel, TField field, const char* text)
{
    panel.Field(field)->setText(QString::fromUtf8(text));
}
