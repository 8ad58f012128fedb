#pragma once
// The view window's Colour menu: the side colours or a palette to colour the
// surface by height, Unlit, Colour Scale, and Colour Range… (a small dialog
// for the heights at the palette's ends). It holds the choices and writes
// them into drawing options:
//
//   auto* menu = new TColourMenu(window);
//   connect(menu, &TColourMenu::changed, window, [&] { menu->Fill(options); });
//   menu->Fill(options);      // the choices into the options to draw with
//   menu->Show(options);      // the options' choices shown, without `changed`
#include <optional>

#include <QMenu>

#include "plot/draw_options.h"

class QAction;

class TColourMenu : public QMenu {
    Q_OBJECT

public:
    explicit TColourMenu(QWidget* parent);
    void Fill(TDrawOptions& options) const;
    void Show(const TDrawOptions& options);

signals:
    void changed();

private:
    void AskRange();

    const TPalette* palette_ = nullptr;
    std::optional<THeightRange> range_;
    QList<QAction*> palettes_; // side colours, then Palettes in order
    QAction* unlit_;
    QAction* scale_;
};
