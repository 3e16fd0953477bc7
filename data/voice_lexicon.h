// The voice's built-in lexicon, handed to the host as "vox_lexicon": English
// words and product names whose spelling the Spanish letter-to-sound rules
// would misread, with their full pronunciation (syllable marks and stress).
#pragma once

#include <iterator>

#include "boundary/pronunciation.h"

namespace brisela::data {

inline constexpr int kVoiceLexiconPhoneCount = 23;
inline constexpr int kVoiceLexiconEntryCount = 7;

// Phone names indexed by the phone codes of the entries.
inline constexpr const char* kVoiceLexiconPhones[] = {
    "-",  /* 0 */  "s",  /* 1 */  "j",  /* 2 */  "e1", /* 3 */  "m",  /* 4 */  "e",  /* 5 */
    "n",  /* 6 */  "w",  /* 7 */  "bh", /* 8 */  "r",  /* 9 */  "i1", /* 10 */ "dh", /* 11 */
    "p",  /* 12 */ "ch", /* 13 */ "f",  /* 14 */ "u",  /* 15 */ "k",  /* 16 */ "t",  /* 17 */
    "l",  /* 18 */ "d",  /* 19 */ "i",  /* 20 */ "a1", /* 21 */ "b",  /* 22 */
};
static_assert(std::size(kVoiceLexiconPhones) == kVoiceLexiconPhoneCount);

// Entries sorted by word (unsigned bytes): word, then part of speech '0', the
// phone codes and 255. The pronunciation is noted beside each.
inline constexpr lexicon_entry kVoiceLexiconEntryRows[] = {
    {"email", {'0', 10, 0, 4, 5, 2, 18, kLexiconEnd}},             // i1 - m e j l
    {"facebook", {'0', 14, 3, 2, 1, 0, 22, 15, 16, kLexiconEnd}},  // f e1 j s - b u k
    {"leader", {'0', 18, 10, 0, 11, 5, 9, kLexiconEnd}},           // l i1 - dh e r
    {"siemens", {'0', 1, 2, 3, 0, 4, 5, 6, 1, kLexiconEnd}},       // s j e1 - m e n s
    {"speech", {'0', 1, 12, 10, 13, kLexiconEnd}},                 // s p i1 ch
    {"twitter", {'0', 17, 7, 10, 0, 17, 5, 9, kLexiconEnd}},       // t w i1 - t e r
    {"weekend", {'0', 7, 10, 0, 16, 5, 6, 19, kLexiconEnd}},       // w i1 - k e n d
};
static_assert(std::size(kVoiceLexiconEntryRows) == kVoiceLexiconEntryCount);

inline constexpr const lexicon_entry* kVoiceLexiconEntries[] = {
    &kVoiceLexiconEntryRows[0], &kVoiceLexiconEntryRows[1], &kVoiceLexiconEntryRows[2],
    &kVoiceLexiconEntryRows[3], &kVoiceLexiconEntryRows[4], &kVoiceLexiconEntryRows[5],
    &kVoiceLexiconEntryRows[6],
};
static_assert(std::size(kVoiceLexiconEntries) == kVoiceLexiconEntryCount);

}  // namespace brisela::data
