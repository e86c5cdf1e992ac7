#pragma once
// ole32: the part of the Windows API that the toolkit calls, declared by us.

#include "platform/win32_types.h"
