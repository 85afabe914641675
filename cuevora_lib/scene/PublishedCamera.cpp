#include "scene/PublishedCamera.h"

PublishedCamera& publishedCamera() {
    static PublishedCamera camera;
    return camera;
}
