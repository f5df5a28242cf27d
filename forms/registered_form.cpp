#include "forms/registered_form.h"

#include "forms/forms.h"

namespace forms {

std::vector<desktop::Form*>& AllDesignedForms() {
  static std::vector<desktop::Form*> forms;
  return forms;
}

void ResetFormsForNewRun() {
  for (desktop::Form* f : AllDesignedForms())
    f->DiscardForReset();
}

}  // namespace forms
