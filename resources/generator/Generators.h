#pragma once
// One function per family of resources; each writes its files into the folder.

#include <QDir>
#include <QPainter>
#include <QRectF>

namespace gen {

void MakeBlockPictures(const QDir& out);
void MakeSounds(const QDir& out);
void MakeIcons(const QDir& assets, const QDir& iconTheme);
void MakeButtonPictures(const QDir& out);
void MakeSleeper(const QDir& out);

// A crown fitted into the box; shared by the big block and the records button.
void DrawCrown(QPainter& p, const QRectF& box);

} // namespace gen
