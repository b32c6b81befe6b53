// What the page tests share: a capturing sink, a view above the page to take
// the focus, lookup of controls by id, a check that the page's layout reads, and pages built
// in either language.
#pragma once

#include "app/Language.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "pages/PageControls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mivo {
// Parameterised tests print the language by name.
inline void PrintTo(Language language, std::ostream* out) {
    *out << (language == Language::English ? "English" : "Chinese");
}
} // namespace mivo

namespace mivo::pagetest {

struct CapturingSink : FrameSink {
    std::vector<std::string> frames;
    std::function<void()> onWrite; // sees the page as it is when the frame goes out
    void Write(std::string_view frame) override {
        if (onWrite) {
            onWrite();
        }
        frames.emplace_back(frame);
    }
};

// One press of a value box's arrows from a stored value: the value, text and frame after it.
struct SpinCase {
    int arrows, edit;
    std::size_t offset;
    int start;
    bool up;
    int value;
    const char* text;
    const char* frame;
};

// A linked console with the default image in full-function editing, and a focus-taking view
// above the page.
template <typename Page> class PageFixture : public ::testing::Test {
protected:
    PageFixture() {
        console.image.ResetToDefaults();
        console.image.set(layout::kHdrFullFunction, 1);
        console.linkReady = true;
        view.setFocusPolicy(Qt::StrongFocus);
        page = new Page(console, sink, &view);
        view.resize(page->size());
        view.show();
        QApplication::processEvents();
    }

    template <typename T = QWidget> T* control(int id) {
        auto* w = page->template findChild<T*>(QString::number(id));
        if (w == nullptr) {
            ADD_FAILURE() << "no control " << id;
            throw std::runtime_error("missing control");
        }
        return w;
    }
    QString text(int id) { return control<QLineEdit>(id)->text(); }
    void up(int arrows) {
        QTest::mouseClick(control<SpinArrows>(arrows)->upButton(), Qt::LeftButton);
    }
    void down(int arrows) {
        QTest::mouseClick(control<SpinArrows>(arrows)->downButton(), Qt::LeftButton);
    }
    void key(int slider, Qt::Key k) {
        auto* s = control<QSlider>(slider);
        s->setFocus();
        QTest::keyClick(s, k);
    }
    // Sets bytes behind the page's back, as a preset or a read would, and refreshes.
    void load(std::initializer_list<std::pair<std::size_t, int>> bytes) {
        for (const auto& [offset, value] : bytes) {
            console.image.set(offset, static_cast<std::uint8_t>(value));
        }
        page->PageRefresh();
        sink.frames.clear();
    }

    // Each case from its own start: one press stores, shows and sends exactly its frame.
    template <std::size_t N> void expectSpins(const SpinCase (&cases)[N]) {
        for (const SpinCase& c : cases) {
            load({{c.offset, c.start}});
            c.up ? up(c.arrows) : down(c.arrows);
            EXPECT_EQ(console.image[c.offset], c.value) << c.arrows << " from " << c.start;
            EXPECT_EQ(text(c.edit), c.text) << c.arrows << " from " << c.start;
            EXPECT_EQ(sink.frames, std::vector<std::string>{c.frame})
                << c.arrows << " from " << c.start;
        }
    }

    ConsoleState console;
    CapturingSink sink;
    QWidget view;
    Page* page = nullptr;
};

// Both languages the window speaks, for the tests that run once per language.
inline auto bothLanguages() {
    return ::testing::Values(Language::Chinese, Language::English);
}
inline std::string languageName(const ::testing::TestParamInfo<Language>& info) {
    return ::testing::PrintToString(info.param);
}

// The translation of the test's language, in place before the page reads its captions.
struct TestLanguage {
    LanguageScope scope{::testing::WithParamInterface<Language>::GetParam()};
};
template <typename Page>
class PageInLanguage : private TestLanguage,
                       public PageFixture<Page>,
                       public ::testing::WithParamInterface<Language> {};

inline bool hasColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu)) {
                return true;
            }
        }
    }
    return false;
}

inline std::string describe(const QWidget* w) {
    if (!w->objectName().isEmpty()) {
        return w->objectName().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return "label '" + label->text().toStdString() + "'";
    }
    return w->metaObject()->className();
}

// Every visible control lies inside the page and overlaps no other; a control stands either
// inside a group frame or clear of it; every caption and value fits its box. Group frames take
// no focus.
inline void expectReadableLayout(const QWidget* page) {
    std::vector<const QWidget*> frames;
    std::vector<const QWidget*> items;
    for (const QObject* child : page->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w == nullptr || w->isHidden()) {
            continue;
        }
        EXPECT_TRUE(page->rect().contains(w->geometry())) << describe(w) << " leaves the page";
        const bool frame = qobject_cast<const QGroupBox*>(w) != nullptr ||
                           (qobject_cast<const QFrame*>(w) != nullptr &&
                            qobject_cast<const QLabel*>(w) == nullptr);
        (frame ? frames : items).push_back(w);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            EXPECT_FALSE(items[i]->geometry().intersects(items[j]->geometry()))
                << describe(items[i]) << " overlaps " << describe(items[j]);
        }
        for (const QWidget* f : frames) {
            const QRect r = items[i]->geometry();
            EXPECT_TRUE(!f->geometry().intersects(r) || f->geometry().contains(r))
                << describe(items[i]) << " straddles a group frame";
        }
    }
    for (const QWidget* f : frames) {
        EXPECT_EQ(f->focusPolicy(), Qt::NoFocus);
        if (const auto* group = qobject_cast<const QGroupBox*>(f)) {
            EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()), group->width());
        }
    }
    // Widths a text needs inside its control: an edit's frame and margins, a button's bevel.
    constexpr int kEditChrome = 8, kButtonChrome = 6;
    for (const QWidget* w : items) {
        const QFontMetrics metrics = w->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << describe(w);
            EXPECT_LE(metrics.height(), label->height()) << describe(w);
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            EXPECT_LE(metrics.horizontalAdvance(edit->text()) + kEditChrome, edit->width())
                << describe(w) << " '" << edit->text().toStdString() << "'";
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + kButtonChrome, button->width())
                << describe(w) << " '" << button->text().toStdString() << "'";
        }
    }
}

} // namespace mivo::pagetest
