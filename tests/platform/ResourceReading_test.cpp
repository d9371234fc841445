#include "platform/Resources.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>
#include <link.h>

namespace {

QSet<QString> ImagePluginsLoaded()
{
    QSet<QString> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (name.contains(QStringLiteral("/imageformats/"))) {
                static_cast<QSet<QString>*>(data)->insert(name);
            }
            return 0;
        },
        &found);
    return found;
}

} // namespace

// Every picture compiled in is read as what its name says it is: the same
// pixels the reader would find by guessing, without the guessing, which loads
// every image plugin there is before the first frame.
TEST(Resources, PicturesAreReadByTheirNameWithoutAskingEveryImagePlugin)
{
    QStringList pictures;
    QDirIterator it(QStringLiteral(":/morvask"), {QStringLiteral("*.bmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        pictures.append(it.next());
    }
    ASSERT_FALSE(pictures.isEmpty());

    const QSet<QString> before = ImagePluginsLoaded();
    QList<QImage> read;
    for (const QString& path : pictures) {
        read.append(TResources::LoadImage(QFileInfo(path).completeBaseName().toStdString()));
    }
    const QSet<QString> loaded = ImagePluginsLoaded() - before;
    EXPECT_TRUE(loaded.isEmpty()) << QStringList(loaded.begin(), loaded.end()).join(QStringLiteral(", ")).toStdString();

    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QImage guessed = QImage(pictures[i]).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(guessed.isNull()) << pictures[i].toStdString();
        EXPECT_EQ(read[i], guessed) << pictures[i].toStdString();
    }
    EXPECT_TRUE(TResources::LoadImage("NO_SUCH_PICTURE").isNull());
}
