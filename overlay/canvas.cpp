/*
 * Draws text straight at its baseline's origin, or turned about it within a save and restore that
 * keeps later drawing unturned.
 */
#include "overlay/canvas.h"

void TCairoCanvas::Text(const std::string& text, double x, double y, double turn)
{
    if (turn == 0) {
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, text.c_str());
        return;
    }
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_rotate(cr_, turn);
    cairo_move_to(cr_, 0, 0);
    cairo_show_text(cr_, text.c_str());
    cairo_restore(cr_);
}
