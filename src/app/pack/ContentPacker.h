// The whole content tree from a source tree: the layout a device reads as S and the content server serves
// as its hot-update root.
#pragma once

#include <string>
#include <vector>

namespace App {

struct PackInput {
    std::string src;  // SRC: scripts/ (required), proto/, assets/<bundle>/, resources/<bundle>/, hotfix/
    std::string out;  // OUT: missing, empty, or a tree an earlier pack wrote (it is replaced whole)
    std::string platform = "Android";  // the script bundles' platform folder
    unsigned char xorKey = 0;          // the script bundles' one-byte key
    std::string channelFamily;         // names hotfixchannel/<family>/
    std::string resVersion;            // the manifests' Data/ResVersion
};

struct PackSummary {
    size_t scripts = 0;
    size_t resourceBundles = 0;
    size_t assets = 0;
    bool channelArt = false;
    std::vector<std::string> warnings;  // packed, but likely not what was meant
};

// Builds the tree in a folder beside OUT and moves it into place only when all of it is written, so OUT
// holds a whole earlier tree or the whole new one. The same input gives byte-identical files. Throws
// std::runtime_error naming the file or folder at fault: an entry name that is not plain
// (engine/PlainName.h), two sources of one bundle file, a file that does not fit its kind, an OUT that
// holds something else.
PackSummary PackContent(const PackInput& input);

}  // namespace App
