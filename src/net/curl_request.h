#pragma once
// A request in the form libcurl sends it: the full URL and the header lines, checked first so that
// nothing a caller passes in (a line break in a header, another scheme) changes what goes out.
#include <string>
#include <string_view>
#include <vector>

#include "net/http_request.h"
#include "util/result.h"

namespace net {

// An HTTP token (RFC 9110): one or more of the letters, digits and "!#$%&'*+-.^_`|~". Header names
// and methods are tokens.
bool is_http_token(std::string_view text);

// Equal but for the case of ASCII letters, whatever the process locale says: header names.
bool ascii_iequals(std::string_view a, std::string_view b);

// The pairs form-encoded ("a=1&b=x+y"), in the given order: letters, digits and "*-._" stay,
// a blank becomes "+", every other byte "%XX".
std::string form_encode(const NameValueList& pairs);

// The URL with the query appended (after any query it has, before any fragment); http and https
// only. Sent as written once checked: libcurl's parser would rewrite escapes.
util::Result<std::string> curl_url_for(const std::string& url, const NameValueList& query);

// Whether `location` (absolute or relative to `base`) keeps the scheme, host and port of `base`
// (default ports filled in); a location that cannot be read does not.
bool same_origin(const std::string& base, const std::string& location);

// The caller's headers and the bearer token as libcurl header lines, plus the lines that keep libcurl
// from labelling a raw body as a form, from an "Expect: 100-continue" round trip and from adding an
// "Accept: */*" of its own: what goes out is what the caller asked for.
util::Result<std::vector<std::string>> curl_header_lines(const HttpRequest& request);

// Part names, file names and types must each fit on one header line.
util::Status check_form(const FormBody& form);

}  // namespace net
