/*
 * Finds a dialog or menu in the program's own module by trying one language after another, and
 * returns its bytes in place.
 */
#include "base/LanguageResource.h"

#include "base/ProgramText.h"

namespace {

const void* Find(LPCWSTR type, int id) {
  HMODULE module = GetModuleHandleW(nullptr);
  LPCWSTR name = MAKEINTRESOURCEW(LOWORD(id));
  HRSRC found = FindResourceExW(module, type, name, LanguageId(ProgramText::InUse()));
  if (!found)
    found = FindResourceExW(module, type, name, LanguageId(Language::kJapanese));
  // With no language given the loader chooses; name and type change places against
  // FindResourceExW.
  if (!found)
    found = FindResourceW(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

const DLGTEMPLATE* LanguageResource::Dialog(int id) {
  return static_cast<const DLGTEMPLATE*>(Find(MAKEINTRESOURCEW(5), id));
}

HMENU LanguageResource::LoadMenuOf(int id) {
  const void* menu = Find(MAKEINTRESOURCEW(4), id);
  return menu ? LoadMenuIndirectW(menu) : nullptr;
}
