// The plug-in's face: exactly three exported symbols, the language record and
// what its init installs, in order, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

extern "C" const brisela::language language_data;

namespace brisela {
namespace {

std::string plugin_path() { return std::string(BRISELA_BUILD_DIR) + "/" + testhost::kPluginFileName; }

#ifdef _WIN32
// The DLL's export table, read from the image that LoadLibraryA mapped, with
// nm's letter for the section each export lies in ("T" code, "D" initialised
// data, "R" read-only data, "B" zero-filled data).
std::vector<std::pair<std::string, char>> exported_symbol_types(const std::string& path) {
    std::vector<std::pair<std::string, char>> out;
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (!module) return out;
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    auto section_letter = [&](DWORD rva) {
        for (WORD k = 0; k < nt->FileHeader.NumberOfSections; ++k) {
            const IMAGE_SECTION_HEADER& sh = sections[k];
            if (rva < sh.VirtualAddress || rva >= sh.VirtualAddress + std::max(sh.Misc.VirtualSize, sh.SizeOfRawData))
                continue;
            if (sh.Characteristics & IMAGE_SCN_CNT_CODE) return 'T';
            if (sh.Characteristics & IMAGE_SCN_CNT_UNINITIALIZED_DATA) return 'B';
            return (sh.Characteristics & IMAGE_SCN_MEM_WRITE) ? 'D' : 'R';
        }
        return '?';
    };
    if (dir.VirtualAddress != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
        const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
        for (DWORD k = 0; k < exports->NumberOfNames; ++k) {
            out.emplace_back(reinterpret_cast<const char*>(base + names[k]), section_letter(functions[ordinals[k]]));
        }
        // Exports reached only by ordinal count as well.
        for (DWORD k = exports->NumberOfNames; k < exports->NumberOfFunctions; ++k) out.emplace_back("#ordinal", '?');
    }
    ::FreeLibrary(module);
    return out;
}
#else
// The exported names with nm's symbol type letters ("D" initialised data, "B" zero-filled, "T" code).
std::vector<std::pair<std::string, char>> exported_symbol_types(const std::string& path) {
    std::vector<std::pair<std::string, char>> out;
    std::string cmd = "nm -D --defined-only " + path;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 512> line;
    while (std::fgets(line.data(), line.size(), p)) {
        char type = 0;
        char name[400];
        unsigned long long addr;
        if (std::sscanf(line.data(), "%llx %c %399s", &addr, &type, name) != 3) continue;
        // AddressSanitizer adds an indicator symbol beside every global of its builds.
        if (std::strncmp(name, "__odr_asan", 10) == 0) continue;
        out.emplace_back(name, type);
    }
    pclose(p);
    return out;
}
#endif

std::vector<std::string> exported_symbols(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& [name, type] : exported_symbol_types(path)) out.push_back(name);
    return out;
}

// The record is a constant: its bytes are in the library's image (initialised
// data, read-only once relocated), not zero-filled storage that code fills at load time.
static_assert(boundary::kLanguageData.init == &boundary::spanish_language_init &&
              boundary::kLanguageData.locales[2] == nullptr);

TEST(Exports, LanguageRecordIsInitialisedInTheImage) {
    bool found = false;
    for (const auto& [name, type] : exported_symbol_types(plugin_path())) {
        if (name != "language_data") continue;
        found = true;
        EXPECT_TRUE(type == 'D' || type == 'R') << "language_data has symbol type " << type;
    }
    EXPECT_TRUE(found);
}

TEST(Exports, ExactlyTheThreeNamesWithCLinkage) {
    std::vector<std::string> symbols = exported_symbols(plugin_path());
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<std::string>{"language_data", "register_voice", "unregister_voice"}));
}

TEST(Exports, LanguageRecordThroughTheLoader) {
    testhost::Plugin plugin(plugin_path());
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    const language* l = plugin.language_data();
    EXPECT_STREQ(l->name, "spanish");
    ASSERT_NE(l->locales, nullptr);
    EXPECT_STREQ(l->locales[0], "es-ES");
    EXPECT_STREQ(l->locales[1], "es-US");
    EXPECT_EQ(l->locales[2], nullptr);
    EXPECT_NE(l->init, nullptr);
    ASSERT_NE(l->noop, nullptr);
    l->noop();
    EXPECT_EQ(l->unused3, nullptr);
    EXPECT_EQ(l->feats, nullptr);
    EXPECT_EQ(l->ffuncs, nullptr);
    EXPECT_EQ(l->unused8, nullptr);
    EXPECT_EQ(l->unused9, nullptr);
    EXPECT_EQ(l->unused10, nullptr);
    plugin.unregister_voice(nullptr);  // none is ignored
}

// The language entries in install order; the set lists them newest first.
const char* const kLanguageEntries[] = {
    "encoding", "phoneset", "silence", "text_postpunctuation", "text_prepunctuation",
    "text_singlecharsymbols", "text_whitespace", "tokentowords_func", "wordtosegments_func",
    "syl_boundaries_func", "postlex_func", "xsampa_to_xquenz_func", "xquenz_to_xsampa_rules",
    "xquenz_stress_info", "phrasesylendtone_func",
};

TEST(LanguageInit, EntriesInOrderAndByteForByte) {
    testhost::Language lang(&language_data);
    std::vector<std::string> walked;
    for (const feature_pair* p = lang.feats()->head; p; p = p->next) walked.insert(walked.begin(), p->name);
    std::vector<std::string> expected(std::begin(kLanguageEntries), std::end(kLanguageEntries));
    EXPECT_EQ(walked, expected);  // all of them, nothing else, in install order
    struct Typed {
        const char* name;
        int type;
    } const kTypes[] = {{"tokentowords_func", kTypeItemFunc},   {"wordtosegments_func", kTypeItemFunc},
                        {"syl_boundaries_func", kTypePhoneFunc}, {"postlex_func", kTypeUttFunc},
                        {"xsampa_to_xquenz_func", kTypeXsampaFunc}, {"xquenz_to_xsampa_rules", kTypeUserdata},
                        {"xquenz_stress_info", kTypeUserdata},  {"phrasesylendtone_func", kTypeItemFunc}};
    for (const Typed& t : kTypes) {
        EXPECT_EQ(core::value_type(core::features_get(lang.feats(), t.name)), t.type) << t.name;
    }

    using core::features_get_string;
    EXPECT_STREQ(features_get_string(lang.feats(), "encoding"), "ISO-8859-15");
    EXPECT_STREQ(features_get_string(lang.feats(), "silence"), "pau");
    EXPECT_STREQ(features_get_string(lang.feats(), "text_postpunctuation"), ".,:;!?");
    EXPECT_STREQ(features_get_string(lang.feats(), "text_prepunctuation"), "\xA1\xBF");
    EXPECT_STREQ(features_get_string(lang.feats(), "text_singlecharsymbols"), "");
    EXPECT_STREQ(features_get_string(lang.feats(), "text_whitespace"), " \t\n\v\f\r\x85\xA0");
    EXPECT_EQ(std::strlen(features_get_string(lang.feats(), "text_whitespace")), 8u);
    val* ps = core::features_get(lang.feats(), "phoneset");
    EXPECT_EQ(core::value_type(ps), kTypePhoneset);
    EXPECT_STREQ(core::value_as_phoneset(ps)->name, "x-quenz-es");

    // Feature functions: the list ends with "gpos" then "ph_vcar" (newest first in the set).
    const feature_pair* f = lang.ffuncs()->head;
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "ph_vcar");
    ASSERT_NE(f->next, nullptr);
    EXPECT_STREQ(f->next->name, "gpos");
    for (; f; f = f->next) EXPECT_EQ(core::value_type(f->value), kTypeFFunc) << f->name;
}

TEST(LanguageInit, ExistingNamesAreReplacedInPlace) {
    language record = language_data;
    record.feats = core::features_new();
    record.ffuncs = core::features_new();
    core::features_set_string(record.feats, "encoding", "old");
    core::features_set_string(record.feats, "mine", "kept");
    record.init(&record);
    EXPECT_STREQ(core::features_get_string(record.feats, "encoding"), "ISO-8859-15");
    EXPECT_STREQ(core::features_get_string(record.feats, "mine"), "kept");
    const feature_pair* last = record.feats->head;
    while (last->next) last = last->next;
    EXPECT_STREQ(last->name, "encoding");  // the oldest pair kept its place
    EXPECT_EQ(record.name, language_data.name);  // no field of the record changed
    EXPECT_EQ(record.init, language_data.init);
    core::features_delete(record.feats);
    core::features_delete(record.ffuncs);
}

}  // namespace
}  // namespace brisela
