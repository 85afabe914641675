#include "scene/RenderQuality.h"

RenderQuality& renderQuality() {
    static RenderQuality quality;
    return quality;
}
