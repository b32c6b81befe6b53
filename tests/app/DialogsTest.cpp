/*
 * Opens message boxes through QtDialogs and checks their parent, modality and position. An open
 * box blocks its caller, so watchBox queues a probe first; it runs in the box's own event loop,
 * records what it finds and accepts the box, which lets the call return. If no message box was
 * active, `seen` stays false.
 */
#include "app/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace mivo {
namespace {

struct ShownBox {
    bool seen = false;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint centre;
};

// Shows one box through `show` and notes how it stood while open.
template <class Show> ShownBox watchBox(Show show) {
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = {true, box->parentWidget(), box->windowModality(),
                     box->frameGeometry().center()};
            box->accept();
        }
    });
    show();
    return shown;
}

TEST(QtDialogs, BoxesAreModalToTheirWindowAndCentredOnIt) {
    QWidget window;
    window.setGeometry(40, 60, 1018, 692);
    window.show();
    QtDialogs dialogs(nullptr);
    dialogs.setParentWindow(&window);

    const ShownBox owned =
        watchBox([&] { dialogs.message("Message", "text", Dialogs::Icon::Information); });
    ASSERT_TRUE(owned.seen);
    EXPECT_EQ(owned.parent, &window);
    EXPECT_EQ(owned.modality, Qt::WindowModal);
    // The horizontal and vertical offsets are added: 2 and 2 pixels pass, 3 and 2 do not.
    EXPECT_LE((owned.centre - window.frameGeometry().center()).manhattanLength(), 4);

    const ShownBox alone = watchBox(
        [&] { dialogs.detachedMessage("Application Error", "text", Dialogs::Icon::Error); });
    ASSERT_TRUE(alone.seen);
    EXPECT_EQ(alone.parent, nullptr);
}

} // namespace
} // namespace mivo
