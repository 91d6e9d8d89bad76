#pragma once
// A text/uri-list, as a file manager offers the files it drags: one URI a line, lines that
// begin with "#" are comments.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The files of this machine that the list names, in its order, as the bytes of their paths:
// "file:" URIs with no host, "localhost" or host_name (compared ignoring case), their %XX
// escapes turned into the bytes they stand for. Other URIs (another host, another scheme, a
// path with a NUL byte or a broken escape) name no file here and are passed over.
std::vector<std::string> local_files_of_uri_list(std::string_view list, std::string_view host_name);

}  // namespace qv
