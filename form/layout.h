#pragma once

// Where the controls of a window go: their places are given as at 96 dots
// per inch for the window's designed client size, and follow the window's
// real size and the monitor's DPI through their anchors. Knows no window
// system, so it is tested on its own.

#include <span>
#include <vector>

namespace dromlet::form {

enum Anchor : unsigned {
    kLeft = 1,
    kTop = 2,
    kRight = 4,
    kBottom = 8,
};
inline constexpr unsigned kLeftTop = kLeft | kTop;
inline constexpr unsigned kLeftTopRight = kLeft | kTop | kRight;
inline constexpr unsigned kTopRight = kTop | kRight;
inline constexpr unsigned kRightBottom = kRight | kBottom;
inline constexpr unsigned kAllSides = kLeft | kTop | kRight | kBottom;

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// One control: its box inside its parent at 96 DPI, the parent (the index of
// an earlier placement, or kWindow for the client area itself) and the sides
// whose distance to the parent's same side stays as designed. A control
// anchored on both sides of an axis stretches along it.
inline constexpr int kWindow = -1;
struct Placement {
    Box design;
    int parent = kWindow;
    unsigned anchors = kLeftTop;
};

// `value` given at 96 DPI, at `dpi`, rounded to the nearest pixel.
int scaled(int value, unsigned dpi);

// The boxes of `placements` in client coordinates (parents' offsets added),
// for a client area of `client` pixels at `dpi` when the design is for a
// client area of `design` at 96 DPI.
std::vector<Box> arrange(std::span<const Placement> placements, Size design, Size client, unsigned dpi);

} // namespace dromlet::form
