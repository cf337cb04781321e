#pragma once
// Clipboard: the system clipboard where there is one (a window under a
// running video system), otherwise one kept by the runtime itself, so that
// headless runs and tests copy and paste the same way.
//
//   runtime.clipboard().setText("36.6");
//   std::string pasted = runtime.clipboard().text();
//
// UTF-8 text only. UI thread only.
#include <string>

namespace tk {

class Clipboard {
public:
    void setText(const std::string& utf8);
    // The text on the clipboard; empty when there is none.
    std::string text() const;

private:
    std::string m_own;  // used while SDL's video system is not running
};

}  // namespace tk
