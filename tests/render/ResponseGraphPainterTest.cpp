/*
 * Checks the response graph panel by its layout rectangles and by its rendered pixels. Helper
 * images crowd bands together, and the layout then says where curves, markers, labels and the
 * legend may appear, which the pixel tests hold the drawing to. The later tests compare the faster
 * ways of painting, from a copied grid or a kept panel, with a full paint of the same image. The
 * legend's language comes from a text callback, and one test switches it through a shared flag.
 */
#include "render/ResponseGraphPainter.h"

#include "graph/ResponseCurveSet.h"
#include "model/ParameterImage.h"
#include "model/ValueScales.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

// Writes a band's type, frequency and gain codes at the offsets the layout gives. The rest of the
// band, such as its Q, keeps what the image already held.
void setBand(ParameterImage& image, std::size_t start, std::size_t i, FilterType type,
             std::uint8_t freq, std::uint8_t gain) {
    const std::size_t at = layout::band(start, i);
    image.set(at + layout::kBandType, static_cast<std::uint8_t>(type));
    image.set(at + layout::kBandFreq, freq);
    image.set(at + layout::kBandGain, gain);
}

// A notch and crowded bands around 1 kHz, one band at the top of the scale, one at 20 Hz.
ParameterImage crowdedMic() {
    // Frequency codes 69, 70 and 71 are neighbours on the scale, so their labels compete for the
    // same spot. Gain code 48 is +12 dB and code 24 is 0 dB, which puts markers both at the top
    // and on the middle line.
    ParameterImage image;
    image.ResetToDefaults();
    setBand(image, layout::kMicEq, 2, FilterType::Notch, 40, 24);
    setBand(image, layout::kMicEq, 3, FilterType::Peaking, 69, 48);
    setBand(image, layout::kMicEq, 4, FilterType::Peaking, 70, 40);
    setBand(image, layout::kMicEq, 5, FilterType::Peaking, 71, 44);
    setBand(image, layout::kMicEq, 6, FilterType::Peaking, 1, 24);
    return image;
}

// The reset: every room and centre band at 1 kHz, the crossover's low-pass on.
ParameterImage resetOutput() {
    ParameterImage image;
    image.ResetToDefaults();
    setBand(image, layout::kOutRoomEq, 0, FilterType::Notch, 69, 24);
    return image;
}

struct PageCase {
    const char* what;
    GraphPage page;
    ParameterImage image;
};

std::vector<PageCase> crowdedPages() {
    return {{"mic", GraphPage::Mic, crowdedMic()},
            {"output", GraphPage::Output, resetOutput()},
            {"effect", GraphPage::Effect, crowdedMic()}};
}

TEST(ResponseGraphPainter, NoTwoLabelsOverlapAndBandLabelsStayInThePanel) {
    for (const PageCase& c : crowdedPages()) {
        const PanelSize size = panelSize(c.page);
        // The layout is computed for the same geometry as the panel, so its rectangles are in
        // panel pixels.
        const PanelLayout layout =
            responsePanelLayout(c.page, c.image, panelGeometry(size.width, size.height));
        // The grid's own labels are where they always were; every band label must keep clear
        // of them, of the legend and of the other band labels.
        std::vector<QRect> others = layout.gridLabels;
        // A page without a legend reports a null rectangle, which is left out of the obstacles.
        if (!layout.legend.isNull()) {
            others.push_back(layout.legend);
        }
        const std::vector<QRect>& bands = layout.bandLabels;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            // Starting at i + 1 tests each pair once and never compares a label with itself.
            for (std::size_t j = i + 1; j < bands.size(); ++j) {
                EXPECT_FALSE(bands[i].intersects(bands[j]))
                    << c.what << ": band labels " << i << " and " << j << " overlap";
            }
            for (const QRect& other : others) {
                EXPECT_FALSE(bands[i].intersects(other))
                    << c.what << ": band label " << i << " on a grid label or the legend";
            }
        }
        const QRect panel(0, 0, size.width, size.height);
        for (const QRect& label : layout.bandLabels) {
            EXPECT_TRUE(panel.contains(label)) << c.what;
        }
    }
}

// The panel's own colours away from curves: background, grid greys, and the green label text
// blended over black (no red, blue about half of green).
bool isGridOrLabelColour(QRgb pixel) {
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    // Grey allows a difference of 12 between neighbouring channels. Black is excluded here by r >
    // 0 but passes the label test below, where both products are 0.
    const bool grey = std::abs(r - g) <= 12 && std::abs(g - b) <= 12 && r > 0;
    // Tests b / g against 128 / 250 without dividing, which also copes with g = 0. The tolerance
    // is 3 steps of blue: for g = 100, b = 54 gives 13500 - 12800 = 700 and passes, while b = 55
    // gives 950 and fails.
    const bool labelText = r == 0 && std::abs(b * 250 - g * 128) <= 3 * 250;
    return grey || labelText;
}

TEST(ResponseGraphPainter, NoCurvePixelOutsideThePlotArea) {
    for (const PageCase& c : crowdedPages()) {
        const PanelSize size = panelSize(c.page);
        const PanelLayout layout =
            responsePanelLayout(c.page, c.image, panelGeometry(size.width, size.height));
        const QImage panel = renderResponsePanel(c.page, c.image);
        int stray = 0;
        for (int y = 0; y < panel.height(); ++y) {
            for (int x = 0; x < panel.width(); ++x) {
                const QPoint at(x, y);
                // Curves may use the plot area freely, so only the pixels around it are examined.
                if (layout.plotArea.contains(at)) {
                    continue;
                }
                bool onMarkerOrLabel = false;
                for (const QRect& r : layout.markers) {
                    // Markers may reach past the plot area, and the extra pixel on each side
                    // leaves room for their smoothed edges.
                    onMarkerOrLabel = onMarkerOrLabel || r.adjusted(-1, -1, 1, 1).contains(at);
                }
                for (const QRect& r : layout.bandLabels) {
                    onMarkerOrLabel = onMarkerOrLabel || r.contains(at);
                }
                if (!onMarkerOrLabel && !isGridOrLabelColour(panel.pixel(at))) {
                    ++stray;
                }
            }
        }
        EXPECT_EQ(stray, 0) << c.what << ": curve pixels outside the plot area";
    }
}

// Finds what paintComparedCurves touches by difference: the same panel is taken before and after
// the call, so each changed pixel comes from that call. No colour test is needed.
TEST(ResponseGraphPainter, ComparedCurvesStayInThePlotArea) {
    ParameterImage flat;
    flat.ResetToDefaults();
    for (const PageCase& c : crowdedPages()) {
        const PanelSize size = panelSize(c.page);
        const PanelGeometry geometry = panelGeometry(size.width, size.height);
        const QImage before = renderResponsePanel(c.page, flat);
        QImage after = before.copy();
        {
            // The block ends the painter's life, so drawing is finished before the pixels are
            // read.
            QPainter painter(&after);
            paintComparedCurves(painter, c.page, c.image, geometry);
        }
        const QRect plot = responsePanelLayout(c.page, flat, geometry).plotArea;
        int changedOutside = 0;
        // Counted so that the test cannot pass when nothing is drawn at all.
        int changedInside = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    // The conditional picks the counter itself, not its value, and the increment
                    // then applies to that one.
                    ++(plot.contains(x, y) ? changedInside : changedOutside);
                }
            }
        }
        EXPECT_GT(changedInside, 0) << c.what << ": the other curves are drawn";
        EXPECT_EQ(changedOutside, 0) << c.what << ": and only inside the plot area";
    }
}

// Stands in for a translation. One known text becomes English and the others get a leading ~, so
// each returned text differs from its source.
QString english(std::string_view text) {
    const std::string s(text);
    if (s == "房间均衡") {
        return "Room EQ";
    }
    return QString::fromStdString("~" + s);
}

TEST(ResponseGraphPainter, OnlyTheOutputPageHasALegendInTheGivenLanguage) {
    ParameterImage image;
    image.ResetToDefaults();
    for (GraphPage page : {GraphPage::Effect, GraphPage::Mic, GraphPage::Music}) {
        const PanelSize size = panelSize(page);
        EXPECT_TRUE(responsePanelLayout(page, image, panelGeometry(size.width, size.height))
                        .legend.isNull());
    }
    const PanelSize size = panelSize(GraphPage::Output);
    // The legend rectangle must lie wholly inside the plot area, also with translated texts.
    const PanelLayout layout = responsePanelLayout(
        GraphPage::Output, image, panelGeometry(size.width, size.height), &english);
    ASSERT_FALSE(layout.legend.isNull());
    EXPECT_TRUE(layout.plotArea.contains(layout.legend));
    // The legend names its four curves: it is drawn, and it differs where its texts differ.
    const QImage chinese = renderResponsePanel(GraphPage::Output, image);
    const QImage translated = renderResponsePanel(GraphPage::Output, image, &english);
    // Both crops use the same rectangle, so a difference can come only from what is drawn there.
    EXPECT_NE(chinese.copy(layout.legend), translated.copy(layout.legend));
}

// A widget copies the grid it drew once instead of drawing it again: the panel comes out the
// same to the pixel, on every page and with the crowded labels.
TEST(ResponseGraphPainter, ACopiedGridDrawsTheSamePanel) {
    for (const auto& [page, image] :
         {std::pair{GraphPage::Mic, crowdedMic()}, std::pair{GraphPage::Output, resetOutput()},
          std::pair{GraphPage::Effect, resetOutput()}, std::pair{GraphPage::Music, crowdedMic()}}) {
        const PanelSize size = panelSize(page);
        const PanelGeometry geometry = panelGeometry(size.width, size.height);
        const QImage grid = renderPanelGrid(geometry);
        QImage copied(size.width, size.height, QImage::Format_RGB32);
        // Red shows up wherever the copied grid fails to cover the image, and the comparison then
        // fails.
        copied.fill(Qt::red);
        QPainter painter(&copied);
        // Passing the grid makes the painter reuse it. The null argument leaves the legend in its
        // own language, as in the panel it is compared with.
        paintResponsePanel(painter, page, image, geometry, nullptr, &grid);
        painter.end();
        EXPECT_EQ(copied, renderResponsePanel(page, image)) << static_cast<int>(page);
    }
}

// The callback receives only the text, so the language travels through this flag. The test using
// it clears it at the start and end of each page's round, or one page's language would carry over
// to the next.
bool englishLegend = false;
QString switchableText(std::string_view text) {
    return englishLegend ? english(text) : QString::fromUtf8(text.data(), text.size());
}

// The reference for the kept painter: it starts from a fresh copy of the background and draws the
// curves, markers and labels anew, holding nothing between calls.
QImage uncachedPanel(GraphPage page, const ParameterImage& image, const QImage& background) {
    const PanelGeometry geometry = panelGeometry(background.width(), background.height());
    QImage out = background.copy();
    QPainter painter(&out);
    paintResponsePanel(painter, page, image, geometry, &switchableText, &background);
    return out;
}

// A widget's painter keeps the panel it drew last: after every kind of change (an edit on any
// curve, the crossover, labels pushed apart, a legend text, the background) it must draw what
// a fresh paint draws, to the pixel, and give the same layout.
TEST(ResponseGraphPainter, AKeptPanelIsRedrawnOnEveryChange) {
    for (const GraphPage page : {GraphPage::Mic, GraphPage::Output, GraphPage::Effect}) {
        const PanelSize size = panelSize(page);
        const PanelGeometry geometry = panelGeometry(size.width, size.height);
        // One painter lives through all steps of a page, because a stale panel can only appear
        // when it remembers an earlier paint.
        ResponsePanelPainter kept(page, &switchableText);
        QImage background = renderPanelGrid(geometry);
        kept.setBackground(geometry, background);

        ParameterImage image;
        image.ResetToDefaults();
        englishLegend = false;
        // Captures by reference, so each call sees the image, background and language as the steps
        // before it left them.
        const auto check = [&](const char* step) {
            QImage drawn(size.width, size.height, QImage::Format_RGB32);
            drawn.fill(Qt::red);
            QPainter painter(&drawn);
            const PanelLayout layout = kept.paint(painter, image);
            painter.end();
            EXPECT_EQ(drawn, uncachedPanel(page, image, background))
                << static_cast<int>(page) << ": " << step;
            // Pixels alone would miss a stale rectangle, so the returned layout is compared with a
            // fresh one too.
            const PanelLayout fresh = responsePanelLayout(page, image, geometry, &switchableText);
            EXPECT_EQ(layout.bandLabels, fresh.bandLabels) << static_cast<int>(page) << step;
            EXPECT_EQ(layout.markers, fresh.markers) << static_cast<int>(page) << step;
            EXPECT_EQ(layout.legend, fresh.legend) << static_cast<int>(page) << step;
        };
        check("first paint");
        // Repeating an unchanged paint covers the case where the kept panel can be reused. It must
        // still fill the whole red image.
        check("nothing changed");
        image = crowdedMic();
        check("mic bands crowded");
        setBand(image, layout::kOutBassEq, 0, FilterType::Peaking, 20, 40);
        check("a bass band");
        check("nothing changed after an edit");
        check("the panel kept");
        // Code 0 switches a crossover filter off. With both at 0, the painter has to drop an
        // overlay it may have drawn before.
        image.set(CrossoverOverlay::kLowPassOffset, 0);
        image.set(CrossoverOverlay::kHighPassOffset, 0);
        check("crossover off");
        image.set(CrossoverOverlay::kHighPassOffset, 30);
        check("high-pass on");
        // Replaces the whole image, so the earlier bass band and crossover edits are undone in one
        // step.
        image = resetOutput();
        check("every band at 1 kHz");
        // Only the flag changes here and the image stays the same, so comparing images alone would
        // not reveal that the legend must be redrawn.
        englishLegend = true;
        check("legend translated");
        background.fill(QColor(40, 40, 40));
        // The kept painter and the reference must get the same new background. Changing the local
        // image alone would alter just the reference.
        kept.setBackground(geometry, background);
        check("new background");
        englishLegend = false;
    }
}

} // namespace
} // namespace mivo
