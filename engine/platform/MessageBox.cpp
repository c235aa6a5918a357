#include "engine/platform/MessageBox.h"

#include "engine/base/Log.h"

namespace engine {
namespace {

// Main thread only (see the header). Never destroyed: a box shown while the process exits
// must still find it.
MessageBox::Presenter& presenter() {
    static auto* installed = new MessageBox::Presenter;
    return *installed;
}

// A box is one log line, whatever the text holds.
std::string oneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

void MessageBox::show(const std::string& title, const std::string& text) {
    logLine("[II] MessageBox " + oneLine(title) + ": " + oneLine(text));
    // A copy, so that a presenter that replaces itself while it runs stays alive until it returns.
    const Presenter current = presenter();
    if (current) current(title, text);
}

void MessageBox::setPresenter(Presenter p) {
    presenter() = std::move(p);
}

bool MessageBox::hasPresenter() {
    return static_cast<bool>(presenter());
}

}  // namespace engine
