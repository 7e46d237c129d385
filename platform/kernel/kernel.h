// The whole platform kernel in one include.
#pragma once

#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/win_types.h"
