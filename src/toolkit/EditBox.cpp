/*
 * Keeps a UTF-8 text with a caret and a selection anchor, both byte offsets into `m_text`, and
 * shows the part that fits through a label. Input from the host arrives as `insertText`,
 * `setComposition` and `editingKey`; edits pass through `replaceSelection` or `moveCaret`, then
 * `edited`, then `refresh`. `refresh` builds `m_view`, the text as shown, with dots for a password
 * and the composition spliced in at the caret. Drawing, touches and `caretRect` read `m_view`, so
 * it must be rebuilt after the text, caret, size or font changes. Offsets into `m_view.text` are
 * not offsets into `m_text`; `shownPosition` and `textPosition` convert between them.
 */
#include "toolkit/EditBox.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "base/Utf8.h"
#include "toolkit/Label.h"
#include "toolkit/Renderer.h"
#include "toolkit/Runtime.h"

namespace tk {
namespace {

// Taken off each side of the width, but only once off the height: a box 300 wide leaves 252 for
// text.
constexpr float kPadding = 24;           // design units between the frame and the text
constexpr float kCaretWidth = 3;
constexpr const char* kCaretKey = "editbox.caret";
// Tab gives up after this many hidden fields (a form has a handful).
constexpr int kMostLinkedFields = 64;
constexpr Color3B kFocus{214, 120, 140};  // the focus frame, the selection, the composition's underline
// U+2022: every font we ship has it (the black circle U+25CF is missing from
// the UI font and would show as boxes).
constexpr const char* kDot = "\xE2\x80\xA2";  // •
// The UTF-8 length of `kDot`. The password offset conversions multiply and divide by it, so the
// two must change together.
constexpr std::size_t kDotBytes = 3;

// `count` is in characters, not bytes.
std::string dots(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += kDot;
    return out;
}

}  // namespace

// The box must be held by a shared_ptr, because `editingKey` calls `shared_from_this`. Setting the
// size last gives the first layout at the real size.
std::shared_ptr<EditBox> EditBox::create(Runtime& runtime, Size size, const std::string& backgroundImage) {
    auto box = std::make_shared<EditBox>(runtime);
    box->m_background = runtime.images().get(backgroundImage);
    box->setContentSize(size);
    return box;
}

EditBox::EditBox(Runtime& runtime) : m_runtime(&runtime) {
    setAnchorPoint({0.5f, 0.5f});
    m_label = Label::createWithTTF(*m_runtime, "", "", m_fontSize);
    m_label->setAnchorPoint({0, 0.5f});
    Node::addChild(m_label, 1);
    m_hint = Label::createWithTTF(*m_runtime, "", "", m_fontSize);
    m_hint->setAnchorPoint({0, 0.5f});
    m_hint->setOpacity(110);
    Node::addChild(m_hint, 1);

    // The end of the touch is tested again, so a finger that slides off the box does not start
    // editing. While already editing, `beginEditing` returns at once and the tap only moves the
    // caret.
    auto listener = std::make_shared<TouchListener>();
    listener->swallow = true;
    listener->onBegan = [this](Touch& t) { return hitTest(t.location); };
    listener->onEnded = [this](Touch& t) {
        if (!hitTest(t.location)) return;
        beginEditing();
        placeCaretAt(t.location);
    };
    addTouchListener(listener);
}

EditBox::~EditBox() {
    // Editing ends when the box leaves its tree (onExit); a box destroyed
    // while running is still let go of, to be safe.
    if (director() && director()->textInputClient() == this) director()->setTextInputClient(nullptr);
}

void EditBox::setContentSize(Size s) {
    Node::setContentSize(s);
    refresh();
}

void EditBox::setText(const std::string& text) {
    // A stored text may be longer than anyone could type (a restored backup,
    // another program): the box holds what it could have taken, its first
    // characters up to the maximum length, and lays out no more than that.
    m_text = m_maxLength < 0 ? text : text.substr(0, nm::utf8BoundaryAfter(text, std::size_t(m_maxLength)));
    // Scroll positions restart at zero and `refresh` moves them on to the caret, so a long text
    // shows its end. The mode filter of `allowed` is not applied here, and `onTextChanged` fires
    // even for an equal text.
    m_caret = m_anchor = m_text.size();
    m_composition.clear();
    m_firstLine = 0;
    m_viewStart = 0;
    refresh();
    if (onTextChanged) onTextChanged(*this);
}

void EditBox::setFont(const std::string& fontFile, float size) {
    m_font = fontFile;
    m_fontSize = size;
    // The labels are built anew with the font, so colour and hint opacity have to be set again.
    // `removeAllChildren` also takes away any other child added to the box.
    m_label = nullptr;
    removeAllChildren();
    m_label = Label::createWithTTF(*m_runtime, "", fontFile, size);
    m_label->setAnchorPoint({0, 0.5f});
    m_label->setColor(m_fontColor);
    Node::addChild(m_label, 1);
    m_hint = Label::createWithTTF(*m_runtime, m_placeholder, fontFile, size);
    m_hint->setAnchorPoint({0, 0.5f});
    m_hint->setColor(m_fontColor);
    m_hint->setOpacity(110);
    Node::addChild(m_hint, 1);
    refresh();
}

void EditBox::setFontColor(Color3B c) {
    m_fontColor = c;
    if (m_label) m_label->setColor(c);
    if (m_hint) m_hint->setColor(c);
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    refresh();
}

// Masked and plain text differ in byte length, so every offset in `m_view` has to be worked out
// again.
void EditBox::setInputFlag(InputFlag f) {
    m_flag = f;
    refresh();
}

std::string EditBox::displayedText() const {
    if (m_flag != InputFlag::Password) return m_text;
    return dots(nm::utf8Length(m_text));
}

// The box measures at one pixel per design unit, as labels wrap.
TTF_Font* EditBox::measureFont() const {
    Runtime& runtime = *m_runtime;
    // An empty font name means the fallback font. The size is scaled and rounded to a whole
    // number.
    return runtime.fonts().get(m_font.empty() ? runtime.fonts().fallback() : m_font,
                               int(std::lround(m_fontSize * runtime.fonts().textScale())));
}

// In a password box each character becomes one three-byte dot. For "né", offset 3 in the text is
// two characters in, so 6 in the dots. The composition is not counted; `refresh` adds its length
// afterwards.
std::size_t EditBox::shownPosition(std::size_t textPos) const {
    if (m_flag != InputFlag::Password) return textPos;
    return nm::utf8Length(std::string_view(m_text).substr(0, textPos)) * kDotBytes;
}

// The inverse of `shownPosition`: 6 in the dots of "né" is two characters, so byte 3. It holds
// only while nothing is being composed, since it knows nothing of the spliced-in text.
std::size_t EditBox::textPosition(std::size_t shownPos) const {
    if (m_flag != InputFlag::Password) return std::min(shownPos, m_text.size());
    return nm::utf8BoundaryAfter(m_text, shownPos / kDotBytes);
}

// What the box's mode lets in of a text: digits alone in a numeric box, no
// line breaks outside a multi-line one, and never a carriage return (a paste
// from elsewhere may end its lines with one).
std::string EditBox::allowed(const std::string& utf8) const {
    std::string add;
    // Going byte by byte cannot split a character: the bytes of a multi-byte one never equal a
    // line break, and a numeric box drops them all. There, "12a\r\n3" becomes "123".
    for (char ch : utf8) {
        if (ch == '\r') continue;
        if (m_mode == InputMode::Numeric && (ch < '0' || ch > '9')) continue;
        if (!multiLine() && ch == '\n') continue;
        add += ch;
    }
    return add;
}

void EditBox::replaceSelection(const std::string& utf8) {
    std::size_t from = selectionStart(), to = selectionEnd();
    std::string add = utf8;
    if (m_maxLength >= 0) {
        // The selection is about to go, so its characters do not count against the limit. With a
        // maximum of 10, 8 characters and 3 of them selected, `have` is 5 and `room` is 5.
        std::size_t have = nm::utf8Length(m_text) - nm::utf8Length(std::string_view(m_text).substr(from, to - from));
        // The comparison comes first because the unsigned subtraction would wrap when the text is
        // already over the limit.
        std::size_t room = have >= std::size_t(m_maxLength) ? 0 : std::size_t(m_maxLength) - have;
        add.resize(nm::utf8BoundaryAfter(add, room));  // whole characters only
    }
    // An empty `add` with a selection goes on and deletes it, which is how Backspace, Delete and
    // Cut work.
    if (add.empty() && from == to) return;
    m_text.replace(from, to - from, add);
    m_caret = m_anchor = from + add.size();
    // The layout is brought up to date before the handler runs, so a handler that reads the box
    // sees the new state.
    edited();
    if (onTextChanged) onTextChanged(*this);
}

// `to` is a byte offset into `m_text` and should lie on a character boundary; only the upper end
// is clamped here. Unless the selection is kept, the anchor follows and the selection collapses.
void EditBox::moveCaret(std::size_t to, bool keepSelection) {
    m_caret = std::min(to, m_text.size());
    if (!keepSelection) m_anchor = m_caret;
    edited();
}

void EditBox::beginEditing() {
    if (m_editing) return;
    if (!director()) return;  // only a box on screen can be typed into
    m_editing = true;
    m_caretOn = true;
    director()->setTextInputClient(this);
    // The caret flips every half second. `edited` turns it on again, so it is visible right after
    // a key. The key string lets `detachFromInput` stop this timer.
    schedule([this](float) {
        m_caretOn = !m_caretOn;
        requestRedraw();
    }, 0.5f, kCaretKey);
    requestRedraw();
}

// While the box is the director's client, the focus is given up through the director so that its
// raw pointer is cleared; otherwise only the box's own state is left to end.
void EditBox::endEditing() {
    if (director() && director()->textInputClient() == this) director()->setTextInputClient(nullptr);
    else detachFromInput();
}

void EditBox::detachFromInput() {
    // This guard makes a repeated call harmless: `onEditingEnded` fires once for each time editing
    // began.
    if (!m_editing) return;
    m_editing = false;
    m_anchor = m_caret;
    // An unfinished composition is dropped, not committed; it was never part of `m_text`.
    if (!m_composition.empty()) {
        m_composition.clear();
        refresh();
    }
    unschedule(kCaretKey);
    requestRedraw();
    if (onEditingEnded) onEditingEnded(*this);
}

void EditBox::onExit() {
    endEditing();
    Node::onExit();
}

void EditBox::insertText(const std::string& utf8) {
    // The committed text takes the place of the composition, so that is cleared before the new
    // layout.
    m_composition.clear();
    std::string add = allowed(utf8);
    if (add.empty()) {
        edited();  // a composition may have ended in nothing
        return;
    }
    replaceSelection(add);
}

// The composition stays outside `m_text`: `onTextChanged` does not fire, and the mode filter and
// maximum length apply only to the commit. A selection also stays until the commit replaces it.
void EditBox::setComposition(const std::string& utf8, int cursor) {
    m_composition = utf8;
    m_compositionCursor = std::clamp(cursor, 0, int(nm::utf8Length(utf8)));
    edited();
}

void EditBox::linkFields(const std::vector<std::shared_ptr<EditBox>>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The fields form a ring. Of three fields, the first gets the second as next and the third
        // as previous: (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index from
        // wrapping below zero.
        fields[i]->m_next = fields[(i + 1) % fields.size()];
        fields[i]->m_previous = fields[(i + fields.size() - 1) % fields.size()];
    }
}

// Back, Enter and Tab come before the composition test, so they act even while an input method is
// composing.
void EditBox::editingKey(KeyCode key) {
    if (key == KeyCode::Back) {
        endEditing();
        return;
    }
    if (key == KeyCode::Enter) {
        // The handler may replace the screen that holds the box.
        auto self = std::static_pointer_cast<EditBox>(shared_from_this());
        endEditing();
        // The handler is copied first, so it stays alive if it replaces `onReturn` while running.
        // Editing has ended by then.
        if (auto submit = onReturn) submit(*self);
        return;
    }
    if (key == KeyCode::Tab || key == KeyCode::BackTab) {
        auto self = std::static_pointer_cast<EditBox>(shared_from_this());
        // The first field along that is on screen and shown.
        std::shared_ptr<EditBox> to = self;
        for (int hops = 0; hops < kMostLinkedFields; ++hops) {
            // The walk stops at a missing link, back at this box, or at a field that can be used.
            // From A, with B hidden, Tab goes on to C.
            to = (key == KeyCode::Tab ? to->m_next : to->m_previous).lock();
            if (!to || to == self || (to->director() && to->isVisibleInTree())) break;
        }
        // With nowhere to go, editing simply continues in this box.
        if (!to || to == self) return;
        endEditing();
        to->beginEditing();
        return;
    }
    // While an input method composes, the keys that move and delete are its own.
    if (!m_composition.empty()) return;
    const std::size_t from = selectionStart(), to = selectionEnd();
    const bool selection = from != to;
    switch (key) {
        case KeyCode::Backspace:
            // With nothing selected, the anchor moves back one caret stop, and the stretch between
            // is deleted as a selection. If the stop does not move, `replaceSelection` finds
            // nothing to do.
            if (!selection) m_anchor = previousCaretStop(m_text, m_caret);
            replaceSelection("");
            break;
        case KeyCode::Delete:
            if (!selection) m_anchor = nextCaretStop(m_text, m_caret);
            replaceSelection("");
            break;
        // With a selection, the arrows only collapse it: for 2 to 5, Left goes to 2 and Right to
        // 5.
        case KeyCode::Left: moveCaret(selection ? from : previousCaretStop(m_text, m_caret)); break;
        case KeyCode::Right: moveCaret(selection ? to : nextCaretStop(m_text, m_caret)); break;
        case KeyCode::Home:
        case KeyCode::End: {
            // Home and End act on the line as wrapped on screen, whose ends are offsets into the
            // shown text.
            const TextLine& line = m_view.lines[lineOf(m_view.caret)];
            moveCaret(textPosition(key == KeyCode::Home ? line.begin : line.end));
            break;
        }
        case KeyCode::SelectAll:
            m_anchor = 0;
            moveCaret(m_text.size(), true);
            break;
        case KeyCode::Copy:
        case KeyCode::Cut:
            // A masked box keeps its text to itself.
            if (m_flag == InputFlag::Password || !selection) break;
            if (Director* d = director()) d->runtime().clipboard().setText(m_text.substr(from, to - from));
            if (key == KeyCode::Cut) replaceSelection("");
            break;
        case KeyCode::Paste:
            // Pasting goes through `insertText`, so the mode filter and the maximum length apply.
            if (Director* d = director()) insertText(d->runtime().clipboard().text());
            break;
        default: break;
    }
}

std::size_t EditBox::lineOf(std::size_t shownPos) const {
    std::size_t line = 0;
    for (std::size_t i = 1; i < m_view.lines.size(); ++i)
        if (m_view.lines[i].begin <= shownPos) line = i;
    return line;
}

int EditBox::visibleLines() const {
    if (!multiLine()) return 1;
    TTF_Font* font = measureFont();
    float lineHeight = font ? float(TTF_FontLineSkip(font)) : m_fontSize * 1.25f;
    // A height of 200 with lines of 30 gives (200 - 24) / 30, so 5 whole lines. A box too low for
    // one line still counts as one.
    return std::max(1, int((getContentSize().height - kPadding) / std::max(1.f, lineHeight)));
}

// `refresh` must come before `textCaretMoved`, because `caretRect` answers from the new `m_view`.
void EditBox::edited() {
    m_caretOn = true;
    refresh();
    if (m_editing && director() && director()->textInputClient() == this) director()->textCaretMoved();
}

// Lays the text out again and shows the part of it around the caret.
void EditBox::refresh() {
    if (!m_label) return;
    Size s = getContentSize();
    const int innerW = std::max(1, int(s.width - 2 * kPadding));
    TTF_Font* font = measureFont();

    View v;
    const bool masked = m_flag == InputFlag::Password;
    std::string shown = displayedText();
    std::size_t at = shownPosition(m_caret);
    std::string composing = masked ? dots(nm::utf8Length(m_composition)) : m_composition;
    // With "abcd", the caret at 2 and "xy" composed with its cursor at 1, the shown text is
    // "abxycd", the composition runs from 2 to 4 and the caret is at 3.
    v.text = shown.substr(0, at) + composing + shown.substr(at);
    v.compositionStart = at;
    v.compositionEnd = at + composing.size();
    v.caret = at + nm::utf8BoundaryAfter(composing, std::size_t(m_compositionCursor));
    // Positions at or after the caret move past the composition: with "xy" at 2, a selection from
    // 2 to 4 becomes 4 to 6.
    auto afterComposition = [&](std::size_t p) { return p >= at ? p + composing.size() : p; };
    v.selectionStart = afterComposition(shownPosition(selectionStart()));
    v.selectionEnd = afterComposition(shownPosition(selectionEnd()));
    v.lines = multiLine() ? wrapText(font, v.text, innerW) : std::vector<TextLine>{{0, v.text.size()}};
    m_view = std::move(v);

    std::string onLabel;
    if (multiLine()) {
        // The caret's line stays in view; the wheel may have scrolled away.
        int fit = visibleLines(), lines = int(m_view.lines.size()), caretLine = int(lineOf(m_view.caret));
        if (caretLine < m_firstLine) m_firstLine = caretLine;
        if (caretLine >= m_firstLine + fit) m_firstLine = caretLine - fit + 1;
        m_firstLine = std::clamp(m_firstLine, 0, std::max(0, lines - fit));
        for (int i = m_firstLine; i < std::min(lines, m_firstLine + fit); ++i) {
            if (i > m_firstLine) onLabel += '\n';
            const TextLine& l = m_view.lines[std::size_t(i)];
            onLabel.append(m_view.text, l.begin, l.end - l.begin);
        }
    } else {
        // One line: the stretch around the caret that fits the box.
        const std::string& t = m_view.text;
        auto width = [&](std::size_t a, std::size_t b) { return textAdvance(font, std::string_view(t).substr(a, b - a)); };
        // Three steps: move the start right until the caret fits, move it back left while the
        // whole rest still fits (after a deletion), then extend the end. With characters 10 wide,
        // room for 50, ten characters and the caret at 8, the start goes from 0 to 3 and
        // characters 3 to 8 are shown.
        m_viewStart = std::min(m_viewStart, m_view.caret);
        while (m_viewStart < m_view.caret && width(m_viewStart, m_view.caret) > innerW)
            m_viewStart = nextCaretStop(t, m_viewStart);
        while (m_viewStart > 0 && width(previousCaretStop(t, m_viewStart), t.size()) <= innerW)
            m_viewStart = previousCaretStop(t, m_viewStart);
        std::size_t end = m_view.caret;
        while (end < t.size() && width(m_viewStart, nextCaretStop(t, end)) <= innerW) end = nextCaretStop(t, end);
        onLabel = t.substr(m_viewStart, end - m_viewStart);
    }
    m_label->setMaxLineWidth(0);
    m_label->setString(onLabel);
    m_label->setPosition(kPadding, s.height / 2);
    m_hint->setString(m_placeholder);
    m_hint->setPosition(kPadding, s.height / 2);
    // The hint lies at the label's own position, so it must hide as soon as there is text or a
    // composition.
    m_hint->setVisible(m_text.empty() && m_composition.empty() && !m_placeholder.empty());
    requestRedraw();
}

Rect EditBox::caretRect() const {
    TTF_Font* font = measureFont();
    float lineHeight = font ? float(TTF_FontLineSkip(font)) : m_fontSize * 1.25f;
    Size s = getContentSize();
    int shownLines = std::max(1, m_label->lineCount());
    float blockHeight = m_label->getContentSize().height > 0 ? m_label->getContentSize().height : lineHeight;
    // The label's real height sets the line height, so the caret matches the drawn rows; the
    // font's line skip serves only when the label has no height.
    lineHeight = blockHeight / shownLines;
    float top = s.height / 2 + blockHeight / 2;
    const std::string& t = m_view.text;
    std::size_t from = multiLine() ? m_view.lines[lineOf(m_view.caret)].begin : m_viewStart;
    int row = multiLine() ? int(lineOf(m_view.caret)) - m_firstLine : 0;
    float x = kPadding + textAdvance(font, std::string_view(t).substr(from, m_view.caret - from));
    // y grows upwards. In a box 100 high with three rows of 20, `top` is 80 and row 1 spans 40 to
    // 60. The x is capped so the caret stays inside the frame.
    Rect local(std::min(x, s.width - kPadding / 2), top - (row + 1) * lineHeight, kCaretWidth, lineHeight);
    // The wheel can scroll the caret's row out of view; the empty rectangle then means there is no
    // caret to show.
    if (row < 0 || row >= shownLines) return {};
    Vec2 a = convertToWorldSpace(local.origin);
    Vec2 b = convertToWorldSpace({local.maxX(), local.maxY()});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

void EditBox::placeCaretAt(Vec2 world) {
    if (!m_composition.empty()) return;  // the input method holds the caret
    TTF_Font* font = measureFont();
    Vec2 local = convertToNodeSpace(world);
    Size s = getContentSize();
    int shownLines = std::max(1, m_label->lineCount());
    float blockHeight = m_label->getContentSize().height;
    std::size_t line = 0;
    if (multiLine() && blockHeight > 0) {
        float top = s.height / 2 + blockHeight / 2;
        // Rows count down from the top: with `top` 80, rows of 20 and a touch at 45, 35 / 20 gives
        // row 1. Touches above or below the text take the first or last row.
        int row = std::clamp(int((top - local.y) / (blockHeight / shownLines)), 0, shownLines - 1);
        line = std::min(m_view.lines.size() - 1, std::size_t(m_firstLine + row));
    }
    const std::string& t = m_view.text;
    std::size_t from = multiLine() ? m_view.lines[line].begin : m_viewStart;
    std::size_t end = multiLine() ? m_view.lines[line].end : t.size();
    float wanted = local.x - kPadding;
    std::size_t best = from;
    float bestDistance = std::fabs(wanted);
    // Takes the caret stop nearest to the touch; a tie keeps the earlier one. With stops at 0, 10
    // and 20, a touch at 14 picks 10. The loop relies on `nextCaretStop` moving forward.
    for (std::size_t p = from; p < end;) {
        p = nextCaretStop(t, p);
        float d = std::fabs(wanted - textAdvance(font, std::string_view(t).substr(from, p - from)));
        if (d < bestDistance) bestDistance = d, best = p;
    }
    moveCaret(textPosition(best));
}

// Returns false when there is nothing to scroll, and true at either end even if the view does not
// move. The caret stays put, so the next `refresh` brings its line back into view.
bool EditBox::scrollWheel(Vec2, float dy) {
    if (!multiLine()) return false;
    int fit = visibleLines(), lines = int(m_view.lines.size());
    if (lines <= fit) return false;
    // Even a small turn moves one line: 0.3 gives 1 and 2.6 gives 3.
    int step = std::max(1, int(std::lround(std::fabs(dy))));
    int first = std::clamp(m_firstLine + (dy > 0 ? -step : step), 0, lines - fit);
    if (first != m_firstLine) {
        m_firstLine = first;
        // Shown from the new first line, without following the caret back.
        std::string onLabel;
        for (int i = m_firstLine; i < std::min(lines, m_firstLine + fit); ++i) {
            if (i > m_firstLine) onLabel += '\n';
            const TextLine& l = m_view.lines[std::size_t(i)];
            onLabel.append(m_view.text, l.begin, l.end - l.begin);
        }
        m_label->setString(onLabel);
        requestRedraw();
    }
    return true;
}

void EditBox::draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) {
    Size s = getContentSize();
    if (m_background) {
        // The corner inset is a third of the image's shorter side: 20 for a 90 by 60 image.
        int inset = std::min(m_background->width, m_background->height) / 3;
        renderer.drawNineSlice(*m_background, inset, Rect(0, 0, s.width, s.height), world, {255, 255, 255, opacity});
    }
    if (!m_editing) return;
    // A soft focus frame; the selection and the composition under the text.
    renderer.fillRoundedRect(Rect(4, 4, s.width - 8, 5), 2, world, {kFocus.r, kFocus.g, kFocus.b, opacity});
    TTF_Font* font = measureFont();
    int shownLines = std::max(1, m_label->lineCount());
    float blockHeight = m_label->getContentSize().height;
    float lineHeight = blockHeight > 0 ? blockHeight / shownLines : 0;
    float top = s.height / 2 + blockHeight / 2;
    const std::string& t = m_view.text;
    // Paints the bytes from `a` up to `b` as one rectangle per shown row, cutting the range to
    // each row. With rows 0 to 10 and 10 to 20, the range 5 to 15 gives 5 to 10 and 10 to 15.
    auto span = [&](std::size_t a, std::size_t b, auto paint) {
        if (a >= b || lineHeight <= 0) return;
        for (int row = 0; row < shownLines; ++row) {
            std::size_t index = multiLine() ? std::size_t(m_firstLine + row) : 0;
            if (index >= m_view.lines.size()) break;
            std::size_t from = multiLine() ? m_view.lines[index].begin : m_viewStart;
            std::size_t end = multiLine() ? m_view.lines[index].end : t.size();
            std::size_t x0 = std::clamp(a, from, end), x1 = std::clamp(b, from, end);
            if (x0 >= x1) continue;
            float left = kPadding + textAdvance(font, std::string_view(t).substr(from, x0 - from));
            float right = kPadding + textAdvance(font, std::string_view(t).substr(from, x1 - from));
            paint(Rect(left, top - (row + 1) * lineHeight, std::min(right, s.width - kPadding / 2) - left, lineHeight));
        }
    };
    span(m_view.selectionStart, m_view.selectionEnd, [&](Rect r) {
        // The band follows the node's own opacity: 255 gives 90 and 128 gives 45.
        renderer.fillRect(r, world, {kFocus.r, kFocus.g, kFocus.b, std::uint8_t(opacity * 90 / 255)});
    });
    span(m_view.compositionStart, m_view.compositionEnd, [&](Rect r) {
        renderer.fillRect(Rect(r.minX(), r.minY() + 2, r.size.width, 3), world,
                          {m_fontColor.r, m_fontColor.g, m_fontColor.b, opacity});
    });
    if (m_caretOn) {
        Rect caret = caretRect();
        if (caret.size.height > 0) {
            // caretRect is in world units; draw it in the box's own space.
            Vec2 at = convertToNodeSpace(caret.origin);
            Vec2 to = convertToNodeSpace({caret.maxX(), caret.maxY()});
            Rect local(std::min(at.x, to.x), std::min(at.y, to.y), kCaretWidth, std::fabs(to.y - at.y));
            renderer.fillRect(local, world, {m_fontColor.r, m_fontColor.g, m_fontColor.b, opacity});
        }
    }
}

}  // namespace tk
