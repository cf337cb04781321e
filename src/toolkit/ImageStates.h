#pragma once
// ImageStates: the pictures of a control in its states (normal, pressed,
// disabled), kept as child sprites of the control with one shown at a time.
// The one place buttons and menu items keep their images.
//
//   m_images.load(*this, ImageStates::State::Normal, "img/bt/btLow.png", -1);
//   m_images.show(ImageStates::State::Pressed);   // normal when no pressed picture
#include <memory>
#include <string>

#include "toolkit/Geometry.h"

namespace tk {

class Node;
class Runtime;
class Sprite;

class ImageStates {
public:
    enum class State { Normal = 0, Pressed = 1, Disabled = 2 };

    // Pictures are loaded through `runtime`, the one the control was made for.
    explicit ImageStates(Runtime& runtime) : m_runtime(&runtime) {}

    // Loads the picture of a state as a child of `owner` (anchored at its
    // bottom left, at local z `z`), replacing the one before. False, with
    // nothing changed, when the file cannot be loaded.
    bool load(Node& owner, State state, const std::string& file, int z);
    // Shows the picture of `state`, or the normal one when that state has
    // none.
    void show(State state);
    bool has(State state) const { return sprite(state) != nullptr; }
    // The file of a state's picture; empty when it has none.
    const std::string& file(State state) const;
    // The normal picture's size (zero before one is loaded).
    Size normalSize() const;
    // Colours every picture, loaded or still to come (a multiplying tint;
    // white leaves them as drawn).
    void tint(Color3B c);

private:
    const std::shared_ptr<Sprite>& sprite(State state) const { return m_sprites[static_cast<int>(state)]; }
    Runtime* m_runtime;
    std::shared_ptr<Sprite> m_sprites[3];
    State m_shown = State::Normal;
    Color3B m_tint = colors::kWhite;
};

}  // namespace tk
