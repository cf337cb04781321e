#pragma once
// EditBox: a text field on a background image. Anchor (0.5, 0.5); the
// content size is the size given at creation and the background is stretched
// to it with its corners kept.
//
// A tap on the box focuses it (a screen may also focus it with
// beginEditing, as a dialog with one field does when it opens): typed text
// goes to it until Enter, Escape (the back key) or a touch elsewhere ends
// editing. The tap also puts the caret where it lands. Enter then reports
// onReturn (a form submits on it); Tab moves the typing on to the next
// field of a form and Shift+Tab back (linkFields).
//
// What every text field does: a caret that moves by character (a letter and
// the accents typed on it are one) with Left and Right, to the line's ends
// with Home and End; typing, Backspace and Delete at the caret; select all,
// cut, copy and paste through the runtime's clipboard; the wheel scrolls a
// text longer than the box; an input method's composition is shown at the
// caret, underlined, until it is committed.
//
// The contract of what the box holds, whatever the way in (typed, pasted,
// committed, set): numeric input keeps digits only; single-line and e-mail
// input drop line breaks; the maximum length counts characters (UTF-8 code
// points), not bytes, and a paste that would pass it keeps the characters
// that fit. Masked input shows one dot per character and never puts its text
// on the clipboard (copy and cut do nothing).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Director.h"
#include "toolkit/Node.h"
#include "toolkit/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace tk {

class Label;
class Runtime;
struct Image;

enum class InputMode { Any, EmailAddress, Numeric, SingleLine };
enum class InputFlag { Normal, Password };

class EditBox : public Node, public TextInputClient {
public:
    // The box draws and measures with `runtime`'s images and fonts.
    static std::shared_ptr<EditBox> create(Runtime& runtime, Size size, const std::string& backgroundImage);
    explicit EditBox(Runtime& runtime);
    ~EditBox() override;

    // Replaces the text and puts the caret at its end.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setFont(const std::string& fontFile, float size);
    void setFontColor(Color3B c);
    void setPlaceHolder(const std::string& text);
    void setInputMode(InputMode m) { m_mode = m; }
    InputMode getInputMode() const { return m_mode; }
    void setInputFlag(InputFlag f);
    InputFlag getInputFlag() const { return m_flag; }
    void setMaxLength(int characters) { m_maxLength = characters; }
    int getMaxLength() const { return m_maxLength; }

    void beginEditing();
    void endEditing();
    bool isEditing() const { return m_editing; }
    std::function<void(EditBox&)> onEditingEnded;
    // After Enter has ended editing (after onEditingEnded).
    std::function<void(EditBox&)> onReturn;
    // After the text changed by typing, pasting, cutting or setText (a
    // counter beside the box follows it).
    std::function<void(EditBox&)> onTextChanged;
    // Tab order: each field's next is the one after it, the last's the
    // first; Shift+Tab goes the other way. A field off screen is skipped.
    static void linkFields(const std::vector<std::shared_ptr<EditBox>>& fields);

    // The caret and the selection, as byte positions in getText() (the
    // selection is empty when they are equal). Tests and screens read them.
    std::size_t caret() const { return m_caret; }
    std::size_t selectionStart() const { return std::min(m_anchor, m_caret); }
    std::size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    const std::string& composition() const { return m_composition; }
    // The first line shown of a text longer than the box.
    int firstShownLine() const { return m_firstLine; }

    // The text as shown (dots when masked), without a composition.
    std::string displayedText() const;

    const char* className() const override { return "EditBox"; }
    std::string describedText() const override { return displayedText(); }
    void draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) override;
    void onExit() override;
    bool scrollWheel(Vec2 world, float dy) override;

    // TextInputClient
    void insertText(const std::string& utf8) override;
    void setComposition(const std::string& utf8, int cursor) override;
    void editingKey(KeyCode key) override;
    void detachFromInput() override;
    bool containsPoint(Vec2 world) const override { return hitTest(world); }
    Rect caretRect() const override;

    void setContentSize(Size s) override;

private:
    // What is drawn: the shown text (dots, the composition inserted) broken
    // into lines, and where the caret falls in it.
    struct View {
        std::string text;
        std::vector<TextLine> lines{TextLine{}};
        std::size_t caret = 0;                      // in text
        std::size_t selectionStart = 0, selectionEnd = 0;
        std::size_t compositionStart = 0, compositionEnd = 0;
    };
    bool multiLine() const { return m_mode == InputMode::Any; }
    TTF_Font* measureFont() const;
    std::string allowed(const std::string& utf8) const;
    std::size_t shownPosition(std::size_t textPos) const;
    std::size_t textPosition(std::size_t shownPos) const;
    void replaceSelection(const std::string& utf8);
    void moveCaret(std::size_t to, bool keepSelection = false);
    std::size_t lineOf(std::size_t shownPos) const;
    int visibleLines() const;
    void edited();
    void refresh();
    void placeCaretAt(Vec2 world);
    void restartBlink();

    Runtime* m_runtime;
    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::string m_composition;
    int m_compositionCursor = 0;
    int m_firstLine = 0;
    std::size_t m_viewStart = 0;  // single line: the first byte of the view shown
    View m_view;

    std::string m_placeholder;
    std::shared_ptr<Image> m_background;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<Label> m_hint;
    std::string m_font;
    float m_fontSize = 30;
    Color3B m_fontColor = colors::kBlack;
    InputMode m_mode = InputMode::Any;
    InputFlag m_flag = InputFlag::Normal;
    int m_maxLength = -1;
    bool m_editing = false;
    bool m_caretOn = true;
    std::weak_ptr<EditBox> m_next, m_previous;
};

}  // namespace tk
