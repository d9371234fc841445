#pragma once
// Finds text that a window cuts off: a label, button, check box, radio button
// or group box title whose text needs more room than the control gives it,
// and any control that sticks out of the one that holds it. The room is the
// one the style draws the text in, the need is what the font measures, so a
// window that only looks right for one font size or one language shows here.
// Meant for every window of the game: show it first, so that its layouts
// have placed their controls.

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

struct TClippedText {
    QString where; // class and object name of the control
    QString text;
    QSize needed;
    QSize room;
};

// Every clipped text among the window's visible controls.
std::vector<TClippedText> FindClippedText(const QWidget& window);

// For a line of text a control paints itself: clipped when the ink of its
// letters is larger than the room. The ink, not the font's line height: a
// painted title may use the room down to the last pixel.
std::vector<TClippedText> CheckPaintedText(const QString& where, const QFont& font, const QString& text,
                                           const QRect& room);

// One line per clipped text, for a test's failure message.
QString Describe(const std::vector<TClippedText>& clipped);

// The texts of the window's visible labels, buttons and group box titles,
// and its own title: what a translation must have reached.
QStringList VisibleTexts(const QWidget& window);
