// The window by keyboard alone: the Tab chain, Enter and Space on buttons, the focus frame.
#include "ConsoleFixture.h"
#include "link/fakes/LinkFakes.h"
#include "model/FieldTable.h"
#include "pages/PageControls.h"
#include "pages/ParameterPage.h"
#include "pages/ResponseGraph.h"
#include "widgets/CFilterEdit.h"
#include "widgets/CHoverButton.h"
#include "widgets/KeyboardAccess.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mivo {
namespace {

using fakes::FakeDialogs;
using fakes::FakePort;

// Names a widget by class and object name in failure messages. The inner parentheses build a
// QString first, since two plain C strings cannot be added.
std::string describe(const QWidget* w) {
    return (w->metaObject()->className() + (" " + w->objectName())).toStdString();
}

class KeyboardTest : public testkit::ConsoleFixture<>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        build(port, testkit::Framing::ViewAlone);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    }

    // What a user operates: buttons, faders, boxes and the graph's band points, shown and
    // enabled. Not the arrows beside a box (its Up and Down keys step them).
    std::vector<QWidget*> operable() const {
        std::vector<QWidget*> found;
        for (QWidget* w : view->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QPushButton*>(w) != nullptr ||
                                 qobject_cast<ResponseGraph*>(w) != nullptr ||
                                 qobject_cast<QSlider*>(w) != nullptr ||
                                 qobject_cast<QLineEdit*>(w) != nullptr;
            if (control && w->isVisibleTo(view) && w->isEnabled()) {
                found.push_back(w);
            }
        }
        return found;
    }

    // The focus from `start`, Tab after Tab, until it comes back.
    std::vector<QWidget*> tabChain(QWidget* start) const {
        start->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> chain{QApplication::focusWidget()};
        // The bound ends the walk when Tab runs in a ring that bypasses start. Such a chain grows
        // to 501 entries and gives itself away by its duplicates.
        for (int i = 0; i < 500; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // The start is not added a second time, so a sound chain holds each widget once.
            if (now == start || now == nullptr) {
                break;
            }
            chain.push_back(now);
        }
        return chain;
    }

    QPoint at(const QWidget* w) const { return w->mapTo(view, QPoint(0, 0)); }

    FakePort port;
};

TEST_P(KeyboardTest, TabReachesEveryControlOnceGroupByGroup) {
    const int pageIndex = GetParam();
    view->SelectPage(pageIndex);
    QApplication::processEvents();
    const std::vector<QWidget*> chain = tabChain(view->commandButton(button::kOpenPreset));

    const std::vector<QWidget*> expected = operable();
    const std::set<QWidget*> reached(chain.begin(), chain.end());
    EXPECT_EQ(reached.size(), chain.size()) << "a control reached twice";
    for (QWidget* w : expected) {
        EXPECT_TRUE(reached.count(w)) << "Tab never reaches " << describe(w);
    }
    for (QWidget* w : chain) {
        EXPECT_NE(std::find(expected.begin(), expected.end(), w), expected.end())
            << "Tab stops at " << describe(w) << ", which is no control";
    }

    // The command row from the left, the page row from the left, then the page.
    ParameterPage* page = view->page(pageIndex);
    const auto firstOnPage =
        std::find_if(chain.begin(), chain.end(), [&](QWidget* w) { return page->isAncestorOf(w); });
    ASSERT_NE(firstOnPage, chain.end());
    for (auto it = chain.begin(); it != firstOnPage; ++it) {
        EXPECT_FALSE(page->isAncestorOf(*it));
    }
    for (auto it = firstOnPage; it != chain.end(); ++it) {
        EXPECT_TRUE(page->isAncestorOf(*it)) << describe(*it) << " among the page's controls";
    }
    // Group box by group box: each group's controls one after another, in reading order within
    // it, and the groups in reading order of their corners.
    const auto groupOf = [&](const QWidget* w) -> const QGroupBox* {
        const QGroupBox* found = nullptr;
        for (const QGroupBox* g : page->findChildren<QGroupBox*>()) {
            const QRect box(g->mapTo(page, QPoint(0, 0)), g->size());
            const bool smaller =
                found == nullptr || g->width() * g->height() < found->width() * found->height();
            if (box.contains(w->mapTo(page, w->rect().center())) && smaller) {
                found = g;
            }
        }
        return found;
    };
    const auto inReadingOrder = [](QPoint a, QPoint b) {
        return (std::abs(b.y() - a.y()) <= 8 && b.x() > a.x()) || b.y() > a.y() + 8;
    };
    std::vector<const QGroupBox*> left;
    for (auto it = firstOnPage + 1; it != chain.end(); ++it) {
        const QGroupBox* before = groupOf(*(it - 1));
        const QGroupBox* now = groupOf(*it);
        if (now != nullptr && now == before) {
            EXPECT_TRUE(inReadingOrder(at(*(it - 1)), at(*it)))
                << describe(*it) << " after " << describe(*(it - 1)) << " in one group";
        } else if (before != nullptr) {
            left.push_back(before);
        }
        if (now != nullptr) {
            EXPECT_EQ(std::count(left.begin(), left.end(), now), 0)
                << describe(*it) << ": its group was left before";
        }
    }
    for (std::size_t i = 1; i < left.size(); ++i) {
        EXPECT_TRUE(inReadingOrder(left[i - 1]->pos(), left[i]->pos()))
            << "group at (" << left[i]->x() << "," << left[i]->y() << ") before the one at ("
            << left[i - 1]->x() << "," << left[i - 1]->y() << ")";
    }
}

// On the effect page: mode and extension, the effect's own parameters, then the levels.
TEST_F(KeyboardTest, EffectPageTabsThroughItsParametersBeforeTheLevels) {
    const std::vector<QWidget*> chain = tabChain(view->pageButton(CMivoView::EffectPage));
    const auto position = [&](const char* id) {
        const auto it = std::find_if(chain.begin(), chain.end(),
                                     [&](QWidget* w) { return w->objectName() == id; });
        return it - chain.begin();
    };
    const auto mode = position("1108");    // the mode box
    const auto echoMix = position("1023"); // the last of the effect's parameters
    const auto mainLevel = position("1094");
    const auto firstBandType = position("1079"); // its first band's gain box
    ASSERT_LT(firstBandType, static_cast<std::ptrdiff_t>(chain.size()));
    EXPECT_LT(echoMix, mainLevel) << "the parameters before the level faders";
    EXPECT_LT(mainLevel, firstBandType) << "the levels before the equaliser";
    EXPECT_LT(mode, echoMix);
}

// Applies to the TEST_P case alone; the TEST_F cases run once, whatever pages are listed.
INSTANTIATE_TEST_SUITE_P(EveryPage, KeyboardTest,
                         ::testing::Values(CMivoView::EffectPage, CMivoView::MicPage,
                                           CMivoView::MusicPage, CMivoView::OutputPage));

TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // The remainder wraps from the last page to the first, so the target is a page not yet
        // shown and the check cannot pass without a press.
        const int next = (view->visiblePage() + 1) % CMivoView::kPageCount;
        CHoverButton* pageButton = view->pageButton(next);
        pageButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pageButton, key);
        // Polls for up to two seconds, as the press may take effect only after further events.
        QTRY_COMPARE_WITH_TIMEOUT(view->visiblePage(), next, 2000);
    }
    // A plain push button: the mode button changes its caption.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QPushButton* mode = view->commandButton(button::kMode);
        // The caption is read anew for each key, because the previous press has already changed
        // it.
        const QString before = mode->text();
        mode->setFocus(Qt::TabFocusReason);
        QTest::keyClick(mode, key);
        QTRY_VERIFY_WITH_TIMEOUT(mode->text() != before, 2000);
    }
}

// Enter in a typed box commits it and hands the focus to the view; Tab then goes on from the box.
TEST_F(KeyboardTest, TabAfterEnterInABoxGoesOnFromTheBox) {
    session->ModeButton(); // full-function editing: the frequency boxes take typing
    const std::vector<QWidget*> chain = tabChain(view->commandButton(button::kOpenPreset));
    const auto box = std::find_if(chain.begin(), chain.end(), [](QWidget* w) {
        return qobject_cast<CFilterEdit*>(w) != nullptr;
    });
    ASSERT_NE(box, chain.end());
    ASSERT_NE(box + 1, chain.end());
    ASSERT_NE(box, chain.begin());
    for (const bool forward : {true, false}) {
        (*box)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(*box, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), forward ? *(box + 1) : *(box - 1))
            << describe(QApplication::focusWidget());
    }
}

TEST_F(KeyboardTest, ArrowKeysStillMoveAFocusedFader) {
    // The first fader of the effect page, reached by Tab.
    const std::vector<QWidget*> chain = tabChain(view->commandButton(button::kOpenPreset));
    const auto fader = std::find_if(chain.begin(), chain.end(), [](QWidget* w) {
        return qobject_cast<QSlider*>(w) != nullptr;
    });
    ASSERT_NE(fader, chain.end());
    auto* slider = static_cast<QSlider*>(*fader);
    slider->setFocus(Qt::TabFocusReason);
    const int before = slider->value();
    // Positions count from the top, so Up lowers the slider's value and Down raises it. At the
    // minimum Up could change nothing, so Down is pressed there.
    QTest::keyClick(slider, before > slider->minimum() ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_NE(slider->value(), before);
}

TEST_F(KeyboardTest, FocusFrameOutlinesTheFocusedControl) {
    const auto* focusFrame = view->findChild<FocusFrame*>();
    ASSERT_NE(focusFrame, nullptr);

    view->SelectPage(CMivoView::MicPage);
    QWidget* target = nullptr;
    for (QWidget* w : tabChain(view->commandButton(button::kOpenPreset))) {
        if (view->page(CMivoView::MicPage)->isAncestorOf(w)) {
            target = w;
            break;
        }
    }
    ASSERT_NE(target, nullptr);
    target->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(focusFrame->target(), target);

    const QImage shot = view->grab().toImage();
    const QRect r(at(target), target->size());
    // Both pixels of the focusFrame's width, on each side, in the focusFrame's colour.
    for (int d = 0; d < FocusFrame::kWidth; ++d) {
        for (const QPoint p :
             {QPoint(r.center().x(), r.top() + d), QPoint(r.center().x(), r.bottom() - d),
              QPoint(r.left() + d, r.center().y()), QPoint(r.right() - d, r.center().y())}) {
            EXPECT_EQ(shot.pixelColor(p), FocusFrame::kColour) << p.x() << "," << p.y();
        }
    }
    // The documentation's picture of it, when asked for.
    const QString docs = qEnvironmentVariable("MIVO_DOCS_SHOTS");
    if (!docs.isEmpty()) {
        shot.save(QDir(docs).filePath("focus-focusFrame.png"));
    }

    view->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(focusFrame->isVisible()) << "the view itself has no focusFrame";
}

} // namespace
} // namespace mivo
