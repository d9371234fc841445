/*
 * Supplies the generator's shared building blocks: a seeded value-noise field, channel-wise colour
 * blending, and writers for 24-bit and 256-colour BMP, 8-bit mono WAV and raw files.
 * TNoise::Fractal sums Value at doubling frequencies, and Value interpolates hashed Lattice
 * numbers, so the whole field depends only on the seed and the coordinates. Every writer ends in
 * Require, which prints a message and exits the process when a write fails, so callers never get
 * an error back. SaveBmp8 reads the shared WindowColour to reserve palette entry 0.
 */
#include "Common.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace gen {

// Mixes the seed and both coordinates into one 32-bit value by multiply and xor-shift rounds,
// keeps its low 24 bits and divides by 2^24, giving a number in [0, 1) fixed by seed, x and y
// alone.
double TNoise::Lattice(int x, int y) const
{
    std::uint32_t h = Seed;
    h ^= static_cast<std::uint32_t>(x) * 0x27d4eb2dU;
    h = (h ^ (h >> 15)) * 0x85ebca6bU;
    h ^= static_cast<std::uint32_t>(y) * 0x165667b1U;
    h = (h ^ (h >> 13)) * 0xc2b2ae35U;
    h ^= h >> 16;
    return static_cast<double>(h & 0xffffffU) / static_cast<double>(0x1000000);
}

double TNoise::Value(double x, double y) const
{
    // floor rather than truncation keeps negative coordinates in the right cell: x = -0.25 gives
    // ix = -1 and tx = 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = x - fx;
    const double ty = y - fy;
    // The curve 3t² - 2t³ has zero slope at both cell edges, so neighbouring cells meet without
    // creases; t = 0.5 gives 0.5, t = 0.25 gives 0.15625.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    // Interpolates along x on the lower and upper lattice rows, then along y between the two
    // results.
    const double a = Lattice(ix, iy) + (Lattice(ix + 1, iy) - Lattice(ix, iy)) * sx;
    const double b = Lattice(ix, iy + 1) + (Lattice(ix + 1, iy + 1) - Lattice(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

double TNoise::Fractal(double x, double y, int octaves) const
{
    double sum = 0;
    double weight = 0;
    double amplitude = 1;
    // Each octave doubles the frequency and halves the amplitude; the added offsets move later
    // octaves off the first octave's integer grid.
    for (int i = 0; i < octaves; ++i) {
        sum += Value(x, y) * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
        x = x * 2 + 17.3;
        y = y * 2 + 5.1;
    }
    // Dividing by the summed amplitudes keeps the result in Value's range: three octaves give a
    // weight of 1 + 0.5 + 0.25 = 1.75.
    return sum / weight;
}

QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Alpha is blended too; red 100 towards 200 with t = 0.25 gives lround(125.0) = 125.
    auto channel = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

QColor Scale(const QColor& c, double factor)
{
    // Each colour channel is rounded and clamped, so factor 1.5 on 200 gives 255; alpha is kept as
    // it is.
    auto channel = [factor](int v) { return std::clamp(static_cast<int>(std::lround(v * factor)), 0, 255); };
    return QColor(channel(c.red()), channel(c.green()), channel(c.blue()), c.alpha());
}

// The target carries c's alpha, so only the colour moves.
QColor Lighter(const QColor& c, double t) { return Mix(c, QColor(255, 255, 255, c.alpha()), t); }
QColor Darker(const QColor& c, double t) { return Mix(c, QColor(0, 0, 0, c.alpha()), t); }

void Require(bool ok, const QString& what)
{
    if (!ok) {
        // Exits with status 1; control never returns to the caller after a failure.
        std::fprintf(stderr, "morvask_resgen: %s\n", qPrintable(what));
        std::exit(1);
    }
}

void SaveBmp24(const QImage& image, const QString& path)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Require(rgb.save(path, "BMP"), "cannot write " + path);
}

void SaveBmp8(const QImage& image, const QString& path)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Merge near colours, coarser each round, until a 256-entry table holds them all.
    for (int step = 1;; step *= 2) {
        // Rounds each channel to the nearest multiple of step, capped at 255: with step 64, 100
        // becomes (100 + 32) / 64 * 64 = 128. At step 64 a channel has five values, so at most 125
        // colours plus the window fit and the loop ends by then.
        auto snap = [step](QRgb c) {
            auto s = [step](int v) { return std::min(255, (v + step / 2) / step * step); };
            return qRgb(s(qRed(c)), s(qGreen(c)), s(qBlue(c)));
        };
        QHash<QRgb, int> index;
        QList<QRgb> table;
        // The window colour gets an exact entry first so the background blends in.
        const QRgb window = WindowColour.rgb();
        index.insert(window, 0);
        table.append(window);
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) {
                // Forcing alpha to 255 lets colours that differ only in alpha share one key.
                const QRgb c = rgb.pixel(x, y) | 0xff000000U;
                // The window colour skips snapping and stays exact at index 0; other colours that
                // snap onto it share that entry.
                const QRgb key = c == window ? c : snap(c);
                if (!index.contains(key)) {
                    index.insert(key, static_cast<int>(table.size()));
                    table.append(key);
                }
            }
        }
        // Too many entries: this table is dropped and the loop retries with the step doubled.
        if (table.size() > 256) {
            continue;
        }
        QImage indexed(rgb.size(), QImage::Format_Indexed8);
        // Rows are padded to whole words and the padding goes into the file
        // as it is; clear it so that every run writes the same bytes.
        std::memset(indexed.bits(), 0, static_cast<std::size_t>(indexed.sizeInBytes()));
        indexed.setColorTable(table);
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = rgb.pixel(x, y) | 0xff000000U;
                // Uses the same key rule as the first pass, so every lookup finds an entry built
                // there.
                indexed.setPixel(x, y, static_cast<uint>(index.value(c == window ? c : snap(c))));
            }
        }
        Require(indexed.save(path, "BMP"), "cannot write " + path);
        return;
    }
}

void SaveFile(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    // Fails unless the file opens, is truncated and every byte is written; a short write counts as
    // failure.
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "cannot write " + path);
}

namespace {

// Appends the low `bytes` bytes of value, least significant first: 0x1234 with bytes 2 appends
// 0x34, then 0x12.
void PutLe(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xffU));
    }
}

} // namespace

void SaveWav8(const std::vector<double>& samples, int rate, const QString& path)
{
    const auto count = static_cast<std::uint32_t>(samples.size());
    QByteArray out;
    out.append("RIFF");
    // 36 covers "WAVE", the 24-byte fmt chunk and the 8-byte data header, plus the pad byte for an
    // odd count: 1001 samples give 1038.
    PutLe(out, 36 + count + (count & 1U), 4);
    out.append("WAVE");
    out.append("fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    // One byte per sample and one channel make the byte rate equal to the sample rate.
    PutLe(out, static_cast<std::uint32_t>(rate), 4); // bytes per second
    PutLe(out, 1, 2);                                // block align
    PutLe(out, 8, 2);                                // bits per sample
    out.append("data");
    // The data size counts only the samples, never the pad byte.
    PutLe(out, count, 4);
    for (double s : samples) {
        // 8-bit PCM is unsigned with silence at 128.
        const long v = std::lround(128.0 + 127.0 * std::clamp(s, -1.0, 1.0));
        out.append(static_cast<char>(static_cast<unsigned char>(std::clamp(v, 0L, 255L))));
    }
    if (count & 1U) {
        out.append(static_cast<char>(128)); // chunks are padded to an even length
    }
    SaveFile(out, path);
}

} // namespace gen
