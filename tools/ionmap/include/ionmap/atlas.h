// ionmap atlas DIR: the web atlas, one page DIR/index.html that opens from
// file:// with no server and no network. The page itself (its scripts, the
// library compiled to WebAssembly, the coastlines) is made when the suite is
// built with the atlas (IONO_ATLAS, which needs emscripten, node and npm);
// ionmap only puts it together with the coefficient files of the set asked
// for, embedded in the page as data, and needs none of those tools.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace ionoplan::ionmap {

struct AtlasRequest {
    std::string dir;              // the folder the page is written to (made if missing)
    std::string coeff_dir;        // DISKBJAN.KVD .. DISKBDEC.KVD, embedded in the page (empty: the lookup)
    std::string set;              // or a named set (its, itu, ursi)
    std::string parts;            // the page made at build time; empty: where it is installed or built
    std::string command_line;
};

// Registers "atlas" and its options on ionmap's command line.
CLI::App* add_atlas_command(CLI::App& app, AtlasRequest& request);

// Writes DIR/index.html. Throws ionoplan::Error (nothing written) when the
// page's parts or a coefficient file cannot be read, or the page cannot be
// written.
void run_atlas(const AtlasRequest& request);

// The page's parts this ionmap looks for when --parts is not given: the
// installed file, then the one of the build tree; empty when ionmap was
// built without the atlas.
std::string default_atlas_parts();

// RFC 4648 base64 of bytes (with padding), as the page decodes it with atob().
std::string base64_of(const std::string& bytes);

}  // namespace ionoplan::ionmap
