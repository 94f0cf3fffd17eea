// A GTK 4 text field as the target program of the desktop rings, beside the Qt one (text_target):
// GTK composes dead keys with a table of its own. The same contract: the whole text is written to
// OUTPUT (UTF-8) a few milliseconds after each change, and FOCUS gets a line "in" each time the
// window gets the keyboard focus and "out" each time it loses it.
//
//   gtk_text_target TITLE OUTPUT FOCUS
#include <gtk/gtk.h>

#include <cstdio>

namespace {

struct Target {
    const char* title;
    const char* output;
    const char* focus;
    GtkTextBuffer* buffer;
    guint pendingWrite;
    bool focused;
};

gboolean writeText(gpointer data) {
    auto* target = static_cast<Target*>(data);
    target->pendingWrite = 0;
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(target->buffer, &start, &end);
    char* text = gtk_text_buffer_get_text(target->buffer, &start, &end, FALSE);
    GError* error = nullptr;
    // Written to a new file and renamed over the old one, so the ring never reads half a text.
    if (!g_file_set_contents(target->output, text, -1, &error)) {
        std::fprintf(stderr, "gtk_text_target: cannot write %s: %s\n", target->output, error->message);
        g_error_free(error);
    }
    g_free(text);
    return G_SOURCE_REMOVE;
}

void onChanged(GtkTextBuffer*, gpointer data) {
    auto* target = static_cast<Target*>(data);
    if (target->pendingWrite == 0)
        target->pendingWrite = g_timeout_add(5, writeText, target);
}

// The desktop's "activated" state of the window, as Qt takes it for the focus; GTK's own is-active
// follows the keyboard's focus instead, which a desktop without a keyboard never sends.
void onStateChanged(GObject* surface, GParamSpec*, gpointer data) {
    auto* target = static_cast<Target*>(data);
    const bool focused = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_FOCUSED) != 0;
    if (focused == target->focused)
        return;
    target->focused = focused;
    if (FILE* log = std::fopen(target->focus, "a")) {
        std::fputs(focused ? "in\n" : "out\n", log);
        std::fclose(log);
    }
}

void onRealize(GtkWidget* window, gpointer data) {
    g_signal_connect(gtk_native_get_surface(GTK_NATIVE(window)), "notify::state", G_CALLBACK(onStateChanged), data);
}

void onActivate(GtkApplication* app, gpointer data) {
    auto* target = static_cast<Target*>(data);
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), target->title);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
    GtkWidget* view = gtk_text_view_new();
    target->buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    g_signal_connect(target->buffer, "changed", G_CALLBACK(onChanged), target);
    g_signal_connect(window, "realize", G_CALLBACK(onRealize), target);
    gtk_window_set_child(GTK_WINDOW(window), view);
    gtk_widget_grab_focus(view);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gtk_text_target TITLE OUTPUT FOCUS\n");
        return 2;
    }
    Target target{argv[1], argv[2], argv[3], nullptr, 0, false};
    // No unique name: several rings may run a target each.
    GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(onActivate), &target);
    char* programName = argv[0];
    const int status = g_application_run(G_APPLICATION(app), 1, &programName);
    g_object_unref(app);
    return status;
}
