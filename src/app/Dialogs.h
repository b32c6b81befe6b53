#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace mivo {

// Message boxes and file dialogs of the view, behind an interface so that tests answer them.
// Who logs in to a venue server, as the login dialog took it.
struct LoginAnswer {
    QString user;
    QString password;
};

class Dialogs {
public:
    enum class Icon { Information, Warning, Error };
    // What to do with changes that are neither saved nor written.
    enum class Unsaved { Save, Write, Discard, Cancel };

    virtual ~Dialogs() = default;
    // Modal to the main window and centred on it: returns once the box is closed. The
    // console's own explanation, when there is one, stands beneath the text.
    virtual void message(const QString& caption, const QString& text, Icon icon,
                         const QString& informative = {}) = 0;
    // A box of its own, owned by no window: the serial driver's failures.
    virtual void detachedMessage(const QString& caption, const QString& text, Icon icon,
                                 const QString& informative = {}) {
        message(caption, text, icon, informative);
    }
    // The chosen preset path, or none when cancelled.
    virtual std::optional<QString> openPresetPath() = 0;
    // The chosen path (an existing file confirmed for replacing), or none when cancelled.
    virtual std::optional<QString> savePresetPath() = 0;
    // Asked before the console's setting is replaced or the window closes with changes; Write is
    // offered to a linked console only.
    virtual Unsaved askUnsaved(bool linked) {
        (void)linked;
        return Unsaved::Discard;
    }
    // Asked before a write that is not linked, with the question naming where it goes: it
    // replaces the whole setting of that processor.
    virtual bool confirmWrite(const QString& question) {
        (void)question;
        return true;
    }
    // A warning with Yes and No, No the default: true for Yes.
    virtual bool confirm(const QString& caption, const QString& text) {
        (void)caption;
        (void)text;
        return true;
    }
    // The chosen venue file, or none when cancelled.
    virtual std::optional<QString> openVenuePath() { return std::nullopt; }
    // Asked before a room's preset is written into its processor.
    virtual bool confirmRoomWrite(const QString& room) {
        (void)room;
        return true;
    }
    // The user and password for the venue server `server` (its "mivos://HOST:PORT"), the
    // password typed unseen; none when cancelled.
    virtual std::optional<LoginAnswer> askLogin(const QString& server) {
        (void)server;
        return std::nullopt;
    }
};

// The real boxes and dialogs, owned by a parent window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    // The main window, once it exists.
    void setParentWindow(QWidget* parent) { parent_ = parent; }
    void message(const QString& caption, const QString& text, Icon icon,
                 const QString& informative = {}) override;
    void detachedMessage(const QString& caption, const QString& text, Icon icon,
                         const QString& informative = {}) override;
    std::optional<QString> openPresetPath() override;
    std::optional<QString> savePresetPath() override;
    Unsaved askUnsaved(bool linked) override;
    bool confirmWrite(const QString& question) override;
    bool confirm(const QString& caption, const QString& text) override;
    std::optional<QString> openVenuePath() override;
    bool confirmRoomWrite(const QString& room) override;
    std::optional<LoginAnswer> askLogin(const QString& server) override;

private:
    QWidget* parent_;
};

} // namespace mivo
