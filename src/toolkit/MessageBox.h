#pragma once
// MessageBox: a modal notice with a title, a text and an OK button, or a
// question with two buttons, drawn by the toolkit into the director's
// overlay above the running scene. While one is shown it takes every touch
// and key; OK, Enter or the back key dismisses a notice, and the next queued
// box (if any) appears. A question is answered by its buttons: Enter picks
// the first (the one the question offers), the back key the second (leave
// things as they are). A box equal to one already shown or waiting is not
// queued again (a screen that polls every few seconds must not pile up the
// same notice). Every box shown is remembered for tests.
//
//   runtime.messages().show(LocalizedString(ctx, "Message"), LocalizedString(ctx, "wInter"));
//   runtime.messages().ask(title, text, LocalizedString(ctx, "dtQuitLeave"), LocalizedString(ctx, "dtQuitStay"),
//                          [this](bool leave) { if (leave) quit(); });
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Geometry.h"

namespace tk {

class Director;
class FontCache;

struct ShownMessage {
    std::string title;
    std::string text;
    bool operator==(const ShownMessage&) const = default;
};

// The colours of every box; the app sets its own (the toolkit knows no app
// palette). The primary button is filled, the secondary one outlined.
struct MessageBoxStyle {
    Color4B shade{40, 24, 32, 130};  // over everything behind the box
    Color4B panel{255, 249, 243, 255};
    Color3B title{120, 52, 88};
    Color3B text{50, 40, 45};
    Color4B primary{168, 92, 120, 255};
    Color3B primaryCaption{255, 255, 255};
    Color4B secondary{255, 249, 243, 255};
    Color3B secondaryCaption{120, 52, 88};
    Color4B secondaryEdge{168, 92, 120, 255};
};

class MessageBox {
public:
    explicit MessageBox(Director& director) : m_director(director) {}

    void show(const std::string& title, const std::string& text);
    // A question: `answered(true)` when the user picks `yes`, false for `no`
    // or the back key. The answer comes after the box has gone.
    void ask(const std::string& title, const std::string& text, const std::string& yes, const std::string& no,
             std::function<void(bool)> answered);
    bool isShowing() const { return !m_queue.empty(); }
    // Dismisses the box shown (a question as if answered no).
    void dismiss();
    const std::vector<ShownMessage>& history() const { return m_history; }
    void clearHistory() { m_history.clear(); }
    // Drops the shown and waiting boxes and the history; no question is answered.
    void clear();
    // The caption of the OK button, asked for each time a box appears (so
    // that it follows a change of the app's language), and the font of every
    // later box (the toolkit knows no app font: the app names it).
    void setButtonText(std::function<std::string()> caption) { m_button = std::move(caption); }
    void setFont(const std::string& fontFile) { m_font = fontFile; }
    void setStyle(const MessageBoxStyle& style) { m_style = style; }

private:
    struct Box {
        ShownMessage message;
        bool question = false;
        std::string yes, no;  // a question's captions
        std::function<void(bool)> answered;
    };
    void enqueue(Box box);
    void present(const Box& box);
    void close(bool yes);

    Director& m_director;
    std::deque<Box> m_queue;
    std::vector<ShownMessage> m_history;
    std::function<std::string()> m_button;
    std::string m_font;
    MessageBoxStyle m_style;
};

}  // namespace tk
