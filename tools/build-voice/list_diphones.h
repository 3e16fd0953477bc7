// The diphones a voice needs: every adjacent pair of phones that our own
// front end produces for a large Spanish text (tools/say's utterance builder,
// the one `brisela say` speaks with, so pauses at phrase breaks count), and
// a pause on either side of every phone. Written as the table
// tools/build-voice/diphone_set.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brisela::build {

struct DiphoneCount {
    std::map<std::string, std::uint64_t> occurrences;  // "a-b" -> times seen
    std::uint64_t sentence_count = 0;
};

// Runs every text (ISO-8859-15) through the front end, sentence by sentence,
// and counts the adjacent segment pairs; then adds "pau-p" and "p-pau" for
// every phone p of the phone set (with count 0 when never seen).
DiphoneCount count_diphones(const std::vector<std::string>& texts);

// The table file: its first line names this tool and its inputs. False when a
// name holds a phone outside the phone set (the table would be wrong).
bool write_diphone_table(const DiphoneCount& counts, const std::string& inputs, const std::string& path,
                         std::string* error);

}  // namespace brisela::build
