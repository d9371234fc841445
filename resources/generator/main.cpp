// Writes every picture, sound and icon the game uses.
//
//   morvask_resgen <assets folder> [<icon theme folder>] [--preview <png>]
//
// The icon theme folder defaults to ../icons next to the assets folder. The
// preview is a contact sheet of the pictures, three times enlarged, for
// checking them by eye.

#include "Common.h"
#include "Generators.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Draws a contact sheet of every .bmp in the assets folder in name order, followed by the theme
// icons at 16, 32, 48 and 256 pixels. Each picture is drawn three times its size, in rows 1400
// pixels wide with 10-pixel gaps.
void WritePreview(const QDir& assets, const QDir& icons, const QString& path)
{
    const int scale = 3;
    const int width = 1400;
    QList<QImage> pictures;
    QStringList names = assets.entryList({"*.bmp"}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        pictures.append(QImage(assets.filePath(name)));
    }
    for (int size : {16, 32, 48, 256}) {
        pictures.append(QImage(icons.filePath(QStringLiteral("hicolor/%1x%1/apps/morvask.png").arg(size))));
    }
    int x = 10;
    int y = 10;
    int rowHeight = 0;
    QList<QPoint> places;
    // Positions are found before anything is drawn, so the sheet's height is known. Example:
    // starting at x 10, a 48-pixel picture takes 144 pixels and moves x to 164. A picture that
    // would pass 1400 starts a new row below the tallest picture of the row before.
    for (const QImage& pic : pictures) {
        const QSize s = pic.size() * scale;
        if (x + s.width() > width) {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        places.append({x, y});
        x += s.width() + 10;
        rowHeight = std::max(rowHeight, s.height());
    }
    // The height is the last row's top plus its tallest picture plus a 10-pixel bottom margin.
    QImage sheet(width, y + rowHeight + 10, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        p.drawImage(QRect(places[i], pictures[i].size() * scale), pictures[i]);
    }
    p.end();
    gen::Require(sheet.save(path), "cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    // Both settings have to be in place before the QGuiApplication is constructed. The offscreen
    // platform lets the generator run with no display.
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString preview;
    // The --preview pair is removed wherever it stands, which leaves only the positional folders
    // to count. A trailing --preview with no value stays in args and counts as one of the two
    // arguments.
    if (const auto at = args.indexOf("--preview"); at >= 0 && at + 1 < args.size()) {
        preview = args[at + 1];
        args.remove(at, 2);
    }
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "usage: morvask_resgen <assets folder> [<icon theme folder>] [--preview <png>]\n");
        return 2;
    }
    QDir assets(args[0]);
    gen::Require(assets.mkpath("."), "cannot create " + args[0]);
    QDir icons(args.size() > 1 ? args[1] : assets.filePath("../icons"));
    gen::Require(icons.mkpath("."), "cannot create " + icons.path());
    // Once mkpath has made the folder, canonicalPath resolves the "../" of the default, so later
    // paths and messages show the real folder.
    icons.setPath(icons.canonicalPath());

    gen::MakeBlockPictures(assets);
    gen::MakeSounds(assets);
    gen::MakeIcons(assets, icons);
    gen::MakeButtonPictures(assets);
    gen::MakeSleeper(assets);
    if (!preview.isEmpty()) {
        WritePreview(assets, icons, preview);
    }
    return 0;
}
