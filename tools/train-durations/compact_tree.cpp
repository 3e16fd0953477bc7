// Laying out, checking and writing the compact tree.
#include "tools/train-durations/compact_tree.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "core/core.h"
#include "tools/cli/output.h"
#include "data/duration_stats.h"

namespace brisela::train {

namespace {

// Turns a leaf's mean z-score into thousandths in a signed 16-bit number, so 0.5 becomes 500 and
// -1.2344 becomes -1234. Anything outside the range is held at its end: a mean of 40 would be
// 40000 and is stored as 32767. The clamp comes before the cast because a value that does not fit
// 16 bits could not be converted reliably.
std::int16_t leaf_value(double mean_z) {
    double v = std::round(mean_z * 1000.0);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return static_cast<std::int16_t>(v);
}

// Answers the position of s in the table, appending it only when it is new, so equal texts share
// one entry. The search covers the phone names too, so a compared value that is also a phone name
// reuses that phone's row.
std::uint8_t string_index(CompactTree& t, const std::string& s) {
    for (std::size_t i = 0; i < t.strings.size(); ++i)
        if (t.strings[i] == s) return static_cast<std::uint8_t>(i);
    // With at most 255 entries the indices run from 0 to 254, which keeps 255 free to mark a leaf
    // in a node's question field.
    if (t.strings.size() >= 255) throw std::runtime_error("more than 255 strings");
    // The longest accepted text is one byte shorter than its entry, which leaves room for the
    // closing NUL.
    if (s.size() >= kZdurStringBytes) throw std::runtime_error("string of 64 bytes or more: " + s);
    t.strings.push_back(s);
    return static_cast<std::uint8_t>(t.strings.size() - 1);
}

std::string c_string(const std::string& s) {
    std::string out = "\"";
    // The characters are taken as unsigned so that bytes from 0x80 up compare as large values and
    // print as two hex digits instead of a sign-extended number.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            // A hex escape in C++ takes in every hex digit after it, so the literal is closed and
            // reopened behind each one. Byte 0xE1 followed by the letter b is written as \xE1""b;
            // without the two quotes the compiler would read \xE1b.
            std::snprintf(buf, sizeof buf, "\\x%02X\"\"", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

// Walks the tree depth first from node 0, writing each question, then its whole true subtree, then
// its false subtree. That order is what lets a node store only its false target. The result is
// checked before it is returned.
CompactTree compact_tree(const Tree& tree) {
    CompactTree t;
    // The phone names are appended without a search for duplicates, so each keeps the position it
    // has in the statistics table. They must go in before anything else.
    for (const data::DurationPhoneRow& r : data::kDurationPhones) t.strings.push_back(r.name);
    for (const char* q : kQuestions) string_index(t, q);
    // The limits start at the opposite ends of the 16-bit range, so the first leaf replaces both.
    t.leaf_min = 32767;
    t.leaf_max = -32768;
    // A std::function is used because the lambda has to call itself by name. The recursion goes as
    // deep as the tree.
    std::function<void(int)> emit = [&](int n) {
        const TreeNode& node = tree.nodes[n];
        if (t.nodes.size() >= 65535) throw std::runtime_error("more than 65535 nodes");
        if (node.question < 0) {
            std::int16_t v = leaf_value(node.mean_z);
            // The int argument is spelled out because the field is an int and v is a 16-bit type,
            // which std::min could not deduce to one type.
            t.leaf_min = std::min<int>(t.leaf_min, v);
            t.leaf_max = std::max<int>(t.leaf_max, v);
            ++t.leaves;
            // The signed value is kept as its unsigned bit pattern: -5 is stored as 65531, and a
            // cast back to a signed 16-bit number gives -5 again.
            t.nodes.push_back({255, 0, static_cast<std::uint16_t>(v)});
            return;
        }
        // The position is kept rather than a reference, since laying out the subtree appends to
        // t.nodes and may move its storage.
        std::size_t at = t.nodes.size();
        t.nodes.push_back({string_index(t, kQuestions[node.question]), string_index(t, node.value), 0});
        if (is_less_question(node.question)) ++t.less_questions;
        emit(node.yes);
        if (t.nodes.size() > 65535) throw std::runtime_error("more than 65535 nodes");
        // The true subtree is now complete, so the next free position is where the false subtree
        // will begin. For a question at 0 whose true answer is a leaf at 1, the branch becomes 2.
        t.nodes[at].branch = static_cast<std::uint16_t>(t.nodes.size());
        emit(node.no);
    };
    emit(0);
    check_compact_tree(t);
    return t;
}

void check_compact_tree(const CompactTree& t) {
    std::size_t n = t.nodes.size();
    if (n == 0) throw std::runtime_error("empty tree");
    if (t.strings.size() > 255) throw std::runtime_error("more than 255 strings");
    for (const std::string& s : t.strings)
        if (s.size() >= kZdurStringBytes) throw std::runtime_error("string too long: " + s);
    for (std::size_t i = 0; i < n; ++i) {
        const zdur_node& node = t.nodes[i];
        // The other fields of a leaf are not indices, so there is nothing to check in them.
        if (node.question == 255) continue;
        if (node.question >= t.strings.size() || node.value >= t.strings.size())
            throw std::runtime_error("string index outside the table at node " + std::to_string(i));
        // Branches only go forward, so every walk ends; both targets must exist.
        if (i + 1 >= n || node.branch <= i + 1 || node.branch >= n)
            throw std::runtime_error("branch outside the array at node " + std::to_string(i));
    }
}

// The entries start zero-filled and at most 63 bytes are copied into each, so every text stays
// NUL-terminated and padded. The model borrows the nodes of t, which must therefore outlive the
// view and not be resized while it is in use.
CompactModelView::CompactModelView(const CompactTree& t) : strings(t.strings.size()) {
    for (std::size_t i = 0; i < t.strings.size(); ++i) std::strncpy(strings[i].data(), t.strings[i].c_str(), kZdurStringBytes - 1);
    model.stats = data::kDurationStats;
    // The vector holds its fixed-size arrays one after another, so they can be read as rows of
    // plain C arrays.
    model.strings = reinterpret_cast<const char(*)[kZdurStringBytes]>(strings.data());
    model.nodes = t.nodes.data();
}

void write_tree_source(const std::string& path, const CompactTree& t, const std::string& first_line) {
    // Written through the tools' checked output: beside the target and
    // renamed over it, so that a build never sees half a file (a device or a
    // pipe is written in place), every write checked.
    cli::Output file(path);
    // The whole text is put together in memory first and handed to the file in a single write.
    std::ostringstream out;
    out << "// " << first_line << "\n";
    out << "// Never edited by hand: retrain with the tool (tools/train-durations/README.md).\n"
           "//\n"
           "// The compact duration tree of the built-in duration model.\n"
           "// kDurationTreeStrings: 64-byte NUL-padded texts, indexed by position. Rows 0 to 31 are\n"
           "// the phone names of data/duration_stats.h in its order (a statistics row's name index\n"
           "// is its position), then the questions (an operator character, '=' or '<', and a\n"
           "// feature path), then the compared values.\n"
           "// kDurationTreeNodes: 4-byte nodes {question string, value string, branch}, indexed by\n"
           "// position. A question's true answer goes to the next node, a false one to the node at\n"
           "// `branch`. Question 255 marks a leaf whose branch field is the predicted z-score x 1000\n"
           "// as a signed 16-bit number (written here as its unsigned pattern, value in the comment).\n"
           "#pragma once\n\n#include <cstdint>\n#include <iterator>\n\n#include \"boundary/utterance.h\"\n\n"
           "namespace brisela::data {\n\n";
    // The two counts are written as constants apart from the tables, and the static_asserts
    // written after each table stop the compilation if they disagree.
    out << "inline constexpr int kDurationTreeStringCount = " << t.strings.size() << ";\n";
    out << "inline constexpr int kDurationTreeNodeCount = " << t.nodes.size() << ";\n";
    out << "inline constexpr int kDurationTreeLeafCount = " << t.leaves << ";\n";
    out << "inline constexpr int kDurationTreeLeafMin = " << t.leaf_min << ";\n";
    out << "inline constexpr int kDurationTreeLeafMax = " << t.leaf_max << ";\n\n";
    out << "inline constexpr char kDurationTreeStrings[][kZdurStringBytes] = {\n";
    for (std::size_t i = 0; i < t.strings.size(); ++i)
        out << "    " << c_string(t.strings[i]) << ",  /* " << i << " */\n";
    out << "};\nstatic_assert(std::size(kDurationTreeStrings) == kDurationTreeStringCount);\n\n";
    out << "inline constexpr zdur_node kDurationTreeNodes[] = {\n";
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
        const zdur_node& n = t.nodes[i];
        // The first two fields are single bytes, which a stream would print as characters; the
        // casts make them numbers.
        out << "    {" << int(n.question) << ", " << int(n.value) << ", " << n.branch << "},  /* " << i;
        if (n.question == 255) out << ": leaf " << static_cast<std::int16_t>(n.branch);
        out << " */\n";
    }
    out << "};\nstatic_assert(std::size(kDurationTreeNodes) == kDurationTreeNodeCount);\n\n"
           "}  // namespace brisela::data\n";
    file.write(out.str());
    file.finish();
}

}  // namespace brisela::train
