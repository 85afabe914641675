#include "foundation/EasingCurves.h"

#include <algorithm>
#include <cmath>

float linearEase(float x) { return x; }

EasingCurve reciprocalEaseOut(float a, float b) {
    return [a, b](float x) { return std::clamp(a - 1.0f / (b * x + 1.0001f / a), 0.0f, 1.0f); };
}

EasingCurve logEaseOut(float k, float a) {
    return [k, a](float x) { return std::clamp(k * std::log10(a * x + 1.0f), 0.0f, 1.0f); };
}
