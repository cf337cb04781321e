#pragma once
// Scheduler: repeating callbacks keyed by target node and name.
//
// Each frame the director ticks the scheduler with the frame's elapsed time.
// A callback fires once its interval has passed (interval 0: every frame),
// only while its target is running; an entry whose target is gone is dropped.
// Also ticks the running actions of every node.
//
//   node->schedule([](float dt) { ... }, 0.1f, "press");
//
// Threading: UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tk {

class Action;
class Node;

class Scheduler {
public:
    void schedule(const std::shared_ptr<Node>& target, std::function<void(float)> callback,
                  float interval, const std::string& key);
    void unschedule(const Node* target, const std::string& key);
    void unscheduleAll(const Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void addAction(const std::shared_ptr<Node>& target, const std::shared_ptr<Action>& action);
    void removeActions(const Node* target);
    std::size_t actionCount(const Node* target) const;

    void tick(float dt);
    // True while anything is scheduled or animating, so the loop must keep
    // its frame pace; false lets the loop sleep until the next event.
    bool busy() const;

private:
    struct Timer {
        std::weak_ptr<Node> target;
        const Node* key;
        std::string name;
        std::function<void(float)> callback;
        float interval;
        float elapsed = 0;
        bool removed = false;
    };
    struct Running {
        std::weak_ptr<Node> target;
        const Node* key;
        std::shared_ptr<Action> action;
    };
    void prune();

    std::vector<std::shared_ptr<Timer>> m_timers;
    std::vector<Running> m_actions;
};

}  // namespace tk
