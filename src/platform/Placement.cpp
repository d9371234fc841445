/*
 * Halves the room left over on each axis, clamped at 0: a 300-wide window in an 800-wide area is
 * offset by 250.
 */
#include "platform/Placement.h"

#include <algorithm>

QPoint PlaceOnWorkArea(const QRect& workArea, const QSize& outerSize)
{
    return {workArea.x() + std::max(0, (workArea.width() - outerSize.width()) / 2),
            workArea.y() + std::max(0, (workArea.height() - outerSize.height()) / 2)};
}
