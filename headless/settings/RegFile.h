// .reg text in the registry editor's "REGEDIT4" layout, to and from a settings store.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Fernhold]
//   @="default value"
//   "Name"="text with \\ and \" escaped"
//   "ShortCut"=dword:00008041
//   "Data"=hex:01,02
//   "Path"=hex(2):25,54,4d,50,25,00          (expand string, NUL-terminated)
//   "List"=hex(7):61,00,62,00,00             (multi-string)
//
// Lines end in CR LF; each section is followed by a blank line; long hex data continues
// on lines indented by two blanks after a "\" at the end of the line before.
#pragma once

#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace headless {

// The key (root, key) and its whole subtree, parents before their subkeys, subkeys in
// the store's order, values in the store's order. A string holding a line break or a
// NUL is written as hex(1) data, which keeps it exactly. ERegistryException when the
// key does not exist; rtl::Exception for a value name holding a line break, which the
// layout cannot carry.
std::string ExportRegFile(vcl::TRegistryStore& store, vcl::HKEY root, const std::string& key);

// Applies .reg text (CR LF or LF line ends) to the store: "[KEY]" creates a key,
// "[-KEY]" deletes one with its subtree, "name"=data writes a value, "name"=- deletes
// one; ";" starts a comment line. The whole text is read before anything is changed,
// and the changes are made as one batch: text with an error changes nothing and raises
// rtl::Exception "Line <n>: <what is wrong>".
void ImportRegFile(vcl::TRegistryStore& store, std::string_view text);

}  // namespace headless
