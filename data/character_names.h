// The spoken name of every ISO-8859-15 character, indexed by byte value.
// A row is (name, glyph name); either may be absent (none). A name may be
// several words separated by single spaces. Letters follow one rule: the
// name is the Spanish letter name (with " con <diacritic>" for a letter with
// a diacritic); the glyph name is the letter's glyph base ("uvedoble",
// "igriega" for the two-word names) followed by " may\xFAscula" or
// " min\xFAscula" (and then " con <diacritic>"). Bytes 0-31, 127-159 and 173
// have neither. The comment of each row gives the byte and the character.
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

struct CharacterName {
    const char* name;   // none: the character is not read
    const char* glyph;  // none: the name is also the glyph name
};

inline constexpr CharacterName kCharacterNames[] = {
    {nullptr, nullptr},  /* 0 */
    {nullptr, nullptr},  /* 1 */
    {nullptr, nullptr},  /* 2 */
    {nullptr, nullptr},  /* 3 */
    {nullptr, nullptr},  /* 4 */
    {nullptr, nullptr},  /* 5 */
    {nullptr, nullptr},  /* 6 */
    {nullptr, nullptr},  /* 7 */
    {nullptr, nullptr},  /* 8 */
    {nullptr, nullptr},  /* 9 */
    {nullptr, nullptr},  /* 10 */
    {nullptr, nullptr},  /* 11 */
    {nullptr, nullptr},  /* 12 */
    {nullptr, nullptr},  /* 13 */
    {nullptr, nullptr},  /* 14 */
    {nullptr, nullptr},  /* 15 */
    {nullptr, nullptr},  /* 16 */
    {nullptr, nullptr},  /* 17 */
    {nullptr, nullptr},  /* 18 */
    {nullptr, nullptr},  /* 19 */
    {nullptr, nullptr},  /* 20 */
    {nullptr, nullptr},  /* 21 */
    {nullptr, nullptr},  /* 22 */
    {nullptr, nullptr},  /* 23 */
    {nullptr, nullptr},  /* 24 */
    {nullptr, nullptr},  /* 25 */
    {nullptr, nullptr},  /* 26 */
    {nullptr, nullptr},  /* 27 */
    {nullptr, nullptr},  /* 28 */
    {nullptr, nullptr},  /* 29 */
    {nullptr, nullptr},  /* 30 */
    {nullptr, nullptr},  /* 31 */
    {"espacio", nullptr},  /* 32 space */
    {"signo de exclamaci\xF3n", "cierra exclamaci\xF3n"},  /* 33 ! */
    {"comillas", "comilla doble"},  /* 34 double quote */
    {"almohadilla", nullptr},  /* 35 # */
    {"d\xF3lar", nullptr},  /* 36 $ */
    {"por ciento", "tanto por ciento"},  /* 37 % */
    {"et", "ampersand"},  /* 38 & */
    {"ap\xF3strofe", "comilla simple"},  /* 39 apostrophe */
    {"par\xE9ntesis abierto", "abre par\xE9ntesis"},  /* 40 ( */
    {"par\xE9ntesis cerrado", "cierra par\xE9ntesis"},  /* 41 ) */
    {"asterisco", nullptr},  /* 42 asterisk */
    {"m\xE1s", nullptr},  /* 43 + */
    {"coma", nullptr},  /* 44 , */
    {"gui\xF3n", nullptr},  /* 45 - */
    {"punto", nullptr},  /* 46 . */
    {"barra", "barra inclinada"},  /* 47 slash */
    {"cero", nullptr},  /* 48 0 */
    {"uno", nullptr},  /* 49 1 */
    {"dos", nullptr},  /* 50 2 */
    {"tres", nullptr},  /* 51 3 */
    {"cuatro", nullptr},  /* 52 4 */
    {"cinco", nullptr},  /* 53 5 */
    {"seis", nullptr},  /* 54 6 */
    {"siete", nullptr},  /* 55 7 */
    {"ocho", nullptr},  /* 56 8 */
    {"nueve", nullptr},  /* 57 9 */
    {"dos puntos", nullptr},  /* 58 : */
    {"punto y coma", nullptr},  /* 59 ; */
    {"menor que", nullptr},  /* 60 < */
    {"igual", nullptr},  /* 61 = */
    {"mayor que", nullptr},  /* 62 > */
    {"signo de interrogaci\xF3n", "cierra interrogaci\xF3n"},  /* 63 ? */
    {"arroba", nullptr},  /* 64 @ */
    {"a", "a may\xFAscula"},  /* 65 A */
    {"be", "be may\xFAscula"},  /* 66 B */
    {"ce", "ce may\xFAscula"},  /* 67 C */
    {"de", "de may\xFAscula"},  /* 68 D */
    {"e", "e may\xFAscula"},  /* 69 E */
    {"efe", "efe may\xFAscula"},  /* 70 F */
    {"ge", "ge may\xFAscula"},  /* 71 G */
    {"hache", "hache may\xFAscula"},  /* 72 H */
    {"i", "i may\xFAscula"},  /* 73 I */
    {"jota", "jota may\xFAscula"},  /* 74 J */
    {"ka", "ka may\xFAscula"},  /* 75 K */
    {"ele", "ele may\xFAscula"},  /* 76 L */
    {"eme", "eme may\xFAscula"},  /* 77 M */
    {"ene", "ene may\xFAscula"},  /* 78 N */
    {"o", "o may\xFAscula"},  /* 79 O */
    {"pe", "pe may\xFAscula"},  /* 80 P */
    {"cu", "cu may\xFAscula"},  /* 81 Q */
    {"erre", "erre may\xFAscula"},  /* 82 R */
    {"ese", "ese may\xFAscula"},  /* 83 S */
    {"te", "te may\xFAscula"},  /* 84 T */
    {"u", "u may\xFAscula"},  /* 85 U */
    {"uve", "uve may\xFAscula"},  /* 86 V */
    {"uve doble", "uvedoble may\xFAscula"},  /* 87 W */
    {"equis", "equis may\xFAscula"},  /* 88 X */
    {"i griega", "igriega may\xFAscula"},  /* 89 Y */
    {"zeta", "zeta may\xFAscula"},  /* 90 Z */
    {"corchetes abiertos", "abre corchete"},  /* 91 [ */
    {"antibarra", "barra invertida"},  /* 92 backslash */
    {"corchetes cerrados", "cierra corchete"},  /* 93 ] */
    {"acento circunflejo", nullptr},  /* 94 ^ */
    {"gui\xF3n bajo", nullptr},  /* 95 _ */
    {"acento grave", nullptr},  /* 96 ` */
    {"a", "a min\xFAscula"},  /* 97 a */
    {"be", "be min\xFAscula"},  /* 98 b */
    {"ce", "ce min\xFAscula"},  /* 99 c */
    {"de", "de min\xFAscula"},  /* 100 d */
    {"e", "e min\xFAscula"},  /* 101 e */
    {"efe", "efe min\xFAscula"},  /* 102 f */
    {"ge", "ge min\xFAscula"},  /* 103 g */
    {"hache", "hache min\xFAscula"},  /* 104 h */
    {"i", "i min\xFAscula"},  /* 105 i */
    {"jota", "jota min\xFAscula"},  /* 106 j */
    {"ka", "ka min\xFAscula"},  /* 107 k */
    {"ele", "ele min\xFAscula"},  /* 108 l */
    {"eme", "eme min\xFAscula"},  /* 109 m */
    {"ene", "ene min\xFAscula"},  /* 110 n */
    {"o", "o min\xFAscula"},  /* 111 o */
    {"pe", "pe min\xFAscula"},  /* 112 p */
    {"cu", "cu min\xFAscula"},  /* 113 q */
    {"erre", "erre min\xFAscula"},  /* 114 r */
    {"ese", "ese min\xFAscula"},  /* 115 s */
    {"te", "te min\xFAscula"},  /* 116 t */
    {"u", "u min\xFAscula"},  /* 117 u */
    {"uve", "uve min\xFAscula"},  /* 118 v */
    {"uve doble", "uvedoble min\xFAscula"},  /* 119 w */
    {"equis", "equis min\xFAscula"},  /* 120 x */
    {"i griega", "igriega min\xFAscula"},  /* 121 y */
    {"zeta", "zeta min\xFAscula"},  /* 122 z */
    {"llave abierto", "abre llave"},  /* 123 { */
    {"barra vertical", nullptr},  /* 124 | */
    {"llave cerrado", "cierra llave"},  /* 125 } */
    {"virgulilla", "tilde"},  /* 126 ~ */
    {nullptr, nullptr},  /* 127 */
    {nullptr, nullptr},  /* 128 */
    {nullptr, nullptr},  /* 129 */
    {nullptr, nullptr},  /* 130 */
    {nullptr, nullptr},  /* 131 */
    {nullptr, nullptr},  /* 132 */
    {nullptr, nullptr},  /* 133 */
    {nullptr, nullptr},  /* 134 */
    {nullptr, nullptr},  /* 135 */
    {nullptr, nullptr},  /* 136 */
    {nullptr, nullptr},  /* 137 */
    {nullptr, nullptr},  /* 138 */
    {nullptr, nullptr},  /* 139 */
    {nullptr, nullptr},  /* 140 */
    {nullptr, nullptr},  /* 141 */
    {nullptr, nullptr},  /* 142 */
    {nullptr, nullptr},  /* 143 */
    {nullptr, nullptr},  /* 144 */
    {nullptr, nullptr},  /* 145 */
    {nullptr, nullptr},  /* 146 */
    {nullptr, nullptr},  /* 147 */
    {nullptr, nullptr},  /* 148 */
    {nullptr, nullptr},  /* 149 */
    {nullptr, nullptr},  /* 150 */
    {nullptr, nullptr},  /* 151 */
    {nullptr, nullptr},  /* 152 */
    {nullptr, nullptr},  /* 153 */
    {nullptr, nullptr},  /* 154 */
    {nullptr, nullptr},  /* 155 */
    {nullptr, nullptr},  /* 156 */
    {nullptr, nullptr},  /* 157 */
    {nullptr, nullptr},  /* 158 */
    {nullptr, nullptr},  /* 159 */
    {"espacio", nullptr},  /* 160 no-break space */
    {"signo de exclamaci\xF3n abierta", "abre exclamaci\xF3n"},  /* 161 0xA1 */
    {"centavo", nullptr},  /* 162 0xA2 */
    {"libra esterlina", nullptr},  /* 163 0xA3 */
    {"euro", nullptr},  /* 164 0xA4 */
    {"yen", nullptr},  /* 165 0xA5 */
    {"ese con car\xF3n", "ese may\xFAscula con car\xF3n"},  /* 166 0xA6 */
    {"secci\xF3n", nullptr},  /* 167 0xA7 */
    {"ese con car\xF3n", "ese min\xFAscula con car\xF3n"},  /* 168 0xA8 */
    {"copyright", nullptr},  /* 169 0xA9 */
    {"indicador ordinal femenino", nullptr},  /* 170 0xAA */
    {"comillas de apertura", "abre comillas bajas"},  /* 171 0xAB */
    {"negaci\xF3n", nullptr},  /* 172 0xAC */
    {nullptr, nullptr},  /* 173 */
    {"marca registrada", nullptr},  /* 174 0xAE */
    {"macr\xF3n", nullptr},  /* 175 0xAF */
    {"grado", nullptr},  /* 176 0xB0 */
    {"m\xE1s menos", nullptr},  /* 177 0xB1 */
    {"cuadrado", nullptr},  /* 178 0xB2 */
    {"cubo", nullptr},  /* 179 0xB3 */
    {"zeta con car\xF3n", "zeta may\xFAscula con car\xF3n"},  /* 180 0xB4 */
    {"micro", nullptr},  /* 181 0xB5 */
    {"signo de calder\xF3n", nullptr},  /* 182 0xB6 */
    {"punto centrado", nullptr},  /* 183 0xB7 */
    {"zeta con car\xF3n", "zeta min\xFAscula con car\xF3n"},  /* 184 0xB8 */
    {"super\xEDndice uno", nullptr},  /* 185 0xB9 */
    {"indicador ordinal masculino", nullptr},  /* 186 0xBA */
    {"comillas de cierre", "cierre comillas bajas"},  /* 187 0xBB */
    {"oe", "oe may\xFAscula"},  /* 188 0xBC */
    {"oe", "oe min\xFAscula"},  /* 189 0xBD */
    {"i griega con di\xE9resis", "igriega may\xFAscula con di\xE9resis"},  /* 190 0xBE */
    {"signo de interrogaci\xF3n abierta", "abre interrogaci\xF3n"},  /* 191 0xBF */
    {"a con acento grave", "a may\xFAscula con acento grave"},  /* 192 0xC0 */
    {"a con acento agudo", "a may\xFAscula con acento agudo"},  /* 193 0xC1 */
    {"a con acento circunflejo", "a may\xFAscula con acento circunflejo"},  /* 194 0xC2 */
    {"a con tilde", "a may\xFAscula con tilde"},  /* 195 0xC3 */
    {"a con di\xE9resis", "a may\xFAscula con di\xE9resis"},  /* 196 0xC4 */
    {"a con anillo", "a may\xFAscula con anillo"},  /* 197 0xC5 */
    {"ae", "ae may\xFAscula"},  /* 198 0xC6 */
    {"ce con cedilla", "ce may\xFAscula con cedilla"},  /* 199 0xC7 */
    {"e con acento grave", "e may\xFAscula con acento grave"},  /* 200 0xC8 */
    {"e con acento agudo", "e may\xFAscula con acento agudo"},  /* 201 0xC9 */
    {"e con acento circunflejo", "e may\xFAscula con acento circunflejo"},  /* 202 0xCA */
    {"e con di\xE9resis", "e may\xFAscula con di\xE9resis"},  /* 203 0xCB */
    {"i con acento grave", "i may\xFAscula con acento grave"},  /* 204 0xCC */
    {"i con acento agudo", "i may\xFAscula con acento agudo"},  /* 205 0xCD */
    {"i con acento circunflejo", "i may\xFAscula con acento circunflejo"},  /* 206 0xCE */
    {"i con di\xE9resis", "i may\xFAscula con di\xE9resis"},  /* 207 0xCF */
    {"eth", "eth may\xFAscula"},  /* 208 0xD0 */
    {"e\xF1" "e", "e\xF1" "e may\xFAscula"},  /* 209 0xD1 */
    {"o con acento grave", "o may\xFAscula con acento grave"},  /* 210 0xD2 */
    {"o con acento agudo", "o may\xFAscula con acento agudo"},  /* 211 0xD3 */
    {"o con acento circunflejo", "o may\xFAscula con acento circunflejo"},  /* 212 0xD4 */
    {"o con tilde", "o may\xFAscula con tilde"},  /* 213 0xD5 */
    {"o con di\xE9resis", "o may\xFAscula con di\xE9resis"},  /* 214 0xD6 */
    {"signo de multiplicaci\xF3n", nullptr},  /* 215 0xD7 */
    {"o con barra", "o may\xFAscula con barra"},  /* 216 0xD8 */
    {"u con acento grave", "u may\xFAscula con acento grave"},  /* 217 0xD9 */
    {"u con acento agudo", "u may\xFAscula con acento agudo"},  /* 218 0xDA */
    {"u con acento circunflejo", "u may\xFAscula con acento circunflejo"},  /* 219 0xDB */
    {"u con di\xE9resis", "u may\xFAscula con di\xE9resis"},  /* 220 0xDC */
    {"i griega con acento agudo", "igriega may\xFAscula con acento agudo"},  /* 221 0xDD */
    {"thorn", "thorn may\xFAscula"},  /* 222 0xDE */
    {"ese zeta", nullptr},  /* 223 0xDF */
    {"a con acento grave", "a min\xFAscula con acento grave"},  /* 224 0xE0 */
    {"a con acento agudo", "a min\xFAscula con acento agudo"},  /* 225 0xE1 */
    {"a con acento circunflejo", "a min\xFAscula con acento circunflejo"},  /* 226 0xE2 */
    {"a con tilde", "a min\xFAscula con tilde"},  /* 227 0xE3 */
    {"a con di\xE9resis", "a min\xFAscula con di\xE9resis"},  /* 228 0xE4 */
    {"a con anillo", "a min\xFAscula con anillo"},  /* 229 0xE5 */
    {"ae", "ae min\xFAscula"},  /* 230 0xE6 */
    {"ce con cedilla", "ce min\xFAscula con cedilla"},  /* 231 0xE7 */
    {"e con acento grave", "e min\xFAscula con acento grave"},  /* 232 0xE8 */
    {"e con acento agudo", "e min\xFAscula con acento agudo"},  /* 233 0xE9 */
    {"e con acento circunflejo", "e min\xFAscula con acento circunflejo"},  /* 234 0xEA */
    {"e con di\xE9resis", "e min\xFAscula con di\xE9resis"},  /* 235 0xEB */
    {"i con acento grave", "i min\xFAscula con acento grave"},  /* 236 0xEC */
    {"i con acento agudo", "i min\xFAscula con acento agudo"},  /* 237 0xED */
    {"i con acento circunflejo", "i min\xFAscula con acento circunflejo"},  /* 238 0xEE */
    {"i con di\xE9resis", "i min\xFAscula con di\xE9resis"},  /* 239 0xEF */
    {"eth", "eth min\xFAscula"},  /* 240 0xF0 */
    {"e\xF1" "e", "e\xF1" "e min\xFAscula"},  /* 241 0xF1 */
    {"o con acento grave", "o min\xFAscula con acento grave"},  /* 242 0xF2 */
    {"o con acento agudo", "o min\xFAscula con acento agudo"},  /* 243 0xF3 */
    {"o con acento circunflejo", "o min\xFAscula con acento circunflejo"},  /* 244 0xF4 */
    {"o con tilde", "o min\xFAscula con tilde"},  /* 245 0xF5 */
    {"o con di\xE9resis", "o min\xFAscula con di\xE9resis"},  /* 246 0xF6 */
    {"signo de divisi\xF3n", nullptr},  /* 247 0xF7 */
    {"o con barra", "o min\xFAscula con barra"},  /* 248 0xF8 */
    {"u con acento grave", "u min\xFAscula con acento grave"},  /* 249 0xF9 */
    {"u con acento agudo", "u min\xFAscula con acento agudo"},  /* 250 0xFA */
    {"u con acento circunflejo", "u min\xFAscula con acento circunflejo"},  /* 251 0xFB */
    {"u con di\xE9resis", "u min\xFAscula con di\xE9resis"},  /* 252 0xFC */
    {"i griega con acento agudo", "igriega min\xFAscula con acento agudo"},  /* 253 0xFD */
    {"thorn", "thorn min\xFAscula"},  /* 254 0xFE */
    {"i griega con di\xE9resis", "igriega min\xFAscula con di\xE9resis"},  /* 255 0xFF */
};
inline constexpr std::size_t kCharacterNameCount = 256;
static_assert(std::size(kCharacterNames) == kCharacterNameCount);

}  // namespace brisela::data
