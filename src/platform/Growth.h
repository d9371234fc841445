#pragma once
// The dialogs are laid out in pixels, for their English texts in a font at
// 96 dots per inch. TGrowth works out how much wider and taller such a window
// must become where the font is set larger (a higher font DPI) or where a
// translation is longer than the English text, and maps each described
// rectangle onto the grown window, so that the layout keeps its proportions
// and nothing is cut off. In English at 96 DPI every rectangle stays exactly
// as described.

#include <QRect>
#include <QSize>
#include <QString>

class QFont;
class QWidget;

class TGrowth {
public:
    // Takes the font DPI from the window's screen.
    explicit TGrowth(const QWidget& window);

    // Makes room for a text shown in place of its English source in a control
    // that is describedWidth pixels wide at 96 DPI. A single line keeps the
    // room the English text left beside it; a word-wrapped text grows in
    // proportion, so that it still needs no more lines than the English.
    void FitText(const QFont& font, int describedWidth, const QString& source, const QString& shown,
                 bool wordWrap = false);

    double X() const { return x; }
    double Y() const { return y; }
    // The font DPI against 96: how much larger every point-sized text is.
    double FontScale() const { return fontScale; }

    QRect Map(const QRect& described) const;
    QSize Map(const QSize& described) const;
    // A pixel size of a font, grown with the font DPI.
    int MapPixelSize(int pixels) const;

private:
    double fontScale = 1.0;
    double widen = 1.0;
    double x = 1.0;
    double y = 1.0;
};
