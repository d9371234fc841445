/*
 * DistributionChart builds a self-contained SVG document as one string. It first scans every
 * series for the largest move count and the largest value, then rounds both axes up to a multiple
 * of a round step from TickStep. The x and y lambdas turn moves and counts into pixels inside the
 * plot area. It then writes the background, title, grid lines with their labels, frame and axis
 * titles, and finally one polyline and one legend entry for each series. Escaped keeps the title
 * and the labels from breaking the markup.
 */
#include "Chart.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace {

// The plot area is what the margins leave: 760 - 70 - 200 = 490 wide and 400 - 40 - 50 = 310 high.
constexpr double Width = 760;
constexpr double Height = 400;
constexpr double Left = 70;
constexpr double Right = 200; // room for the legend
constexpr double Top = 40;
constexpr double Bottom = 50;

// Series past the tenth reuse these colours from the start, through i % Colours.size().
constexpr std::array<const char*, 10> Colours = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                                 "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};

// A round step that gives about `wanted` ticks up to `largest`.
std::size_t TickStep(std::size_t largest, std::size_t wanted)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on until the count of ticks fits. For largest 37 and wanted
    // 6, it tries 37/1, 37/2 = 18 and 37/5 = 7, all above 6, then 37/10 = 3, so it returns 10. A
    // largest of 0 returns 1.
    for (std::size_t decade = 1;; decade *= 10) {
        for (const std::size_t step : {decade, 2 * decade, 5 * decade}) {
            if (largest / step <= wanted) {
                return step;
            }
        }
    }
}

// Each of the four characters becomes its entity, so a label can sit in element text or an
// attribute value without ending it early. Every other byte is copied unchanged.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string DistributionChart(const std::vector<TSeries>& series, const std::string& title)
{
    // Both start at 1, so xRight and yTop are never zero and the x and y lambdas never divide by
    // zero. With no series at all, both axes run from 0 to 1.
    std::size_t maxMoves = 1;
    std::size_t maxCount = 1;
    for (const TSeries& s : series) {
        // Values[0] counts zero moves, so a vector of size n reaches n - 1 moves. The empty case
        // subtracts nothing, so size() - 1 cannot wrap around.
        maxMoves = std::max(maxMoves, s.Values.size() - (s.Values.empty() ? 0 : 1));
        for (const std::size_t v : s.Values) {
            maxCount = std::max(maxCount, v);
        }
    }
    const double plotWidth = Width - Left - Right;
    const double plotHeight = Height - Top - Bottom;
    const std::size_t yStep = TickStep(maxCount, 6);
    // Rounds up to a whole step. A maxCount of 37 with yStep 10 gives yTop 40, so the top grid
    // line is at or above every value.
    const std::size_t yTop = (maxCount + yStep - 1) / yStep * yStep;
    const std::size_t xStep = TickStep(maxMoves, 12);
    const std::size_t xRight = (maxMoves + xStep - 1) / xStep * xStep;
    const auto x = [&](double moves) { return Left + plotWidth * moves / static_cast<double>(xRight); };
    // SVG's y grows downward, so the scale is flipped: a count of 0 maps to Top + plotHeight and
    // yTop maps to Top.
    const auto y = [&](double count) { return Top + plotHeight * (1 - count / static_cast<double>(yTop)); };

    std::ostringstream svg;
    // Coordinates are written with one fixed decimal. The integer tick labels are not affected by
    // the precision.
    svg.setf(std::ios::fixed);
    svg.precision(1);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Width << "\" height=\"" << Height
        << "\" viewBox=\"0 0 " << Width << ' ' << Height << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<text x=\"" << Width / 2 << "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">" << Escaped(title)
        << "</text>\n";
    // One grid line and label at every step, from 0 up to yTop. The +4 shifts the 12-pixel text
    // down so it sits level with its line.
    for (std::size_t v = 0; v <= yTop; v += yStep) {
        svg << "<line x1=\"" << Left << "\" x2=\"" << Left + plotWidth << "\" y1=\"" << y(static_cast<double>(v))
            << "\" y2=\"" << y(static_cast<double>(v)) << "\" stroke=\"#dddddd\"/>\n"
            << "<text x=\"" << Left - 6 << "\" y=\"" << y(static_cast<double>(v)) + 4
            << "\" text-anchor=\"end\">" << v << "</text>\n";
    }
    for (std::size_t m = 0; m <= xRight; m += xStep) {
        svg << "<line x1=\"" << x(static_cast<double>(m)) << "\" x2=\"" << x(static_cast<double>(m)) << "\" y1=\""
            << Top << "\" y2=\"" << Top + plotHeight << "\" stroke=\"#eeeeee\"/>\n"
            << "<text x=\"" << x(static_cast<double>(m)) << "\" y=\"" << Top + plotHeight + 16
            << "\" text-anchor=\"middle\">" << m << "</text>\n";
    }
    // The frame comes after the grid lines so that it is drawn over their ends. The y-axis title
    // is turned a quarter turn around a point left of the plot's middle.
    svg << "<rect x=\"" << Left << "\" y=\"" << Top << "\" width=\"" << plotWidth << "\" height=\"" << plotHeight
        << "\" fill=\"none\" stroke=\"#555555\"/>\n"
        << "<text x=\"" << Left + plotWidth / 2 << "\" y=\"" << Height - 10
        << "\" text-anchor=\"middle\">fewest moves to the win</text>\n"
        << "<text transform=\"translate(16 " << Top + plotHeight / 2
        << ") rotate(-90)\" text-anchor=\"middle\">positions</text>\n";
    for (std::size_t i = 0; i < series.size(); ++i) {
        const char* colour = Colours[i % Colours.size()];
        svg << "<polyline fill=\"none\" stroke-width=\"1.5\" stroke=\"" << colour << "\" points=\"";
        // Starts at index 1, so each line begins at one move. A series with fewer than two values
        // gets an empty points list.
        for (std::size_t m = 1; m < series[i].Values.size(); ++m) {
            svg << x(static_cast<double>(m)) << ',' << y(static_cast<double>(series[i].Values[m])) << ' ';
        }
        // Legend rows sit 18 pixels apart in the right margin, in the same order and colour as the
        // lines.
        const double legendY = Top + 8 + 18 * static_cast<double>(i);
        svg << "\"/>\n<line x1=\"" << Width - Right + 14 << "\" x2=\"" << Width - Right + 36 << "\" y1=\"" << legendY
            << "\" y2=\"" << legendY << "\" stroke-width=\"3\" stroke=\"" << colour << "\"/>\n"
            << "<text x=\"" << Width - Right + 42 << "\" y=\"" << legendY + 4 << "\">" << Escaped(series[i].Label)
            << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}
