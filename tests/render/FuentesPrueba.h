// Real FTGL fonts for the text tests: the faces the game's font links point at, opened from the
// checkout's datafiles folder.
#pragma once

#include "support/TestSupport.h"

#include <FTGL/ftgl.h>

#include <memory>
#include <string>

namespace cuevora::test {

/// The checkout's "datafiles/fonts/" + `relative`.
inline std::string rutaFuente(const std::string& relative) {
    return (sourceDir() / "datafiles" / "fonts" / relative).string();
}

/// An FTGL buffer font of Noto Sans Display Regular at `size` points (72 dpi).
inline std::shared_ptr<FTFont> fuenteNoto(unsigned size = 24) {
    auto font = std::make_shared<FTBufferFont>(rutaFuente("NotoSansDisplay/NotoSansDisplay-Regular.ttf").c_str());
    font->FaceSize(size, 72);
    return font;
}

}  // namespace cuevora::test
