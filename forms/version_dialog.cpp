/*
 * Designs the version dialog: texts, icon, a ruled line and one button that closes it. The design
 * runs when the form is referred to while not loaded, and reads its captions from the texts at
 * that moment. The button unloads the form, so the next call builds the dialog anew.
 */
#include "forms/forms.h"
#include "forms/pictures.h"
#include "forms/registered_form.h"
#include "runtime/runtime.h"
#include "texts/player_texts.h"

namespace forms {

using runtime::Form;
using runtime::FormDesign;

Form& frm_Version() {
  static RegisteredForm form("frm_Version", [](Form& f, FormDesign& d) {
    d.caption = texts::Texts().versionTitle;
    d.borderStyle = runtime::BorderStyle::FixedDialog;
    d.startUpPosition = runtime::StartUpPosition::CenterScreen;
    // The form is given a pointer, which stays good because IconPicture returns a static that
    // lives until the program ends.
    d.icon = &IconPicture();
    d.clientWidth = 3945;
    d.clientHeight = 1125;

    runtime::CommandButton& ok = f.AddButton("Command1");
    ok.caption = texts::Texts().versionOk;
    ok.isDefault = true;
    ok.left = 3075;
    ok.top = 480;
    ok.width = 795;
    ok.height = 345;
    ok.onClick = [] { runtime::Unload(frm_Version()); };

    runtime::Label& maker = f.AddLabel("Label3");
    maker.caption = texts::kVersionMaker;
    maker.font =
        desktop::Font{std::string(texts::Texts().faceMaker), 9.0f, true, texts::Texts().charset};
    maker.left = 915;
    maker.top = 150;
    maker.width = 2535;
    maker.height = 285;

    runtime::Label& version = f.AddLabel("Label2", 1);
    version.caption = texts::kVersionNumber;
    // Character set 0 is fixed here, while the maker's label takes the one that comes with the
    // texts.
    version.font = desktop::Font{std::string(texts::Texts().faceVersion), 9.75f, true, 0};
    version.left = 1320;
    version.top = 525;
    version.width = 1515;
    version.height = 285;

    // Three lines past both edges draw a full-width rule under the version line.
    struct Rule {
      int index;
      float x1, y;
      desktop::Argb color;
      int width;
    };
    constexpr desktop::Argb kWhite = desktop::Rgb(255, 255, 255);
    // The line in the text colour lies 15 units below the two white ones, at 885 against 870, and
    // is twice as wide.
    const Rule rules[] = {{2, -135, 870, kWhite, 1},
                          {3, -45, 885, runtime::kWindowText, 2},
                          {4, -60, 870, kWhite, 1}};
    for (const Rule& r : rules) {
      runtime::LineControl& line = f.AddLine("Line1", r.index);
      line.x1 = r.x1;
      line.y1 = r.y;
      line.x2 = 10330;
      line.y2 = r.y;
      line.borderColor = r.color;
      line.borderWidth = r.width;
    }

    runtime::Label& about = f.AddLabel("Label1");
    about.caption = texts::Texts().gameName;
    about.left = 780;
    about.top = 930;
    about.width = 2775;
    about.height = 225;

    runtime::ImageControl& icon = f.AddImage("Image1");
    icon.picture = &IconPicture();
    icon.left = 180;
    icon.top = 225;
    icon.width = 480;
    icon.height = 480;
  });
  // The static is made and registered once; Ensure comes at each call, since the button may have
  // unloaded the form.
  return form.Ensure();
}

}  // namespace forms
