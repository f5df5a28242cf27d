// The pop-up menu and the message box of the Wayland desktop: the toolkit's own.
#include <gtk-layer-shell.h>

#include <string>

#include "desktop/trace.h"
#include "desktop/wayland/gtk_desktop.h"

namespace desktop::wayland {

namespace {

struct MenuRun {
  GMainLoop* loop = nullptr;
  int chosen = 0;
  const std::function<void(MenuItem&)>* aboutToOpen = nullptr;
};

struct SubmenuOf {
  MenuRun* run;
  MenuItem* item;
  GtkWidget* menu;
};

void Build(GtkWidget* menu, MenuItem& tree, MenuRun& run) {
  for (MenuItem& item : tree.items) {
    GtkWidget* entry = nullptr;
    if (item.separator) {
      entry = gtk_separator_menu_item_new();
    } else if (!item.items.empty()) {
      entry = gtk_menu_item_new_with_label(item.caption.c_str());
      GtkWidget* sub = gtk_menu_new();
      Build(sub, item, run);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), sub);
      auto* of = new SubmenuOf{&run, &item, sub};
      g_signal_connect_data(
          sub, "show", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            auto* of = static_cast<SubmenuOf*>(data);
            (*of->run->aboutToOpen)(*of->item);
            // The hook may have rewritten the captions; the entries follow them in order.
            GList* children = gtk_container_get_children(GTK_CONTAINER(of->menu));
            std::size_t i = 0;
            for (GList* c = children; c != nullptr && i < of->item->items.size();
                 c = c->next, ++i) {
              if (!GTK_IS_SEPARATOR_MENU_ITEM(c->data))
                gtk_menu_item_set_label(GTK_MENU_ITEM(c->data), of->item->items[i].caption.c_str());
            }
            g_list_free(children);
          }),
          of, +[](gpointer data, GClosure*) { delete static_cast<SubmenuOf*>(data); },
          GConnectFlags{});
    } else {
      entry = gtk_menu_item_new_with_label(item.caption.c_str());
      g_object_set_data(G_OBJECT(entry), "taskmole-id", GINT_TO_POINTER(item.id));
      g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer data) {
                         static_cast<MenuRun*>(data)->chosen =
                             GPOINTER_TO_INT(g_object_get_data(G_OBJECT(chosen), "taskmole-id"));
                       }),
                       &run);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
}

}  // namespace

int GtkDesktop::PopupMenu(WindowId owner, MenuItem& root,
                          const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  NativeWindow* win = Find(owner);
  MenuRun run;
  run.aboutToOpen = &aboutToOpen;
  GtkWidget* menu = gtk_menu_new();
  Build(menu, root, run);
  gtk_widget_show_all(menu);
  // A popup of the surface it was opened on: the compositor places it at the pointer, within
  // the output, and closes it on Esc or a click outside.
  if (win != nullptr) gtk_menu_attach_to_widget(GTK_MENU(menu), win->Widget(), nullptr);
  run.loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer loop) {
                     g_main_loop_quit(static_cast<GMainLoop*>(loop));
                   }),
                   run.loop);
  inMenu_ = true;
  menu_ = menu;
  GdkEvent* trigger = gtk_get_current_event();
  gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger);
  if (trigger != nullptr) gdk_event_free(trigger);
  if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
  // "activate" of the item chosen comes after the menu's "deactivate".
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_main_loop_unref(run.loop);
  inMenu_ = false;
  menu_ = nullptr;
  gtk_widget_destroy(menu);
  GiveKeysBack();
  return run.chosen;
}

void GtkDesktop::MessageBox(std::string_view text, std::string_view title) {
  std::string body(text);
  for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at))
    body.erase(at, 1);
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_OK, "%s", body.c_str());
  GtkWindow* window = GTK_WINDOW(box);
  // Return presses OK, as on every desktop's box; Esc closes it, as the toolkit has it.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  const std::string caption(title);
  gtk_window_set_title(window, caption.c_str());
  // A layer surface, centred in the free strip: no task list shows it, as none shows the game.
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "taskmole");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  gtk_layer_set_exclusive_zone(window, 0);
  gtk_window_set_decorated(window, FALSE);
  GtkWidget* bar = TitleBar(caption);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(box));
  gtk_box_pack_start(GTK_BOX(content), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(content), bar, 0);
  gtk_widget_show_all(bar);
  const bool elsewhere = awayByPlayer_;
  if (Tracing()) Trace("focus", elsewhere ? "box elsewhere" : "box with the game");
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  WaitOn(nullptr, window);
  g_signal_connect(box, "focus-in-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) {
                     static_cast<GtkDesktop*>(self)->FocusChanged(GTK_WINDOW(w), true);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(box, "focus-out-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) {
                     static_cast<GtkDesktop*>(self)->FocusChanged(GTK_WINDOW(w), false);
                     return FALSE;
                   }),
                   this);
  // Shown while the player is in another program, it takes the keyboard only when clicked, or
  // the mole is.
  g_signal_connect(box, "button-press-event",
                   G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) {
                     auto* desk = static_cast<GtkDesktop*>(self);
                     desk->awayByPlayer_ = false;
                     if (desk->focused_ != GTK_WINDOW(w)) desk->Hold(GTK_WINDOW(w), true);
                     return FALSE;
                   }),
                   this);
  if (!elsewhere) Hold(window, true);
  gtk_dialog_run(GTK_DIALOG(box));
  WaitOn(nullptr, nullptr);
  if (holder_ == window) Hold(nullptr, false);
  if (focused_ == window) focused_ = nullptr;
  gtk_widget_destroy(box);
  GiveKeysBack();
}

}  // namespace desktop::wayland
