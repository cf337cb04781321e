#pragma once
// Actions: a node property moved over time, ticked by the scheduler.
#include <memory>

#include "toolkit/Geometry.h"

namespace tk {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Called once when the action starts on its target.
    virtual void start(Node& target) = 0;
    // Advances by dt seconds; returns true when done.
    virtual bool step(Node& target, float dt) = 0;
};

// Moves the node's position to `to` over `duration` seconds, linearly.
class MoveTo : public Action {
public:
    static std::shared_ptr<MoveTo> create(float duration, Vec2 to);
    MoveTo(float duration, Vec2 to) : m_duration(duration), m_to(to) {}
    void start(Node& target) override;
    bool step(Node& target, float dt) override;

private:
    float m_duration;
    float m_elapsed = 0;
    Vec2 m_from, m_to;
};

// Changes the node's opacity to `to` over `duration` seconds, linearly.
class FadeTo : public Action {
public:
    static std::shared_ptr<FadeTo> create(float duration, std::uint8_t to);
    FadeTo(float duration, std::uint8_t to) : m_duration(duration), m_to(to) {}
    void start(Node& target) override;
    bool step(Node& target, float dt) override;

private:
    float m_duration;
    float m_elapsed = 0;
    std::uint8_t m_from = 255, m_to;
};

}  // namespace tk
