#pragma once
// Shared helpers of the resource generator: deterministic noise, colour
// arithmetic and the writers for the file formats the game reads.

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace gen {

// Value noise on an integer lattice, smoothly interpolated; the same seed
// always gives the same field, so regenerated files stay byte-identical.
class TNoise {
public:
    explicit TNoise(std::uint32_t seed) : Seed(seed) {}
    double Value(double x, double y) const;              // 0..1
    double Fractal(double x, double y, int octaves) const; // 0..1

private:
    double Lattice(int x, int y) const;
    std::uint32_t Seed;
};

QColor Mix(const QColor& a, const QColor& b, double t);
QColor Scale(const QColor& c, double factor);
QColor Lighter(const QColor& c, double t); // towards white
QColor Darker(const QColor& c, double t);  // towards black

// The window colour the tool-button pictures and the icon sit on.
inline const QColor WindowColour(0xC0, 0xDC, 0xC0);

// Fails the whole run (with a message) when a file cannot be written.
void Require(bool ok, const QString& what);

void SaveBmp24(const QImage& image, const QString& path);
// Saves as a 256-colour picture; the colours are those of the image, merged
// slightly if there are more than 256 of them.
void SaveBmp8(const QImage& image, const QString& path);
void SaveWav8(const std::vector<double>& samples, int rate, const QString& path);
void SaveFile(const QByteArray& bytes, const QString& path);

} // namespace gen
