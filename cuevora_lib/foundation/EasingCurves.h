// Easing curves: callables from linear progress x (0 at the start of a fade, 1 at its nominal
// end) to eased progress y. Sound fades, screen fades, widgets, the head-up display and the
// crowd share them. The ease-out curves rise fast and settle; both clamp to [0, 1].
#pragma once

#include <functional>

/// A fade curve: linear progress to eased progress.
using EasingCurve = std::function<float(float)>;

/// y = x, not clamped.
float linearEase(float x);

/// y = a - 1 / (b·x + 1.0001 / a), clamped to [0, 1]: starts just above 0 and rises quickly.
/// With a = 1.095, b = 10: f(0.25) ≈ 0.80, f(0.5) ≈ 0.93, 1 from x ≈ 0.96.
EasingCurve reciprocalEaseOut(float a, float b);

/// y = k · log10(a·x + 1), clamped to [0, 1].
EasingCurve logEaseOut(float k, float a);
