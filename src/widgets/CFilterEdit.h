#pragma once

#include <QLineEdit>

#include <cstdint>

namespace mivo {

// Printable ASCII characters (0x21..0x7E) that a box of the given filter mode refuses when
// typed. Blanks, control characters and anything outside ASCII always pass.
bool filterRefuses(std::uint8_t filterMode, char32_t character);

// A single-line box for typed values: keeps letters and punctuation out as they are typed,
// hands the focus to the view on Enter or Escape so that the page commits, and selects the
// whole text on a click so that a new value can be typed over the old one.
class CFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilterEdit(QWidget* parent = nullptr);

    std::uint8_t filterMode() const { return filterMode_; }
    void setFilterMode(std::uint8_t mode) { filterMode_ = mode; }

signals:
    // The box lost the keyboard focus (not to its own context menu): the page commits.
    void focusLost();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::uint8_t filterMode_ = 0;
};

} // namespace mivo
