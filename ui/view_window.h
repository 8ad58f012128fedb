#pragma once
// The view window: shows the picture of the plot state it holds, unscaled
// from the top left corner of its client area, and reports what the mouse
// does over it. The next picture takes the client area's size: a resize is
// reported once the window has kept its new size for a moment. The plot state lives here for the whole run. With no button
// pressed, a tooltip beside the cursor reads the surface under it.
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "base/plot_state.h"
#include "document/document.h"
#include "ui/surface_readout.h"

class QAction;
class TColourMenu;

class TDraw3DWindow : public QWidget {
    Q_OBJECT

public:
    explicit TDraw3DWindow(QWidget* parent = nullptr);

    TDraw3D& Plot() { return plot_; }
    const TDraw3D& Plot() const { return plot_; }
    // The plot state's pixels as an image, without a copy: valid until the
    // plot state changes.
    QImage Picture() const;
    // The plot state a pass starts from: this one, its image sized to the
    // client area (a pass draws into a copy of it).
    TDraw3D PassPlot() const;
    // Takes over the plot state that a pass has drawn into, what the pass
    // recorded about its cells and the document it drew, and repaints.
    void ShowDrawn(TDraw3D&& drawn, TSurfaceReadout readout = {}, std::optional<TDocument> doc = std::nullopt);
    // The tooltip's text at a pixel of the client area; empty over the background.
    QString ReadoutAt(QPoint pixel);

    // How the next pictures are drawn: the model of the context menu's
    // options, which every entry edits (then optionsChanged) and shows.
    const TDrawOptions& Options() const { return options_; }
    // Takes options for the next pictures and shows them, without drawing.
    void SetOptions(const TDrawOptions& options);
    // The base a 3D file's solid closes down to (TDocument::Solid); the
    // context menu's "3D Solid Base…" asks for it, checked while one is set.
    std::optional<double> Solid() const { return solid_; }
    void SetSolid(std::optional<double> base);

    // The context menu's "Axes": the axes box over the next pictures.
    QAction* AxesAction() const { return axes_; }
    // The context menu's "Smooth Edges": 1 (off), or K for pictures drawn at
    // K x K the size and averaged down; as the menu's choice would.
    void SetSmooth(int k);
    // The context menu's "Colour": the side colours or colour by height.
    TColourMenu* Colours() const { return colours_; }
    // The context menu's "Leave holes where undefined": holes in the next pictures.
    QAction* HolesAction() const { return holes_; }
    QAction* ClipBorderAction() const { return clipBorder_; }
    QAction* ProportionAction() const { return proportion_; }
    // The context menu's "Projection": Perspective, or Parallel with the eye at
    // infinity; as the menu's choice would.
    void SetParallel(bool parallel);
    QAction* ParallelAction() const { return parallel_; }
    // The context menu's "Height Range…": asks for the range; checked while one is set.
    QAction* HeightRangeAction() const { return heightRange_; }
    // The context menu's "Lines…": asks for level and mesh lines; checked while any are drawn.
    QAction* LinesAction() const { return lines_; }
    // The context menu's "Titles…": asks for the axes', the colour scale's and the picture's titles.
    QAction* TitlesAction() const { return titles_; }
    // The context menu's "Surfaces…": asks for the Surfaces window.
    QAction* SurfacesAction() const { return surfaces_; }
    // The context menu's "Parameters…" (Ctrl+P): asks for the Parameters window.
    QAction* ParametersAction() const { return parameters_; }
    // The context menu's "Animate…" (Ctrl+M): asks for the Animate window.
    QAction* AnimateAction() const { return animate_; }

    // The context menu's "Fit to window" (key F).
    QAction* FitAction() const { return fit_; }
    // A note over the picture, not in it: the surface is out of sight.
    void SetOutside(bool outside);
    bool Outside() const { return outside_; }
    // Notes over the picture too: what its settings draw unlike they seem to ask.
    void SetWarnings(const QStringList& warnings);
    const QStringList& Warnings() const { return warnings_; }

    void SetCaption(const QString& caption);
    // A short text after the caption (what went wrong while turning).
    void SetNote(const QString& note);
    const QString& Note() const { return note_; }

    // Asks for a file name and saves the picture there (SavePicture).
    void SavePictureAs();
    // Writes the picture as PNG, replacing the file only once the new one is
    // complete; an error goes to the error box. Returns its text or "". The
    // file keeps the settings that drew the picture (none before the first).
    // A name ending in .svg or .pdf asks the panel to draw the picture as
    // shapes instead, one ending in .stl, .obj or .glb its surfaces as
    // triangles in space (vectorSaveRequested).
    QString SavePicture(const QString& path);
    void CopyPicture() const;

signals:
    void closed();
    // light: Shift was held as the button went down, so the drag turns the light.
    void dragStarted(bool light);
    // Offset of the mouse from where the left button went down: x to the
    // right, y downwards.
    void dragged(QPoint offset);
    void dragEnded();
    // Whole notches of the wheel with Ctrl held; positive when turned away
    // from the user.
    void wheelTurned(int notches);
    // Whole notches of the wheel alone, with the cursor at `at`.
    void zoomed(int notches, QPointF at);
    // The middle button pans: where it went down, then the offset from there.
    void panStarted();
    void panned(QPoint offset);
    void panEnded();
    void fitRequested();
    void doubleClicked();
    // An entry of the context menu changed Options().
    void optionsChanged();
    // Save Picture As chose an SVG or PDF file: the picture is drawn again as shapes.
    void vectorSaveRequested(const QString& path);
    // A PNG was saved with the settings that drew it, so it opens again.
    void pictureSaved(const QString& path);
    // The client area has kept a new size for ResizeRestMs.
    void resizeSettled();
    void surfacesRequested();
    void parametersRequested();
    void animateRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowReadout(QPoint pixel);
    void AskHeightRange();
    // The menu's checks as options_ has them.
    void ShowOptions();
    void AskSolidBase();
    // A menu item that asks for the options `names` in a dialog of that title.
    QAction* OptionsAction(const QString& text, const QString& title, std::vector<const char*> names);
    // options_ takes a changed value; optionsChanged when it differs.
    void Change(const TDrawOptions& options);

    TDraw3D plot_{};
    TDrawOptions options_;
    QAction* axes_;
    QList<QAction*> smoothChoices_; // off, 2 x 2, 3 x 3, 4 x 4
    TColourMenu* colours_;
    QAction* holes_;
    QAction* clipBorder_;
    QAction* proportion_;
    QAction* perspective_;
    QAction* parallel_;
    QAction* heightRange_;
    QAction* solidBase_;
    QAction* transparent_;
    std::optional<double> solid_;
    QAction* lines_;
    QAction* titles_;
    QAction* fit_;
    bool outside_ = false;
    QStringList warnings_;
    std::optional<QPoint> panFrom_;
    QAction* surfaces_;
    QAction* parameters_;
    QAction* animate_;
    TSurfaceReadout readout_;
    std::optional<TDocument> drawn_; // what drew the picture shown
    QString caption_;
    QString note_;
    std::optional<QPoint> dragFrom_;
    int wheelEighths_ = 0; // eighths of a degree not yet a whole notch
    bool wheelCtrl_ = false; // the eighths above came with Ctrl
    QTimer resizeRest_;    // runs from each change of size until the size rests
    QString saveFolder_;   // where the last picture was saved
};
