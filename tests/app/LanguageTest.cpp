/*
 * Checks how the console picks Chinese or English and what that choice does to its texts. The pick
 * is tested twice, on plain lists of language names and in a spawned probe process whose locale
 * variables each row sets. The effect is then tested through LanguageScope, a local object that
 * holds the language until its block ends, so texts are looked up while it is alive. Fixed texts
 * of the core are compared with the English catalogue, and last the whole window is built on a
 * fake port and fake dialogs and walked page by page in search of leftover Chinese.
 */
#include "app/Language.h"
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "app/AppOptions.h"
#include "link/LinkSequencer.h"
#include "link/fakes/LinkFakes.h"
#include "model/DisplayTexts.h"
#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"
#include "serial/SerialOwner.h"
#include "widgets/CHoverButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

using fakes::FakeDialogs;
using fakes::FakePort;

// CJK ideographs, radicals, kana and CJK punctuation, and the full-width forms ("：").
bool hasCjk(const QString& text) {
    for (const QChar c : text) {
        // One UTF-16 unit is tested at a time, so a character beyond U+FFFF, held as two
        // surrogates, matches none of the ranges. The full-width colon, U+FF1A, is caught by the
        // last one.
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// The list is read in order and languages the console lacks are passed over: "fr", "fr-FR", "zh"
// gives Chinese, while "ja-JP", "en-US", "zh-CN" stops at English. When nothing in the list is
// offered, or the list is empty, English is the answer; "C" counts as Chinese.
TEST(LanguageChoice, FirstUiLanguageTheConsoleOffersDecides) {
    const struct {
        QStringList uiLanguages;
        Language expected;
    } cases[] = {
        {{"zh-CN", "zh-Hans-CN", "zh"}, Language::Chinese},
        {{"zh-TW", "zh-Hant-TW"}, Language::Chinese},
        {{"zh_HK"}, Language::Chinese},
        {{"C"}, Language::Chinese},
        {{"en-US", "en-Latn-US", "en"}, Language::English},
        {{"en-GB"}, Language::English},
        {{"de-DE", "de-Latn-DE", "de"}, Language::English},
        {{"fr", "fr-FR", "zh", "zh-CN"}, Language::Chinese},
        {{"ja-JP", "en-US", "zh-CN"}, Language::English},
        {{}, Language::English},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageForUi(c.uiLanguages), c.expected)
            << c.uiLanguages.join(',').toStdString();
    }
}

// The probe reads the locale environment as QLocale::system() does in the console.
TEST(LanguageChoice, OptionElseTheLocaleEnvironment) {
    // The rows fix the precedence. LC_ALL, LC_MESSAGES and LANGUAGE each win over LANG, and the
    // option wins over the environment: LANG zh_CN with the option "en" must print "en".
    const struct {
        std::vector<std::pair<QString, QString>> environment;
        QString option;
        const char* expected;
    } cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, "", "zh"},
        {{{"LANG", "zh_TW.UTF-8"}}, "", "zh"},
        {{{"LANG", "C"}}, "", "zh"},
        {{{"LANG", "POSIX"}}, "", "zh"},
        {{{"LANG", "C.UTF-8"}}, "", "zh"},
        {{}, "", "zh"}, // no locale at all: C
        {{{"LANG", "en_US.UTF-8"}}, "", "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "", "en"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}}, "", "zh"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, "", "zh"},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "C"}}, "", "zh"},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "", "en"},
        {{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "en_GB:en"}}, "", "en"},
        {{{"LANG", "zh_CN.UTF-8"}}, "en", "en"},
        {{{"LANG", "en_US.UTF-8"}}, "zh", "zh"},
    };
    for (const auto& c : cases) {
        // The child starts from this process's environment, so it keeps everything else it may
        // need to run, such as library paths.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A locale variable set on the machine that runs the test would otherwise leak into the
        // row: an LC_ALL from the shell would beat the row's LANG.
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            environment.remove(name);
        }
        QString described;
        for (const auto& [name, value] : c.environment) {
            environment.insert(name, value);
            described += name + "=" + value + " ";
        }
        QProcess probe;
        probe.setProcessEnvironment(environment);
        // A process of its own gives each row a fresh locale without touching this one's. The path
        // of the probe comes in as a macro, and an empty option is passed as no argument at all,
        // not as an empty one.
        probe.start(MIVO_LANGUAGE_PROBE,
                    c.option.isEmpty() ? QStringList() : QStringList{c.option});
        // Also false when the probe could not be started. The first failure ends the test, since
        // the output compared next would mean nothing.
        ASSERT_TRUE(probe.waitForFinished(30000)) << described.toStdString();
        EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), c.expected)
            << described.toStdString() << c.option.toStdString();
    }
}

// The file dialogs' titles and the message boxes' buttons are Qt's own texts.
TEST(LanguageScope, QtsOwnTextsFollowTheLanguageWhileItLasts) {
    {
        // The scopes sit in separate blocks so that the first is gone before the second begins;
        // each lookup must stay inside its block.
        const LanguageScope scope(Language::Chinese);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "另存为");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
    }
    {
        const LanguageScope scope(Language::English);
        // English is the source language of Qt's texts, so here the key itself comes back.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
        // The window's own source texts are Chinese and serve as lookup keys, so it is English
        // that needs a catalogue entry.
        EXPECT_EQ(QCoreApplication::translate("mivo::CMivoView", "断开联接"), "Disconnect");
    }
    // With both scopes ended, the lookup falls back to the source text, which shows that the
    // English catalogue went away with its scope.
    EXPECT_EQ(QCoreApplication::translate("mivo::CMivoView", "断开联接"), "断开联接");
}

// Every fixed text the core hands the window: marked, translated into English, and shown
// unchanged in Chinese. Other texts (a message naming a file) pass as they are.
TEST(CoreTexts, EachFixedTextHasItsEnglishAndStaysInChinese) {
    // The list is kept by hand: a fixed text added to the core is checked only once it stands here
    // too.
    std::vector<std::string> texts = {fullFunctionCaption(0),
                                      fullFunctionCaption(1),
                                      std::string(linktext::kCaption),
                                      std::string(linktext::kNoSerialPort),
                                      std::string(linktext::kNoPortOpens),
                                      std::string(linktext::kNoDeviceAnswers),
                                      std::string(linktext::kReadDone),
                                      std::string(linktext::kWriteDone),
                                      std::string(linktext::kDisconnected),
                                      std::string(preset::kDialogFilter),
                                      std::string(preset::kLoadCaption),
                                      std::string(preset::kSaveCaption),
                                      std::string(preset::kInvalidFile),
                                      std::string(preset::kSaveFailed),
                                      kSerialErrorCaption};
    for (int mode = 0; mode < 3; ++mode) {
        texts.push_back(effectModeName(mode));
    }
    // Built at run time in real use, with a file name in it, so no catalogue can hold it;
    // shownText must hand it back untouched.
    const std::string other = "Cannot open \"/tmp/x.cfg\": No such file or directory";

    QTranslator english;
    // This translator is not installed but asked directly, because it answers a missing entry with
    // an empty string. The search for Chinese characters further down could not tell: a source
    // text without any would pass it untranslated.
    ASSERT_TRUE(english.load(":/i18n/mivo_en.qm"));
    {
        const LanguageScope scope(Language::Chinese);
        for (const std::string& text : texts) {
            EXPECT_FALSE(english.translate("mivo::CoreText", text.c_str()).isEmpty())
                << text << " is not marked for translation";
            EXPECT_EQ(shownText(text).toStdString(), text);
        }
    }
    const LanguageScope scope(Language::English);
    for (const std::string& text : texts) {
        EXPECT_FALSE(hasCjk(shownText(text))) << text;
    }
    EXPECT_EQ(shownText(other).toStdString(), other);
    EXPECT_EQ(shownText(preset::kSaveCaption), "Warning");
    EXPECT_EQ(shownEffectModeName(7), "7"); // a code from a file has no name
}

// Every visible text of the window, page by page.
std::vector<std::pair<std::string, QString>> visibleTexts(const CMainFrame& frame) {
    // Works only on a frame that has been shown, and sees just the selected page. Each text is
    // paired with the name of its control, or with a plain word for labels and group boxes, so
    // that a failure can say where it was found.
    std::vector<std::pair<std::string, QString>> texts = {{"title", frame.windowTitle()}};
    for (const QWidget* w : frame.findChildren<QWidget*>()) {
        // isVisible() is false for a child of a hidden page, so the caller has to select each page
        // in turn to reach all of them.
        if (!w->isVisible()) {
            continue;
        }
        const std::string name = w->objectName().toStdString();
        if (!w->toolTip().isEmpty()) {
            texts.emplace_back(name + " tooltip", w->toolTip());
        }
        // The chain stops at the first cast that fits. CHoverButton has its branch ahead of the
        // general button so that its caption is collected as well as its text.
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            texts.emplace_back("label", label->text());
        } else if (const auto* hover = qobject_cast<const CHoverButton*>(w)) {
            texts.emplace_back(name, hover->caption());
            texts.emplace_back(name, hover->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            texts.emplace_back(name, button->text());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            texts.emplace_back(name, edit->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            texts.emplace_back("group", group->title());
        }
    }
    return texts;
}

TEST(EnglishWindow, ShowsNoChineseAndItsButtonsHoldTheirCaptions) {
    AppOptions options;
    std::string message;
    // The language goes the whole way from the command line, through the parsed options and
    // chooseLanguage, to the window.
    ASSERT_EQ(parseAppOptions({"--lang", "en"}, options, message), ParseOutcome::Run);
    // Must come before the window is built, since texts set during construction are looked up
    // then. Being declared earlier, it also outlives the window, as do the console state, port and
    // dialogs.
    const LanguageScope scope(chooseLanguage(options.language));
    ConsoleState console;
    FakePort port;
    FakeDialogs dialogs;
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::InWindow);
    CMivoView* view = &window->view();
    CMainFrame& frame = *window->frame();
    frame.show();
    // Lets the pending show and layout events run, so that visibility and widths are final before
    // they are read.
    QApplication::processEvents();

    constexpr int kButtonChrome = 6; // the bevel around a push button's caption
    // A caption fits when its advance in the button's own font plus the bevel is no more than the
    // button's width: 70 pixels of text need a button of at least 76. It is a lambda because the
    // captions are measured again after the mode changes.
    const auto expectCaptionsFit = [&] {
        for (int id : {1201, 1202, 1203, 1204, 1205, 1206}) {
            const QPushButton* b = view->commandButton(id);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + kButtonChrome, b->width())
                << id << " '" << b->text().toStdString() << "'";
        }
        for (int i = 0; i < CMivoView::kPageCount; ++i) {
            const CHoverButton* b = view->pageButton(i);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->caption()) + kButtonChrome, b->width());
        }
    };
    for (int page = 0; page < CMivoView::kPageCount; ++page) {
        view->SelectPage(page);
        QApplication::processEvents();
        for (const auto& [where, text] : visibleTexts(frame)) {
            EXPECT_FALSE(hasCjk(text))
                << "page " << page << ", " << where << ": '" << text.toStdString() << "'";
        }
    }
    EXPECT_EQ(frame.windowTitle(), "Karaoke Preamplifier Console [V5270]");
    EXPECT_EQ(view->commandButton(button::kRead)->text(), "Read from device");
    expectCaptionsFit();
    // The click changes the button's caption, so the fit measured before no longer proves anything
    // and is checked once more.
    QTest::mouseClick(view->commandButton(button::kMode), Qt::LeftButton);
    EXPECT_EQ(view->commandButton(button::kMode)->text(), "Full-function mode");
    expectCaptionsFit();

    // A link message in English.
    port.existing = {1};
    // Port 1 both exists and opens, yet the fake gives no reply, which leads to the "no device
    // answers" message and not to one of the port messages.
    port.openable = {1};
    QTest::mouseClick(view->commandButton(button::kRead), Qt::LeftButton);
    // Runs the event loop while waiting, so the link attempt can go on and end in a box.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), std::size_t(1), 3000);
    EXPECT_EQ(dialogs.shown[0].caption, "Message");
    EXPECT_EQ(dialogs.shown[0].text, shownText(linktext::kNoDeviceAnswers));
    // The comparison with shownText would hold even if the message were left untranslated, so its
    // opening words are checked separately.
    EXPECT_FALSE(dialogs.shown[0].text.startsWith("Device Not Found"));
}

} // namespace
} // namespace mivo
