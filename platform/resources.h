#pragma once
// Resources built into the program. A program links a table generated at
// build time from resources/ (the icon group and its images, the manifest);
// the generated code hands it over with registerProgramResources() before
// main runs. A program without one simply has no resources.
//
// FindResourceW, EnumResourceNamesW and friends answer from this table for
// the program's own module and for the program's file opened with
// LOAD_LIBRARY_AS_DATAFILE.

#include <span>

#include "platform/win32_types.h"

namespace platform {

// Standard resource types.
inline constexpr WORD kResourceIcon = 3;        // RT_ICON
inline constexpr WORD kResourceGroupIcon = 14;  // RT_GROUP_ICON
inline constexpr WORD kResourceManifest = 24;   // RT_MANIFEST

// One resource. Its type and its name are each an integer id, or, when the
// id is 0, a string.
struct ResourceEntry {
    WORD typeId;
    const char16_t* typeName;
    WORD nameId;
    const char16_t* name;
    const BYTE* data;
    DWORD size;
};

// Makes `entries` the program's resources. The table must outlive every use
// (generated tables are static).
void registerProgramResources(std::span<const ResourceEntry> entries);

}  // namespace platform
