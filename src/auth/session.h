#pragma once
// The records of a signed-in session: what sign-in produces and "session.json" holds (Session),
// the part the interface sees (SessionView) and one workspace of the account (Workspace).
// Plain values, copied whole.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace auth {

struct Workspace {
  std::string id;
  std::string name;
  std::string kind;  // "family" selects capture without a task timer
  std::string role;

  friend bool operator==(const Workspace&, const Workspace&) = default;
};

struct SessionView {
  std::string email;
  std::optional<std::string> business_id;  // the selected capture workspace; none = no workspace
  std::string display_name;
  std::string username;
  std::string account_type;
  std::string user_id;
  std::vector<Workspace> workspaces;

  friend bool operator==(const SessionView&, const SessionView&) = default;
};

struct Session {
  std::string access_token;
  std::string refresh_token;
  SessionView view;  // written flat, between the tokens and backend_url
  std::string backend_url;

  friend bool operator==(const Session&, const Session&) = default;
};

// JSON in field order, as the file and the interface use it.
nlohmann::ordered_json to_json(const Workspace& workspace);
nlohmann::ordered_json to_json(const SessionView& view);
nlohmann::ordered_json to_json(const Session& session);

// The compact JSON text of the session file. Fails only for text that is not UTF-8.
util::Result<std::string> encode_session(const Session& session);

// Decodes one Session object (then nothing but blanks). Unknown keys are ignored, a repeated key
// is refused, the view's keys and backend_url default when missing; the tokens are required.
util::Result<Session> decode_session(std::string_view text);

}  // namespace auth
