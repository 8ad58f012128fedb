#pragma once
// The view window's Colour menu: the side colours or a palette to colour the
// surface by height, Unlit, Colour Scale, and Colour Range… (a small dialog
// for the heights at the palette's ends). It holds the choices and writes
// them into a document:
//
//   auto* menu = new TColourMenu(window);
//   connect(menu, &TColourMenu::changed, panel, &TControl_Panel::Plocha);
//   menu->Fill(doc);          // the choices into the document to draw
//   menu->Show(opened);       // a document's choices shown, without `changed`
#include <optional>

#include <QMenu>

#include "document/document.h"

class QAction;

class TColourMenu : public QMenu {
    Q_OBJECT

public:
    explicit TColourMenu(QWidget* parent);
    void Fill(TDocument& doc) const;
    void Show(const TDocument& doc);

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
