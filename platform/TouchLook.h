#pragma once
// The look of the touch screens: a touch form paints itself dim grey when it
// is shown or activated, and its edit fields (line and text edits, spin and
// date boxes, editable combo boxes) turn sky blue while they hold the focus,
// returning to their own colour when they lose it.
#include <QColor>

class QWidget;

namespace brindle::platform::touch {

inline const QColor kFormColour(105, 105, 105);     // dim grey
inline const QColor kFocusColour(166, 202, 240);    // sky blue

// Gives the form the whole touch look.
void install(QWidget& form);
// Only the dim grey background.
void paintDimGrey(QWidget& form);
// Only the sky-blue focus of the edit fields inside form (also those added
// later).  Needs the QApplication to exist.
void highlightFocusedEdits(QWidget& form);

} // namespace brindle::platform::touch
