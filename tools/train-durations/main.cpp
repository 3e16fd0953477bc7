// train-durations: trains the voice's compact duration tree and writes it as
// the source file of the built-in model (data/duration_tree.h).
//
// Examples are ordinary segments of utterances built by our own front end
// (tools/train-durations/front_end.h) from Spanish text, with targets from
// the rule model (rule_model.h), or from label files of aligned recordings
// with their transcripts. Each example's answers are taken with the same
// feature paths the tree walk asks at run time. See README.md beside this file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/core.h"
#include "tools/cli/command_line.h"
#include "tools/cli/output.h"
#include "tools/train-durations/compact_tree.h"
#include "tools/train-durations/corpus.h"
#include "tools/train-durations/dataset.h"
#include "tools/train-durations/front_end.h"
#include "tools/train-durations/grow_tree.h"
#include "tools/train-durations/rule_model.h"
#include "voice/voice.h"

namespace brisela::train {
namespace {

using namespace core;
using Json = nlohmann::ordered_json;

struct Options {
    std::vector<std::string> fortune_dirs, man_dirs, label_dirs;
    std::string out, write_labels;
    // Thins the texts only; label files are all read, whatever the number.
    std::size_t max_utterances = 0;  // 0: all
    std::size_t max_bytes = 300;
    int held_out_every = 10;
    GrowOptions grow;
    // Rebuilt by options_of and carried into the first line of the written tree source.
    std::string command_line;
    std::string phone_map;
    bool is_json = false;
};

// The help texts repeat by hand the defaults set in Options and GrowOptions (300, 10, 3541, 8,
// 0.001) and the range that options_of enforces for --held-out-every, so a change in one place
// needs the same change in the other.
cli::CommandSyntax train_syntax() {
    cli::CommandSyntax s;
    s.program = "train-durations";
    s.synopsis = {"[--fortunes DIR]... [--man DIR]... [--labels DIR]... [--phone-map FILE] [--out FILE]\n"
                  "                       [--write-labels DIR] [--max-utterances N] [--max-bytes N] [--held-out-every K]\n"
                  "                       [--max-leaves N] [--min-leaf N] [--min-gain X] [--json]"};
    s.description =
        "Trains the voice's compact duration tree and writes it as the source file of the built-in model\n"
        "(data/duration_tree.h), from Spanish text with rule-model targets or from label files of aligned\n"
        "recordings (tools/train-durations/README.md). The outputs are checked before training starts.\n";
    s.options = {
        {"fortunes", 0, "DIR", "Spanish fortune files (UTF-8), targets from the rule model (repeatable)"},
        {"man", 0, "DIR", "Spanish manual pages (DIR/man*/..., gzip-compressed or not), rule-model targets (repeatable)"},
        {"labels", 0, "DIR", "label files NAME.lab (phone and end time per line) with transcripts NAME.txt (repeatable)"},
        {"phone-map", 0, "FILE", "lines 'THEIRS OURS': the label files' phone names in this front end's names"},
        {"out", 0, "FILE", "where to write the tree's source file (data/duration_tree.h)"},
        {"write-labels", 0, "DIR", "also write the rule-model targets of the text utterances as label files"},
        {"max-utterances", 0, "N", "use N texts spread evenly over the material (default: all)"},
        {"max-bytes", 0, "N", "cut texts at sentence ends into pieces of at most N bytes (default 300)"},
        {"held-out-every", 0, "K", "hold out every K-th utterance, 2 to 1000000 (default 10)"},
        {"max-leaves", 0, "N", "growth limit: leaves (default 3541)"},
        {"min-leaf", 0, "N", "growth limit: examples on each side of a split (default 8)"},
        {"min-gain", 0, "X", "growth limit: least error reduction of a split (default 0.001)"},
        cli::kJsonOption,
    };
    s.max_operands = 0;
    return s;
}

// Filters phones of label files only. It runs after the phone map has been applied, so a map line
// can turn another aligner's pause name into "pau" and have it dropped here. Segments of the front
// end are tested for "pau" alone.
bool is_pause_name(const std::string& n) { return n == "pau" || n == "sil" || n == "#" || n == "_" || n == "SIL"; }

// The segments that get a duration from the tree, in spoken order and without pauses. An utterance
// with no Segment relation gives an empty list. The pointers lead into u, so the list is usable
// only while u lives.
std::vector<item*> ordinary_segments(testhost::TestUtterance& u) {
    std::vector<item*> out;
    relation* r = testhost::relation_of(u.get(), "Segment");
    for (item* s = r ? r->head : nullptr; s; s = item_following(s))
        if (std::strcmp(path_string(s, "name"), "pau") != 0) out.push_back(s);
    return out;
}

// All three stay 0 when no example belongs to the chosen set.
struct Fit {
    double rmse_ms = 0, correlation = 0;
    std::size_t count = 0;
};

// The model's prediction in ms, rounded as the voice rounds it.
double predicted_ms(int row, std::int16_t leaf) {
    // Mean and deviation are cut to whole milliseconds before the arithmetic, which is done in
    // integers from here on. run compares this result for equality with the voice's own, so even a
    // change of one rounding step makes that check throw.
    int mean = static_cast<int>(row_mean_ms(row)), dev = static_cast<int>(row_stddev_ms(row));
    // Half of the divisor, with the sign of the leaf, because integer division cuts toward zero.
    // With dev 20, leaf 530 gives (10600 + 500) / 1000 = 11 and leaf -530 gives -11. Leaf 0 takes
    // -500, which still divides to 0.
    int r = leaf > 0 ? 500 : -500;
    return mean + (dev * leaf + r) / 1000;
}

// Stores a z-score in thousandths: a mean of 0.5304 becomes 530. The clamp comes before the cast
// because a value such as 40000 does not fit 16 bits; it becomes 32767.
std::int16_t leaf_of(const TreeNode& t) {
    double v = std::round(t.mean_z * 1000.0);
    return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, v)));
}

// Scores the tree on either the training or the held-out examples in one pass, keeping only
// running sums. The predictions go through leaf_of and predicted_ms, so the error includes the
// rounding of the leaf and of the milliseconds, not just that of the grown tree.
Fit fit_of(const Tree& tree, const Dataset& d, bool held_out) {
    double se = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    Fit f;
    for (std::uint32_t e = 0; e < d.size(); ++e) {
        if ((d.held_out[e] != 0) != held_out) continue;
        double p = predicted_ms(d.phone[e], leaf_of(tree_leaf(tree, d, e)));
        double y = d.target_ms[e];
        se += (p - y) * (p - y);
        sx += p, sy += y, sxx += p * p, syy += y * y, sxy += p * y;
        ++f.count;
    }
    // Nothing matched, for example when there are fewer utterances than held_out_every; the
    // divisions below need a count above zero.
    if (f.count == 0) return f;
    double n = static_cast<double>(f.count);
    f.rmse_ms = std::sqrt(se / n);
    // Covariance and variances as the mean of products less the product of means. Predictions 100
    // and 120 against targets 110 and 130 give cov, vx and vy of 100 each, so the correlation is 1
    // although the RMSE is 10: a constant offset shows only in the RMSE.
    double cov = sxy / n - sx / n * sy / n, vx = sxx / n - sx / n * sx / n, vy = syy / n - sy / n * sy / n;
    // If all predictions or all targets are equal, a variance is 0 and the correlation is
    // undefined; it is reported as 0.
    f.correlation = vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0;
    return f;
}

// Why the label file's phones (pauses left out) do not match the front
// end's ordinary segments of its transcript: the first phone that differs,
// with the phone expected and the phone found, or the count; "" when they match.
std::string label_mismatch(const std::vector<item*>& segs, const std::vector<const LabelPhone*>& phones) {
    // Only the common length is compared by name first, so the message points to the earliest
    // difference rather than to the count that it may have upset.
    const std::size_t n = std::min(segs.size(), phones.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::string expected = path_string(segs[k], "name");
        if (phones[k]->name != expected)
            return "phone " + std::to_string(k + 1) + " (pauses not counted) is '" + phones[k]->name +
                   "' where the front end has '" + expected + "'";
    }
    // Reached only when the common part agrees. If the front end has more, n equals phones.size()
    // and segs[n] is the first segment without a phone: with 5 segments and 4 phones it is
    // segs[4].
    if (segs.size() != phones.size())
        return std::to_string(phones.size()) + " phones (pauses not counted) where the front end has " +
               std::to_string(segs.size()) + (segs.size() > n ? ", the next '" + std::string(path_string(segs[n], "name")) + "'" : "");
    return "";
}

// The first line of the written tree source: the command and the material.
std::string tree_first_line(const Options& o, const std::string& sources, std::size_t utterance_count,
                            const Dataset& data, const std::vector<std::string>& texts) {
    // utterance_count and data.size() cover what was really used, while the numbers inside sources
    // count what was read, before thinning by --max-utterances and before empty texts or
    // mismatched label files were dropped. The two need not add up.
    return "Generated by tools/train-durations (" + o.command_line + ") from " + sources + ": " +
           std::to_string(utterance_count) + " utterances, " + std::to_string(data.size()) + " segments" +
           (texts.empty() ? "" : ", rule-model targets") + ".";
}

// The tool's own walk over the grown tree, from a segment's answers.
std::int16_t grown_leaf_of_segment(const Tree& tree, const item* seg) {
    // Asks the live segment through answer_question, whereas tree_leaf works from an example
    // stored in the Dataset. That lets run compare this walk with the voice's walk on the same
    // item.
    const TreeNode* t = &tree.nodes[0];
    while (t->question >= 0) {
        Answer a = answer_question(seg, t->question);
        // The comparison is strict: an answer equal to the threshold takes the no branch. Text
        // answers must match exactly.
        bool yes = is_less_question(t->question) ? a.number < t->threshold : a.text == t->value;
        t = &tree.nodes[yes ? t->yes : t->no];
    }
    return leaf_of(*t);
}

// Turns parsed arguments into Options and rejects combinations that could not work. Defaults come
// from the struct initializers, passed as the fallback of each getter.
Options options_of(const cli::ParsedArgs& args, const std::vector<std::string>& argv) {
    Options o;
    // A fixed name replaces argv[0], which keeps the path the program was started by out of the
    // generated source.
    o.command_line = "train-durations";
    for (std::size_t k = 1; k < argv.size(); ++k) o.command_line += " " + argv[k];
    o.fortune_dirs = args.values("fortunes");
    o.man_dirs = args.values("man");
    o.label_dirs = args.values("labels");
    o.phone_map = args.value("phone-map");
    o.out = args.value("out");
    o.write_labels = args.value("write-labels");
    o.max_utterances = std::size_t(args.unsigned_integer("max-utterances", 100000000, 0));
    o.max_bytes = std::size_t(args.unsigned_integer("max-bytes", 1000000, o.max_bytes));
    // Zero means "no limit" for --max-utterances but has no such meaning for a piece length, so it
    // is refused separately.
    if (o.max_bytes == 0) throw cli::UsageError("--max-bytes takes a whole number from 1 to 1000000, not '0'");
    // The lower bound is 2 because with 1 every utterance would be held out and none left to train
    // on.
    o.held_out_every = int(args.integer("held-out-every", 2, 1000000, o.held_out_every));
    o.grow.max_leaves = int(args.integer("max-leaves", 1, 65535, o.grow.max_leaves));
    o.grow.min_leaf = int(args.integer("min-leaf", 1, 100000000, o.grow.min_leaf));
    o.grow.min_gain = args.real("min-gain", 0.0, 1e12, o.grow.min_gain);
    o.is_json = args.has("json");
    if (o.fortune_dirs.empty() && o.man_dirs.empty() && o.label_dirs.empty())
        throw cli::UsageError("no training material (--fortunes, --man or --labels)");
    // The map is applied to label files alone, so without them it would silently do nothing.
    if (!o.phone_map.empty() && o.label_dirs.empty()) throw cli::UsageError("--phone-map is for --labels");
    return o;
}

// The phone map of an aligner with another phone set: "THEIRS OURS" per
// line; blank lines and lines starting with '#' are skipped.
std::map<std::string, std::string> read_phone_map(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw cli::Failure("cannot read " + path);
    std::map<std::string, std::string> map;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream fields(line);
        std::string theirs, ours, extra;
        // Reading by fields ignores leading blanks and a carriage return at the line's end. Since
        // '#' opens a comment, a phone called "#" cannot be mapped; is_pause_name knows it as it
        // stands.
        if (!(fields >> theirs) || theirs[0] == '#') continue;
        // Exactly two fields are accepted: a missing second name and a third field are both
        // errors.
        if (!(fields >> ours) || (fields >> extra))
            throw cli::Failure(path + ":" + std::to_string(number) + ": a line is 'THEIRS OURS', not \"" + line + "\"");
        // emplace keeps the first entry and reports the second, so a repeated name is an error
        // even if both lines agree.
        if (!map.emplace(theirs, ours).second)
            throw cli::Failure(path + ":" + std::to_string(number) + ": '" + theirs + "' is mapped twice");
    }
    return map;
}

// Whether the output paths can be written, before hours of training.
void check_outputs(const Options& o) {
    if (!o.out.empty()) cli::check_writable(o.out);
    if (!o.write_labels.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.write_labels, ec);
        // An existing directory is no error for create_directories, so the result is judged by the
        // error code and by what is really at the path.
        if (ec || !std::filesystem::is_directory(o.write_labels))
            throw cli::Failure("cannot create " + o.write_labels + (ec ? ": " + ec.message() : ""));
        // The check takes a file path, so a made-up label file name is tried in the directory.
        cli::check_writable(o.write_labels + "/probe.lab");
    }
}

// Runs the phases in a fixed order: options and output checks, material, examples, growing,
// agreement check, report and writing. Failures leave by exception; the tree source is written
// only after the agreement check has passed.
int run(const cli::ParsedArgs& args, const std::vector<std::string>& argv) {
    const Options o = options_of(args, argv);
    check_outputs(o);
    const std::map<std::string, std::string> phone_map =
        o.phone_map.empty() ? std::map<std::string, std::string>{} : read_phone_map(o.phone_map);
    FrontEnd fe;
    std::fprintf(stderr, "front end: %s\n", fe.describe().c_str());

    // ---- material ----
    std::vector<std::string> texts;
    // Grows by one entry per directory, for the first line of the tree source.
    std::string sources;
    for (const std::string& d : o.fortune_dirs) {
        auto t = read_fortunes(d, o.max_bytes);
        std::fprintf(stderr, "%s: %zu texts\n", d.c_str(), t.size());
        sources += (sources.empty() ? "" : ", ") + d + " (" + std::to_string(t.size()) + " texts)";
        texts.insert(texts.end(), t.begin(), t.end());
    }
    for (const std::string& d : o.man_dirs) {
        auto t = read_man_pages(d, o.max_bytes);
        std::fprintf(stderr, "%s: %zu texts\n", d.c_str(), t.size());
        sources += (sources.empty() ? "" : ", ") + d + " (" + std::to_string(t.size()) + " texts)";
        texts.insert(texts.end(), t.begin(), t.end());
    }
    if (o.max_utterances && texts.size() > o.max_utterances) {
        // An even spread over the material rather than its first files.
        std::vector<std::string> kept;
        // Integer steps keep the order and pick no index twice, as there are more texts than
        // wanted. For 4 out of 10 the indices are 0, 2, 5 and 7.
        for (std::size_t k = 0; k < o.max_utterances; ++k) kept.push_back(texts[k * texts.size() / o.max_utterances]);
        texts.swap(kept);
    }
    std::vector<LabelledUtterance> labelled;
    for (const std::string& d : o.label_dirs) {
        auto l = read_label_dir(d);
        // Each name is looked up once, so mappings do not chain: with "a b" and "b c", a becomes b
        // and stays b. Names not in the map are kept.
        for (LabelledUtterance& u : l)
            for (LabelPhone& p : u.phones)
                if (auto m = phone_map.find(p.name); m != phone_map.end()) p.name = m->second;
        std::fprintf(stderr, "%s: %zu label files\n", d.c_str(), l.size());
        sources += (sources.empty() ? "" : ", ") + d + " (" + std::to_string(l.size()) + " label files)";
        labelled.insert(labelled.end(), l.begin(), l.end());
    }

    // ---- examples ----
    Dataset data;
    // utterance_count runs on from the texts into the label files. It decides which utterances are
    // held out and numbers the written label files, so it must advance only for utterances that
    // are used.
    std::size_t utterance_count = 0, skipped = 0;
    std::vector<std::string> held_texts;  // texts of held-out utterances, for the agreement check
    for (std::size_t n = 0; n < texts.size(); ++n) {
        testhost::TestUtterance u;
        if (fe.build(u, texts[n]) == 0) {
            ++skipped;
            continue;
        }
        // Holds out the last of each K utterances: with 10, those counted 9, 19, 29 and so on. The
        // choice is made per utterance, so segments of one utterance are never split between
        // training and testing.
        bool held = utterance_count % static_cast<std::size_t>(o.held_out_every) == static_cast<std::size_t>(o.held_out_every - 1);
        // The cap limits only the agreement check; fit_of still uses all held-out examples.
        if (held && held_texts.size() < 300) held_texts.push_back(texts[n]);
        std::vector<LabelPhone> phones;
        relation* r = testhost::relation_of(u.get(), "Segment");
        for (item* s = r->head; s; s = item_following(s)) {
            const char* name = path_string(s, "name");
            if (std::strcmp(name, "pau") == 0) {
                // Pauses are no training examples. They get a fixed 200 ms so that the written
                // label file still covers the whole segment sequence.
                phones.push_back({name, 200.0});
                continue;
            }
            // The rule model scales the phone's mean from the voice's statistics. Rounding makes
            // the target a whole number of milliseconds, and the same value goes to the dataset
            // and to the label file.
            double ms = std::round(rule_duration_ms(s, row_mean_ms(stats_row(name))));
            data.add(s, ms, held);
            phones.push_back({name, ms});
        }
        if (!o.write_labels.empty()) {
            char file[32];
            // Zero padding keeps the files in utterance order when sorted by name, up to a million
            // of them.
            std::snprintf(file, sizeof file, "utt%06zu", utterance_count);
            write_label_file(o.write_labels, file, texts[n], phones);
        }
        ++utterance_count;
        if (utterance_count % 2000 == 0)
            std::fprintf(stderr, "\rutterances %zu/%zu, segments %zu", utterance_count, texts.size(), data.size());
    }
    if (!texts.empty()) std::fprintf(stderr, "\rutterances %zu, segments %zu, empty texts %zu\n", utterance_count, data.size(), skipped);
    std::size_t aligned = 0;
    for (const LabelledUtterance& l : labelled) {
        testhost::TestUtterance u;
        fe.build(u, l.text);
        std::vector<item*> segs = ordinary_segments(u);
        // Points into l.phones, which stays unchanged while the pointers are in use.
        std::vector<const LabelPhone*> phones;
        for (const LabelPhone& p : l.phones)
            if (!is_pause_name(p.name)) phones.push_back(&p);
        // Targets are paired with segments by position, so one differing phone would shift or
        // falsify the rest; the whole file is dropped instead.
        const std::string why = label_mismatch(segs, phones);
        if (!why.empty()) {
            std::fprintf(stderr, "%s: %s; the file is left out\n", l.file.c_str(), why.c_str());
            continue;
        }
        bool held = utterance_count % static_cast<std::size_t>(o.held_out_every) == static_cast<std::size_t>(o.held_out_every - 1);
        // Safe to index both lists by k: an empty mismatch text means equal length and equal
        // names.
        for (std::size_t k = 0; k < segs.size(); ++k) data.add(segs[k], phones[k]->ms, held);
        // The limit is on texts and label files together. Texts stop at 300, so at least 300
        // places remain for aligned recordings.
        if (held && held_texts.size() < 600) held_texts.push_back(l.text);
        ++utterance_count;
        ++aligned;
    }
    if (!labelled.empty()) std::fprintf(stderr, "label files aligned: %zu of %zu\n", aligned, labelled.size());
    if (data.size() == 0) throw std::runtime_error("no examples");

    // ---- growing ----
    std::vector<std::uint32_t> train;
    // The tree sees only these indices; held-out examples stay in the same Dataset and are picked
    // out later by fit_of.
    for (std::uint32_t e = 0; e < data.size(); ++e)
        if (!data.held_out[e]) train.push_back(e);
    std::fprintf(stderr, "training on %zu examples, %zu held out\n", train.size(), data.size() - train.size());
    Tree tree = grow_tree(data, train, o.grow, [](int leaves) { std::fprintf(stderr, "\rleaves %d", leaves); });
    std::fprintf(stderr, "\n");
    CompactTree compact = compact_tree(tree);

    // ---- the plug-in's own walk must agree with the grown tree ----
    CompactModelView view(compact);
    std::size_t checked = 0;
    for (const std::string& text : held_texts) {
        testhost::TestUtterance u;
        fe.build(u, text);
        for (item* s : ordinary_segments(u)) {
            // Two independent walks over the same segment: one over the grown tree with the tool's
            // answers, one over the packed model with the voice's code. Both give the leaf in
            // thousandths and must be equal.
            std::int16_t mine = grown_leaf_of_segment(tree, s);
            std::int16_t walked = zdur_tree_walk(&view.model, s);
            if (mine != walked) throw std::runtime_error("the compact walk disagrees with the grown tree");
            int row = stats_row(path_string(s, "name"));
            // Equal leaves do not yet prove equal durations, so the milliseconds are compared too.
            // This catches a difference between predicted_ms and the voice's rounding.
            if (vox::zdur_segment_ms(&view.model, s) != static_cast<int>(predicted_ms(row, walked)))
                throw std::runtime_error("the voice's duration disagrees with the trainer's");
            ++checked;
        }
    }

    // ---- report ----
    Fit train_fit = fit_of(tree, data, false), test_fit = fit_of(tree, data, true);
    int used[kQuestionCount] = {};
    // Leaves carry question -1 and must be skipped, as the number is used as an index.
    for (const TreeNode& t : tree.nodes)
        if (t.question >= 0) ++used[t.question];
    int distinct = 0;
    for (int q = 0; q < kQuestionCount; ++q) distinct += used[q] ? 1 : 0;
    if (o.is_json) {
        Json questions = Json::array();
        for (int q = 0; q < kQuestionCount; ++q) questions.push_back({{"question", kQuestions[q]}, {"use_count", used[q]}});
        auto fit_json = [](const Fit& f) {
            return Json{{"segment_count", f.count}, {"rmse_ms", f.rmse_ms}, {"correlation", f.correlation}};
        };
        Json doc = {{"tree",
                     {{"node_count", compact.nodes.size()},
                      {"leaf_count", compact.leaves},
                      {"less_question_count", compact.less_questions},
                      {"string_count", compact.strings.size()},
                      {"leaf_min", compact.leaf_min},
                      {"leaf_max", compact.leaf_max}}},
                    {"questions", questions},
                    {"fit_training", fit_json(train_fit)},
                    {"fit_held_out", fit_json(test_fit)},
                    {"walk_agreement_count", checked},
                    {"out", o.out.empty() ? Json(nullptr) : Json(o.out)}};
        // The file is written before the document that names it is printed.
        if (!o.out.empty()) write_tree_source(o.out, compact, tree_first_line(o, sources, utterance_count, data, texts));
        // Paths and the like may hold bytes that are not valid UTF-8. The replace handler
        // substitutes them, where the default one would throw.
        std::fputs(doc.dump(1, ' ', false, Json::error_handler_t::replace).append("\n").c_str(), stdout);
        return 0;
    }
    // Each node is either a leaf or a question, so the questions are the nodes less the leaves.
    std::printf("tree: %zu nodes, %d leaves, %zu questions (%d with '<'), %zu strings\n", compact.nodes.size(),
                compact.leaves, compact.nodes.size() - compact.leaves, compact.less_questions, compact.strings.size());
    std::printf("questions used: %d of %d\n", distinct, kQuestionCount);
    // Unused questions are listed too, with a count of 0.
    for (int q = 0; q < kQuestionCount; ++q) std::printf("  %5d  %s\n", used[q], kQuestions[q]);
    std::printf("leaf range: %d to %d\n", compact.leaf_min, compact.leaf_max);
    std::printf("fit on training examples: %zu segments, RMSE %.2f ms, correlation %.4f\n", train_fit.count,
                train_fit.rmse_ms, train_fit.correlation);
    std::printf("fit on held-out examples: %zu segments, RMSE %.2f ms, correlation %.4f\n", test_fit.count,
                test_fit.rmse_ms, test_fit.correlation);
    std::printf("walk agreement: %zu held-out segments timed identically by the voice's walk\n", checked);

    if (!o.out.empty()) {
        write_tree_source(o.out, compact, tree_first_line(o, sources, utterance_count, data, texts));
        std::printf("wrote %s\n", o.out.c_str());
    }
    return 0;
}

}  // namespace
}  // namespace brisela::train

int main(int argc, char** argv) {
    using namespace brisela;
    // Element 0 is the program name: the parser below gets the list without it, while run gets all
    // of it and options_of skips the first.
    const std::vector<std::string> all = cli::utf8_arguments(argc, argv);
    const cli::CommandSyntax syntax = train::train_syntax();
    return cli::run_command(syntax.program, [&] {
        std::optional<cli::ParsedArgs> args = cli::parse(syntax, std::vector<std::string>(all.begin() + 1, all.end()));
        // No arguments object means there is nothing to run, and the exit code is 0.
        return args ? train::run(*args, all) : 0;
    });
}
