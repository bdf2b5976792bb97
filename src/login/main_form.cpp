/*
 * Keeps the opener in a function-local static, so it exists even when a static initializer
 * elsewhere sets it.
 */
#include "login/main_form.h"

#include <utility>

namespace {

MainFormOpener& Opener() {
  static MainFormOpener opener;
  return opener;
}

}  // namespace

void SetMainFormOpener(MainFormOpener opener) { Opener() = std::move(opener); }

void ShowMainForm(const std::wstring& window_id) {
  if (Opener()) Opener()(window_id);
}
