/*
 * Reads an XML description into a table of named rectangles and draws one of them as a square.
 * Rectangles are kept in picture pixels and become texture coordinates at drawing time, when the
 * size of the material's picture is known. A description that cannot be read or parsed gives an
 * empty atlas, while one that parses but lacks a required name or path throws.
 */
#include "render/TextureAtlas.h"

#include "foundation/DataFiles.h"
#include "render/HiloGrafico.h"
#include "scene/Material3D.h"

#include <GL/glew.h>
#include <tinyxml2.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {

// An integer attribute read as "%d" reads it: 0 when absent or not a number.
float integerAttribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* text = element.Attribute(name);
    int value = 0;
    // Leading digits are enough: "48.5" and "48px" both give 48.
    if (!text || std::sscanf(text, "%d", &value) != 1) return 0.0f;
    return static_cast<float>(value);
}

}  // namespace

TextureAtlas::TextureAtlas(const std::string& path) {
    std::ostringstream bytes;
    std::uint64_t counter = 0;
    if (!readDataFile(path, bytes, counter)) return;
    const std::string text = bytes.str();
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;

    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string(root->Name()) != "textureatlas")
        throw std::runtime_error("Incorrect Xml format: no textureatlas found.");
    const char* image = root->Attribute("imagepath");
    if (!image || !*image) throw std::runtime_error("Incorrect Xml format: no imagepath found.");
    imagePath = image;

    for (const tinyxml2::XMLElement* sub = root->FirstChildElement("subtexture"); sub;
         sub = sub->NextSiblingElement("subtexture")) {
        const char* name = sub->Attribute("name");
        // Throwing from the constructor leaves no object behind, so a half-filled table never
        // reaches a caller.
        if (!name) throw std::runtime_error("Incorrect Xml format: no subtexture name found.");
        const float x = integerAttribute(*sub, "x");
        const float y = integerAttribute(*sub, "y");
        const float width = integerAttribute(*sub, "width");
        const float height = integerAttribute(*sub, "height");
        // Stored as left, bottom, right, top with y down: x 48, y 96 and a 48 x 48 size give 48,
        // 144, 96, 96, so bottom is the larger y.
        subtextures[name] = {x, y + height, x + width, y};
    }
}

void drawAtlasImage(const std::string& name, const Material3D& material, float size, float x, float y, float z,
                    const TextureAtlas& atlas) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawAtlasImage");
    // An unknown name keeps these zeros: the square is still drawn, with all four corners at the
    // same point of the picture on unit 0.
    std::array<float, 4> edges{0.0f, 0.0f, 0.0f, 0.0f};
    if (const auto found = atlas.subtextures.find(name); found != atlas.subtextures.end()) edges = found->second;
    const auto [left, bottom, right, top] = edges;

    // A material without a picture has no size to divide by; its square is drawn untextured.
    float w = 1.0f;
    float h = 1.0f;
    if (!material.getTextureStages().empty()) {
        const TextureStage& stage = *material.getTextureStages().front();
        if (stage.getWidth() > 0 && stage.getHeight() > 0) {
            w = static_cast<float>(stage.getWidth());
            h = static_cast<float>(stage.getHeight());
        }
    }

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(x, y, z);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    // Rows count downwards in the picture but texture coordinates grow upwards, hence h minus the
    // edge. With h 480, a top of 96 becomes 0.8 and a bottom of 144 becomes 0.7. The corners run
    // upper left, lower left, lower right, upper right, which is counter-clockwise and agrees with
    // the normal towards +z.
    glMultiTexCoord2f(GL_TEXTURE0, left / w, (h - top) / h);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 1.0f);
    glVertex3f(0.0f, size, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, left / w, (h - bottom) / h);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, right / w, (h - bottom) / h);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 0.0f);
    glVertex3f(size, 0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, right / w, (h - top) / h);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 1.0f);
    glVertex3f(size, size, 0.0f);
    glEnd();
    glPopMatrix();
}
