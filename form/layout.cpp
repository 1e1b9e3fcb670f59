#include "form/layout.h"

namespace dromlet::form {
namespace {

// One axis of a control inside its parent: where it starts and how long it
// is, in pixels, relative to the parent.
struct Span {
    int start;
    int length;
};

// Distances are scaled one by one, so a control anchored to the far side
// keeps exactly the scaled margin it was designed with.
Span place(int start, int length, int designParent, int parent, bool nearSide, bool farSide, unsigned dpi)
{
    const int farMargin = scaled(designParent - start - length, dpi);
    if (nearSide && farSide) return {scaled(start, dpi), parent - farMargin - scaled(start, dpi)};
    if (farSide) return {parent - farMargin - scaled(length, dpi), scaled(length, dpi)};
    return {scaled(start, dpi), scaled(length, dpi)};
}

} // namespace

int scaled(int value, unsigned dpi)
{
    const long long product = static_cast<long long>(value) * dpi;
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

std::vector<Box> arrange(std::span<const Placement> placements, Size design, Size client, unsigned dpi)
{
    std::vector<Box> boxes;
    boxes.reserve(placements.size());
    for (const Placement& placement : placements) {
        const bool inWindow = placement.parent == kWindow;
        const Box parentDesign = inWindow ? Box{0, 0, design.width, design.height}
                                           : placements[static_cast<std::size_t>(placement.parent)].design;
        const Box parent = inWindow ? Box{0, 0, client.width, client.height}
                                    : boxes[static_cast<std::size_t>(placement.parent)];
        const Box& own = placement.design;
        const unsigned anchors = placement.anchors;
        const Span across = place(own.left, own.width, parentDesign.width, parent.width, anchors & kLeft,
                                  anchors & kRight, dpi);
        const Span down = place(own.top, own.height, parentDesign.height, parent.height, anchors & kTop,
                                anchors & kBottom, dpi);
        boxes.push_back({parent.left + across.start, parent.top + down.start, across.length, down.length});
    }
    return boxes;
}

} // namespace dromlet::form
