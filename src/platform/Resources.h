#pragma once
// The program's own resources (pictures and sounds), found by name without
// regard to case. They are compiled into the program under ":/morvask/",
// one file per resource, named after the resource ("PIC11_1.bmp", "WAV_00.wav").

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string_view>

class TBitmap;

namespace TResources {

// The raw bytes of the resource, or nothing when no resource has that name.
std::optional<QByteArray> Load(std::string_view name);

// Loads a picture resource into the bitmap; false (and the bitmap unchanged)
// when there is no such picture.
bool LoadBitmap(std::string_view name, TBitmap& bitmap);

// The picture resource as an image; a null image when there is none.
QImage LoadImage(std::string_view name);

} // namespace TResources
