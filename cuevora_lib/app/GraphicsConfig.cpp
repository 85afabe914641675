#include "app/GraphicsConfig.h"

#include <cstddef>

static_assert(offsetof(GraphicsConfig, sndMenuFx) - offsetof(GraphicsConfig, sndBalls) == 8 * sizeof(float),
              "the sound controller reads the nine volumes as one array");

GraphicsConfig graphicsConfig;

void GraphicsConfig::setScreenMode(std::int32_t mode) {
    current = mode == 2 ? fullScreen : mode == 1 ? desktop : window;
}
