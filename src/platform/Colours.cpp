/*
 * Computes contrast ratios from sRGB luminance and, when a text colour falls short of
 * ReadableContrast, shifts its lightness towards black or white in small steps until it reads;
 * SetFixedColours puts the results into a widget's palette.
 */
#include "platform/Colours.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

double Channel(double value)
{
    // Undoes the sRGB transfer curve so the channel is in linear light before weighting.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) + 0.0722 * Channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    // The 0.05 offsets keep the ratio finite for black: black on white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background)
{
    if (ContrastRatio(text, background) >= ReadableContrast) {
        return text;
    }
    // Towards black or towards white, whichever end reads better on this
    // background; one of them always reaches the needed contrast.
    const bool darker = ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background);
    const QColor hsl = text.toHsl();
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    QColor candidate = text;
    // Steps of 0.02 cross the whole lightness range in 50 steps, so 100 steps always get to black
    // or white.
    for (int step = 0; step < 100 && ContrastRatio(candidate, background) < ReadableContrast; ++step) {
        lightness = darker ? std::max(0.0F, lightness - 0.02F) : std::min(1.0F, lightness + 0.02F);
        candidate = QColor::fromHslF(hue, saturation, lightness);
    }
    return ContrastRatio(candidate, background) >= ReadableContrast ? candidate.toRgb()
                                                                     : QColor(darker ? Qt::black : Qt::white);
}

void SetFixedColours(QWidget& widget, const QColor& background, const QColor& text)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, ReadableOn(text, background));
    // Greyed-out text on the same background stays legible, just fainter.
    const QColor faint = ReadableOn(QColor::fromRgbF(0.4F, 0.4F, 0.4F), background);
    // Set after the all-group colours above so that it overrides only the disabled group.
    colours.setColor(QPalette::Disabled, QPalette::WindowText, faint);
    widget.setPalette(colours);
    // Without auto-fill the Window colour would not be painted behind the widget.
    widget.setAutoFillBackground(true);
}
