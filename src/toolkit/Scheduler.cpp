#include "toolkit/Scheduler.h"

#include <algorithm>

#include "toolkit/Action.h"
#include "toolkit/Node.h"

namespace tk {

void Scheduler::schedule(const std::shared_ptr<Node>& target, std::function<void(float)> callback,
                         float interval, const std::string& key) {
    unschedule(target.get(), key);
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = target.get();
    t->name = key;
    t->callback = std::move(callback);
    t->interval = interval < 0 ? 0 : interval;
    m_timers.push_back(std::move(t));
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
    for (auto& t : m_timers)
        if (t->key == target && t->name == key) t->removed = true;
    prune();
}

void Scheduler::unscheduleAll(const Node* target) {
    for (auto& t : m_timers)
        if (t->key == target) t->removed = true;
    prune();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& t) {
        return !t->removed && t->key == target && t->name == key && !t->target.expired();
    });
}

void Scheduler::addAction(const std::shared_ptr<Node>& target, const std::shared_ptr<Action>& action) {
    action->start(*target);
    m_actions.push_back({target, target.get(), action});
}

void Scheduler::removeActions(const Node* target) {
    std::erase_if(m_actions, [&](const Running& r) { return r.key == target; });
}

std::size_t Scheduler::actionCount(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(
        m_actions.begin(), m_actions.end(), [&](const Running& r) { return r.key == target; }));
}

void Scheduler::prune() {
    std::erase_if(m_timers, [](const auto& t) { return t->removed || t->target.expired(); });
}

void Scheduler::tick(float dt) {
    // Callbacks may schedule, unschedule or destroy nodes: work on a snapshot
    // and check each entry again before it fires.
    auto timers = m_timers;
    for (auto& t : timers) {
        if (t->removed) continue;
        auto target = t->target.lock();
        if (!target || !target->isRunning()) continue;
        t->elapsed += dt;
        if (t->interval <= 0) {
            float e = t->elapsed;
            t->elapsed = 0;
            t->callback(e);
        } else if (t->elapsed + 1e-6f >= t->interval) {
            float e = t->elapsed;
            t->elapsed = 0;
            t->callback(e);
        }
    }
    prune();

    auto actions = m_actions;
    std::vector<const Action*> finished;
    for (auto& r : actions) {
        auto target = r.target.lock();
        if (!target) {
            finished.push_back(r.action.get());
            continue;
        }
        if (!target->isRunning()) continue;
        if (r.action->step(*target, dt)) finished.push_back(r.action.get());
    }
    std::erase_if(m_actions, [&](const Running& r) {
        return r.target.expired() ||
               std::find(finished.begin(), finished.end(), r.action.get()) != finished.end();
    });
}

bool Scheduler::busy() const {
    for (auto& t : m_timers) {
        auto target = t->target.lock();
        if (!t->removed && target && target->isRunning()) return true;
    }
    for (auto& r : m_actions) {
        auto target = r.target.lock();
        if (target && target->isRunning()) return true;
    }
    return false;
}

// Actions -------------------------------------------------------------------

std::shared_ptr<MoveTo> MoveTo::create(float duration, Vec2 to) {
    return std::make_shared<MoveTo>(duration, to);
}

void MoveTo::start(Node& target) {
    m_from = target.getPosition();
    m_elapsed = 0;
}

bool MoveTo::step(Node& target, float dt) {
    m_elapsed += dt;
    float k = m_duration <= 0 ? 1.f : std::min(1.f, m_elapsed / m_duration);
    target.setPosition(m_from + (m_to - m_from) * k);
    return k >= 1.f;
}

std::shared_ptr<FadeTo> FadeTo::create(float duration, std::uint8_t to) {
    return std::make_shared<FadeTo>(duration, to);
}

void FadeTo::start(Node& target) {
    m_from = target.getOpacity();
    m_elapsed = 0;
}

bool FadeTo::step(Node& target, float dt) {
    m_elapsed += dt;
    float k = m_duration <= 0 ? 1.f : std::min(1.f, m_elapsed / m_duration);
    float v = m_from + (static_cast<float>(m_to) - m_from) * k;
    target.setOpacity(static_cast<std::uint8_t>(std::lround(v)));
    return k >= 1.f;
}

}  // namespace tk
