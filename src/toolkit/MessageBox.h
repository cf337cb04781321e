#pragma once
// MessageBox: a modal notice with a title, a text and an OK button, drawn by
// the toolkit over the running scene. While one is shown it takes every
// touch and key; OK, Enter or the back key dismisses it, and the next queued
// box (if any) appears. Every box shown is remembered for tests.
#include <string>
#include <vector>

namespace tk {

struct ShownMessage {
    std::string title;
    std::string text;
};

class MessageBox {
public:
    static void show(const std::string& title, const std::string& text);
    static bool isShowing();
    static void dismiss();
    static const std::vector<ShownMessage>& history();
    static void clearHistory();
    // Texts and font used for every later box.
    static void setButtonText(const std::string& text);
    static void setFont(const std::string& fontFile);
};

}  // namespace tk
