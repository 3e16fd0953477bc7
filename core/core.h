// The shared object model: the one header other folders include.
#pragma once

#include "core/platform.h"
#include "core/values.h"
#include "core/single_precision.h"
#include "core/features.h"
#include "core/items.h"
#include "core/paths.h"
#include "core/phoneset.h"
#include "core/text.h"
#include "core/token_stream.h"
#include "core/regexp.h"
#include "core/cart.h"
