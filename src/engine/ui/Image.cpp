/*
 * Keeps the fill fraction within 0 to 1, NaN becoming 0.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/Math.h"

namespace engine {

void Image::set_fillAmount(float value) {
    fillAmount_ = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
}

}  // namespace engine
