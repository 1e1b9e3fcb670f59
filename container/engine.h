#pragma once

// The whole engine in one include, for a front end that scans, packs and
// unpacks. Code that uses one part includes that part's header.

#include "container/feedback.h"
#include "container/pack.h"
#include "container/scan.h"
#include "container/unpack.h"
