// Word classes of function words ("gpos"): six lists searched in order; the
// first list holding a word's name gives its class, a word in none is
// "content". Each list is a none-terminated array of constant string cells
// whose first element is the class name and the rest its members (byte-exact
// ISO-8859-15 texts). Read by phonology/word_class.cpp.
#pragma once

#include <cstddef>
#include <iterator>

#include "core/values.h"

namespace brisela::data {
namespace word_class_cells {

constexpr val w(const char* text) { return core::make_const_string_cell(text); }

// A none-terminated array of pointers to the cells of one list.
template <std::size_t N>
struct CellList {
    val* cells[N + 1];
};
template <std::size_t N>
constexpr CellList<N> list_of(val (&cells)[N]) {
    CellList<N> list{};
    for (std::size_t i = 0; i < N; ++i) list.cells[i] = &cells[i];
    list.cells[N] = nullptr;
    return list;
}

}  // namespace word_class_cells

inline constexpr int kGposClassCount = 6;
inline constexpr std::size_t kGposInMembers = 35;
inline constexpr std::size_t kGposWpMembers = 16;
inline constexpr std::size_t kGposDetMembers = 19;
inline constexpr std::size_t kGposPpsMembers = 20;
inline constexpr std::size_t kGposPpsPossMembers = 14;
inline constexpr std::size_t kGposCcMembers = 18;

using word_class_cells::w;

// Prepositions and adverbs of place and time.
inline constinit val kGposIn[] = {
    w("in"),
    w("a"), w("abajo"), w("adentro"), w("adonde"), w("afuera"), w("al"), w("alrededor"),
    w("antes"), w("atr\xE1s"), w("bajo"), w("cerca"), w("como"), w("con"), w("contra"),
    w("de"), w("del"), w("delante"), w("dentro"), w("desde"), w("despu\xE9s"), w("detr\xE1s"),
    w("durante"), w("en"), w("encima"), w("enfrente"), w("entre"), w("fuera"), w("hacia"),
    w("hasta"), w("para"), w("por"), w("seg\xFAn"), w("sin"), w("sobre"), w("tras"),
};
static_assert(std::size(kGposIn) == 1 + kGposInMembers);

// Question words.
inline constinit val kGposWp[] = {
    w("wp"),
    w("cuya"), w("cuyas"), w("cuyo"), w("cuyos"), w("cu\xE1l"), w("cu\xE1les"), w("cu\xE1ndo"),
    w("cu\xE1nta"), w("cu\xE1ntas"), w("cu\xE1nto"), w("cu\xE1ntos"), w("c\xF3mo"), w("d\xF3nde"),
    w("qui\xE9n"), w("qui\xE9nes"), w("qu\xE9"),
};
static_assert(std::size(kGposWp) == 1 + kGposWpMembers);

// Articles and demonstratives.
inline constinit val kGposDet[] = {
    w("det"),
    w("aquel"), w("aquella"), w("aquellas"), w("aquello"), w("aquellos"), w("el"), w("esa"),
    w("esas"), w("ese"), w("eso"), w("esos"), w("esta"), w("estas"), w("este"), w("esto"),
    w("estos"), w("la"), w("las"), w("los"),
};
static_assert(std::size(kGposDet) == 1 + kGposDetMembers);

// Personal pronouns.
inline constinit val kGposPps[] = {
    w("pps"),
    w("ella"), w("ellas"), w("ellos"), w("le"), w("les"), w("lo"), w("me"), w("nos"),
    w("nosotras"), w("nosotros"), w("os"), w("se"), w("te"), w("t\xFA"), w("usted"),
    w("ustedes"), w("vosotras"), w("vosotros"), w("yo"), w("\xE9l"),
};
static_assert(std::size(kGposPps) == 1 + kGposPpsMembers);

// Possessives.
inline constinit val kGposPpsPoss[] = {
    w("pps$"),
    w("mi"), w("mis"), w("nuestra"), w("nuestras"), w("nuestro"), w("nuestros"), w("su"),
    w("sus"), w("tu"), w("tus"), w("vuestra"), w("vuestras"), w("vuestro"), w("vuestros"),
};
static_assert(std::size(kGposPpsPoss) == 1 + kGposPpsPossMembers);

// Conjunctions.
inline constinit val kGposCc[] = {
    w("cc"),
    w("as\xED"), w("aunque"), w("conque"), w("e"), w("excepto"), w("luego"), w("mas"),
    w("menos"), w("ni"), w("o"), w("pero"), w("porque"), w("pues"), w("salvo"), w("si"),
    w("sino"), w("u"), w("y"),
};
static_assert(std::size(kGposCc) == 1 + kGposCcMembers);

// The class of a word in no list.
inline constinit val kGposContent = w("content");

inline constexpr auto kGposInList = word_class_cells::list_of(kGposIn);
inline constexpr auto kGposWpList = word_class_cells::list_of(kGposWp);
inline constexpr auto kGposDetList = word_class_cells::list_of(kGposDet);
inline constexpr auto kGposPpsList = word_class_cells::list_of(kGposPps);
inline constexpr auto kGposPpsPossList = word_class_cells::list_of(kGposPpsPoss);
inline constexpr auto kGposCcList = word_class_cells::list_of(kGposCc);

// The six lists in search order.
inline constexpr val* const* gpos_classes[] = {
    kGposInList.cells,      /* 0 */
    kGposWpList.cells,      /* 1 */
    kGposDetList.cells,     /* 2 */
    kGposPpsList.cells,     /* 3 */
    kGposPpsPossList.cells, /* 4 */
    kGposCcList.cells,      /* 5 */
};
static_assert(std::size(gpos_classes) == kGposClassCount);

}  // namespace brisela::data
