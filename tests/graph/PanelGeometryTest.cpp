/*
 * Pins the panel layout down to pixels. panelGeometry turns a client width and height into plot
 * edges and scales, and panelGrid turns that geometry into lines and labels. The page cases start
 * from panelSize, while the grid tests share a fixture built for a 954 by 264 panel. The last
 * tests feed sizes and doubles at or past the limits of integer arithmetic.
 */
#include "graph/PanelGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace mivo {
namespace {

struct ScaleCase {
    GraphPage page;
    int plotRight;
    double pixelsPerDecade;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a parameter as its panel
// size instead of its fields.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    const PanelSize size = panelSize(c.page);
    *os << size.width << " x " << size.height;
}

class PageScales : public testing::TestWithParam<ScaleCase> {};

// All panels are 264 high: plot height 234, so the row step truncates to 14 while the curve
// scale stays 234 / 48 = 4.875 (not 14 / 3); the decade truncates as an integer.
TEST_P(PageScales, FollowFromTheClientSize) {
    const ScaleCase& c = GetParam();
    const PanelSize size = panelSize(c.page);
    const PanelGeometry g = panelGeometry(size.width, size.height);
    EXPECT_EQ(g.plotLeft, 50);
    EXPECT_EQ(g.plotTop, 10);
    EXPECT_EQ(g.plotRight, c.plotRight);
    EXPECT_EQ(g.plotBottom, 244);
    EXPECT_EQ(g.rowStep, 14);
    EXPECT_EQ(g.pixelsPerDecade, c.pixelsPerDecade);
    EXPECT_EQ(g.pixelsPerDb, 4.875);
    EXPECT_EQ(g.zeroDbY, 132.0);
}

// The decade is the plot width over three, cut to an integer: (914 - 50) / 3 = 288 for Effect and
// (476 - 50) / 3 = 142 for Output.
INSTANTIATE_TEST_SUITE_P(AllPages, PageScales,
                         testing::Values(ScaleCase{GraphPage::Effect, 914, 288.0},
                                         ScaleCase{GraphPage::Mic, 572, 174.0},
                                         ScaleCase{GraphPage::Music, 544, 164.0}, // 494 / 3
                                         ScaleCase{GraphPage::Output, 476, 142.0}));

TEST(PanelGeometry, PlacesFrequenciesOnALogScale) {
    const PanelGeometry g = panelGeometry(954, 264);
    // log10(20) is rounded to 1.30103; held in single precision, 20 Hz is still plotLeft.
    EXPECT_EQ(g.x(20.0), 50.0F);
    EXPECT_NEAR(g.x(200.0), 50.0 + 288.0, 1e-3);
    EXPECT_NEAR(g.x(20000.0), 914.0, 1e-3);
    // log10(0) is minus infinity. A NaN would fail this comparison too, since it is not less than
    // anything.
    EXPECT_LT(g.x(0.0), -1e4); // far left, not NaN
}

class EffectPanelGrid : public testing::Test {
protected:
    // Members are initialised in declaration order, so geometry must stay above grid, which is
    // built from it.
    const PanelGeometry geometry = panelGeometry(954, 264);
    const PanelGrid grid = panelGrid(geometry);
};

TEST_F(EffectPanelGrid, VerticalLinesRunFrom20HzTo20KHz) {
    const auto& v = grid.verticalLines;
    EXPECT_EQ(v[0].x1, geometry.plotLeft); // 20 Hz
    // The position is 50 + 288 * log10(f / 20) with the fraction cut: 100 Hz gives 251.3, hence
    // 251, and 1 kHz gives 539.3, hence 539.
    EXPECT_EQ(v[8].x1, 251);               // 100 Hz
    EXPECT_EQ(v[17].x1, 539);              // 1 kHz
    EXPECT_EQ(v[26].x1, 827);              // 10 kHz
    EXPECT_EQ(v[26].x1 - v[17].x1, 288);   // one decade
    EXPECT_EQ(v[27].x1, 917);              // 20 kHz, 3 pixels right of x(20000) = 914
    for (std::size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x2, v[i].x1);
        EXPECT_EQ(v[i].y1, 244);
        EXPECT_EQ(v[i].y2, i == 0 ? 19 : 20); // the 20 Hz line one pixel higher
        EXPECT_EQ(v[i].pen, i == 0 ? GridPen::Accent : GridPen::Plain);
        if (i > 0) {
            EXPECT_GT(v[i].x1, v[i - 1].x1);
        }
    }
}

TEST_F(EffectPanelGrid, FrequencyLabelsHangUnderTheirLines) {
    const std::vector<std::string> texts = {"20Hz", "50Hz", "100Hz", "200Hz", "500Hz",
                                            "1KHz", "2KHz", "5KHz",  "10KHz", "20KHz"};
    const std::vector<std::size_t> lines = {0, 3, 8, 9, 12, 17, 18, 21, 26, 27};
    ASSERT_EQ(grid.frequencyLabels.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const GridLabel& label = grid.frequencyLabels[i];
        EXPECT_EQ(label.text, texts[i]);
        EXPECT_EQ(label.y, 247);
        // The 20 kHz label keeps the frequency's own x; only its line moves.
        const int lineX = grid.verticalLines[lines[i]].x1 - (i == 9 ? 3 : 0);
        EXPECT_EQ(label.x, lineX - 10);
    }
}

TEST_F(EffectPanelGrid, RowsAreThreeDbAndRowEightIsZeroDb) {
    const auto& h = grid.horizontalLines;
    for (std::size_t r = 0; r < h.size(); ++r) {
        SCOPED_TRACE(r);
        // Rows count up from the plot bottom, so row 8 lies at 244 - 14 * 8 = 132, the zero line.
        EXPECT_EQ(h[r].y1, 244 - 14 * static_cast<int>(r));
        EXPECT_EQ(h[r].y2, h[r].y1);
        EXPECT_EQ(h[r].x1, 50);
        EXPECT_EQ(h[r].x2, 939);
        EXPECT_EQ(h[r].pen, r == 8 ? GridPen::Accent : GridPen::Plain);
    }
    EXPECT_EQ(h[8].y1, geometry.zeroDbY);

    const std::vector<std::string> texts = {"-24dB", "-18dB", "-12dB", "-6dB", "  0dB",
                                            "+6dB",  "+12dB", "+18dB", "+24dB"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(grid.dbLabels[i].text, texts[i]);
        EXPECT_EQ(grid.dbLabels[i].x, 10);
        // Labels sit on every second row, 6 dB apart: "-24dB" belongs to row 0 and "+24dB" to row
        // 16.
        EXPECT_EQ(grid.dbLabels[i].y, h[2 * i].y1 - 8);
    }
}

TEST(PanelGeometry, DegenerateSizesStayDefined) {
    // The margins take 50 + 40 pixels across and 10 + 20 down, so 89 x 29 is one pixel short of
    // even an empty plot.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{
             {0, 0}, {-100, -100}, {89, 29}, {INT_MAX, INT_MAX}, {INT_MIN, 264}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const PanelGeometry g = panelGeometry(w, h);
        EXPECT_TRUE(std::isfinite(g.pixelsPerDecade) && std::isfinite(g.pixelsPerDb));
        EXPECT_TRUE(std::isfinite(g.x(20480.0)));
        const PanelGrid grid = panelGrid(g); // sanitizers watch the integer arithmetic
        EXPECT_EQ(grid.horizontalLines[8].y1, g.zeroDbY);
    }
}

TEST(TruncPixel, TruncatesTowardZeroAndNeverOverflows) {
    EXPECT_EQ(truncPixel(2.9), 2);
    EXPECT_EQ(truncPixel(-2.9), -2);
    // Converting a NaN or an out-of-range double to int is undefined behaviour in C++, so these
    // inputs need an answer of their own: zero for NaN, and a value of the right sign for the
    // others.
    EXPECT_EQ(truncPixel(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(truncPixel(std::numeric_limits<double>::infinity()), 0);
    EXPECT_LT(truncPixel(-1e300), 0);
}

} // namespace
} // namespace mivo
