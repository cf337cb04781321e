#include "toolkit/CustomDraw.h"

#include "toolkit/Renderer.h"

namespace tk {

std::shared_ptr<CustomDraw> CustomDraw::create(std::function<void(DrawContext&)> onDraw) {
    auto n = std::make_shared<CustomDraw>();
    n->onDraw = std::move(onDraw);
    return n;
}

void CustomDraw::draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) {
    // Primitives only: nothing for a pass that notes pictures to decode.
    if (!onDraw || renderer.collecting()) return;
    DrawContext ctx(renderer, world, opacity);
    onDraw(ctx);
}

}  // namespace tk
