// The ".gmt" model cache: the materials, meshes and lights of a model as versioned records in
// one LZMA-compressed body behind a 13-byte header (LzmaCodec). Reading accepts the two older
// record layouts; a damaged file (bad stream, truncated or inconsistent body, unknown record
// version, index out of range) is a ModelFileError, never a partial model. Writing goes to a
// temporary file that replaces the target only when complete, so an interrupted write never
// leaves a damaged cache behind.
#pragma once

#include <string>

#include "foundation/ByteVector.h"
#include "scene/GmtLoader.h"

class GmtLoaderBin : public GmtLoader {
public:
    /// Reads the ".gmt" file at `ruta` into the three lists; throws ModelFileError when the file
    /// cannot be read or is damaged (its code is the LZMA SDK's result for stream errors).
    explicit GmtLoaderBin(const std::string& ruta);

    /// Writes `fuente`'s three lists to `ruta` as a ".gmt" file; this object's own lists stay
    /// empty. Throws ModelFileError "Error writing to file <ruta>\n" when the file cannot be
    /// written (the target is then left as it was), or carrying the compressor's code; and,
    /// writing nothing, when some text of the model would not read back the same (a NUL byte
    /// in it, or more than 65535 bytes).
    GmtLoaderBin(const GmtLoader& fuente, const std::string& ruta);

private:
    void leerCuerpo(const ByteVector& cuerpo, const std::string& ruta);
};
