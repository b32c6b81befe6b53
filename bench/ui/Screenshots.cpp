// Renders the window with each page in front to PNG files, for the documentation, once in
// Chinese (page-effect.png ...) and once in English (page-effect-en.png ...):
//   mivo_screenshots DIR [PRESET]
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/Language.h"
#include "link/fakes/LinkFakes.h"
#include "presets/PresetFile.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

bool shoot(const QDir& dir, const char* preset, mivo::Language language, const QString& suffix) {
    const mivo::LanguageScope scope(language);
    mivo::ConsoleState console;
    mivo::fakes::FakePort port;
    mivo::fakes::FakeDialogs dialogs;
    auto* view = new mivo::CMivoView(console, port, dialogs);
    mivo::CMainFrame frame(view);
    if (preset != nullptr) {
        const auto result = mivo::loadPreset(preset, console.image);
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return false;
        }
        view->RefreshAllPages();
    }
    frame.show();
    const char* names[] = {"effect", "mic", "music", "output"};
    for (int page = 0; page < mivo::CMivoView::kPageCount; ++page) {
        view->SelectPage(page);
        QApplication::processEvents();
        const QString file = dir.filePath(QStringLiteral("page-%1%2.png").arg(names[page], suffix));
        if (!frame.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mivo_screenshots DIR [PRESET]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const char* preset = argc > 2 ? argv[2] : nullptr;
    const bool ok = shoot(dir, preset, mivo::Language::Chinese, QString()) &&
                    shoot(dir, preset, mivo::Language::English, QStringLiteral("-en"));
    return ok ? 0 : 1;
}
