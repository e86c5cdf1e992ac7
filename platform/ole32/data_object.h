#pragma once
// The layer's own COM objects for data transfer: a data object that holds
// each of its formats as global memory (the shell's file data object, and
// what a drag carries), and a FORMATETC enumerator.

#include <span>
#include <string>
#include <vector>

#include "platform/ole32/ole32.h"

namespace platform {

// A data object with no formats; SetData adds them. `inner`, when given,
// answers for the formats this one lacks. Returned with one reference.
IDataObject* createDataObject(IDataObject* inner = nullptr);

// A data object offering CF_HDROP with the paths in order (no format at all
// for no paths), and the formats of `inner` when given.
IDataObject* createFileDataObject(const std::vector<std::u16string>& paths, IDataObject* inner = nullptr);

// A data object offering the text as CF_UNICODETEXT and CF_TEXT.
IDataObject* createTextDataObject(std::u16string_view text);

// A DROPFILES block in new global memory: wide paths, each NUL-terminated,
// and a final NUL.
HGLOBAL createDropFiles(const std::vector<std::u16string>& paths);

// An enumerator over copies of the formats. Returned with one reference.
IEnumFORMATETC* createFormatEnumerator(std::span<const FORMATETC> formats);

}  // namespace platform
