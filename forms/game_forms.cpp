/*
 * Defines five of the forms, each as a function-local static RegisteredForm built on the first
 * call. Its callback fills in the design and attaches handlers and controls, and the accessor then
 * returns whatever Ensure() gives. Callers therefore go through the accessors each time.
 */
#include "forms/forms.h"
#include "forms/pictures.h"
#include "forms/registered_form.h"
#include "runtime/runtime.h"

namespace forms {

using runtime::BorderStyle;
using runtime::Form;
using runtime::FormDesign;
using runtime::StartUpPosition;

namespace {

void DesignShapedForm(FormDesign& d, float left, float top, float width, float height) {
  d.caption = "Form1";
  d.borderStyle = BorderStyle::None;
  d.startUpPosition = StartUpPosition::Manual;
  d.left = left;
  d.top = top;
  d.clientWidth = width;
  d.clientHeight = height;
}

}  // namespace

Form& frmMain() {
  static RegisteredForm form("frmMain", [](Form& f, FormDesign& d) {
    DesignShapedForm(d, 240, 1575, 6600, 11985);
    f.onMouseDown = [](int button, int, float, float) {
      // Buttons are numbered as NativeWindow reports them: 1 left, 2 right, 4 middle.
      if (button == 2) ShowPopupMenu();
    };
  });
  return form.Ensure();
}

Form& frmBase() {
  static RegisteredForm form("frmBase", [](Form& f, FormDesign& d) {
    DesignShapedForm(d, 240, 1575, 6600, 11985);
    // Presses on the mole do nothing: moles are hit with the keys only.
    f.onLoad = [] {};
    f.onMouseDown = [](int, int, float, float) {};
  });
  return form.Ensure();
}

Form& frmTalk() {
  static RegisteredForm form(
      "frmTalk", [](Form&, FormDesign& d) { DesignShapedForm(d, 8550, 1575, 6600, 11985); });
  return form.Ensure();
}

Form& frmSCO() {
  static RegisteredForm form("frmSCO", [](Form& f, FormDesign& d) {
    DesignShapedForm(d, 0, 0, 4680, 3090);
    // Only the address is stored, so the picture has to outlive the design.
    d.picture = &ScorePlatePicture();
    runtime::Label& l = f.AddLabel("Label1");
    l.caption = "000";
    l.foreColor = desktop::Rgb(255, 255, 255);
    l.backColor = desktop::Rgb(255, 255, 255);
    // Text and background are both white, so the digits would vanish on an opaque label.
    l.opaque = false;
    l.alignment = desktop::TextAlign::Center;
    l.left = 45;
    l.top = 45;
    l.width = 435;
    l.height = 255;
  });
  return form.Ensure();
}

runtime::Label& frmSCO_Label1() {
  // The name must match the one given to AddLabel in frmSCO's design; the call also goes through
  // frmSCO(), which loads the form if needed.
  return frmSCO().Get<runtime::Label>("Label1");
}

Form& frm_RGN_Picture() {
  static RegisteredForm form("frm_RGN_Picture", [](Form& f, FormDesign& d) {
    d.caption = "frm_RGN_Picture";
    d.left = 1410;
    d.top = 1545;
    d.clientWidth = 3015;
    d.clientHeight = 1770;
    struct Element {
      float left, width, height;
    };
    // Row i describes control i of pPicture and goes with ShapePicture(i), so the order matters: i
    // = 2 is placed at left 600 with width 5010. The boxes overlap, as the first spans 0 to 450
    // and the second starts at 300.
    constexpr Element kElements[4] = {
        {0, 450, 435}, {300, 450, 435}, {600, 5010, 225}, {900, 480, 285}};
    for (int i = 0; i < 4; ++i) {
      runtime::ImageControl& image = f.AddImage("pPicture", i);
      image.picture = &ShapePicture(i);
      image.left = kElements[i].left;
      image.top = 0;
      image.width = kElements[i].width;
      image.height = kElements[i].height;
    }
  });
  return form.Ensure();
}

}  // namespace forms
