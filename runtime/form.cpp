/*
 * Keeps forms, picture boxes and their controls as objects over native windows, taking positions
 * in twips and holding them in whole pixels. Ensure loads a form on first use: the designer
 * describes it, the native window and buttons follow, then onLoad runs; Unload takes it all down
 * and leaves the object ready to load again. Moves, resizes and region changes end in
 * CommitOutline, which sends the desktop an outline cut to the usable area where the window asks
 * for that. Handlers are copied before they are called, since they may unload the very form that
 * holds them.
 */
#include "runtime/form.h"

#include <algorithm>

#include "desktop/outline.h"
#include "desktop/window_rules.h"
#include "runtime/modal_keys.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/twips.h"

namespace runtime {

using desktop::DesktopEvents;
using desktop::HandlerScope;
using desktop::kVkReturn;
using desktop::ModalScope;
using desktop::OutlineWithin;
using desktop::ReleaseDestroyedWindows;
using desktop::ScreenInfo;
using desktop::SetDesktopEvents;
using desktop::Sys;
using desktop::TakesInput;
using desktop::WindowStyle;

namespace {
// In the order of loading. Load appends, Unload and DiscardForReset remove.
std::vector<Form*> gLoaded;

// The loaded forms hear from the front end when the usable area changes.
class LoadedOutlines final : public DesktopEvents {
 public:
  void UsableAreaChanged() override {
    for (Form* form : gLoaded)
      form->ReapplyOutline();
  }
};
LoadedOutlines gLoadedOutlines;

int PxX(double twips) {
  return TwipsToPixels(twips, TwipsPerPixelX());
}
int PxY(double twips) {
  return TwipsToPixels(twips, TwipsPerPixelY());
}
}  // namespace

const std::vector<Form*>& LoadedForms() {
  return gLoaded;
}

void Control::Repaint() {
  if (owner != nullptr) owner->Invalidate();
}

// ---- Window ----

float Window::Left() const {
  // Reads back the stored pixel, not the twips once given: at 15 twips a pixel, pixel 10 reads as
  // 150, and nothing between 150 and 165 can come back.
  return static_cast<float>(rect_.left) * TwipsPerPixelX();
}
float Window::Top() const {
  return static_cast<float>(rect_.top) * TwipsPerPixelY();
}
float Window::Width() const {
  return static_cast<float>(rect_.right - rect_.left) * TwipsPerPixelX();
}
float Window::Height() const {
  return static_cast<float>(rect_.bottom - rect_.top) * TwipsPerPixelY();
}

void Window::SetTop(float v) {
  // Taken before the top changes, so that the window moves without resizing: 100 to 140 with a new
  // top of 90 becomes 90 to 130.
  const int h = rect_.bottom - rect_.top;
  rect_.top = PxY(v);
  rect_.bottom = rect_.top + h;
  ApplyGeometry();
}
void Window::SetWidth(float v) {
  // The left edge stays, and a negative width counts as zero.
  rect_.right = rect_.left + std::max(0, PxX(v));
  ApplyGeometry();
}
void Window::SetHeight(float v) {
  rect_.bottom = rect_.top + std::max(0, PxY(v));
  ApplyGeometry();
}
void Window::Move(float left, float top) {
  const int w = rect_.right - rect_.left;
  const int h = rect_.bottom - rect_.top;
  rect_.left = PxX(left);
  rect_.top = PxY(top);
  rect_.right = rect_.left + w;
  rect_.bottom = rect_.top + h;
  ApplyGeometry();
}

void Window::ApplyGeometry() {
  // Without a native window only rect_ changes, and for a form Load later overwrites that with the
  // designed place.
  if (hwnd_ == 0) return;
  // rect_ is already the wanted place, while placed_ is the one last sent to the desktop.
  const Rect from = placed_;
  const bool moves = rect_.left != from.left || rect_.top != from.top;
  if (moves && visible_ && CutsToUsableArea()) {
    // Until the move is done the window shows the outline it has: cut it for both places
    // first, so that no moment shows a row below the bottom line.
    const Rect to{rect_.left, rect_.top, rect_.left + (from.right - from.left),
                  rect_.top + (from.bottom - from.top)};
    // Both places have the old size, because the window keeps it until SetGeometry below. A window
    // 50 high moving from top 900 to 890 is cut for 900 to 950 and for 890 to 940.
    CommitOutline(OutlineWithin(region_, from.right - from.left, from.bottom - from.top,
                                UsableGameArea(), {from, to}));
  }
  placed_ = rect_;
  Sys().SetGeometry(hwnd_, rect_);
  // Now cut for the new place and size alone, which gives back what was cut only for the sake of
  // the old place.
  CommitOutline(OutlineAt(region_, {rect_}));
}

std::optional<Region> Window::OutlineAt(const std::optional<Region>& region,
                                        std::initializer_list<Rect> places) const {
  if (!CutsToUsableArea()) return region;
  return OutlineWithin(region, rect_.right - rect_.left, rect_.bottom - rect_.top, UsableGameArea(),
                       places);
}

bool Window::CommitOutline(const std::optional<Region>& outline) {
  // An outline the desktop already has is not sent again. After a refusal appliedOutline_ keeps
  // its old value, so the next commit of the same outline tries again.
  if (outline == appliedOutline_) return true;
  if (!Sys().SetRegion(hwnd_, outline)) return false;
  appliedOutline_ = outline;
  return true;
}

void Window::ReapplyOutline() {
  // Starts from region_, which is never the cut outline, so rows hidden by a smaller usable area
  // return when it grows.
  if (hwnd_ != 0) CommitOutline(OutlineAt(region_, {rect_}));
}

void Window::SetBackColor(Argb c) {
  backColor_ = c;
  // Changing the colour therefore also wipes whatever was drawn and puts the current point back at
  // the top left.
  Cls();
}

Canvas& Window::Image() {
  return Sys().Image(hwnd_);
}
void Window::Invalidate() {
  if (hwnd_ != 0) Sys().Invalidate(hwnd_);
}
void Window::Changed() {
  Invalidate();
}

void Window::Cls() {
  Canvas& image = Image();
  image.Clear(backColor_);
  if (const Picture* picture = BackgroundPicture()) image.Blit(0, 0, *picture);
  currentX = 0;
  currentY = 0;
  Changed();
}

void Window::Line(float x1, float y1, float x2, float y2, Argb color) {
  Image().Line(PxX(x1), PxY(y1), PxX(x2), PxY(y2), color, 1);
  // The current point, kept in twips, moves to the end of the line, where a following Print
  // starts.
  currentX = x2;
  currentY = y2;
  Changed();
}

void Window::Print(std::string_view text) {
  Canvas& image = Image();
  image.Text(PxX(currentX), PxY(currentY), font_, foreColor_, text);
  // Down by one text line and back to the left edge, wherever this text began: 13 pixels at 15
  // twips each add 195 to currentY.
  currentY += static_cast<float>(image.TextHeight(font_)) * TwipsPerPixelY();
  currentX = 0;
  Changed();
}

float Window::TextWidth(std::string_view text) {
  return static_cast<float>(Image().TextWidth(font_, text)) * TwipsPerPixelX();
}

void Window::PaintPicture(const Picture& picture, float x, float y) {
  Image().Blit(PxX(x), PxY(y), picture);
  Changed();
}

void Window::SelectClipRgn(const std::optional<Region>& clip) {
  Image().SetClip(clip);
}

bool Window::SetWindowRgn(std::optional<Region> region) {
  // region_ changes only once the desktop has taken the outline, so a refused region leaves the
  // earlier one in force. What is stored is the uncut region.
  if (!CommitOutline(OutlineAt(region, {rect_}))) return false;
  region_ = std::move(region);
  return true;
}

void Window::PaintOverlay(Canvas& screen) {
  HandlerScope scope;
  PaintControls(screen);
}

void Window::MouseDown(int button, int shift, int x, int y) {
  // For a picture box TopLevel is its form, so a click on the box counts only while the form takes
  // input.
  if (!onMouseDown || !TakesInput(TopLevel())) return;
  HandlerScope scope;
  auto handler = onMouseDown;  // the handler may unload the window that holds it
  handler(button, shift, static_cast<float>(x) * TwipsPerPixelX(),
          static_cast<float>(y) * TwipsPerPixelY());
}

void Window::CreateNative(const WindowSpec& spec) {
  WindowSpec s = spec;
  s.events = this;
  hwnd_ = Sys().CreateWindow(s);
  placed_ = {};
  appliedOutline_.reset();  // a new window is a plain rectangle
}

void Window::DestroyNative() {
  if (hwnd_ == 0) return;
  const WindowId w = hwnd_;
  // Cleared before the destruction, so that a call coming back meanwhile finds no window, and a
  // second DestroyNative does nothing.
  hwnd_ = 0;
  Sys().DestroyWindow(w);
  ReleaseDestroyedWindows();
}

void Window::ResetWindowState() {
  rect_ = {};
  visible_ = false;
  backColor_ = kDefaultBackColor;
  foreColor_ = kWindowText;
  font_ = Font{};
  region_.reset();
  placed_ = {};
  appliedOutline_.reset();
  currentX = currentY = 0;
  onMouseDown = nullptr;
}

// ---- PictureBox ----

PictureBox::PictureBox(Form& container, std::string name)
    : Control(ControlKind::PictureBox, std::move(name), -1), container_(container) {
  owner = &container;
  WindowSpec spec;
  spec.name = container.Name() + "." + Control::Name();
  spec.style = WindowStyle::Child;
  // The container's native window has to exist by now. Load creates it after the designer has run,
  // so onLoad is early enough for adding a box but the designer is not.
  spec.parent = container.hwnd();
  CreateNative(spec);
  // A new picture box lies at its container's top-left corner, as large as the container.
  const Rect& c = container.PixelRect();
  rect_ = Rect{0, 0, c.right - c.left, c.bottom - c.top};
  ApplyGeometry();
  Cls();
}

PictureBox::~PictureBox() {
  DestroyNative();
}

WindowId PictureBox::TopLevel() const {
  return container_.hwnd();
}

void PictureBox::SetVisible(bool v) {
  visible_ = v;
  if (v) {
    Sys().Show(hwnd_);
  } else {
    Sys().Hide(hwnd_);
  }
}

// ---- Form ----

Form::Form(std::string name, Designer designer)
    : name_(std::move(name)), designer_(std::move(designer)) {}

// Forms live as long as the program; the process ends without unloading them.
Form::~Form() = default;

Form& Form::Ensure() {
  if (!loaded_) Load();
  return *this;
}

void Form::Load() {
  // Set before anything else, so that an Ensure reached from the designer or onLoad returns this
  // form instead of loading it a second time.
  loaded_ = true;
  gLoaded.push_back(this);
  SetDesktopEvents(&gLoadedOutlines);
  design_ = FormDesign{};
  // Runs before there is a native window: what it sets in design_ and controls_ is turned into
  // windows further down.
  designer_(*this, design_);
  caption_ = design_.caption;

  WindowSpec spec;
  spec.name = name_;
  spec.style =
      design_.borderStyle == BorderStyle::None ? WindowStyle::Borderless : WindowStyle::FixedDialog;
  spec.caption = caption_;
  CreateNative(spec);
  if (design_.icon != nullptr) Sys().SetIcon(hwnd_, *design_.icon);

  const int w = PxX(design_.clientWidth);
  const int h = PxY(design_.clientHeight);
  int left = PxX(design_.left);
  int top = PxY(design_.top);
  if (design_.startUpPosition == StartUpPosition::CenterScreen) {
    const ScreenInfo s = Sys().Screen();
    // A form of 400 by 300 on a screen of 1920 by 1080 lands at 760, 390.
    left = (s.widthPx - w) / 2;
    top = (s.heightPx - h) / 2;
  }
  rect_ = Rect{left, top, left + w, top + h};
  ApplyGeometry();

  for (auto& c : controls_) {
    if (c->Kind() != ControlKind::CommandButton) continue;
    auto& b = static_cast<CommandButton&>(*c);
    // Position and size are rounded separately, so buttons of equal width in twips are equally
    // wide in pixels wherever they lie.
    const Rect r{PxX(b.left), PxY(b.top), PxX(b.left) + PxX(b.width), PxY(b.top) + PxY(b.height)};
    // The callback finds the button afresh: clicking may unload the form and the button with it.
    b.native = Sys().CreateButton(hwnd_, r, b.caption, b.isDefault,
                                  [this, name = b.Name(), index = b.Index()] {
                                    HandlerScope scope;
                                    Click(name, index);
                                  });
  }
  Cls();
  // Comes last, when the window and its buttons exist and the background is drawn. The copy keeps
  // the handler alive if it unloads the form, which clears onLoad.
  if (onLoad) {
    auto handler = onLoad;
    handler();
  }
}

void Form::SetCaption(std::string_view caption) {
  // On a form not yet loaded this does not last: Load takes the caption from the design.
  caption_ = caption;
  if (hwnd_ != 0) Sys().SetCaption(hwnd_, caption);
}

void Form::Show() {
  Ensure();
  visible_ = true;
  Sys().Show(hwnd_);
}

void Form::ShowModal() {
  ModalKeyScope keys;
  Show();
  ModalScope modal(hwnd_);
  // Runs until loaded_ turns false, so Unload is what ends the dialog. An onQueryUnload that
  // cancels keeps it open.
  Sys().RunModal(hwnd_, [this] { return loaded_; });
}

void Form::Click(const std::string& name, int index) {
  Control* c = FindControl(name, index);
  if (c == nullptr || c->Kind() != ControlKind::CommandButton) return;
  auto handler = static_cast<CommandButton*>(c)->onClick;  // it may unload the form
  if (handler) handler();
}

void Form::DialogKey(int virtualKey) {
  if (virtualKey != kVkReturn || !TakesInput(hwnd_)) return;
  HandlerScope scope;
  for (const auto& c : controls_) {
    if (c->Kind() != ControlKind::CommandButton) continue;
    const auto& b = static_cast<const CommandButton&>(*c);
    if (b.isDefault) {
      Click(b.Name(), b.Index());
      // Leaves at once: the handler may have unloaded the form and emptied the list this loop
      // walks.
      return;
    }
  }
}

template <class T>
static T& AddControl(std::vector<std::unique_ptr<Control>>& controls, Window* owner,
                     std::string name, int index) {
  auto c = std::make_unique<T>(std::move(name), index);
  c->owner = owner;
  // The control lives on the heap, so this reference holds while the vector grows, until the
  // controls are cleared.
  T& ref = *c;
  controls.push_back(std::move(c));
  return ref;
}

Label& Form::AddLabel(std::string name, int index) {
  return AddControl<Label>(controls_, this, std::move(name), index);
}
ImageControl& Form::AddImage(std::string name, int index) {
  return AddControl<ImageControl>(controls_, this, std::move(name), index);
}
LineControl& Form::AddLine(std::string name, int index) {
  return AddControl<LineControl>(controls_, this, std::move(name), index);
}
CommandButton& Form::AddButton(std::string name, int index) {
  return AddControl<CommandButton>(controls_, this, std::move(name), index);
}

PictureBox& Form::AddPictureBox(std::string name) {
  // A second add under the same name hands back the box already there.
  if (Control* c = FindControl(name); c != nullptr && c->Kind() == ControlKind::PictureBox) {
    return static_cast<PictureBox&>(*c);
  }
  auto box = std::make_unique<PictureBox>(*this, std::move(name));
  PictureBox& ref = *box;
  controls_.push_back(std::move(box));
  return ref;
}

Control* Form::FindControl(std::string_view name, int index) {
  for (auto& c : controls_) {
    // Both must match, so controls may share a name and differ by index. Of exact duplicates the
    // first one added is found.
    if (c->Name() == name && c->Index() == index) return c.get();
  }
  return nullptr;
}

void Form::PaintControls(Canvas& screen) {
  // Drawn in the order of adding, later controls over earlier ones, and onto the canvas passed in
  // rather than the window's own image, so Cls does not erase them.
  for (const auto& c : controls_) {
    switch (c->Kind()) {
      case ControlKind::Label: {
        const auto& l = static_cast<const Label&>(*c);
        const Rect box{PxX(l.left), PxY(l.top), PxX(l.left) + PxX(l.width),
                       PxY(l.top) + PxY(l.height)};
        if (l.opaque) screen.Fill(box, l.backColor);
        int x = box.left;
        // In a box 100 wide, text of 60 leaves 40: centred it starts 20 in, right-aligned 40 in.
        // Text of 130 gives -30 and starts 15 or 30 left of the box.
        const int slack = (box.right - box.left) - screen.TextWidth(l.font, l.caption);
        if (l.alignment == TextAlign::Center) x += slack / 2;
        if (l.alignment == TextAlign::Right) x += slack;
        screen.Text(x, box.top, l.font, l.foreColor, l.caption);
        break;
      }
      case ControlKind::Image: {
        const auto& i = static_cast<const ImageControl&>(*c);
        if (i.picture != nullptr) screen.Blit(PxX(i.left), PxY(i.top), *i.picture);
        break;
      }
      case ControlKind::Line: {
        const auto& l = static_cast<const LineControl&>(*c);
        screen.Line(PxX(l.x1), PxY(l.y1), PxX(l.x2), PxY(l.y2), l.borderColor, l.borderWidth);
        break;
      }
      case ControlKind::CommandButton:
      case ControlKind::PictureBox:
        break;  // native children paint themselves
    }
  }
}

void Form::DestroyControls() {
  for (auto& c : controls_) {
    if (c->Kind() == ControlKind::CommandButton) {
      auto& b = static_cast<CommandButton&>(*c);
      // A button's native window is known only by this handle, so it is destroyed here, before the
      // list lets go of the button.
      if (b.native != 0) Sys().DestroyWindow(b.native);
      b.native = 0;
    }
  }
  controls_.clear();  // picture boxes destroy their native windows
  ReleaseDestroyedWindows();
}

void Form::CloseRequested() {
  if (!TakesInput(hwnd_)) return;
  HandlerScope scope;
  // Goes through onQueryUnload like any other unload, so the form may refuse to close.
  Unload(*this);
}

void Unload(Form& form) {
  if (!form.loaded_) return;
  if (form.onQueryUnload) {
    bool cancel = false;
    auto handler = form.onQueryUnload;
    handler(cancel);
    // Nothing has been touched yet, so a cancelled unload leaves the form exactly as it was.
    if (cancel) return;
  }
  if (!form.loaded_) return;  // the handler unloaded it already
  // Children go before the window that contains them.
  form.DestroyControls();
  form.DestroyNative();
  gLoaded.erase(std::remove(gLoaded.begin(), gLoaded.end(), &form), gLoaded.end());
  form.loaded_ = false;
  form.ResetWindowState();
  form.menuRoot = MenuItem{};
  // Handlers last for one load. The designer itself is kept and runs before Load looks at onLoad,
  // so it can set them again.
  form.onLoad = nullptr;
  form.onQueryUnload = nullptr;
  form.caption_.clear();
}

// Unlike Unload, this asks no onQueryUnload and does not destroy the form's native window: the
// handle is simply forgotten, and the object returns to its unloaded state.
void Form::DiscardForReset() {
  if (!loaded_) return;
  for (auto& c : controls_) {
    if (c->Kind() == ControlKind::PictureBox) static_cast<PictureBox&>(*c).Forget();
  }
  controls_.clear();
  hwnd_ = 0;
  gLoaded.erase(std::remove(gLoaded.begin(), gLoaded.end(), this), gLoaded.end());
  loaded_ = false;
  ResetWindowState();
  menuRoot = MenuItem{};
  onLoad = nullptr;
  onQueryUnload = nullptr;
  caption_.clear();
}

void UnloadFormsExcept(std::string_view name) {
  // A copy: unloading changes the list, and a form's handler may unload others or end here.
  const std::vector<Form*> forms = gLoaded;
  for (Form* f : forms) {
    // The pointers in the copy stay good because unloading does not delete a Form. The check
    // passes over one that an earlier handler has already unloaded, and a form that cancels stays
    // loaded.
    if (f->IsLoaded() && f->Name() != name) Unload(*f);
  }
}

}  // namespace runtime
