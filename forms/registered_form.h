#pragma once
// A designed form that the forms module can find again for the reset between test runs.
#include <vector>

#include "runtime/form.h"

namespace forms {

std::vector<runtime::Form*>& AllDesignedForms();

class RegisteredForm : public runtime::Form {
 public:
  RegisteredForm(std::string name, Designer designer) : Form(std::move(name), std::move(designer)) {
    AllDesignedForms().push_back(this);
  }
};

}  // namespace forms
