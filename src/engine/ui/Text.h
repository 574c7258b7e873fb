#pragma once
// A label. The renderer lays the string out inside the element's rectangle with the given
// alignment.

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 36;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
};

}  // namespace engine
