// Spanish month names, ISO-8859-15, in calendar order: row i is month i + 1.
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

inline constexpr const char* kMonthNames[] = {
    "enero",  /* 1 */
    "febrero",  /* 2 */
    "marzo",  /* 3 */
    "abril",  /* 4 */
    "mayo",  /* 5 */
    "junio",  /* 6 */
    "julio",  /* 7 */
    "agosto",  /* 8 */
    "septiembre",  /* 9 */
    "octubre",  /* 10 */
    "noviembre",  /* 11 */
    "diciembre",  /* 12 */
};
inline constexpr std::size_t kMonthCount = 12;
static_assert(std::size(kMonthNames) == kMonthCount);

}  // namespace brisela::data
