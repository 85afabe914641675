#include "gui/DrawableQuad.h"

#include <CEGUI/RenderingContext.h>
#include <CEGUI/RenderingSurface.h>
#include <GL/glew.h>

#include <utility>

#include "gui/CeguiAdapter.h"
#include "gui/CeguiWindowType.h"
#include "scene/TextureStage.h"

namespace CEGUI {

const String DrawableQuad::WidgetTypeName = "DrawableQuad";

DrawableQuad::DrawableQuad(const String& type, const String& name)
    : DefaultWindow(type, name),
      geometry(std::make_unique<GeometryBufferCustom<DrawableInterface>>(static_cast<DrawableInterface*>(this))) {}

DrawableQuad::~DrawableQuad() {
    geometry.reset();
    drawable.reset();
}

void DrawableQuad::setDrawable(std::shared_ptr<SimpleTextureInterface> texture) {
    drawable = std::move(texture);
    if (!drawable) return;
    setSize(USize(UDim(0, static_cast<float>(drawable->getWidth())), UDim(0, static_cast<float>(drawable->getHeight()))));
}

void DrawableQuad::draw() {
    if (!drawable) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(drawable->getTextureId()));
    const auto w = static_cast<float>(drawable->getWidth());
    const auto h = static_cast<float>(drawable->getHeight());
    const Vector2f corner = cegui07::windowToScreen(this, UVector2(UDim(0, 0), UDim(0, 0)));
    const Window* sheet = cegui07::getGUISheet();
    const float rootHeight = sheet ? sheet->getPixelSize().d_height : 0.0f;
    // The translation stays on the model-view matrix: the buffer's draw restores it.
    glTranslatef(corner.d_x, rootHeight - corner.d_y - h, 0);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, -1);
    glTexCoord2f(0, 1);
    glVertex2f(0, h);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(w, 0);
    glTexCoord2f(1, 1);
    glVertex2f(w, h);
    glEnd();
}

void DrawableQuad::drawSelf(const RenderingContext& ctx) {
    DefaultWindow::drawSelf(ctx);
    if (ctx.surface && geometry) ctx.surface->addGeometryBuffer(ctx.queue, *geometry);
}

}  // namespace CEGUI

void registerDrawableQuad() { cegui07::registerWindowType<CEGUI::DrawableQuad>(); }
