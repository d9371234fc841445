/*
 * Checks the colour helpers against fixed cases: ContrastRatio on known pairs, ReadableOn keeping
 * text that already reads and moving text that does not, and SetFixedColours painting a widget and
 * its children one background. The later tests judge their results with ContrastRatio and
 * ReadableContrast, so they depend on the ratio test passing.
 */
#include "platform/Colours.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(Colours, ContrastRatioOfKnownPairs)
{
    struct TCase {
        QColor first;
        QColor second;
        double ratio;
    };
    // The expected ratios fit (lighter luminance + 0.05) / (darker + 0.05): white and black give
    // 1.05 / 0.05 = 21 in either order, and a colour on itself gives 1.
    const TCase cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0xC0, 0xDC, 0xC0), QColor(0xC0, 0xDC, 0xC0), 1.0},
        {QColor(0, 0, 128), QColor(49, 54, 59), 1.31},
    };
    for (const TCase& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.01) << c.first.name().toStdString() << " on "
                                                                      << c.second.name().toStdString();
    }
}

TEST(Colours, ReadableOnKeepsWhatReadsAndMendsWhatDoesNot)
{
    struct TCase {
        QColor text;
        QColor background;
        bool kept;
    };
    const TCase cases[] = {
        {Qt::black, QColor(0xC0, 0xDC, 0xC0), true},
        {QColor(0, 0, 128), QColor(0xF0, 0xF0, 0xF0), true},
        // A dark scheme's light text on the fixed light green.
        {QColor(239, 240, 241), QColor(0xC0, 0xDC, 0xC0), false},
        // Navy on a dark dialog becomes a lighter blue.
        {QColor(0, 0, 128), QColor(49, 54, 59), false},
        // Mid grey reads on neither end unless moved.
        {QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), false},
    };
    for (const TCase& c : cases) {
        const QColor mended = ReadableOn(c.text, c.background);
        SCOPED_TRACE(c.text.name().toStdString() + " on " + c.background.name().toStdString() + " -> "
                     + mended.name().toStdString());
        EXPECT_GE(ContrastRatio(mended, c.background), ReadableContrast);
        // Kept means returned unchanged; every other case must come back as a different colour,
        // and all cases must reach at least ReadableContrast against their background.
        EXPECT_EQ(mended == c.text, c.kept);
    }
    // The hue of a coloured text survives the mending.
    const QColor blue = ReadableOn(QColor(0, 0, 128), QColor(49, 54, 59));
    // Moving navy lighter must not turn it grey: its hue of 240 has to stay within 2.
    EXPECT_NEAR(blue.hslHue(), 240, 2);
}

TEST(Colours, FixedColoursOverrideTheSchemeForTheWidgetAndItsChildren)
{
    QWidget window;
    QPalette scheme = window.palette();
    scheme.setColor(QPalette::WindowText, QColor(239, 240, 241));
    scheme.setColor(QPalette::ButtonText, QColor(239, 240, 241));
    window.setPalette(scheme);
    QWidget child(&window);
    // The scheme's light WindowText set above would not read on this background, so the call has
    // to replace it in the active and the disabled group alike.
    SetFixedColours(window, QColor(0xA6, 0xCA, 0xF0));
    for (const QWidget* widget : {&window, &child}) {
        EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
        EXPECT_GE(ContrastRatio(widget->palette().color(QPalette::WindowText), QColor(0xA6, 0xCA, 0xF0)),
                  ReadableContrast);
        EXPECT_GE(ContrastRatio(widget->palette().color(QPalette::Disabled, QPalette::WindowText),
                                QColor(0xA6, 0xCA, 0xF0)),
                  ReadableContrast);
        // Buttons keep the scheme's colours.
        EXPECT_EQ(widget->palette().color(QPalette::ButtonText), QColor(239, 240, 241));
    }
    // Without automatic fill the Window colour would be set but not painted behind the widget.
    EXPECT_TRUE(window.autoFillBackground());
}
