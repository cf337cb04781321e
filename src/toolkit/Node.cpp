#include "toolkit/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/Action.h"
#include "toolkit/Director.h"
#include "toolkit/Renderer.h"

namespace tk {

void Node::requestRedraw() {
    if (m_director) m_director->requestRedraw();
}

std::shared_ptr<Node> Node::create() { return std::make_shared<Node>(); }

Node::Node() = default;

Node::~Node() {
    for (auto& c : m_children) c->m_parent = nullptr;
}

void Node::transformed() {
    transformChanged();
    requestRedraw();
}

void Node::setPosition(Vec2 p) {
    if (setIfChanged(m_position, p)) transformed();
}

void Node::setAnchorPoint(Vec2 a) {
    if (setIfChanged(m_anchor, a)) transformed();
}

void Node::setContentSize(Size s) {
    if (setIfChanged(m_contentSize, s)) transformed();
}

void Node::setScale(float s) {
    m_scaleX = m_scaleY = s;
    transformed();
}

void Node::setScaleX(float s) {
    m_scaleX = s;
    transformed();
}

void Node::setScaleY(float s) {
    m_scaleY = s;
    transformed();
}

void Node::setRotation(float r) {
    m_rotation = r;
    transformed();
}

void Node::setOpacity(std::uint8_t o) {
    if (setIfChanged(m_opacity, o)) requestRedraw();
}

void Node::setColor(Color3B c) {
    if (setIfChanged(m_color, c)) requestRedraw();
}

void Node::setVisible(bool v) {
    if (setIfChanged(m_visible, v)) requestRedraw();
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_visible) return false;
    return true;
}

Rect Node::getBoundingBox() const { return transformedHull(nodeToParentTransform(), m_contentSize); }

// Tree -----------------------------------------------------------------------

void Node::addChild(const NodePtr& child) { addChild(child, child ? child->m_localZ : 0); }

void Node::addChild(const NodePtr& child, int localZ) {
    addChild(child, localZ, child ? child->m_tag : kNoTag);
}

void Node::addChild(const NodePtr& child, int localZ, int tag) {
    if (!child || child.get() == this) return;
    if (child->m_parent) child->removeFromParent();
    child->m_parent = this;
    child->m_localZ = localZ;
    child->m_tag = tag;
    child->m_order = ++m_nextChildOrder;
    m_children.push_back(child);
    if (m_running) {
        child->enterTree(m_director);
        if (m_entryFinished) child->finishEntry();
    }
    requestRedraw();
}

void Node::removeFromParent() {
    if (m_parent) m_parent->removeChild(shared_from_this());
}

void Node::removeChild(const NodePtr& child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    NodePtr keep = *it;  // the child may be destroyed once erased
    m_children.erase(it);
    if (m_director) m_director->releaseAtFrameEnd(keep);
    if (keep->m_running) keep->exitTree();
    keep->m_parent = nullptr;
    requestRedraw();
}

void Node::removeChildByTag(int tag) {
    if (auto c = getChildByTag(tag)) removeChild(c);
}

void Node::removeAllChildren() {
    auto children = std::move(m_children);
    m_children.clear();
    for (auto& c : children) {
        if (m_director) m_director->releaseAtFrameEnd(c);
        if (c->m_running) c->exitTree();
        c->m_parent = nullptr;
    }
    requestRedraw();
}

NodePtr Node::getChildByTag(int tag) const {
    for (auto& c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

NodePtr Node::getChildByName(const std::string& name) const {
    for (auto& c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

std::vector<NodePtr> Node::sortedChildren() const {
    auto sorted = m_children;
    std::stable_sort(sorted.begin(), sorted.end(), [](const NodePtr& a, const NodePtr& b) {
        if (a->m_localZ != b->m_localZ) return a->m_localZ < b->m_localZ;
        return a->m_order < b->m_order;
    });
    return sorted;
}

void Node::setLocalZOrder(int z) {
    if (z == m_localZ) return;
    m_localZ = z;
    requestRedraw();
}

// Lifecycle ------------------------------------------------------------------

void Node::onEnter() {}
void Node::onEnterTransitionDidFinish() {}
void Node::onExit() {}

void Node::enterTree(Director* director) {
    m_director = director;
    m_running = true;
    wakeScheduler();
    onEnter();
    auto children = m_children;
    for (auto& c : children)
        if (c->m_parent == this && !c->m_running) c->enterTree(director);
}

void Node::finishEntry() {
    if (!m_running || m_entryFinished) return;
    m_entryFinished = true;
    onEnterTransitionDidFinish();
    auto children = m_children;
    for (auto& c : children)
        if (c->m_parent == this) c->finishEntry();
}

void Node::exitTree() {
    auto children = m_children;
    for (auto& c : children)
        if (c->m_running) c->exitTree();
    m_running = false;
    m_entryFinished = false;
    onExit();
    m_director = nullptr;
}

// Transforms -----------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // position · rotation · scale · (−anchor in points)
    float rad = -m_rotation * std::numbers::pi_v<float> / 180.f;  // clockwise on a y-up plane
    float cr = std::cos(rad), sr = std::sin(rad);
    Affine rs{cr * m_scaleX, sr * m_scaleX, -sr * m_scaleY, cr * m_scaleY, 0, 0};
    Vec2 ap{m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
    Vec2 off = rs.apply(ap);
    rs.tx = m_position.x - off.x;
    rs.ty = m_position.y - off.y;
    return rs;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

bool Node::hitTest(Vec2 world) const {
    Affine t = nodeToWorldTransform();
    if (t.determinant() == 0) return false;
    Vec2 p = t.inverse().apply(world);
    return p.x >= 0 && p.y >= 0 && p.x <= m_contentSize.width && p.y <= m_contentSize.height;
}

// Actions and timers -----------------------------------------------------------

void Node::wakeScheduler() {
    if (m_running && m_director && !m_inScheduler && hasTimedWork()) {
        m_inScheduler = true;
        m_director->scheduler().add(shared_from_this());
    }
}

void Node::runAction(const std::shared_ptr<Action>& action) {
    if (!action) return;
    action->start(*this);
    m_actions.push_back(action);
    wakeScheduler();
    requestRedraw();
}

void Node::stopAllActions() { m_actions.clear(); }

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    unschedule(key);
    auto t = std::make_shared<Timer>();
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval < 0 ? 0 : interval;
    m_timers.push_back(std::move(t));
    wakeScheduler();
}

void Node::unschedule(const std::string& key) {
    std::erase_if(m_timers, [&](const std::shared_ptr<Timer>& t) {
        if (t->key != key) return false;
        t->removed = true;  // a tick walking a snapshot skips it
        return true;
    });
}

void Node::unscheduleAll() {
    for (auto& t : m_timers) t->removed = true;
    m_timers.clear();
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& t) { return t->key == key; });
}

void Node::tickTimers(float dt) {
    // Callbacks may schedule, unschedule, remove this node or others: work on
    // a snapshot and look at each entry again before it fires.
    auto timers = m_timers;
    for (auto& t : timers) {
        if (t->removed || !m_running) continue;
        t->elapsed += dt;
        if (t->interval <= 0 || t->elapsed + 1e-6f >= t->interval) {
            float e = t->elapsed;
            t->elapsed = 0;
            t->callback(e);
        }
    }
}

void Node::tickActions(float dt) {
    auto actions = m_actions;
    for (auto& a : actions) {
        if (!m_running) return;
        // stopAllActions inside an earlier step drops the rest.
        if (std::find(m_actions.begin(), m_actions.end(), a) == m_actions.end()) continue;
        if (a->step(*this, dt)) std::erase(m_actions, a);
    }
}

// Input ----------------------------------------------------------------------

void Node::addTouchListener(std::shared_ptr<TouchListener> listener) {
    if (listener) m_touchListeners.push_back(std::move(listener));
}

void Node::addKeyListener(std::shared_ptr<KeyListener> listener) {
    if (listener) m_keyListeners.push_back(std::move(listener));
}

// Drawing --------------------------------------------------------------------

void Node::draw(Renderer&, const Affine&, std::uint8_t) {}

void Node::visit(Renderer& renderer, const Affine& parentWorld, std::uint8_t parentOpacity) {
    if (!m_visible) return;
    Affine world = parentWorld * nodeToParentTransform();
    auto opacity = static_cast<std::uint8_t>(parentOpacity * m_opacity / 255);
    auto children = sortedChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->m_localZ < 0; ++i) children[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < children.size(); ++i) children[i]->visit(renderer, world, opacity);
}

}  // namespace tk
