/*
 * Keeps the program's pop-up menu as a tree of items on a form, shows it, and acts on the item
 * chosen. The tree is built when the form's design runs, with blank score lines; their captions
 * are written from the score table as the submenu opens. Choosing the end item unloads the form,
 * and its unload handler takes the other forms and the program with it.
 */
#include <array>
#include <string>

#include "forms/forms.h"
#include "forms/registered_form.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/values.h"
#include "score/hiscore.h"
#include "texts/player_texts.h"

namespace forms {

using desktop::MenuItem;
using runtime::Form;
using runtime::FormDesign;

namespace {

MenuItem Item(int id, std::string_view caption) {
  MenuItem m;
  m.id = id;
  m.caption = caption;
  return m;
}

MenuItem Separator() {
  MenuItem m;
  m.caption = "-";
  m.separator = true;
  return m;
}

// mpop: its items are what pops up.
MenuItem MenuTree() {
  MenuItem mh = Item(kMenuHiScore, texts::Texts().menuHiScore);
  for (int i = 0; i < 5; ++i)
    mh.items.push_back(Item(kMenuHiScoreFirst + i, ""));
  MenuItem mpop = Item(0, "mpop");
  mpop.items = {mh, Separator(), Item(kMenuVersion, texts::Texts().menuVersion), Separator(),
                Item(kMenuEnd, texts::Texts().menuEnd)};
  return mpop;
}

// mhiscore(n - 1) shows rank n: the five items of mh's submenu.
MenuItem& mhiscore(std::size_t element) {
  // Index 0 is right only while MenuTree puts the score submenu first among the items.
  return frmMenu().menuRoot.items[0].items[element];
}

}  // namespace

Form& frmMenu() {
  static RegisteredForm form("frmMenu", [](Form& f, FormDesign& d) {
    d.caption = "Form1";
    d.left = 5490;
    d.top = 9570;
    d.clientWidth = 1725;
    d.clientHeight = 75;
    f.menuRoot = MenuTree();
    // However the menu's host goes, the whole program goes with it.
    f.onQueryUnload = [](bool&) {
      // The other forms go first; this one is left out because its own unload is what is being
      // handled.
      runtime::UnloadFormsExcept("frmMenu");
      runtime::End();
    };
  });
  return form.Ensure();
}

void RefreshHiScoreMenu() {
  const std::array<std::string, 5> table = score::GetHiScores();
  for (int n = 1; n <= 5; ++n) {
    const std::string& entry = table[static_cast<std::size_t>(n - 1)];
    const std::vector<std::string> field = runtime::Split(entry, ",");
    const std::string rank = runtime::DecimalText(n);
    std::string caption;
    if (entry.empty()) {
      caption = texts::Fill(texts::Texts().hiScoreNone, {rank});
    } else {
      // An entry edited by hand may lack fields; they show as empty text.
      auto at = [&](std::size_t i) { return i < field.size() ? field[i] : std::string(); };
      // The third field comes before the first: at rank 2 the entry "a,b,c" fills the line with
      // "2", "c" and "a".
      caption = texts::Fill(texts::Texts().hiScoreLine, {rank, at(2), at(0)});
    }
    mhiscore(static_cast<std::size_t>(n - 1)).caption = caption;
  }
}

void ShowPopupMenu() {
  Form& menu = frmMenu();
  const int chosen = runtime::PopupMenu(frmMain().hwnd(), menu.menuRoot, [](MenuItem& submenu) {
    if (submenu.id == kMenuHiScore) RefreshHiScoreMenu();
  });
  // The ids of the score lines, 100 to 104, match neither branch, so choosing one does nothing.
  if (chosen == kMenuVersion) {
    frm_Version().ShowModal();
  } else if (chosen == kMenuEnd) {
    runtime::Unload(frmMenu());
  }
}

}  // namespace forms
