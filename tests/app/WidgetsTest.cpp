/*
 * Drives a filtering line edit and a hover button with synthetic Qt events, then reads back their
 * text, selection, focus, draw state and pixels. The filter rule is first checked on its own as a
 * plain function of mode and character; the widget tests then check that key presses and
 * input-method text go through it while inserted text does not. The edit tests build a fresh
 * fixture for each round, so focus and selection start from a known state. The button tests paint
 * into an image, which also runs the paint code without waiting for the screen.
 */
#include "widgets/CFilterEdit.h"
#include "widgets/CHoverButton.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace mivo {
namespace {

TEST(FilterRefuses, ModesLetThroughTheirCharacters) {
    const struct {
        // Kept as int so that a failure message prints the mode as a number; a std::uint8_t would
        // be streamed as a character.
        int mode;
        const char* passes;
        const char* refused;
    } cases[] = {
        {0, " .0123456789FKOfko", "aA+-(qz~!"},
        {1, " .0123456789Kk", "fFoO-"},
        {2, " .0123456789", "kK-"},
        {3, " -.0123456789", "k+"},
        {4, ".9", "-k"},
        {5, "abc-+!~", "()"},
        {6, "-.", "k"},
        {9, ".", "-"},
        {10, "()abc", ""},
    };
    for (const auto& c : cases) {
        for (const char* p = c.passes; *p; ++p) {
            EXPECT_FALSE(filterRefuses(static_cast<std::uint8_t>(c.mode), char32_t(*p)))
                << c.mode << " '" << *p << "'";
        }
        // The empty string of mode 10 gives no round here, so for that mode just the passing
        // characters are checked.
        for (const char* p = c.refused; *p; ++p) {
            EXPECT_TRUE(filterRefuses(static_cast<std::uint8_t>(c.mode), char32_t(*p)))
                << c.mode << " '" << *p << "'";
        }
    }
    // U+4E2D cut to one byte is 0x2D, and mode 0 refuses '-' in the table above, so this fails if
    // the filter ever narrows the code point before comparing.
    EXPECT_FALSE(filterRefuses(0, U'中')); // its low byte is '-', still never refused
    EXPECT_FALSE(filterRefuses(0, U'\b'));
}

// A view that takes focus, holding a page that does not, holding the box.
struct EditFixture {
    // Must stay the first member: page is built on it, and the child widgets are deleted through
    // their Qt parents when view goes.
    QWidget view;
    QWidget* page = new QWidget(&view);
    CFilterEdit* edit = new CFilterEdit(page);
    QLineEdit* other = new QLineEdit(page);
    EditFixture() {
        // The page keeps Qt's default of taking no focus, so handing the focus up from the box has
        // to pass over it to reach the view.
        view.setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(edit);
        layout->addWidget(other);
        view.resize(200, 100);
        page->resize(200, 100);
        view.show();
        edit->setFocus();
        QApplication::processEvents();
    }
};

TEST(CFilterEdit, TypingKeepsOnlyAllowedCharacters) {
    EditFixture f;
    // No test sets a mode on the box, so they rely on the one it starts with, which takes "1.5k"
    // and refuses the five characters typed next.
    QTest::keyClicks(f.edit, "1.5k");
    EXPECT_EQ(f.edit->text(), "1.5k");
    QTest::keyClicks(f.edit, "aA+-(");
    EXPECT_EQ(f.edit->text(), "1.5k");
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), "1.5");
    f.edit->insert("(x)"); // pasted text is not filtered
    EXPECT_EQ(f.edit->text(), "1.5(x)");
}

TEST(CFilterEdit, EnterAndEscapeHandTheFocusToTheView) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        EditFixture f;
        // Makes the other box next in the tab order, so code that just moved the focus to the next
        // widget would end there and fail.
        QWidget::setTabOrder(f.edit, f.other);
        f.edit->setFocus();
        QTest::keyPress(f.edit, key);
        EXPECT_TRUE(f.edit->hasFocus()) << "moves on release, not on press";
        QTest::keyRelease(f.edit, key);
        EXPECT_TRUE(f.view.hasFocus()) << key;
        EXPECT_FALSE(f.edit->hasFocus());
    }
}

TEST(CFilterEdit, ClickSelectsTheWholeText) {
    for (const auto button : {Qt::LeftButton, Qt::RightButton}) {
        EditFixture f;
        f.other->setFocus();
        f.edit->setText("3.15KH");
        // With the focus elsewhere and nothing selected, both the selection and the focus checked
        // below must come from the click.
        f.edit->deselect();
        QTest::mouseClick(f.edit, button, {}, QPoint(5, 5));
        EXPECT_EQ(f.edit->selectedText(), "3.15KH") << button;
        EXPECT_TRUE(f.edit->hasFocus());
    }
}

TEST(CFilterEdit, RightClickSelectsTheWholeTextBeforeTheMenuOpens) {
    EditFixture f;
    f.other->setFocus();
    f.edit->setText("3.15KH");
    f.edit->deselect();
    // Where the menu opens on the press, this event comes before any release.
    const QPoint at(5, 5);
    // Sent alone, without a press or release, so the selection cannot come from the mouse
    // handlers.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.edit->mapToGlobal(at));
    QApplication::sendEvent(f.edit, &event);
    QWidget* menu = QApplication::activePopupWidget();
    // Fatal, because the menu is used below; it is closed at the end so that no open popup takes
    // the input of later tests.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(f.edit->selectedText(), "3.15KH");
    EXPECT_TRUE(f.edit->hasFocus());
    menu->close();
}

TEST(CFilterEdit, TextFromAnInputMethodPassesTheSameFilter) {
    EditFixture f;
    QInputMethodEvent commit;
    // The filter works character by character: 'a' and '(' drop out and the rest of the commit
    // stays, giving "1.5k".
    commit.setCommitString("1a.5(k");
    QApplication::sendEvent(f.edit, &commit);
    EXPECT_EQ(f.edit->text(), "1.5k");
    QInputMethodEvent wide;
    wide.setCommitString("２中"); // outside ASCII: never refused
    QApplication::sendEvent(f.edit, &wide);
    EXPECT_EQ(f.edit->text(), "1.5k２中");
}

QImage grab(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    // A known background, so pixels the widget leaves unpainted do not hold random memory.
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

TEST(CHoverButton, StatesFollowThePointerAndTheButton) {
    QWidget parent;
    auto* b = new CHoverButton("效果", &parent);
    b->setGeometry(0, 0, 120, 30);
    parent.resize(200, 60);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(b->drawState(), CHoverButton::Normal);

    QTest::mouseMove(b, QPoint(10, 10));
    EXPECT_EQ(b->drawState(), CHoverButton::Hover);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->drawState(), CHoverButton::Pressed);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->drawState(), CHoverButton::Hover) << "keeps the hover look after a click";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->drawState(), CHoverButton::Normal);

    // Hovers again before disabling. No Leave event follows, so the Normal state at the end shows
    // that disabling also drops the hover.
    QTest::mouseMove(b, QPoint(10, 10));
    b->setEnabled(false);
    grab(*b);
    EXPECT_EQ(b->drawState(), CHoverButton::Disabled);
    b->setEnabled(true);
    grab(*b);
    EXPECT_EQ(b->drawState(), CHoverButton::Normal);
}

TEST(CHoverButton, CaptionIsTakenOnceAndColoursShow) {
    CHoverButton b("音乐");
    b.resize(120, 30);
    b.SetFaceColour(QColor(192, 192, 0));
    b.SetTextColour(QColor(0, 0, 255));
    const QImage img = grab(b);
    EXPECT_EQ(b.caption(), "音乐");
    EXPECT_EQ(img.pixelColor(20, 15), QColor(192, 192, 0)); // face
    bool blueText = false;
    // The face colour has no blue in it, so one pure blue pixel is enough to show that the caption
    // was drawn in the text colour; blended edge pixels do not count.
    for (int x = 0; x < img.width() && !blueText; ++x) {
        for (int y = 0; y < img.height() && !blueText; ++y) {
            blueText = img.pixelColor(x, y) == QColor(0, 0, 255);
        }
    }
    EXPECT_TRUE(blueText);
    b.setText("changed");
    // Paints once more after setText(), giving the button the chance to take over the new text,
    // which it must not do.
    grab(b);
    EXPECT_EQ(b.caption(), "音乐");
}

} // namespace
} // namespace mivo
