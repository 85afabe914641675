#include "gui/OptionsLayout.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "gui/GUIWindow.h"
#include "gui/WdgCarrousel.h"
#include "gui/WidgetBuilder.h"

namespace {

// Colours of a row's frame and of its label: the rows lie on the skin's dark ground, so the
// label is the skin's light grey (over 8:1 on the ground, and on the lit frame under the pointer).
constexpr const char* ROW_COLOUR = "15000000";
constexpr const char* LABEL_COLOURS = "tl:FFD9D9D9 tr:FFD9D9D9 bl:FFD9D9D9 br:FFD9D9D9";
// Pixels between the label column and the widgets, and between the carrousels and the edge.
constexpr float COLUMN_GAP = 50.0f;
constexpr float LABEL_LEFT = 8.0f;
// The frame's animations while the pointer is over it.
constexpr const char* ROW_ANIMATIONS[] = {"HighlightOn", "HighlightOff"};

void setLabelWidth(CEGUI::Window* label, float width) {
    label->setSize(CEGUI::USize(CEGUI::UDim(0, width), CEGUI::UDim(1, 0)));
}

}  // namespace

OptionsLayout::OptionsLayout(CEGUI::Window* parent) {
    createChildWindow(container, "DefaultWindow", pixels(0, 0), parent, nullptr,
                      {CEGUI::UDim(1, 0), CEGUI::UDim(0, 0)});
}

OptionsLayout::~OptionsLayout() {
    for (auto& connection : connections_) connection.disconnect();
}

void OptionsLayout::addRow(const OptionRow& row) {
    const auto n = static_cast<float>(rows.size());
    CEGUI::Window* frame = nullptr;
    createChildWindow(frame, "Felt9/FrameWindow", pixels(0, rowStep * n), container, nullptr,
                      {CEGUI::UDim(1, 0), CEGUI::UDim(0, rowHeight)});
    cegui07::setProperty(frame, "ClientAreaColour", ROW_COLOUR);

    CEGUI::Window* label = nullptr;
    createChildWindow(label, "Felt9/StaticText", pixels(LABEL_LEFT, 0), frame, row.label.c_str(),
                      {CEGUI::UDim(0, 0), CEGUI::UDim(1, 0)});
    if (!fontSuiGeneris14.empty()) label->setFont(fontSuiGeneris14);
    cegui07::setProperty(label, "TextColours", LABEL_COLOURS);
    maxLabelWidth = std::max(maxLabelWidth, cegui07::renderedTextExtent(label).width);
    setLabelWidth(label, maxLabelWidth);

    auto& animations = CEGUI::AnimationManager::getSingleton();
    for (const char* name : ROW_ANIMATIONS) {
        if (!animations.isAnimationPresent(name)) continue;
        animations.instantiateAnimation(name)->setTargetWindow(frame);
    }
    connections_.push_back(cegui07::subscribeEvent(label, cegui07::EventTextChanged,
                                                   [this](const CEGUI::EventArgs&) { return onLabelChanged(); }));

    if (row.carrousel) {
        CEGUI::Window* carrouselWindow = row.carrousel->window;
        if (carrouselWindow) {
            if (CEGUI::Window* former = cegui07::getParent(carrouselWindow)) cegui07::removeChildWindow(former, carrouselWindow);
            cegui07::addChildWindow(frame, carrouselWindow);
        }
        rows.push_back({label, row.carrousel, nullptr});
    } else if (row.widget) {
        rows.push_back({label, nullptr, row.widget});
    }
    layout();
}

void OptionsLayout::layout() {
    float gap = 0;
    for (const Row& row : rows) {
        if (row.carrousel && !row.carrousel->items.empty()) gap = std::max(gap, std::trunc(row.carrousel->getButtonGap()));
    }
    if (gap > 0) {
        for (const Row& row : rows) {
            if (row.carrousel && !row.carrousel->items.empty()) row.carrousel->setButtonGap(gap);
        }
    }
    placeRows();
}

void OptionsLayout::placeRows() {
    float widest = 0;
    for (const Row& row : rows) {
        if (row.carrousel) widest = std::max(widest, row.carrousel->size[0]);
    }
    const float labelEnd = maxLabelWidth + COLUMN_GAP;
    const float rightEdge = labelEnd + widest;
    const float widgetX = std::min(labelEnd, widest + COLUMN_GAP);
    const float carrouselX = rightEdge - widest / 2;

    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        CEGUI::Window* frame = cegui07::getParent(row.label);
        const float y = rowStep * static_cast<float>(index);
        if (row.carrousel) {
            if (frame) frame->setSize(CEGUI::USize(CEGUI::UDim(0, rightEdge), CEGUI::UDim(0, rowHeight)));
            const float frameHeight = frame ? frame->getPixelSize().d_height : rowHeight;
            const float h = row.carrousel->size[1];
            row.carrousel->setPosition(carrouselX, (frameHeight - h) / 2 + h, row.carrousel->position[2]);
        } else {
            if (frame) frame->setSize(CEGUI::USize(CEGUI::UDim(0, widgetX), CEGUI::UDim(0, rowHeight)));
            const CEGUI::USize size = row.widget->getSize();
            row.widget->setSize(CEGUI::USize(CEGUI::UDim(0, rightEdge - widgetX), size.d_height));
            row.widget->setPosition(pixels(widgetX, y));
        }
    }
    const CEGUI::USize size = container->getSize();
    container->setSize(CEGUI::USize(size.d_width, CEGUI::UDim(0, rowStep * static_cast<float>(rows.size()))));
}

bool OptionsLayout::onLabelChanged() {
    for (const Row& row : rows) {
        maxLabelWidth = std::max(maxLabelWidth, cegui07::renderedTextExtent(row.label).width);
        setLabelWidth(row.label, maxLabelWidth);
    }
    placeRows();
    return true;
}
