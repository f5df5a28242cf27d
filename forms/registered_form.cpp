/*
 * Keeps one list, created on first use, that form constructors join and resets walk.
 */
#include "forms/registered_form.h"

#include "forms/forms.h"

namespace forms {

std::vector<runtime::Form*>& AllDesignedForms() {
  static std::vector<runtime::Form*> forms;
  return forms;
}

void ResetFormsForNewRun() {
  for (runtime::Form* f : AllDesignedForms())
    f->DiscardForReset();
}

}  // namespace forms
