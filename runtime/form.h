#pragma once
// The mini form runtime the game is written against: forms and controls with twips geometry,
// persistent images, windowless controls painted over them, load on reference and unloading.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/canvas.h"
#include "desktop/picture.h"
#include "desktop/platform.h"
#include "desktop/region.h"

namespace runtime {

// What the runtime takes from the desktop layer below it.
using desktop::Argb;
using desktop::Canvas;
using desktop::Font;
using desktop::MenuItem;
using desktop::Picture;
using desktop::Rect;
using desktop::Region;
using desktop::Rgb;
using desktop::TextAlign;
using desktop::WindowEvents;
using desktop::WindowId;
using desktop::WindowSpec;

constexpr Argb kDefaultBackColor = Rgb(212, 208, 200);  // the classic button face
constexpr Argb kWindowText = Rgb(0, 0, 0);

// ---- windowless controls ----

enum class ControlKind { Label, Image, Line, CommandButton, PictureBox };

class Control {
 public:
  Control(ControlKind kind, std::string name, int index)
      : kind_(kind), name_(std::move(name)), index_(index) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // element of a control array, -1 for none

  class Window* owner = nullptr;  // the window the control is drawn on

 protected:
  void Repaint();

 private:
  ControlKind kind_;
  std::string name_;
  int index_;
};

class Label : public Control {
 public:
  Label(std::string name, int index) : Control(ControlKind::Label, std::move(name), index) {}
  void SetCaption(std::string_view text) {
    caption = text;
    Repaint();
  }
  std::string caption;
  Font font;
  Argb foreColor = kWindowText;
  Argb backColor = kDefaultBackColor;
  bool opaque = true;  // BackStyle 1; 0 is transparent
  TextAlign alignment = TextAlign::Left;
  float left = 0, top = 0, width = 0, height = 0;  // twips
};

class ImageControl : public Control {
 public:
  ImageControl(std::string name, int index) : Control(ControlKind::Image, std::move(name), index) {}
  const Picture* picture = nullptr;
  float left = 0, top = 0, width = 0, height = 0;  // twips
};

class LineControl : public Control {
 public:
  LineControl(std::string name, int index) : Control(ControlKind::Line, std::move(name), index) {}
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips
  Argb borderColor = kWindowText;
  int borderWidth = 1;
};

class Form;

// ---- windows: forms and picture boxes ----

// What forms and picture boxes share: a native window, a persistent image and twips geometry.
class Window : public WindowEvents {
 public:
  Window() = default;
  ~Window() override = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Geometry in twips; read back from the window's pixels, as the runtime does.
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;
  void SetTop(float v);
  void SetWidth(float v);
  void SetHeight(float v);
  void Move(float left, float top);  // keeps the size
  const Rect& PixelRect() const { return rect_; }

  Argb BackColor() const { return backColor_; }
  void SetBackColor(Argb c);  // clears what is drawn, as the runtime does
  void SetForeColor(Argb c) { foreColor_ = c; }
  Font& FontRef() { return font_; }
  float currentX = 0, currentY = 0;

  // Drawing, in twips, on the persistent image.
  void Cls();
  void Line(float x1, float y1, float x2, float y2, Argb color);
  void Print(std::string_view text);  // at CurrentX/CurrentY, then to the start of the next line
  float TextWidth(std::string_view text);
  void PaintPicture(const Picture& picture, float x, float y);
  // Later drawing lands only inside clip (in pixels of the image); nullopt draws everywhere.
  void SelectClipRgn(const std::optional<Region>& clip);

  // The window's region: nullopt for none (a plain rectangle). false when the system refuses.
  const std::optional<Region>& WindowRgn() const { return region_; }
  bool SetWindowRgn(std::optional<Region> region);
  // Hands the outline over afresh, as the usable area now cuts it.
  void ReapplyOutline();

  WindowId hwnd() const { return hwnd_; }
  void Invalidate();

  // Native events.
  void PaintOverlay(Canvas& screen) override;
  void MouseDown(int button, int shift, int x, int y) override;
  void CloseRequested() override {}
  void DialogKey(int /*virtualKey*/) override {}

  std::function<void(int button, int shift, float x, float y)> onMouseDown;

 protected:
  void CreateNative(const WindowSpec& spec);
  void DestroyNative();
  void ResetWindowState();
  void ApplyGeometry();
  Canvas& Image();
  void Changed();
  virtual const Picture* BackgroundPicture() const { return nullptr; }
  virtual void PaintControls(Canvas& /*screen*/) {}
  // The form whose window this is, or which holds it: what a modal dialog is checked against.
  virtual WindowId TopLevel() const { return hwnd_; }
  // A borderless form never shows a pixel outside the usable area: on Windows the taskbar
  // covers what lies below the bottom line, elsewhere the cut keeps a rising mole hidden.
  virtual bool CutsToUsableArea() const { return false; }

  WindowId hwnd_ = 0;
  Rect rect_;
  bool visible_ = false;

 private:
  Argb backColor_ = kDefaultBackColor;
  Argb foreColor_ = kWindowText;
  std::optional<Region> OutlineAt(const std::optional<Region>& region,
                                  std::initializer_list<Rect> places) const;
  bool CommitOutline(const std::optional<Region>& outline);

  Font font_;
  std::optional<Region> region_;
  Rect placed_;                           // the geometry the front end has
  std::optional<Region> appliedOutline_;  // the outline the front end has
};

class PictureBox : public Window, public Control {
 public:
  PictureBox(Form& container, std::string name);
  ~PictureBox() override;

  void SetVisible(bool v);
  void Forget() { hwnd_ = 0; }  // drops the native handle without a platform call

 protected:
  WindowId TopLevel() const override;

 private:
  Form& container_;
};

class CommandButton : public Control {
 public:
  CommandButton(std::string name, int index)
      : Control(ControlKind::CommandButton, std::move(name), index) {}
  std::string caption;
  bool isDefault = false;
  float left = 0, top = 0, width = 0, height = 0;  // twips
  std::function<void()> onClick;
  WindowId native = 0;
};

// A form is borderless (None) or a fixed dialog; nothing here is resized by the player.
enum class BorderStyle { None = 0, FixedDialog = 3 };
// Where a form is first shown: at its designed place, or centred on the screen.
enum class StartUpPosition { Manual = 0, CenterScreen = 2 };

// The designed properties of a form; Design() of each form fills one in and adds its controls.
struct FormDesign {
  std::string caption = "Form1";
  BorderStyle borderStyle = BorderStyle::FixedDialog;
  StartUpPosition startUpPosition = StartUpPosition::Manual;
  float left = 0, top = 0, clientWidth = 0, clientHeight = 0;  // twips
  const Picture* picture = nullptr;                            // the form's own background picture
  const Picture* icon = nullptr;
};

class Form : public Window {
 public:
  using Designer = std::function<void(Form&, FormDesign&)>;
  Form(std::string name, Designer designer);
  ~Form() override;

  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }
  // Loads the form from its design if it is not loaded; every reference to a form goes here.
  Form& Ensure();

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  const FormDesign& Design() const { return design_; }

  void Show();       // modeless, with activation
  void ShowModal();  // returns once the form is unloaded

  // Controls, designed or added at run time.
  Label& AddLabel(std::string name, int index = -1);
  ImageControl& AddImage(std::string name, int index = -1);
  LineControl& AddLine(std::string name, int index = -1);
  CommandButton& AddButton(std::string name, int index = -1);
  PictureBox& AddPictureBox(std::string name);  // Controls.Add("PictureBox", name)
  Control* FindControl(std::string_view name, int index = -1);
  // The control of that name and kind; std::out_of_range when the form has none.
  template <class T>
  T& Get(std::string_view name, int index = -1) {
    if (auto* c = dynamic_cast<T*>(FindControl(name, index))) return *c;
    throw std::out_of_range("no such control on " + name_ + ": " + std::string(name));
  }

  // Menus hosted by the form.
  MenuItem menuRoot;

  // Events of the form. queryUnload may set cancel to true.
  std::function<void()> onLoad;
  std::function<void(bool& cancel)> onQueryUnload;

  // Unloads without any handler; only for the one explicit reset between test programs.
  void DiscardForReset();

  void CloseRequested() override;
  // Enter presses the default button; Esc does nothing, as the dialogs have no cancel button.
  void DialogKey(int virtualKey) override;
  friend void Unload(Form& form);

 private:
  void Load();
  void DestroyControls();
  const Picture* BackgroundPicture() const override { return design_.picture; }
  void PaintControls(Canvas& screen) override;
  bool CutsToUsableArea() const override { return design_.borderStyle == BorderStyle::None; }
  void Click(const std::string& name, int index);

  std::string name_;
  Designer designer_;
  FormDesign design_;
  std::string caption_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<Control>> controls_;
};

// Unload a form: its QueryUnload runs first; then it is destroyed with its controls. The next
// reference loads it afresh. A form that is not loaded is left alone.
void Unload(Form& form);

// The loaded forms, in the order they were loaded.
const std::vector<Form*>& LoadedForms();
// Unloads every loaded form whose name differs from name; "" unloads them all.
void UnloadFormsExcept(std::string_view name);

}  // namespace runtime
