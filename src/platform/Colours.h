#pragma once
// Text colours that stay readable on the windows' fixed backgrounds whatever
// style and palette the desktop brings (a dark scheme gives light text).

#include <QColor>

class QWidget;

// The contrast ratio of two colours, 1 (none) to 21 (black on white), from
// their relative luminance as the web's accessibility guidelines define it.
double ContrastRatio(const QColor& first, const QColor& second);

// The contrast that normal-sized text needs on its background.
inline constexpr double ReadableContrast = 4.5;

// text when it reads on background; otherwise the same hue made lighter or
// darker, whichever direction reads, until it does.
QColor ReadableOn(const QColor& text, const QColor& background);

// Gives widget (and the children that do not choose their own) a fixed
// background and a window text colour that reads on it. Button, list and
// edit colours are left to the style.
void SetFixedColours(QWidget& widget, const QColor& background, const QColor& text = Qt::black);
