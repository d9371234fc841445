#pragma once
// Where a window goes on the screen's work area (the screen less the
// desktop's panels).

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of a window whose outer size (frame included) is
// outerSize: centred on workArea where it fits; where it does not, against
// the work area's left or top edge, so that the title bar and the controls
// below it stay within reach and only the far side is cut off.
QPoint PlaceOnWorkArea(const QRect& workArea, const QSize& outerSize);
