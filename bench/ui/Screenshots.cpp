// Renders the window with each page in front to PNG files, for the documentation, once in
// Chinese (page-effect.png ...) and once in English (page-effect-en.png ...), and the editor:
// the File menu open, a page with changes marked, and the compare window:
//   mivo_screenshots DIR [PRESET]
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/CompareWindow.h"
#include "app/Console.h"
#include "app/ConsoleSession.h"
#include "app/EditHistory.h"
#include "app/Language.h"
#include "link/fakes/LinkFakes.h"
#include "presets/PresetFile.h"

#include "pages/PageControls.h"
#include "pages/ParameterPage.h"
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

// Prints the failed path to stderr and returns false, which the callers hand up until main exits
// with 1. QImage takes the format from the suffix, so `name` has to end in one it can write.
bool save(const QImage& image, const QDir& dir, const QString& name) {
    const QString file = dir.filePath(name);
    if (!image.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// The window with its File menu open, the microphone page with three changes marked, and the
// compare window against a setting that differs on the music page.
bool shootEditor(const QDir& dir, mivo::CMainFrame& frame, mivo::CMivoView& view,
                 mivo::ConsoleState& console, const QString& suffix) {
    using mivo::CMivoView;
    view.session().history().startAfresh();
    view.SelectPage(CMivoView::MicPage);
    mivo::ParameterPage* mic = view.page(CMivoView::MicPage);
    // Four steps on one slider, one on another and one arrow click make six actions on three
    // controls, hence three changes.
    for (int i = 0; i < 4; ++i) {
        mic->findChild<QSlider*>("1096")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    }
    mic->findChild<QSlider*>("1133")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    mic->findChild<mivo::SpinArrows*>("1168")->upButton()->click();
    // The program never enters app.exec(), so posted events such as layout requests are handled
    // only where processEvents is called, here before the grab.
    QApplication::processEvents();
    if (!save(frame.grab().toImage(), dir, QStringLiteral("editor-marks%1.png").arg(suffix))) {
        return false;
    }

    // Takes the first action of the menu bar as the File menu; the bar must not be empty and that
    // action must own a menu.
    QMenu* file = frame.menuBar()->actions().front()->menu();
    const QPoint at =
        frame.menuBar()->actionGeometry(frame.menuBar()->actions().front()).bottomLeft();
    // popup() returns at once, where exec() would wait for a choice and block the run.
    file->popup(frame.mapToGlobal(at));
    QApplication::processEvents();
    // grab() renders the frame and its child widgets, but an open menu is a window of its own, so
    // its picture is painted in at its place in frame coordinates.
    QImage shot = frame.grab().toImage();
    {
        // The block ends the painter before the image is saved.
        QPainter p(&shot);
        p.drawPixmap(frame.mapFromGlobal(file->pos()), file->grab());
    }
    file->hide();
    if (!save(shot, dir, QStringLiteral("editor-menu%1.png").arg(suffix))) {
        return false;
    }

    // A copy, so the console's own image stays as it is. A value set below that the preset already
    // holds makes no difference to compare.
    mivo::ParameterImage other = console.image;
    other.set(mivo::layout::band(mivo::layout::kMusEq, 1) + mivo::layout::kBandGain, 36);
    other.set(mivo::layout::band(mivo::layout::kMusEq, 3) + mivo::layout::kBandGain, 14);
    other.set(mivo::layout::kMusLimiter, 20);
    other.set(mivo::layout::kOutBassPhase, 1);
    // Though it has a parent, the window lives on the stack: it goes at the return, before the
    // frame, and Qt then drops it from the frame's children.
    mivo::CompareWindow compare(view.session(), &frame);
    compare.compareWith(other, QStringLiteral("venue.cfg"));
    compare.selectPage(mivo::GraphPage::Music);
    compare.table()->selectRow(0);
    compare.show();
    QApplication::processEvents();
    return save(compare.grab().toImage(), dir, QStringLiteral("editor-compare%1.png").arg(suffix));
}

bool shoot(const QDir& dir, const char* preset, mivo::Language language, const QString& suffix) {
    // Comes before buildConsole and, being declared first, is destroyed last, so the window lives
    // wholly within this language.
    const mivo::LanguageScope scope(language);
    mivo::ConsoleState console;
    mivo::fakes::FakePort port;
    mivo::fakes::FakeDialogs dialogs;
    const auto window = mivo::buildConsole({console, port, dialogs});
    mivo::CMivoView* view = &window->view();
    mivo::CMainFrame& frame = *window->frame();
    if (preset != nullptr) {
        const auto result = mivo::loadPreset(preset, console.image);
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return false;
        }
        // The pages were built before the preset was loaded into the image, so they have to be
        // brought up to date.
        view->RefreshAllPages();
    }
    frame.show();
    const char* names[] = {"effect", "mic", "music", "output"};
    for (int page = 0; page < mivo::CMivoView::kPageCount; ++page) {
        view->SelectPage(page);
        QApplication::processEvents();
        // Page 2 with the suffix "-en" gives page-music-en.png. `names` is indexed by page number
        // and needs an entry for each page below kPageCount.
        const QString file = dir.filePath(QStringLiteral("page-%1%2.png").arg(names[page], suffix));
        if (!frame.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return shootEditor(dir, frame, *view, console, suffix);
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin when constructed. A value set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Counted after QApplication has removed the Qt options it knows from argv, so DIR is argv[1]
    // even when such options came first.
    if (argc < 2) {
        std::fprintf(stderr, "usage: mivo_screenshots DIR [PRESET]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const char* preset = argc > 2 ? argv[2] : nullptr;
    // A failure in Chinese skips the English run; pictures already written stay.
    const bool ok = shoot(dir, preset, mivo::Language::Chinese, QString()) &&
                    shoot(dir, preset, mivo::Language::English, QStringLiteral("-en"));
    return ok ? 0 : 1;
}
