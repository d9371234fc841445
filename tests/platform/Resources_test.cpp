/*
 * Checks that every resource name the program uses resolves through TResources::Load and holds the
 * expected data. Bitmaps are checked by their header fields, sounds through ParseWav, and the icon
 * through its directory and Qt's ico reader. Pictures are also decoded with LoadImage and
 * LoadBitmap to confirm their sizes. A second test pins down name matching: any letter case, but
 * no prefixes, extensions or neighbouring numbers.
 */
#include "platform/Canvas.h"
#include "platform/Resources.h"
#include "platform/Sound.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class TKind { Bitmap, Wave, Icon };

// Every resource the program asks for, under the name it asks with, and what
// the picture or sound must be. The sizes and formats are the ones the game
// was drawn and timed for, written out here rather than read from the files.
struct TResourceCase {
    std::string name;
    TKind kind;
    std::int32_t width = 0;  // pictures
    std::int32_t height = 0; // pictures
    std::int32_t bits = 0;   // bits per pixel, or per sample
    std::int32_t rate = 0;   // sounds: samples per second
};

// Each picture series gets names prefix1 to prefixN at 24 bits per pixel, so the first call yields
// pic11_1 through pic11_5.
std::vector<TResourceCase> NamedResources()
{
    std::vector<TResourceCase> cases;
    const auto pictures = [&](const char* prefix, int count, int width, int height) {
        for (int k = 1; k <= count; ++k) {
            cases.push_back({prefix + std::to_string(k), TKind::Bitmap, width, height, 24});
        }
    };
    // Asked for in lower case, as the loader builds the names.
    pictures("pic11_", 5, 40, 40);
    pictures("pic12_", 5, 40, 80);
    pictures("pic21_", 4, 80, 40);
    pictures("pic22_", 2, 80, 80);
    cases.push_back({"wav_00", TKind::Wave, 0, 0, 8, 11025});
    for (int k = 1; k <= 5; ++k) {
        // wav_01 to wav_05 run at 11025 samples per second, except wav_02 at 8000.
        cases.push_back({"wav_0" + std::to_string(k), TKind::Wave, 0, 0, 8, k == 2 ? 8000 : 11025});
    }
    cases.push_back({"resetwav", TKind::Wave, 0, 0, 8, 8000});
    cases.push_back({"BTRESET", TKind::Bitmap, 39, 17, 24});
    cases.push_back({"BTCONFIG", TKind::Bitmap, 20, 20, 8});
    cases.push_back({"BTABOUT", TKind::Bitmap, 20, 20, 8});
    cases.push_back({"BTINTERNET", TKind::Bitmap, 30, 22, 8});
    cases.push_back({"SLEEPER", TKind::Bitmap, 200, 532, 24});
    cases.push_back({"MAINICON", TKind::Icon, 32, 32, 4});
    return cases;
}

// Reads a little-endian value at a byte offset without a bounds check, so callers assert the size
// first.
std::uint32_t U32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

std::uint16_t U16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

// ASSERT failures here leave only this helper, so the test's loop goes on to the next resource.
void CheckBitmap(const TResourceCase& c, const QByteArray& bytes)
{
    // File header (14 bytes), then the 40-byte information header.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(U32(bytes, 14), 40u) << "information header size";
    EXPECT_EQ(static_cast<std::int32_t>(U32(bytes, 18)), c.width);
    // Height is compared by magnitude because a BMP stores a negative height for rows kept top to
    // bottom.
    EXPECT_EQ(std::abs(static_cast<std::int32_t>(U32(bytes, 22))), c.height);
    EXPECT_EQ(U16(bytes, 28), c.bits);
    // Zero compression means plain, uncompressed pixel rows.
    EXPECT_EQ(U32(bytes, 30), 0u) << "compression";

    const QImage image = TResources::LoadImage(c.name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    TBitmap bitmap;
    ASSERT_TRUE(TResources::LoadBitmap(c.name, bitmap));
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
}

void CheckWave(const TResourceCase& c, const QByteArray& bytes)
{
    ASSERT_GE(bytes.size(), 12);
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    // The RIFF size field counts everything after its own eight bytes of tag and size, so it must
    // equal the file size minus 8.
    EXPECT_EQ(U32(bytes, 4) + 8, static_cast<std::uint32_t>(bytes.size())) << "RIFF size";
    const auto clip = ParseWav(bytes);
    ASSERT_TRUE(clip.has_value()) << "not uncompressed PCM";
    // Every sound listed must be mono.
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->bitsPerSample, c.bits);
    EXPECT_EQ(clip->sampleRate, c.rate);
    EXPECT_GT(clip->samples.size(), 0);
}

void CheckIcon(const TResourceCase& c, const QByteArray& bytes)
{
    // Directory (6 bytes) and its first entry (16 bytes).
    ASSERT_GE(bytes.size(), 22);
    EXPECT_EQ(U16(bytes, 0), 0);
    EXPECT_EQ(U16(bytes, 2), 1) << "not an icon";
    ASSERT_GE(U16(bytes, 4), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[6]), c.width);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[7]), c.height);
    // The colour-count byte must equal 2 to the power of the bits, e.g. 1 << 4 = 16 colours for
    // MAINICON.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[8]), 1 << c.bits) << "colours";

    QBuffer buffer;
    buffer.setData(bytes);
    // Naming the format makes Qt decode the bytes as an icon instead of guessing from their
    // content.
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
}

} // namespace

TEST(Resources, EveryResourceTheProgramNamesIsThereAndAsDescribed)
{
    for (const TResourceCase& c : NamedResources()) {
        SCOPED_TRACE(c.name);
        const auto bytes = TResources::Load(c.name);
        // This ASSERT returns from the test itself, so the first missing resource ends the loop
        // there.
        ASSERT_TRUE(bytes.has_value()) << "missing";
        switch (c.kind) {
        case TKind::Bitmap: CheckBitmap(c, *bytes); break;
        case TKind::Wave: CheckWave(c, *bytes); break;
        case TKind::Icon: CheckIcon(c, *bytes); break;
        }
    }
}

TEST(Resources, NamesMatchWhateverTheirCaseAndOnlyTheirOwn)
{
    // PIC11_3 must return the same bytes in any letter case, and PIC11_2 must return different
    // ones.
    const auto stored = TResources::Load("PIC11_3");
    ASSERT_TRUE(stored.has_value());
    for (const char* asked : {"pic11_3", "Pic11_3", "PIC11_3"}) {
        EXPECT_EQ(TResources::Load(asked), stored) << asked;
    }
    EXPECT_NE(TResources::Load("PIC11_2"), stored);

    // Names next to real ones, and the file names the resources were made from.
    for (const char* unknown : {"pic11_6", "wav_06", "pic11_", "", "PIC11_1.bmp", "reset"}) {
        // Near misses: one past the last number, a bare prefix, empty text, a name with a file
        // extension, and "reset", which only begins "resetwav".
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(TResources::Load(unknown).has_value());
        EXPECT_TRUE(TResources::LoadImage(unknown).isNull());
        TBitmap bitmap;
        bitmap.SetSize(3, 2);
        EXPECT_FALSE(TResources::LoadBitmap(unknown, bitmap));
        // A failed LoadBitmap must leave the bitmap as it was, here still 3 wide from SetSize.
        EXPECT_EQ(bitmap.Width(), 3);
    }
}
