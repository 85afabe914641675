#include "scene/TextureStage.h"

#include <algorithm>
#include <utility>

TextureStage::TextureStage(int unitNumber, int mapKind, int minimum, std::string samplerName, int texture,
                           float weight)
    : textureName(texture),
      unit(unitNumber),
      amount(weight),
      kind(mapKind),
      name(std::move(samplerName)),
      minimumSize(std::max(minimum, 1)) {}
