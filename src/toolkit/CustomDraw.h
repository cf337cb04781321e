#pragma once
// CustomDraw: a node whose content is drawn by a callback with lines and
// filled circles, in the node's own transform, during the frame's drawing
// pass. Labels that belong to such a drawing are ordinary child nodes.
#include <cmath>
#include <functional>
#include <memory>

#include "toolkit/Node.h"
#include "toolkit/Renderer.h"

namespace tk {

// What a drawing callback may draw, in the node's local space.
class DrawContext {
public:
    DrawContext(Renderer& r, const Affine& world, std::uint8_t opacity) : m_r(r), m_world(world), m_opacity(opacity) {}
    void line(Vec2 from, Vec2 to, float width, Color4B c) { m_r.drawLine(from, to, width, m_world, fade(c)); }
    void filledCircle(Vec2 centre, float radius, Color4B c) { m_r.fillCircle(centre, radius, m_world, fade(c)); }
    void filledRect(Rect r, Color4B c) { m_r.fillRect(r, m_world, fade(c)); }
    void filledRoundedRect(Rect r, float radius, Color4B c) { m_r.fillRoundedRect(r, radius, m_world, fade(c)); }
    // Screen pixels per local unit (the mean of the two axes' scales), so
    // that a drawing can keep a line at least a pixel or two wide however
    // small its node is shown.
    float pixelsPerUnit() const {
        return std::sqrt(std::fabs(m_world.determinant())) * m_r.pixelScale();
    }

private:
    Color4B fade(Color4B c) const { return {c.r, c.g, c.b, std::uint8_t(c.a * m_opacity / 255)}; }
    Renderer& m_r;
    Affine m_world;
    std::uint8_t m_opacity;
};

class CustomDraw : public Node {
public:
    static std::shared_ptr<CustomDraw> create(std::function<void(DrawContext&)> onDraw = {});
    std::function<void(DrawContext&)> onDraw;
    const char* className() const override { return "CustomDraw"; }
    void draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) override;
};

}  // namespace tk
