// The option and profile panels' settings as a column of labelled rows: each row is a light
// frame 38 pixels high every 40 pixels, its label on the left, and either a carrousel centred in
// a second column or a widget window stretched over it. All labels share the width of the
// widest label seen so far (it never shrinks), so the second column lines up; the carrousels'
// arrows line up too. A label whose text changes (a language change) widens its own row and
// those after it at once. Graphics thread only.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "gui/CeguiAdapter.h"

class WdgCarrousel;

/// One row to add: a label text (usually a text id) and a carrousel or a widget window.
struct OptionRow {
    std::string label;
    WdgCarrousel* carrousel = nullptr;  ///< not owned
    CEGUI::Window* widget = nullptr;    ///< not owned
};

class OptionsLayout {
public:
    /// Pixels between the tops of consecutive rows, and a row's height.
    static constexpr float rowStep = 40.0f;
    static constexpr float rowHeight = 38.0f;

    /// The rows' container: a "DefaultWindow" in `parent` at (0, 0), full width, no height.
    explicit OptionsLayout(CEGUI::Window* parent);
    /// Ends the label subscriptions.
    ~OptionsLayout();
    OptionsLayout(const OptionsLayout&) = delete;
    OptionsLayout& operator=(const OptionsLayout&) = delete;

    /// Adds a row frame with its label under the rows so far and records the row with its
    /// carrousel (moved into the frame) or widget; a row with neither is drawn but not
    /// recorded, so the next row takes its place. Lays out again.
    void addRow(const OptionRow& row);
    /// Lines up the carrousels' arrows, then places the rows' frames, carrousels and widgets.
    void layout();

    /// A recorded row: its label, and its carrousel or widget (the other null).
    struct Row {
        CEGUI::Window* label;
        WdgCarrousel* carrousel;
        CEGUI::Window* widget;
    };

    CEGUI::Window* container = nullptr;  ///< holds the row frames
    std::vector<Row> rows;               ///< in the order added
    float maxLabelWidth = 0;             ///< widest label text seen, pixels

private:
    /// Steps 2 on of the layout: the columns and the places, without the arrow gap.
    void placeRows();
    /// A label's text changed: every label takes the widest width seen so far, in row order.
    bool onLabelChanged();

    std::vector<cegui07::EventConnection> connections_;
};
