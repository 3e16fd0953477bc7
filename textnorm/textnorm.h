// The Spanish text normalisation subsystem's interface.
#pragma once

#include "boundary/utterance.h"

namespace brisela::textnorm {}  // namespace brisela::textnorm
