// The Spanish letter-to-sound rules: an ordered table of context-sensitive
// rewrite rules run over a word padded with "#" at both ends (the engine is
// phonology/rewrite_rules.cpp). First match wins at every position.
#pragma once

#include <iterator>

#include "boundary/pronunciation.h"

namespace brisela::data {

// ---- sets: none-terminated arrays of alternative texts (ISO-8859-15) ----
// V vowels, C consonants, S vowels after which "i"/"u"/"hi"/"hu" are glides,
// E front vowels, Q vowels after "nq", B back and open vowels.
inline constexpr const char* kSetV[] = {"a", "\xE1", "e", "\xE9", "i", "\xED", "o", "\xF3", "u", "\xFA", "\xFC", nullptr};
// The members are single letters. "y" and "#" are both left out, so a rule that accepts either as
// a neighbour has to name it. In "gym" both neighbours of "y" are here, so rule 186 gives g|i|m|.
// For u with diaeresis after a consonant, rule 164 covers a following consonant and rule 165 the
// word end.
inline constexpr const char* kSetC[] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n",
                                        "\xF1", "p", "q", "r", "s", "t", "v", "w", "x", "z", nullptr};
// Plain "i", plain "u" and u with diaeresis are left out on purpose. In "viuda" the "i" becomes j|
// by rule 97, and the "u" after it must stay a full vowel: b|j|u|dh|a|. With "i" in this set, rule
// 160 would turn that "u" into w| and leave the syllable without a vowel.
inline constexpr const char* kSetS[] = {"a", "\xE1", "e", "\xE9", "o", "\xF3", "\xFA", "\xED", nullptr};
// Before these letters "c" becomes th| and "g" becomes h|: "cena" gives th|e|n|a|, while "casa"
// gives k|a|s|a|.
inline constexpr const char* kSetE[] = {"e", "\xE9", "i", "\xED", nullptr};
// This is kSetV without "i" and its accented form. Rule 111 consumes the "u" of "nque" and "nqui"
// first, so rule 112 meets "nqu" only before other letters and leaves its "u" to the rules for
// "u".
inline constexpr const char* kSetQ[] = {"a", "\xE1", "e", "\xE9", "o", "\xF3", "u", "\xFA", "\xFC", nullptr};
// These are the vowels before which the "c" of "nc" is hard: "banco" gives b|a|ng|k|o|. The front
// vowels must stay out, because "c" before them is th|.
inline constexpr const char* kSetB[] = {"a", "\xE1", "o", "\xF3", "u", "\xFA", "\xFC", nullptr};
// The pad character stands for a word edge: the beginning in a left context, the end in a right
// one. Rule 191 matches the pad itself and outputs nothing, so it leaves no phone in the result.
inline constexpr const char* kSetHash[] = {"#", nullptr};
// After "m" or "n" the letters "b", "v", "d" and "g" give b|, b|, d| and g| in place of bh|, bh|,
// dh| and gh|: "ambos" is a|m|b|o|s|, but "lobo" is l|o|bh|o|.
inline constexpr const char* kSetMN[] = {"m", "n", nullptr};
// After "l" only "d" changes its output, so "l" is kept apart from kSetMN: "caldo" gives
// k|a|l|d|o|, while the "b" of "alba" is still bh|.
inline constexpr const char* kSetL[] = {"l", nullptr};
inline constexpr const char* kSetD[] = {"d", nullptr};
// The consonant "s" alone, not to be confused with kSetS, which holds vowels.
inline constexpr const char* kSetS1[] = {"s", nullptr};
// Only plain "e" is here. After it, rule 144 reads "shie" as one piece, so "deshielo" gives
// d|e|z|j|e|l|o|. After another letter, "s" and "hi" are matched separately by rules 153 and 93,
// giving s|jj| before the "e".
inline constexpr const char* kSetE1[] = {"e", nullptr};
// "y" is in neither kSetV nor kSetC, so a context that wants it needs a set of its own.
inline constexpr const char* kSetY[] = {"y", nullptr};
// Holds the letter "b" alone; kSetB is the vowel set.
inline constexpr const char* kSetBm[] = {"b", nullptr};
// "m" stands here without "n" because "t" changes before "m" only: "ritmo" gives rr|i|dh|m|o|,
// while "etnia" keeps its t| and gives e|t|n|j|a|.
inline constexpr const char* kSetM[] = {"m", nullptr};
// An "r" after one of these is rr|, as at a word beginning: "honra" gives o|n|rr|a|. Between
// vowels "sr" does not get this far, since rule 151 consumes both letters at the "s": "israel"
// gives i|z|rr|a|e|l|.
inline constexpr const char* kSetLNS[] = {"l", "n", "s", nullptr};
inline constexpr const char* kSetDT[] = {"d", "t", nullptr};
// Before these "n" becomes ng|: "monja" gives m|o|ng|h|a|. "c" and "q" are absent because rules
// 111 to 114 consume "nc" and "nq" together with their k|, and "nc" before a front vowel must keep
// n|.
inline constexpr const char* kSetGJK[] = {"g", "j", "k", nullptr};
// The letters made with the lips, before which "n" becomes m|. In "enviar" rule 118 turns the "n"
// into m| and rule 167 the "v" into b|, giving e|m|b|j|a|r|.
inline constexpr const char* kSetBVPMF[] = {"b", "v", "p", "m", "f", nullptr};
// Before these "s" becomes z| and "x" becomes k|z|: "mismo" gives m|i|z|m|o|. The "g" matters for
// "x" only, since rules 140 to 147 have already consumed any "sg". "r" is not here; rule 151
// handles "sr" between vowels.
inline constexpr const char* kSetBVGDLMN[] = {"b", "v", "g", "d", "l", "m", "n", nullptr};

// ---- contexts: sets in reading order, none-terminated ----
inline constexpr RuleSet kCtxNone[] = {nullptr};
// Used on both sides. As a left context it serves "gue" and "gui" inside a word (rules 70 to 73):
// "seguir" gives s|e|gh|i|r|. As a right context it turns a following-vowel "i" into a glide by
// rule 97.
inline constexpr RuleSet kCtxV[] = {kSetV, nullptr};
// On the left it lets rule 159 take "ui" whole, so "cuida" gives k|w|i|dh|a|. Letter by letter the
// "u" would stay u|, because rule 161 tests kSetS, which has no plain "i".
inline constexpr RuleSet kCtxC[] = {kSetC, nullptr};
// On the left, the glide follows the vowel: "causa" gives k|a|w|s|a| by rule 160. On the right, it
// precedes it: "agua" gives a|gh|w|a| by rule 161. Rule 69 must stay above rule 70, or the "gui"
// of "siguiente" would give gh|i| in place of gh|j|.
inline constexpr RuleSet kCtxS[] = {kSetS, nullptr};
// Rows with this context come before the general ones for the same letter. In "gigante" rule 85
// takes the first "g" as h| although it also begins the word, and the second falls through to rule
// 89: h|i|gh|a|n|t|e|. In the same way rule 146 must precede rule 147.
inline constexpr RuleSet kCtxE[] = {kSetE, nullptr};
// Rule 129 uses it to tell "quien", k|j|e|n|, from "quinto", k|i|n|t|o|. It must stay above rule
// 131, which matches "qui" before anything.
inline constexpr RuleSet kCtxQ[] = {kSetQ, nullptr};
// Serves rule 113 only. "once" fails it and rule 114 as well, so "n" and "c" are matched one at a
// time by rules 119 and 49: o|n|th|e|.
inline constexpr RuleSet kCtxB[] = {kSetB, nullptr};
// On both sides it demands the whole word, so an inflected form misses the row: "ballet" takes
// rule 3, but "ballets" goes to the general rules and gives b|a|lj|e|t|s|. On the left alone it
// fixes only the beginning: in "czares" rule 1 supplies th|a|r| and the general rules add e|s|.
inline constexpr RuleSet kCtxHash[] = {kSetHash, nullptr};
// The only context of two sets: a consonant, then the word end one place further on. Rule 95 takes
// the "iu" of "premium" and gives p|r|e|m|j|u|m|. In "triunfo" an "f" follows the "n", so the
// context fails and rules 97 and 162 read the two letters separately.
inline constexpr RuleSet kCtxCHash[] = {kSetC, kSetHash, nullptr};
// On the left it selects the stop forms; rules 63 to 67 must precede the unrestricted "gue" and
// "gui" rows, which give gh|. On the right it serves rule 50, where "c" before "m" or "n" becomes
// gh|: "tecnica" gives t|e|gh|n|i|k|a|.
inline constexpr RuleSet kCtxMN[] = {kSetMN, nullptr};
// Left context of rule 54, which has to stand above rule 57, the fallback that reads "d" as dh|.
inline constexpr RuleSet kCtxL[] = {kSetL, nullptr};
// Right context of rule 51: the "c" of "anecdota" becomes gh|, and its "d", having "c" on the
// left, falls to rule 57: a|n|e|gh|dh|o|t|a|.
inline constexpr RuleSet kCtxD[] = {kSetD, nullptr};
// Right context of rule 86, which keeps "g" as g| before "s". "zigzags" shows both outcomes:
// th|i|gh|th|a|g|s|.
inline constexpr RuleSet kCtxS1[] = {kSetS1, nullptr};
// Left context of rules 144 and 145. Both must come before rule 153, which would consume the "s"
// alone.
inline constexpr RuleSet kCtxE1[] = {kSetE1, nullptr};
inline constexpr RuleSet kCtxY[] = {kSetY, nullptr};
// Right context of rule 155: the "t" of "futbol" becomes dh|, giving f|u|dh|bh|o|l|.
inline constexpr RuleSet kCtxBm[] = {kSetBm, nullptr};
// Right context of rule 156, which like rule 155 must stay above the plain "t" of rule 157.
inline constexpr RuleSet kCtxM[] = {kSetM, nullptr};
inline constexpr RuleSet kCtxLNS[] = {kSetLNS, nullptr};
// On the right it makes "m" an n|: "tamtam" gives t|a|n|t|a|m|, the last "m" being at the word
// end. On the left it serves rule 148, placed above rule 149 so that "s" after "d" or "t" stays s|
// even before "l" or "m".
inline constexpr RuleSet kCtxDT[] = {kSetDT, nullptr};
// Rule 117 reads only the "n" and leaves the next letter to its own rule. In "tango" the "g" then
// has "n" on its left and takes rule 87: t|a|ng|g|o|.
inline constexpr RuleSet kCtxGJK[] = {kSetGJK, nullptr};
inline constexpr RuleSet kCtxBVPMF[] = {kSetBVPMF, nullptr};
// Right context of rules 149 and 174, each of which must precede the fallback for its letter.
// "exministro" takes rule 174 for the "x" and rule 153 for the "s": e|k|z|m|i|n|i|s|t|r|o|.
inline constexpr RuleSet kCtxBVGDLMN[] = {kSetBVGDLMN, nullptr};

// Counts the rows before the closing one. The number beside each row is one-based, so rule n is
// kLetterRules[n - 1]. Inserting a row shifts the later numbers and the ranges quoted in comments.
// Place it above any row that would match the same text: "ch" (rule 48) works only because it
// precedes "c" (rule 52).
inline constexpr int kLetterRuleCount = 191;
// The exceptions are kLetterRules[0] to kLetterRules[39]. A new one belongs inside that block and
// raises both this count and kLetterRuleCount. Position is what gives them effect: "texas" gets
// its h| from rule 32, where the general rules would give t|e|k|s|a|s|.
inline constexpr int kLetterExceptionCount = 40;

// A row: left context, letters consumed, right context, output (each phone
// followed by "|"). Rows 1 to 40 are exceptions (loans, foreign and product
// names, and Spanish words the general rules misread); they must precede the
// general rules 41 to 191. An output may carry a stress digit when the word's
// stress is not where the stress rules would put it. The closing row (left
// context none) is not counted.
inline constexpr rewrite_rule kLetterRules[] = {
    // Word beginnings: "czar", "czares", "czarina"; "pizza", "pizzer\xEDa".
    {kCtxHash, "czar", kCtxNone, "th|a|r|"},                                    /* 1 */
    {kCtxHash, "pizz", kCtxNone, "p|i|t|s|"},                                   /* 2 */
    // Whole words (left and right "#").
    {kCtxHash, "ballet", kCtxHash, "b|a|l|e1|"},                                /* 3 */
    {kCtxHash, "blues", kCtxHash, "b|l|u|s|"},                                  /* 4 */
    {kCtxHash, "camping", kCtxHash, "k|a1|m|p|i|n|"},                           /* 5 */
    {kCtxHash, "chalet", kCtxHash, "ch|a|l|e1|"},                               /* 6 */
    {kCtxHash, "convoy", kCtxHash, "k|o|m|b|o1|j|"},                            /* 7 */
    {kCtxHash, "copyright", kCtxHash, "k|o1|p|i|r|a|j|t|"},                     /* 8 */
    {kCtxHash, "estoy", kCtxHash, "e|s|t|o1|j|"},                               /* 9 */
    {kCtxHash, "footing", kCtxHash, "f|u1|t|i|n|"},                             /* 10 */
    {kCtxHash, "hall", kCtxHash, "h|o|l|"},                                     /* 11 */
    {kCtxHash, "h\xE1mster", kCtxHash, "h|a1|m|s|t|e|r|"},                      /* 12 */
    {kCtxHash, "hobby", kCtxHash, "h|o1|bh|i|"},                                /* 13 */
    {kCtxHash, "hockey", kCtxHash, "h|o1|k|e|j|"},                              /* 14 */
    {kCtxHash, "iceberg", kCtxHash, "a1|j|s|bh|e|r|g|"},                        /* 15 */
    {kCtxHash, "jacuzzi", kCtxHash, "jj|a|k|u1|s|i|"},                          /* 16 */
    {kCtxHash, "jazz", kCtxHash, "jj|a|s|"},                                    /* 17 */
    {kCtxHash, "jeans", kCtxHash, "jj|i|n|s|"},                                 /* 18 */
    {kCtxHash, "jersey", kCtxHash, "h|e|r|s|e1|j|"},                            /* 19 */
    {kCtxHash, "marketing", kCtxHash, "m|a1|r|k|e|t|i|n|"},                     /* 20 */
    {kCtxHash, "mouse", kCtxHash, "m|a|w|s|"},                                  /* 21 */
    {kCtxHash, "paraguay", kCtxHash, "p|a|r|a|gh|w|a1|j|"},                     /* 22 */
    {kCtxHash, "parking", kCtxHash, "p|a1|r|k|i|n|"},                           /* 23 */
    {kCtxHash, "pub", kCtxHash, "p|a|bh|"},                                     /* 24 */
    {kCtxHash, "ranking", kCtxHash, "rr|a1|ng|k|i|n|"},                         /* 25 */
    {kCtxHash, "shampoo", kCtxHash, "ch|a|m|p|u1|"},                            /* 26 */
    {kCtxHash, "sheriff", kCtxHash, "ch|e1|r|i|f|"},                            /* 27 */
    {kCtxHash, "shock", kCtxHash, "ch|o|k|"},                                   /* 28 */
    {kCtxHash, "show", kCtxHash, "ch|o|w|"},                                    /* 29 */
    {kCtxHash, "software", kCtxHash, "s|o1|f|w|e|r|"},                          /* 30 */
    {kCtxHash, "spray", kCtxHash, "e|s|p|r|a1|j|"},                             /* 31 */
    {kCtxHash, "texas", kCtxHash, "t|e1|h|a|s|"},                               /* 32 */
    {kCtxHash, "uruguay", kCtxHash, "u|r|u|gh|w|a1|j|"},                        /* 33 */
    // The short "veintiuno" before a noun, as the number reader writes it
    // (written without its accent, it is stressed as "veinti\xFAn").
    {kCtxHash, "veintiun", kCtxHash, "b|e|j|n|t|j|u1|n|"},                      /* 34 */
    {kCtxHash, "virrey", kCtxHash, "b|i|rr|e1|j|"},                             /* 35 */
    {kCtxHash, "w\xE1ter", kCtxHash, "b|a1|t|e|r|"},                            /* 36 */
    {kCtxHash, "whisky", kCtxHash, "g|w|i1|s|k|i|"},                            /* 37 */
    {kCtxHash, "windsurf", kCtxHash, "g|w|i1|n|s|u|r|f|"},                      /* 38 */
    // "x" read as "h" in the stem of the name of Mexico, anywhere in a word.
    {kCtxNone, "m\xE9xic", kCtxNone, "m|e1|h|i|k|"},                            /* 39 */
    {kCtxNone, "mexic", kCtxNone, "m|e|h|i|k|"},                                /* 40 */

    // General rules.
    {kCtxNone, "a", kCtxNone, "a|"},                                            /* 41 */
    {kCtxNone, "\xE1", kCtxNone, "a1|"},                                        /* 42 */
    {kCtxNone, "\xE0", kCtxNone, "a|"},                                         /* 43 */
    {kCtxMN, "b", kCtxNone, "b|"},                                              /* 44 */
    {kCtxHash, "b", kCtxNone, "b|"},                                            /* 45 */
    {kCtxNone, "b", kCtxNone, "bh|"},                                           /* 46 */
    {kCtxNone, "ck", kCtxNone, "k|"},                                           /* 47 */
    {kCtxNone, "ch", kCtxNone, "ch|"},                                          /* 48 */
    {kCtxNone, "c", kCtxE, "th|"},                                              /* 49 */
    {kCtxNone, "c", kCtxMN, "gh|"},                                             /* 50 */
    {kCtxNone, "c", kCtxD, "gh|"},                                              /* 51 */
    {kCtxNone, "c", kCtxNone, "k|"},                                            /* 52 */
    {kCtxNone, "\xE7", kCtxNone, "s|"},                                         /* 53 */
    {kCtxL, "d", kCtxNone, "d|"},                                               /* 54 */
    {kCtxMN, "d", kCtxNone, "d|"},                                              /* 55 */
    {kCtxHash, "d", kCtxNone, "d|"},                                            /* 56 */
    {kCtxNone, "d", kCtxNone, "dh|"},                                           /* 57 */
    {kCtxNone, "e", kCtxNone, "e|"},                                            /* 58 */
    {kCtxNone, "\xE9", kCtxNone, "e1|"},                                        /* 59 */
    {kCtxNone, "\xE8", kCtxNone, "e|"},                                         /* 60 */
    {kCtxNone, "ff", kCtxNone, "f|"},                                           /* 61 */
    {kCtxNone, "f", kCtxNone, "f|"},                                            /* 62 */
    {kCtxMN, "gui", kCtxS, "g|j|"},                                             /* 63 */
    {kCtxMN, "gu\xE9", kCtxNone, "g|e1|"},                                      /* 64 */
    {kCtxMN, "gui", kCtxNone, "g|i|"},                                          /* 65 */
    {kCtxMN, "gue", kCtxNone, "g|e|"},                                          /* 66 */
    {kCtxMN, "gu\xED", kCtxNone, "g|i1|"},                                      /* 67 */
    {kCtxHash, "gui", kCtxS, "g|j|"},                                           /* 68 */
    {kCtxNone, "gui", kCtxS, "gh|j|"},                                          /* 69 */
    {kCtxV, "gui", kCtxNone, "gh|i|"},                                          /* 70 */
    {kCtxV, "gue", kCtxNone, "gh|e|"},                                          /* 71 */
    {kCtxV, "gu\xE9", kCtxNone, "gh|e1|"},                                      /* 72 */
    {kCtxV, "gu\xED", kCtxNone, "gh|i1|"},                                      /* 73 */
    {kCtxHash, "gui", kCtxNone, "g|i|"},                                        /* 74 */
    {kCtxNone, "gui", kCtxNone, "gh|i|"},                                       /* 75 */
    {kCtxHash, "gue", kCtxNone, "g|e|"},                                        /* 76 */
    {kCtxNone, "gue", kCtxNone, "gh|e|"},                                       /* 77 */
    {kCtxHash, "gu\xE9", kCtxNone, "g|e1|"},                                    /* 78 */
    {kCtxNone, "gu\xE9", kCtxNone, "gh|e1|"},                                   /* 79 */
    {kCtxHash, "gu\xED", kCtxNone, "g|i1|"},                                    /* 80 */
    {kCtxNone, "gu\xED", kCtxNone, "gh|i1|"},                                   /* 81 */
    {kCtxHash, "g\xFC", kCtxV, "g|w|"},                                         /* 82 */
    {kCtxNone, "g\xFC", kCtxV, "gh|w|"},                                        /* 83 */
    {kCtxHash, "gn", kCtxNone, "n|"},                                           /* 84 */
    {kCtxNone, "g", kCtxE, "h|"},                                               /* 85 */
    {kCtxNone, "g", kCtxS1, "g|"},                                              /* 86 */
    {kCtxMN, "g", kCtxNone, "g|"},                                              /* 87 */
    {kCtxHash, "g", kCtxNone, "g|"},                                            /* 88 */
    {kCtxNone, "g", kCtxNone, "gh|"},                                           /* 89 */
    {kCtxHash, "hu", kCtxV, "w|"},                                              /* 90 */
    {kCtxS, "hi", kCtxNone, "j|"},                                              /* 91 */
    {kCtxS, "hu", kCtxNone, "w|"},                                              /* 92 */
    {kCtxNone, "hi", kCtxV, "jj|"},                                             /* 93 */
    {kCtxNone, "h", kCtxNone, ""},                                              /* 94 */
    {kCtxNone, "iu", kCtxCHash, "j|u|"},                                        /* 95 */
    {kCtxNone, "ii", kCtxNone, "i|j|"},                                         /* 96 */
    {kCtxNone, "i", kCtxV, "j|"},                                               /* 97 */
    {kCtxS, "i", kCtxNone, "j|"},                                               /* 98 */
    {kCtxNone, "i", kCtxNone, "i|"},                                            /* 99 */
    {kCtxNone, "\xED", kCtxNone, "i1|"},                                        /* 100 */
    {kCtxNone, "j", kCtxNone, "h|"},                                            /* 101 */
    {kCtxNone, "k", kCtxNone, "k|"},                                            /* 102 */
    {kCtxNone, "ll", kCtxHash, "l|"},                                           /* 103 */
    {kCtxNone, "ll", kCtxNone, "lj|"},                                          /* 104 */
    {kCtxNone, "l", kCtxNone, "l|"},                                            /* 105 */
    {kCtxHash, "mn", kCtxNone, "n|"},                                           /* 106 */
    {kCtxNone, "m", kCtxDT, "n|"},                                              /* 107 */
    {kCtxNone, "m", kCtxGJK, "ng|"},                                            /* 108 */
    {kCtxNone, "m", kCtxNone, "m|"},                                            /* 109 */
    {kCtxNone, "nch", kCtxV, "n|ch|"},                                          /* 110 */
    {kCtxNone, "nqu", kCtxE, "ng|k|"},                                          /* 111 */
    {kCtxNone, "nq", kCtxQ, "ng|k|"},                                           /* 112 */
    {kCtxNone, "nc", kCtxB, "ng|k|"},                                           /* 113 */
    {kCtxNone, "nc", kCtxC, "ng|k|"},                                           /* 114 */
    {kCtxNone, "ng", kCtxHash, "ng|"},                                          /* 115 */
    {kCtxNone, "ny", kCtxV, "n|jj|"},                                           /* 116 */
    {kCtxNone, "n", kCtxGJK, "ng|"},                                            /* 117 */
    {kCtxNone, "n", kCtxBVPMF, "m|"},                                           /* 118 */
    {kCtxNone, "n", kCtxNone, "n|"},                                            /* 119 */
    {kCtxNone, "\xF1", kCtxNone, "ni|"},                                        /* 120 */
    {kCtxNone, "o", kCtxNone, "o|"},                                            /* 121 */
    {kCtxNone, "\xF3", kCtxNone, "o1|"},                                        /* 122 */
    {kCtxNone, "\xF2", kCtxNone, "o|"},                                         /* 123 */
    {kCtxNone, "psico", kCtxNone, "s|i|k|o|"},                                  /* 124 */
    {kCtxNone, "ph", kCtxNone, "f|"},                                           /* 125 */
    {kCtxHash, "ps", kCtxNone, "s|"},                                           /* 126 */
    {kCtxHash, "pt", kCtxNone, "t|"},                                           /* 127 */
    {kCtxNone, "p", kCtxNone, "p|"},                                            /* 128 */
    {kCtxNone, "qui", kCtxQ, "k|j|"},                                           /* 129 */
    {kCtxNone, "que", kCtxNone, "k|e|"},                                        /* 130 */
    {kCtxNone, "qui", kCtxNone, "k|i|"},                                        /* 131 */
    {kCtxNone, "qu\xE9", kCtxNone, "k|e1|"},                                    /* 132 */
    {kCtxNone, "qu\xED", kCtxNone, "k|i1|"},                                    /* 133 */
    {kCtxNone, "qu", kCtxV, "k|w|"},                                            /* 134 */
    {kCtxNone, "q", kCtxNone, "k|"},                                            /* 135 */
    {kCtxNone, "rr", kCtxNone, "rr|"},                                          /* 136 */
    {kCtxLNS, "r", kCtxNone, "rr|"},                                            /* 137 */
    {kCtxHash, "r", kCtxNone, "rr|"},                                           /* 138 */
    {kCtxNone, "r", kCtxNone, "r|"},                                            /* 139 */
    {kCtxNone, "sgue", kCtxNone, "z|gh|e|"},                                    /* 140 */
    {kCtxNone, "sgui", kCtxNone, "z|gh|i|"},                                    /* 141 */
    {kCtxNone, "sgu\xE9", kCtxNone, "z|gh|e1|"},                                /* 142 */
    {kCtxNone, "sgu\xED", kCtxNone, "z|gh|i1|"},                                /* 143 */
    {kCtxE1, "shie", kCtxNone, "z|j|e|"},                                       /* 144 */
    {kCtxE1, "sy", kCtxV, "z|jj|"},                                             /* 145 */
    {kCtxNone, "sg", kCtxE, "s|h|"},                                            /* 146 */
    {kCtxNone, "sg", kCtxNone, "z|gh|"},                                        /* 147 */
    {kCtxDT, "s", kCtxNone, "s|"},                                              /* 148 */
    {kCtxNone, "s", kCtxBVGDLMN, "z|"},                                         /* 149 */
    {kCtxNone, "ss", kCtxNone, "s|"},                                           /* 150 */
    {kCtxV, "sr", kCtxV, "z|rr|"},                                              /* 151 */
    {kCtxHash, "st", kCtxNone, "e|s|t|"},                                       /* 152 */
    {kCtxNone, "s", kCtxNone, "s|"},                                            /* 153 */
    {kCtxNone, "tt", kCtxNone, "t|"},                                           /* 154 */
    {kCtxNone, "t", kCtxBm, "dh|"},                                             /* 155 */
    {kCtxNone, "t", kCtxM, "dh|"},                                              /* 156 */
    {kCtxNone, "t", kCtxNone, "t|"},                                            /* 157 */
    {kCtxC, "uh", kCtxV, "w|"},                                                 /* 158 */
    {kCtxC, "ui", kCtxNone, "w|i|"},                                            /* 159 */
    {kCtxS, "u", kCtxNone, "w|"},                                               /* 160 */
    {kCtxNone, "u", kCtxS, "w|"},                                               /* 161 */
    {kCtxNone, "u", kCtxNone, "u|"},                                            /* 162 */
    {kCtxNone, "\xFA", kCtxNone, "u1|"},                                        /* 163 */
    {kCtxC, "\xFC", kCtxC, "u|"},                                               /* 164 */
    {kCtxC, "\xFC", kCtxHash, "u|"},                                            /* 165 */
    {kCtxNone, "\xFC", kCtxNone, "w|"},                                         /* 166 */
    {kCtxMN, "v", kCtxNone, "b|"},                                              /* 167 */
    {kCtxHash, "v", kCtxNone, "b|"},                                            /* 168 */
    {kCtxNone, "v", kCtxNone, "bh|"},                                           /* 169 */
    {kCtxHash, "w", kCtxC, "u|"},                                               /* 170 */
    {kCtxHash, "w", kCtxV, "g|w|"},                                             /* 171 */
    {kCtxNone, "w", kCtxNone, "w|"},                                            /* 172 */
    {kCtxHash, "x", kCtxNone, "s|"},                                            /* 173 */
    {kCtxNone, "x", kCtxBVGDLMN, "k|z|"},                                       /* 174 */
    {kCtxNone, "x", kCtxNone, "k|s|"},                                          /* 175 */
    {kCtxHash, "yy", kCtxC, "i|"},                                              /* 176 */
    {kCtxV, "yy", kCtxHash, "j|"},                                              /* 177 */
    {kCtxNone, "yy", kCtxHash, "i|"},                                           /* 178 */
    {kCtxC, "yy", kCtxC, "i|"},                                                 /* 179 */
    {kCtxV, "yy", kCtxC, "j|"},                                                 /* 180 */
    {kCtxNone, "yy", kCtxNone, "jj|"},                                          /* 181 */
    {kCtxHash, "y", kCtxHash, "i|"},                                            /* 182 */
    {kCtxHash, "y", kCtxC, "i|"},                                               /* 183 */
    {kCtxV, "y", kCtxHash, "j|"},                                               /* 184 */
    {kCtxNone, "y", kCtxHash, "i|"},                                            /* 185 */
    {kCtxC, "y", kCtxC, "i|"},                                                  /* 186 */
    {kCtxV, "y", kCtxC, "j|"},                                                  /* 187 */
    {kCtxY, "y", kCtxY, "i|"},                                                  /* 188 */
    {kCtxNone, "y", kCtxNone, "jj|"},                                           /* 189 */
    {kCtxNone, "z", kCtxNone, "th|"},                                           /* 190 */
    {kCtxNone, "#", kCtxNone, ""},                                              /* 191 */
    {nullptr, nullptr, nullptr, nullptr},
};
// The array holds 192 rows, 191 rules and the closing one, so adding or removing a row without
// changing the count stops the build. Row order and the number of exceptions are not tested here.
// The closing row is recognised by a null left context, which differs from kCtxNone: that is a
// valid pointer to an empty list of sets and sets no condition.
static_assert(std::size(kLetterRules) == kLetterRuleCount + 1);

}  // namespace brisela::data
