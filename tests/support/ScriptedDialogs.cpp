/*
 * Takes the place of the ui handler for its life. The constructor installs it, and the destructor
 * closes any notifications still open and then puts the previous handler back. Each message is
 * answered from `answers`, or with the first button of its style when none is left. Input and file
 * requests are answered from queues of optional texts, where an empty entry means a cancel. Every
 * request is recorded for the test to read back.
 */
#include "support/ScriptedDialogs.h"

namespace testing_support {

// setHandler's return is kept so the destructor can restore it. Instances made inside one another
// must end in reverse order.
ScriptedDialogs::ScriptedDialogs() : previous_(ui::setHandler(this)) {}
ScriptedDialogs::~ScriptedDialogs() {
    // Held close callbacks run before the previous handler returns.
    closeNotifications();
    ui::setHandler(previous_);
}

void ScriptedDialogs::notify(const ui::MessageRequest& r, std::function<void()> closed) {
    // Without keepNotificationsOpen the base handler shows the notification. inNotify_ marks any
    // message() it calls as a notification, so that message stays out of `modal`.
    if (!keepNotificationsOpen) {
        inNotify_ = true;
        ui::Handler::notify(r, std::move(closed));
        inNotify_ = false;
        return;
    }
    // The box stays open. Its close callback waits for closeNotifications.
    messages.push_back(r);
    openBoxes_.push_back(std::move(closed));
}

void ScriptedDialogs::closeNotifications() {
    // The list is swapped out first, so a callback that opens another notification adds to a new
    // list and not the one being walked.
    std::vector<std::function<void()>> boxes;
    boxes.swap(openBoxes_);
    for (auto& closed : boxes) closed();
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const auto& m : messages) out << m.prompt;
    return out;
}

QStringList ScriptedDialogs::modalTexts() const {
    QStringList out;
    for (const auto& m : modal) out << m.prompt;
    return out;
}

void ScriptedDialogs::clear() {
    messages.clear();
    modal.clear();
    inputRequests.clear();
    fileRequests.clear();
}

// Only the low three bits of the style choose the button set. For example, vbYesNo is answered
// vbYes, and any set not listed is answered vbOK.
static int firstButton(int style) {
    switch (style & 0x7) {
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        case ui::vbYesNoCancel:
        case ui::vbYesNo: return ui::vbYes;
        case ui::vbRetryCancel: return ui::vbRetry;
        default: return ui::vbOK;
    }
}

int ScriptedDialogs::message(const ui::MessageRequest& r) {
    messages.push_back(r);
    if (!inNotify_) modal.push_back(r);
    if (answers.empty()) return firstButton(r.style);
    int a = answers.front();
    answers.pop_front();
    return a;
}

// The first answer scripted, taken off; none (cancelled) when none is left
// or the answer scripted is a cancel.
// Built anew rather than copied: GCC 12 takes a copied optional<QString> for
// one read uninitialized (-Wmaybe-uninitialized).
static std::optional<QString> takeFront(std::deque<std::optional<QString>>& answers) {
    // A scripted cancel is taken off as well, so the next request gets the answer after it.
    if (answers.empty() || !answers.front()) {
        if (!answers.empty()) answers.pop_front();
        return std::nullopt;
    }
    QString text = std::move(*answers.front());
    answers.pop_front();
    return text;
}

// The request is recorded before it is answered, cancels included.
std::optional<QString> ScriptedDialogs::input(const ui::InputRequest& r) {
    inputRequests.push_back(r);
    return takeFront(inputs);
}

std::optional<QString> ScriptedDialogs::file(const ui::FileRequest& r) {
    fileRequests.push_back(r);
    return takeFront(files);
}

}  // namespace testing_support
