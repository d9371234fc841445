#include "platform/Resources.h"

#include "platform/Canvas.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QString>

namespace {

// Upper-cased resource name -> resource path, built once from what the
// program holds (Qt's own resource paths are case-sensitive).
const QHash<QString, QString>& NameTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        QDirIterator it(":/morvask", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            names.insert(QFileInfo(path).completeBaseName().toUpper(), path);
        }
        return names;
    }();
    return table;
}

std::optional<QString> PathOf(std::string_view name)
{
    const QString key = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).toUpper();
    const auto it = NameTable().constFind(key);
    if (it == NameTable().constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace

namespace TResources {

std::optional<QByteArray> Load(std::string_view name)
{
    const auto path = PathOf(name);
    if (!path) {
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QImage LoadImage(std::string_view name)
{
    const auto path = PathOf(name);
    if (!path) {
        return {};
    }
    // Read as what its name says it is: left to guess, the reader would load
    // and ask every image plugin first, none of which reads these pictures.
    QImageReader reader(*path, QFileInfo(*path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

bool LoadBitmap(std::string_view name, TBitmap& bitmap)
{
    const QImage picture = LoadImage(name);
    if (picture.isNull()) {
        return false;
    }
    bitmap.Assign(picture);
    return true;
}

} // namespace TResources
