#pragma once
// Node: the base of everything drawn.
//
// Lifecycle, in this order and never otherwise:
//   created → (added to a running tree) onEnter → onEnterTransitionDidFinish
//   → ticks (actions, scheduled callbacks) → onExit → destroyed.
// onEnter and onEnterTransitionDidFinish run for a subtree when it is added to
// a running parent, or when its scene starts running; onExit when it is
// removed or its scene is replaced. A node keeps its children alive; nothing
// else should hold a node strongly except the tree and its own creator while
// building. Timers and actions belong to their node and die with it; they
// tick only while the node is running, and wait while it is not.
//
// While it is running a node belongs to one director (`director()`), which
// it tells of every visible change and whose frames tick its timers; before
// it is added to a running tree it belongs to none.
//
// Geometry: position in the parent's space; the anchor point is a fraction
// of the content size that sits at the position; scale x/y and rotation
// (degrees, clockwise) apply around the anchor. Opacity cascades: a node is
// drawn at its own opacity times its parent's displayed opacity.
//
// Mutating the tree inside a handler (a touch, a key, a timer, an action) is
// allowed: every walk works on a snapshot of the children it visits. A node
// removed from a running tree leaves it at once (onExit runs, its parent no
// longer lists it), but the director keeps it alive until the end of the
// frame, so a handler that removes its own node, or the panel holding it,
// never runs on a destroyed object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Events.h"
#include "toolkit/Geometry.h"

namespace tk {

class Action;
class Director;
class Node;
class Renderer;
using NodePtr = std::shared_ptr<Node>;

inline constexpr int kNoTag = -1;

class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> create();
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Geometry
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    Vec2 getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return m_anchor; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return m_contentSize; }
    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getScale() const { return m_scaleX; }
    void setRotation(float degreesClockwise);
    float getRotation() const { return m_rotation; }
    // The node's rectangle in its parent's space (axis-aligned hull).
    Rect getBoundingBox() const;

    // Appearance
    virtual void setOpacity(std::uint8_t o);
    std::uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(Color3B c);
    Color3B getColor() const { return m_color; }
    virtual void setVisible(bool v);
    bool isVisible() const { return m_visible; }
    // Visible and every ancestor visible.
    bool isVisibleInTree() const;

    // Identity
    void setTag(int t) { m_tag = t; }
    int getTag() const { return m_tag; }
    void setName(std::string n) { m_name = std::move(n); }
    const std::string& getName() const { return m_name; }
    virtual const char* className() const { return "Node"; }
    // The text shown by a label or an edit box; empty for other nodes.
    virtual std::string describedText() const { return {}; }
    // The image file a sprite or image control shows; empty for other nodes.
    virtual std::string describedImage() const { return {}; }

    // Tree
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int localZ);
    void addChild(const NodePtr& child, int localZ, int tag);
    void removeFromParent();
    void removeChild(const NodePtr& child);
    void removeChildByTag(int tag);
    void removeAllChildren();
    Node* getParent() const { return m_parent; }
    NodePtr getChildByTag(int tag) const;
    NodePtr getChildByName(const std::string& name) const;
    // Children in drawing order (z, then insertion).
    std::vector<NodePtr> sortedChildren() const;
    const std::vector<NodePtr>& getChildren() const { return m_children; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZ; }
    bool isRunning() const { return m_running; }

    // Lifecycle hooks; overrides call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();

    // Transforms
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // True when the world point lies inside the node's content rectangle.
    bool hitTest(Vec2 world) const;

    // The director of the running tree the node is in; null while it is in
    // none.
    Director* director() const { return m_director; }
    // Marks the frame as needing a redraw; every visible change calls it.
    // Nothing to do for a node outside a running tree: joining one redraws.
    void requestRedraw();

    // Actions and timers (owned by the node)
    void runAction(const std::shared_ptr<Action>& action);
    void stopAllActions();
    std::size_t numberOfRunningActions() const { return m_actions.size(); }
    // Calls `callback(elapsed)` every `interval` seconds (every frame for 0)
    // while the node is running. A second schedule under the same key
    // replaces the first.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;
    // True while the node has timers or actions.
    bool hasTimedWork() const { return !m_timers.empty() || !m_actions.empty(); }

    // Input
    void addTouchListener(std::shared_ptr<TouchListener> listener);
    void addKeyListener(std::shared_ptr<KeyListener> listener);
    const std::vector<std::shared_ptr<TouchListener>>& touchListeners() const { return m_touchListeners; }
    const std::vector<std::shared_ptr<KeyListener>>& keyListeners() const { return m_keyListeners; }

    // Mouse wheel over the node (world point); return true when handled.
    // Offered topmost first to the nodes under the pointer.
    virtual bool scrollWheel(Vec2 world, float dy) { return false; }

    // Drawing: the node's own content, in its local space (0..w, 0..h).
    virtual void draw(Renderer& renderer, const Affine& world, std::uint8_t displayedOpacity);
    // Draws the node and its subtree.
    virtual void visit(Renderer& renderer, const Affine& parentWorld, std::uint8_t parentOpacity);

protected:
    // Called when position, scale, rotation or anchor change.
    virtual void transformChanged() {}
    // Sets `field` to `value`; true when that changed it, for the setters
    // that redraw or lay out again only on a change.
    template <typename T>
    static bool setIfChanged(T& field, const T& value) {
        if (field == value) return false;
        field = value;
        return true;
    }

private:
    friend class Director;
    // A change of the transform: transformChanged, and a frame to show it.
    void transformed();
    friend class Scheduler;
    struct Timer {
        std::string key;
        std::function<void(float)> callback;
        float interval = 0;
        float elapsed = 0;
        bool removed = false;
    };
    void enterTree(Director* director);
    void finishEntry();
    void exitTree();
    void wakeScheduler();
    // One frame of the node's own timers, then of its actions (the director's
    // scheduler calls them while the node is running).
    void tickTimers(float dt);
    void tickActions(float dt);

    Vec2 m_position;
    Vec2 m_anchor{0, 0};
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1, m_rotation = 0;
    std::uint8_t m_opacity = 255;
    Color3B m_color = colors::kWhite;
    bool m_visible = true;
    bool m_running = false;
    bool m_entryFinished = false;
    int m_tag = kNoTag;
    int m_localZ = 0;
    std::uint64_t m_order = 0;           // insertion order among siblings
    std::uint64_t m_nextChildOrder = 0;
    std::string m_name;
    Node* m_parent = nullptr;
    Director* m_director = nullptr;
    bool m_inScheduler = false;
    std::vector<NodePtr> m_children;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::vector<std::shared_ptr<Action>> m_actions;
    std::vector<std::shared_ptr<TouchListener>> m_touchListeners;
    std::vector<std::shared_ptr<KeyListener>> m_keyListeners;
};

}  // namespace tk
