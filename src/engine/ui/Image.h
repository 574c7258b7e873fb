#pragma once
// A picture: a named sprite, or a plain (optionally rounded or round) shape in its colour.
// A filled image shows only fillAmount of itself, cut horizontally, vertically or as a
// clock hand sweeping round its centre; gauges and timers use it.

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// What a sprite-less image draws.
enum class ImageShape { Rectangle, Ellipse };

class Image : public Graphic {
public:
    // Name of a sprite the renderer knows; empty draws the shape in the colour.
    std::string sprite;
    ImageShape shape = ImageShape::Rectangle;
    // Corner radius of a rectangle, in canvas units.
    float cornerRadius = 0.0f;
    bool preserveAspect = false;

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom,
    // 1 from the top. Radial: 0 starts at the bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float value);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
