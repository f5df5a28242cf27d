#pragma once
// What the compositor leaves the game on its output: two transparent layer surfaces that take
// no input, anchored to all four edges, the one inside the panels' exclusive zones (the free
// strip) and the other over the whole output. Their sizes are what the compositor gave them;
// their scale the output's.
#include <gtk/gtk.h>

#include <functional>

namespace desktop::wayland {

class FreeArea {
 public:
  explicit FreeArea(std::function<void()> changed);
  ~FreeArea();
  FreeArea(const FreeArea&) = delete;
  FreeArea& operator=(const FreeArea&) = delete;

  // Lets events run until both sizes are known, or the time is up; false if they are not.
  bool WaitUntilKnown(int maxMs);
  // Logical pixels; zero until known.
  int FreeWidth() const { return free_.width; }
  int FreeHeight() const { return free_.height; }
  int OutputWidth() const { return whole_.width; }
  int OutputHeight() const { return whole_.height; }
  int Scale() const;
  // An output went: the probes go to the output the compositor gives now.
  void Remap();

 private:
  struct Probe {
    GtkWidget* window = nullptr;
    int width = 0, height = 0;
  };
  static void OnSize(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static void OnScale(GObject*, GParamSpec*, gpointer self);
  void Make(Probe& probe, int exclusiveZone);
  Probe free_;
  Probe whole_;
  std::function<void()> changed_;
};

}  // namespace desktop::wayland
