/*
 * Shows the updater's progress in a GTK dialog that worker threads can drive. The widgets and the
 * closed flag sit in a shared `Widgets` object; view calls become small functions that its `run`
 * executes on the GUI thread while the calling thread waits. Signals go the other way: the button,
 * the list and the window's close command call core functions with the updater's state. Closing
 * sets the flag once, wakes waiting threads, destroys the window and ends the main loop, after
 * which `run` drops what it is given.
 */
#include "gtk/GtkUpdaterWindow.h"

#include "core/ServerLocations.h"
#include "core/UpdateWorker.h"
#include "core/UpdaterState.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

// Texts from manifests and servers may hold any bytes; GTK shows only UTF-8.
std::string validUtf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

}  // namespace

// Held by shared_ptr because a close queued from another thread can outlive the GtkUpdaterWindow.
// Its address stays the same for its whole life, so the signal handlers can keep it.
struct GtkUpdaterWindow::Widgets {
    UpdaterState& state;
    GtkUpdaterWindow* owner = nullptr;
    // Taken when the object is made, so the window must be constructed on the thread that runs
    // gtk_main; `run` and `close` compare against it.
    std::thread::id guiThread = std::this_thread::get_id();

    // The window's tree owns these widgets and they die with it. Closing resets only `window`, so
    // the others may be used only while `isClosed` is false.
    GtkWidget* window = nullptr;
    GtkWidget* locations = nullptr;
    GtkWidget* stepLine = nullptr;
    GtkWidget* detailLine = nullptr;
    GtkWidget* fileBar = nullptr;
    GtkWidget* overallBar = nullptr;
    GtkWidget* speedText = nullptr;
    GtkWidget* remainingText = nullptr;
    GtkWidget* messageArea = nullptr;
    GtkWidget* button = nullptr;
    // Set while the program fills the location list, whose change signal is then not the player's.
    bool filling = false;

    std::mutex mutex;
    std::condition_variable doneChanged;
    bool isClosed = false;

    explicit Widgets(UpdaterState& s) : state(s) {}

    GtkWidget* widget(UpdaterControl control) const {
        switch (control) {
        case UpdaterControl::FileBar: return fileBar;
        case UpdaterControl::OverallBar: return overallBar;
        case UpdaterControl::DetailLine: return detailLine;
        case UpdaterControl::StepLine: return stepLine;
        case UpdaterControl::SpeedText: return speedText;
        case UpdaterControl::RemainingText: return remainingText;
        case UpdaterControl::MessageArea: return messageArea;
        case UpdaterControl::Button: return button;
        }
        return nullptr;
    }

    // Takes the mutex itself, so it must not be called with the mutex held; std::mutex is not
    // recursive.
    bool closedNow() {
        std::lock_guard<std::mutex> lock(mutex);
        return isClosed;
    }

    // Runs `work` on the GUI thread and waits for it; nothing once the window is closed.
    void run(const std::function<void()>& work) {
        // Work from the GUI thread runs directly: queued and waited for, it would block the very
        // loop that has to execute it.
        if (std::this_thread::get_id() == guiThread) {
            if (!closedNow()) work();
            return;
        }
        struct Call {
            Widgets* widgets;
            std::function<void()> work;
            bool done = false;
        };
        // Shared between both threads, since the waiting one can leave early when the window
        // closes while the queued function still needs the block.
        auto call = std::make_shared<Call>(Call{this, work});
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (isClosed) return;
        }
        // GLib carries a plain pointer, so a heap copy of the shared_ptr keeps the call alive; the
        // last function passed deletes that copy when GLib drops the source.
        auto* held = new std::shared_ptr<Call>(call);
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto& c = *static_cast<std::shared_ptr<Call>*>(data);
                // The work runs before the mutex is taken, because it may itself reach `closedNow`
                // or `closeNow`, which lock it. After a close the work is skipped but still marked
                // done.
                if (!c->widgets->closedNow()) c->work();
                std::lock_guard<std::mutex> lock(c->widgets->mutex);
                c->done = true;
                c->widgets->doneChanged.notify_all();
                return G_SOURCE_REMOVE;
            },
            held, [](gpointer data) { delete static_cast<std::shared_ptr<Call>*>(data); });
        std::unique_lock<std::mutex> lock(mutex);
        // The condition covers spurious wake-ups and a `done` set before the wait began.
        // `isClosed` is needed too: once the main loop has ended, a queued function may never run
        // and the thread would wait for ever.
        doneChanged.wait(lock, [&] { return call->done || isClosed; });
    }

    // Must run on the GUI thread. The first call does the work; later ones return at the flag, so
    // the window is destroyed and the main loop ended once.
    void closeNow() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (isClosed) return;
            isClosed = true;
        }
        doneChanged.notify_all();
        if (window) gtk_widget_destroy(window);
        window = nullptr;
        gtk_main_quit();
    }
};

namespace {

GtkWidget* leftLabel(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    // An ellipsizing label may be narrower than its text, so a long line is cut with dots instead
    // of widening the dialog.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    return label;
}

void onButtonClicked(GtkButton*, gpointer data) {
    auto* widgets = static_cast<GtkUpdaterWindow::Widgets*>(data);
    clickButton(widgets->state, *widgets->owner);
}

void onLocationChanged(GtkComboBox* box, gpointer data) {
    auto* widgets = static_cast<GtkUpdaterWindow::Widgets*>(data);
    if (widgets->filling) return;
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(box));
    if (!text) return;
    changeServerLocation(text, widgets->state);
    g_free(text);
}

// Returning TRUE stops GTK's default handling, which would destroy the window at once and leave
// `window` pointing to it; closing is left to requestClose.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* widgets = static_cast<GtkUpdaterWindow::Widgets*>(data);
    requestClose(widgets->state, *widgets->owner);
    return TRUE;
}

}  // namespace

GtkUpdaterWindow::GtkUpdaterWindow(UpdaterState& state) : widgets(std::make_shared<Widgets>(state)) {
    Widgets& w = *widgets;
    w.owner = this;
    w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(w.window), "Cuevora Updater");
    gtk_window_set_resizable(GTK_WINDOW(w.window), FALSE);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(w.window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_default_size(GTK_WINDOW(w.window), 440, 0);
    g_signal_connect(w.window, "delete-event", G_CALLBACK(onDeleteEvent), &w);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_add(GTK_CONTAINER(w.window), column);

    // The banner across the top.
    GtkWidget* banner = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(banner), "<span size='x-large' weight='bold'>Cuevora Updater</span>");
    gtk_widget_set_margin_top(banner, 10);
    gtk_widget_set_margin_bottom(banner, 4);
    gtk_box_pack_start(GTK_BOX(column), banner, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

    GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_margin_start(body, 18);
    gtk_widget_set_margin_end(body, 18);
    gtk_box_pack_start(GTK_BOX(column), body, TRUE, TRUE, 0);

    GtkWidget* locationRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    w.locations = gtk_combo_box_text_new();
    g_signal_connect(w.locations, "changed", G_CALLBACK(onLocationChanged), &w);
    gtk_box_pack_end(GTK_BOX(locationRow), w.locations, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), locationRow, FALSE, FALSE, 0);

    w.stepLine = leftLabel("a");
    w.detailLine = leftLabel("b");
    w.messageArea = gtk_label_new("Err");
    // Wrapping and the 50-character limit make a long message grow in height rather than width;
    // being selectable, it can be copied.
    gtk_label_set_line_wrap(GTK_LABEL(w.messageArea), TRUE);
    gtk_label_set_selectable(GTK_LABEL(w.messageArea), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(w.messageArea), 50);
    w.fileBar = gtk_progress_bar_new();
    w.overallBar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(body), w.stepLine, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), w.messageArea, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), w.detailLine, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), w.fileBar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), w.overallBar, FALSE, FALSE, 0);

    GtkWidget* rates = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    w.speedText = leftLabel("Static");
    w.remainingText = leftLabel("Static");
    gtk_box_pack_start(GTK_BOX(rates), w.speedText, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(rates), w.remainingText, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), rates, FALSE, FALSE, 0);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    w.button = gtk_button_new_with_label("Cancel");
    g_signal_connect(w.button, "clicked", G_CALLBACK(onButtonClicked), &w);
    gtk_box_pack_end(GTK_BOX(buttons), w.button, FALSE, FALSE, 0);
    gtk_widget_set_margin_start(buttons, 18);
    gtk_widget_set_margin_end(buttons, 10);
    gtk_widget_set_margin_bottom(buttons, 10);
    gtk_box_pack_end(GTK_BOX(column), buttons, FALSE, FALSE, 0);

    // Applied to the column, not the window, so that nothing appears before `show`. It also
    // reveals the message area, which therefore has to be hidden afterwards.
    gtk_widget_show_all(column);
    gtk_widget_hide(w.messageArea);
}

GtkUpdaterWindow::~GtkUpdaterWindow() {
    if (widgets->window) gtk_widget_destroy(widgets->window);
    widgets->window = nullptr;
}

void GtkUpdaterWindow::show() {
    Widgets& w = *widgets;
    w.run([&w] {
        gtk_widget_show(w.window);
        gtk_window_present(GTK_WINDOW(w.window));
        gtk_widget_grab_focus(w.button);
    });
}

bool GtkUpdaterWindow::closed() const { return widgets->closedNow(); }

void GtkUpdaterWindow::setText(UpdaterControl control, const std::string& text) {
    Widgets& w = *widgets;
    const std::string shown = validUtf8(text);
    // Capturing the local by reference works because `run` returns only after the function has run
    // or the window is closed, when it is skipped.
    w.run([&w, control, &shown] {
        GtkWidget* target = w.widget(control);
        if (control == UpdaterControl::Button) {
            gtk_button_set_label(GTK_BUTTON(target), shown.c_str());
        } else if (GTK_IS_LABEL(target)) {
            gtk_label_set_text(GTK_LABEL(target), shown.c_str());
        }
    });
}

// `position` is a percentage, limited to 0..100 and scaled to GTK's 0.0..1.0: 42 gives 0.42, 150
// gives 1.0, -5 gives 0.0. Controls that are not progress bars are ignored.
void GtkUpdaterWindow::setBar(UpdaterControl control, int position) {
    Widgets& w = *widgets;
    w.run([&w, control, position] {
        GtkWidget* target = w.widget(control);
        if (GTK_IS_PROGRESS_BAR(target))
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(target), std::clamp(position, 0, 100) / 100.0);
    });
}

void GtkUpdaterWindow::setVisible(UpdaterControl control, bool visible) {
    Widgets& w = *widgets;
    w.run([&w, control, visible] { gtk_widget_set_visible(w.widget(control), visible); });
}

void GtkUpdaterWindow::setTitle(const std::string& title) {
    Widgets& w = *widgets;
    const std::string shown = validUtf8(title);
    w.run([&w, &shown] { gtk_window_set_title(GTK_WINDOW(w.window), shown.c_str()); });
}

void GtkUpdaterWindow::setLocations(const std::vector<std::string>& locations, const std::string& selected) {
    Widgets& w = *widgets;
    std::vector<std::string> sorted = locations;
    std::sort(sorted.begin(), sorted.end());
    w.run([&w, &sorted, &selected] {
        w.filling = true;
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w.locations));
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const std::string shown = validUtf8(sorted[i]);
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.locations), shown.c_str());
            // Row i of the freshly emptied list is sorted[i], so i serves as the index: US and EU
            // with US selected become EU, US and row 1. The raw texts are compared, not the
            // converted ones. Without a match nothing is selected; with duplicates the last one
            // wins.
            if (sorted[i] == selected) gtk_combo_box_set_active(GTK_COMBO_BOX(w.locations), static_cast<gint>(i));
        }
        w.filling = false;
    });
}

void GtkUpdaterWindow::showErrorBox(const std::string& text) {
    Widgets& w = *widgets;
    const std::string shown = validUtf8(text);
    w.run([&w, &shown] {
        // The "%s" keeps percent signs in the text from being read as format directives.
        GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(w.window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                GTK_BUTTONS_OK, "%s", shown.c_str());
        gtk_window_set_title(GTK_WINDOW(box), "Error");
        // Runs a nested main loop until the box is answered; the box still exists afterwards and
        // has to be destroyed.
        gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
    });
}

void GtkUpdaterWindow::close() {
    Widgets& w = *widgets;
    if (std::this_thread::get_id() == w.guiThread) {
        w.closeNow();
        return;
    }
    // Unlike the other view calls, this one does not wait for the GUI thread. The queued
    // shared_ptr keeps `Widgets` alive even if the GtkUpdaterWindow is gone by then.
    auto held = widgets;
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::shared_ptr<Widgets>*>(data))->closeNow();
            return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Widgets>(held), [](gpointer data) { delete static_cast<std::shared_ptr<Widgets>*>(data); });
}

std::string GtkUpdaterWindow::text(UpdaterControl control) const {
    GtkWidget* target = widgets->widget(control);
    if (!target) return {};
    if (control == UpdaterControl::Button) return gtk_button_get_label(GTK_BUTTON(target));
    if (GTK_IS_LABEL(target)) return gtk_label_get_text(GTK_LABEL(target));
    return {};
}

bool GtkUpdaterWindow::visible(UpdaterControl control) const {
    GtkWidget* target = widgets->widget(control);
    return target && gtk_widget_get_visible(target);
}

void GtkUpdaterWindow::clickButtonForTest() { gtk_button_clicked(GTK_BUTTON(widgets->button)); }

bool GtkUpdaterWindow::chooseLocationForTest(const std::string& location) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widgets->locations));
    GtkTreeIter entry;
    for (gint i = 0; gtk_tree_model_iter_nth_child(model, &entry, nullptr, i); ++i) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &entry, 0, &text, -1);
        const bool found = text && location == text;
        g_free(text);
        if (found) {
            // `filling` is false here, so the change signal reaches changeServerLocation as a
            // player's choice does.
            gtk_combo_box_set_active(GTK_COMBO_BOX(widgets->locations), i);
            return true;
        }
    }
    return false;
}

std::string GtkUpdaterWindow::selectedLocation() const {
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widgets->locations));
    if (!text) return {};
    std::string selected(text);
    g_free(text);
    return selected;
}

bool GtkUpdaterWindow::savePng(const std::string& path) const {
    if (!widgets->window) return false;
    GdkWindow* surface = gtk_widget_get_window(widgets->window);
    // A widget has no GDK window until it is realized, so a dialog that was not yet shown gives
    // false.
    if (!surface) return false;
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                   gdk_window_get_height(surface));
    if (!pixels) return false;
    const bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixels);
    return saved;
}

void showStandaloneErrorBox(const std::string& caption, const std::string& text) {
    // main hands this function to the startup checks even when gtk_init_check failed. There is no
    // default display then and no dialog can be made, so the text goes to the error stream.
    if (!gdk_display_get_default()) {
        std::cerr << caption << ": " << text << std::endl;
        return;
    }
    const std::string shown = validUtf8(text);
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                            shown.c_str());
    gtk_window_set_title(GTK_WINDOW(box), validUtf8(caption).c_str());
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // Brings its own loop, so it works before gtk_main has started.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}
