// Renders the window with each page in front to PNG files, for the documentation:
//   mivo_screenshots DIR [PRESET]
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "link/fakes/LinkFakes.h"
#include "presets/PresetFile.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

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
    mivo::ConsoleState console;
    mivo::fakes::FakePort port;
    mivo::fakes::FakeDialogs dialogs;
    auto* view = new mivo::CMivoView(console, port, dialogs);
    mivo::CMainFrame frame(view);
    if (argc > 2) {
        const auto result = mivo::loadPreset(argv[2], console.image);
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return 1;
        }
        view->RefreshAllPages();
    }
    frame.show();
    const char* names[] = {"effect", "mic", "music", "output"};
    for (int page = 0; page < mivo::CMivoView::kPageCount; ++page) {
        view->SelectPage(page);
        QApplication::processEvents();
        const QString file = dir.filePath(QStringLiteral("page-%1.png").arg(names[page]));
        if (!frame.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
