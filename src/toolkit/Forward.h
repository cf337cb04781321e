#pragma once
// Forward: the toolkit's classes by name alone, for a header that only
// takes or holds them by reference or pointer (as <iosfwd> does for the
// streams), so that it need not pull in the scene graph nor keep a list of
// its own.
//
// Pure declarations; any thread.

namespace tk {

class Director;
class EditBox;
class Label;
class Layer;
class Menu;
class MenuItem;
class Node;
class Renderer;
class Runtime;
class Scene;
class ScrollView;
class Sprite;

}  // namespace tk
