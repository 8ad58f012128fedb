#pragma once
// Writes an animation into a file by its name (WriteAnimation) while the
// windows wait, as a long pass does: a progress dialog over parent after
// `delay`, whose Cancel leaves no file. What goes wrong goes to the error box.
#include <chrono>

#include <QString>

#include "animation/animation.h"

class QWidget;

void SaveAnimation(QWidget* parent, const TDocument& doc, const TAnimation& animation, const QString& path,
                   std::chrono::milliseconds delay);
